pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quonta.CenterControl
import Quonta.Icons
import Quonta.Localization
import Quonta.TagsPage
import Quonta.Theme
import Quonta.Widgets

// The Super Tag editor in a movable, resizable window: General (name, cover, icon and colour),
// Properties (the custom fields of the group's tags), Visibility and Advanced. Save answers true
// once the group is stored; a refused save keeps the window open with every edit.
FloatingWindowDialog {
    id: dialog
    property TagGroupEditor editor: null
    property int tab: 0
    readonly property var texts: Localization.current
    readonly property color ink: Theme.current.primaryTextColor
    readonly property color muted: Theme.current.secondaryTextColor

    title: editor ? editor.title : ""
    windowName: "tagGroupEditorWindow"
    initialSize: Qt.size(600, 650) // qmllint disable type
    minSize: Qt.size(360, 420) // qmllint disable type

    Connections {
        target: dialog.editor
        function onSaved() { dialog.finish(true) }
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
    component SwitchRow: Item {
        id: switchRow
        required property string title
        required property string subtitle
        property bool checked: false
        signal toggled(bool on)
        width: parent ? parent.width : 0
        implicitHeight: Math.max(48, rowText.implicitHeight + 16)
        height: implicitHeight
        Column {
            id: rowText
            anchors.left: parent.left
            anchors.right: toggle.left
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                width: parent.width
                text: switchRow.title
                wrapMode: Text.Wrap
                font.family: Typography.family
                font.pixelSize: Typography.body
                font.weight: Font.DemiBold
                color: dialog.ink
            }
            Text {
                width: parent.width
                text: switchRow.subtitle
                wrapMode: Text.Wrap
                font.family: Typography.family
                font.pixelSize: Typography.small
                color: dialog.muted
            }
        }
        Switch {
            id: toggle
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            checked: switchRow.checked
            onToggled: switchRow.toggled(checked)
        }
    }

    Item {
        anchors.fill: parent

        // The tabs: icons alone below 520 px, icons and names from there on.
        Row {
            id: tabStrip
            objectName: "tagGroupEditorTabs"
            x: 16
            y: 8
            width: parent.width - 32
            height: 40
            spacing: 4
            readonly property bool showNames: dialog.editor ? dialog.editor.tabsShowNames(width) : true
            Repeater {
                model: [
                    { glyph: "settings", name: dialog.texts.text("tagGroupEditorGeneral") },
                    { glyph: "list", name: dialog.texts.text("tagGroupEditorProperties") },
                    { glyph: "visibility", name: dialog.texts.text("tagGroupEditorVisibility") },
                    { glyph: "code", name: dialog.texts.text("tagGroupEditorAdvanced") }
                ]
                delegate: QuontaTooltip {
                    id: tabButton
                    required property int index
                    required property var modelData
                    objectName: "tagGroupEditorTab"
                    message: modelData.name
                    width: (tabStrip.width - 12) / 4
                    height: 36
                    readonly property bool current: dialog.tab === index
                    Rectangle {
                        anchors.fill: parent
                        radius: 8
                        color: tabButton.current ? Colors.withAlpha(Theme.colorScheme.primary, 0.15) : "transparent"
                        Row {
                            anchors.centerIn: parent
                            spacing: 6
                            MaterialIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: tabButton.modelData.glyph
                                size: 18
                                color: tabButton.current ? Theme.colorScheme.primary : Theme.colorScheme.onSurfaceVariant
                            }
                            Text {
                                objectName: "tagGroupEditorTabName"
                                visible: tabStrip.showNames
                                anchors.verticalCenter: parent.verticalCenter
                                text: tabButton.modelData.name
                                font.family: Typography.family
                                font.pixelSize: Typography.body
                                font.weight: tabButton.current ? Font.DemiBold : Font.Normal
                                color: tabButton.current ? Theme.colorScheme.primary : dialog.ink
                            }
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: dialog.tab = tabButton.index
                        }
                    }
                }
            }
        }

        Item {
            id: body
            anchors.top: tabStrip.bottom
            anchors.topMargin: 8
            anchors.bottom: footer.top
            width: parent.width
            clip: true

            // General
            Flickable {
                anchors.fill: parent
                visible: dialog.tab === 0
                contentHeight: general.implicitHeight + 24
                boundsBehavior: Flickable.StopAtBounds
                Column {
                    id: general
                    x: 20
                    width: parent.width - 40
                    spacing: 10
                    Caption { text: dialog.texts.text("tagGroupEditorName") }
                    Field {
                        objectName: "tagGroupNameField"
                        width: parent.width
                        text: dialog.editor ? dialog.editor.name : ""
                        onTextEdited: if (dialog.editor) dialog.editor.name = text
                    }
                    Item {
                        width: parent.width
                        height: 24
                        Caption { anchors.verticalCenter: parent.verticalCenter; text: dialog.texts.text("tagGroupEditorCover") }
                        QuontaButton {
                            objectName: "tagGroupClearCover"
                            visible: dialog.editor !== null && dialog.editor.hasCoverValue
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            variant: QuontaButton.Variant.Text
                            label: dialog.texts.text("tagGroupEditorClearCover")
                            topPadding: 2
                            bottomPadding: 2
                            action: () => dialog.editor.clearCover()
                        }
                    }
                    QuontaHoverable {
                        objectName: "tagGroupCoverBox"
                        width: parent.width
                        height: 120
                        borderRadius: 10
                        tapAction: () => dialog.editor.pickCover()
                        Item {
                            width: general.width
                            height: 120
                            Rectangle {
                                anchors.fill: parent
                                radius: 10
                                color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.05)
                                border.width: 1
                                border.color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.12)
                            }
                            TagCoverImage {
                                anchors.fill: parent
                                visible: dialog.editor !== null && dialog.editor.coverAssetId.length > 0
                                scope: dialog.editor ? dialog.editor.scope : null
                                coverAssetId: dialog.editor ? dialog.editor.coverAssetId : ""
                                previewSize: "large"
                            }
                            Column {
                                anchors.centerIn: parent
                                visible: dialog.editor === null || dialog.editor.coverAssetId.length === 0
                                spacing: 6
                                MaterialIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "add_photo_alternate"; size: 28; color: dialog.muted }
                                Text {
                                    text: dialog.texts.text("tagGroupEditorSelectCover")
                                    font.family: Typography.family
                                    font.pixelSize: Typography.small
                                    color: dialog.muted
                                }
                            }
                        }
                    }
                    Caption { text: dialog.texts.text("tagGroupEditorStyle") }
                    QuontaHoverable {
                        objectName: "tagGroupStyleRow"
                        width: parent.width
                        height: 60
                        borderRadius: 10
                        tapAction: () => dialog.editor.openIconPicker()
                        Item {
                            width: general.width
                            height: 60
                            Rectangle {
                                id: swatch
                                x: 10
                                anchors.verticalCenter: parent.verticalCenter
                                width: 40
                                height: 40
                                radius: 20
                                color: dialog.editor && dialog.editor.hasColor ? dialog.editor.color : Colors.withAlpha(Theme.colorScheme.onSurface, 0.2)
                                QuontaIcon {
                                    anchors.centerIn: parent
                                    width: 20
                                    height: 20
                                    visible: dialog.editor !== null && dialog.editor.iconId.length > 0
                                    iconId: dialog.editor ? dialog.editor.iconId : ""
                                    size: 20
                                    color: dialog.editor ? dialog.editor.iconInk : "white"
                                }
                            }
                            Column {
                                anchors.left: swatch.right
                                anchors.leftMargin: 12
                                anchors.right: chevron.left
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 2
                                Text {
                                    width: parent.width
                                    elide: Text.ElideRight
                                    text: dialog.editor && dialog.editor.iconId.length > 0
                                          ? dialog.texts.text("tagGroupEditorIcon").replace("{icon}", dialog.editor.iconId)
                                          : dialog.texts.text("tagGroupEditorNoIcon")
                                    font.family: Typography.family
                                    font.pixelSize: Typography.body
                                    color: dialog.ink
                                }
                                Text {
                                    width: parent.width
                                    elide: Text.ElideRight
                                    text: dialog.texts.text("tagGroupEditorStyleHint")
                                    font.family: Typography.family
                                    font.pixelSize: Typography.small
                                    color: dialog.muted
                                }
                            }
                            MaterialIcon { id: chevron; anchors.right: parent.right; anchors.rightMargin: 10; anchors.verticalCenter: parent.verticalCenter; name: "chevron_right"; size: 20; color: dialog.muted }
                        }
                    }
                }
            }

            // Properties: the custom fields.
            Item {
                anchors.fill: parent
                visible: dialog.tab === 1
                Text {
                    x: 20
                    anchors.verticalCenter: addField.verticalCenter
                    width: parent.width - addField.width - 52
                    wrapMode: Text.Wrap
                    text: dialog.texts.text("customFieldsNote")
                    font.family: Typography.family
                    font.pixelSize: Typography.small
                    color: dialog.muted
                }
                QuontaButton {
                    id: addField
                    objectName: "customFieldsAdd"
                    anchors.right: parent.right
                    anchors.rightMargin: 20
                    y: 4
                    label: dialog.texts.text("customFieldsAdd")
                    action: () => fieldDialog.openFor(-1)
                }
                Text {
                    anchors.centerIn: parent
                    visible: dialog.editor !== null && dialog.editor.fields.length === 0
                    text: dialog.texts.text("customFieldsEmpty")
                    font.family: Typography.family
                    font.pixelSize: Typography.body
                    color: dialog.muted
                }
                ListView {
                    anchors.top: addField.bottom
                    anchors.topMargin: 12
                    anchors.bottom: parent.bottom
                    x: 20
                    width: parent.width - 40
                    clip: true
                    model: dialog.editor ? dialog.editor.fields : []
                    delegate: Item {
                        id: fieldRow
                        required property int index
                        required property var modelData
                        width: ListView.view ? ListView.view.width : 0
                        height: 52
                        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.08) }
                        Column {
                            anchors.left: parent.left
                            anchors.right: fieldButtons.left
                            anchors.verticalCenter: parent.verticalCenter
                            Text {
                                objectName: "customFieldTitle"
                                width: parent.width
                                elide: Text.ElideRight
                                text: fieldRow.modelData.name ? fieldRow.modelData.name : dialog.texts.text("customFieldsUnnamed")
                                font.family: Typography.family
                                font.pixelSize: Typography.body
                                color: dialog.ink
                            }
                            Text {
                                text: dialog.texts.text("customFieldsType").replace("{type}", fieldRow.modelData.type ? fieldRow.modelData.type : "")
                                font.family: Typography.family
                                font.pixelSize: Typography.small
                                color: dialog.muted
                            }
                        }
                        Row {
                            id: fieldButtons
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 4
                            QuontaTooltip {
                                width: 32
                                height: 32
                                message: dialog.texts.text("customFieldsShowOnCard")
                                QuontaCheckBox {
                                    anchors.centerIn: parent
                                    checked: fieldRow.modelData.show_on_card === true
                                    onToggled: dialog.editor.setShowOnCard(fieldRow.index, checked)
                                }
                            }
                            Rectangle {
                                width: 32
                                height: 32
                                radius: 16
                                color: editArea.containsMouse ? Colors.withAlpha(Theme.colorScheme.onSurface, 0.08) : "transparent"
                                MaterialIcon { anchors.centerIn: parent; name: "edit"; size: 18; color: Theme.colorScheme.onSurfaceVariant }
                                MouseArea { id: editArea; anchors.fill: parent; hoverEnabled: true; onClicked: fieldDialog.openFor(fieldRow.index) }
                            }
                            Rectangle {
                                width: 32
                                height: 32
                                radius: 16
                                color: deleteArea.containsMouse ? Colors.withAlpha(Theme.colorScheme.error, 0.12) : "transparent"
                                MaterialIcon { anchors.centerIn: parent; name: "delete"; size: 18; color: Theme.colorScheme.error }
                                MouseArea { id: deleteArea; anchors.fill: parent; hoverEnabled: true; onClicked: dialog.editor.removeField(fieldRow.index) }
                            }
                        }
                    }
                }
            }

            // Visibility
            Flickable {
                anchors.fill: parent
                visible: dialog.tab === 2
                contentHeight: visibility.implicitHeight + 24
                boundsBehavior: Flickable.StopAtBounds
                Column {
                    id: visibility
                    x: 20
                    width: parent.width - 40
                    spacing: 4
                    SwitchRow {
                        objectName: "showInLibrary"
                        title: dialog.texts.text("tagGroupEditorShowInLibrary")
                        subtitle: dialog.texts.text("tagGroupEditorShowInLibraryHint")
                        checked: dialog.editor !== null && dialog.editor.showInLibrary
                        onToggled: on => dialog.editor.showInLibrary = on
                    }
                    Rectangle { width: parent.width; height: 1; color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.08) }
                    SwitchRow {
                        objectName: "showInDetails"
                        title: dialog.texts.text("tagGroupEditorShowInDetails")
                        subtitle: dialog.texts.text("tagGroupEditorShowInDetailsHint")
                        checked: dialog.editor !== null && dialog.editor.showInDetails
                        onToggled: on => dialog.editor.showInDetails = on
                    }
                    Item {
                        width: parent.width
                        height: dialog.editor !== null && dialog.editor.showInDetails ? alwaysShow.height : 0
                        clip: true
                        Behavior on height { NumberAnimation { duration: QuontaMotion.durationOf(200) } }
                        SwitchRow {
                            id: alwaysShow
                            objectName: "alwaysShowInDetails"
                            x: 32
                            width: parent.width - 32
                            title: dialog.texts.text("tagGroupEditorAlwaysShow")
                            subtitle: dialog.texts.text("tagGroupEditorAlwaysShowHint")
                            checked: dialog.editor !== null && dialog.editor.alwaysShowInDetails
                            onToggled: on => dialog.editor.alwaysShowInDetails = on
                        }
                    }
                    Rectangle { width: parent.width; height: 1; color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.08) }
                    Item { width: 1; height: 8 }
                    Caption { text: dialog.texts.text("tagGroupEditorOrder") }
                    Field {
                        objectName: "displayOrderField"
                        width: parent.width
                        inputMethodHints: Qt.ImhFormattedNumbersOnly
                        text: dialog.editor ? dialog.editor.orderText : ""
                        onTextEdited: if (dialog.editor) dialog.editor.orderText = text
                    }
                    Caption { text: dialog.texts.text("tagGroupEditorOrderHint"); font.weight: Font.Normal }
                }
            }

            // Advanced
            Flickable {
                anchors.fill: parent
                visible: dialog.tab === 3
                contentHeight: advanced.implicitHeight + 24
                boundsBehavior: Flickable.StopAtBounds
                Column {
                    id: advanced
                    x: 20
                    width: parent.width - 40
                    spacing: 4
                    Text {
                        text: dialog.texts.text("tagGroupEditorMandatory")
                        font.family: Typography.family
                        font.pixelSize: Typography.bodyLarge
                        font.bold: true
                        color: dialog.ink
                    }
                    Text {
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: dialog.texts.text("tagGroupEditorMandatoryHint")
                        font.family: Typography.family
                        font.pixelSize: Typography.small
                        color: dialog.muted
                    }
                    SwitchRow {
                        title: dialog.texts.text("tagGroupEditorMandatoryImage")
                        subtitle: dialog.texts.text("tagGroupEditorMandatoryImageHint")
                        checked: dialog.editor !== null && dialog.editor.mandatoryImage
                        onToggled: on => dialog.editor.mandatoryImage = on
                    }
                    SwitchRow {
                        title: dialog.texts.text("tagGroupEditorMandatoryDescription")
                        subtitle: dialog.texts.text("tagGroupEditorMandatoryDescriptionHint")
                        checked: dialog.editor !== null && dialog.editor.mandatoryDescription
                        onToggled: on => dialog.editor.mandatoryDescription = on
                    }
                    SwitchRow {
                        title: dialog.texts.text("tagGroupEditorMandatoryLinks")
                        subtitle: dialog.texts.text("tagGroupEditorMandatoryLinksHint")
                        checked: dialog.editor !== null && dialog.editor.mandatoryLinks
                        onToggled: on => dialog.editor.mandatoryLinks = on
                    }
                    Rectangle { width: parent.width; height: 1; color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.08) }
                    Item { width: 1; height: 8 }
                    Text {
                        text: dialog.texts.text("tagGroupEditorIntegration")
                        font.family: Typography.family
                        font.pixelSize: Typography.bodyLarge
                        font.bold: true
                        color: dialog.ink
                    }
                    Caption { text: dialog.texts.text("tagGroupEditorWebKey") }
                    Field {
                        objectName: "webKeyField"
                        width: parent.width
                        text: dialog.editor ? dialog.editor.webKey : ""
                        onTextEdited: if (dialog.editor) dialog.editor.webKey = text
                    }
                    Caption { width: parent.width; wrapMode: Text.Wrap; text: dialog.texts.text("tagGroupEditorWebKeyHint"); font.weight: Font.Normal }
                }
            }
        }

        Row {
            id: footer
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 12
            spacing: 8
            QuontaButton {
                objectName: "tagGroupEditorCancel"
                variant: QuontaButton.Variant.Secondary
                label: dialog.texts.text("tagGroupEditorCancel")
                action: () => dialog.finish(undefined)
            }
            QuontaButton {
                objectName: "tagGroupEditorSave"
                enabled: dialog.editor !== null && !dialog.editor.saving
                label: dialog.texts.text("tagGroupEditorSave")
                action: () => dialog.editor.save()
            }
        }

        // The field dialog, over the editor's content.
        Item {
            id: fieldDialog
            objectName: "customFieldDialog"
            anchors.fill: parent
            visible: false
            property int index: -1
            property var draft: ({})
            property string type: "text"
            function openFor(index: int) {
                fieldDialog.index = index
                fieldDialog.draft = dialog.editor.fieldDraft(index)
                fieldDialog.type = fieldDialog.draft.type ? fieldDialog.draft.type : "text"
                fieldName.text = fieldDialog.draft.name ? fieldDialog.draft.name : ""
                typeBox.currentIndex = Math.max(0, dialog.editor.fieldTypes().indexOf(fieldDialog.type))
                fieldDialog.visible = true
                fieldName.forceActiveFocus()
            }
            Rectangle { anchors.fill: parent; color: Colors.shade(0.4); MouseArea { anchors.fill: parent } }
            GlassModalContainer {
                anchors.centerIn: parent
                width: Math.min(400, parent.width - 24)
                height: fieldColumn.implicitHeight + 40
                Column {
                    id: fieldColumn
                    x: 20
                    y: 20
                    width: parent.width - 40
                    spacing: 10
                    Text {
                        text: fieldDialog.index < 0 ? dialog.texts.text("customFieldsAddTitle") : dialog.texts.text("customFieldsEditTitle")
                        font.family: Typography.family
                        font.pixelSize: Typography.title
                        font.bold: true
                        color: dialog.ink
                    }
                    Caption { text: dialog.texts.text("customFieldsName") }
                    Field { id: fieldName; objectName: "customFieldName"; width: parent.width }
                    Caption { text: dialog.texts.text("customFieldsDataType") }
                    ComboBox {
                        id: typeBox
                        objectName: "customFieldType"
                        width: parent.width
                        model: dialog.editor ? dialog.editor.fieldTypeLabels() : []
                        onActivated: index => fieldDialog.type = dialog.editor.fieldTypes()[index]
                    }
                    Row {
                        anchors.right: parent.right
                        spacing: 8
                        QuontaButton {
                            variant: QuontaButton.Variant.Secondary
                            label: dialog.texts.text("customFieldsCancel")
                            action: () => fieldDialog.visible = false
                        }
                        QuontaButton {
                            objectName: "customFieldSave"
                            label: dialog.texts.text("customFieldsSave")
                            action: () => {
                                if (dialog.editor.saveField(fieldDialog.index, fieldDialog.draft, fieldName.text, fieldDialog.type))
                                    fieldDialog.visible = false
                            }
                        }
                    }
                }
            }
        }
    }
}
