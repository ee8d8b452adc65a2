pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Localization
import Quonta.SemanticMedia
import Quonta.Theme
import Quonta.Widgets

// The bar of the media tool running on the shown asset, at the bottom centre of the detail
// view: the tool's icon and title, for the regions tool its three drawing modes, and the
// button that closes the tool. Mode changes and closing ask about an unsaved region first.
// Over a picture, whatever the tool, the detail view's view and transform menu (its children)
// sits before the close button.
Item {
    id: hud
    objectName: "mediaToolHud"
    property RegionToolHost host: null
    property string mimeType
    readonly property bool isImage: mimeType.startsWith("image/")
    default property alias imageControls: imageControlsRow.data
    readonly property RegionEditorController editor: host ? host.controller : null
    readonly property var texts: Localization.current

    visible: opacity > 0
    opacity: host && host.sessionActive ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }
    implicitWidth: pill.width
    implicitHeight: pill.height

    Rectangle {
        id: pill
        width: row.implicitWidth + 16
        height: 44
        radius: height / 2
        color: Colors.shade(0.78)
        border.color: Colors.light(0.12)

        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6
            Rectangle {
                width: 28
                height: 28
                radius: 8
                anchors.verticalCenter: parent.verticalCenter
                color: Qt.rgba(Theme.colorScheme.primary.r, Theme.colorScheme.primary.g, Theme.colorScheme.primary.b, 0.22)
                MaterialIcon {
                    anchors.centerIn: parent
                    name: hud.host ? hud.host.toolIcon.replace("material:", "") : ""
                    size: 18
                    color: Theme.colorScheme.primary
                }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, 150)
                elide: Text.ElideRight
                text: hud.host ? hud.host.toolTitle : ""
                color: Colors.white
                font.family: Typography.family
                font.pixelSize: Typography.body
                font.weight: 600
            }
            Rectangle {
                visible: hud.editor !== null
                anchors.verticalCenter: parent.verticalCenter
                width: 1
                height: 20
                color: Colors.light(0.2)
            }
            Repeater {
                model: hud.editor ? [
                    { mode: RegionEditorMode.Select, label: "regionModeSelect", key: "V", icon: "near_me" },
                    { mode: RegionEditorMode.Rectangle, label: "regionModeRectangle", key: "R", icon: "crop_square" },
                    { mode: RegionEditorMode.Polygon, label: "regionModePolygon", key: "P", icon: "pentagon" }
                ] : []
                ModeButton {
                    required property var modelData
                    objectName: "regionMode" + modelData.key
                    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                    icon: modelData.icon
                    tip: hud.texts.text(modelData.label) + " (" + modelData.key + ")"
                    current: hud.editor !== null && hud.editor.mode === modelData.mode
                    onActivated: if (hud.editor && !hud.editor.saving) hud.host.requestMode(modelData.mode)
                }
            }
            Rectangle {
                visible: hud.host !== null && hud.host.hudActions.length > 0
                anchors.verticalCenter: parent.verticalCenter
                width: 1
                height: 20
                color: Colors.light(0.2)
            }
            // Another tool's actions: dimmed and never pressed, the tooltip says why.
            Repeater {
                model: hud.host ? hud.host.hudActions : []
                Item {
                    id: chip
                    required property mediaToolHudChip modelData
                    objectName: "mediaToolHudAction_" + modelData.commandId
                    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                    width: chipRow.implicitWidth + 16
                    height: 30
                    Row {
                        id: chipRow
                        anchors.centerIn: parent
                        opacity: 0.45
                        spacing: 6
                        MaterialIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: chip.modelData.icon
                            size: 16
                            color: Colors.white
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: chip.modelData.label
                            color: Colors.white
                            font.family: Typography.family
                            font.pixelSize: Typography.small
                        }
                    }
                    QuontaTooltip {
                        anchors.fill: parent
                        message: chip.modelData.reason
                    }
                }
            }
            Row {
                id: imageControlsRow
                anchors.verticalCenter: parent.verticalCenter
                visible: hud.isImage
                spacing: 6
            }
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 1
                height: 20
                color: Colors.light(0.2)
            }
            ModeButton {
                objectName: "mediaToolClose"
                anchors.verticalCenter: parent.verticalCenter
                icon: "close"
                tip: hud.texts.text("mediaToolClose")
                onActivated: hud.host.closeTool()
            }
        }
    }

    component ModeButton: Rectangle {
        id: button
        property string icon
        property string tip
        property bool current: false
        signal activated()
        width: 30
        height: 30
        radius: 8
        color: current ? Qt.rgba(Theme.colorScheme.primary.r, Theme.colorScheme.primary.g, Theme.colorScheme.primary.b, 0.22)
                       : area.containsMouse ? Colors.light(0.1) : "transparent"
        border.color: current ? Theme.colorScheme.primary : "transparent"
        MaterialIcon {
            anchors.centerIn: parent
            name: button.icon
            size: 18
            color: button.current ? Theme.colorScheme.primary : Colors.white
        }
        MouseArea {
            id: area
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: button.activated()
        }
        QuontaTooltip {
            anchors.fill: parent
            message: button.tip
        }
    }
}
