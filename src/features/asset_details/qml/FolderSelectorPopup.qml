pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.AssetDetails

// The folder picker: a search (or the create form), the recently used folders and the tree
// with a tick per row. A click outside, or a right click there, closes it. answered(undefined).
Popup {
    id: dialog

    property FolderPopupState popup: null
    // The asset menu's picker darkens the window behind it.
    property color barrierColor: "transparent"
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

    parent: Overlay.overlay
    x: popup ? popup.popupX : 0
    y: popup ? popup.popupY : 0
    width: 320
    height: 450
    modal: true
    // The barrier is drawn only when it has a colour.
    dim: barrierColor.a > 0
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Overlay.modal: ModalBarrier { color: dialog.barrierColor }
    background: GlassModalContainer { blurSigma: 6; showAmbientGlow: true }
    onClosed: finish()
    onOpened: search.forceActiveFocus()

    Connections {
        target: dialog.popup
        function onCloseRequested() { dialog.finish() }
        function onClearSearch() { search.text = "" }
        function onFormTitleChanged() {
            if (dialog.popup.formTitle !== "" && !nameField.activeFocus) {
                nameField.text = ""
                nameField.forceActiveFocus()
            }
        }
    }

    contentItem: Column { // qmllint disable deferred-property-id
        id: body

        Item {
            width: body.width
            height: dialog.popup && dialog.popup.formTitle !== "" ? form.height + 24 : 58
            TextField {
                id: search
                objectName: "folderPopupSearch"
                visible: !dialog.popup || dialog.popup.formTitle === ""
                x: 16
                y: 12
                width: parent.width - 32
                height: 34
                leftPadding: 32
                placeholderText: dialog.texts.text("folderPopupSearchHint")
                font.family: Typography.family
                font.pixelSize: 13
                color: dialog.scheme.onSurface
                placeholderTextColor: Colors.withAlpha(dialog.scheme.onSurface, 0.45)
                background: Rectangle { radius: 8; color: Colors.withAlpha(dialog.scheme.surfaceContainerHighest, 0.3) }
                onTextEdited: dialog.popup.setSearchText(text)
                MaterialIcon { x: 8; anchors.verticalCenter: parent.verticalCenter; name: "search"; size: 18; color: dialog.scheme.onSurfaceVariant }
            }
            Column {
                id: form
                visible: dialog.popup !== null && dialog.popup.formTitle !== ""
                x: 12
                y: 12
                width: parent.width - 24
                spacing: 8
                Text {
                    text: dialog.popup ? dialog.popup.formTitle : ""
                    font.family: Typography.family
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: dialog.scheme.onSurface
                }
                TextField {
                    id: nameField
                    objectName: "folderPopupNameField"
                    width: form.width
                    height: 34
                    placeholderText: dialog.texts.text("folderPopupNameHint")
                    font.family: Typography.family
                    font.pixelSize: 13
                    color: dialog.scheme.onSurface
                    placeholderTextColor: Colors.withAlpha(dialog.scheme.onSurface, 0.45)
                    background: Rectangle { radius: 8; color: Colors.withAlpha(dialog.scheme.surfaceContainerHighest, 0.3) }
                    onAccepted: dialog.popup.submitForm(text)
                }
                Row {
                    anchors.right: parent.right
                    spacing: 8
                    QuontaButton {
                        label: dialog.texts.text("folderPopupCancel")
                        variant: QuontaButton.Variant.Text
                        action: () => dialog.popup.cancelForm()
                    }
                    QuontaButton {
                        objectName: "folderPopupFormCreate"
                        label: dialog.texts.text("folderPopupCreate")
                        variant: QuontaButton.Variant.Text
                        action: () => dialog.popup.submitForm(nameField.text)
                    }
                }
            }
        }
        Rectangle { width: body.width; height: 1; color: Colors.withAlpha(dialog.scheme.outlineVariant, 0.3) }

        Item {
            width: body.width
            height: dialog.height - y
            QuontaBusyIndicator {
                anchors.centerIn: parent
                visible: dialog.popup !== null && dialog.popup.status === "loading"
                running: visible
            }
            Text {
                anchors.centerIn: parent
                visible: dialog.popup !== null && (dialog.popup.status === "error" || dialog.popup.status === "empty")
                text: dialog.popup && dialog.popup.status === "error" ? dialog.texts.text("folderPopupLoadError") : dialog.texts.text("folderPopupEmpty")
                font.family: Typography.family
                font.pixelSize: 13
                color: dialog.scheme.onSurfaceVariant
            }
            ListView {
                id: list
                objectName: "folderPopupList"
                anchors.fill: parent
                anchors.topMargin: 4
                anchors.bottomMargin: 4
                clip: true
                visible: dialog.popup !== null && dialog.popup.status === "data"
                model: dialog.popup ? dialog.popup.rows : null
                boundsBehavior: Flickable.StopAtBounds
                delegate: FolderPopupRow {
                    width: list.width
                    popup: dialog.popup
                    texts: dialog.texts
                }
            }
        }
    }
}
