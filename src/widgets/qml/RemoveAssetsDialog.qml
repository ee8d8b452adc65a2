import QtQuick
import QtQuick.Controls
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets

// Deleting assets while a folder is the view: take them out of that folder only, move them to
// the Trash, or delete them for good. It only chooses; the caller carries the choice out.
// answered("removeFromFolder" | "moveToTrash" | "deletePermanently") on confirm,
// answered(undefined) on Cancel, a click beside it or Escape.
Popup {
    id: dialog

    property int count: 0
    property string folderName: "Folder"
    property bool hasEncryptedAssets: false
    property string chosen: "moveToTrash"

    signal answered(var result)
    property bool settled: false

    readonly property var texts: Localization.current
    readonly property var scheme: Theme.colorScheme
    readonly property color orange: "#FF9800"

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
    width: parent ? Math.min(400, parent.width - 40) : 400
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
        height: optionRow.height + 24
        tapAction: () => option.choose()
        isSelected: picked
        borderRadius: 12
        hoverScale: 1.01
        hoverColor: Colors.withAlpha(accent, 0.03)
        selectedColor: Colors.withAlpha(accent, 0.05)
        border: ({ width: 1, color: Colors.withAlpha(option.scheme.outline, 0.1) })
        selectedBorder: ({ width: 1, color: Colors.withAlpha(accent, 0.5) })

        Row {
            id: optionRow
            x: 12
            y: 12
            width: option.width - 24
            spacing: 8
            QuontaRadioButton {
                id: radio
                anchors.verticalCenter: parent.verticalCenter
                checked: option.picked
                padding: 0
                onToggled: if (checked) option.choose()
            }
            Column {
                width: optionRow.width - radio.width - 8
                anchors.verticalCenter: parent.verticalCenter
                Row {
                    spacing: 8
                    Text {
                        text: option.title
                        width: Math.min(implicitWidth, optionRow.width - radio.width - 40)
                        elide: Text.ElideRight
                        font.family: Typography.family
                        font.pixelSize: Typography.bodyLarge
                        font.weight: option.picked ? 700 : 400
                        color: option.danger && option.picked ? option.scheme.error : option.scheme.onSurface
                    }
                    MaterialIcon {
                        visible: option.warning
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
                    font.family: Typography.family
                    font.pixelSize: Typography.small
                    color: option.warning && option.picked ? Colors.withAlpha(option.scheme.error, 0.7)
                                                           : Colors.withAlpha(option.scheme.onSurface, 0.5)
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
                    color: Colors.withAlpha(dialog.orange, 0.1)
                    MaterialIcon {
                        anchors.centerIn: parent
                        name: "delete_sweep"
                        size: 24
                        color: dialog.orange
                    }
                }
                Text {
                    width: parent.width - 52
                    anchors.verticalCenter: parent.verticalCenter
                    text: dialog.texts.text("removeAssetsTitle")
                    wrapMode: Text.Wrap
                    font.family: Typography.family
                    font.pixelSize: Typography.titleLarge
                    font.weight: 700
                    color: dialog.scheme.onSurface
                }
            }
            Item { width: 1; height: 16 }
            Text {
                objectName: "removeAssetsQuestion"
                width: parent.width
                text: dialog.texts.text(dialog.count === 1 ? "removeAssetsQuestionOne" : "removeAssetsQuestionMany")
                wrapMode: Text.Wrap
                lineHeight: 1.5
                font.family: Typography.family
                font.pixelSize: Typography.body
                color: Colors.withAlpha(dialog.scheme.onSurface, 0.7)
            }
            Item { width: 1; height: 20 }
            Column {
                width: parent.width
                spacing: 12
                Option {
                    chosen: dialog.chosen
                    onChoose: dialog.chosen = strategy
                    strategy: "removeFromFolder"
                    title: dialog.texts.text("removeAssetsFromFolder").replace("{name}", dialog.folderName)
                    description: dialog.texts.text("removeAssetsFromFolderDescription")
                }
                Option {
                    chosen: dialog.chosen
                    onChoose: dialog.chosen = strategy
                    strategy: "moveToTrash"
                    warning: dialog.hasEncryptedAssets
                    title: dialog.texts.text("removeAssetsMoveToTrash")
                    description: dialog.texts.text(dialog.hasEncryptedAssets ? "removeAssetsMoveToTrashEncrypted"
                                                                             : "removeAssetsMoveToTrashDescription")
                }
                Option {
                    chosen: dialog.chosen
                    onChoose: dialog.chosen = strategy
                    strategy: "deletePermanently"
                    danger: true
                    title: dialog.texts.text("removeAssetsDeletePermanently")
                    description: dialog.texts.text("removeAssetsDeletePermanentlyDescription")
                }
            }
            Item { width: 1; height: 16; visible: dialog.hasEncryptedAssets }
            Rectangle {
                visible: dialog.hasEncryptedAssets
                width: parent.width
                height: warningRow.height + 24
                radius: 8
                color: Colors.withAlpha(dialog.scheme.error, 0.3)
                border.width: 1
                border.color: Colors.withAlpha(dialog.scheme.error, 0.2)
                Row {
                    id: warningRow
                    x: 12
                    y: 12
                    spacing: 8
                    MaterialIcon { name: "security"; size: 16; color: dialog.scheme.error }
                    Text {
                        width: column.width - 24 - 24
                        text: dialog.texts.text("removeAssetsEncryptedWarning")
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
                    label: dialog.texts.text("removeAssetsCancel")
                    action: () => dialog.finish(undefined)
                }
                QuontaButton {
                    objectName: "confirmButton"
                    variant: dialog.chosen === "deletePermanently" ? QuontaButton.Variant.Destructive : QuontaButton.Variant.Primary
                    label: dialog.texts.text(dialog.chosen === "removeFromFolder" ? "removeAssetsConfirmRemove"
                                             : dialog.chosen === "moveToTrash" ? "removeAssetsMoveToTrash"
                                             : "removeAssetsDeletePermanently")
                    action: () => dialog.finish(dialog.chosen)
                }
            }
        }
    }
}
