// The grid's data over the library the engine has open, made as the window's start-up makes it.
#pragma once

#include "features/asset_grid/data/asset_grid_notifier.h"
#include "bridge/wait_for.h"
#include "core/composition/app_scope_services.h"
#include "core/grid/grid_scope.h"
#include "core/providers/app_scope.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "event_loop_waits.h"

namespace benchsupport {

// The services that give a scope the engine's grid, as the composition root hands them in.
inline AppScope::Services engineGrid()
{
    AppScope::Services services;
    services.grid.makeAssetGrid = [](AppScope &scope, QObject *owner) { return new AssetGridDataNotifier(scope, {}, owner); };
    return services;
}

// The scope's grid, once start-up has reported the library open (it asks for nothing before).
inline AssetGridDataNotifier *openGrid(AppScope &scope)
{
    RuntimeScope::of(scope).bridgeInitializationProvider()->markInitialized();
    quonta::waitFor(RuntimeScope::of(scope).libraryPathProvider()->future());
    return static_cast<AssetGridDataNotifier *>(GridScope::of(scope).assetGridProvider());
}

// No load of any kind is running and the grid holds a result.
inline bool gridSettled(AssetGridDataNotifier &grid)
{
    const AssetGridState &s = grid.state();
    return !s.isLoading && !s.isLoadingMore && s.assets && !grid.inFlightLoadKey();
}

// The scope's grid with every page of the library loaded; null when a page never came.
inline AssetGridDataNotifier *openWholeGrid(AppScope &scope)
{
    AssetGridDataNotifier *grid = openGrid(scope);
    if (!waitUntil([&] { return gridSettled(*grid); }, 60000))
        return nullptr;
    const qsizetype total = grid->state().totalCount.value_or(0);
    while (grid->state().assets->size() < total) {
        const qsizetype before = grid->state().assets->size();
        quonta::waitFor(grid->loadMorePagedAssets());
        if (!waitUntil([&] { return gridSettled(*grid); }, 60000) || grid->state().assets->size() == before)
            return nullptr;
    }
    return grid;
}

} // namespace benchsupport
