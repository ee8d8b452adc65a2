pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quonta.AssetImport
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets

// The chooser for files to import, over the window: one folder's sub-folders and the files
// Quonta can import, several picked at once (Ctrl and Shift as in any file list, Ctrl+A for
// all). answered(list of paths) on Import or a double click on a file, answered(undefined) on
// Cancel, a click beside it or Escape.
Popup {
    id: dialog

    property var extensions: []
    property url startFolder

    signal answered(var result)
    property bool settled: false

    readonly property var texts: Localization.current
    readonly property var scheme: Theme.colorScheme
    readonly property ImportFileChooserState chooser: ImportFileChooserState {
        extensions: dialog.extensions
    }

    function finish(result) {
        if (settled)
            return
        settled = true
        close()
        answered(result)
    }
    function importPicked() {
        const paths = chooser.selectedPaths()
        if (paths.length > 0)
            finish(paths)
    }
    function go(path) {
        pathField.failed = !chooser.openFolder(path)
        if (!pathField.failed) {
            pathField.text = chooser.folder
            list.positionViewAtBeginning()
        }
    }

    parent: Overlay.overlay
    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: parent
    padding: 0
    width: parent ? Math.min(640, parent.width - 40) : 640
    height: parent ? Math.min(520, parent.height - 40) : 520
    Overlay.modal: ModalBarrier { color: Colors.shade(0x42 / 255) }
    background: Item {}
    onClosed: finish(undefined)
    onAboutToShow: {
        settled = false
        if (!chooser.openUrl(startFolder))
            chooser.openFolder("~")
        pathField.text = chooser.folder
    }
    onOpened: list.forceActiveFocus()

    // The dialog reaches its parts by id, so its small content is built at once, not deferred.
    contentItem: GlassModalContainer { // qmllint disable deferred-property-id
        blurSigma: 6
        showAmbientGlow: true

        Column {
            id: column
            x: 20
            y: 20
            width: parent.width - 40
            height: parent.height - 40
            spacing: 12

            Text {
                id: title
                text: dialog.texts.text("importFilesTitle")
                font.family: Typography.family
                font.pixelSize: Typography.title
                font.weight: 600
                color: Theme.current.primaryTextColor
            }
            Row {
                id: pathRow
                width: parent.width
                spacing: 8
                QuontaButton {
                    id: upButton
                    objectName: "importFilesUp"
                    anchors.verticalCenter: parent.verticalCenter
                    variant: QuontaButton.Variant.Secondary
                    leftPadding: 8
                    rightPadding: 8
                    topPadding: 8
                    bottomPadding: 8
                    child: MaterialIcon { anchors.centerIn: parent; name: "arrow_upward"; size: 20; color: dialog.scheme.onSurface }
                    action: () => dialog.go(dialog.chooser.folder + "/..")
                }
                TextField {
                    id: pathField
                    objectName: "importFilesPath"
                    property bool failed: false
                    width: parent.width - upButton.width - 8
                    padding: 10
                    font.family: Typography.family
                    font.pixelSize: Typography.body
                    color: Theme.current.primaryTextColor
                    selectByMouse: true
                    background: Rectangle {
                        radius: 8
                        color: "transparent"
                        border.width: 1
                        border.color: pathField.failed ? dialog.scheme.error
                                                       : Colors.withAlpha(dialog.scheme.onSurface, 0.2)
                    }
                    onAccepted: dialog.go(text)
                    onTextEdited: failed = false
                }
            }
            Rectangle {
                width: parent.width
                height: parent.height - title.height - pathRow.height - footer.height - 3 * parent.spacing
                radius: 8
                color: Colors.withAlpha(dialog.scheme.onSurface, 0.04)
                border.width: 1
                border.color: Colors.withAlpha(dialog.scheme.onSurface, 0.08)

                ListView {
                    id: list
                    objectName: "importFilesList"
                    anchors.fill: parent
                    anchors.margins: 4
                    clip: true
                    focus: true
                    boundsBehavior: Flickable.StopAtBounds
                    // By count, so that picking rows keeps the list where it was scrolled to.
                    model: dialog.chooser.entries.length
                    ScrollBar.vertical: ScrollBar {}
                    Keys.onPressed: event => {
                        if (event.key === Qt.Key_A && (event.modifiers & Qt.ControlModifier)) {
                            dialog.chooser.selectAllFiles()
                            event.accepted = true
                        } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                            dialog.importPicked()
                            event.accepted = true
                        } else if (event.key === Qt.Key_Backspace) {
                            dialog.go(dialog.chooser.folder + "/..")
                            event.accepted = true
                        }
                    }
                    delegate: Rectangle {
                        id: row
                        required property int index
                        readonly property var modelData: dialog.chooser.entries[index] || ({ name: "", path: "", isDir: false, selected: false })
                        objectName: "importFilesRow"
                        width: ListView.view.width
                        height: 32
                        radius: 6
                        color: modelData.selected ? Colors.withAlpha(dialog.scheme.primary, 0.18)
                                                  : rowMouse.containsMouse ? Colors.withAlpha(dialog.scheme.onSurface, 0.06)
                                                                           : "transparent"
                        MaterialIcon {
                            id: rowIcon
                            x: 8
                            anchors.verticalCenter: parent.verticalCenter
                            name: row.modelData.isDir ? "folder" : "insert_drive_file"
                            size: 18
                            color: row.modelData.isDir ? dialog.scheme.primary : Colors.withAlpha(dialog.scheme.onSurface, 0.6)
                        }
                        Text {
                            x: rowIcon.x + rowIcon.width + 8
                            width: row.width - x - 8
                            anchors.verticalCenter: parent.verticalCenter
                            // A byte that is not UTF-8 shows as the replacement sign, as the library shows it.
                            text: row.modelData.name.replace(/[\uF780-\uF7FF]/g, "\uFFFD")
                            elide: Text.ElideMiddle
                            font.family: Typography.family
                            font.pixelSize: Typography.body
                            color: Theme.current.primaryTextColor
                        }
                        MouseArea {
                            id: rowMouse
                            anchors.fill: parent
                            hoverEnabled: true
                            onClicked: mouse => {
                                list.forceActiveFocus()
                                dialog.chooser.click(row.index, mouse.modifiers)
                            }
                            onDoubleClicked: {
                                if (row.modelData.isDir)
                                    dialog.go(row.modelData.path)
                                else
                                    dialog.finish([row.modelData.path])
                            }
                        }
                    }
                }
                Text {
                    objectName: "importFilesEmpty"
                    visible: list.count === 0
                    anchors.centerIn: parent
                    width: parent.width - 40
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: dialog.chooser.readable ? dialog.texts.text("importFilesEmpty") : dialog.texts.text("importFilesUnreadable")
                    font.family: Typography.family
                    font.pixelSize: Typography.body
                    color: Theme.current.secondaryTextColor
                }
            }
            Item {
                id: footer
                width: parent.width
                height: importButton.height
                QuontaButton {
                    objectName: "importFilesSelectAll"
                    anchors.left: parent.left
                    variant: QuontaButton.Variant.Text
                    label: dialog.texts.text("importFilesSelectAll")
                    action: () => dialog.chooser.selectAllFiles()
                }
                Row {
                    anchors.right: parent.right
                    spacing: 8
                    QuontaButton {
                        objectName: "importFilesCancel"
                        variant: QuontaButton.Variant.Text
                        label: dialog.texts.text("importFilesCancel")
                        action: () => dialog.finish(undefined)
                    }
                    QuontaButton {
                        id: importButton
                        objectName: "importFilesAccept"
                        variant: QuontaButton.Variant.Primary
                        enabled: dialog.chooser.selectedCount > 0
                        opacity: enabled ? 1 : 0.5
                        label: dialog.texts.plural("importFilesAccept", dialog.chooser.selectedCount)
                        action: () => dialog.importPicked()
                    }
                }
            }
        }
    }
}
