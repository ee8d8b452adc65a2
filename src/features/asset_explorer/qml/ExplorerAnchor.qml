pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets
import Quonta.AssetExplorer

// The anchor card: its picture, name, media summary and recorded connections, the details on
// demand (selectable, with the copy menu), the way back and "Open in Media View". Compact puts
// the picture beside the summary.
Item {
    id: anchorCard
    objectName: "explorerAnchor"

    property AssetExplorerState state: null
    property bool compact: false
    property bool showDetails: false
    readonly property var texts: Localization.current
    function text(key: string): string { return texts.select("assetExplorer", key) }
    // The details shown, those without a value left out.
    function detailRows(): list<var> {
        if (!state)
            return []
        const rows = [
            { label: text("explorerDetailFilename"), value: state.fileName },
            { label: text("explorerDetailType"), value: state.mimeType },
            { label: text("explorerDetailSource"), value: state.source },
            { label: text("explorerDetailTags"), value: state.tags }
        ]
        return rows.filter(row => row.value !== "")
    }

    Connections {
        target: anchorCard.state
        // Every anchor starts with its details hidden.
        function onAnchorIdChanged() { anchorCard.showDetails = false }
    }

    Flickable {
        anchors.fill: parent
        anchors.margins: 16
        contentWidth: width
        contentHeight: layout.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        visible: anchorCard.state !== null && anchorCard.state.hasAnchor

        Item {
            id: layout
            width: parent.width
            height: anchorCard.compact ? Math.max(132, summary.implicitHeight) : 250 + 16 + summary.implicitHeight

            Rectangle {
                id: frame
                width: anchorCard.compact ? 132 : layout.width
                height: anchorCard.compact ? 132 : 250
                radius: 14
                color: Theme.colorScheme.surfaceContainerHighest
                clip: true
                AssetThumbnail {
                    id: picture
                    anchors.fill: parent
                    previewSize: "medium"
                    allowOriginal: false
                    borderRadius: 14
                    fillMode: Image.PreserveAspectFit
                    // Once the anchor is read: the sources take its record.
                    readonly property string shownId: anchorCard.state && anchorCard.state.hasAnchor ? anchorCard.state.anchorId : ""
                    onShownIdChanged: if (anchorCard.state) anchorCard.state.showThumbnail(picture.sources, shownId)
                    Component.onCompleted: if (anchorCard.state) anchorCard.state.showThumbnail(picture.sources, shownId)
                }
            }

            Column {
                id: summary
                x: anchorCard.compact ? frame.width + 14 : 0
                y: anchorCard.compact ? 0 : frame.height + 16
                width: layout.width - x
                spacing: 4

                Text {
                    objectName: "explorerAnchorName"
                    width: parent.width
                    text: anchorCard.state ? anchorCard.state.anchorName : ""
                    maximumLineCount: 2
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    font.family: Typography.family
                    font.pixelSize: Typography.title
                    font.weight: 600
                    color: Theme.colorScheme.onSurface
                }
                Text {
                    objectName: "explorerMediaSummary"
                    width: parent.width
                    text: anchorCard.state ? anchorCard.state.mediaSummary : ""
                    elide: Text.ElideRight
                    font.family: Typography.family
                    font.pixelSize: Typography.small
                    color: Theme.colorScheme.onSurfaceVariant
                }
                Item { width: 1; height: 8; visible: connectionChips.visible }
                Text {
                    visible: connectionChips.visible
                    text: anchorCard.text("explorerRecordedConnections")
                    font.family: Typography.family
                    font.pixelSize: Typography.small
                    font.weight: 600
                    color: Theme.colorScheme.onSurface
                }
                Flow {
                    id: connectionChips
                    width: parent.width
                    spacing: 6
                    visible: anchorCard.state !== null && anchorCard.state.connections.length > 0
                    Repeater {
                        model: anchorCard.state ? anchorCard.state.connections : []
                        delegate: Rectangle {
                            id: chip
                            required property string modelData
                            objectName: "explorerConnection"
                            width: Math.min(chipText.implicitWidth + 16, connectionChips.width)
                            height: 24
                            radius: 12
                            color: Colors.withAlpha(Theme.colorScheme.primary, 0.14)
                            Text {
                                id: chipText
                                anchors.fill: parent
                                anchors.leftMargin: 8
                                anchors.rightMargin: 8
                                verticalAlignment: Text.AlignVCenter
                                text: chip.modelData
                                elide: Text.ElideRight
                                font.family: Typography.family
                                font.pixelSize: Typography.caption
                                color: Theme.colorScheme.onSurface
                            }
                        }
                    }
                }
                Item { width: 1; height: 8 }
                Column {
                    objectName: "explorerDetails"
                    visible: anchorCard.showDetails
                    width: parent.width
                    spacing: 2
                    Repeater {
                        model: anchorCard.showDetails ? anchorCard.detailRows() : []
                        delegate: Column {
                            id: detail
                            required property var modelData
                            width: parent.width
                            bottomPadding: 8
                            Text {
                                text: detail.modelData.label
                                font.family: Typography.family
                                font.pixelSize: Typography.caption
                                color: Theme.colorScheme.onSurfaceVariant
                            }
                            TextEdit {
                                objectName: "explorerDetailValue"
                                width: detail.width
                                text: detail.modelData.value
                                readOnly: true
                                selectByMouse: true
                                wrapMode: TextEdit.Wrap
                                font.family: Typography.family
                                font.pixelSize: Typography.small
                                color: Theme.colorScheme.onSurface
                                selectionColor: Colors.withAlpha(Theme.colorScheme.primary, 0.4)
                                // The standard copy menu on a right press.
                                TapHandler {
                                    acceptedButtons: Qt.RightButton
                                    onTapped: copyMenu.popup()
                                }
                                Menu {
                                    id: copyMenu
                                    MenuItem {
                                        text: anchorCard.texts.text("menuCopy")
                                        onTriggered: {
                                            const field = copyMenu.parent as TextEdit
                                            if (field.selectedText === "")
                                                field.selectAll()
                                            field.copy()
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
                QuontaButton {
                    objectName: "explorerDetailsToggle"
                    variant: QuontaButton.Variant.Text
                    icon: anchorCard.showDetails ? "expand_less" : "info_outline"
                    label: anchorCard.text(anchorCard.showDetails ? "explorerHideDetails" : "explorerShowDetails")
                    action: () => { anchorCard.showDetails = !anchorCard.showDetails }
                    activeFocusOnTab: true
                }
                QuontaButton {
                    objectName: "assetExplorerBack"
                    visible: anchorCard.state !== null && anchorCard.state.canGoBack
                    variant: QuontaButton.Variant.Text
                    icon: "arrow_back"
                    label: anchorCard.text("explorerBackToPrevious")
                    action: anchorCard.state && !anchorCard.state.loading ? () => anchorCard.state.goBack() : null
                    activeFocusOnTab: true
                }
                Item { width: 1; height: 4 }
                QuontaButton {
                    objectName: "explorerOpenInMediaView"
                    icon: "open_in_new"
                    label: anchorCard.text("explorerOpenInMediaView")
                    action: anchorCard.state && !anchorCard.state.loading && !anchorCard.state.opening ? () => anchorCard.state.open("") : null
                    activeFocusOnTab: true
                }
            }
        }
    }
}
