pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Theme
import QtQuick.Controls
import Quonta.Widgets
import Quonta.Playback
import Quonta.AssetImport

// One side of the duplicate dialog: the preview with its badge, the name, size and status, and
// the version's folders and tags. `card` is what DuplicateAlertState gives for this side. A tap
// anywhere toggles whether the side is kept.
Rectangle {
    id: root

    property DuplicateAlertState question: null
    property string which: "right"
    property duplicateCard card
    readonly property var scheme: Theme.colorScheme
    readonly property color onSurface: scheme.onSurface
    readonly property color mutedText: Qt.rgba(onSurface.r, onSurface.g, onSurface.b, 0.58)
    readonly property color glassBorder: Qt.rgba(scheme.outlineVariant.r, scheme.outlineVariant.g, scheme.outlineVariant.b, 0.45)
    readonly property bool selected: card.selected
    readonly property string previewKind: card.previewKind
    // A library asset's picture (also a video's still picture) or the fallback of a missing
    // incoming video.
    readonly property bool showsThumbnail: previewKind === "thumbnail" || (previewKind === "video" && which !== "left")
    // Strings, so that a card rebuilt for a tap keeps the playing video: only a new key (another
    // candidate compared) makes a new player.
    readonly property string videoKey: previewKind === "video" ? card.previewKey : ""
    readonly property string videoSource: previewKind === "video" ? card.previewSource : ""
    readonly property EmbeddedVideo video: videoPlayer.count > 0 ? videoPlayer.itemAt(0) as EmbeddedVideo : null
    readonly property bool videoRunning: video !== null && video.running
    readonly property bool videoFailed: video !== null && video.error !== ""
    function glassFill(a) {
        const c = root.scheme.surfaceContainerHighest
        return Qt.rgba(c.r, c.g, c.b, a)
    }

    signal tapped()

    radius: 16
    border.width: 2
    border.color: selected ? scheme.primary : "transparent"
    color: selected ? glassFill(0.35) : "transparent"
    Behavior on color { ColorAnimation { duration: 200 } }
    Behavior on border.color { ColorAnimation { duration: 200 } }

    TapHandler { onTapped: root.tapped() }

    Column {
        id: column
        anchors.fill: parent
        anchors.margins: 12
        spacing: 0

        Item {
            id: previewArea
            width: parent.width
            height: Math.max(80, parent.height - details.height - 16)

            Rectangle {
                id: previewBox
                anchors.fill: parent
                radius: 12
                color: root.glassFill(0.26)
                border.width: 1
                border.color: root.glassBorder
                clip: true

                AssetThumbnail {
                    id: thumbnail
                    objectName: "duplicatePreviewThumbnail"
                    anchors.fill: parent
                    anchors.margins: 1
                    visible: root.showsThumbnail
                    // Under a video until its first frame is drawn.
                    opacity: root.videoRunning ? 0 : 1
                    fillMode: Image.PreserveAspectFit
                    previewSize: "small"
                    allowOriginal: true
                    borderRadius: 11
                }
                Image {
                    id: picture
                    objectName: "duplicatePreviewImage"
                    anchors.fill: parent
                    anchors.margins: 1
                    visible: root.previewKind === "image" && status === Image.Ready
                    source: root.previewKind === "image" ? root.card.previewSource : ""
                    sourceSize.width: 800
                    fillMode: Image.PreserveAspectFit
                    asynchronous: true
                }
                // A video plays muted, looping and without controls, fitted inside the box.
                Repeater {
                    id: videoPlayer
                    model: root.videoKey !== "" ? [root.videoKey] : []
                    delegate: EmbeddedVideo {
                        objectName: "duplicatePreviewVideo"
                        anchors.fill: parent
                        anchors.margins: 1
                        scope: root.question ? root.question.scope : null
                        source: root.videoSource
                        muted: true
                        loop: true
                        audioOutput: false
                        fit: VideoSurface.Contain
                        backdrop: "transparent"
                    }
                }
                BusyIndicator {
                    anchors.centerIn: parent
                    width: 32
                    height: 32
                    // The still picture of a library video stands in while the player starts.
                    visible: root.video !== null && !root.videoRunning && !root.videoFailed && !root.showsThumbnail
                    running: visible
                }
                MaterialIcon {
                    objectName: "duplicatePreviewIcon"
                    anchors.centerIn: parent
                    readonly property bool broken: (root.previewKind === "image" && picture.status === Image.Error) || root.videoFailed
                    visible: root.previewKind === "icon" || broken
                    name: broken ? "broken_image" : (root.card.previewIcon !== "" ? root.card.previewIcon : "upload")
                    size: 80
                    color: broken ? root.mutedText : root.scheme.primary
                }
            }
            // The badge.
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                y: 12
                radius: 20
                width: badgeText.implicitWidth + 32
                height: badgeText.implicitHeight + 12
                // The theme's accent and error with the text colour each is made for, so the badge
                // reads in a light theme as in a dark one.
                color: root.card.badgeKind === "imported" ? root.scheme.primary
                     : root.card.badgeKind === "trashed" ? root.scheme.error : Qt.rgba(0, 0, 0, 0.8)
                Text {
                    id: badgeText
                    objectName: "duplicateBadge"
                    anchors.centerIn: parent
                    text: root.card.badge
                    color: root.card.badgeKind === "imported" ? root.scheme.onPrimary
                         : root.card.badgeKind === "trashed" ? root.scheme.onError : "white"
                    font.family: Typography.family
                    font.pixelSize: 12
                    font.weight: 700
                }
            }
            // The check of a kept side.
            Rectangle {
                visible: root.selected
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: 12
                width: 24
                height: 24
                radius: 12
                color: root.scheme.primary
                MaterialIcon {
                    anchors.centerIn: parent
                    name: "check"
                    size: 16
                    color: "white"
                }
            }
        }

        Column {
            id: details
            width: parent.width
            spacing: 0
            Item { width: 1; height: 16 }
            Text {
                objectName: "duplicateCardName"
                width: parent.width
                text: root.card.name
                font.family: Typography.family
                font.pixelSize: Typography.title
                font.weight: 700
                color: root.onSurface
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Item { width: 1; height: 4 }
            Text {
                objectName: "duplicateCardSize"
                text: root.card.sizeText
                font.family: Typography.family
                font.pixelSize: Typography.small
                color: root.mutedText
            }
            Item { width: 1; height: root.card.statusGap }
            Text {
                text: root.card.statusLine
                font.family: Typography.family
                font.pixelSize: Typography.small
                color: root.mutedText
            }
            Item { width: 1; height: 12 }
            Flickable {
                width: parent.width
                height: 180
                clip: true
                contentHeight: sections.implicitHeight
                boundsBehavior: Flickable.StopAtBounds
                Column {
                    id: sections
                    width: parent.width
                    spacing: 0
                    Text {
                        text: root.card.folderHeading
                        font.family: Typography.family
                        font.pixelSize: 10
                        font.weight: 700
                        font.letterSpacing: 0.8
                        color: root.mutedText
                    }
                    Item { width: 1; height: 6 }
                    Repeater {
                        model: root.card.folderLines
                        delegate: Row {
                            id: folderLine
                            required property string modelData
                            spacing: 6
                            height: 19
                            MaterialIcon {
                                name: "folder"
                                size: 14
                                color: root.mutedText
                            }
                            Text {
                                width: sections.width - 20
                                text: folderLine.modelData
                                font.family: Typography.family
                                font.pixelSize: Typography.small
                                color: Qt.rgba(root.scheme.onSurfaceVariant.r, root.scheme.onSurfaceVariant.g, root.scheme.onSurfaceVariant.b, 0.86)
                                elide: Text.ElideRight
                            }
                        }
                    }
                    Text {
                        visible: root.card.folderLines.length === 0
                        text: root.card.noFolders
                        font.family: Typography.family
                        font.pixelSize: Typography.small
                        font.italic: true
                        color: root.mutedText
                    }
                    Item { width: 1; height: 10 }
                    Text {
                        text: root.card.tagHeading
                        font.family: Typography.family
                        font.pixelSize: 10
                        font.weight: 700
                        font.letterSpacing: 0.8
                        color: root.mutedText
                    }
                    Item { width: 1; height: 6 }
                    Flow {
                        width: parent.width
                        spacing: 6
                        Repeater {
                            model: root.card.tagNames
                            delegate: Rectangle {
                                id: tagChip
                                required property string modelData
                                width: tagText.implicitWidth + 16
                                height: tagText.implicitHeight + 8
                                radius: 7
                                color: root.glassFill(0.30)
                                border.width: 1
                                border.color: root.glassBorder
                                Text {
                                    id: tagText
                                    anchors.centerIn: parent
                                    text: tagChip.modelData
                                    font.family: Typography.family
                                    font.pixelSize: Typography.small
                                    font.weight: 600
                                    color: Qt.rgba(root.scheme.onSurfaceVariant.r, root.scheme.onSurfaceVariant.g, root.scheme.onSurfaceVariant.b, 0.86)
                                }
                            }
                        }
                    }
                    Text {
                        visible: root.card.tagNames.length === 0
                        text: root.card.noTags
                        font.family: Typography.family
                        font.pixelSize: Typography.small
                        font.italic: true
                        color: root.mutedText
                    }
                }
            }
        }
    }

    // The library asset behind the thumbnail follows the compared candidate.
    // Not by the thumbnail's visibility: inside a popup not yet open nothing is visible.
    function showAsset() {
        if (!root.question || !root.showsThumbnail)
            return
        root.question.showAsset(thumbnail.sources, root.previewKind === "thumbnail" && root.which === "left" ? "fallback" : root.which)
    }
    onCardChanged: showAsset()
    onShowsThumbnailChanged: showAsset()
    Component.onCompleted: showAsset()
}
