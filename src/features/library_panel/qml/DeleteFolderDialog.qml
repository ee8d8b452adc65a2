import QtQuick
import QtQuick.Controls
import Quonta.LibraryPanel
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets

// What becomes of a folder's assets when it is deleted: kept, moved to the Trash, or deleted
// for good. It only chooses; the caller carries it out. While the assets are counted it says
// so; a failed count shows the error above all three choices.
// answered({ strategy }) on confirm, answered(undefined) on Cancel, a click beside it or Escape.
Popup {
    id: dialog

    property string folderId
    property string folderName
    property bool isProtected: false
    property FolderAssetCount assetCount: null
    property string chosen: "deleteFolderOnly"

    signal answered(var result)
    property bool settled: false

    readonly property var texts: Localization.current
    readonly property var scheme: Theme.colorScheme
    readonly property string countStatus: assetCount ? assetCount.status : "loading"
    readonly property int count: assetCount && countStatus === "data" ? assetCount.count : 0
    // Choices are offered once the folder is known to hold assets, or when that is unknown.
    readonly property bool offersChoices: countStatus === "error" || (countStatus === "data" && count >= 1)
    readonly property string strategy: offersChoices ? chosen : "deleteFolderOnly"

    function finish(result) {
        if (settled)
            return
        settled = true
        close()
        answered(result)
    }
    function described(key) {
        return texts.text(key).replace("{n}", String(count))
    }

    parent: Overlay.overlay
    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: parent
    padding: 0
    width: parent ? Math.min(420, parent.width - 40) : 420
    Overlay.modal: ModalBarrier { color: Colors.shade(0x42 / 255) }
    background: Item {}
    onClosed: finish(undefined)
    onOpened: settled = false

    component Option: QuontaHoverable {
        id: option
        property string strategy
        property string title
        property string description
        property bool danger: false
        property bool warning: false
        property string chosen
        signal choose()
        readonly property var scheme: Theme.colorScheme
        readonly property bool picked: chosen === strategy
        readonly property color accent: danger ? scheme.error : scheme.primary

        objectName: "option_" + strategy
        width: parent ? parent.width : 0
        height: Math.max(radio.implicitHeight, optionTexts.implicitHeight) + 24
        tapAction: () => option.choose()
        isSelected: picked
        borderRadius: 12
        hoverScale: 1.01
        hoverColor: Colors.withAlpha(accent, 0.03)
        selectedColor: Colors.withAlpha(accent, 0.05)
        border: ({ width: 1, color: Colors.withAlpha(option.scheme.outline, 0.1) })
        selectedBorder: ({ width: 1, color: Colors.withAlpha(accent, 0.45) })

        Row {
            id: optionRow
            x: 12
            y: 12
            width: option.width - 24
            spacing: 8
            QuontaRadioButton {
                id: radio
                y: Math.max(0, (optionTexts.implicitHeight - implicitHeight) / 2)
                checked: option.picked
                padding: 0
                onToggled: if (checked) option.choose()
            }
            Column {
                id: optionTexts
                width: optionRow.width - radio.width - 8
                spacing: 2
                Item {
                    width: parent.width
                    height: titleText.implicitHeight
                    Text {
                        id: titleText
                        width: parent.width - (option.warning ? 22 : 0)
                        text: option.title
                        wrapMode: Text.Wrap
                        font.family: Typography.family
                        font.pixelSize: Typography.bodyLarge
                        font.weight: option.picked ? 700 : 400
                        color: option.danger && option.picked ? option.scheme.error : option.scheme.onSurface
                    }
                    MaterialIcon {
                        visible: option.warning
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        name: "lock_outline"
                        size: 14
                        color: Colors.withAlpha(option.scheme.error, 0.7)
                    }
                }
                Text {
                    width: parent.width
                    text: option.description
                    wrapMode: Text.Wrap
                    lineHeight: 1.35
                    font.family: Typography.family
                    font.pixelSize: Typography.small
                    color: option.warning && option.picked ? Colors.withAlpha(option.scheme.error, 0.75)
                                                           : Colors.withAlpha(option.scheme.onSurface, 0.6)
                }
            }
        }
    }

    // The dialog reaches its fields by id, so its small content is built at once, not deferred.
    contentItem: GlassModalContainer { // qmllint disable deferred-property-id
        implicitWidth: dialog.width
        implicitHeight: column.implicitHeight + 48
        blurSigma: 6
        showAmbientGlow: true

        Column {
            id: column
            x: 24
            y: 24
            width: parent.width - 48

            Row {
                width: parent.width
                spacing: 12
                Rectangle {
                    width: 40
                    height: 40
                    radius: 20
                    color: Colors.withAlpha(Colors.danger, 0.1)
                    MaterialIcon {
                        anchors.centerIn: parent
                        name: "folder_delete"
                        size: 24
                        color: Colors.danger
                    }
                }
                Text {
                    width: parent.width - 52
                    anchors.verticalCenter: parent.verticalCenter
                    text: dialog.texts.text("deleteFolderTitle")
                    wrapMode: Text.Wrap
                    font.family: Typography.family
                    font.pixelSize: Typography.titleLarge
                    font.weight: 700
                    color: dialog.scheme.onSurface
                }
            }
            Item { width: 1; height: 16 }
            Text {
                objectName: "deleteFolderQuestion"
                width: parent.width
                text: dialog.texts.text("deleteFolderQuestion").replace("{name}", dialog.folderName)
                wrapMode: Text.Wrap
                font.family: Typography.family
                font.pixelSize: Typography.bodyLarge
                color: dialog.scheme.onSurface
            }
            Item { width: 1; height: 12 }
            Text {
                width: parent.width
                text: dialog.texts.text(dialog.isProtected ? "deleteFolderExplainProtected" : "deleteFolderExplain")
                wrapMode: Text.Wrap
                lineHeight: 1.5
                font.family: Typography.family
                font.pixelSize: Typography.body
                color: Colors.withAlpha(dialog.scheme.onSurface, 0.7)
            }
            Item { width: 1; height: 20 }
            // While counting: a line that says so (an empty folder is only claimed once counted).
            Text {
                objectName: "deleteFolderCounting"
                visible: dialog.countStatus === "loading"
                width: parent.width
                text: dialog.texts.text("deleteFolderCounting")
                wrapMode: Text.Wrap
                font.family: Typography.family
                font.pixelSize: Typography.small
                color: Colors.withAlpha(dialog.scheme.onSurface, 0.7)
            }
            Text {
                objectName: "deleteFolderCountFailed"
                visible: dialog.countStatus === "error"
                width: parent.width
                bottomPadding: 12
                text: dialog.texts.text("deleteFolderCountFailed").replace("{error}", dialog.assetCount ? dialog.assetCount.error : "")
                wrapMode: Text.Wrap
                font.family: Typography.family
                font.pixelSize: Typography.small
                color: dialog.scheme.error
            }
            Rectangle {
                objectName: "deleteFolderEmpty"
                visible: dialog.countStatus === "data" && dialog.count < 1
                width: parent.width
                height: emptyText.implicitHeight + 24
                radius: 12
                color: "transparent"
                border.width: 1
                border.color: Colors.withAlpha(dialog.scheme.outline, 0.1)
                Text {
                    id: emptyText
                    x: 12
                    y: 12
                    width: parent.width - 24
                    text: dialog.texts.text("deleteFolderEmpty")
                    wrapMode: Text.Wrap
                    lineHeight: 1.4
                    font.family: Typography.family
                    font.pixelSize: Typography.small
                    color: Colors.withAlpha(dialog.scheme.onSurface, 0.7)
                }
            }
            Column {
                visible: dialog.offersChoices
                width: parent.width
                spacing: 12
                Option {
                    chosen: dialog.chosen
                    onChoose: dialog.chosen = strategy
                    strategy: "deleteFolderOnly"
                    warning: dialog.isProtected
                    title: dialog.texts.text(dialog.isProtected ? "deleteFolderKeepTitle" : "deleteFolderOnlyTitle")
                    description: dialog.described(dialog.isProtected ? "deleteFolderOnlyDescriptionProtected" : "deleteFolderOnlyDescription")
                }
                Option {
                    chosen: dialog.chosen
                    onChoose: dialog.chosen = strategy
                    strategy: "moveAssetsToTrash"
                    warning: dialog.isProtected
                    title: dialog.texts.text(dialog.isProtected ? "deleteFolderTrashTitleProtected" : "deleteFolderTrashTitle")
                    description: dialog.described(dialog.isProtected ? "deleteFolderTrashDescriptionProtected" : "deleteFolderTrashDescription")
                }
                Option {
                    chosen: dialog.chosen
                    onChoose: dialog.chosen = strategy
                    strategy: "deleteAssetsPermanently"
                    danger: true
                    title: dialog.texts.text("deleteFolderPermanentTitle")
                    description: dialog.described(dialog.isProtected ? "deleteFolderPermanentDescriptionProtected" : "deleteFolderPermanentDescription")
                }
            }
            Item { width: 1; height: 16; visible: warningBox.visible }
            Rectangle {
                id: warningBox
                objectName: "deleteFolderWarning"
                visible: dialog.isProtected && dialog.strategy !== "deleteAssetsPermanently"
                width: parent.width
                height: warningRow.height + 24
                radius: 8
                color: Colors.withAlpha(dialog.scheme.error, 0.25)
                border.width: 1
                border.color: Colors.withAlpha(dialog.scheme.error, 0.2)
                Row {
                    id: warningRow
                    x: 12
                    y: 12
                    spacing: 8
                    MaterialIcon { name: "lock_outline"; size: 16; color: dialog.scheme.error }
                    Text {
                        width: column.width - 24 - 24
                        text: dialog.texts.text(dialog.strategy === "moveAssetsToTrash" ? "deleteFolderWarnTrash" : "deleteFolderWarnKeep")
                        wrapMode: Text.Wrap
                        font.family: Typography.family
                        font.pixelSize: Typography.caption
                        color: dialog.scheme.error
                    }
                }
            }
            Item { width: 1; height: 24 }
            Row {
                anchors.right: parent.right
                spacing: 12
                QuontaButton {
                    objectName: "cancelButton"
                    variant: QuontaButton.Variant.Text
                    label: dialog.texts.text("deleteFolderCancel")
                    action: () => dialog.finish(undefined)
                }
                QuontaButton {
                    objectName: "confirmButton"
                    variant: QuontaButton.Variant.Destructive
                    label: dialog.texts.text(dialog.strategy === "moveAssetsToTrash" ? "deleteFolderConfirmTrash"
                                             : dialog.strategy === "deleteAssetsPermanently" ? "deleteFolderConfirmPermanent"
                                             : "deleteFolderConfirm")
                    action: () => dialog.finish({ strategy: dialog.strategy })
                }
            }
        }
    }
}
