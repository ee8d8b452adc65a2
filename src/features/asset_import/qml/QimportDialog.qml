pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.AssetImport

// The review of a manifest before its import. Answers "started" once the import is settled
// (the flow that showed it runs it), "editSetup" from an "Edit" button, undefined from the
// close button, Escape or (when allowed) a click beside it.
Popup {
    id: dialog

    required property QimportDialogModel model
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
    function startImport() {
        if (dialog.model.start())
            finish("started")
    }

    parent: Overlay.overlay
    modal: true
    dim: true
    focus: true
    closePolicy: model.isImporting ? Popup.NoAutoClose
                                   : (model.dismissible ? Popup.CloseOnEscape | Popup.CloseOnPressOutside : Popup.CloseOnEscape)
    anchors.centerIn: parent
    padding: 0
    width: parent ? Math.min(650, parent.width - 40) : 650
    height: parent ? Math.min(content.implicitHeight, parent.height * 0.85) : content.implicitHeight
    Overlay.modal: ModalBarrier { color: Colors.shade(0x42 / 255) }
    background: Item {}
    onClosed: finish(undefined)
    onOpened: settled = false

    component Caption: Text {
        width: parent ? parent.width : 0
        wrapMode: Text.Wrap
        font.family: Typography.family
        font.pixelSize: Typography.bodyLarge
        font.weight: 600
        color: Theme.current.primaryTextColor
    }

    component Chip: Rectangle {
        id: chip
        required property string label
        required property bool on
        signal flipped()
        implicitWidth: box.implicitWidth + 16
        implicitHeight: box.implicitHeight + 6
        radius: 8
        color: hover.hovered ? Qt.rgba(Theme.colorScheme.onSurface.r, Theme.colorScheme.onSurface.g, Theme.colorScheme.onSurface.b, 0.08)
                             : "transparent"
        border.width: 1
        border.color: Theme.colorScheme.outlineVariant
        HoverHandler { id: hover }
        TapHandler { onTapped: chip.flipped() }
        QuontaCheckBox {
            id: box
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            text: chip.label
            checked: chip.on
            onToggled: chip.flipped()
        }
    }

    component ModeOption: Rectangle {
        id: option
        required property string mode
        required property string title
        required property string description
        required property QimportDialogModel owner
        readonly property bool selected: option.owner.importMode === mode
        width: parent ? parent.width : 0
        implicitHeight: optionText.implicitHeight + 24
        radius: 12
        opacity: option.owner.isImporting ? 0.5 : 1
        color: selected ? Qt.rgba(Theme.colorScheme.primary.r, Theme.colorScheme.primary.g, Theme.colorScheme.primary.b, 0.1) : "transparent"
        border.width: selected ? 2 : 1
        border.color: selected ? Theme.colorScheme.primary : Theme.colorScheme.outlineVariant
        QuontaRadioButton {
            id: radio
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            enabled: !option.owner.isImporting
            checked: option.selected
            onClicked: option.owner.importMode = option.mode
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
                color: Theme.colorScheme.onSurface
            }
            Text {
                width: parent.width
                text: option.description
                wrapMode: Text.Wrap
                font.family: Typography.family
                font.pixelSize: Typography.body
                color: Theme.colorScheme.onSurfaceVariant
            }
        }
        MouseArea {
            anchors.fill: parent
            z: -1
            enabled: !option.owner.isImporting
            onClicked: option.owner.importMode = option.mode
        }
    }

    // The dialog reaches its fields by id, so its content is built at once, not deferred.
    contentItem: GlassModalContainer { // qmllint disable deferred-property-id
        id: content
        implicitWidth: dialog.width
        implicitHeight: heading.implicitHeight + scroller.contentHeight + footer.implicitHeight + 48 + 32
        blurSigma: 6
        showAmbientGlow: true

        Column {
            id: heading
            x: 24
            y: 24
            width: parent.width - 48
            spacing: 6
            Item {
                width: parent.width
                height: Math.max(titleText.implicitHeight, closeButton.height)
                Text {
                    id: titleText
                    objectName: "qimportTitle"
                    width: parent.width - closeButton.width - 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: dialog.model.title
                    wrapMode: Text.Wrap
                    font.family: Typography.family
                    font.pixelSize: Typography.titleLarge
                    font.weight: 700
                    color: Theme.current.primaryTextColor
                }
                QuontaHoverable {
                    id: closeButton
                    objectName: "qimportCloseButton"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: 32
                    height: 32
                    borderRadius: 16
                    enabled: !dialog.model.isImporting
                    opacity: enabled ? 1 : 0.4
                    tapAction: () => dialog.finish(undefined)
                    Item {
                        width: 32
                        height: 32
                        MaterialIcon {
                            anchors.centerIn: parent
                            name: "close"
                            size: 20
                            color: dialog.scheme.onSurfaceVariant
                        }
                    }
                }
            }
            Text {
                visible: dialog.model.stepLabel.length > 0
                width: parent.width
                text: dialog.model.stepLabel
                font.family: Typography.family
                font.pixelSize: Typography.caption
                color: dialog.scheme.primary
            }
            Text {
                width: parent.width
                text: dialog.model.description
                wrapMode: Text.Wrap
                font.family: Typography.family
                font.pixelSize: Typography.body
                color: dialog.scheme.onSurfaceVariant
            }
        }

        Flickable {
            id: scroller
            objectName: "qimportScroll"
            x: 24
            y: heading.y + heading.height + 16
            width: parent.width - 48
            height: Math.max(0, footer.y - y - 16)
            contentHeight: body.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            Column {
                id: body
                width: scroller.width
                spacing: 14

                QuontaButton {
                    objectName: "qimportSelectFile"
                    visible: !dialog.model.hasFile
                    enabled: !dialog.model.isImporting
                    variant: QuontaButton.Variant.Secondary
                    label: dialog.texts.text("qimportSelectFile")
                    action: () => dialog.model.pickFile()
                }

                Rectangle {
                    objectName: "qimportFileLine"
                    visible: dialog.model.hasFile
                    width: parent.width
                    height: fileRow.implicitHeight + 16
                    radius: 8
                    color: Qt.rgba(dialog.scheme.onSurface.r, dialog.scheme.onSurface.g, dialog.scheme.onSurface.b, 0.05)
                    border.width: 1
                    border.color: dialog.scheme.outlineVariant
                    Row {
                        id: fileRow
                        x: 10
                        y: 8
                        width: parent.width - 20
                        spacing: 8
                        MaterialIcon {
                            id: fileIcon
                            anchors.verticalCenter: parent.verticalCenter
                            name: "file_present"
                            size: 20
                            color: dialog.scheme.primary
                        }
                        Column {
                            anchors.verticalCenter: parent.verticalCenter
                            width: fileRow.width - fileIcon.width - fileAction.width - 16
                            Text {
                                visible: dialog.model.sourceLabel.length > 0
                                width: parent.width
                                text: dialog.model.sourceLabel
                                font.family: Typography.family
                                font.pixelSize: Typography.caption
                                color: dialog.scheme.onSurfaceVariant
                            }
                            Text {
                                objectName: "qimportFilePath"
                                width: parent.width
                                text: dialog.model.shownPath
                                elide: Text.ElideMiddle
                                font.family: Typography.family
                                font.pixelSize: Typography.body
                                color: dialog.scheme.onSurface
                            }
                        }
                        Item {
                            id: fileAction
                            anchors.verticalCenter: parent.verticalCenter
                            width: editButton.visible ? editButton.width : clearButton.width
                            height: Math.max(editButton.height, clearButton.height)
                            QuontaButton {
                                id: editButton
                                objectName: "qimportEditSource"
                                visible: dialog.model.hasSourcePath && dialog.model.allowEditSetup
                                enabled: !dialog.model.isImporting
                                variant: QuontaButton.Variant.Text
                                label: dialog.texts.text("qimportEdit")
                                action: () => dialog.finish("editSetup")
                            }
                            QuontaHoverable {
                                id: clearButton
                                objectName: "qimportClearFile"
                                visible: !dialog.model.hasSourcePath
                                enabled: !dialog.model.isImporting
                                width: 28
                                height: 28
                                borderRadius: 14
                                tapAction: () => dialog.model.clearFile()
                                Item {
                                    width: 28
                                    height: 28
                                    MaterialIcon {
                                        anchors.centerIn: parent
                                        name: "close"
                                        size: 16
                                        color: dialog.scheme.onSurfaceVariant
                                    }
                                }
                            }
                        }
                    }
                }

                Rectangle {
                    objectName: "qimportDestination"
                    visible: dialog.model.hasFile && dialog.model.destinationLibraryPath.length > 0
                    width: parent.width
                    height: destRow.implicitHeight + 16
                    radius: 8
                    color: "transparent"
                    border.width: 1
                    border.color: dialog.scheme.outlineVariant
                    Row {
                        id: destRow
                        x: 10
                        y: 8
                        width: parent.width - 20
                        spacing: 8
                        MaterialIcon {
                            id: destIcon
                            anchors.verticalCenter: parent.verticalCenter
                            name: "grid_view"
                            outlined: true
                            size: 20
                            color: dialog.scheme.primary
                        }
                        Column {
                            anchors.verticalCenter: parent.verticalCenter
                            width: destRow.width - destIcon.width - destEdit.width - 16
                            Text {
                                text: dialog.texts.text("qimportNewLibrary")
                                font.family: Typography.family
                                font.pixelSize: Typography.caption
                                color: dialog.scheme.onSurfaceVariant
                            }
                            Text {
                                width: parent.width
                                text: dialog.model.destinationLibraryPath
                                elide: Text.ElideMiddle
                                font.family: Typography.family
                                font.pixelSize: Typography.body
                                color: dialog.scheme.onSurface
                            }
                        }
                        QuontaButton {
                            id: destEdit
                            objectName: "qimportEditDestination"
                            anchors.verticalCenter: parent.verticalCenter
                            visible: dialog.model.allowEditSetup
                            width: visible ? implicitWidth : 0
                            enabled: !dialog.model.isImporting
                            variant: QuontaButton.Variant.Text
                            label: dialog.texts.text("qimportEdit")
                            action: () => dialog.finish("editSetup")
                        }
                    }
                }

                Text {
                    objectName: "qimportProblem"
                    visible: dialog.model.problem.length > 0
                    width: parent.width
                    text: dialog.model.problem
                    wrapMode: Text.Wrap
                    font.family: Typography.family
                    font.pixelSize: Typography.body
                    color: dialog.scheme.error
                }

                Rectangle {
                    objectName: "qimportContents"
                    visible: dialog.model.countsKnown
                    width: parent.width
                    height: contents.implicitHeight + 24
                    radius: 10
                    color: Qt.rgba(dialog.scheme.onSurface.r, dialog.scheme.onSurface.g, dialog.scheme.onSurface.b, 0.04)
                    border.width: 1
                    border.color: dialog.scheme.outlineVariant
                    Column {
                        id: contents
                        x: 12
                        y: 12
                        width: parent.width - 24
                        spacing: 8
                        Caption { text: dialog.texts.text("qimportManifestContents") }
                        Flow {
                            width: parent.width
                            spacing: 8
                            Chip {
                                objectName: "qimportChipFolders"
                                label: dialog.texts.plural("qimportFolderCount", dialog.model.folderCount)
                                on: dialog.model.includeFolders
                                onFlipped: dialog.model.includeFolders = !dialog.model.includeFolders
                            }
                            Chip {
                                objectName: "qimportChipTags"
                                label: dialog.texts.plural("qimportTagCount", dialog.model.tagCount)
                                on: dialog.model.includeTags
                                onFlipped: dialog.model.includeTags = !dialog.model.includeTags
                            }
                            Chip {
                                objectName: "qimportChipAssets"
                                label: dialog.texts.plural("qimportAssetCount", dialog.model.assetCount)
                                on: dialog.model.includeAssets
                                onFlipped: dialog.model.includeAssets = !dialog.model.includeAssets
                            }
                            Chip {
                                objectName: "qimportChipSmartFolders"
                                visible: dialog.model.smartFolderCount > 0
                                label: dialog.texts.plural("qimportSmartFolderCount", dialog.model.smartFolderCount)
                                on: dialog.model.includeSmartFolders
                                onFlipped: dialog.model.includeSmartFolders = !dialog.model.includeSmartFolders
                            }
                        }
                    }
                }

                Caption {
                    visible: dialog.model.countsKnown && dialog.model.includeFolders
                    text: dialog.texts.text("qimportSelectFolders")
                }
                QimportFolderTree {
                    objectName: "qimportFolderTree"
                    visible: dialog.model.countsKnown && dialog.model.includeFolders
                    width: body.width
                    model: dialog.model.folderTree
                }

                Caption { text: dialog.texts.text("qimportImportMode") }
                ModeOption {
                    objectName: "qimportModeReferenced"
                    owner: dialog.model
                    mode: "referenced"
                    title: dialog.texts.text("qimportLinkTitle")
                    description: dialog.texts.text("qimportLinkDescription")
                }
                ModeOption {
                    objectName: "qimportModeManaged"
                    owner: dialog.model
                    mode: "managed"
                    title: dialog.texts.text("qimportCopyTitle")
                    description: dialog.texts.text("qimportCopyDescription")
                }
            }
        }

        Item {
            id: footer
            x: 24
            width: parent.width - 48
            y: content.height - implicitHeight - 24
            implicitHeight: startButton.height
            QuontaButton {
                id: startButton
                objectName: "qimportStartButton"
                anchors.right: parent.right
                enabled: dialog.model.canStart
                opacity: enabled || dialog.model.isImporting ? 1 : 0.45
                variant: QuontaButton.Variant.Primary
                label: dialog.model.isImporting ? "" : dialog.model.startLabel
                action: () => dialog.startImport()
                child: dialog.model.isImporting ? spinner : null
            }
            QuontaBusyIndicator {
                id: spinner
                visible: dialog.model.isImporting
                implicitWidth: 20
                implicitHeight: 20
                running: visible
            }
        }
    }
}
