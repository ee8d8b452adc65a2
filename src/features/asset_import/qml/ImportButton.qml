import QtQuick
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization

// The "Import" pill. It answers the pointer going down (not a full click): whoever places it
// opens the import menu at that point (window coordinates) and hands the pick, with the pill's
// folder, to the import actions (ImportButtonActions::handleMenuPick).
QuontaTooltip {
    id: root

    // The destination folder of the imports it starts; empty: none.
    property string folderId
    readonly property var texts: Localization.current
    readonly property var scheme: Theme.colorScheme

    signal menuRequested(point windowPosition, string folderId)

    message: texts.text("importButtonTooltip")

    Rectangle {
        id: pill
        objectName: "importButtonPill"
        implicitWidth: row.implicitWidth + 28
        implicitHeight: 36
        radius: height / 2
        color: Qt.rgba(root.scheme.primary.r, root.scheme.primary.g, root.scheme.primary.b, press.pressed ? 0.32 : hover.hovered ? 0.26 : 0.2)

        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6
            MaterialIcon {
                name: "add"
                size: 20
                color: root.scheme.primary
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                objectName: "importButtonLabel"
                text: root.texts.text("importButtonLabel")
                font.family: Typography.family
                font.pixelSize: Typography.body
                font.weight: 600
                color: root.scheme.primary
                anchors.verticalCenter: parent.verticalCenter
            }
        }

        HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
        MouseArea {
            id: press
            anchors.fill: parent
            onPressed: mouse => root.menuRequested(press.mapToItem(null, mouse.x, mouse.y), root.folderId)
        }
    }
}
