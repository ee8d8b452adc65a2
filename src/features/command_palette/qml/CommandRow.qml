import QtQuick
import Quonta.Theme
import Quonta.Icons
import Quonta.Widgets

// One command of the palette, 58 px high: icon, title (and why it cannot run), category and
// its shortcut. A row that cannot run is drawn faint and takes no click.
Item {
    id: row

    required property int index
    required property string title
    required property string category
    required property string icon
    required property string shortcut
    required property bool canRun
    required property string disabledReason
    required property bool selected

    // A command names its Material icon with its style ("material:search_rounded"): the
    // registry's plain glyphs do not carry those names, so they are drawn from the styled fonts.
    readonly property var materialStyle: /^material:(.+)_(outlined|rounded)$/.exec(row.icon)

    signal hovered()
    signal activated()

    height: 58

    Rectangle {
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 4
        anchors.topMargin: 2
        anchors.bottomMargin: 2
        radius: 10
        color: row.selected ? Qt.alpha(Theme.colorScheme.primary, row.canRun ? 0.14 : 0.07) : "transparent"
        border.width: row.selected ? 1 : 0
        border.color: Qt.alpha(Theme.colorScheme.primary, row.canRun ? 0.30 : 0.14)
        Behavior on color { ColorAnimation { duration: 90 } }
    }

    Item {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        opacity: row.canRun ? 1 : 0.46

        Item {
            id: iconSlot
            width: 28
            height: parent.height
            QuontaIcon {
                anchors.centerIn: parent
                visible: row.icon !== "" && row.materialStyle === null
                size: 18
                iconId: row.icon
                color: Theme.colorScheme.onSurface
            }
            MaterialIcon {
                objectName: "commandMaterialIcon"
                anchors.centerIn: parent
                visible: row.materialStyle !== null
                name: row.materialStyle !== null ? row.materialStyle[1] : ""
                outlined: row.materialStyle !== null && row.materialStyle[2] === "outlined"
                size: 18
                color: Theme.colorScheme.onSurface
            }
        }

        Column {
            anchors.left: iconSlot.right
            anchors.leftMargin: 8
            anchors.right: trailing.left
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            Text {
                width: parent.width
                text: row.title
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: Typography.family
                font.pointSize: 13.5 * 0.75 // 13.5 px at the logical 96 dpi
                font.weight: Font.Bold
                color: Theme.colorScheme.onSurface
            }
            Text {
                width: parent.width
                visible: !row.canRun && row.disabledReason !== ""
                text: row.disabledReason
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: Typography.family
                font.pointSize: 10.5 * 0.75
                color: Theme.colorScheme.onSurfaceVariant
            }
        }

        Row {
            id: trailing
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: row.category
                font.family: Typography.family
                font.pointSize: 10.5 * 0.75
                font.weight: Font.Bold
                color: Theme.colorScheme.onSurfaceVariant
            }
            CommandShortcutPill {
                anchors.verticalCenter: parent.verticalCenter
                visible: row.shortcut !== ""
                label: row.shortcut
            }
        }
    }

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: row.canRun ? Qt.PointingHandCursor : Qt.ArrowCursor
        onEntered: row.hovered()
        onClicked: if (row.canRun) row.activated()
    }
}
