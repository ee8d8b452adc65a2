// The grid's data over the library the engine has open, made as the window's start-up makes it.
#pragma once

#include "features/asset_grid/data/asset_grid_notifier.h"
#include "bridge/wait_for.h"
#include "core/grid/grid_scope.h"
#include "core/providers/app_scope.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"

namespace benchsupport {

inline AssetGridDataNotifier *openGrid(AppScope &scope)
{
    // The library is open, as start-up reports it; the grid asks for nothing before that.
    RuntimeScope::of(scope).bridgeInitializationProvider()->markInitialized();
    quonta::waitFor(RuntimeScope::of(scope).libraryPathProvider()->future());
    auto *grid = new AssetGridDataNotifier(scope, {});
    GridScope::of(scope).setAssetGrid(grid);
    return grid;
}

// No load of any kind is running and the grid holds a result.
inline bool gridSettled(AssetGridDataNotifier &grid)
{
    const AssetGridState &s = grid.state();
    return !s.isLoading && !s.isLoadingMore && s.assets && !grid.inFlightLoadKey();
}

} // namespace benchsupport
