pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.CenterFilter

// The rating picker: a condition and five star rows, each with the number of assets its choice
// keeps. A row reports its stars in the current condition; the condition "unrated" reports at
// once. Clear asks for the chip to go.
GlassModalContainer {
    id: picker

    property alias initialRating: controller.initialRating
    property alias initialMode: controller.initialMode
    readonly property var texts: Localization.current
    readonly property color ink: Theme.colorScheme.onSurface
    signal selected(int stars, string mode)
    signal cleared()
    signal closeRequested()

    width: 280
    height: 360
    borderRadius: 12

    RatingPickerController {
        id: controller
        onSelected: (stars, mode) => picker.selected(stars, mode)
    }

    Column {
        anchors.fill: parent
        PickerHeader {
            width: parent.width
            title: picker.texts.text("ratingPickerTitle")
            onCloseRequested: picker.closeRequested()
        }
        Rectangle {
            x: 12
            width: parent.width - 24
            height: 40
            radius: 8
            color: "transparent"
            border.width: 1
            border.color: Colors.withAlpha(picker.ink, 0.12)
            Text {
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                text: picker.texts.text("pickerCondition")
                font.family: Typography.family
                font.pixelSize: Typography.small
                color: Colors.withAlpha(picker.ink, 0.7)
            }
            QuontaTooltip {
                message: picker.texts.text("ratingPickerModeTooltip")
                anchors.right: parent.right
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                width: modeButton.width
                height: 30
                HoverBox {
                    id: modeButton
                    objectName: "ratingMode"
                    width: modeLabel.implicitWidth + 30
                    height: 30
                    borderRadius: 6
                    tapAction: () => modeMenu.open()
                    Text {
                        id: modeLabel
                        x: 6
                        anchors.verticalCenter: parent.verticalCenter
                        text: controller.modeLabel(controller.mode)
                        font.family: Typography.family
                        font.pixelSize: Typography.small
                        font.weight: 600
                        color: Theme.colorScheme.primary
                    }
                    MaterialIcon {
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        name: "arrow_drop_down"
                        size: 20
                        color: Theme.colorScheme.primary
                    }
                    Menu {
                        id: modeMenu
                        y: 36
                        Repeater {
                            model: controller.modes
                            delegate: MenuItem {
                                required property string modelData
                                objectName: "ratingMode_" + modelData
                                height: 48
                                text: controller.modeLabel(modelData)
                                font.family: Typography.family
                                onTriggered: controller.setMode(modelData)
                            }
                        }
                    }
                }
            }
        }
        Item { width: 1; height: 6 }
        Rectangle { width: parent.width; height: 1; color: Colors.withAlpha(picker.ink, 0.08) }
        Item {
            width: parent.width
            height: picker.height - 40 - 46 - 2 - 48
            QuontaBusyIndicator {
                anchors.centerIn: parent
                width: 24
                height: 24
                visible: controller.loading
            }
            Text {
                anchors.centerIn: parent
                visible: controller.error !== ""
                text: controller.error
                font.family: Typography.family
                font.pixelSize: Typography.small
                color: Theme.colorScheme.error
            }
            ListView {
                anchors.fill: parent
                clip: true
                model: controller.rows
                delegate: HoverBox {
                    id: ratingRow
                    required property int stars
                    required property var assetCount
                    required property bool selected
                    objectName: "ratingRow_" + stars
                    width: ListView.view.width
                    height: 44
                    hoverScale: 1.02
                    isSelected: selected
                    selectedColor: Colors.withAlpha(Theme.colorScheme.secondary, 0.3)
                    hoverColor: Colors.withAlpha(Theme.colorScheme.primary, 0.1)
                    tapAction: () => controller.choose(ratingRow.stars)
                    Row {
                        x: 12
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 1
                        Repeater {
                            model: 5
                            delegate: MaterialIcon {
                                required property int index
                                name: index < ratingRow.stars ? "star" : "star_border"
                                size: 14
                                color: index < ratingRow.stars ? Colors.amber : Colors.withAlpha(picker.ink, 0.3)
                            }
                        }
                    }
                    Text {
                        x: 96
                        anchors.verticalCenter: parent.verticalCenter
                        text: picker.texts.plural("ratingStars", ratingRow.stars)
                        font.family: Typography.family
                        font.pixelSize: Typography.body
                        font.weight: ratingRow.selected ? 600 : 400
                        color: ratingRow.selected ? Theme.colorScheme.primary : picker.ink
                    }
                    Text {
                        objectName: "ratingCount"
                        anchors.right: parent.right
                        anchors.rightMargin: ratingRow.selected ? 36 : 14
                        anchors.verticalCenter: parent.verticalCenter
                        text: String(ratingRow.assetCount)
                        font.family: Typography.family
                        font.pixelSize: Typography.caption
                        color: Colors.withAlpha(picker.ink, 0.55)
                    }
                    MaterialIcon {
                        visible: ratingRow.selected
                        anchors.right: parent.right
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        name: "check"
                        size: 16
                        color: Theme.colorScheme.primary
                    }
                }
            }
        }
        Rectangle { width: parent.width; height: 1; color: Colors.withAlpha(picker.ink, 0.08) }
        Item {
            width: parent.width
            height: 46
            QuontaButton {
                objectName: "ratingClear"
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                variant: QuontaButton.Variant.Text
                label: picker.texts.text("pickerClear")
                action: () => picker.cleared()
            }
        }
    }
}
