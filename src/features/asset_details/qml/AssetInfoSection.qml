pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.AssetDetails

// The File Info section: size, type, name, path, dimensions, duration and dates. A web link
// first shows its link card and saved captures, with the file card folded in a tile below.
Column {
    id: info

    required property AssetDetailsPanelState details
    readonly property var texts: Localization.current
    readonly property color accent: info.details.legibleAccent(info.details.accent.valid ? info.details.accent : Theme.colorScheme.primary, Theme.isDark)

    spacing: 8

    UrlInfoSectionState {
        id: link
        details: info.details
    }

    GlassInfoCard {
        objectName: "urlLinkCard"
        width: info.width
        visible: link.isUrl
        rows: link.linkRows
        accent: info.accent
        onCopyRequested: value => info.details.copyText(value, "")
    }
    Text {
        objectName: "urlCapturesRetry"
        visible: link.isUrl && link.failed
        text: info.texts.select("urlViewerLabel", "retry")
        font.family: Typography.family
        font.pixelSize: 12
        font.weight: Font.DemiBold
        color: info.accent
        HoverHandler { cursorShape: Qt.PointingHandCursor }
        TapHandler { onTapped: link.retry() }
    }
    Repeater {
        model: link.isUrl ? link.captures : []
        delegate: Rectangle {
            id: capture
            required property var modelData
            required property int index
            objectName: "urlCaptureRow"
            width: info.width
            height: captureText.height + 12
            radius: 6
            color: captureHover.hovered ? Colors.withAlpha(Theme.colorScheme.onSurface, 0.05) : "transparent"
            Column {
                id: captureText
                x: 8
                y: 6
                width: capture.width - 36
                Text {
                    width: parent.width
                    text: capture.modelData.label
                    elide: Text.ElideRight
                    font.family: Typography.family
                    font.pixelSize: 12
                    color: Theme.colorScheme.onSurface
                }
                Text {
                    width: parent.width
                    visible: capture.modelData.date !== ""
                    text: capture.modelData.date
                    elide: Text.ElideRight
                    font.family: Typography.family
                    font.pixelSize: 11
                    color: Theme.colorScheme.onSurfaceVariant
                }
            }
            MaterialIcon {
                anchors.right: parent.right
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron_right"
                size: 16
                color: Theme.colorScheme.onSurfaceVariant
            }
            HoverHandler { id: captureHover; cursorShape: Qt.PointingHandCursor }
            TapHandler { onTapped: link.choose(capture.index) }
        }
    }
    // A web link's file card, folded at first.
    Rectangle {
        objectName: "urlFileInfoTile"
        visible: link.isUrl
        width: info.width
        height: 30
        radius: 6
        color: tileHover.hovered ? Colors.withAlpha(Theme.colorScheme.onSurface, 0.05) : Colors.withAlpha(Theme.colorScheme.onSurface, 0.02)
        Text {
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: info.texts.text("detailsSectionFileInfo")
            font.family: Typography.family
            font.pixelSize: 12
            color: Theme.colorScheme.onSurface
        }
        MaterialIcon {
            anchors.right: parent.right
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            name: link.fileInfoOpen ? "expand_less" : "expand_more"
            size: 16
            color: Theme.colorScheme.onSurfaceVariant
        }
        HoverHandler { id: tileHover; cursorShape: Qt.PointingHandCursor }
        TapHandler { onTapped: link.toggleFileInfo() }
    }
    GlassInfoCard {
        objectName: "fileInfoCard"
        width: info.width
        visible: !link.isUrl || link.fileInfoOpen
        rows: info.details.infoRows
        accent: info.accent
        onCopyRequested: value => info.details.copyText(value, "")
    }
}
