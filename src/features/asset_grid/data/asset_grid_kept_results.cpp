// The results the notifier keeps: missing-file flags on them, the hooks the core notifier calls,
// handed to AssetGridKeptResults, and the hand-over between running loads.
#include "asset_grid_notifier.h"
#include "asset_grid_data_parts.h"

#include "core/assets/assets_scope.h"
#include "core/center_panel/center_control.h"
#include "core/center_panel/center_panel_scope.h"
#include "core/filters/filter_lists_scope.h"
#include "core/folders/folder_unlock_state.h"
#include "core/folders/folder_with_count.h"
#include "core/folders/folders_scope.h"
#include "core/navigation/center_filters_notifier.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/filter_history.h"
#include "core/navigation/navigation_scope.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "core/selection/selection_providers.h"
#include "core/selection/selection_scope.h"
#include "core/settings/search_scopes.h"
#include "core/settings/settings_scope.h"
#include "core/smart_folders/smart_folder_state.h"
#include "core/smart_folders/smart_folders_scope.h"
#include "core/utils/app_exception.h"
#include "features/asset_grid/rules/grid_criteria.h"
#include "features/asset_grid/rules/grid_shared.h"

#include <QElapsedTimer>
#include <QSet>

using namespace grid_data;

// ---- shared load steps

QList<Asset> AssetGridDataNotifier::withMissingFlags(QList<Asset> assets) const
{
    // What the last check found; the check itself is started by others (after the first frame
    // at start-up, on imports, on Refresh), never by a page load.
    const auto &missing = AssetsScope::of(m_scope).missingAssetsProvider()->peek();
    if (!missing.hasValue() || missing.value().isEmpty())
        return assets;
    const QSet<QString> &ids = missing.value();
    // The flag is set both ways, so an asset whose id is no longer in the set loses it. Assets
    // that already carry the right flag are not rebuilt.
    for (Asset &a : assets) {
        const bool isMissing = ids.contains(a.id);
        if (a.isMissing != isMissing)
            a = a.withIsMissing(isMissing);
    }
    return assets;
}

void AssetGridDataNotifier::applyMissingFlagsToShownResult()
{
    if (!state().assets)
        return;
    AssetGridState next = state().next();
    next.assets = withMissingFlags(*next.assets);
    // The base list gets the same flags as the shown one, so the two do not disagree about an
    // asset that stands in both.
    if (next.baseAssets)
        next.baseAssets = withMissingFlags(*next.baseAssets);
    // When no flag changed, nothing is published and the kept copy is not stored again.
    if (next.assets == state().assets && next.baseAssets == state().baseAssets)
        return;
    publish(std::move(next));
    // build() shows a kept result as it was stored, without flagging it again, so the copy under
    // the active key must take the new flags too.
    cacheActiveState();
}

void AssetGridDataNotifier::cacheFilteredState(const QString &key, const AssetGridState &state)
{
    m_kept.keep(key, state);
}

void AssetGridDataNotifier::cacheActiveState()
{
    // Without an active key there is no name to store the state under, and it is not kept.
    if (m_activeLoadKey)
        cacheFilteredState(*m_activeLoadKey, state());
}

void AssetGridDataNotifier::dropInactiveCachedStates()
{
    m_kept.keepOnly(m_activeLoadKey);
}

void AssetGridDataNotifier::dropKeptResults()
{
    m_kept.clear();
}

void AssetGridDataNotifier::editKeptAsset(const QString &assetId, const std::function<Asset(const Asset &)> &transform)
{
    m_kept.editAsset(assetId, transform);
}

void AssetGridDataNotifier::overtakeRunningLoad()
{
    // The running load's reply will be dropped; a later load of its view must not wait for it.
    ++m_loadGeneration;
    // Ending the load through finishFilteredLoad, and not by clearing the key alone, also starts a
    // refresh that was put off until this load ended.
    if (m_inFlightLoadKey)
        finishFilteredLoad(*m_inFlightLoadKey);
}

void AssetGridDataNotifier::finishFilteredLoad(const QString &key)
{
    // A load that was overtaken may report its end after another one has started. Its key no
    // longer matches then, and the newer load's mark must stay.
    if (m_inFlightLoadKey != key)
        return;
    // overtakeRunningLoad passes the string held inside m_inFlightLoadKey itself, so `key` must
    // not be read after this reset.
    m_inFlightLoadKey.reset();
    if (!m_refreshPending)
        return;
    m_refreshPending = false;
    QPointer<AssetGridDataNotifier> self(this);
    // Queued, so the refresh starts after the caller is done. When build() shows a kept result,
    // for example, that result is published first and the refresh follows.
    QMetaObject::invokeMethod(this, [self] {
        if (self)
            self->refreshAssets();
    }, Qt::QueuedConnection);
}

// ---- the kept results

std::optional<AssetGridState> AssetGridKeptResults::result(const QString &key) const
{
    const AssetGridState *kept = m_results.get(key);
    if (!kept)
        return std::nullopt;
    // The pointer leads into the cache's own list and holds only until the cache next changes, so
    // the caller gets a copy.
    AssetGridState hit = *kept;
    hit.isLoading = false;
    return hit;
}

void AssetGridKeptResults::keep(const QString &key, const AssetGridState &state)
{
    // A failed or empty-handed state is not stored, so coming back to that view loads it again. An
    // earlier good result under the same key stays as it was.
    if (state.error || !state.assets)
        return;
    AssetGridState stored = state;
    stored.isLoading = false;
    m_results.put(key, std::move(stored));
}

void AssetGridKeptResults::keepOnly(const std::optional<QString> &key)
{
    if (!key) {
        m_results.clear();
        return;
    }
    m_results.removeWhere([&](const QString &kept) { return kept != *key; });
}

// Rewrites the matching entries of the random order in place, so paging through it later shows the
// edited asset at its old position. The results stored by key are left as they are.
void AssetGridKeptResults::editAsset(const QString &assetId, const std::function<Asset(const Asset &)> &transform)
{
    if (!m_randomOrder)
        return;
    for (Asset &a : *m_randomOrder) {
        if (a.id == assetId) {
            qCDebug(lcGrid).noquote() << "🎲 [Grid] Updating random cache for " + assetId;
            a = transform(a);
        }
    }
}

void AssetGridKeptResults::clear()
{
    // Unlike keepOnly, this forgets the random order as well as the results stored by key.
    m_results.clear();
    m_randomOrder.reset();
}
