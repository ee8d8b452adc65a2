pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quonta.Core
import Quonta.MediaTools
import Quonta.Theme
import Quonta.Widgets

// The media rail's tools mode for the shown asset: the tools that fit it, by category, each
// card starting its tool (a secondary click pins or unpins it); once a tool runs, its
// workspace with its sections, description and a way back to the tools.
Item {
    id: rail
    objectName: "mediaToolsRail"

    property AppScope scope: null
    property DialogHost dialogs: null
    property string assetId
    readonly property alias railState: railState

    MediaToolsRailState {
        id: railState
        scope: rail.scope
        dialogs: rail.dialogs
        assetId: rail.assetId
    }

    // The tools grid.
    Column {
        id: grid
        objectName: "mediaToolsGrid"
        width: rail.width
        spacing: 12
        opacity: railState.working ? 0 : 1
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }

        Flickable {
            width: grid.width
            height: 30
            contentWidth: chips.width
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            Row {
                id: chips
                spacing: 6
                Repeater {
                    model: [{ label: "All", category: -1 }, { label: "Edit", category: 0 }, { label: "Annotate", category: 1 },
                            { label: "Analyze", category: 2 }, { label: "Create", category: 3 }]
                    delegate: Chip {
                        required property var modelData
                        objectName: "mediaToolCategory_" + modelData.category
                        label: modelData.label
                        selected: railState.category === modelData.category
                        onTapped: railState.selectCategory(modelData.category)
                    }
                }
            }
        }

        Grid {
            columns: 2
            spacing: 9
            visible: railState.cards.count > 0
            Repeater {
                model: railState.cards
                delegate: Rectangle {
                    id: card
                    required property string toolId
                    required property string title
                    required property string icon
                    required property bool pinned
                    objectName: "mediaToolCard_" + toolId
                    width: (grid.width - 9) / 2
                    height: width
                    radius: 12
                    scale: cardArea.containsMouse ? 1.025 : 1
                    color: Colors.withAlpha(Theme.colorScheme.onSurface, cardArea.containsMouse ? 0.08 : 0.05)
                    border.color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.1)
                    Column {
                        x: 12
                        y: 12
                        width: card.width - 24
                        spacing: 8
                        Rectangle {
                            width: 36
                            height: 36
                            radius: 10
                            color: Colors.withAlpha(Theme.colorScheme.primary, 0.18)
                            MaterialIcon {
                                anchors.centerIn: parent
                                name: card.icon
                                size: 20
                                color: Theme.colorScheme.primary
                            }
                        }
                        Text {
                            width: parent.width
                            text: card.title
                            font.family: Typography.family
                            font.pixelSize: Typography.body
                            font.weight: 600
                            color: Theme.colorScheme.onSurface
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                        Text {
                            width: parent.width
                            text: "Built-in · Quonta"
                            font.family: Typography.family
                            font.pixelSize: Typography.small
                            color: Theme.colorScheme.onSurfaceVariant
                            elide: Text.ElideRight
                        }
                    }
                    MouseArea {
                        id: cardArea
                        anchors.fill: parent
                        hoverEnabled: true
                        acceptedButtons: Qt.LeftButton | Qt.RightButton
                        onClicked: mouse => {
                            if (mouse.button === Qt.RightButton) {
                                pinMenu.toolId = card.toolId
                                pinMenu.pinned = card.pinned
                                pinMenu.popup()
                            } else {
                                railState.start(card.toolId)
                            }
                        }
                    }
                }
            }
        }

        Column {
            objectName: "mediaToolsEmpty"
            visible: railState.cards.count === 0
            width: grid.width
            topPadding: 24
            spacing: 8
            MaterialIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "handyman"
                size: 28
                color: Theme.colorScheme.onSurfaceVariant
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: railState.emptyText
                font.family: Typography.family
                font.pixelSize: Typography.small
                color: Theme.colorScheme.onSurfaceVariant
                wrapMode: Text.Wrap
            }
        }
    }

    // The running tool's workspace.
    Column {
        id: workspace
        objectName: "mediaToolWorkspace"
        width: rail.width
        spacing: 12
        opacity: railState.working ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 180; easing.type: Easing.InCubic } }

        Row {
            spacing: 10
            Rectangle {
                objectName: "mediaToolBack"
                width: 32
                height: 32
                radius: 8
                scale: backArea.containsMouse ? 1.08 : 1
                color: backArea.containsMouse ? Colors.withAlpha(Theme.colorScheme.onSurface, 0.08) : "transparent"
                anchors.verticalCenter: parent.verticalCenter
                MaterialIcon {
                    anchors.centerIn: parent
                    name: "arrow_back"
                    size: 18
                    color: Theme.colorScheme.onSurface
                }
                MouseArea {
                    id: backArea
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: railState.back()
                }
                QuontaTooltip {
                    anchors.fill: parent
                    message: "Back to tools"
                }
            }
            Rectangle {
                width: 32
                height: 32
                radius: 8
                anchors.verticalCenter: parent.verticalCenter
                color: Colors.withAlpha(Theme.colorScheme.primary, 0.18)
                MaterialIcon {
                    anchors.centerIn: parent
                    name: railState.toolIcon
                    size: 18
                    color: Theme.colorScheme.primary
                }
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    text: railState.toolTitle
                    font.family: Typography.family
                    font.pixelSize: Typography.body
                    font.weight: 600
                    color: Theme.colorScheme.onSurface
                }
                Text {
                    text: "Quonta"
                    font.family: Typography.family
                    font.pixelSize: Typography.small
                    color: Theme.colorScheme.onSurfaceVariant
                }
            }
        }
        Flickable {
            visible: railState.sectionIds.length > 0
            width: workspace.width
            height: 30
            contentWidth: sections.width
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            Row {
                id: sections
                spacing: 6
                Repeater {
                    model: railState.sectionIds.length
                    delegate: Chip {
                        required property int index
                        label: railState.sectionLabels[index]
                        selected: railState.selectedSectionId === railState.sectionIds[index]
                        onTapped: railState.selectSection(railState.sectionIds[index])
                    }
                }
            }
        }
        Text {
            visible: text !== ""
            width: workspace.width
            text: railState.sectionHint
            font.family: Typography.family
            font.pixelSize: Typography.small
            color: Theme.colorScheme.onSurfaceVariant
            wrapMode: Text.Wrap
        }
        Text {
            width: workspace.width
            text: railState.toolDescription
            font.family: Typography.family
            font.pixelSize: Typography.body
            color: Theme.colorScheme.onSurface
            wrapMode: Text.Wrap
        }
        Row {
            spacing: 6
            MaterialIcon {
                name: "info"
                outlined: true
                size: 16
                color: Theme.colorScheme.onSurfaceVariant
            }
            Text {
                width: workspace.width - 22
                text: "UI foundation · no media mutation is simulated."
                font.family: Typography.family
                font.pixelSize: Typography.small
                color: Theme.colorScheme.onSurfaceVariant
                wrapMode: Text.Wrap
            }
        }
    }

    Menu {
        id: pinMenu
        objectName: "mediaToolPinMenu"
        property string toolId
        property bool pinned: false
        MenuItem {
            text: pinMenu.pinned ? "Unpin" : "Pin"
            onTriggered: railState.togglePin(pinMenu.toolId)
        }
    }

    component Chip: Rectangle {
        id: chip
        property string label
        property bool selected: false
        signal tapped()
        width: chipText.implicitWidth + 20
        height: 28
        radius: 14
        color: selected ? Colors.withAlpha(Theme.colorScheme.primary, 0.22)
                        : Colors.withAlpha(Theme.colorScheme.onSurface, chipArea.containsMouse ? 0.09 : 0.05)
        border.color: selected ? Theme.colorScheme.primary : "transparent"
        Text {
            id: chipText
            anchors.centerIn: parent
            text: chip.label
            font.family: Typography.family
            font.pixelSize: Typography.small
            font.weight: 600
            color: chip.selected ? Theme.colorScheme.primary : Theme.colorScheme.onSurface
        }
        MouseArea {
            id: chipArea
            anchors.fill: parent
            hoverEnabled: true
            onClicked: chip.tapped()
        }
    }
}
