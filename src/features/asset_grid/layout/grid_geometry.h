// Where each asset of the grid sits, computed once for the whole list: tile sizes from the zoom
// level, the list layout, and the tile list every layout mode produces (list, grid, masonry,
// justified), with the query that finds the tiles meeting a scroll range. Pure functions, no Qt
// Quick: the layout item only asks them.
#pragma once

#include "engine_types_assets.h"

#include <QList>
#include <optional>

// The one gap between cells of the grid, masonry and justified layouts, in both directions.
inline constexpr double kGridCellSpacing = 8;

// Tile extent of the grid, masonry and justified layouts at zoom z (0..1): z² × 1100 + 100.
double gridTileExtent(double zoom);
// Row height of the list layout: z × 100 + 48.
double listRowHeight(double zoom);

// The sub-folder cards above a folder's assets: widest card, fixed height and spacing.
struct SubfolderGridSizes {
    double maxCardWidth = 0;
    double cardHeight = 0;
    double spacing = 0;
};
SubfolderGridSizes subfolderGridSizes(double zoom);

// Columns of a grid whose cells are at most `maxCellWidth` wide: the width over (maximum +
// spacing), rounded up, at least 1; and the width each column gets after the spacing.
int columnCountFor(double width, double maxCellWidth, double spacing);
double columnWidthFor(double width, int columns, double spacing);

// What the layouts read of an asset: its pixel size, either side possibly unknown.
struct GridItemSize {
    std::optional<qint32> width;
    std::optional<qint32> height;
    bool operator==(const GridItemSize &) const = default;
};
QList<GridItemSize> gridItemSizes(const QList<Asset> &assets);

// One placed tile: the asset's index in the list and its box, relative to the content's top-left.
struct TileGeometry {
    int index = 0;
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    bool operator==(const TileGeometry &) const = default;
};
using ListTileGeometry = TileGeometry;
using MasonryTileGeometry = TileGeometry;

// Tiles in the order of the assets (tops never decrease from one tile to the next), and the
// content's total height.
class PrecomputedTileLayout {
public:
    PrecomputedTileLayout() = default;
    PrecomputedTileLayout(QList<TileGeometry> tiles, double totalHeight);

    const QList<TileGeometry> &tiles() const { return m_tiles; }
    double totalHeight() const { return m_totalHeight; }
    bool isEmpty() const { return m_tiles.isEmpty(); }

    // The asset indexes of the tiles that meet [start, end] (top ≤ end and bottom ≥ start), in
    // order; a start below 0 counts as 0. Tiles are searched, not scanned: the tops are sorted
    // and the running maximum of the bottoms bounds where the range can begin.
    QList<int> visibleIndexes(double start, double end) const;
    // The same tiles with their boxes.
    QList<TileGeometry> visibleTiles(double start, double end) const;

private:
    template<class F> void forVisible(double start, double end, F &&visit) const;

    QList<TileGeometry> m_tiles;
    QList<double> m_bottomPrefixMax;
    double m_totalHeight = 0;
};
using PrecomputedListLayout = PrecomputedTileLayout;

// One full-width row per asset, `rowHeight` high, touching; empty for no assets or no width.
PrecomputedListLayout computePrecomputedListLayout(int count, double width, double rowHeight);
inline PrecomputedListLayout computePrecomputedListLayout(const QList<Asset> &assets, double width, double rowHeight)
{
    return computePrecomputedListLayout(int(assets.size()), width, rowHeight);
}
// Square cells at most `maxCellWidth` wide with the grid spacing between rows and columns.
PrecomputedTileLayout computeUniformGridLayout(int count, double width, double maxCellWidth);
