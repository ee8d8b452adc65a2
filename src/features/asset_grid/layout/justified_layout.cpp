/*
 * Packs items into rows greedily, in list order, and then places the rows as tiles. Each item is
 * measured at the target height and either joins the open row or closes it; a closed row gets the
 * one height at which its items and gaps fill the width. Item order is kept and rows never
 * exchange items, so the result depends only on the sizes, the width and the target height.
 */
#include "justified_layout.h"

#include <algorithm>

namespace {

constexpr double kGap = kGridCellSpacing;

struct OpenItem {
    int index;
    double aspectRatio;
};

JustifiedRow finalizeRow(const QList<OpenItem> &items, double maxWidth, double targetRowHeight)
{
    double sum = 0;
    for (const OpenItem &item : items)
        sum += item.aspectRatio;
    // A ratio sum near 0 would make the division below explode, so such a row keeps its height but
    // loses its items.
    if (items.isEmpty() || sum <= 0.001)
        return {targetRowHeight, {}};
    // Gaps do not scale, so they come off first: width 1000 with ratios 1.5, 1.5 and 1 gives (1000
    // - 16) / 4 = 246. The floor of 20 can make a row wider than the grid: a lone ratio of 100
    // would need height 10 and ends up 2000 wide.
    const double height = std::clamp((maxWidth - (items.size() - 1) * kGap) / sum, 20.0, 100000.0);
    JustifiedRow row{height, {}};
    for (qsizetype i = 0; i < items.size(); ++i)
        row.items.append({items[i].index, items[i].aspectRatio * height, i == items.size() - 1});
    return row;
}

} // namespace

double justifiedAspectRatio(const GridItemSize &size)
{
    if (size.width && size.height && *size.height >= 1)
        return double(*size.width) / *size.height;
    return 1.0;
}

QList<JustifiedRow> computeJustifiedRows(const QList<GridItemSize> &sizes, double maxWidth, double targetRowHeight)
{
    QList<JustifiedRow> rows;
    QList<OpenItem> open;
    double rowWidth = 0;
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        const OpenItem item{int(i), justifiedAspectRatio(sizes[i])};
        const double itemWidth = targetRowHeight * item.aspectRatio;
        const double candidate = rowWidth + (open.isEmpty() ? 0 : kGap) + itemWidth;
        if (candidate <= maxWidth) {
            open.append(item);
            rowWidth = candidate;
        } else if (open.isEmpty()) {
            // An item too wide for an empty row is taken anyway, since no later row would suit it
            // better. The width check below then closes the row with it alone.
            open.append(item);
            rowWidth = itemWidth;
        } else if (candidate - maxWidth >= 1.5 * (maxWidth - rowWidth)) {
            // Take width 1000 and an open row of 900, so 1.5 times the room left is 150. A
            // candidate of 1100 overflows by 100 and joins; one of 1150 reaches the limit and
            // closes the row here.
            rows.append(finalizeRow(open, maxWidth, targetRowHeight));
            open = {item};
            rowWidth = itemWidth;
        } else {
            open.append(item);
            rowWidth = candidate;
        }
        if (rowWidth >= maxWidth) {
            rows.append(finalizeRow(open, maxWidth, targetRowHeight));
            open.clear();
            rowWidth = 0;
        }
    }
    if (!open.isEmpty()) {
        JustifiedRow last{targetRowHeight, {}};
        for (qsizetype i = 0; i < open.size(); ++i)
            last.items.append({open[i].index, targetRowHeight * open[i].aspectRatio, i == open.size() - 1});
        rows.append(last);
    }
    return rows;
}

PrecomputedTileLayout computeJustifiedLayout(const QList<GridItemSize> &sizes, double width, double targetRowHeight)
{
    // Written as a negation so that a NaN width is rejected too.
    if (!(width > 0) || sizes.isEmpty())
        return {};
    QList<TileGeometry> tiles;
    tiles.reserve(sizes.size());
    double top = 0;
    for (const JustifiedRow &row : computeJustifiedRows(sizes, width, targetRowHeight)) {
        double left = 0;
        for (const FinalizedItem &item : row.items) {
            tiles.append({item.index, left, top, item.width, row.height});
            left += item.width + kGap;
        }
        top += row.height + kGap;
    }
    return PrecomputedTileLayout(std::move(tiles), top);
}
