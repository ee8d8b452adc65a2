pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quonta.CenterControl
import Quonta.Localization
import Quonta.TagsPage
import Quonta.Theme
import Quonta.Widgets

// The tag editor over the window: General (cover, name, parents, aliases, description, colour)
// and, for a tag shown in a tag group with custom fields, Properties. Save answers true once
// everything is written; a failure keeps the dialog open with every edit.
Popup {
    id: dialog
    property TagEditor editor: null
    property int tab: 0
    property bool settled: false
    readonly property var texts: Localization.current
    readonly property color ink: Theme.current.primaryTextColor
    readonly property color muted: Theme.current.secondaryTextColor
    signal answered(var result)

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
    width: 520
    height: 520
    Overlay.modal: ModalBarrier { color: Colors.withAlpha(Colors.black, 0.3) }
    background: Item {}
    onClosed: finish(undefined)

    Connections {
        target: dialog.editor
        function onSaved() { dialog.finish(true) }
        function onLoadFailed() { dialog.finish(undefined) }
    }

    component Caption: Text {
        font.family: Typography.family
        font.pixelSize: Typography.small
        font.weight: Font.DemiBold
        color: dialog.muted
    }
    component Field: TextField {
        font.family: Typography.family
        font.pixelSize: Typography.body
        color: dialog.ink
        placeholderTextColor: dialog.muted
        background: Rectangle {
            radius: 8
            color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.05)
            border.width: 1
            border.color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.12)
        }
    }
    component Chip: Rectangle {
        id: chip
        required property string text
        signal removed()
        height: 26
        width: chipText.implicitWidth + 34
        radius: 13
        color: Colors.withAlpha(Theme.colorScheme.primary, 0.15)
        Text {
            id: chipText
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            text: chip.text
            font.family: Typography.family
            font.pixelSize: Typography.small
            color: dialog.ink
        }
        MaterialIcon {
            anchors.right: parent.right
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            name: "close"
            size: 14
            color: dialog.muted
            MouseArea { anchors.fill: parent; anchors.margins: -4; cursorShape: Qt.PointingHandCursor; onClicked: chip.removed() }
        }
    }

    // The dialog reaches its fields by id, so its content is built at once, not deferred.
    contentItem: GlassModalContainer { // qmllint disable deferred-property-id
        implicitWidth: 520
        implicitHeight: 520
        showAmbientGlow: true

        BusyIndicator {
            anchors.centerIn: parent
            visible: dialog.editor === null || dialog.editor.loading
            running: visible
        }

        Item {
            anchors.fill: parent
            visible: dialog.editor !== null && !dialog.editor.loading

            Row {
                id: header
                x: 20
                y: 18
                spacing: 8
                MaterialIcon { anchors.verticalCenter: parent.verticalCenter; name: "edit"; size: 20; color: Theme.colorScheme.primary }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: dialog.texts.text("tagEditorTitle")
                    font.family: Typography.family
                    font.pixelSize: Typography.titleLarge
                    font.bold: true
                    color: dialog.ink
                }
            }
            Text {
                objectName: "tagEditorUsage"
                anchors.right: parent.right
                anchors.rightMargin: 20
                anchors.verticalCenter: header.verticalCenter
                text: dialog.texts.plural("tagEditorUsed", dialog.editor ? dialog.editor.assetCount : 0)
                font.family: Typography.family
                font.pixelSize: Typography.small
                color: dialog.muted
            }

            Row {
                id: tabs
                objectName: "tagEditorTabs"
                x: 20
                anchors.top: header.bottom
                anchors.topMargin: 12
                visible: dialog.editor !== null && dialog.editor.hasProperties
                height: visible ? 34 : 0
                spacing: 6
                Repeater {
                    model: [{ glyph: "settings", name: dialog.texts.text("tagEditorGeneral") },
                            { glyph: "list", name: dialog.texts.text("tagEditorProperties") }]
                    delegate: Rectangle {
                        id: tabButton
                        required property int index
                        required property var modelData
                        width: tabRow.implicitWidth + 24
                        height: 32
                        radius: 8
                        color: dialog.tab === index ? Colors.withAlpha(Theme.colorScheme.primary, 0.15) : "transparent"
                        Row {
                            id: tabRow
                            anchors.centerIn: parent
                            spacing: 6
                            MaterialIcon { anchors.verticalCenter: parent.verticalCenter; name: tabButton.modelData.glyph; size: 16; color: Theme.colorScheme.primary }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: tabButton.modelData.name
                                font.family: Typography.family
                                font.pixelSize: Typography.body
                                color: dialog.ink
                            }
                        }
                        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: dialog.tab = tabButton.index }
                    }
                }
            }

            // General
            Flickable {
                id: general
                anchors.top: tabs.bottom
                anchors.topMargin: 12
                anchors.bottom: footer.top
                anchors.bottomMargin: 8
                width: parent.width
                visible: dialog.tab === 0 || !tabs.visible
                clip: true
                contentHeight: generalColumn.implicitHeight
                boundsBehavior: Flickable.StopAtBounds
                Column {
                    id: generalColumn
                    x: 20
                    width: general.width - 40
                    spacing: 10
                    Row {
                        width: parent.width
                        spacing: 12
                        Rectangle {
                            objectName: "tagEditorCover"
                            width: 56
                            height: 56
                            radius: 8
                            clip: true
                            color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.06)
                            TagCoverImage {
                                anchors.fill: parent
                                visible: dialog.editor !== null && dialog.editor.coverAssetId.length > 0
                                scope: dialog.editor ? dialog.editor.scope : null
                                coverAssetId: dialog.editor ? dialog.editor.coverAssetId : ""
                                previewSize: "small"
                            }
                            MaterialIcon {
                                anchors.centerIn: parent
                                visible: dialog.editor === null || dialog.editor.coverAssetId.length === 0
                                name: "add_photo_alternate"
                                size: 24
                                color: dialog.muted
                            }
                            MouseArea {
                                anchors.fill: parent
                                acceptedButtons: Qt.LeftButton | Qt.RightButton
                                cursorShape: Qt.PointingHandCursor
                                onClicked: event => {
                                    if (event.button === Qt.RightButton) {
                                        if (dialog.editor.coverAssetId.length > 0)
                                            dialog.editor.clearCover()
                                    } else {
                                        dialog.editor.pickCover()
                                    }
                                }
                            }
                        }
                        Column {
                            width: parent.width - 68
                            spacing: 4
                            Caption { text: dialog.texts.text("tagEditorName") }
                            Field {
                                objectName: "tagEditorNameField"
                                width: parent.width
                                text: dialog.editor ? dialog.editor.name : ""
                                onTextEdited: dialog.editor.name = text
                            }
                        }
                    }
                    Item {
                        width: parent.width
                        height: 24
                        Caption { anchors.verticalCenter: parent.verticalCenter; text: dialog.texts.text("tagEditorParents") }
                        MaterialIcon {
                            id: parentAdd
                            objectName: "tagEditorAddParent"
                            visible: dialog.editor !== null && dialog.editor.canPickParents
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            name: "add_circle_outline"
                            size: 20
                            color: Theme.colorScheme.primary
                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: {
                                    const corner = parentAdd.mapToItem(null, 0, 0)
                                    dialog.editor.pickParents(dialog, corner, Qt.size(parentAdd.Window.width, parentAdd.Window.height))
                                }
                            }
                        }
                    }
                    Text {
                        visible: dialog.editor !== null && dialog.editor.parents.length === 0
                        text: dialog.texts.text("tagEditorNoParents")
                        font.family: Typography.family
                        font.pixelSize: Typography.small
                        font.italic: true
                        color: dialog.muted
                    }
                    Flow {
                        width: parent.width
                        spacing: 8
                        Repeater {
                            model: dialog.editor ? dialog.editor.parents : []
                            delegate: Chip {
                                required property var modelData
                                text: modelData.name
                                onRemoved: dialog.editor.removeParent(modelData.tagId)
                            }
                        }
                    }
                    Item {
                        width: parent.width
                        height: 24
                        Caption { anchors.verticalCenter: parent.verticalCenter; text: dialog.texts.text("tagEditorAliases") }
                        MaterialIcon {
                            objectName: "tagEditorAddAlias"
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            name: "add_circle_outline"
                            size: 20
                            color: Theme.colorScheme.primary
                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: {
                                    aliasField.text = ""
                                    aliasPanel.visible = true
                                    aliasField.forceActiveFocus()
                                }
                            }
                        }
                    }
                    Text {
                        visible: dialog.editor !== null && dialog.editor.aliases.length === 0
                        text: dialog.texts.text("tagEditorNoAliases")
                        font.family: Typography.family
                        font.pixelSize: Typography.small
                        font.italic: true
                        color: dialog.muted
                    }
                    Flow {
                        width: parent.width
                        spacing: 8
                        Repeater {
                            model: dialog.editor ? dialog.editor.aliases : []
                            delegate: Chip {
                                required property string modelData
                                text: modelData
                                onRemoved: dialog.editor.removeAlias(modelData)
                            }
                        }
                    }
                    Caption { text: dialog.texts.text("tagEditorDescription") }
                    TextArea {
                        objectName: "tagEditorDescription"
                        width: parent.width
                        height: 56
                        wrapMode: TextEdit.Wrap
                        text: dialog.editor ? dialog.editor.description : ""
                        onTextChanged: if (dialog.editor && text !== dialog.editor.description) dialog.editor.description = text
                        font.family: Typography.family
                        font.pixelSize: Typography.body
                        color: dialog.ink
                        background: Rectangle {
                            radius: 8
                            color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.05)
                            border.width: 1
                            border.color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.12)
                        }
                    }
                    Caption { text: dialog.texts.text("tagEditorColor") }
                    QuontaHoverable {
                        objectName: "tagEditorColorRow"
                        width: parent.width
                        height: 40
                        borderRadius: 8
                        hoverScale: 1.01
                        tapAction: () => dialog.editor.openColorPicker()
                        Item {
                            width: generalColumn.width
                            height: 40
                            Rectangle {
                                id: swatch
                                x: 8
                                anchors.verticalCenter: parent.verticalCenter
                                width: 24
                                height: 24
                                radius: 12
                                color: dialog.editor && dialog.editor.hasColor ? dialog.editor.color : Colors.withAlpha(Colors.black, 0.3)
                            }
                            Text {
                                objectName: "tagEditorColorLabel"
                                anchors.left: swatch.right
                                anchors.leftMargin: 10
                                anchors.verticalCenter: parent.verticalCenter
                                text: dialog.editor ? dialog.editor.colorLabel : ""
                                font.family: Typography.family
                                font.pixelSize: Typography.body
                                color: dialog.ink
                            }
                            Text {
                                anchors.right: parent.right
                                anchors.rightMargin: 8
                                anchors.verticalCenter: parent.verticalCenter
                                text: dialog.texts.text("tagEditorChangeColor")
                                font.family: Typography.family
                                font.pixelSize: Typography.body
                                color: Theme.colorScheme.primary
                            }
                        }
                    }
                }
            }

            // Properties: one input per custom field of the group.
            ListView {
                anchors.top: tabs.bottom
                anchors.topMargin: 12
                anchors.bottom: footer.top
                anchors.bottomMargin: 8
                x: 20
                width: parent.width - 40
                visible: tabs.visible && dialog.tab === 1
                clip: true
                spacing: 10
                model: dialog.editor ? dialog.editor.fields : []
                delegate: Column {
                    id: fieldInput
                    required property var modelData
                    width: ListView.view ? ListView.view.width : 0
                    spacing: 4
                    readonly property bool isBool: modelData.type === "boolean"
                    readonly property bool isDate: modelData.type === "date" || modelData.type === "age"
                    Caption { visible: !fieldInput.isBool; text: fieldInput.modelData.label }
                    Row {
                        visible: fieldInput.isBool
                        spacing: 8
                        Switch {
                            anchors.verticalCenter: parent.verticalCenter
                            checked: fieldInput.modelData.on
                            onToggled: dialog.editor.setFieldBool(fieldInput.modelData.id, checked)
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: fieldInput.modelData.label
                            font.family: Typography.family
                            font.pixelSize: Typography.body
                            color: dialog.ink
                        }
                    }
                    Field {
                        objectName: "tagEditorFieldInput"
                        visible: !fieldInput.isBool && !fieldInput.isDate
                        width: parent.width
                        text: fieldInput.modelData.raw
                        inputMethodHints: fieldInput.modelData.type === "number" ? Qt.ImhFormattedNumbersOnly : Qt.ImhNone
                        onEditingFinished: dialog.editor.setFieldText(fieldInput.modelData.id, text)
                    }
                    // A date or a birth date: a box that opens the calendar on the stored day
                    // (today when there is none); the box shows the date as the tag shows it.
                    QuontaHoverable {
                        id: dateBox
                        objectName: "tagEditorDateBox"
                        visible: fieldInput.isDate
                        borderRadius: 8
                        hoverScale: 1.01
                        tapAction: () => calendar.open()
                        readonly property date stored: {
                            const parts = String(fieldInput.modelData.raw).trim().split("-")
                            const day = parts.length === 3 ? new Date(Number(parts[0]), Number(parts[1]) - 1, Number(parts[2])) : new Date(NaN)
                            return isNaN(day.getTime()) ? new Date() : day
                        }
                        Rectangle {
                            width: fieldInput.width
                            height: 36
                            radius: 8
                            color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.05)
                            border.width: 1
                            border.color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.12)
                            MaterialIcon {
                                id: dateIcon
                                x: 10
                                anchors.verticalCenter: parent.verticalCenter
                                name: fieldInput.modelData.type === "age" ? "cake" : "calendar_today"
                                size: 16
                                color: dialog.muted
                            }
                            Text {
                                objectName: "tagEditorDateText"
                                anchors.left: dateIcon.right
                                anchors.leftMargin: 8
                                anchors.right: dateArrow.left
                                anchors.verticalCenter: parent.verticalCenter
                                elide: Text.ElideRight
                                text: fieldInput.modelData.text.trim() !== "" ? fieldInput.modelData.text.trim() : dialog.texts.text("tagEditorSelectDate")
                                font.family: Typography.family
                                font.pixelSize: Typography.body
                                color: fieldInput.modelData.text.trim() !== "" ? dialog.ink : dialog.muted
                            }
                            MaterialIcon {
                                id: dateArrow
                                anchors.right: parent.right
                                anchors.rightMargin: 8
                                anchors.verticalCenter: parent.verticalCenter
                                name: "arrow_drop_down"
                                size: 18
                                color: dialog.muted
                            }
                        }
                        QuontaDatePicker {
                            id: calendar
                            firstDate: new Date(1900, 0, 1)
                            lastDate: new Date(2100, 0, 1)
                            initialDate: dateBox.stored
                            onPicked: day => dialog.editor.setFieldDate(fieldInput.modelData.id, Qt.formatDate(day, "yyyy-MM-dd"))
                        }
                    }
                }
            }

            Row {
                id: footer
                anchors.right: parent.right
                anchors.rightMargin: 20
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 16
                spacing: 8
                QuontaButton {
                    variant: QuontaButton.Variant.Secondary
                    label: dialog.texts.text("tagEditorCancel")
                    action: () => dialog.finish(undefined)
                }
                QuontaButton {
                    objectName: "tagEditorSave"
                    enabled: dialog.editor !== null && !dialog.editor.saving
                    label: dialog.texts.text("tagEditorSave")
                    action: () => dialog.editor.save()
                }
            }

            // The small alias dialog.
            Item {
                id: aliasPanel
                anchors.fill: parent
                visible: false
                Rectangle { anchors.fill: parent; radius: 12; color: Colors.withAlpha(Colors.black, 0.4); MouseArea { anchors.fill: parent } }
                GlassModalContainer {
                    anchors.centerIn: parent
                    width: 320
                    height: aliasColumn.implicitHeight + 32
                    Column {
                        id: aliasColumn
                        x: 16
                        y: 16
                        width: parent.width - 32
                        spacing: 10
                        Text {
                            text: dialog.texts.text("tagEditorAddAlias")
                            font.family: Typography.family
                            font.pixelSize: Typography.title
                            font.bold: true
                            color: dialog.ink
                        }
                        Field {
                            id: aliasField
                            objectName: "tagEditorAliasField"
                            width: parent.width
                            placeholderText: dialog.texts.text("tagEditorAliasName")
                            onAccepted: {
                                dialog.editor.addAlias(text)
                                aliasPanel.visible = false
                            }
                        }
                        Row {
                            anchors.right: parent.right
                            spacing: 8
                            QuontaButton {
                                variant: QuontaButton.Variant.Secondary
                                label: dialog.texts.text("tagEditorCancel")
                                action: () => aliasPanel.visible = false
                            }
                            QuontaButton {
                                label: dialog.texts.text("tagEditorAdd")
                                action: () => {
                                    dialog.editor.addAlias(aliasField.text)
                                    aliasPanel.visible = false
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
