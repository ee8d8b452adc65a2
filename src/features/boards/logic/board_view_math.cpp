/*
 * Works out new views and items from old ones and keeps no state of its own. Panning and zooming
 * about a point end in keepInBounds, which limits each axis separately; zoomBy, resetView and
 * fitView do not apply that limit. Pointer movements on items arrive in view pixels and are
 * divided by the scale to become canvas distances.
 */
#include "logic/board_view_math.h"

#include <QSet>
#include <algorithm>
#include <limits>

namespace board_view {

BoardViewportState zoomBy(const BoardViewportState &view, double factor)
{
    return {view.x, view.y, std::clamp(view.scale * factor, kMinScale, kMaxScale)};
}

BoardViewportState resetView()
{
    return {0, 0, 1};
}

BoardViewportState fitView(const QList<AssetBoardItem> &items, QSizeF viewSize)
{
    if (items.isEmpty() || viewSize.width() <= 0 || viewSize.height() <= 0)
        return resetView();
    double left = std::numeric_limits<double>::max(), top = left;
    // lowest() is the most negative double; min() would be the smallest positive one and spoil the
    // bounds of items at negative places.
    double right = std::numeric_limits<double>::lowest(), bottom = right;
    for (const auto &i : items) {
        left = std::min(left, i.position().x);
        top = std::min(top, i.position().y);
        right = std::max(right, i.position().x + i.size().width);
        bottom = std::max(bottom, i.position().y + i.size().height);
    }
    // 192 is the 96 of both sides together; the floor of 1 keeps the divisor below positive.
    const double width = std::max(right - left + 192, 1.0);
    const double height = std::max(bottom - top + 192, 1.0);
    const double scale = std::clamp(std::min(viewSize.width() / width, viewSize.height() / height), 0.25, 2.0);
    const double centreX = (left + right) / 2;
    const double centreY = (top + bottom) / 2;
    // One 240 by 180 item at (0, 0) in an 864 by 744 view gives a 432 by 372 box, scale 2 and
    // offset (192, 192), which is the 96 border at that scale.
    return {viewSize.width() / 2 - centreX * scale, viewSize.height() / 2 - centreY * scale, scale};
}

QList<AssetBoardItem> placeNewAssets(const QList<AssetBoardItem> &existing, const QStringList &assetIds,
                                     const std::function<QString()> &makeId)
{
    QSet<QString> present;
    for (const auto &i : existing)
        present.insert(i.assetId());
    QList<AssetBoardItem> added;
    qsizetype n = existing.size();
    for (const auto &id : assetIds) {
        if (present.contains(id))
            continue;
        // Recorded at once so that an id listed twice is placed only once.
        present.insert(id);
        // With five items already there, n is 5: column 1, row 1, so the item goes to (420, 380).
        const BoardPoint at{double(n % 4) * 280 + 140, double(n / 4) * 220 + 160};
        added.append(AssetBoardItem(makeId(), id, at, kNewItemSize));
        ++n;
    }
    return added;
}

namespace {
// The translations along one axis that keep [-margin, extent + margin] of the canvas over the
// whole view (the middle one when the canvas is the smaller).
double clampAxis(double t, double scale, double extent, double view)
{
    // The far edge, t + (extent + margin) * scale, must reach the view's end, and the near edge, t
    // - margin * scale, must not pass 0. At scale 1, extent 3600 and view 1000, t runs from -5000
    // to 2400.
    const double low = view - (extent + kBoundaryMargin) * scale;
    const double high = kBoundaryMargin * scale;
    // std::clamp requires low <= high. At scale 0.2, extent 3600 and view 2000, low is 800 and
    // high 480, so t becomes 640.
    if (low > high)
        return (low + high) / 2;
    return std::clamp(t, low, high);
}
} // namespace

BoardViewportState keepInBounds(const BoardViewportState &view, QSizeF viewSize)
{
    if (viewSize.width() <= 0 || viewSize.height() <= 0)
        return view;
    return {clampAxis(view.x, view.scale, kCanvasWidth, viewSize.width()),
            clampAxis(view.y, view.scale, kCanvasHeight, viewSize.height()), view.scale};
}

BoardViewportState panBy(const BoardViewportState &view, double dx, double dy, QSizeF viewSize)
{
    return keepInBounds({view.x + dx, view.y + dy, view.scale}, viewSize);
}

BoardViewportState zoomAround(const BoardViewportState &view, double factor, double px, double py, QSizeF viewSize)
{
    const double scale = std::clamp(view.scale * factor, kMinScale, kMaxScale);
    // Taken from the limited scale, so at a limit k is 1 and the view does not slide. Zooming from
    // scale 1 to 2 about px 100 moves x from 0 to -100, and canvas point 100 still shows at 100.
    const double k = scale / view.scale;
    return keepInBounds({px - (px - view.x) * k, py - (py - view.y) * k, scale}, viewSize);
}

AssetBoardItem movedBy(const AssetBoardItem &item, double dx, double dy, double scale)
{
    return item.moveTo({item.position().x + dx / scale, item.position().y + dy / scale});
}

AssetBoardItem resizedBy(const AssetBoardItem &item, double dx, double dy, double scale)
{
    return item.resizeTo({std::clamp(item.size().width + dx / scale, kMinItemSize.width, kMaxItemSize.width),
                          std::clamp(item.size().height + dy / scale, kMinItemSize.height, kMaxItemSize.height)});
}

} // namespace board_view
