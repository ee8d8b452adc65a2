import QtQuick
import Quonta.Core
import Quonta.Theme
import Quonta.Widgets
import Quonta.AssetDetails

// A titled section whose header folds its body; the fold is kept per section key in the
// library's settings.
Column {
    id: section

    property AppScope scope: null
    property string sectionKey
    property string title
    // The body, shown while the section is unfolded.
    default property alias content: holder.data
    readonly property alias collapsed: fold.collapsed
    property color accent: Theme.colorScheme.primary

    PanelSectionState {
        id: fold
        scope: section.scope
        sectionKey: section.sectionKey
    }

    Rectangle {
        id: header
        objectName: "sectionHeader_" + section.sectionKey
        width: section.width
        height: 32
        radius: 6
        color: headerHover.hovered ? Colors.withAlpha(section.accent, 0.035) : "transparent"
        Text {
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.right: arrow.left
            anchors.verticalCenter: parent.verticalCenter
            text: section.title
            elide: Text.ElideRight
            font.family: Typography.family
            font.pixelSize: 12
            font.weight: Font.DemiBold
            color: Qt.tint(Theme.colorScheme.onSurfaceVariant, Colors.withAlpha(section.accent, 0.25))
        }
        MaterialIcon {
            id: arrow
            anchors.right: parent.right
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            name: fold.collapsed ? "keyboard_arrow_down" : "keyboard_arrow_up"
            size: 16
            color: Theme.colorScheme.onSurfaceVariant
        }
        HoverHandler {
            id: headerHover
            cursorShape: Qt.PointingHandCursor
        }
        TapHandler {
            gesturePolicy: TapHandler.ReleaseWithinBounds
            onTapped: fold.toggle()
        }
    }
    Column {
        id: holder
        objectName: "sectionBody_" + section.sectionKey
        width: section.width
        visible: !fold.collapsed
        opacity: visible ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: QuontaMotion.durationOf(200) } }
    }
}
