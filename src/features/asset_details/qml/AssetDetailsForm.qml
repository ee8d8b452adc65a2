pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Core
import Quonta.Localization
import Quonta.AssetDetails
import Quonta.Theme

// The Properties section: the banners, then title, filename, linked assets, description,
// notes, AI prompt, a field per super tag group and links, as the settings and the rules fired on view allow. A missing
// file or the Trash makes every field read-only.
Column {
    id: form

    required property AssetDetailsPanelState details
    property AppScope scope: null
    readonly property var texts: Localization.current
    // The focused text field's accent: the panel's, made legible on the theme.
    readonly property color accent: form.details.legibleAccent(form.details.accent.valid ? form.details.accent : Theme.colorScheme.primary, Theme.isDark)

    spacing: 12
    topPadding: 4
    bottomPadding: 8

    function commitFailed(field, assetId) {
        if (field === "title") title.revert(assetId)
        else if (field === "filename") filename.revert(assetId)
        else if (field === "description") description.revert(assetId)
        else if (field === "notes") notes.revert(assetId)
        else if (field === "ai_prompt") prompt.revert(assetId)
    }
    Connections {
        target: form.details
        function onCommitFailed(field: string, assetId: string) { form.commitFailed(field, assetId) }
    }

    DetailsBanners {
        width: form.width
        visible: form.details.isMissing || form.details.inTrash
        details: form.details
    }
    DebouncedTextField {
        id: title
        fieldKey: "title"
        width: form.width
        visible: form.details.showTitle
        label: form.texts.text("detailsFieldTitle")
        value: form.details.title
        assetId: form.details.assetId
        editable: form.details.isEditable
        accent: form.accent
        onCommitted: (assetId, text, shown, context) => form.details.commitText("title", assetId, text, shown)
    }
    DebouncedTextField {
        id: filename
        fieldKey: "filename"
        width: form.width
        visible: form.details.showFilename
        label: form.texts.text("detailsFieldFilename")
        value: form.details.filenameStem
        assetId: form.details.assetId
        editable: form.details.isEditable
        accent: form.accent
        context: form.details.extension
        onCommitted: (assetId, text, shown, extension) => form.details.commitFilename(assetId, text, shown, extension)
    }
    AssetRelationshipSummary {
        width: form.width
        visible: form.details.showLinkedAssets && shown
        scope: form.scope
        assetId: form.details.assetId
    }
    DebouncedTextField {
        id: description
        fieldKey: "description"
        width: form.width
        visible: form.details.showDescription
        multiline: true
        label: form.texts.text("detailsFieldDescription")
        value: form.details.description
        assetId: form.details.assetId
        editable: form.details.isEditable
        accent: form.accent
        onCommitted: (assetId, text, shown, context) => form.details.commitText("description", assetId, text, shown)
    }
    DebouncedTextField {
        id: notes
        fieldKey: "notes"
        width: form.width
        visible: form.details.showNotes
        multiline: true
        label: form.texts.text("detailsFieldNotes")
        value: form.details.notes
        assetId: form.details.assetId
        editable: form.details.isEditable
        accent: form.accent
        onCommitted: (assetId, text, shown, context) => form.details.commitText("notes", assetId, text, shown)
    }
    DebouncedTextField {
        id: prompt
        fieldKey: "ai_prompt"
        width: form.width
        visible: form.details.showAiPrompt
        multiline: true
        label: form.texts.text("detailsFieldAiPrompt")
        value: form.details.aiPrompt
        assetId: form.details.assetId
        editable: form.details.isEditable
        accent: form.accent
        onCommitted: (assetId, text, shown, context) => form.details.commitText("ai_prompt", assetId, text, shown)
    }
    AssetTagsDisplayState {
        id: superTags
        details: form.details
    }
    Repeater {
        model: superTags.groupFields
        delegate: DynamicTagGroupField {
            required property var modelData
            width: form.width
            group: modelData
            editable: form.details.isEditable
            tagsState: superTags
        }
    }
    AssetLinksDisplay {
        width: form.width
        visible: form.details.showLinks && shownAtAll
        details: form.details
    }
}
