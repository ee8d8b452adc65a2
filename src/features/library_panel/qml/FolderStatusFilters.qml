pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets

// The lifecycle chips: a light each, the label of the lit one. The chip under the pointer is
// lit; at rest the active one is.
Item {
    id: strip
    property var panel: null // LibraryPanelState
    property string hoveredKey: ""
    readonly property string active: panel ? panel.lifecycleFilter : "all"
    readonly property var texts: Localization.current
    readonly property var chips: [
        { key: "all", label: "folderStatusAll", color: "#FF2196F3" },
        { key: "active", label: "folderStatusActive", color: "#FF00E676" },
        { key: "review", label: "folderStatusReview", color: "#FFFFAB40" },
        { key: "archived", label: "folderStatusArchived", color: "#FF90A4AE" }
    ]

    height: 46

    Flickable {
        anchors.fill: parent
        anchors.bottomMargin: 8
        contentWidth: chipRow.width + 76
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        Row {
            id: chipRow
            x: 16
            height: 38
            spacing: 8
            Repeater {
                model: strip.chips
                QuontaHoverable {
                    id: chip
                    required property var modelData
                    readonly property bool isActive: strip.active === modelData.key
                    readonly property bool lit: strip.hoveredKey === modelData.key
                                                || (isActive && strip.hoveredKey === "")
                    objectName: "chip_" + modelData.key
                    anchors.verticalCenter: parent.verticalCenter
                    width: chipContent.width + 20
                    height: 28
                    borderRadius: 16
                    hoverScale: 1.05
                    idleColor: isActive ? Colors.withAlpha(modelData.color, 0.15) : "transparent"
                    border: isActive ? ({ width: 1, color: Colors.withAlpha(modelData.color, 0.4) }) : undefined
                    tapAction: () => { if (strip.panel) strip.panel.setLifecycleFilter(chip.modelData.key) }
                    HoverHandler {
                        onHoveredChanged: strip.hoveredKey = hovered ? chip.modelData.key
                                                                     : (strip.hoveredKey === chip.modelData.key ? "" : strip.hoveredKey)
                    }
                    Item {
                    width: chip.width
                    height: chip.height
                    Row {
                        id: chipContent
                        x: 10
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: chip.lit ? 8 : 0
                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 8
                            height: 8
                            radius: 4
                            color: chip.modelData.color
                            BoxShadow {
                                anchors.fill: parent
                                radius: 4
                                blur: chip.lit ? 8 : 4
                                spread: chip.lit ? 1 : 0
                                color: Colors.withAlpha(chip.modelData.color, chip.lit ? 0.6 : 0.2)
                                z: -1
                            }
                        }
                        Text {
                            objectName: "chipLabel"
                            anchors.verticalCenter: parent.verticalCenter
                            visible: chip.lit
                            text: strip.texts.text(chip.modelData.label)
                            font.family: Typography.family
                            font.pixelSize: 12
                            font.weight: chip.isActive ? 700 : 400
                            color: chip.isActive ? chip.modelData.color : Colors.withAlpha(Theme.colorScheme.onSurfaceVariant, 0.8)
                        }
                    }
                    }
                }
            }
        }
    }
}
