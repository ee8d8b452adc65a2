pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.AssetDetails

// The asset's links as chips: a click opens a web link, the secondary click or a long press
// opens the chip's menu, and "Add Link" opens the editor. Every change stores the whole list.
Column {
    id: display

    required property AssetDetailsPanelState details
    readonly property var texts: Localization.current
    readonly property bool editable: display.details.isEditable && !editor.unreadable
    readonly property bool shownAtAll: display.editable || editor.links.length > 0 || editor.unreadable

    spacing: 4

    AssetLinksEditor {
        id: editor
        linksText: display.details.linksText
    }

    function store(text) { display.details.commitLinks(display.details.assetId, text) }
    function openEditor(anchor, index) {
        const window = anchor.Window.window
        if (!window)
            return
        const box = anchor.mapToItem(null, 0, 0, anchor.width, anchor.height)
        const link = index >= 0 ? editor.links[index] : null
        const at = editor.editorPosition(box, Qt.size(window.width, window.height))
        popup.open(at.x, at.y, link, index)
    }
    function openMenu(chip, index, x, y) {
        const link = editor.links[index]
        const entries = [{ id: "copy", label: display.texts.text("detailsLinkCopyUrl"), icon: "content_copy" }]
        if (link.openable || (link.downloadUrl !== "" && editor.isOpenable(link.downloadUrl)))
            entries.push({ id: "redownload", label: display.texts.text("detailsLinkRedownload"), icon: "cloud_download" })
        if (link.downloadUrl !== "")
            entries.push({ id: "copyDownload", label: display.texts.text("detailsLinkCopyDownloadUrl"), icon: "download" })
        if (display.editable) {
            entries.push({ id: "edit", label: display.texts.text("detailsLinkEdit"), icon: "edit" })
            entries.push({ id: "delete", label: display.texts.text("detailsLinkDelete"), icon: "delete", danger: true })
        }
        menu.show(x, y, entries, (id) => {
            if (id === "copy") display.details.copyText(link.url, display.texts.text("detailsLinkUrlCopied"))
            else if (id === "redownload") display.details.redownload(link.downloadUrl !== "" ? link.downloadUrl : link.url)
            else if (id === "copyDownload") display.details.copyText(link.downloadUrl, display.texts.text("detailsLinkDownloadUrlCopied"))
            else if (id === "edit") display.openEditor(chip, index)
            else if (id === "delete") display.store(editor.remove(index))
        })
    }

    Rectangle {
        id: frame
        objectName: "detailsLinks"
        width: display.width
        height: content.height + 16
        radius: 5
        color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.02)
        border.width: 0.7
        border.color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.07)

        Column {
            id: content
            x: 8
            y: 8
            width: frame.width - 16
            spacing: 6
            Item {
                width: content.width
                height: 18
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: display.texts.text("detailsLinks")
                    font.family: Typography.family
                    font.pixelSize: 11
                    color: Colors.withAlpha(Theme.colorScheme.onSurfaceVariant, 0.62)
                }
                QuontaTooltip {
                    id: addButton
                    objectName: "detailsAddLink"
                    anchors.right: parent.right
                    visible: display.editable
                    message: display.texts.text("detailsAddLink")
                    width: 18
                    height: 18
                    MaterialIcon {
                        anchors.centerIn: parent
                        name: "add_circle_outline"
                        size: 18
                        color: Colors.withAlpha(Theme.colorScheme.primary, 0.7)
                    }
                    HoverHandler { cursorShape: Qt.PointingHandCursor }
                    TapHandler {
                        gesturePolicy: TapHandler.ReleaseWithinBounds
                        onTapped: display.openEditor(frame, -1)
                    }
                }
            }
            Text {
                objectName: "detailsLinksError"
                visible: editor.unreadable
                text: display.texts.text("detailsLinkError") + "Invalid Data"
                font.family: Typography.family
                font.pixelSize: 12
                color: Colors.danger
            }
            Flow {
                width: content.width
                spacing: 4
                Repeater {
                    model: editor.links
                    delegate: Rectangle {
                        id: chip
                        required property var modelData
                        required property int index
                        objectName: "detailsLinkChip"
                        width: chipRow.width + 16
                        height: 26
                        radius: 13
                        color: chipHover.hovered ? Colors.withAlpha(Theme.colorScheme.onSurface, 0.08)
                                                 : Colors.withAlpha(Theme.colorScheme.onSurface, 0.045)
                        border.width: 0.7
                        border.color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.08)
                        Row {
                            id: chipRow
                            anchors.centerIn: parent
                            spacing: 6
                            MaterialIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: "link"
                                size: 14
                                color: Theme.colorScheme.onSurfaceVariant
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: chip.modelData.label !== "" ? chip.modelData.label : display.texts.text("detailsLinkDefaultLabel")
                                elide: Text.ElideRight
                                width: Math.min(implicitWidth, content.width - 40)
                                font.family: Typography.family
                                font.pixelSize: 12
                                color: Theme.colorScheme.onSurface
                            }
                        }
                        HoverHandler {
                            id: chipHover
                            cursorShape: chip.modelData.openable ? Qt.PointingHandCursor : Qt.ArrowCursor
                        }
                        TapHandler {
                            acceptedButtons: Qt.LeftButton
                            gesturePolicy: TapHandler.ReleaseWithinBounds
                            onTapped: display.details.openLink(chip.modelData.url)
                            onLongPressed: display.openMenu(chip, chip.index, point.scenePosition.x, point.scenePosition.y)
                        }
                        TapHandler {
                            acceptedButtons: Qt.RightButton
                            onTapped: display.openMenu(chip, chip.index, point.scenePosition.x, point.scenePosition.y)
                        }
                    }
                }
            }
        }
    }

    GlassContextMenu { id: menu }
    LinkEditorPopup {
        id: popup
        onSaved: (link, index) => display.store(index < 0 ? editor.add(link.label, link.url, link.downloadUrl)
                                                           : editor.replace(index, link.label, link.url, link.downloadUrl))
        editor: editor
    }
}
