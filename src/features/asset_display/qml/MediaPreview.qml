import QtQuick
import Quonta.AssetDisplay
import Quonta.Boards
import Quonta.SemanticMedia

// The preview of the shown asset's kind (the kinds' order is AssetDisplayViewState's table);
// kinds whose preview is not built get the file tile.
Item {
    id: root
    objectName: "mediaPreview"

    property AssetDisplayViewState viewer: null
    // The regions tool, for a picture.
    property RegionToolHost regionTool: null

    Loader {
        anchors.fill: parent
        // A new asset of the same kind keeps its preview; the previews follow `viewer`. (Qt 6.4
        // refuses bound components in a Loader, hence the unqualified lookups below.)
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
            case AssetDisplayViewState.Derived: return derived
            case AssetDisplayViewState.Font: return font
            case AssetDisplayViewState.WebLink: return webLink
            case AssetDisplayViewState.Model3d: return model3d
            case AssetDisplayViewState.Board: return board
            default: return fileTile
            }
        }
    }
    Component {
        id: image
        ImagePreview {
            viewer: root.viewer // qmllint disable unqualified
            regionTool: root.regionTool // qmllint disable unqualified
        }
    }
    Component {
        id: svg
        SvgPreview { viewer: root.viewer } // qmllint disable unqualified
    }
    Component {
        id: pdf
        PdfPreview { viewer: root.viewer } // qmllint disable unqualified
    }
    Component {
        id: video
        VideoPreview { viewer: root.viewer } // qmllint disable unqualified
    }
    Component {
        id: audio
        AudioPreview { viewer: root.viewer } // qmllint disable unqualified
    }
    Component {
        id: epub
        EpubPreview { viewer: root.viewer } // qmllint disable unqualified
    }
    Component {
        id: derived
        DerivedAssetState { viewer: root.viewer } // qmllint disable unqualified
    }
    Component {
        id: font
        FontPreview { viewer: root.viewer } // qmllint disable unqualified
    }
    Component {
        id: webLink
        UrlAssetPreview { viewer: root.viewer } // qmllint disable unqualified
    }
    Component {
        id: model3d
        Model3dPreview { viewer: root.viewer } // qmllint disable unqualified
    }
    // Leaving the board refreshes the grid (the board's model) and leaves the detail view.
    Component {
        id: board
        AddressedBoard {
            boardId: root.viewer.assetId // qmllint disable unqualified
            onClosed: root.viewer.display.displayAssetId.clearDetailView() // qmllint disable unqualified
        }
    }
    Component {
        id: fileTile
        FileTypePreview { viewer: root.viewer } // qmllint disable unqualified
    }
}
