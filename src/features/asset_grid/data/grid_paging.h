// How many assets one page of the grid asks for, derived from the viewport and the tiles, and the
// guard that fetches a page again once when the capacity changed while it was being fetched.
#pragma once

#include "engine_types_assets.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct AssetGridPageCapacity {
    int pageSize = 300;
    int windowSize = 900;
    bool operator==(const AssetGridPageCapacity &) const = default;
};
size_t qHash(const AssetGridPageCapacity &capacity, size_t seed = 0);

// Twice the tiles on screen (64..500) and three pages for the window (192..1500); a tile side of
// 0 counts as 1 pixel and at most 240 tiles count as visible.
AssetGridPageCapacity pageCapacityForGrid(double tileWidth, double tileHeight, double mainAxisExtent,
                                          double crossAxisExtent);
// Height-to-width ratios clamped to 0.4..3.0, averaged, times the width; the width itself with none.
double estimatedTileHeightForAspectRatios(const QList<double> &ratios, double tileWidth);
// The ratios of the first 24 assets (1.0 for an asset without both sides).
double estimatedMasonryTileHeight(const QList<Asset> &assets, double tileWidth);

enum class PagedDirection { forward, reverse };
QString toString(PagedDirection direction); // "PagedDirection.forward"

// A window that grew in front keeps at most `windowSize` assets by dropping whole pages from its end.
struct AssetGridWindow {
    QList<Asset> assets;
    qint64 start = 0;
};
AssetGridWindow trimPagedAssetWindow(QList<Asset> assets, qint64 start, const AssetGridPageCapacity &capacity);

// Remembers which view, direction and capacity were already fetched again, so each is fetched
// again at most once (the memory starts over past 128 entries).
class GridCapacityReplacement {
public:
    struct Request {
        QString activeKey;            // the view on screen now ("" when none)
        AssetGridPageCapacity current;
        PagedDirection direction = PagedDirection::forward;
        bool hasMore = false;         // assets exist beyond the window in that direction
        bool busy = false;            // a load runs
        AssetGridPageCapacity requested; // the capacity the dropped fetch used
        QString requestKey;           // the view the dropped fetch was for
    };
    std::optional<AssetGridPageCapacity> replacementFor(const Request &request);
    qsizetype size() const { return m_tokens.size(); }

private:
    QStringList m_tokens;
};
