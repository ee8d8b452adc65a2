import QtQuick
import QtQuick.Controls
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.AssetDetails

// The editor of one link, 320 × 300 beside what it was opened from; a click outside closes it.
// The label follows the address until the user types a label of their own; until then the label
// field selects it when it takes the focus.
Popup {
    id: popup

    required property AssetLinksEditor editor
    property int index: -1
    property bool labelTyped: false
    property bool filling: false
    property string urlError
    property string downloadError
    readonly property var texts: Localization.current

    signal saved(var link, int index)

    function open(x, y, link, index) {
        popup.x = x
        popup.y = y
        popup.index = index
        popup.urlError = ""
        popup.downloadError = ""
        popup.filling = true
        url.text = link ? link.url : ""
        label.text = link ? link.label : ""
        download.text = link ? link.downloadUrl : ""
        popup.filling = false
        popup.labelTyped = label.text !== ""
        visible = true
        url.focusInput()
    }
    function problem(code) {
        return code === "required" ? popup.texts.text("detailsLinkRequired")
             : code === "http" ? popup.texts.text("detailsLinkMustStartWithHttp") : ""
    }
    function submit() {
        popup.urlError = popup.problem(popup.editor.urlProblem(url.text, true))
        popup.downloadError = popup.problem(popup.editor.urlProblem(download.text, false))
        if (popup.urlError !== "" || popup.downloadError !== "")
            return
        const link = {
            label: label.text !== "" ? label.text : popup.texts.text("detailsLinkDefaultLabel"),
            url: url.text,
            downloadUrl: download.text
        }
        const at = popup.index
        popup.close()
        popup.saved(link, at)
    }

    parent: Overlay.overlay
    modal: true
    // Qt makes a popup's barrier only for a popup that dims; this one's is clear.
    dim: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Overlay.modal: ModalBarrier { color: "transparent" }
    width: 320
    height: 300
    padding: 16
    background: GlassModalContainer {
        borderRadius: 16
        blurSigma: 6
        showAmbientGlow: true
    }

    component Input: Column {
        id: input
        property alias text: box.text
        property string caption
        property string hint
        property string error
        // Selects the whole text when the field takes the focus: a text the popup filled in
        // is replaced by what the user types, not added to.
        property bool selectOnFocus: false
        signal accepted()
        signal edited()
        width: parent ? parent.width : 0
        spacing: 2
        function focusInput() { box.forceActiveFocus() }
        TextField {
            id: box
            width: input.width
            height: 34
            placeholderText: input.caption + " — " + input.hint
            selectByMouse: true
            font.family: Typography.family
            font.pixelSize: 13
            color: Theme.colorScheme.onSurface
            placeholderTextColor: Colors.withAlpha(Theme.colorScheme.onSurface, 0.45)
            background: Rectangle {
                radius: 8
                color: "transparent"
                border.width: 1
                border.color: input.error !== "" ? Colors.danger : Theme.colorScheme.outlineVariant
            }
            onAccepted: input.accepted()
            onTextEdited: input.edited()
            onActiveFocusChanged: if (activeFocus && input.selectOnFocus) selectLater.restart()
        }
        // After the press that gave the focus has placed the cursor.
        Timer {
            id: selectLater
            interval: 0
            onTriggered: box.selectAll()
        }
        Text {
            visible: input.error !== ""
            text: input.error
            font.family: Typography.family
            font.pixelSize: 11
            color: Colors.danger
        }
    }

    contentItem: Column { // qmllint disable deferred-property-id
        id: body
        spacing: 12
        Item {
            width: body.width
            height: 24
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: popup.index < 0 ? popup.texts.text("detailsAddLink") : popup.texts.text("detailsEditLink")
                font.family: Typography.family
                font.pixelSize: 16
                color: Theme.colorScheme.onSurface
            }
            MaterialIcon {
                objectName: "linkEditorClose"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                name: "close"
                size: 18
                color: Theme.colorScheme.onSurfaceVariant
                TapHandler { onTapped: popup.close() }
            }
        }
        Input {
            id: url
            objectName: "linkEditorUrl"
            caption: popup.texts.text("detailsLinkUrl")
            hint: popup.texts.text("detailsLinkUrlHint")
            error: popup.urlError
            onAccepted: popup.submit()
            onTextChanged: {
                if (popup.filling || popup.labelTyped)
                    return
                popup.filling = true
                label.text = popup.editor.autoLabel(url.text)
                popup.filling = false
            }
        }
        Input {
            id: label
            objectName: "linkEditorLabel"
            caption: popup.texts.text("detailsLinkLabel")
            hint: popup.texts.text("detailsLinkLabelHint")
            selectOnFocus: !popup.labelTyped
            onAccepted: popup.submit()
            // The label the user types (or clears) is theirs; a cleared one follows the address again.
            onEdited: popup.labelTyped = label.text !== ""
        }
        Input {
            id: download
            objectName: "linkEditorDownload"
            caption: popup.texts.text("detailsLinkDownloadUrl")
            hint: popup.texts.text("detailsLinkDownloadUrlHint")
            error: popup.downloadError
            onAccepted: popup.submit()
        }
        Rectangle {
            objectName: "linkEditorSave"
            width: body.width
            height: 36
            radius: 10
            color: Theme.colorScheme.primary
            Text {
                anchors.centerIn: parent
                text: popup.texts.text("detailsLinkSave")
                font.family: Typography.family
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Theme.colorScheme.onPrimary
            }
            TapHandler { onTapped: popup.submit() }
        }
    }
}
