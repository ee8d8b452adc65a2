// Masonry: columns of tiles whose heights follow each asset's aspect ratio, every tile going to
// the shortest column. The grid's masonry layout and the asset picker's share this geometry.
#pragma once

#include "grid_geometry.h"

using PrecomputedMasonryLayout = PrecomputedTileLayout;

// Columns at most `maxColumnWidth` wide, 8 apart in both directions. An asset without a usable
// size (a side unknown or below 1) gets a square tile; the aspect ratio is not limited. Empty for
// no assets or no width.
PrecomputedMasonryLayout computePrecomputedMasonryLayout(const QList<GridItemSize> &sizes, double width, double maxColumnWidth);
inline PrecomputedMasonryLayout computePrecomputedMasonryLayout(const QList<Asset> &assets, double width, double maxColumnWidth)
{
    return computePrecomputedMasonryLayout(gridItemSizes(assets), width, maxColumnWidth);
}
