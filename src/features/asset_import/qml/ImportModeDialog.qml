import QtQuick
import QtQuick.Controls
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization

// How files are imported: copied into the library or linked where they are, with the
// create-folder choice for folder imports and the remember choice. answered({mode,
// rememberChoice, createFolder}) on Import, answered(undefined) on Cancel or Escape; a click
// beside it does not close it.
Popup {
    id: dialog

    property bool isFolderImport: false
    property bool initialCreateFolder: true
    property string selectedMode: "managed"
    property bool rememberChoice: false
    property bool createFolder: initialCreateFolder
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
    closePolicy: Popup.CloseOnEscape
    anchors.centerIn: parent
    padding: 0
    width: parent ? Math.min(520, parent.width - 40) : 520
    height: parent ? Math.min(content.implicitHeight, parent.height - 40) : content.implicitHeight
    Overlay.modal: ModalBarrier { color: Colors.shade(0x42 / 255) }
    background: Item {}
    onClosed: finish(undefined)
    onOpened: settled = false

    component ModeOption: Rectangle {
        id: option
        required property string mode
        required property string title
        required property string description
        // The dialog: inline components do not see its id.
        required property var owner
        readonly property bool selected: option.owner.selectedMode === mode
        width: parent.width
        implicitHeight: optionText.implicitHeight + 24
        radius: 12
        color: selected ? Qt.rgba(option.owner.scheme.primary.r, option.owner.scheme.primary.g, option.owner.scheme.primary.b, 0.1) : "transparent"
        border.width: selected ? 2 : 1
        border.color: selected ? option.owner.scheme.primary : option.owner.scheme.outlineVariant
        QuontaRadioButton {
            id: radio
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            checked: option.selected
            onClicked: option.owner.selectedMode = option.mode
        }
        Column {
            id: optionText
            x: radio.x + radio.width + 4
            y: 12
            width: parent.width - x - 12
            spacing: 4
            Text {
                width: parent.width
                text: option.title
                wrapMode: Text.Wrap
                font.family: Typography.family
                font.pixelSize: Typography.bodyLarge
                font.weight: 600
                color: option.owner.scheme.onSurface
            }
            Text {
                width: parent.width
                text: option.description
                wrapMode: Text.Wrap
                font.family: Typography.family
                font.pixelSize: Typography.body
                color: option.owner.scheme.onSurfaceVariant
            }
        }
        MouseArea {
            anchors.fill: parent
            z: -1
            onClicked: option.owner.selectedMode = option.mode
        }
    }

    // The dialog reaches its fields by id, so its small content is built at once, not deferred.
    contentItem: GlassModalContainer { // qmllint disable deferred-property-id
        id: content
        implicitWidth: dialog.width
        implicitHeight: column.implicitHeight + 48
        blurSigma: 6
        showAmbientGlow: true

        Flickable {
            anchors.fill: parent
            anchors.margins: 24
            contentHeight: column.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: column
                width: parent.width
                spacing: 12
                Text {
                    width: parent.width
                    text: dialog.texts.text("importModeTitle")
                    wrapMode: Text.Wrap
                    font.family: Typography.family
                    font.pixelSize: Typography.titleLarge
                    font.weight: 700
                    color: Theme.current.primaryTextColor
                }
                ModeOption {
                    objectName: "managedOption"
                    owner: dialog
                    mode: "managed"
                    title: dialog.texts.text("importModeManagedTitle")
                    description: dialog.texts.text("importModeManagedDescription")
                }
                ModeOption {
                    objectName: "referencedOption"
                    owner: dialog
                    mode: "referenced"
                    title: dialog.texts.text("importModeReferencedTitle")
                    description: dialog.texts.text("importModeReferencedDescription")
                }
                QuontaCheckBox {
                    objectName: "createFolderBox"
                    palette.windowText: dialog.scheme.onSurface
                    visible: dialog.isFolderImport
                    text: dialog.texts.text("importModeCreateFolder")
                    checked: dialog.createFolder
                    onToggled: dialog.createFolder = checked
                }
                QuontaCheckBox {
                    objectName: "rememberBox"
                    palette.windowText: dialog.scheme.onSurface
                    text: dialog.texts.text("importModeRemember")
                    checked: dialog.rememberChoice
                    onToggled: dialog.rememberChoice = checked
                }
                Row {
                    anchors.right: parent.right
                    spacing: 8
                    QuontaButton {
                        objectName: "cancelButton"
                        variant: QuontaButton.Variant.Text
                        label: dialog.texts.text("importModeCancel")
                        action: () => dialog.finish(undefined)
                    }
                    QuontaButton {
                        objectName: "importButton"
                        variant: QuontaButton.Variant.Primary
                        label: dialog.texts.text("importModeImport")
                        action: () => dialog.finish({ mode: dialog.selectedMode, rememberChoice: dialog.rememberChoice,
                                                      createFolder: dialog.createFolder })
                    }
                }
            }
        }
    }
}
