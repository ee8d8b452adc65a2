// The grid notifier's inputs, the build that picks the path the current view loads by, and the
// refresh after edits. Its other jobs each have a file: the decisions, the kept results, the
// filtered load, the smart folder and tag group loads, and the paged window.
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
#include "core/providers/app_scope.h"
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
#include <utility>

using namespace grid_data;

AssetGridDataNotifier::AssetGridDataNotifier(AppScope &scope, Dependencies deps, QObject *parent)
    : AssetGridNotifier(scope, parent), m_deps(std::move(deps))
{
    // The state is published whole; its two flags tell QML only of their own change.
    connect(this, &AssetGridNotifier::stateChanged, this, [this, loadingMore = isLoadingMore(), pageBacked = isPageBacked()]() mutable {
        // The lambda remembers the value each flag had at the last change. The exchange stores the
        // current value and returns the old one, so the signal goes out only when the two differ.
        if (std::exchange(loadingMore, isLoadingMore()) != isLoadingMore())
            emit loadingMoreChanged();
        if (std::exchange(pageBacked, isPageBacked()) != isPageBacked())
            emit pageBackedChanged();
    });
    connectWindowInputs();
    connectLibraryInputs();
    // The library's own providers are new after a switch; the grid follows them.
    connect(&scope, &AppScope::librarySwitched, this, [this] {
        // The window's inputs stay connected through a switch; only those that belong to the
        // library are bound again, before the build that reads them.
        connectLibraryInputs();
        scheduleBuild();
    });
    // The build is queued, so the constructor returns before any load starts.
    scheduleBuild();
}

AssetGridDataNotifier::~AssetGridDataNotifier() = default;

// ---- inputs and build

void AssetGridDataNotifier::connectWindowInputs()
{
    auto &nav = NavigationScope::of(m_scope);
    connect(nav.filterHistoryProvider(), &FilterHistory::changed, this, [this] {
        // A detail view or a graph over the grid does not change what the grid shows.
        if (m_gridEntry != NavigationScope::of(m_scope).filterHistoryProvider()->currentGridState())
            inputChanged(WatchHistory);
    });
    connect(SmartFoldersScope::of(m_scope).activeSmartFolderProvider(), &ActiveSmartFolder::stateChanged, this,
            [this] { inputChanged(WatchSmartFolder); });
    connect(nav.centerFiltersProvider(), &CenterFiltersNotifier::stateChanged, this, [this] { inputChanged(WatchChips); });
    connect(nav.filterProvider(), &CurrentFilterNotifier::stateChanged, this, [this] { inputChanged(WatchFilter); });
    connect(nav.searchQueryProvider(), &SearchQuery::stateChanged, this, [this] { inputChanged(WatchSearch); });
    connect(GridSharedScope::of(m_scope).includeSubfoldersProvider(), &IncludeSubfolders::stateChanged, this,
            [this] { inputChanged(WatchSubfolders); });
    connect(RuntimeScope::of(m_scope).libraryPathSyncProvider(), &DerivedProviderBase::stateChanged, this,
            [this] { inputChanged(WatchPath); });
    connect(RuntimeScope::of(m_scope).bridgeInitializationProvider(), &BridgeInitialization::stateChanged, this,
            [this] { inputChanged(WatchLibraryOpen); });
    connect(RuntimeScope::of(m_scope).libraryPathProvider(), &AsyncProviderBase::stateChanged, this,
            [this] { inputChanged(WatchLibraryOpen); });
}

void AssetGridDataNotifier::connectLibraryInputs()
{
    // This runs again after each library switch. Without dropping the old connections first, a
    // provider that is still the same object would be connected twice.
    m_libraryConnections.disconnectAll();
    CenterControl *control = CenterPanelScope::of(m_scope).centerControlProvider();
    m_libraryConnections.append(
        connect(control, &AsyncProviderBase::stateChanged, this, [this] { inputChanged(WatchControl); }));
    m_libraryConnections.append(connect(FoldersScope::of(m_scope).folderUnlockStateProvider(),
                                        &FolderUnlockState::folderUnlockGenerationChanged, this,
                                        [this] { inputChanged(WatchUnlock); }));
    // A finished check changes flags only, so it goes past inputChanged: no load is made, and it
    // takes effect whatever the last build watched.
    m_libraryConnections.append(connect(AssetsScope::of(m_scope).missingAssetsProvider(), &AsyncProviderBase::stateChanged, this,
                                        [this] { applyMissingFlagsToShownResult(); }));
    // There may be no search scopes provider; enabledSearchColumns allows for that as well.
    if (SearchScopes *scopes = SettingsScope::of(m_scope).searchScopesProvider())
        m_libraryConnections.append(
            connect(scopes, &SearchScopes::stateChanged, this, [this] { inputChanged(WatchScopes); }));
}

void AssetGridDataNotifier::inputChanged(Input input)
{
    // Only inputs that the last build read count. With a smart folder shown, the mask is history,
    // smart folder and chips, 1 + 2 + 4 = 7; search is 32, and 7 & 32 is 0, so a change of the
    // search text starts no build.
    if (m_watched & input)
        scheduleBuild();
}

void AssetGridDataNotifier::rebuild()
{
    scheduleBuild();
}

void AssetGridDataNotifier::scheduleBuild()
{
    // Changes that arrive together (a folder click sets the filter and clears the search) build once.
    if (m_buildQueued)
        return;
    m_buildQueued = true;
    QMetaObject::invokeMethod(this, [this] { build(); }, Qt::QueuedConnection);
}

CenterControlState AssetGridDataNotifier::controlState() const
{
    CenterControl *control = CenterPanelScope::of(m_scope).centerControlProvider();
    control->read();
    return control->current(); // the defaults while it loads
}

bool AssetGridDataNotifier::libraryOpen() const
{
    const RuntimeScope &runtime = RuntimeScope::of(m_scope);
    // Both must hold: the engine bridge is initialized, and the library path is no longer being
    // loaded.
    return runtime.bridgeInitializationProvider()->state() && !runtime.libraryPathProvider()->state().isLoading();
}

QString AssetGridDataNotifier::libraryPath() const
{
    return RuntimeScope::of(m_scope).libraryPathSyncProvider()->state().value_or(QString());
}

int AssetGridDataNotifier::unlockGeneration() const
{
    return FoldersScope::of(m_scope).folderUnlockStateProvider()->folderUnlockGeneration();
}

QStringList AssetGridDataNotifier::enabledSearchColumns() const
{
    SearchScopes *scopes = SettingsScope::of(m_scope).searchScopesProvider();
    // Without a provider the list is empty, and the load key then ends in a bare "||scopes:".
    return scopes ? scopes->enabledColumns() : QStringList();
}

bool AssetGridDataNotifier::includeSubfolders() const
{
    return GridSharedScope::of(m_scope).includeSubfoldersProvider()->state();
}

void AssetGridDataNotifier::build()
{
    // Cleared before anything is read, so an input that changes while the build runs queues
    // another build and is not lost.
    m_buildQueued = false;
    // Asked before the engine has the window's library open, a load would wait for the opening
    // and then be made again under the library's path and stored sort: the grid asks once, when
    // both are known.
    if (!libraryOpen() || CenterPanelScope::of(m_scope).centerControlProvider()->isLoading()) {
        // While waiting, only the two things waited for can start a build. Changes of filter,
        // chips or search need no watching, since the build that follows reads their current
        // values.
        m_watched = WatchLibraryOpen | WatchControl;
        CenterPanelScope::of(m_scope).centerControlProvider()->read();
        // The build can pass here several times while the library opens; the loading state is
        // published only if it is not already shown.
        if (!state().isLoading)
            publish(AssetGridState::loadingValue());
        return;
    }
    auto &nav = NavigationScope::of(m_scope);
    const NavigationState entry = nav.filterHistoryProvider()->currentGridState();
    // Remembered so that the history handler can tell a real change of the grid's entry from a
    // detail view or a graph opened over it.
    m_gridEntry = entry;
    // The mask starts with what each path reads and grows as the build goes on. A path that
    // returns early stays deaf to the inputs it did not use.
    m_watched = WatchHistory | WatchSmartFolder | WatchChips;
    const QList<ActiveCenterFilter> chips = nav.centerFiltersProvider()->state();

    // An active smart folder goes before the tag group and the filter. reloadCurrentView makes the
    // same choices in the same order, so a change here belongs there too.
    if (const auto &folder = SmartFoldersScope::of(m_scope).activeSmartFolderProvider()->state()) {
        publish(AssetGridState::loadingValue());
        runSmartFolderLoad(*folder, {}, chips);
        return;
    }

    m_watched |= WatchControl;
    const CenterControlState control = controlState();
    // A tag group entry whose control does not ask for its assets falls through to the filtered
    // load below.
    if (const auto *group = std::get_if<TagGroupViewState>(&entry); group && control.isTagGroupAssetView) {
        publish(AssetGridState::loadingValue());
        loadTagGroupAssets(group->groupId, chips, control.sortAscending, control.sortField);
        return;
    }

    // Every input read from here on to make the key or the load needs its bit in this mask; a
    // missing one would leave the old result on screen after that input changed.
    m_watched |= WatchFilter | WatchSearch | WatchScopes | WatchSubfolders | WatchUnlock | WatchPath;
    const std::optional<QString> search = nav.searchQueryProvider()->query();
    const bool subfolders = includeSubfolders();
    const int generation = unlockGeneration();
    const QString path = libraryPath();
    // Expanded first, because the paging decision, the key and the load all have to work with the
    // same filter.
    const AssetFilter filter = expandSubfolderFilter(nav.filterProvider()->state(), subfolders);
    const bool paged = canUsePagedAssetGrid(chips, control, filter, false);
    const QString key = withModeAndScopes(assetGridLoadKey({.centerFilters = chips,
                                                            .filter = filter,
                                                            .forceReshuffle = false,
                                                            .includeSubfolders = subfolders,
                                                            .libraryPath = path,
                                                            .searchQuery = search,
                                                            .unlockGeneration = generation}),
                                          paged, enabledSearchColumns());
    // Set before anything is published: cacheActiveState stores the shown state under this key, so
    // a late change would file the new view's result under the old view's name.
    m_activeLoadKey = key;
    if (std::optional<AssetGridState> hit = m_kept.result(key)) {
        // A load for the view just left may still be running. Without this, its reply could
        // replace the kept result about to be shown.
        overtakeRunningLoad();
        publish(std::move(*hit));
        return;
    }
    // Nothing is kept for this view, so the previous view's assets leave the screen before the
    // load starts.
    publish(AssetGridState::loadingValue());
    loadFilteredAssets(chips, filter, path, search,
                       {.forceReshuffle = false, .includeSubfolders = subfolders, .unlockGeneration = generation});
}

// ---- refresh

bool AssetGridDataNotifier::deferRefresh()
{
    // With a load running, the refresh is only noted, and finishFilteredLoad starts it when that
    // load ends. The note is a flag and not a count, so ten edits during one load lead to a single
    // refresh. Returns false when nothing is running and the caller can go ahead.
    if (!m_inFlightLoadKey)
        return false;
    m_refreshPending = true;
    return true;
}

bool AssetGridDataNotifier::insertImportedAssets(const QStringList &ids)
{
    // Only a paged result starts with the newest assets (date added, newest first) whatever
    // its filter; a window that begins further down, or a burst that outgrows one page, reloads.
    const AssetGridState &s = state();
    // The size limit is strict: with a page size of 100, 99 imports are put in front and 100 cause
    // a reload. A load or paging step under way also rules this out, since its reply would change
    // the same window.
    if (!s.isPageBacked || s.pagedWindowStart != 0 || s.isLoading || s.isLoadingMore || !s.assets || !s.totalCount
        || !m_activeLoadKey || m_inFlightLoadKey || ids.size() >= m_capacity.pageSize)
        return false;
    // Not awaited, so true means that the insertion has started. If its fetch fails,
    // prependNewestAssets falls back to a refresh by itself.
    prependNewestAssets(int(ids.size()));
    return true;
}

QCoro::Task<void> AssetGridDataNotifier::prependNewestAssets(int count)
{
    // The newest `count` assets of the view's own filter and search: imports it does not show
    // never come back, and what it shows keeps its place below the new ones.
    QPointer<AssetGridDataNotifier> self(this);
    // A copy of the key, to be compared after the wait; the user may have moved to another view by
    // then.
    const std::optional<QString> requestKey = m_activeLoadKey;
    try {
        auto fetch = fetchPage(pagingQuery(), count, 0);
        const AssetGridPage page = co_await fetch;
        // The notifier may have been destroyed during the wait, so `self` is tested before any
        // member is read. A reply for a view that is no longer active is dropped.
        if (!self || m_activeLoadKey != requestKey)
            co_return;
        // The state is taken after the wait and not before it, so that changes made in the
        // meantime are not overwritten.
        AssetGridState next = state().next();
        // The same view may have been reloaded or scrolled to a later window during the wait. New
        // assets belong in front only while the window still starts at the first asset.
        if (!next.isPageBacked || next.pagedWindowStart != 0 || !next.assets)
            co_return;
        // Assets already in the window are left out, so an import that a reload has brought in
        // meanwhile does not appear twice.
        const QList<Asset> fresh = withMissingFlags(unseenAssets(*next.assets, page.assets));
        // The total can change even when no new asset came back, and is then published on its own.
        if (!fresh.isEmpty() || next.totalCount != page.totalCount) {
            putInFront(next, fresh, 0, m_capacity, page.totalCount);
            publish(std::move(next));
            cacheActiveState();
        }
    } catch (const std::exception &e) {
        qCWarning(lcGrid).noquote() << "[Grid] Failed to load the imported assets: " + errorTextForm(e);
        // The insertion could not be made, so the whole view is loaded again, provided the
        // notifier still exists.
        if (self)
            refreshAssets();
    }
}

void AssetGridDataNotifier::reload()
{
    AssetGridNotifier::reload();
    reloadCurrentView();
}

// Takes the path build() would take, but neither looks for a kept result nor publishes the loading
// state itself, so it asks for the assets again even when the view has a kept copy. Awaiting it
// waits for the load of the chosen path.
QCoro::Task<void> AssetGridDataNotifier::reloadCurrentView()
{
    if (const auto &folder = SmartFoldersScope::of(m_scope).activeSmartFolderProvider()->state()) {
        auto load = runSmartFolderLoad(*folder, {}, NavigationScope::of(m_scope).centerFiltersProvider()->state());
        co_await load;
        co_return;
    }
    auto &nav = NavigationScope::of(m_scope);
    const QList<ActiveCenterFilter> chips = nav.centerFiltersProvider()->state();
    const CenterControlState control = controlState();
    const NavigationState entry = nav.filterHistoryProvider()->currentGridState();
    if (const auto *group = std::get_if<TagGroupViewState>(&entry); group && control.isTagGroupAssetView) {
        auto load = loadTagGroupAssets(group->groupId, chips, control.sortAscending, control.sortField);
        co_await load;
        co_return;
    }
    const AssetFilter filter = nav.filterProvider()->state();
    // Only a reload of the Random view asks for a reshuffle.
    auto load = loadFilteredAssets(chips, filter, libraryPath(), nav.searchQueryProvider()->query(),
                                   {.forceReshuffle = filter.is<AssetFilter_Random>(),
                                    .includeSubfolders = includeSubfolders(),
                                    .unlockGeneration = unlockGeneration()});
    co_await load;
}

void AssetGridDataNotifier::reshuffleRandomAssets()
{
    // The old order goes first, so that the load below cannot find it.
    m_kept.dropRandomOrder();
    CenterPanelScope::of(m_scope).centerControlProvider()->reshuffle();
    auto &nav = NavigationScope::of(m_scope);
    // Goes straight to the filtered load without passing through build(), and without search text
    // or subfolders.
    loadFilteredAssets(nav.centerFiltersProvider()->state(), nav.filterProvider()->state(), libraryPath(), std::nullopt,
                       {.forceReshuffle = true, .includeSubfolders = false, .unlockGeneration = 0});
}

// The id is taken by value because the coroutine still needs it after the wait, when a caller's
// string may be gone.
QCoro::Task<void> AssetGridDataNotifier::refreshAndResyncSelected(QString assetId)
{
    QPointer<AssetGridDataNotifier> self(this);
    // The sidebar lists and folder counts are marked stale before the reload is awaited, so they
    // do not depend on how it ends.
    FilterListsScope::of(m_scope).mainFiltersProvider()->invalidate();
    FoldersScope::of(m_scope).foldersWithCountsProvider()->invalidate();
    FilterListsScope::of(m_scope).tagFiltersProvider()->invalidate();
    // The same path a refresh takes, with the view's own flags, so the view keeps its assets.
    auto load = reloadCurrentView();
    co_await load;
    if (!self)
        co_return;
    // Selects the freshly loaded copy, so the selection shows the edited values. If the asset is
    // no longer among the loaded ones, the selection is not touched.
    if (const std::optional<Asset> fresh = loadedAsset(assetId))
        SelectionScope::of(m_scope).selectedAssetProvider()->selectAsset(*fresh);
}
