pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Theme
import Quonta.Widgets
import Quonta.AssetDetails

// One row of the folder picker: a heading, a divider, the create row of a search, a recent
// folder (with its path) or a folder of the tree (indented, with its arrow and its menu).
Item {
    id: row

    required property int kind
    required property string folderId
    required property string name
    required property string path
    required property int level
    required property bool hasChildren
    required property bool expanded
    required property bool ticked
    property FolderPopupState popup: null
    property var texts: null
    readonly property var scheme: Theme.colorScheme
    readonly property bool isFolder: kind === 1 || kind === 4

    objectName: kind === 4 ? "folderRow_" + folderId : kind === 1 ? "recentFolderRow_" + folderId : kind === 3 ? "folderPopupCreateRow" : ""
    height: kind === 0 ? 28 : kind === 2 ? 16 : kind === 3 ? 36 : 32

    Text {
        visible: row.kind === 0
        x: 16
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 4
        text: row.name
        font.family: Typography.family
        font.pixelSize: 11
        font.weight: Font.DemiBold
        font.letterSpacing: 0.5
        color: row.scheme.onSurfaceVariant
    }
    Rectangle {
        visible: row.kind === 2
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        height: 1
        color: Colors.withAlpha(row.scheme.outlineVariant, 0.3)
    }
    Rectangle {
        visible: row.kind === 3
        anchors.fill: parent
        color: createHover.hovered && !(row.popup && row.popup.creating) ? Colors.withAlpha(row.scheme.primary, 0.12)
                                                                          : Colors.withAlpha(row.scheme.surfaceContainerHighest, 0.3)
        Row {
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            QuontaBusyIndicator { visible: row.popup !== null && row.popup.creating; running: visible; width: 18; height: 18 }
            MaterialIcon { visible: !(row.popup && row.popup.creating); anchors.verticalCenter: parent.verticalCenter; name: "create_new_folder"; size: 18; color: row.scheme.primary }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: row.width - 50
                elide: Text.ElideRight
                textFormat: Text.StyledText
                text: row.texts ? row.texts.text("folderPopupCreateRow") + "<b>" + row.name.replace(/&/g, "&amp;").replace(/</g, "&lt;") + "</b>" : ""
                font.family: Typography.family
                font.pixelSize: 13
                color: row.scheme.onSurface
            }
        }
        HoverHandler { id: createHover; enabled: row.kind === 3 }
        TapHandler { enabled: row.kind === 3 && !(row.popup && row.popup.creating); onTapped: row.popup.createFromSearch() }
    }
    Rectangle {
        id: folderRow
        visible: row.isFolder
        anchors.fill: parent
        color: folderHover.hovered ? Colors.withAlpha(row.scheme.surfaceContainerHighest, 0.5) : "transparent"
        Row {
            x: row.level * 16 + 4
            anchors.verticalCenter: parent.verticalCenter
            spacing: 0
            Item {
                width: 24; height: 24
                MaterialIcon {
                    visible: row.hasChildren
                    anchors.centerIn: parent
                    name: row.expanded ? "expand_more" : "chevron_right"
                    size: 16
                    color: row.scheme.onSurfaceVariant
                    TapHandler { enabled: row.kind === 4; onTapped: row.popup.toggleExpanded(row.folderId) }
                }
            }
            MaterialIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: row.ticked ? "check_box" : "check_box_outline_blank"
                size: 18
                color: row.ticked ? row.scheme.primary : Colors.withAlpha(row.scheme.onSurfaceVariant, 0.5)
            }
            Item { width: 8; height: 1 }
            MaterialIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: row.kind === 1 ? "schedule" : "folder"
                outlined: !row.ticked && row.kind === 4
                size: 16
                color: row.ticked ? row.scheme.primary : row.scheme.onSurfaceVariant
            }
            Item { width: 6; height: 1 }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(40, row.width - row.level * 16 - 4 - 24 - 18 - 8 - 16 - 6 - 12 - (pathText.visible ? pathText.width + 8 : 0) - 28)
                elide: Text.ElideRight
                text: row.name
                font.family: Typography.family
                font.pixelSize: 13
                font.weight: row.ticked ? Font.Medium : Font.Normal
                color: row.scheme.onSurface
            }
        }
        Text {
            id: pathText
            visible: row.path !== ""
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, 110)
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignRight
            text: row.path
            font.family: Typography.family
            font.pixelSize: 11
            font.bold: true
            font.letterSpacing: 0.3
            color: Colors.withAlpha(row.scheme.onSurfaceVariant, 0.6)
        }
        Rectangle {
            visible: row.kind === 4 && folderHover.hovered && !row.ticked
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            width: 24; height: 24; radius: 4
            color: Colors.withAlpha(row.scheme.surfaceContainerHighest, 0.5)
            MaterialIcon { anchors.centerIn: parent; name: "more_horiz"; size: 16; color: row.scheme.onSurfaceVariant }
            TapHandler {
                onPressedChanged: if (pressed) row.popup.showRowMenu(row.folderId, point.scenePosition)
            }
        }
        HoverHandler { id: folderHover; enabled: row.isFolder; cursorShape: Qt.PointingHandCursor }
        TapHandler { enabled: row.isFolder; onTapped: row.popup.toggleFolder(row.folderId) }
        TapHandler {
            enabled: row.kind === 4
            acceptedButtons: Qt.RightButton
            onTapped: (point) => row.popup.showRowMenu(row.folderId, point.scenePosition)
        }
    }
}
