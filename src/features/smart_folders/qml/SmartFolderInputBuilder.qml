pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quonta.CenterFilter
import Quonta.Localization
import Quonta.SmartFolders
import Quonta.Theme
import Quonta.Widgets

// The value part of a rule row, chosen by the rule's field: stars, a choice, a text or number
// field, the extension field with suggestions, a date, a size or duration with its unit, the
// search text with its fields, or a box of chips that opens a picker. Every edit writes the
// rule's value at once.
Item {
    id: builder
    property SmartFolderEditor editor: null
    property int ruleIndex: 0
    property string field
    property string operatorKey
    property string value
    readonly property var texts: Localization.current
    readonly property string kind: {
        switch (field) {
        case "rating": return "stars"
        case "isFavorite": case "shape": case "mediaType": return "choice"
        case "tag": case "folder": case "reaction": return "chips"
        case "color": return "colors"
        case "extension_": return "extension"
        case "dateImported": case "dateModified": return "date"
        case "fileSize": case "duration": return "units"
        case "width": case "height": case "tagCount": case "folderCount": case "colorCount": return "number"
        case "searchText": return "search"
        default: return "text"
        }
    }
    readonly property var choices: field === "isFavorite" ? ["true", "false"]
        : field === "shape" ? ["horizontal", "vertical", "square", "panorama"]
        : ["image", "video", "audio", "document", "3d"]

    implicitHeight: holder.current ? Math.max(36, holder.current.implicitHeight) : 36
    height: implicitHeight

    function write(text: string) {
        if (editor)
            editor.setRuleValue(ruleIndex, text)
    }

    // The input of the field, made again when the field changes (components made here, not
    // through a Loader, which Qt 6.4 refuses for components bound to this file).
    Item {
        id: holder
        width: builder.width
        property Item current: null
        function rebuild() {
            if (current)
                current.destroy()
            const kind = builder.kind
            const component = kind === "stars" ? stars : kind === "choice" ? choice
                : kind === "chips" ? chips : kind === "colors" ? colors
                : kind === "extension" ? extension : kind === "date" ? dateInput
                : kind === "units" ? units : kind === "search" ? search : kind === "number" ? number : plainText
            const made = component.createObject(holder) as Item
            made.width = Qt.binding(() => holder.width)
            current = made
        }
    }
    onKindChanged: holder.rebuild()
    Component.onCompleted: holder.rebuild()

    component Frame: Rectangle {
        radius: 4
        color: "transparent"
        border.width: 1
        border.color: Colors.withAlpha(Theme.colorScheme.outline, 0.6)
    }

    Component {
        id: plainText
        RuleTextField {
            objectName: "valueText"
            implicitHeight: 36
            text: builder.value
            font.family: Typography.family
            font.pixelSize: 13
            color: Theme.colorScheme.onSurface
            onTextEdited: builder.write(text)
        }
    }
    Component {
        id: stars
        Row {
            objectName: "valueStars"
            height: 36
            spacing: 2
            Repeater {
                model: 5
                delegate: QuontaHoverable {
                    id: star
                    required property int index
                    objectName: "star_" + (index + 1)
                    width: 26
                    height: 36
                    borderRadius: 13
                    tapAction: () => builder.write(String(star.index + 1))
                    Item {
                        width: 26
                        height: 36
                        MaterialIcon {
                            anchors.centerIn: parent
                            name: star.index + 1 <= (parseInt(builder.value) || 0) ? "star" : "star_outline"
                            size: 20
                            color: Colors.amber
                        }
                    }
                }
            }
        }
    }
    Component {
        id: choice
        RuleChoice {
            objectName: "valueChoice"
            implicitHeight: 36
            model: builder.choices.map(c => builder.texts.select("smartFolderChoice", c))
            currentIndex: builder.value === "" ? 0 : builder.choices.indexOf(builder.value)
            font.family: Typography.family
            font.pixelSize: 13
            onActivated: index => builder.write(builder.choices[index])
        }
    }
    Component {
        id: number
        RuleTextField {
            implicitHeight: 36
            text: builder.value
            rightPadding: suffix.visible ? suffix.implicitWidth + 12 : 8
            font.family: Typography.family
            font.pixelSize: 13
            color: Theme.colorScheme.onSurface
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            onTextEdited: builder.write(text)
            Text {
                id: suffix
                visible: builder.field === "width" || builder.field === "height"
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: builder.texts.text("smartFolderPixels")
                font.family: Typography.family
                font.pixelSize: 12
                color: Theme.current.secondaryTextColor
            }
        }
    }
    Component {
        id: extension
        RuleTextField {
            id: extField
            objectName: "valueExtension"
            implicitHeight: 36
            text: builder.value
            placeholderText: builder.texts.text("smartFolderExtensionHint")
            font.family: Typography.family
            font.pixelSize: 13
            color: Theme.colorScheme.onSurface
            readonly property var suggestions: builder.editor ? builder.editor.extensionSuggestions(text) : []
            onTextEdited: {
                builder.write(text)
                if (suggestions.length > 0)
                    suggestionMenu.open()
                else
                    suggestionMenu.close()
            }
            Popup {
                id: suggestionMenu
                y: extField.height
                width: extField.width
                padding: 4
                background: Rectangle {
                    radius: 6
                    color: Colors.withAlpha(Theme.current.sidebarColor, 0.95)
                    border.width: 1
                    border.color: Colors.withAlpha(Theme.colorScheme.outline, 0.3)
                }
                contentItem: Column { // qmllint disable deferred-property-id
                    Repeater {
                        model: extField.suggestions
                        delegate: QuontaHoverable {
                            id: suggestion
                            required property string modelData
                            width: extField.width - 8
                            height: 26
                            tapAction: () => {
                                extField.text = suggestion.modelData
                                builder.write(suggestion.modelData)
                                suggestionMenu.close()
                            }
                            Text {
                                x: 8
                                height: 26
                                verticalAlignment: Text.AlignVCenter
                                text: suggestion.modelData
                                font.family: Typography.family
                                font.pixelSize: 12
                                color: Theme.colorScheme.onSurface
                            }
                        }
                    }
                }
            }
        }
    }
    Component {
        id: dateInput
        QuontaHoverable {
            id: dateBox
            objectName: "valueDate"
            implicitHeight: 36
            hoverScale: 1.02
            borderRadius: 4
            readonly property date day: builder.editor ? builder.editor.dayOf(builder.value) : new Date()
            tapAction: () => calendar.open()
            Frame {
                width: dateBox.width
                height: dateBox.height
                Text {
                    x: 10
                    anchors.verticalCenter: parent.verticalCenter
                    text: Qt.formatDate(dateBox.day, "yyyy-MM-dd")
                    font.family: Typography.family
                    font.pixelSize: 13
                    color: Theme.colorScheme.onSurface
                }
                MaterialIcon {
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    name: "calendar_today"
                    size: 16
                    color: Theme.current.secondaryTextColor
                }
            }
            QuontaDatePicker {
                id: calendar
                initialDate: dateBox.day
                onPicked: day => builder.write(builder.editor.dayValue(day))
            }
        }
    }
    Component {
        id: units
        UnitNumberInput {
            editor: builder.editor
            size: builder.field === "fileSize"
            value: builder.value
            onEdited: text => builder.write(text)
        }
    }
    Component {
        id: search
        Row {
            id: searchRow
            height: 36
            spacing: 6
            readonly property var current: builder.editor ? builder.editor.searchValue(builder.value) : ({query: "", scopes: []})
            RuleTextField {
                objectName: "valueSearch"
                width: searchRow.width - 6 - scopesButton.width
                height: 36
                text: searchRow.current.query
                placeholderText: builder.texts.text("smartFolderSearchHint")
                font.family: Typography.family
                font.pixelSize: 13
                color: Theme.colorScheme.onSurface
                onTextEdited: builder.write(builder.editor.searchText(text, searchRow.current.scopes))
            }
            QuontaTooltip {
                id: scopesButton
                width: scopesRow.implicitWidth + 16
                height: 36
                message: builder.texts.text("smartFolderSearchFields")
                QuontaHoverable {
                    objectName: "valueSearchScopes"
                    anchors.fill: parent
                    borderRadius: 4
                    tapAction: () => scopesDialog.openWith(searchRow.current.scopes)
                    Frame {
                    width: scopesButton.width
                    height: scopesButton.height
                    Row {
                        id: scopesRow
                        anchors.centerIn: parent
                        spacing: 4
                        MaterialIcon { name: "tune"; size: 15; color: Theme.colorScheme.onSurface; anchors.verticalCenter: parent.verticalCenter }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: searchRow.current.scopes.length + "/" + (builder.editor ? builder.editor.allSearchScopes().length : 19)
                            font.family: Typography.family
                            font.pixelSize: 12
                            color: Theme.colorScheme.onSurface
                        }
                    }
                    }
                }
            }
            SearchScopesDialog {
                id: scopesDialog
                editor: builder.editor
                onDone: scopes => builder.write(builder.editor.searchText(searchRow.current.query, scopes))
            }
        }
    }
    Component {
        id: chips
        QuontaHoverable {
            id: chipBox
            objectName: "valueChips"
            implicitHeight: Math.max(32, flow.implicitHeight + 8)
            hoverScale: 1.02
            borderRadius: 4
            readonly property var entries: builder.field === "reaction" ? builder.editor.reactionEntries(builder.value)
                                                                         : builder.editor.chipEntries(builder.value)
            tapAction: () => pickerPopup.openAt(chipBox)
            Frame {
            width: chipBox.width
            height: chipBox.height
            Text {
                visible: chipBox.entries.length === 0
                x: 8
                anchors.verticalCenter: parent.verticalCenter
                text: builder.field === "tag" ? builder.texts.text("smartFolderSelectTags")
                    : builder.field === "folder" ? builder.texts.text("smartFolderSelectFolder")
                    : builder.texts.text("smartFolderSelectReaction")
                font.family: Typography.family
                font.pixelSize: 12
                color: Theme.current.secondaryTextColor
            }
            Flow {
                id: flow
                x: 4
                y: 4
                width: chipBox.width - 8
                spacing: 4
                Repeater {
                    model: chipBox.entries
                    delegate: Rectangle {
                        id: chip
                        required property string modelData
                        readonly property string shown: modelData === "any"
                            ? (builder.operatorKey === "neq" ? builder.texts.text("smartFolderNoReaction") : builder.texts.text("smartFolderAnyReaction"))
                            : modelData === "none" ? builder.texts.text("smartFolderNoReaction") : modelData
                        height: 22
                        width: chipRow.implicitWidth + 12
                        radius: 4
                        color: Theme.colorScheme.surfaceContainerHighest
                        border.width: 1
                        border.color: Colors.withAlpha(Theme.colorScheme.outline, 0.5)
                        Row {
                            id: chipRow
                            x: 6
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 4
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: chip.shown
                                font.family: builder.field === "reaction" && chip.shown === chip.modelData ? "Emoji" : Typography.family
                                font.pixelSize: 12
                                color: Theme.colorScheme.onSurface
                            }
                            QuontaHoverable {
                                objectName: "chipRemove"
                                width: 14
                                height: 14
                                anchors.verticalCenter: parent.verticalCenter
                                borderRadius: 7
                                tapAction: () => builder.write(builder.editor.withoutEntry(builder.value, chip.modelData))
                                MaterialIcon { name: "close"; size: 12; color: Theme.current.secondaryTextColor }
                            }
                        }
                    }
                }
            }
            }
            FilterPickerPopup {
                id: pickerPopup
                popupWidth: builder.field === "tag" ? 500 : builder.field === "folder" ? 400 : 320
                picker: builder.field === "tag" ? tagPicker : builder.field === "folder" ? folderPicker : reactionPicker
            }
            Component {
                id: tagPicker
                TagFilterPicker {
                    readonly property var start: builder.editor.tagSeed(builder.value, builder.operatorKey)
                    scope: builder.editor.scope
                    ruleEditorMode: true
                    initialAny: start.any
                    initialAll: start.all
                    initialExcluded: start.excluded
                    onChanged: (any, all, excluded) => builder.editor.applyTagPick(builder.ruleIndex, any, all, excluded)
                    onCloseRequested: pickerPopup.close()
                }
            }
            Component {
                id: folderPicker
                FolderFilterPicker {
                    readonly property var start: builder.editor.folderSeed(builder.value, builder.operatorKey)
                    scope: builder.editor.scope
                    ruleEditorMode: true
                    initialAny: start.any
                    initialAll: start.all
                    initialExcluded: start.excluded
                    onChanged: (any, all, excluded) => builder.editor.applyFolderPick(builder.ruleIndex, any, all, excluded)
                    onCloseRequested: pickerPopup.close()
                }
            }
            Component {
                id: reactionPicker
                ReactionFilterPicker {
                    scope: builder.editor.scope
                    initialReactions: builder.editor.reactionEntries(builder.value)
                    initialMode: builder.editor.reactionCondition(builder.operatorKey)
                    onChanged: (reactions, mode) => builder.editor.applyReactionPick(builder.ruleIndex, reactions, mode)
                    onCleared: {
                        builder.write("")
                        pickerPopup.close()
                    }
                    onCloseRequested: pickerPopup.close()
                }
            }
        }
    }
    Component {
        id: colors
        QuontaHoverable {
            id: colorBox
            objectName: "valueColors"
            implicitHeight: 32
            hoverScale: 1.02
            borderRadius: 4
            readonly property var entries: builder.editor ? builder.editor.colorEntries(builder.value) : []
            tapAction: () => colorPopup.openAt(colorBox)
            Frame {
            width: colorBox.width
            height: colorBox.height
            Text {
                visible: colorBox.entries.length === 0
                anchors.centerIn: parent
                text: builder.texts.text("smartFolderSelectColor")
                font.family: Typography.family
                font.pixelSize: 12
                color: Theme.current.secondaryTextColor
            }
            Row {
                x: 4
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                Repeater {
                    model: colorBox.entries
                    delegate: QuontaTooltip {
                        id: colorChip
                        required property var modelData
                        width: colorRow.implicitWidth + 10
                        height: 22
                        message: builder.texts.text("smartFolderFuzziness").replace("{value}", colorChip.modelData.tolerance)
                        QuontaHoverable {
                            anchors.fill: parent
                            hoverScale: 1.05
                            borderRadius: 11
                            tapAction: () => builder.write(builder.editor.withoutColor(builder.value, colorChip.modelData.hex))
                            Rectangle {
                                objectName: "colorChip"
                                width: colorChip.width
                                height: colorChip.height
                                radius: 11
                                color: "transparent"
                                border.width: 1
                                border.color: Colors.withAlpha(Theme.colorScheme.outline, 0.4)
                            Row {
                                id: colorRow
                                x: 5
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 3
                                Rectangle {
                                    width: 14
                                    height: 14
                                    radius: 7
                                    anchors.verticalCenter: parent.verticalCenter
                                    color: "#" + colorChip.modelData.hex
                                }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: "±" + colorChip.modelData.tolerance
                                    font.family: Typography.family
                                    font.pixelSize: 10
                                    color: Theme.colorScheme.onSurface
                                }
                            }
                            }
                        }
                    }
                }
            }
            }
            FilterPickerPopup {
                id: colorPopup
                popupWidth: 360
                picker: Component {
                    ColorFilterPicker {
                        scope: builder.editor.scope
                        initialSelections: colorBox.entries
                        initialColor: colorBox.entries.length > 0 ? "#" + colorBox.entries[0].hex : "#2196F3"
                        initialTolerance: colorBox.entries.length > 0 ? colorBox.entries[colorBox.entries.length - 1].tolerance : 50
                        perColorTolerance: true
                        // The rule's operator is its mode and stays as the rule row set it.
                        onSelectionsReported: (selections, mode) => builder.editor.applyColorSelections(builder.ruleIndex, selections)
                        onCloseRequested: colorPopup.close()
                    }
                }
            }
        }
    }
}
