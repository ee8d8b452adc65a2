/*
 * Computes tile sizes from the zoom and places the tiles of the list and uniform grid modes. The
 * results go into a PrecomputedTileLayout, which prepares its search data once on construction and
 * then answers range queries by binary search. Those queries rely on the tiles arriving with tops
 * that never decrease.
 */
#include "grid_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Squaring makes the steps finer at the small end: zoom 0 gives 100, 0.5 gives 375 and 1 gives
// 1200.
double gridTileExtent(double zoom) { return zoom * zoom * 1100 + 100; }

double listRowHeight(double zoom) { return zoom * 100 + 48; }

SubfolderGridSizes subfolderGridSizes(double zoom)
{
    return {zoom * zoom * 360 + 140, zoom * zoom * 300 + 150, zoom * 8 + 8};
}

int columnCountFor(double width, double maxCellWidth, double spacing)
{
    // Written as negated comparisons so that NaN also ends up with one column.
    if (!(width > 0) || !(maxCellWidth + spacing > 0))
        return 1;
    // Width 1000, maximum 300 and spacing 8 give 1000 / 308 = 3.25, so 4 columns; columnWidthFor()
    // then makes each (1000 - 24) / 4 = 244 wide.
    return std::max(1, int(std::ceil(width / (maxCellWidth + spacing))));
}

double columnWidthFor(double width, int columns, double spacing)
{
    return std::max(0.0, width - (columns - 1) * spacing) / columns;
}

QList<GridItemSize> gridItemSizes(const QList<Asset> &assets)
{
    QList<GridItemSize> sizes;
    sizes.reserve(assets.size());
    for (const Asset &asset : assets)
        sizes.append({asset.width, asset.height});
    return sizes;
}

PrecomputedTileLayout::PrecomputedTileLayout(QList<TileGeometry> tiles, double totalHeight)
    : m_tiles(std::move(tiles)), m_totalHeight(totalHeight)
{
    // Bottoms need not be sorted when tiles differ in height, but their running maximum is:
    // bottoms 300, 100, 250, 400 become 300, 300, 300, 400. Entry i belongs to tile i.
    m_bottomPrefixMax.reserve(m_tiles.size());
    double bottom = -std::numeric_limits<double>::infinity();
    for (const TileGeometry &tile : m_tiles) {
        bottom = std::max(bottom, tile.top + tile.height);
        m_bottomPrefixMax.append(bottom);
    }
}

template<class F> void PrecomputedTileLayout::forVisible(double start, double end, F &&visit) const
{
    start = std::max(start, 0.0);
    // Tiles past `last` start below the range; tiles before `first` all end above it.
    const auto last = std::upper_bound(m_tiles.cbegin(), m_tiles.cend(), end,
                                       [](double value, const TileGeometry &tile) { return value < tile.top; });
    const auto first = std::lower_bound(m_bottomPrefixMax.cbegin(), m_bottomPrefixMax.cend(), start);
    for (qsizetype i = first - m_bottomPrefixMax.cbegin(); i < last - m_tiles.cbegin(); ++i) {
        const TileGeometry &tile = m_tiles[i];
        // The bounds alone are too wide: with the bottoms 300 and 100, a range starting at 260
        // begins at the first tile, and the second has to be skipped here.
        if (tile.top <= end && tile.top + tile.height >= start)
            visit(tile);
    }
}

QList<int> PrecomputedTileLayout::visibleIndexes(double start, double end) const
{
    QList<int> found;
    forVisible(start, end, [&](const TileGeometry &tile) { found.append(tile.index); });
    return found;
}

QList<TileGeometry> PrecomputedTileLayout::visibleTiles(double start, double end) const
{
    QList<TileGeometry> found;
    forVisible(start, end, [&](const TileGeometry &tile) { found.append(tile); });
    return found;
}

PrecomputedListLayout computePrecomputedListLayout(int count, double width, double rowHeight)
{
    if (count <= 0 || !(width > 0))
        return {};
    QList<TileGeometry> tiles;
    tiles.reserve(count);
    for (int i = 0; i < count; ++i)
        tiles.append({i, 0, i * rowHeight, width, rowHeight});
    return PrecomputedListLayout(std::move(tiles), count * rowHeight);
}

PrecomputedTileLayout computeUniformGridLayout(int count, double width, double maxCellWidth)
{
    if (count <= 0 || !(width > 0))
        return {};
    const int columns = columnCountFor(width, maxCellWidth, kGridCellSpacing);
    const double cell = columnWidthFor(width, columns, kGridCellSpacing);
    QList<TileGeometry> tiles;
    tiles.reserve(count);
    // With 4 columns of 244, tile 5 lies in column 1 of row 1, at left 252 and top 252.
    for (int i = 0; i < count; ++i)
        tiles.append({i, (i % columns) * (cell + kGridCellSpacing), (i / columns) * (cell + kGridCellSpacing), cell, cell});
    // Rounded up for a part-filled last row: 10 tiles in 4 columns take 3 rows, 3 × 244 + 2 × 8 =
    // 748 high, with no gap after the last.
    const int rows = (count + columns - 1) / columns;
    return PrecomputedTileLayout(std::move(tiles), rows * cell + (rows - 1) * kGridCellSpacing);
}
