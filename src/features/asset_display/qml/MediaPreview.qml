import QtQuick
import Quonta.AssetDisplay

// The preview of the shown asset's kind (the kinds' order is AssetDisplayViewState's table);
// kinds whose preview is not built get the file tile.
Item {
    id: root
    objectName: "mediaPreview"

    property AssetDisplayViewState viewer: null

    Loader {
        anchors.fill: parent
        // A new asset of the same kind keeps its preview; the previews follow `viewer`.
        sourceComponent: {
            if (!root.viewer)
                return null
            switch (root.viewer.kind) {
            case AssetDisplayViewState.Image: return image
            case AssetDisplayViewState.Svg: return svg
            case AssetDisplayViewState.Pdf: return pdf
            case AssetDisplayViewState.Video: return video
            case AssetDisplayViewState.Audio: return audio
            case AssetDisplayViewState.Epub: return epub
            default: return fileTile
            }
        }
    }
    Component {
        id: image
        ImagePreview { viewer: root.viewer }
    }
    Component {
        id: svg
        SvgPreview { viewer: root.viewer }
    }
    Component {
        id: pdf
        PdfPreview { viewer: root.viewer }
    }
    Component {
        id: video
        VideoPreview { viewer: root.viewer }
    }
    Component {
        id: audio
        AudioPreview { viewer: root.viewer }
    }
    Component {
        id: epub
        EpubPreview { viewer: root.viewer }
    }
    Component {
        id: fileTile
        FileTypePreview { viewer: root.viewer }
    }
}
