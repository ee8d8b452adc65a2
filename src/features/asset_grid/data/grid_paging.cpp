/*
 * Does the arithmetic behind the paged grid, without state apart from the tokens of
 * GridCapacityReplacement. Viewport and tile sizes become a page and window size, asset
 * proportions become an estimated tile height, and a window that grew too long is cut back by
 * whole pages. The replacement guard then decides whether a page dropped over a capacity change is
 * fetched again.
 */
#include "grid_paging.h"

#include <QHashFunctions>
#include <algorithm>
#include <cmath>

size_t qHash(const AssetGridPageCapacity &capacity, size_t seed)
{
    return qHashMulti(seed, capacity.pageSize, capacity.windowSize);
}

AssetGridPageCapacity pageCapacityForGrid(double tileWidth, double tileHeight, double mainAxisExtent,
                                          double crossAxisExtent)
{
    const auto count = [](double extent, double tile) {
        // A partly visible tile counts as a whole one. An extent that is infinite or not a number
        // counts as a million tiles, which the clamp below reduces.
        const double n = std::ceil(std::max(extent, 0.0) / std::max(tile, 1.0));
        return std::isfinite(n) ? std::min(n, 1e6) : 1e6;
    };
    // Tiles of 200 by 200 in a viewport 1300 across and 900 along give 7 * 5 = 35 visible, a page
    // of 70 and a window of 210.
    const double visible = std::clamp(count(crossAxisExtent, tileWidth) * count(mainAxisExtent, tileHeight), 1.0, 240.0);
    const int pageSize = std::clamp(int(2 * visible), 64, 500);
    return {pageSize, std::clamp(3 * pageSize, 192, 1500)};
}

double estimatedTileHeightForAspectRatios(const QList<double> &ratios, double tileWidth)
{
    if (ratios.isEmpty())
        return tileWidth;
    double sum = 0;
    for (double r : ratios)
        sum += std::clamp(r, 0.4, 3.0);
    return tileWidth * sum / double(ratios.size());
}

double estimatedMasonryTileHeight(const QList<Asset> &assets, double tileWidth)
{
    QList<double> ratios;
    for (qsizetype i = 0; i < std::min<qsizetype>(assets.size(), 24); ++i) {
        const Asset &a = assets.at(i);
        const bool known = a.width && a.height && *a.width > 0 && *a.height > 0;
        ratios.append(known ? std::clamp(double(*a.height) / double(*a.width), 0.4, 3.0) : 1.0);
    }
    return estimatedTileHeightForAspectRatios(ratios, tileWidth);
}

QString toString(PagedDirection direction)
{
    return direction == PagedDirection::forward ? QStringLiteral("PagedDirection.forward")
                                                : QStringLiteral("PagedDirection.reverse");
}

AssetGridWindow trimPagedAssetWindow(QList<Asset> assets, qint64 start, const AssetGridPageCapacity &capacity)
{
    const qsizetype length = assets.size();
    if (length > capacity.windowSize) {
        const qsizetype page = std::max(capacity.pageSize, 1);
        // Rounds up to whole pages, so the result can fall below the window size: 950 assets with
        // 300/900 lose one page and keep 650.
        const qsizetype pages = (length - capacity.windowSize + page - 1) / page;
        assets.resize(length - std::min(length, pages * page));
    }
    return {std::move(assets), start};
}

std::optional<AssetGridPageCapacity> GridCapacityReplacement::replacementFor(const Request &r)
{
    if (r.activeKey != r.requestKey || r.current == r.requested || !r.hasMore || r.busy)
        return std::nullopt;
    const QString token = r.activeKey + QLatin1Char(':')
                          + (r.direction == PagedDirection::forward ? QStringLiteral("forward") : QStringLiteral("reverse"))
                          + QLatin1Char(':') + QString::number(qHash(r.current));
    if (m_tokens.contains(token))
        return std::nullopt;
    m_tokens.append(token);
    // Clearing also forgets the token just added, but this request is still granted.
    if (m_tokens.size() > 128)
        m_tokens.clear();
    return r.current;
}
