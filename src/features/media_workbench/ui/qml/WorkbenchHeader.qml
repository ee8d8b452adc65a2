pragma ComponentBehavior: Bound
import QtQuick
import Quonta.MediaWorkbench
import Quonta.Theme
import Quonta.Widgets

// The workbench's header: a button per offered panel, then docking, compact, maximize and
// collapse.
Item {
    id: header

    required property MediaWorkbenchViewState workbench
    property var texts: null

    function label(key: string): string { return texts ? texts.select("workbenchLabel", key) : "" }

    Flickable {
        anchors.left: parent.left
        anchors.right: tools.left
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        height: parent.height
        contentWidth: panelRow.implicitWidth
        flickableDirection: Flickable.HorizontalFlick
        clip: true
        Row {
            id: panelRow
            height: parent.height
            spacing: 4
            Repeater {
                model: header.workbench.panels
                delegate: Item {
                    id: panelButton
                    required property workbenchPanelButton modelData
                    objectName: "workbenchPanelButton-" + modelData.panelId
                    readonly property color tint: modelData.active ? Theme.colorScheme.primary : Theme.colorScheme.onSurfaceVariant
                    width: content.implicitWidth + 16
                    height: header.height
                    Accessible.role: Accessible.Button
                    Accessible.name: header.label(modelData.labelKey)
                    Accessible.selected: modelData.active
                    Accessible.onPressAction: header.workbench.selectPanel(modelData.panelId)
                    Rectangle {
                        anchors.fill: parent
                        anchors.topMargin: 4
                        anchors.bottomMargin: 4
                        radius: 6
                        color: panelArea.containsMouse ? Colors.withAlpha(panelButton.tint, 0.1) : "transparent"
                    }
                    Row {
                        id: content
                        anchors.centerIn: parent
                        spacing: 6
                        MaterialIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: panelButton.modelData.icon
                            size: 16
                            color: panelButton.tint
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: header.label(panelButton.modelData.labelKey)
                            color: panelButton.tint
                            font.family: Typography.family
                            font.pixelSize: 13
                            font.weight: panelButton.modelData.active ? 600 : 400
                        }
                    }
                    MouseArea {
                        id: panelArea
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: header.workbench.selectPanel(panelButton.modelData.panelId)
                    }
                }
            }
        }
    }

    Row {
        id: tools
        anchors.right: parent.right
        anchors.rightMargin: 6
        height: parent.height
        spacing: 2
        WorkbenchIconButton {
            objectName: "workbenchDockButton"
            icon: header.workbench.fullWidth ? "view_column" : "table_rows"
            tip: header.label(header.workbench.fullWidth ? "dockMedia" : "dockFull")
            onClicked: header.workbench.toggleHorizontalExtent()
        }
        WorkbenchIconButton {
            objectName: "workbenchCompactButton"
            icon: "density_medium"
            tip: header.label("compact")
            onClicked: header.workbench.setCompact()
        }
        WorkbenchIconButton {
            objectName: "workbenchMaximizeButton"
            icon: header.workbench.maximized ? "fullscreen_exit" : "fullscreen"
            tip: header.label(header.workbench.maximized ? "restore" : "maximize")
            onClicked: header.workbench.toggleMaximized()
        }
        WorkbenchIconButton {
            objectName: "workbenchCollapseButton"
            icon: header.workbench.collapsed ? "keyboard_arrow_up" : "keyboard_arrow_down"
            tip: header.label(header.workbench.collapsed ? "expand" : "collapse")
            onClicked: header.workbench.toggleCollapsed()
        }
    }
}
