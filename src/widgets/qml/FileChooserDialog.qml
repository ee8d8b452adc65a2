pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets

// The window's own file and folder chooser, used by every file dialog of the program so that
// they all look alike: one folder's sub-folders and the files it offers. `mode` makes it
//  - Open: one file; answered(path);
//  - OpenMany: several files (Ctrl and Shift as in any file list, Ctrl+A for all); answered(list);
//  - Folder: a folder, the one picked in the list or else the one shown (an empty folder too);
//    answered(path);
//  - Save: a file name in the folder shown, `fileName` proposed; a file already there is
//    replaced only once the user says so; answered(path).
// answered(undefined) on Cancel, a click beside it or Escape. Ctrl+L goes to the path field,
// where a typed folder opens and a typed file is chosen.
Popup {
    id: dialog

    enum Mode { Open, OpenMany, Folder, Save }

    property int mode: FileChooserDialog.Mode.Open
    property string title
    property var extensions: []
    property var nameFilters: []
    property url startFolder
    property string fileName
    // The accept button's text; empty: the mode's own.
    property string acceptText
    // The text shown over an empty list; empty: the mode's own.
    property string emptyText

    signal answered(var result)
    property bool settled: false
    // The file a save would replace, while the dialog asks whether to.
    property string replacing

    readonly property var texts: Localization.current
    readonly property var scheme: Theme.colorScheme
    readonly property bool saving: mode === FileChooserDialog.Mode.Save
    readonly property bool choosingFolder: mode === FileChooserDialog.Mode.Folder
    readonly property FileChooserState chooser: FileChooserState {
        extensions: dialog.extensions
        nameFilters: dialog.nameFilters
        foldersOnly: dialog.choosingFolder
        multiple: dialog.mode === FileChooserDialog.Mode.OpenMany
    }

    function label(key) { return texts.select("fileChooserLabel", key) }
    function baseName(path) { return path.substring(path.lastIndexOf("/") + 1) }
    function finish(result) {
        if (settled)
            return
        settled = true
        close()
        answered(result)
    }
    function accept() {
        if (dialog.saving) {
            saveAs(chooser.childPath(nameField.text))
            return
        }
        const paths = chooser.selectedPaths()
        if (dialog.choosingFolder)
            finish(paths.length > 0 ? paths[0] : chooser.folder)
        else if (paths.length > 0)
            finish(dialog.mode === FileChooserDialog.Mode.OpenMany ? paths : paths[0])
    }
    function saveAs(path) {
        if (path === "")
            return
        const kind = chooser.kindOf(path)
        if (kind === FileChooserState.Folder)
            go(path)
        else if (kind === FileChooserState.File)
            replacing = path
        else
            finish(path)
    }
    function show(folder) {
        pathField.failed = false
        pathField.text = chooser.folder
        replacing = ""
        if (folder)
            list.positionViewAtBeginning()
    }
    // A typed or double-clicked path: a folder opens; a file is chosen where the mode takes it.
    function go(typed) {
        const path = chooser.resolve(typed)
        const kind = chooser.kindOf(path)
        const parentFolder = path.substring(0, Math.max(1, path.lastIndexOf("/")))
        if (kind === FileChooserState.Folder) {
            chooser.openFolder(path)
            show(true)
        } else if (kind === FileChooserState.File && !dialog.saving && !dialog.choosingFolder && chooser.offers(baseName(path))) {
            finish(dialog.mode === FileChooserDialog.Mode.OpenMany ? [path] : path)
        } else if (dialog.saving && path !== "" && chooser.kindOf(parentFolder) === FileChooserState.Folder) {
            chooser.openFolder(parentFolder)
            show(true)
            nameField.text = baseName(path)
            saveAs(chooser.childPath(nameField.text))
        } else {
            pathField.failed = true
        }
    }
    function focusPath() {
        pathField.forceActiveFocus()
        pathField.selectAll()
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
        show(false)
        nameField.text = fileName
    }
    onOpened: {
        if (saving) {
            // Typing replaces the proposed name and keeps its extension.
            nameField.forceActiveFocus()
            const dot = fileName.lastIndexOf(".")
            nameField.select(0, dot > 0 ? dot : fileName.length)
        } else {
            list.forceActiveFocus()
        }
    }

    // The dialog reaches its parts by id, so its small content is built at once, not deferred.
    contentItem: GlassModalContainer { // qmllint disable deferred-property-id
        blurSigma: 6
        showAmbientGlow: true
        // A list of names over whatever the window shows (a form's card, the grid): nearly
        // opaque, so no text behind it reads through the rows.
        surfaceColor: Colors.withAlpha(dialog.scheme.surface, 0.97)

        Column {
            id: column
            x: 20
            y: 20
            width: parent.width - 40
            height: parent.height - 40
            spacing: 12
            Keys.onPressed: event => {
                if (event.key === Qt.Key_L && (event.modifiers & Qt.ControlModifier)) {
                    dialog.focusPath()
                    event.accepted = true
                }
            }

            Text {
                id: title
                objectName: "fileChooserTitle"
                width: parent.width
                elide: Text.ElideRight
                text: dialog.title !== "" ? dialog.title
                                          : dialog.label(dialog.saving ? "saveTitle" : dialog.choosingFolder ? "folderTitle" : "openTitle")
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
                    objectName: "fileChooserUp"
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
                    objectName: "fileChooserPath"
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
                        - (nameRow.visible ? nameRow.height + parent.spacing : 0)
                radius: 8
                color: Colors.withAlpha(dialog.scheme.onSurface, 0.04)
                border.width: 1
                border.color: Colors.withAlpha(dialog.scheme.onSurface, 0.08)

                ListView {
                    id: list
                    objectName: "fileChooserList"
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
                            dialog.accept()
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
                        // A byte that is not UTF-8 shows as the replacement sign, as the library shows it.
                        readonly property string name: modelData.name.replace(/[\uF780-\uF7FF]/g, "\uFFFD")
                        objectName: "fileChooserRow"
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
                            text: row.name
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
                                if (dialog.saving && !row.modelData.isDir)
                                    nameField.text = row.modelData.name
                            }
                            onDoubleClicked: {
                                if (row.modelData.isDir)
                                    dialog.go(row.modelData.path)
                                else if (dialog.saving)
                                    dialog.saveAs(row.modelData.path)
                                else
                                    dialog.finish(dialog.mode === FileChooserDialog.Mode.OpenMany ? [row.modelData.path] : row.modelData.path)
                            }
                        }
                    }
                }
                Text {
                    objectName: "fileChooserEmpty"
                    visible: list.count === 0
                    anchors.centerIn: parent
                    width: parent.width - 40
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: !dialog.chooser.readable ? dialog.label("unreadable")
                          : dialog.emptyText !== "" ? dialog.emptyText
                          : dialog.label(dialog.choosingFolder ? "emptyFolder" : "emptyFiles")
                    font.family: Typography.family
                    font.pixelSize: Typography.body
                    color: Theme.current.secondaryTextColor
                }
            }
            Row {
                id: nameRow
                visible: dialog.saving
                width: parent.width
                spacing: 8
                Text {
                    id: nameLabel
                    anchors.verticalCenter: parent.verticalCenter
                    text: dialog.label("name")
                    font.family: Typography.family
                    font.pixelSize: Typography.body
                    color: Theme.current.secondaryTextColor
                }
                TextField {
                    id: nameField
                    objectName: "fileChooserName"
                    width: parent.width - nameLabel.width - 8
                    padding: 10
                    font.family: Typography.family
                    font.pixelSize: Typography.body
                    color: Theme.current.primaryTextColor
                    selectByMouse: true
                    background: Rectangle {
                        radius: 8
                        color: "transparent"
                        border.width: 1
                        border.color: Colors.withAlpha(dialog.scheme.onSurface, 0.2)
                    }
                    onAccepted: dialog.accept()
                    onTextEdited: dialog.replacing = ""
                }
            }
            Item {
                id: footer
                width: parent.width
                height: acceptButton.height
                QuontaButton {
                    objectName: "fileChooserSelectAll"
                    visible: dialog.mode === FileChooserDialog.Mode.OpenMany
                    anchors.left: parent.left
                    variant: QuontaButton.Variant.Text
                    label: dialog.label("selectAll")
                    action: () => dialog.chooser.selectAllFiles()
                }
                Text {
                    objectName: "fileChooserReplaceQuestion"
                    visible: dialog.replacing !== ""
                    anchors.left: parent.left
                    anchors.right: buttons.left
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideMiddle
                    text: dialog.texts.select("fileChooserLabel", "replaceQuestion",
                                              { name: dialog.baseName(dialog.replacing).replace(/[\uF780-\uF7FF]/g, "\uFFFD") })
                    font.family: Typography.family
                    font.pixelSize: Typography.body
                    color: Theme.current.primaryTextColor
                }
                Row {
                    id: buttons
                    anchors.right: parent.right
                    spacing: 8
                    QuontaButton {
                        objectName: "fileChooserCancel"
                        variant: QuontaButton.Variant.Text
                        label: dialog.label("cancel")
                        action: () => {
                            if (dialog.replacing !== "")
                                dialog.replacing = ""
                            else
                                dialog.finish(undefined)
                        }
                    }
                    QuontaButton {
                        id: acceptButton
                        objectName: dialog.replacing !== "" ? "fileChooserReplace" : "fileChooserAccept"
                        variant: dialog.replacing !== "" ? QuontaButton.Variant.Destructive : QuontaButton.Variant.Primary
                        enabled: dialog.replacing !== "" ? true
                                 : dialog.saving ? dialog.chooser.childPath(nameField.text) !== ""
                                 : dialog.choosingFolder ? dialog.chooser.readable
                                 : dialog.chooser.selectedCount > 0
                        opacity: enabled ? 1 : 0.5
                        label: dialog.replacing !== "" ? dialog.label("replace")
                               : dialog.acceptText !== "" ? dialog.acceptText
                               : dialog.saving ? dialog.label("save")
                               : dialog.choosingFolder ? dialog.label("chooseFolder")
                               : dialog.label("open")
                        action: () => {
                            if (dialog.replacing !== "")
                                dialog.finish(dialog.replacing)
                            else
                                dialog.accept()
                        }
                    }
                }
            }
        }
    }
}
