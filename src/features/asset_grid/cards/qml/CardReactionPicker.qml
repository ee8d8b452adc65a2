import QtQuick
import QtQuick.Controls
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.Reactions

// The reaction picker a card's "More emojis" opens: the emoji picker on glass over the window.
// answered(emoji) for a pick, answered(null) for Clear, answered(undefined) when dismissed.
Popup {
    id: dialog

    property var recent: []
    // A selection's reactions: those all of it carries, and those only part of it carries.
    property var selectedValues: []
    property var partialValues: []
    readonly property var texts: Localization.current
    readonly property var scheme: Theme.colorScheme

    signal answered(var result)
    property bool settled: false

    function finish(result) {
        if (settled)
            return
        settled = true
        close()
        answered(result)
    }

    parent: Overlay.overlay
    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: parent
    padding: 0
    width: parent ? Math.min(500, parent.width - 48) : 500
    height: parent ? Math.min(620, parent.height - 48) : 620
    Overlay.modal: ModalBarrier { color: Colors.shade(0x42 / 255) }
    background: Item {}
    onClosed: finish(undefined)
    onOpened: {
        settled = false
        picker.forceActiveFocus()
    }

    // The content is reached by id, so it is built at once, not deferred.
    contentItem: GlassModalContainer { // qmllint disable deferred-property-id
        borderRadius: 24
        blurSigma: 12
        showAmbientGlow: true

        ReactionPickerDialog {
            id: picker
            objectName: "cardReactionPicker"
            anchors.fill: parent
            focus: true
            recent: dialog.recent
            selectedValues: dialog.selectedValues
            partialValues: dialog.partialValues
            fontFamily: Typography.family
            primaryColor: dialog.scheme.primary
            surfaceColor: dialog.scheme.surfaceContainerHighest
            contentColor: dialog.scheme.onSurface
            mutedContentColor: dialog.scheme.onSurfaceVariant
            outlineColor: dialog.scheme.outlineVariant
            labels: Reactions.labels({
                title: dialog.texts.text("reactionPickerTitle"),
                searchHint: dialog.texts.text("reactionPickerSearchHint"),
                clear: dialog.texts.text("reactionPickerClear"),
                noResults: dialog.texts.text("reactionPickerNoResults"),
                recent: dialog.texts.text("reactionPickerRecent"),
                skinTone: dialog.texts.text("reactionPickerSkinTone"),
                categoryNames: {
                    smileysAndEmotion: dialog.texts.text("reactionCategorySmileysAndEmotion"),
                    peopleAndBody: dialog.texts.text("reactionCategoryPeopleAndBody"),
                    animalsAndNature: dialog.texts.text("reactionCategoryAnimalsAndNature"),
                    foodAndDrink: dialog.texts.text("reactionCategoryFoodAndDrink"),
                    travelAndPlaces: dialog.texts.text("reactionCategoryTravelAndPlaces"),
                    activities: dialog.texts.text("reactionCategoryActivities"),
                    objects: dialog.texts.text("reactionCategoryObjects"),
                    symbols: dialog.texts.text("reactionCategorySymbols"),
                    flags: dialog.texts.text("reactionCategoryFlags")
                }
            })
            onSelected: value => dialog.finish(value)
            onCloseRequested: dialog.finish(undefined)
        }
    }
}
