// Justified rows: items keep their aspect ratios and each full row is scaled to fill the width
// exactly; the last row stays at the target height, left-aligned.
#pragma once

#include "grid_geometry.h"

// One laid-out item: the asset's index in the list and its width; the row gives the height.
struct FinalizedItem {
    int index = 0;
    double width = 0;
    bool isLast = false; // the last item of its row
    bool operator==(const FinalizedItem &) const = default;
};

struct JustifiedRow {
    double height = 0;
    QList<FinalizedItem> items;
    bool operator==(const JustifiedRow &) const = default;
};

// Width over height when both are known and the height is at least 1, else 1; a known width of
// 0 gives 0.
double justifiedAspectRatio(const GridItemSize &size);

// The rows for `maxWidth`, items and rows 8 apart. An item that would overflow the open row by
// less than 1.5 times the room left joins it and the row shrinks; otherwise it starts the next
// row and the open one grows to the width. A row of only zero-width items has nothing to scale:
// it becomes an empty row of the target height.
QList<JustifiedRow> computeJustifiedRows(const QList<GridItemSize> &sizes, double maxWidth, double targetRowHeight);
inline QList<JustifiedRow> computeJustifiedRows(const QList<Asset> &assets, double maxWidth, double targetRowHeight)
{
    return computeJustifiedRows(gridItemSizes(assets), maxWidth, targetRowHeight);
}

// The rows as placed tiles, each row followed by 8 of space. Empty for a width not above 0.
PrecomputedTileLayout computeJustifiedLayout(const QList<GridItemSize> &sizes, double width, double targetRowHeight);
