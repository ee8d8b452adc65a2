pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.Reactions
import Quonta.CenterFilter

// The reaction picker: a condition, "Any" and "None", the reactions used last, and the emoji
// catalogue by category or by search. A pick toggles an emoji in the condition and goes to the
// front of the recent reactions; every change is reported.
GlassModalContainer {
    id: picker

    property alias scope: controller.scope
    property var initialReactions: []
    property string initialMode: "contains"
    readonly property var texts: Localization.current
    readonly property color ink: Theme.colorScheme.onSurface
    readonly property color accent: Theme.colorScheme.primary
    signal changed(var reactions, string mode)
    signal cleared()
    signal closeRequested()

    width: 310
    height: 580
    borderRadius: 16

    ReactionFilterPickerController {
        id: controller
        onChanged: (reactions, mode) => picker.changed(reactions, mode)
    }
    ReactionPickerState {
        id: emoji
        selectedValues: controller.reactions
        Component.onCompleted: setCategory(0)
    }
    Component.onCompleted: controller.start(initialReactions, initialMode)

    component OptionButton: HoverBox {
        id: option
        property string label
        property bool selected
        signal tapped()
        height: 30
        borderRadius: 8
        tapAction: () => option.tapped()
        Rectangle {
            anchors.fill: parent
            radius: 8
            color: option.selected ? picker.accent : Colors.withAlpha(picker.ink, 0.06)
        }
        Text {
            anchors.centerIn: parent
            text: option.label
            font.family: Typography.family
            font.pixelSize: Typography.small
            font.weight: option.selected ? 600 : 400
            color: option.selected ? Theme.colorScheme.onPrimary : picker.ink
        }
    }

    Column {
        anchors.fill: parent
        spacing: 6
        PickerHeader {
            width: parent.width
            title: picker.texts.text("reactionFilterTitle")
            onCloseRequested: picker.closeRequested()
        }
        Item {
            x: 12
            width: parent.width - 24
            height: 32
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: picker.texts.text("pickerCondition")
                font.family: Typography.family
                font.pixelSize: Typography.small
                color: Colors.withAlpha(picker.ink, 0.7)
            }
            QuontaTooltip {
                message: picker.texts.text("reactionFilterModeTooltip")
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: modeButton.width
                height: 30
                HoverBox {
                    id: modeButton
                    objectName: "reactionMode"
                    width: modeText.implicitWidth + 30
                    height: 30
                    borderRadius: 6
                    tapAction: () => modeMenu.open()
                    Text {
                        id: modeText
                        x: 6
                        anchors.verticalCenter: parent.verticalCenter
                        text: controller.modeLabel(controller.mode)
                        font.family: Typography.family
                        font.pixelSize: Typography.small
                        font.weight: 600
                        color: picker.accent
                    }
                    MaterialIcon {
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        name: "arrow_drop_down"
                        size: 20
                        color: picker.accent
                    }
                    Menu {
                        id: modeMenu
                        y: 32
                        Repeater {
                            model: controller.modes
                            delegate: MenuItem {
                                required property string modelData
                                objectName: "reactionMode_" + modelData
                                text: controller.modeLabel(modelData)
                                font.family: Typography.family
                                onTriggered: controller.setMode(modelData)
                            }
                        }
                    }
                }
            }
        }
        Row {
            x: 12
            spacing: 8
            OptionButton {
                objectName: "reactionAny"
                width: (picker.width - 32) / 2
                label: picker.texts.text("reactionFilterAny")
                selected: controller.mode === "is_not_empty" || controller.holds(controller.reactions, "any")
                onTapped: controller.setMode("is_not_empty")
            }
            OptionButton {
                objectName: "reactionNone"
                width: (picker.width - 32) / 2
                label: picker.texts.text("reactionFilterNone")
                selected: controller.mode === "is_empty" || controller.holds(controller.reactions, "none")
                onTapped: controller.setMode("is_empty")
            }
        }
        Text {
            x: 12
            text: picker.texts.text("reactionFilterRecent")
            font.family: Typography.family
            font.pixelSize: Typography.caption
            font.weight: 600
            color: Colors.withAlpha(picker.ink, 0.55)
        }
        ListView {
            x: 12
            width: parent.width - 24
            height: 36
            orientation: ListView.Horizontal
            spacing: 4
            clip: true
            model: controller.recent
            delegate: HoverBox {
                id: recentCell
                required property string modelData
                objectName: "recent_" + modelData
                width: 34
                height: 34
                borderRadius: 17
                hoverScale: 1.1
                isSelected: controller.holds(controller.reactions, modelData)
                selectedColor: Colors.withAlpha(picker.accent, 0.25)
                tapAction: () => controller.pick(recentCell.modelData)
                Text {
                    anchors.centerIn: parent
                    text: recentCell.modelData
                    font.pixelSize: 20
                }
            }
        }
        Rectangle { width: parent.width; height: 1; color: Colors.withAlpha(picker.ink, 0.08) }
        SearchBox {
            x: 12
            width: parent.width - 24
            hint: picker.texts.text("reactionPickerSearchHint")
            onEdited: text => emoji.setQuery(text.trim())
        }
        ListView {
            x: 12
            width: parent.width - 24
            height: emoji.query === "" ? 28 : 0
            visible: emoji.query === ""
            orientation: ListView.Horizontal
            spacing: 6
            clip: true
            model: Reactions.categoryKeys
            delegate: ReactionCategoryChip {
                required property int modelData
                label: picker.texts.text(["reactionCategorySmileysAndEmotion", "reactionCategoryPeopleAndBody",
                                          "reactionCategoryAnimalsAndNature", "reactionCategoryFoodAndDrink",
                                          "reactionCategoryTravelAndPlaces", "reactionCategoryActivities",
                                          "reactionCategoryObjects", "reactionCategorySymbols",
                                          "reactionCategoryFlags"][modelData])
                selected: emoji.category === modelData
                fontFamily: Typography.family
                selectedColor: picker.accent
                textColor: picker.ink
                outlineColor: Colors.withAlpha(picker.ink, 0.12)
                onTapped: emoji.setCategory(modelData)
            }
        }
        ReactionEmojiGrid {
            x: 12
            width: parent.width - 24
            height: picker.height - y - 50
            model: emoji.results
            fontFamily: Typography.family
            primaryColor: picker.accent
            surfaceColor: Theme.colorScheme.surfaceContainerHighest
            contentColor: picker.ink
            skinToneLabel: picker.texts.text("reactionPickerSkinTone")
            onSelected: character => controller.pick(character)
        }
    }
    Item {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 44
        Rectangle { width: parent.width; height: 1; color: Colors.withAlpha(picker.ink, 0.08) }
        QuontaButton {
            objectName: "reactionClear"
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            variant: QuontaButton.Variant.Text
            label: picker.texts.text("pickerClear")
            action: () => picker.cleared()
        }
    }
}
