// The results the grid keeps beside the shown one: the filtered results by load key (a view
// the user comes back to shows at once), and the Random view's order, kept until a reshuffle so
// the order does not change under the user while they page or search. Edits reach the kept
// copies through `editAsset`; a library switch or an edit that changes results drops them all.
#pragma once

#include "asset_grid_load_key.h"
#include "core/grid/grid_state.h"
#include "engine_types_assets.h"

#include <QString>
#include <functional>
#include <optional>

class AssetGridKeptResults {
public:
    // The kept result of `key`, no longer loading; none when it was not kept.
    std::optional<AssetGridState> result(const QString &key) const;
    // A loaded result without an error is kept under `key`, the oldest going past the limit.
    void keep(const QString &key, const AssetGridState &state);
    // Only `key`'s result stays; none without a key.
    void keepOnly(const std::optional<QString> &key);
    QStringList keys() const { return m_results.keys(); }

    const std::optional<QList<Asset>> &randomOrder() const { return m_randomOrder; }
    void keepRandomOrder(QList<Asset> order) { m_randomOrder = std::move(order); }
    void dropRandomOrder() { m_randomOrder.reset(); }

    // Applies `transform` to the asset wherever a kept copy holds it.
    void editAsset(const QString &assetId, const std::function<Asset(const Asset &)> &transform);
    void clear();

private:
    AssetGridMemoryCache<AssetGridState> m_results{24};
    std::optional<QList<Asset>> m_randomOrder;
};
