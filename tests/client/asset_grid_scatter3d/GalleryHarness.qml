import QtQuick
import Quonta.AssetGrid3D

// The 3D gallery item over 100 assets in a 1200 × 800 view; each card counts its making.
Item {
    id: root
    width: 1200
    height: 800
    property int made: 0
    property alias sliver: sliver

    ListModel {
        id: assets
        Component.onCompleted: {
            for (let i = 0; i < 100; ++i)
                append({ assetId: "asset-" + i, pixelWidth: 1600, pixelHeight: 900 })
        }
    }

    SliverPrecomputedScatter3DGrid {
        id: sliver
        objectName: "sliver"
        width: root.width
        height: implicitHeight
        model: assets
        viewportHeight: root.height
        delegate: Scatter3DPositionedCard {
            Component.onCompleted: root.made++
        }
    }
}
