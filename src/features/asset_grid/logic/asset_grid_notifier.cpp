/*
 * Turns the window's and the open library's inputs into the state the grid shows. An input change
 * queues one build, which picks a smart folder, tag group or filtered load; that load publishes
 * its progress and then its result or error. Loads are coroutines, so after a wait they check that
 * the notifier still lives and that nothing overtook them: whole loads compare a generation
 * number, page requests the active load key. Filtered results are kept in memory under a key made
 * of their inputs and are shown from there when the same view returns. Paged results hold a window
 * of the whole result, which later requests extend at either end or replace.
 */
#include "asset_grid_notifier.h"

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
#include "grid_criteria.h"
#include "grid_shared.h"

#include <QElapsedTimer>
#include <QSet>

namespace {

// In pixels above the viewport. The comparison in previousPageDue is strict, so 1799 asks for the
// page before and 1800 does not.
constexpr double kPreviousPageDistance = 1800.0;

template<class... T>
bool isOneOf(const AssetFilter &filter)
{
    return (filter.is<T>() || ...);
}

// These filters restrict nothing that a chip's own query would lose. For them fullModeAssets may
// replace the filter by one chip's query; for another filter that would drop the view's own
// restriction.
bool isWholeLibrary(const AssetFilter &filter)
{
    return isOneOf<AssetFilter_All, AssetFilter_AllTags>(filter);
}

QStringList idsOf(const QList<Asset> &assets)
{
    QStringList ids;
    ids.reserve(assets.size());
    for (const Asset &a : assets)
        ids.append(a.id);
    return ids;
}

QSet<QString> idSetOf(const QList<Asset> &assets)
{
    QSet<QString> ids;
    ids.reserve(assets.size());
    for (const Asset &a : assets)
        ids.insert(a.id);
    return ids;
}

void appendTo(QStringList &into, const std::optional<QStringList> &list)
{
    if (list)
        into.append(*list);
}

// A custom-property value of the type the condition needs, or a failure that names the key.
template<class T>
std::optional<T> typedValue(const QVariantMap &data, const QString &key, QMetaType::Type type)
{
    // A missing key and a null value both mean that the condition leaves this bound open. A
    // present value is compared by exact type and not converted: with Double asked for, 5.0 passes
    // while an int 5 throws.
    if (!data.contains(key) || data.value(key).isNull())
        return std::nullopt;
    const QVariant v = data.value(key);
    if (v.typeId() != type)
        throw ArgumentError(QStringLiteral("The custom filter value \"%1\" has the wrong type").arg(key));
    return v.value<T>();
}

} // namespace

AssetGridDataNotifier::AssetGridDataNotifier(AppScope &scope, Dependencies deps, QObject *parent)
    : AssetGridNotifier(scope, parent), m_deps(std::move(deps))
{
    // Window providers are connected once for the notifier's lifetime, library providers again
    // after each switch. That is why the two sets have separate functions and only the second is
    // kept in a connection list.
    connectWindowInputs();
    connectLibraryInputs();
    // The library's own providers are new after a switch; the grid follows them.
    connect(&scope, &AppScope::librarySwitched, this, [this] {
        connectLibraryInputs();
        scheduleBuild();
    });
    // The first build is queued like the later ones, so it runs from the event loop once the
    // constructor has returned.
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
    // Has to come first: otherwise a second call would leave the previous library's providers
    // connected, and their signals would still cause builds here.
    m_libraryConnections.disconnectAll();
    CenterControl *control = CenterPanelScope::of(m_scope).centerControlProvider();
    m_libraryConnections.append(
        connect(control, &AsyncProviderBase::stateChanged, this, [this] { inputChanged(WatchControl); }));
    m_libraryConnections.append(connect(FoldersScope::of(m_scope).folderUnlockStateProvider(),
                                        &FolderUnlockState::folderUnlockGenerationChanged, this,
                                        [this] { inputChanged(WatchUnlock); }));
    // The one library input that does not go through inputChanged. A new missing check changes
    // flags but not which assets belong to the view, so the shown result is patched and no query
    // is made.
    m_libraryConnections.append(connect(AssetsScope::of(m_scope).missingAssetsProvider(), &AsyncProviderBase::stateChanged, this,
                                        [this] { applyMissingFlagsToShownResult(); }));
    // The provider can be null, in which case there is nothing to watch and enabledSearchColumns
    // gives an empty list.
    if (SearchScopes *scopes = SettingsScope::of(m_scope).searchScopesProvider())
        m_libraryConnections.append(
            connect(scopes, &SearchScopes::stateChanged, this, [this] { inputChanged(WatchScopes); }));
}

void AssetGridDataNotifier::inputChanged(Input input)
{
    // m_watched holds the inputs that the last build depended on. While a smart folder is shown it
    // has the bits for history, smart folder and chips, so a changed search text causes no build;
    // the next filtered build reads the text as it stands then.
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

// Gives the settings without waiting for them. build() checks isLoading first, so a sort or layout
// choice there is not made on defaults.
CenterControlState AssetGridDataNotifier::controlState() const
{
    CenterControl *control = CenterPanelScope::of(m_scope).centerControlProvider();
    control->read();
    return control->current(); // the defaults while it loads
}

bool AssetGridDataNotifier::libraryOpen() const
{
    const RuntimeScope &runtime = RuntimeScope::of(m_scope);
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
    return scopes ? scopes->enabledColumns() : QStringList();
}

bool AssetGridDataNotifier::includeSubfolders() const
{
    return GridSharedScope::of(m_scope).includeSubfoldersProvider()->state();
}

void AssetGridDataNotifier::build()
{
    // Cleared before the inputs are read, so a change that arrives while this build runs can queue
    // another one. Cleared at the end, such a change would be lost.
    m_buildQueued = false;
    // Asked before the engine has the window's library open, a load would wait for the opening
    // and then be made again under the library's path and stored sort: the grid asks once, when
    // both are known.
    if (!libraryOpen() || CenterPanelScope::of(m_scope).centerControlProvider()->isLoading()) {
        // While waiting, only the two conditions of this wait can restart the build. Changes to
        // the filter, search or chips need no watching yet, since the build that follows reads
        // them afresh.
        m_watched = WatchLibraryOpen | WatchControl;
        CenterPanelScope::of(m_scope).centerControlProvider()->read();
        // A grid that already shows progress is left alone, so repeated builds during the opening
        // publish nothing new.
        if (!state().isLoading)
            publish(AssetGridState::loadingValue());
        return;
    }
    auto &nav = NavigationScope::of(m_scope);
    const NavigationState entry = nav.filterHistoryProvider()->currentGridState();
    // Kept for the history connection, which compares it with the current grid entry and so
    // ignores history changes that leave the grid's own entry as it was.
    m_gridEntry = entry;
    // The watched set starts small and grows as the branches below read more inputs. A branch that
    // starts to depend on another input must add its bit before it returns, or the view will not
    // follow that input.
    m_watched = WatchHistory | WatchSmartFolder | WatchChips;
    const QList<ActiveCenterFilter> chips = nav.centerFiltersProvider()->state();

    // An active smart folder wins over whatever the navigation history says. The empty query list
    // is no gap: with a folder given, runSmartFolderLoad builds the queries itself. The returned
    // task is dropped here and the coroutine reports through publish().
    if (const auto &folder = SmartFoldersScope::of(m_scope).activeSmartFolderProvider()->state()) {
        publish(AssetGridState::loadingValue());
        runSmartFolderLoad(*folder, {}, chips);
        return;
    }

    // From here on the sort and the layout matter. A tag group entry takes its own load only while
    // the control asks for the group's asset view; otherwise it falls through to the filtered
    // load.
    m_watched |= WatchControl;
    const CenterControlState control = controlState();
    if (const auto *group = std::get_if<TagGroupViewState>(&entry); group && control.isTagGroupAssetView) {
        publish(AssetGridState::loadingValue());
        loadTagGroupAssets(group->groupId, chips, control.sortAscending, control.sortField);
        return;
    }

    m_watched |= WatchFilter | WatchSearch | WatchScopes | WatchSubfolders | WatchUnlock | WatchPath;
    const std::optional<QString> search = nav.searchQueryProvider()->query();
    const bool subfolders = includeSubfolders();
    const int generation = unlockGeneration();
    const QString path = libraryPath();
    const AssetFilter filter = expandSubfolderFilter(nav.filterProvider()->state(), subfolders);
    const bool paged = canUsePagedAssetGrid(chips, control, filter, false);
    // Must come out the same as the key that loadFilteredAssets builds, or the lookup below would
    // not find what that load stored. The filter is already expanded here and expanded again
    // there, which changes nothing, because a ByFolders filter is not a ByFolderId filter.
    const QString key = withModeAndScopes(assetGridLoadKey({.centerFilters = chips,
                                                            .filter = filter,
                                                            .forceReshuffle = false,
                                                            .includeSubfolders = subfolders,
                                                            .libraryPath = path,
                                                            .searchQuery = search,
                                                            .unlockGeneration = generation}),
                                          paged, enabledSearchColumns());
    m_activeLoadKey = key;
    if (const AssetGridState *cached = m_memoryCache.get(key)) {
        AssetGridState hit = *cached;
        hit.isLoading = false;
        // A load of another view may still be running. Raising the generation before the kept
        // result is published keeps that load's late reply from replacing it.
        overtakeRunningLoad();
        publish(std::move(hit));
        return;
    }
    publish(AssetGridState::loadingValue());
    loadFilteredAssets(chips, filter, path, search,
                       {.forceReshuffle = false, .includeSubfolders = subfolders, .unlockGeneration = generation});
}

// ---- decisions

bool AssetGridDataNotifier::canUsePagedAssetGrid(const QList<ActiveCenterFilter> &centerFilters,
                                                 const CenterControlState &control, const AssetFilter &filter,
                                                 bool forceReshuffle)
{
    // A search text never decides: the engine pages a search like the filter alone. Chips do,
    // since some of their criteria are applied here to the whole result.
    if (!control.sortField.is(StandardSortField::dateAdded) || control.sortAscending)
        return false;
    // The chips condition is also what lets the paged branch of loadFilteredAssets skip the
    // criteria and use the page as both shown and base assets.
    if (forceReshuffle || !centerFilters.isEmpty())
        return false;
    // A folder filter pages when it is a plain union of folders. expandSubfolderFilter builds
    // exactly that form, so a folder shown with its sub-folders can still be paged.
    if (const auto *folders = filter.as<AssetFilter_ByFolders>())
        return folders->all.isEmpty() && folders->exclude.isEmpty();
    // A filter not named here is loaded whole, the random order among them: its order is kept in
    // m_randomOrderCache, which needs the complete list.
    return isOneOf<AssetFilter_All, AssetFilter_AllTags, AssetFilter_Images, AssetFilter_Videos, AssetFilter_Audios,
                   AssetFilter_Documents, AssetFilter_Sources, AssetFilter_RawPhotos, AssetFilter_Fonts,
                   AssetFilter_Model3d, AssetFilter_Others, AssetFilter_Uncategorized, AssetFilter_Untagged,
                   AssetFilter_Trash, AssetFilter_ByFolderId, AssetFilter_ByTagId>(filter);
}

// Replaces a folder by the union of itself and its descendants. With A holding B and B holding C,
// a filter on A becomes the folders A, B, C. The filter comes back unchanged when sub-folders are
// off, it is not a single folder, the tree is not loaded yet or the folder is not in it.
AssetFilter AssetGridDataNotifier::expandSubfolderFilter(const AssetFilter &filter, bool includeSubfolders) const
{
    const auto *byId = filter.as<AssetFilter_ByFolderId>();
    if (!includeSubfolders || !byId)
        return filter;
    const auto *tree = FoldersScope::of(m_scope).foldersWithCountsProvider()->peek().valueOrNull();
    if (!tree)
        return filter;
    const FolderWithCount *node = FolderWithCount::findInTree(*tree, byId->field0);
    if (!node)
        return filter;
    QStringList ids;
    // A std::function rather than a plain lambda, since it has to call itself by name for the
    // children. The order is parent before children, which keeps the id list, and with it the load
    // key, stable for the same tree.
    const std::function<void(const FolderWithCount &)> collect = [&](const FolderWithCount &n) {
        ids.append(n.id);
        for (const FolderWithCount &child : n.children)
            collect(child);
    };
    collect(*node);
    // A folder without children keeps its single-folder filter, so it has the same filter whether
    // sub-folders are included or not.
    if (ids.size() == 1)
        return filter;
    return AssetFilter::byFolders(ids, {}, {});
}

// Gives the queries from the outermost ancestor down to the folder itself. For Root > Mid > Leaf
// the walk upwards collects Mid, Root; the reversed loop then gives Root, Mid, and Leaf is added
// last. Without a parent, or with an empty list, the result is the folder's own query alone.
QList<SmartFolderQuery> AssetGridDataNotifier::buildAncestorQueries(const SmartFolder &folder,
                                                                    const QList<SmartFolder> &all)
{
    QList<SmartFolderQuery> queries;
    if (folder.parentId && !all.isEmpty()) {
        QHash<QString, const SmartFolder *> byId;
        for (const SmartFolder &f : all)
            byId.insert(f.id, &f);
        // Starts with the folder itself so that a cycle ends the walk. If A names B as its parent
        // and B names A, B is collected, A is already visited, and the result is B, A.
        QSet<QString> visited{folder.id};
        QList<const SmartFolder *> ancestors;
        std::optional<QString> parent = folder.parentId;
        while (parent && !visited.contains(*parent)) {
            visited.insert(*parent);
            const SmartFolder *found = byId.value(*parent);
            // A parent id that is not in the list ends the chain; the ancestors found up to there
            // still count.
            if (!found)
                break;
            ancestors.append(found);
            parent = found->parentId;
        }
        for (auto it = ancestors.crbegin(); it != ancestors.crend(); ++it)
            queries.append((*it)->query);
    }
    queries.append(folder.query);
    return queries;
}

// The sort name handed to the engine: the id for a custom property, the enum's name for a standard
// field. Random has no field to sort by and gives no name.
std::optional<QString> AssetGridDataNotifier::tagGroupSortName(const SortField &field)
{
    if (const auto *custom = field.asCustom())
        return custom->id;
    if (field.is(StandardSortField::random))
        return std::nullopt;
    return valueName(field.asStandard()->field);
}

// Turns the custom-property chips into engine conditions and skips the other chips. A value of the
// wrong type throws; the tag group load calls this inside its fetch, so the exception arises
// within the try block of runViewLoad.
std::optional<QList<CustomPropertyFilter>> AssetGridDataNotifier::tagGroupConditions(
    const QList<ActiveCenterFilter> &centerFilters)
{
    static const QString prefix = QStringLiteral("custom_");
    QList<CustomPropertyFilter> conditions;
    for (const ActiveCenterFilter &chip : centerFilters) {
        if (!chip.type.startsWith(prefix))
            continue;
        CustomPropertyFilter c;
        // What follows the prefix is the property's id: "custom_rating" gives "rating". A chip
        // without a field type is read as text.
        c.propertyId = chip.type.mid(prefix.size());
        c.propertyType = chip.customFieldType.value_or(QStringLiteral("text"));
        const QVariantMap data = chip.customCriteria.value_or(QVariantMap());
        if (c.propertyType == QLatin1String("text")) {
            c.query = typedValue<QString>(data, QStringLiteral("query"), QMetaType::QString);
            c.matchMode = typedValue<QString>(data, QStringLiteral("matchMode"), QMetaType::QString);
        } else if (c.propertyType == QLatin1String("number")) {
            c.min = typedValue<double>(data, QStringLiteral("min"), QMetaType::Double);
            c.max = typedValue<double>(data, QStringLiteral("max"), QMetaType::Double);
        } else if (c.propertyType == QLatin1String("date")) {
            c.startDate = typedValue<QString>(data, QStringLiteral("startDate"), QMetaType::QString);
            c.endDate = typedValue<QString>(data, QStringLiteral("endDate"), QMetaType::QString);
        } else if (c.propertyType == QLatin1String("boolean")) {
            c.value = typedValue<bool>(data, QStringLiteral("value"), QMetaType::Bool);
        } else if (c.propertyType == QLatin1String("select")) {
            // Unlike the other types, a value that is not a list does not throw. The condition is
            // then added without selected values.
            const QVariant selected = data.value(QStringLiteral("selectedValues"));
            if (selected.typeId() == QMetaType::QVariantList || selected.typeId() == QMetaType::QStringList)
                c.selectedValues = selected.toStringList();
        }
        conditions.append(c);
    }
    // No custom chips is reported as no conditions at all, not as an empty list.
    if (conditions.isEmpty())
        return std::nullopt;
    return conditions;
}

// ---- shared load steps

QList<Asset> AssetGridDataNotifier::withMissingFlags(QList<Asset> assets) const
{
    // What the last check found; the check itself is started by others (after the first frame
    // at start-up, on imports, on Refresh), never by a page load.
    const auto &missing = AssetsScope::of(m_scope).missingAssetsProvider()->peek();
    if (!missing.hasValue() || missing.value().isEmpty())
        return assets;
    const QSet<QString> &ids = missing.value();
    // Flags are set both ways: with only x in the set, x becomes missing and a y that was marked
    // before is cleared. An asset whose flag already fits is not replaced.
    for (Asset &a : assets) {
        const bool isMissing = ids.contains(a.id);
        if (a.isMissing != isMissing)
            a = a.withIsMissing(isMissing);
    }
    return assets;
}

// Patches the published result in place of a reload. The base assets are patched too, because a
// later filtering of the random view starts from them and would bring old flags back.
void AssetGridDataNotifier::applyMissingFlagsToShownResult()
{
    if (!state().assets)
        return;
    AssetGridState next = state().next();
    next.assets = withMissingFlags(*next.assets);
    if (next.baseAssets)
        next.baseAssets = withMissingFlags(*next.baseAssets);
    // A check that found nothing new must not publish, or the view would update for an unchanged
    // result.
    if (next.assets == state().assets && next.baseAssets == state().baseAssets)
        return;
    publish(std::move(next));
    cacheActiveState();
}

void AssetGridDataNotifier::cacheFilteredState(const QString &key, const AssetGridState &state)
{
    // Failures and states without a result are not kept, so coming back to such a view loads it
    // again instead of showing the old error.
    if (state.error || !state.assets)
        return;
    AssetGridState stored = state;
    // A state can be stored while a reload of it runs. Kept with the flag set, it would later
    // appear as a load that nobody finishes.
    stored.isLoading = false;
    m_memoryCache.put(key, std::move(stored));
}

void AssetGridDataNotifier::cacheActiveState()
{
    // Smart folder and tag group views clear the active key, so their states are not kept and
    // cannot end up under a filtered view's key.
    if (m_activeLoadKey)
        cacheFilteredState(*m_activeLoadKey, state());
}

// The entry of the view on screen stays because its state is kept current by cacheActiveState.
// Without an active key no entry belongs to the screen, and the whole cache goes.
void AssetGridDataNotifier::dropInactiveCachedStates()
{
    if (!m_activeLoadKey) {
        m_memoryCache.clear();
        return;
    }
    const QString active = *m_activeLoadKey;
    m_memoryCache.removeWhere([&](const QString &key) { return key != active; });
}

void AssetGridDataNotifier::dropKeptResults()
{
    m_memoryCache.clear();
    // The random order lives outside the keyed cache. Dropping it makes the next random load ask
    // the engine for a new list.
    m_randomOrderCache.reset();
}

// The kept random order is served without asking the engine, so an edit has to be made there as
// well; otherwise the next random load would show the asset as it was before.
void AssetGridDataNotifier::editKeptAsset(const QString &assetId, const std::function<Asset(const Asset &)> &transform)
{
    if (!m_randomOrderCache)
        return;
    for (Asset &a : *m_randomOrderCache) {
        if (a.id == assetId) {
            qCDebug(lcGrid).noquote() << "🎲 [Grid] Updating random cache for " + assetId;
            a = transform(a);
        }
    }
}

void AssetGridDataNotifier::overtakeRunningLoad()
{
    // The running load's reply will be dropped; a later load of its view must not wait for it.
    ++m_loadGeneration;
    if (m_inFlightLoadKey)
        finishFilteredLoad(*m_inFlightLoadKey);
}

void AssetGridDataNotifier::finishFilteredLoad(const QString &key)
{
    // A load clears only its own mark. If A is running and B starts, the mark becomes B; when A
    // ends, the keys differ and B's mark, as well as a waiting refresh, stays until B is finished.
    if (m_inFlightLoadKey != key)
        return;
    // The argument can be a reference to this very member, as in overtakeRunningLoad, so the key
    // must not be read after the reset.
    m_inFlightLoadKey.reset();
    if (!m_refreshPending)
        return;
    m_refreshPending = false;
    QPointer<AssetGridDataNotifier> self(this);
    // Queued so that the refresh starts after the finishing load has unwound. However many
    // refreshes were put off during the load, one is made.
    QMetaObject::invokeMethod(this, [self] {
        if (self)
            self->refreshAssets();
    }, Qt::QueuedConnection);
}

// ---- filtered load

QCoro::Task<void> AssetGridDataNotifier::loadFilteredAssets(QList<ActiveCenterFilter> centerFilters, AssetFilter filter,
                                                           QString libraryPath, std::optional<QString> searchQuery,
                                                           FilteredLoadOptions options)
{
    // The notifier can be destroyed while a reply is awaited. After a co_await, members may be
    // touched only once this pointer has been tested, which is why it stands first in the
    // conditions below. The parameters are values for the same reason: references could dangle by
    // then.
    QPointer<AssetGridDataNotifier> self(this);
    const AssetFilter expanded = expandSubfolderFilter(filter, options.includeSubfolders);
    const bool paged = canUsePagedAssetGrid(centerFilters, controlState(), expanded, options.forceReshuffle);
    const QStringList columns = enabledSearchColumns();
    const QString key = withModeAndScopes(assetGridLoadKey({.centerFilters = centerFilters,
                                                            .filter = expanded,
                                                            .forceReshuffle = options.forceReshuffle,
                                                            .includeSubfolders = options.includeSubfolders,
                                                            .libraryPath = libraryPath,
                                                            .searchQuery = searchQuery,
                                                            .unlockGeneration = options.unlockGeneration}),
                                          paged, columns);
    // The same view is already being loaded with the same inputs, and its reply will serve both.
    // overtakeRunningLoad clears the mark, so a load whose reply will be dropped does not hold up
    // a new one here.
    if (m_inFlightLoadKey == key) {
        qCDebug(lcGrid) << "[Grid] Skipping duplicate in-flight asset load";
        co_return;
    }
    m_inFlightLoadKey = key;
    m_activeLoadKey = key;
    const AssetGridState current = state();
    // When the random view is already shown with the same search, a change of chips should not
    // reorder it. The chips are then applied again to the base assets, without a query. A forced
    // reshuffle bypasses this.
    const bool stableRandom = !options.forceReshuffle && expanded.is<AssetFilter_Random>() && current.filter
                              && current.filter->is<AssetFilter_Random>() && current.searchQuery == searchQuery
                              && current.baseAssets;
    // Taken after the early return above, so a skipped duplicate does not invalidate the running
    // load it relies on.
    const quint64 generation = ++m_loadGeneration;
    {
        AssetGridState loading = current.next();
        loading.isLoading = true;
        loading.filter = expanded;
        if (searchQuery)
            loading.searchQuery = searchQuery;
        publish(std::move(loading));
    }

    try {
        if (stableRandom) {
            qCDebug(lcGrid) << "🎲 [Grid] Stable Random: Re-applying criteria to current set";
            const FilterCriteria criteria = GridCriteria::build(centerFilters, m_scope);
            // This branch waits for nothing, so no other load can come between and the generation
            // needs no check. The base assets stay unfiltered, which lets a removed chip bring its
            // assets back.
            AssetGridState next = state().next();
            next.assets = withMissingFlags(applyFilterCriteria(*next.baseAssets, criteria));
            next.activeCriteria = criteria;
            next.isLoading = false;
            publish(std::move(next));
        } else if (paged) {
            auto fetch = fetchPage({.filter = expanded, .searchQuery = searchQuery, .searchColumns = columns},
                                   m_capacity.pageSize, 0);
            const AssetGridPage page = co_await fetch;
            if (self && generation == m_loadGeneration) {
                AssetGridState next;
                next.assets = withMissingFlags(page.assets);
                next.baseAssets = next.assets;
                next.filter = expanded;
                next.searchQuery = searchQuery;
                // Kept with the result so that later pages ask with the same columns, even if the
                // search settings have changed since.
                next.searchColumns = columns;
                // This flag lets loadAdjacentPage and insertImportedAssets work on the result. The
                // total is the engine's count for the whole result: with 200 assets loaded of
                // 5000, more pages follow.
                next.isPageBacked = true;
                next.totalCount = page.totalCount;
                publish(next);
                cacheFilteredState(key, next);
            }
        } else {
            // Built before the wait, so the queries and the final filtering go by the same chips.
            const FilterCriteria criteria = GridCriteria::build(centerFilters, m_scope);
            auto full = fullModeAssets(centerFilters, expanded, searchQuery, generation, criteria);
            const QList<Asset> base = co_await full;
            if (self && generation == m_loadGeneration) {
                AssetGridState next;
                next.assets = withMissingFlags(applyFilterCriteria(base, criteria));
                // The reply before the criteria. The total below counts what is left after them,
                // since this result is complete and has no further pages.
                next.baseAssets = base;
                next.activeCriteria = criteria;
                next.filter = expanded;
                next.searchQuery = searchQuery;
                next.totalCount = next.assets->size();
                publish(next);
                cacheFilteredState(key, next);
            }
        }
    } catch (const std::exception &e) {
        // The failure of an overtaken load is dropped like its result; the view it belonged to is
        // no longer the one being loaded.
        if (self && generation == m_loadGeneration) {
            AssetGridState failed = state().next();
            failed.error = QStringLiteral("Failed to load assets: ") + errorTextForm(e);
            failed.isLoading = false;
            publish(std::move(failed));
        }
    }
    // Reached after success, failure and overtaking alike, so the in-flight mark cannot outlive
    // its load. An overtaken load changes nothing here unless the mark still carries its key.
    if (self)
        self->finishFilteredLoad(key);
}

// Loads the complete result. For a whole-library filter one kind of chip becomes the main query;
// favorite, reaction and color chips left over are asked for in side queries, whose ids then
// remove assets from the main result. The order therefore stays that of the main query. The caller
// applies the criteria to what is returned.
QCoro::Task<QList<Asset>> AssetGridDataNotifier::fullModeAssets(QList<ActiveCenterFilter> chips, AssetFilter filter,
                                                                std::optional<QString> searchQuery, quint64 generation,
                                                                FilterCriteria criteria)
{
    QPointer<AssetGridDataNotifier> self(this);
    const auto overtaken = [&] { return !self || generation != m_loadGeneration; };

    std::optional<ActiveCenterFilter> favorite;
    QString reactionOperator = QStringLiteral("contains");
    bool reactionOperatorSet = false;
    QStringList reactionValues;
    QStringList colors;
    QString colorMode = QStringLiteral("any");
    std::optional<int> tolerance;
    // Several chips of one kind are combined as follows: the first favorite chip counts, the first
    // reaction chip sets the operator, and reactions and colors of later chips are added. The last
    // chip with a color list sets the mode and the tolerance.
    for (const ActiveCenterFilter &chip : chips) {
        if (!favorite && (chip.type == QLatin1String("favorite") || chip.type == QLatin1String("Favorite")))
            favorite = chip;
        if (chip.type == QLatin1String("reaction")) {
            if (!reactionOperatorSet && chip.mode)
                reactionOperator = *chip.mode;
            // Set even when the first chip names no mode, so "contains" stays and a later chip
            // cannot change it.
            reactionOperatorSet = true;
            // The older text form is a comma list. Empty parts are skipped, so "a,,b" gives a and
            // b.
            const QStringList values = chip.reactions ? *chip.reactions : chip.value.split(QLatin1Char(','));
            for (const QString &v : values)
                if (!v.isEmpty())
                    reactionValues.append(v);
        }
        if (chip.type == QLatin1String("color")) {
            if (chip.colors && !chip.colors->isEmpty()) {
                colors.append(*chip.colors);
                colorMode = chip.mode.value_or(QStringLiteral("any"));
                tolerance = chip.tolerance;
            } else if (chip.value.startsWith(QLatin1Char('#'))) {
                colors.append(chip.value);
            }
        }
    }
    // A favorite chip with another value asks for the assets that are not favorites. That cannot
    // be the main query here and is done by removal further down.
    const bool favoriteWanted = favorite && favorite->value.toLower() == QLatin1String("true");
    const auto colorFilter = [&] {
        const ColorFilterMode mode = colorMode == QLatin1String("all")       ? ColorFilterMode::all
                                     : colorMode == QLatin1String("exclude") ? ColorFilterMode::exclude
                                                                             : ColorFilterMode::any;
        // A negative tolerance would become a huge number as an unsigned value, so -5 is sent as
        // 0. No tolerance stays unset.
        return AssetFilter::byColors(colors, mode,
                                     tolerance ? std::optional<quint32>(quint32(std::max(*tolerance, 0))) : std::nullopt);
    };

    AssetFilter query = filter;
    bool favoriteDone = !favorite, reactionsDone = reactionValues.isEmpty(), colorsDone = colors.isEmpty();
    // The order decides which chip becomes the main query: favorite, then colors, then reactions,
    // then tags or folders. With a favorite and a color chip the engine lists the favorites, and
    // the colors follow as a side query because colorsDone is still false.
    if (isWholeLibrary(filter)) {
        if (favoriteWanted) {
            query = AssetFilter::favorites();
            favoriteDone = true;
        } else if (!colors.isEmpty()) {
            query = colorFilter();
            colorsDone = true;
        } else if (!reactionValues.isEmpty()
                   && (reactionOperator == QLatin1String("contains") || reactionOperator == QLatin1String("is_not_empty"))) {
            reactionsDone = true;
            if (reactionValues.contains(QLatin1String("any")) || reactionOperator == QLatin1String("is_not_empty"))
                query = AssetFilter::anyReaction();
            else if (!reactionValues.contains(QLatin1String("none")))
                query = AssetFilter::byReactions(reactionValues);
        } else if (criteria.anyTags.isEmpty() && criteria.allTags.isEmpty() && criteria.excludeTags.isEmpty()) {
            // Folders become the query when no tags are asked for. With tags present the tag query
            // goes first, and the folder criteria are left to the caller's filtering.
            if (!criteria.anyFolderIds.isEmpty() || !criteria.allFolderIds.isEmpty() || !criteria.excludeFolderIds.isEmpty())
                query = AssetFilter::byFolders(criteria.anyFolderIds, criteria.allFolderIds, criteria.excludeFolderIds);
        } else {
            QStringList any, all, exclude;
            for (const ActiveCenterFilter &chip : chips) {
                if (chip.type != QLatin1String("tag"))
                    continue;
                appendTo(any, chip.anyTagIds);
                appendTo(all, chip.allTagIds);
                appendTo(exclude, chip.excludeTagIds);
            }
            if (!any.isEmpty() || !all.isEmpty() || !exclude.isEmpty())
                query = AssetFilter::byTags(any, all, exclude);
        }
    }

    const QStringList columns = enabledSearchColumns();
    const bool unsearched = !searchQuery || searchQuery->isEmpty();
    const bool random = query.is<AssetFilter_Random>();

    // The main query and the side queries run together; their replies are read in a fixed order.
    std::optional<QCoro::Task<QList<Asset>>> mainTask;
    // An unsearched random view with a kept order needs no main query. The forced reshuffle option
    // does not bypass this by itself; reshuffleRandomAssets resets the cache before it loads.
    if (!(random && m_randomOrderCache && unsearched))
        mainTask.emplace(m_deps.calls.filteredAssets(query, searchQuery, columns));
    std::optional<QCoro::Task<QList<Asset>>> favoriteTask;
    // The side queries carry no search text. Their ids only narrow the main result, which the
    // search has already restricted.
    if (!favoriteDone)
        favoriteTask.emplace(m_deps.calls.filteredAssets(AssetFilter::favorites(), std::nullopt, columns));
    std::vector<QCoro::Task<QList<Asset>>> reactionTasks;
    QStringList specific;
    for (const QString &v : reactionValues)
        if (v != QLatin1String("any") && v != QLatin1String("none"))
            specific.append(v);
    if (!reactionsDone) {
        static const QStringList each{QStringLiteral("eq"), QStringLiteral("is"), QStringLiteral("neq"), QStringLiteral("is_not")};
        // These operators ask about each reaction separately, so each gets its own query. For "eq"
        // with two reactions found on assets 1, 2 and 2, 3, the intersection leaves asset 2; "neq"
        // would remove just that one.
        if (each.contains(reactionOperator) && !specific.isEmpty()) {
            for (const QString &v : specific)
                reactionTasks.push_back(m_deps.calls.filteredAssets(AssetFilter::byReactions({v}), std::nullopt, columns));
        } else {
            // Asking for "none" also needs the assets with some reaction: they are the ones to be
            // removed.
            const bool anyReaction = reactionValues.contains(QLatin1String("any")) || reactionValues.contains(QLatin1String("none"))
                                     || reactionOperator == QLatin1String("is_empty")
                                     || reactionOperator == QLatin1String("is_not_empty");
            reactionTasks.push_back(m_deps.calls.filteredAssets(
                anyReaction ? AssetFilter::anyReaction() : AssetFilter::byReactions(specific), std::nullopt, columns));
        }
    }
    std::optional<QCoro::Task<QList<Asset>>> colorTask;
    if (!colorsDone)
        colorTask.emplace(m_deps.calls.filteredAssets(colorFilter(), std::nullopt, columns));

    QList<Asset> result;
    if (mainTask) {
        result = co_await *mainTask;
        // The empty list is not shown: the caller compares the same generation after its own wait
        // and drops the reply.
        if (overtaken())
            co_return {};
        // Stored before the side queries remove anything, so the kept order covers the whole
        // random result and serves other chips later. A searched result is partial and is not
        // kept.
        if (random && unsearched)
            m_randomOrderCache = result;
    } else {
        // The cache was found filled when the main query was skipped, and no wait lies between
        // that test and this read.
        result = *m_randomOrderCache;
    }
    if (favoriteTask) {
        const QSet<QString> favorites = idSetOf(co_await *favoriteTask);
        if (overtaken())
            co_return {};
        // Works for both wishes: with favorites wanted it removes assets outside the set, with
        // non-favorites wanted those inside it.
        result.removeIf([&](const Asset &a) { return favorites.contains(a.id) != favoriteWanted; });
    }
    if (!reactionTasks.empty()) {
        std::optional<QSet<QString>> withReaction;
        for (auto &task : reactionTasks) {
            const QSet<QString> ids = idSetOf(co_await task);
            if (overtaken())
                co_return {};
            // An asset must carry every reaction asked for one by one.
            withReaction = withReaction ? withReaction->intersect(ids) : ids;
        }
        static const QStringList excluding{QStringLiteral("is_empty"), QStringLiteral("has_no_reaction"), QStringLiteral("neq"),
                                           QStringLiteral("is_not"), QStringLiteral("not_in"), QStringLiteral("none_of")};
        static const QStringList including{QStringLiteral("is_not_empty"), QStringLiteral("has_reaction"), QStringLiteral("eq"),
                                           QStringLiteral("is"), QStringLiteral("contains"), QStringLiteral("any_of")};
        // "none" among the values excludes whatever the operator says, and it is tested first. An
        // operator in neither list, with neither "none" nor "any" given, leaves the result as it
        // is.
        if (excluding.contains(reactionOperator) || reactionValues.contains(QLatin1String("none")))
            result.removeIf([&](const Asset &a) { return withReaction->contains(a.id); });
        else if (including.contains(reactionOperator) || reactionValues.contains(QLatin1String("any")))
            result.removeIf([&](const Asset &a) { return !withReaction->contains(a.id); });
    }
    if (colorTask) {
        const QSet<QString> matching = idSetOf(co_await *colorTask);
        if (overtaken())
            co_return {};
        // The mode went to the engine with the colors, so the reply lists the assets to keep in
        // the "exclude" mode too.
        result.removeIf([&](const Asset &a) { return !matching.contains(a.id); });
    }
    co_return result;
}

// ---- smart folder and tag group

QCoro::Task<void> AssetGridDataNotifier::loadSmartFolderAssets(QList<SmartFolderQuery> queries,
                                                              QList<ActiveCenterFilter> centerFilters)
{
    return runSmartFolderLoad(std::nullopt, std::move(queries), std::move(centerFilters));
}

// Takes either a folder, whose queries are built here, or finished queries. The list of smart
// folders is asked for only when the folder has a parent, since it serves to find the ancestors.
QCoro::Task<void> AssetGridDataNotifier::runSmartFolderLoad(std::optional<SmartFolder> folder,
                                                           QList<SmartFolderQuery> queries,
                                                           QList<ActiveCenterFilter> centerFilters)
{
    const AssetGridCalls calls = m_deps.calls;
    // The lambda is a coroutine, and its captures live in the closure, not in the coroutine's own
    // frame. runViewLoad holds the closure as a by-value parameter until the reply is in, so they
    // stay valid across the waits.
    auto load = runViewLoad(
        [calls, folder, queries]() -> QCoro::Task<QList<Asset>> {
            QList<SmartFolderQuery> asked = queries;
            if (folder) {
                QList<SmartFolder> all;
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
    auto load = runViewLoad(
        [calls, groupId, centerFilters, ascending, sortField]() -> QCoro::Task<QList<Asset>> {
            // The custom-property chips are applied by the engine here, while the same chips go on
            // to runViewLoad, which takes the shape criteria from them.
            auto call = calls.tagGroupAssets(groupId, tagGroupSortName(sortField), ascending, tagGroupConditions(centerFilters));
            co_return co_await call;
        },
        centerFilters, QStringLiteral("Failed to load tag group assets: "));
    co_await load;
}

// The common path of the views that are not filtered loads: it takes the screen over, publishes
// loading, awaits the given fetch and publishes its result or a prefixed error. Nothing is cached,
// so coming back to such a view asks the engine again.
QCoro::Task<void> AssetGridDataNotifier::runViewLoad(std::function<QCoro::Task<QList<Asset>>()> fetch,
                                                    QList<ActiveCenterFilter> centerFilters, QString failurePrefix)
{
    QPointer<AssetGridDataNotifier> self(this);
    // Not a filtered view: edits made from now on must not be cached under the last filtered
    // view's key, and a filtered load still running no longer owns the screen.
    m_activeLoadKey.reset();
    overtakeRunningLoad();
    // This load's own number. A later load or a cache hit raises the counter, and the comparison
    // after the wait then fails.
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
        // Starts from an empty state instead of the previous one, so no filter, search or total of
        // the view before remains. Without a total the paging functions return at once.
        AssetGridState next;
        next.baseAssets = reply;
        next.assets = withMissingFlags(shapes ? applyFilterCriteria(reply, *shapes) : reply);
        next.activeCriteria = shapes;
        publish(std::move(next));
    } catch (const std::exception &e) {
        if (self && generation == m_loadGeneration) {
            AssetGridState failed;
            failed.error = failurePrefix + errorTextForm(e);
            publish(std::move(failed));
        }
    }
}

// ---- paging

QCoro::Task<AssetGridPage> AssetGridDataNotifier::fetchPage(PageQuery query, int limit, qint64 offset)
{
    QElapsedTimer clock;
    clock.start();
    // Limit and offset are unsigned for the engine. Unclamped, -1 would turn into 4294967295.
    auto call = m_deps.calls.gridPage(std::move(query.filter), std::move(query.searchQuery), std::move(query.searchColumns),
                                      quint32(std::max(limit, 0)), quint32(std::max<qint64>(offset, 0)));
    AssetGridPage page = co_await call;
    qCDebug(lcGrid) << "[Grid] page of" << page.assets.size() << "at" << offset << "in" << clock.elapsed() << "ms";
    co_return page;
}

// Describes the result on screen, not the present inputs. The navigation's filter is used only
// when the state carries none.
AssetGridDataNotifier::PageQuery AssetGridDataNotifier::pagingQuery() const
{
    const AssetGridState &s = state();
    // Later pages keep the search of the first, so the window never mixes two results.
    return {.filter = s.filter ? *s.filter : NavigationScope::of(m_scope).filterProvider()->state(),
            .searchQuery = s.searchQuery,
            .searchColumns = s.searchColumns};
}

// Pages can overlap when assets were added or removed between two requests. With a, b loaded, a
// page of b, c, c gives just c.
QList<Asset> AssetGridDataNotifier::unseenAssets(const QList<Asset> &loaded, const QList<Asset> &page)
{
    // First occurrence wins; what the window holds already stays where it is.
    QSet<QString> seen = idSetOf(loaded);
    QList<Asset> fresh;
    for (const Asset &a : page) {
        if (!seen.contains(a.id)) {
            seen.insert(a.id);
            fresh.append(a);
        }
    }
    return fresh;
}

// The state must have assets. `start` is the position in the whole result of the first asset of
// the joined list. Trimming can change the window, so the start is taken from what comes back, and
// the list and its start must be stored together.
void AssetGridDataNotifier::putInFront(AssetGridState &state, const QList<Asset> &fresh, qint64 start,
                                       const AssetGridPageCapacity &capacity, qint64 totalCount)
{
    AssetGridWindow window = trimPagedAssetWindow(fresh + *state.assets, start, capacity);
    state.assets = std::move(window.assets);
    state.baseAssets = state.assets;
    state.pagedWindowStart = window.start;
    state.totalCount = totalCount;
}

QCoro::Task<void> AssetGridDataNotifier::loadMorePagedAssets()
{
    return loadAdjacentPage(PagedDirection::forward);
}

QCoro::Task<void> AssetGridDataNotifier::loadPreviousPagedAssets()
{
    return loadAdjacentPage(PagedDirection::reverse);
}

// Extends the window by the page after or before it. Requests that cannot apply end without an
// effect: no paged result, a load already running, or no more assets on that side.
QCoro::Task<void> AssetGridDataNotifier::loadAdjacentPage(PagedDirection direction)
{
    QPointer<AssetGridDataNotifier> self(this);
    const bool forward = direction == PagedDirection::forward;
    const AssetGridState start = state();
    const qint64 loaded = start.assets ? start.assets->size() : 0;
    if (!start.isPageBacked || start.isLoading || start.isLoadingMore || !start.assets || !start.totalCount)
        co_return;
    if (forward ? start.pagedWindowStart + loaded >= *start.totalCount : start.pagedWindowStart <= 0)
        co_return;
    // Key, query and capacity are noted before the wait: the key tells afterwards whether the view
    // is still the same, the capacity whether the page still has the size the grid needs.
    const std::optional<QString> requestKey = m_activeLoadKey;
    const PageQuery query = pagingQuery();
    const AssetGridPageCapacity used = m_capacity;
    // Backwards only the part before the window, so a short first page repeats nothing.
    const qint64 offset = forward ? start.pagedWindowStart + loaded : std::max<qint64>(start.pagedWindowStart - used.pageSize, 0);
    const int limit = forward ? used.pageSize : int(start.pagedWindowStart - offset);
    {
        AssetGridState busy = start;
        // Published before the request, since this flag is what turns further scroll events away
        // while the page is on its way.
        busy.isLoadingMore = true;
        publish(std::move(busy));
    }
    try {
        auto fetch = fetchPage(query, limit, offset);
        const AssetGridPage page = co_await fetch;
        if (!self || m_activeLoadKey != requestKey)
            co_return;
        // Read again, not taken from `start`: an edit or new missing flags may have changed the
        // shown assets during the wait.
        AssetGridState next = state();
        next.isLoadingMore = false;
        // The grid was resized during the wait. The page is discarded, and the busy flag is
        // cleared before the replacement is considered, because a busy state is reported to that
        // decision and also stops the queued request.
        if (!(m_capacity == used)) {
            publish(std::move(next));
            scheduleCapacityReplacement(requestKey, direction, used);
            co_return;
        }
        const QList<Asset> fresh = withMissingFlags(unseenAssets(*next.assets, page.assets));
        if (forward && !fresh.isEmpty()) {
            next.assets->append(fresh);
            next.baseAssets = next.assets;
            next.totalCount = page.totalCount;
        } else if (!forward) {
            // Also done when the page held nothing new. The start has to move back, or the same
            // page would be asked for again and again.
            putInFront(next, fresh, offset, used, page.totalCount);
        }
        publish(std::move(next));
        cacheActiveState();
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        qCWarning(lcGrid).noquote() << (forward ? QStringLiteral("[Grid] Failed to load next asset page: ")
                                                : QStringLiteral("[Grid] Failed to load previous asset page: "))
                                               + errorTextForm(e);
        // A failed page leaves the loaded window and shows no error; clearing the flag allows
        // another try. If the view has changed meanwhile, its state is not this request's to
        // touch.
        if (self->m_activeLoadKey != requestKey)
            co_return;
        AssetGridState next = self->state();
        next.isLoadingMore = false;
        self->publish(std::move(next));
        self->cacheActiveState();
    }
}

bool AssetGridDataNotifier::previousPageDue(const AssetGridState &state, double pixelsAboveViewport)
{
    return state.isPageBacked && state.pagedWindowStart > 0 && !state.isLoading && !state.isLoadingMore
           && pixelsAboveViewport < kPreviousPageDistance;
}

void AssetGridDataNotifier::loadPreviousPageWhenDue(double pixelsAboveViewport)
{
    if (previousPageDue(state(), pixelsAboveViewport))
        loadPreviousPagedAssets();
}

// Replaces the window by the page at `offset`, which need not touch the old one. With a page size
// of 200, offset 600 gives the assets 600 to 799, and both neighbours can then be loaded from
// there. On failure the old window stays.
QCoro::Task<void> AssetGridDataNotifier::jumpToPage(qint64 offset)
{
    QPointer<AssetGridDataNotifier> self(this);
    const std::optional<QString> requestKey = m_activeLoadKey;
    const PageQuery query = pagingQuery();
    {
        AssetGridState busy = state();
        busy.isLoading = true;
        publish(std::move(busy));
    }
    try {
        auto fetch = fetchPage(query, m_capacity.pageSize, offset);
        const AssetGridPage page = co_await fetch;
        if (!self || m_activeLoadKey != requestKey)
            co_return;
        AssetGridState next = state().next();
        next.assets = withMissingFlags(page.assets);
        next.baseAssets = next.assets;
        next.isLoading = false;
        next.isPageBacked = true;
        next.totalCount = page.totalCount;
        next.pagedWindowStart = offset;
        publish(std::move(next));
        cacheActiveState();
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        qCWarning(lcGrid).noquote() << "[Grid] Failed to jump to page: " + errorTextForm(e);
        if (m_activeLoadKey != requestKey)
            co_return;
        AssetGridState next = state();
        next.isLoading = false;
        publish(std::move(next));
    }
}

void AssetGridDataNotifier::scheduleCapacityReplacement(const std::optional<QString> &requestKey,
                                                        PagedDirection direction, const AssetGridPageCapacity &used)
{
    const AssetGridState &s = state();
    if (!requestKey || !s.totalCount || !s.assets)
        return;
    const bool hasMore = direction == PagedDirection::forward ? s.pagedWindowStart + s.assets->size() < *s.totalCount
                                                              : s.pagedWindowStart > 0;
    // Whether the discarded page is asked for again is decided there, from the key and capacity at
    // the time of the request and those of now.
    const auto replacement = m_capacityReplacement.replacementFor({.activeKey = m_activeLoadKey.value_or(QString()),
                                                                   .current = m_capacity,
                                                                   .direction = direction,
                                                                   .hasMore = hasMore,
                                                                   .busy = s.isLoading || s.isLoadingMore,
                                                                   .requested = used,
                                                                   .requestKey = *requestKey});
    if (!replacement)
        return;
    QPointer<AssetGridDataNotifier> self(this);
    QMetaObject::invokeMethod(this, [self, requestKey, direction] {
        // Tested again because this runs later from the event loop: the view may have changed by
        // then, or another load may have started.
        if (!self || self->m_activeLoadKey != requestKey || self->state().isLoading || self->state().isLoadingMore)
            return;
        if (direction == PagedDirection::forward)
            self->loadMorePagedAssets();
        else
            self->loadPreviousPagedAssets();
    }, Qt::QueuedConnection);
}

void AssetGridDataNotifier::publishPageCapacity(double tileWidth, double tileHeight, double mainAxisExtent,
                                                double crossAxisExtent)
{
    applyPageCapacity(pageCapacityForGrid(tileWidth, tileHeight, mainAxisExtent, crossAxisExtent));
}

void AssetGridDataNotifier::applyPageCapacity(const AssetGridPageCapacity &capacity)
{
    // Layouts report after their frames, so an unchanged capacity must end here without a signal
    // or a load.
    if (capacity == m_capacity)
        return;
    m_capacity = capacity;
    emit pageCapacityChanged();
    const AssetGridState &s = state();
    // Fills up a page that was loaded for a smaller grid. With 60 of 500 assets loaded and a new
    // page size of 120, the next page is fetched at once; with a total of 60 there is nothing to
    // fetch.
    if (s.isPageBacked && !s.isLoading && !s.isLoadingMore && s.totalCount && s.assets
        && s.assets->size() < capacity.pageSize && s.assets->size() < *s.totalCount)
        loadMorePagedAssets();
}

QCoro::Task<QStringList> AssetGridDataNotifier::allAssetIdsForSelection()
{
    QPointer<AssetGridDataNotifier> self(this);
    const AssetGridState start = state();
    if (!start.assets || start.assets->isEmpty())
        co_return QStringList();
    // The shown assets are the whole result, so their ids will do. Otherwise the pages are read
    // from the first one, since the window may start further down and hold only a part.
    if (!start.isPageBacked || !start.totalCount || start.assets->size() >= *start.totalCount)
        co_return idsOf(*start.assets);
    const PageQuery query = pagingQuery();
    const qint64 total = *start.totalCount;
    QStringList ids;
    ids.reserve(total);
    qint64 offset = 0;
    // With a total of 450 and pages of 200 the offsets are 0, 200 and 400. The notifier is tested
    // before each request, so its destruction ends the loop with the ids read so far. A failed
    // page is not caught here and reaches the caller.
    while (offset < total && self) {
        auto fetch = self->fetchPage(query, self->m_capacity.pageSize, offset);
        const AssetGridPage page = co_await fetch;
        if (page.assets.isEmpty())
            break;
        for (const Asset &a : page.assets)
            ids.append(a.id);
        // Advances by what came, not by the page size, so a short page leaves no gap. The
        // empty-page test above keeps this from looping without progress.
        offset += page.assets.size();
    }
    co_return ids;
}

// ---- refresh

bool AssetGridDataNotifier::deferRefresh()
{
    // True tells the caller that the refresh is put off: finishFilteredLoad makes it when the
    // running load ends. False means nothing is running and the caller goes on itself.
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
    // False means the caller has to reload. True means only that the request has started; its
    // result is published later, and if it fails a refresh follows.
    if (!s.isPageBacked || s.pagedWindowStart != 0 || s.isLoading || s.isLoadingMore || !s.assets || !s.totalCount
        || !m_activeLoadKey || m_inFlightLoadKey || ids.size() >= m_capacity.pageSize)
        return false;
    prependNewestAssets(int(ids.size()));
    return true;
}

QCoro::Task<void> AssetGridDataNotifier::prependNewestAssets(int count)
{
    // The newest `count` assets of the view's own filter and search: imports it does not show
    // never come back, and what it shows keeps its place below the new ones.
    QPointer<AssetGridDataNotifier> self(this);
    const std::optional<QString> requestKey = m_activeLoadKey;
    try {
        // As many assets as were imported, though not all may match the view. If one of three
        // matches, the reply holds it and two assets already shown, and unseenAssets keeps just
        // the new one.
        auto fetch = fetchPage(pagingQuery(), count, 0);
        const AssetGridPage page = co_await fetch;
        if (!self || m_activeLoadKey != requestKey)
            co_return;
        AssetGridState next = state().next();
        // A jump or a reload under the same key may have moved the window during the wait. New
        // assets belong in front only while the window still starts at the first one.
        if (!next.isPageBacked || next.pagedWindowStart != 0 || !next.assets)
            co_return;
        const QList<Asset> fresh = withMissingFlags(unseenAssets(*next.assets, page.assets));
        // A changed total is published even without new assets, since the count and the paging
        // depend on it.
        if (!fresh.isEmpty() || next.totalCount != page.totalCount) {
            putInFront(next, fresh, 0, m_capacity, page.totalCount);
            publish(std::move(next));
            cacheActiveState();
        }
    } catch (const std::exception &e) {
        qCWarning(lcGrid).noquote() << "[Grid] Failed to load the imported assets: " + errorTextForm(e);
        if (self)
            refreshAssets();
    }
}

void AssetGridDataNotifier::reload()
{
    AssetGridNotifier::reload();
    reloadCurrentView();
}

// Makes the same choice as build(), in the same order, and the two have to stay alike. It does not
// look in the memory cache and does not publish an empty loading state first, so the engine is
// asked again for the view at hand.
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
    auto load = loadFilteredAssets(chips, filter, libraryPath(), nav.searchQueryProvider()->query(),
                                   {.forceReshuffle = filter.is<AssetFilter_Random>(),
                                    .includeSubfolders = includeSubfolders(),
                                    .unlockGeneration = unlockGeneration()});
    co_await load;
}

void AssetGridDataNotifier::reshuffleRandomAssets()
{
    // Must come before the load: with the old order still kept, fullModeAssets would return it
    // again instead of asking for a new one.
    m_randomOrderCache.reset();
    CenterPanelScope::of(m_scope).centerControlProvider()->reshuffle();
    auto &nav = NavigationScope::of(m_scope);
    loadFilteredAssets(nav.centerFiltersProvider()->state(), nav.filterProvider()->state(), libraryPath(), std::nullopt,
                       {.forceReshuffle = true, .includeSubfolders = false, .unlockGeneration = 0});
}

QCoro::Task<void> AssetGridDataNotifier::refreshAndResyncSelected(QString assetId)
{
    QPointer<AssetGridDataNotifier> self(this);
    // An edit can change the counts in these lists, so they are made to load again along with the
    // grid.
    FilterListsScope::of(m_scope).mainFiltersProvider()->invalidate();
    FoldersScope::of(m_scope).foldersWithCountsProvider()->invalidate();
    FilterListsScope::of(m_scope).tagFiltersProvider()->invalidate();
    // The same path a refresh takes, with the view's own flags, so the view keeps its assets.
    auto load = reloadCurrentView();
    co_await load;
    // The wait may have outlived the notifier, and the lookup below reads its state.
    if (!self)
        co_return;
    // Looked up after the reload so that the selection gets the new data. An asset that is no
    // longer loaded leaves the selection as it was.
    if (const std::optional<Asset> fresh = loadedAsset(assetId))
        SelectionScope::of(m_scope).selectedAssetProvider()->selectAsset(*fresh);
}
