pragma ComponentBehavior: Bound
import QtQuick
import Quonta.ContextRail

// The tiles of one section: as a list (rows of 112), as square cells or as a masonry of columns
// at most 180 wide, gaps of 8, a gap of 14 after the last tile.
Item {
    id: layout

    property var tiles: []
    // "masonry", "square" or "list".
    property string mode: "masonry"
    property MediaContextRailState railState: null

    readonly property int gap: 8
    readonly property int columns: mode === "list" ? 1 : Math.max(1, Math.ceil((width + gap) / (180 + gap)))
    readonly property real cellWidth: (width - (columns - 1) * gap) / columns
    // One {x, y, w, h} per tile, and the height of the whole.
    readonly property var places: {
        const out = []
        const bottoms = new Array(columns).fill(0)
        for (let i = 0; i < tiles.length; ++i) {
            if (mode === "list") {
                out.push({ x: 0, y: i * (112 + gap), w: width, h: 112 })
                continue
            }
            let column = 0
            for (let c = 1; c < columns; ++c)
                if (bottoms[c] < bottoms[column] - 0.5)
                    column = c
            const aspect = mode === "masonry" ? tiles[i].aspect : 1
            const h = cellWidth / (aspect > 0 ? aspect : 1)
            out.push({ x: column * (cellWidth + gap), y: bottoms[column], w: cellWidth, h: h })
            bottoms[column] += h + gap
        }
        return out
    }
    readonly property real contentHeight: {
        let bottom = 0
        for (const p of places)
            bottom = Math.max(bottom, p.y + p.h)
        return bottom
    }

    height: tiles.length > 0 ? contentHeight + 14 : 0

    Repeater {
        model: layout.tiles
        delegate: ContextRailTile {
            required property var modelData
            required property int index
            readonly property var place: index < layout.places.length ? layout.places[index] : ({ x: 0, y: 0, w: 0, h: 0 })
            x: place.x
            y: place.y
            width: place.w
            height: place.h
            tile: modelData
            listLayout: layout.mode === "list"
            railState: layout.railState
        }
    }
}
