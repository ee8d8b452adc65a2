// The smart folder's and the tag group's loads.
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

// ---- smart folder and tag group

QCoro::Task<void> AssetGridDataNotifier::loadSmartFolderAssets(QList<SmartFolderQuery> queries,
                                                              QList<ActiveCenterFilter> centerFilters)
{
    // Without a folder, the given queries are sent as they are.
    return runSmartFolderLoad(std::nullopt, std::move(queries), std::move(centerFilters));
}

// With a folder, the queries are built from it and its ancestors and replace the ones passed in;
// without one, the passed ones are used. Guarding, publishing and error handling are left to
// runViewLoad.
QCoro::Task<void> AssetGridDataNotifier::runSmartFolderLoad(std::optional<SmartFolder> folder,
                                                           QList<SmartFolderQuery> queries,
                                                           QList<ActiveCenterFilter> centerFilters)
{
    // Copied so that the fetch closure does not reach back into the notifier, which may be gone
    // while the calls are running.
    const AssetGridCalls calls = m_deps.calls;
    auto load = runViewLoad(
        [calls, folder, queries]() -> QCoro::Task<QList<Asset>> {
            QList<SmartFolderQuery> asked = queries;
            if (folder) {
                QList<SmartFolder> all;
                // The full list is needed just to look up ancestors, so a folder without a parent
                // saves that call and passes an empty list.
                if (folder->parentId) {
                    auto list = calls.allSmartFolders();
                    all = co_await list;
                }
                asked = buildAncestorQueries(*folder, all);
            }
            auto call = calls.smartFolderAssets(asked);
            co_return co_await call;
        },
        std::move(centerFilters), QStringLiteral("Failed to load smart folder assets: "));
    co_await load;
}

QCoro::Task<void> AssetGridDataNotifier::loadTagGroupAssets(QString groupId, QList<ActiveCenterFilter> centerFilters,
                                                           bool ascending, SortField sortField)
{
    const AssetGridCalls calls = m_deps.calls;
    // The center filters are used twice: as conditions in the request, and again in runViewLoad,
    // which applies their shape part to the reply.
    auto load = runViewLoad(
        [calls, groupId, centerFilters, ascending, sortField]() -> QCoro::Task<QList<Asset>> {
            auto call = calls.tagGroupAssets(groupId, tagGroupSortName(sortField), ascending, tagGroupConditions(centerFilters));
            co_return co_await call;
        },
        centerFilters, QStringLiteral("Failed to load tag group assets: "));
    co_await load;
}

// Common path of the unpaged views: give up the filtered view's key, take a new generation, show
// the loading state, then publish the reply or the error if no newer load has started. The closure
// is held by value in this coroutine's frame, which matters because a lambda coroutine reads its
// captures from the closure after each suspension.
QCoro::Task<void> AssetGridDataNotifier::runViewLoad(std::function<QCoro::Task<QList<Asset>>()> fetch,
                                                    QList<ActiveCenterFilter> centerFilters, QString failurePrefix)
{
    QPointer<AssetGridDataNotifier> self(this);
    // Not a filtered view: edits made from now on must not be cached under the last filtered
    // view's key, and a filtered load still running no longer owns the screen.
    m_activeLoadKey.reset();
    overtakeRunningLoad();
    // The key is empty for these views and cannot tell two of them apart, so the number does. If
    // load 7 is still waiting when load 8 starts, the reply to 7 is dropped.
    const quint64 generation = ++m_loadGeneration;
    {
        AssetGridState loading = state().next();
        loading.isLoading = true;
        publish(std::move(loading));
    }
    try {
        auto call = fetch();
        const QList<Asset> reply = co_await call;
        if (!self || generation != m_loadGeneration)
            co_return;
        // Only shape chips narrow these views.
        const std::optional<FilterCriteria> shapes = GridCriteria::shapeOnly(centerFilters);
        // Starts from a default state, so no paging position, total or search of the previous view
        // carries over. The base list keeps the full reply, while the shown list may be narrowed
        // by shape.
        AssetGridState next;
        next.baseAssets = reply;
        next.assets = withMissingFlags(shapes ? applyFilterCriteria(reply, *shapes) : reply);
        next.activeCriteria = shapes;
        publish(std::move(next));
    } catch (const std::exception &e) {
        // A late failure of an overtaken load must not replace the newer view with an error.
        if (self && generation == m_loadGeneration) {
            AssetGridState failed;
            failed.error = failurePrefix + errorTextForm(e);
            publish(std::move(failed));
        }
    }
}
