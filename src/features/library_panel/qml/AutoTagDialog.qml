pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quonta.LibraryPanel
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets

// A folder's auto-tags: the inherited ones, its own ones (each removable) and a search to add
// more; "Apply to existing" tags the assets already in the folder. Every change is saved at
// once. The panel can be dragged. answered(undefined) when closed.
Popup {
    id: dialog

    property AutoTagDialogState dialogState: null
    signal answered(var result)
    property bool settled: false
    readonly property var texts: Localization.current
    readonly property var scheme: Theme.colorScheme

    function finish() {
        if (settled)
            return
        settled = true
        close()
        answered(undefined)
    }
    function tint(text) {
        return text && text.length > 0 ? text : dialog.scheme.primary
    }

    parent: Overlay.overlay
    modal: true
    dim: true
    focus: true
    padding: 0
    width: 380
    x: parent ? (parent.width - 380) / 2 : 0
    y: parent ? Math.max(8, (parent.height - 460) / 2) : 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Overlay.modal: ModalBarrier { color: Colors.shade(0.26) }
    background: GlassModalContainer { borderRadius: 14 }
    onClosed: finish()
    Component.onCompleted: if (dialogState) dialogState.attachView(dialog)

    component TagChipRow: Flow {
        id: chips
        property AutoTagRows tags: null
        property bool inherited: false
        // The chips made, one per tag.
        readonly property int shown: chipRepeater.count
        width: parent ? parent.width : 0
        spacing: 6
        Repeater {
            id: chipRepeater
            model: chips.tags
            delegate: Rectangle {
                id: chip
                required property string tagId
                required property string tagName
                required property string tagColor
                objectName: (chips.inherited ? "inheritedTag_" : "localTag_") + tagId
                readonly property color chipTint: dialog.tint(tagColor)
                height: 26
                width: chipRow.implicitWidth + 16
                radius: 13
                color: chips.inherited ? dialog.scheme.surfaceContainerHighest : Colors.withAlpha(chip.chipTint, 0.15)
                border.width: 1
                border.color: chips.inherited ? Colors.withAlpha(dialog.scheme.outline, 0.5) : Colors.withAlpha(chip.chipTint, 0.3)
                Row {
                    id: chipRow
                    anchors.centerIn: parent
                    spacing: 4
                    MaterialIcon { visible: chips.inherited; anchors.verticalCenter: parent.verticalCenter; name: "account_tree"; size: 12; color: dialog.scheme.onSurfaceVariant }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: chip.tagName
                        font.family: Typography.family
                        font.pixelSize: 12
                        color: dialog.scheme.onSurface
                    }
                    MaterialIcon {
                        visible: !chips.inherited
                        objectName: "removeAutoTag_" + chip.tagId
                        anchors.verticalCenter: parent.verticalCenter
                        name: "close"
                        size: 14
                        color: dialog.scheme.onSurfaceVariant
                        TapHandler { enabled: !chips.inherited; onTapped: dialog.dialogState.removeTag(chip.tagId) }
                    }
                }
            }
        }
    }
    component Heading: Text {
        font.family: Typography.family
        font.pixelSize: 10
        font.bold: true
        font.letterSpacing: 0.5
        opacity: 0.5
        color: dialog.scheme.onSurface
    }

    contentItem: Column { // qmllint disable deferred-property-id
        id: body
        width: dialog.width

        DragHandler {
            target: null
            property real startX
            property real startY
            onActiveChanged: if (active) { startX = dialog.x; startY = dialog.y }
            onTranslationChanged: { dialog.x = startX + translation.x; dialog.y = startY + translation.y }
        }

        // Header
        Item {
            width: body.width
            height: 56
            Row {
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                MaterialIcon { anchors.verticalCenter: parent.verticalCenter; name: "auto_fix_high"; size: 20; color: dialog.scheme.primary }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        text: dialog.texts.text("autoTagTitle")
                        font.family: Typography.family
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        color: dialog.scheme.onSurface
                    }
                    Text {
                        width: body.width - 110
                        elide: Text.ElideRight
                        text: dialog.dialogState ? dialog.dialogState.folderName : ""
                        font.family: Typography.family
                        font.pixelSize: 12
                        color: dialog.scheme.onSurfaceVariant
                    }
                }
            }
            MaterialIcon {
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                name: "close"
                size: 18
                color: dialog.scheme.onSurfaceVariant
                TapHandler { onTapped: dialog.finish() }
            }
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Colors.withAlpha(dialog.scheme.outlineVariant, 0.3) }
        }

        QuontaBusyIndicator {
            visible: dialog.dialogState !== null && dialog.dialogState.loading
            running: visible
            anchors.horizontalCenter: parent.horizontalCenter
            topPadding: 32
            bottomPadding: 32
        }
        Text {
            objectName: "autoTagLoadError"
            visible: dialog.dialogState !== null && dialog.dialogState.loadError !== ""
            x: 16
            width: body.width - 32
            topPadding: 16
            bottomPadding: 16
            wrapMode: Text.WordWrap
            text: dialog.texts.text("autoTagLoadFailed") + (dialog.dialogState ? dialog.dialogState.loadError : "")
            font.family: Typography.family
            font.pixelSize: 12
            color: dialog.scheme.error
        }

        Flickable {
            id: lists
            readonly property bool ready: dialog.dialogState !== null && !dialog.dialogState.loading && dialog.dialogState.loadError === ""
            visible: ready
            x: 16
            width: body.width - 32
            height: Math.min(120, listColumn.implicitHeight) + 24
            topMargin: 12
            contentHeight: listColumn.implicitHeight
            clip: true
            Column {
                id: listColumn
                width: lists.width
                spacing: 6
                readonly property bool noInherited: inheritedRow.shown === 0
                readonly property bool noLocal: localRow.shown === 0
                Heading { visible: !listColumn.noInherited; text: dialog.texts.text("autoTagInherited") }
                TagChipRow { id: inheritedRow; visible: !listColumn.noInherited; inherited: true; tags: dialog.dialogState ? dialog.dialogState.inheritedTags : null }
                Heading { visible: !listColumn.noLocal; text: dialog.texts.text("autoTagLocal") }
                TagChipRow { id: localRow; visible: !listColumn.noLocal; tags: dialog.dialogState ? dialog.dialogState.localTags : null }
                Column {
                    objectName: "autoTagEmpty"
                    visible: listColumn.noInherited && listColumn.noLocal
                    width: parent.width
                    spacing: 6
                    MaterialIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "label_off"; size: 36; opacity: 0.4; color: dialog.scheme.onSurface }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: dialog.texts.text("autoTagEmpty")
                        font.family: Typography.family
                        font.pixelSize: 13
                        color: dialog.scheme.onSurface
                    }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        text: dialog.texts.text("autoTagEmptyHint")
                        font.family: Typography.family
                        font.pixelSize: 11
                        color: dialog.scheme.onSurfaceVariant
                    }
                }
            }
        }

        // Search
        Item {
            visible: lists.ready
            width: body.width
            height: 34 + 110 + 24
            Rectangle { width: parent.width; height: 1; color: Colors.withAlpha(dialog.scheme.outlineVariant, 0.3) }
            TextField {
                id: search
                objectName: "autoTagSearch"
                x: 16
                y: 12
                width: parent.width - 32
                height: 34
                leftPadding: 30
                placeholderText: dialog.texts.text("autoTagSearchHint")
                font.family: Typography.family
                font.pixelSize: 13
                color: dialog.scheme.onSurface
                placeholderTextColor: Colors.withAlpha(dialog.scheme.onSurface, 0.45)
                background: Rectangle { radius: 8; color: Colors.withAlpha(dialog.scheme.surfaceContainerHighest, 0.4) }
                onTextEdited: dialog.dialogState.setSearchText(text)
                MaterialIcon { x: 8; anchors.verticalCenter: parent.verticalCenter; name: "search"; size: 16; color: dialog.scheme.onSurfaceVariant }
            }
            Item {
                x: 16
                y: search.y + search.height + 6
                width: parent.width - 32
                height: 110
                QuontaBusyIndicator {
                    anchors.centerIn: parent
                    width: 20; height: 20
                    visible: dialog.dialogState !== null && dialog.dialogState.resultsStatus === "loading"
                    running: visible
                }
                Text {
                    anchors.centerIn: parent
                    visible: dialog.dialogState !== null && (dialog.dialogState.resultsStatus === "error"
                             || (dialog.dialogState.resultsStatus === "data" && resultsList.count === 0))
                    text: dialog.dialogState && dialog.dialogState.resultsStatus === "error" ? dialog.texts.text("autoTagSearchFailed")
                                                                                            : dialog.texts.text("autoTagNoTags")
                    color: dialog.dialogState && dialog.dialogState.resultsStatus === "error" ? dialog.scheme.error : dialog.scheme.onSurfaceVariant
                    font.family: Typography.family
                    font.pixelSize: 12
                }
                ListView {
                    id: resultsList
                    anchors.fill: parent
                    clip: true
                    visible: dialog.dialogState !== null && dialog.dialogState.resultsStatus === "data"
                    model: dialog.dialogState ? dialog.dialogState.results : null
                    delegate: Item {
                        id: option
                        required property string tagId
                        required property string tagName
                        required property int assetCount
                        objectName: "autoTagOption_" + tagId
                        width: ListView.view.width
                        height: 28
                        scale: optionHover.hovered ? 1.02 : 1
                        Row {
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 8
                            MaterialIcon { anchors.verticalCenter: parent.verticalCenter; name: "add"; size: 16; color: dialog.scheme.primary }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                width: option.width - 70
                                elide: Text.ElideRight
                                text: option.tagName
                                font.family: Typography.family
                                font.pixelSize: 12
                                color: dialog.scheme.onSurface
                            }
                        }
                        Text {
                            visible: option.assetCount > 0
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            text: option.assetCount
                            opacity: 0.5
                            font.family: Typography.family
                            font.pixelSize: 10
                            color: dialog.scheme.onSurface
                        }
                        HoverHandler { id: optionHover; cursorShape: Qt.PointingHandCursor }
                        TapHandler { onTapped: dialog.dialogState.addTag(option.tagId) }
                    }
                }
            }
        }

        // Footer
        Item {
            width: body.width
            height: 52
            Rectangle { width: parent.width; height: 1; color: Colors.withAlpha(dialog.scheme.outlineVariant, 0.3) }
            QuontaButton {
                objectName: "autoTagApply"
                visible: lists.ready && localRow.shown > 0
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                label: dialog.texts.text("autoTagApply")
                variant: QuontaButton.Variant.Secondary
                action: () => dialog.dialogState.applyToExisting()
            }
            QuontaButton {
                objectName: "autoTagDone"
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                label: dialog.texts.text("autoTagDone")
                variant: QuontaButton.Variant.Text
                action: () => dialog.finish()
            }
        }
    }
}
