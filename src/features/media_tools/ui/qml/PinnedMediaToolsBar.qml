pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quonta.Core
import Quonta.MediaTools
import Quonta.Widgets

// The pinned media tools of the displayed asset in the title bar: a button per tool that starts
// it, a secondary click offering "Unpin". Nothing at all when no pinned tool fits the asset.
Item {
    id: bar
    objectName: "pinnedMediaToolsBar"

    property AppScope scope: null
    property DialogHost dialogs: null
    property string assetId
    readonly property alias barState: barState

    implicitWidth: barState.buttons.count > 0 ? strip.width : 0
    implicitHeight: barState.buttons.count > 0 ? strip.height : 0
    visible: barState.buttons.count > 0

    PinnedMediaToolsBarState {
        id: barState
        scope: bar.scope
        dialogs: bar.dialogs
        assetId: bar.assetId
    }

    Rectangle {
        id: strip
        anchors.verticalCenter: parent.verticalCenter
        width: row.width + 6
        height: 34
        radius: 16
        color: Qt.rgba(0, 0, 0, 0.35)
        Row {
            id: row
            x: 3
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Repeater {
                model: barState.buttons
                delegate: Rectangle {
                    id: button
                    required property string toolId
                    required property string title
                    required property string icon
                    objectName: "pinnedTool_" + toolId
                    width: 30
                    height: 30
                    radius: 15
                    color: area.containsMouse ? Qt.rgba(1, 1, 1, 0.12) : "transparent"
                    MaterialIcon {
                        anchors.centerIn: parent
                        name: button.icon
                        size: 18
                        color: "white"
                    }
                    MouseArea {
                        id: area
                        anchors.fill: parent
                        hoverEnabled: true
                        acceptedButtons: Qt.LeftButton | Qt.RightButton
                        onClicked: mouse => {
                            if (mouse.button === Qt.RightButton) {
                                menu.toolId = button.toolId
                                menu.popup()
                            } else {
                                barState.press(button.toolId)
                            }
                        }
                    }
                    QuontaTooltip {
                        anchors.fill: parent
                        message: button.title
                    }
                }
            }
        }
    }

    Menu {
        id: menu
        objectName: "pinnedToolMenu"
        property string toolId
        MenuItem {
            // English in every language.
            text: "Unpin"
            onTriggered: barState.unpin(menu.toolId)
        }
    }
}
