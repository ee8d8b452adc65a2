/*
 * Puts each tile in the column that is shortest so far, tracking one running height per column,
 * and returns the tiles in input order with the total height.
 */
#include "masonry_layout.h"

#include <algorithm>

PrecomputedMasonryLayout computePrecomputedMasonryLayout(const QList<GridItemSize> &sizes, double width, double maxColumnWidth)
{
    // Written as a negation so that a NaN width is refused too.
    if (sizes.isEmpty() || !(width > 0))
        return {};
    constexpr double spacing = kGridCellSpacing;
    const int columns = columnCountFor(width, maxColumnWidth, spacing);
    const double tileWidth = columnWidthFor(width, columns, spacing);
    QList<double> heights(columns, 0.0);
    QList<TileGeometry> tiles;
    tiles.reserve(sizes.size());
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        // min_element keeps the first of equal heights: ties go to the leftmost column.
        const auto column = std::min_element(heights.begin(), heights.end()) - heights.begin();
        const GridItemSize &size = sizes[i];
        const bool usable = size.width && size.height && *size.width >= 1 && *size.height >= 1;
        // A 4000x3000 asset in a tile 200 wide gets height 150.
        const double tileHeight = usable ? tileWidth * *size.height / *size.width : tileWidth;
        tiles.append({int(i), column * (tileWidth + spacing), heights[column], tileWidth, tileHeight});
        heights[column] += tileHeight + spacing;
    }
    // Every used column ends with a spacing below its last tile, which is taken off here.
    const double tallest = *std::max_element(heights.cbegin(), heights.cend());
    return PrecomputedMasonryLayout(std::move(tiles), std::max(0.0, tallest - spacing));
}
