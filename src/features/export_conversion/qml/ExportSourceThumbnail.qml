import QtQuick
import Quonta.Theme
import Quonta.Widgets
import Quonta.ExportConversion

// An asset's picture on a rounded background, or an icon by its kind when it is unknown or its
// file is missing.
Rectangle {
    id: thumb

    required property ExportOptionsState state
    required property exportAssetRow row
    property bool large: false
    readonly property bool drawn: row.known && !row.missing

    radius: 6
    color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.06)

    MaterialIcon {
        anchors.centerIn: parent
        visible: !thumb.drawn
        size: thumb.large ? 48 : 28
        color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.5)
        name: thumb.row.mimeType.startsWith("video/") ? "movie"
            : thumb.row.mimeType.startsWith("audio/") ? "audio_file"
            : thumb.row.mimeType === "application/pdf" ? "picture_as_pdf" : "image"
    }
    AssetThumbnail {
        id: picture
        anchors.fill: parent
        visible: thumb.drawn
        previewSize: thumb.large ? "medium" : "small"
        allowOriginal: false
        cacheWidth: thumb.large ? 1280 : 256
        fillMode: Image.PreserveAspectFit
        borderRadius: 6
        Component.onCompleted: if (thumb.drawn) thumb.state.showThumbnail(picture.sources, thumb.row.id)
    }
    onRowChanged: if (drawn) state.showThumbnail(picture.sources, row.id)
}
