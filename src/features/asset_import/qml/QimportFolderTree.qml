pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.AssetImport

// A manifest's folders as a tree with a three-state check per folder; every folder is always
// shown expanded. A click on a row's check chooses or clears its whole subtree.
Item {
    id: tree

    required property QimportFolderTreeModel model
    property bool enabledChecks: true
    readonly property var texts: Localization.current
    readonly property var scheme: Theme.colorScheme

    implicitHeight: tree.model.isEmpty ? emptyText.implicitHeight : 250

    Text {
        id: emptyText
        objectName: "qimportNoFolders"
        visible: tree.model.isEmpty
        width: parent.width
        text: tree.texts.text("qimportNoFolders")
        wrapMode: Text.Wrap
        font.family: Typography.family
        font.pixelSize: Typography.body
        color: tree.scheme.onSurfaceVariant
    }

    Rectangle {
        anchors.fill: parent
        visible: !tree.model.isEmpty
        radius: 8
        color: "transparent"
        border.width: 1
        border.color: tree.scheme.outlineVariant

        ListView {
            id: list
            objectName: "qimportFolderList"
            anchors.fill: parent
            anchors.margins: 4
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: tree.model.rows
            ScrollBar.vertical: ScrollBar {}
            delegate: Item {
                id: row
                required property var modelData
                objectName: "qimportFolderRow_" + row.modelData.externalId
                width: list.width
                height: 32

                Rectangle {
                    id: check
                    objectName: "qimportFolderCheck"
                    x: row.modelData.indent + 6
                    anchors.verticalCenter: parent.verticalCenter
                    width: 18
                    height: 18
                    radius: 4
                    readonly property bool filled: row.modelData.state !== "unchecked"
                    color: filled ? tree.scheme.primary : "transparent"
                    border.width: filled ? 0 : 2
                    border.color: tree.scheme.outline
                    opacity: tree.enabledChecks ? 1 : 0.4
                    MaterialIcon {
                        anchors.centerIn: parent
                        visible: check.filled
                        name: row.modelData.state === "partial" ? "remove" : "check"
                        size: 16
                        color: tree.scheme.onPrimary
                    }
                    MouseArea {
                        anchors.fill: parent
                        anchors.margins: -6
                        enabled: tree.enabledChecks
                        cursorShape: Qt.PointingHandCursor
                        onClicked: tree.model.toggle(row.modelData.externalId)
                    }
                }
                MaterialIcon {
                    id: folderIcon
                    x: check.x + check.width + 10
                    anchors.verticalCenter: parent.verticalCenter
                    name: "folder"
                    size: 18
                    color: tree.scheme.primary
                }
                Text {
                    x: folderIcon.x + folderIcon.width + 8
                    width: Math.max(0, pill.x - x - 8)
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.modelData.name.length > 0 ? row.modelData.name : tree.texts.text("qimportUntitled")
                    elide: Text.ElideRight
                    font.family: Typography.family
                    font.pixelSize: Typography.body
                    color: tree.scheme.onSurface
                }
                Rectangle {
                    id: pill
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    width: countText.implicitWidth + 14
                    height: 20
                    radius: 10
                    color: Qt.rgba(tree.scheme.primary.r, tree.scheme.primary.g, tree.scheme.primary.b, 0.14)
                    Text {
                        id: countText
                        anchors.centerIn: parent
                        text: row.modelData.assetCount
                        font.family: Typography.family
                        font.pixelSize: Typography.caption
                        color: tree.scheme.onSurfaceVariant
                    }
                }
            }
        }
    }
}
