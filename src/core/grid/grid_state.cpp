/*
 * Keeps the grid's published result in step with edits, removals, imports and reload requests. An
 * operation copies the current state, changes the copy and hands it to publish, which swaps it in
 * and signals followers; many then store it through a cache hook that does nothing in this base
 * class. Changes that cannot be settled on the loaded cards go through deferRefresh, which may
 * queue them behind a running load, and otherwise to reload. Sidebar counts follow two paths:
 * refreshSidebarCounts gathers bursts behind a timer, while refreshAssets invalidates the
 * providers at once. Removals also clean the multi-selection and the selected asset, and they do
 * so before the new state is published.
 */
#include "core/grid/grid_state.h"

#include "api/assets/read.h"
#include "core/filters/filter_lists_scope.h"
#include "core/folders/folders_scope.h"
#include "core/grid/grid_scope.h"
#include "core/grid/grid_selection.h"
#include "core/navigation/center_filters_notifier.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/filter_history.h"
#include "core/navigation/navigation_scope.h"
#include "core/selection/selection_providers.h"
#include "core/selection/selection_scope.h"
#include "core/smart_folders/smart_folder_state.h"
#include "core/smart_folders/smart_folders_scope.h"

#include <QPointer>

Q_LOGGING_CATEGORY(lcGrid, "quonta.grid")

namespace {

// Replaces the assets `edit` changes; true when one did.
bool mapAssets(std::optional<QList<Asset>> &list, const std::function<std::optional<Asset>(const Asset &)> &edit)
{
    // An absent list means nothing was loaded yet, which differs from a loaded list that is empty;
    // it stays absent and counts as unchanged.
    if (!list)
        return false;
    bool changed = false;
    // Iterating by non-const reference detaches the implicitly shared QList, so editing a copied
    // state leaves the list in the state it was copied from untouched. The shown and base lists
    // are edited separately for the same reason, even when they started out sharing storage.
    for (Asset &a : *list) {
        if (std::optional<Asset> replaced = edit(a)) {
            a = std::move(*replaced);
            changed = true;
        }
    }
    return changed;
}

bool holdsAsset(const std::optional<QList<Asset>> &list, const QString &id)
{
    return list && std::any_of(list->begin(), list->end(), [&](const Asset &a) { return a.id == id; });
}

bool inFolder(const Asset &asset, const QString &folderId)
{
    return std::any_of(asset.folders.begin(), asset.folders.end(), [&](const Folder &f) { return f.id == folderId; });
}

// `state` settled, with `folderId` in the folder list of each of its assets (both lists) replaced
// by what `replace` makes of it, or taken out when it makes nothing.
AssetGridState withFolderReplaced(AssetGridState state, const QString &folderId,
                                  const std::function<std::optional<Folder>(const Folder &)> &replace)
{
    // Returning nothing tells mapAssets to leave an asset alone, so only assets inside the folder
    // are rebuilt.
    const auto edit = [&](const Asset &a) -> std::optional<Asset> {
        if (!inFolder(a, folderId))
            return std::nullopt;
        QList<Folder> folders;
        // The order of the folders is kept. With folders A, B, C and B as the target, a rename
        // gives A, renamed B, C, and a replace that returns nothing gives A, C.
        for (const Folder &f : a.folders) {
            if (f.id != folderId)
                folders.append(f);
            else if (std::optional<Folder> kept = replace(f))
                folders.append(*kept);
        }
        return a.withFolders(folders);
    };
    mapAssets(state.assets, edit);
    mapAssets(state.baseAssets, edit);
    state.isLoading = false;
    return state;
}

} // namespace

// Both lists stay absent here, so a first load in progress can be told from a view that loaded and
// found nothing.
AssetGridState AssetGridState::loadingValue()
{
    AssetGridState state;
    state.isLoading = true;
    return state;
}

// The lists are present but empty, which marks a finished result without assets. This matters to
// removeAssetsFromGrid, which asks for a refresh when the shown list is absent but not when it is
// empty.
AssetGridState AssetGridState::emptyValue()
{
    AssetGridState state;
    state.assets = QList<Asset>();
    state.baseAssets = QList<Asset>();
    return state;
}

bool folderAssignmentNeedsGridReload(bool changesVisibility, const AssetFilter &mainFilter, bool centerFiltersActive,
                                     bool searchActive, bool smartFolderActive, bool tagGroupViewShown)
{
    // Any one of these conditions is enough, and the main filter is not looked at then: an Images
    // view needs no reload by itself, but does once a search narrows it.
    if (changesVisibility || centerFiltersActive || searchActive || smartFolderActive || tagGroupViewShown)
        return true;
    // Views whose result does not depend on folder membership.
    return !std::visit(
        [](const auto &v) {
            using T = std::decay_t<decltype(v)>;
            // This is a list of exceptions: a filter type not named here reloads, so a newly added
            // one gets the slower but correct path until someone shows that folders cannot affect
            // it.
            return std::is_same_v<T, AssetFilter_All> || std::is_same_v<T, AssetFilter_Images>
                   || std::is_same_v<T, AssetFilter_Videos> || std::is_same_v<T, AssetFilter_Audios>
                   || std::is_same_v<T, AssetFilter_Documents> || std::is_same_v<T, AssetFilter_Sources>
                   || std::is_same_v<T, AssetFilter_RawPhotos> || std::is_same_v<T, AssetFilter_Fonts>
                   || std::is_same_v<T, AssetFilter_Model3d> || std::is_same_v<T, AssetFilter_Others>
                   || std::is_same_v<T, AssetFilter_Random>;
        },
        mainFilter.variant());
}

AssetGridNotifier::AssetGridNotifier(AppScope &scope, QObject *parent) : QObject(parent), m_scope(scope)
{
    // Being single-shot, the timer fires once for each quiet period; refreshSidebarCounts starts
    // it over on every call.
    m_sidebarRefresh.setSingleShot(true);
    m_sidebarRefresh.setInterval(200);
    // A recount asked for before the notifier goes is lost with it; a rebuild keeps it. The counts
    // on screen stay until the new ones arrive, so the tree and a locked folder's screen never
    // blink empty for the length of the read.
    connect(&m_sidebarRefresh, &QTimer::timeout, this, [this] {
        // The queued call runs in a later pass of the event loop, outside the timer's own handler.
        // With this object as its context, Qt discards the call if the notifier is destroyed
        // first, so the captured pointer is not used afterwards.
        QMetaObject::invokeMethod(
            this,
            [this] {
                FilterListsScope::of(m_scope).mainFiltersProvider()->refresh();
                FoldersScope::of(m_scope).foldersWithCountsProvider()->refresh();
                FilterListsScope::of(m_scope).tagFiltersProvider()->refresh();
            },
            Qt::QueuedConnection);
    });
}

AssetGridNotifier::~AssetGridNotifier() = default;

// The state is in place before the signal goes out, so a directly connected slot already reads the
// new result. There is no comparison with the old state: each call signals, and callers that want
// to stay quiet must return before calling it.
void AssetGridNotifier::publish(AssetGridState state)
{
    m_state = std::move(state);
    emit stateChanged();
}

std::optional<Asset> AssetGridNotifier::loadedAsset(const QString &assetId) const
{
    // Only the shown list is searched, so an asset that the chips hide from the view is reported
    // as not loaded even if the base list has it.
    if (m_state.assets) {
        for (const Asset &a : *m_state.assets)
            if (a.id == assetId)
                return a;
    }
    return std::nullopt;
}

void AssetGridNotifier::updateAsset(const QString &assetId, const std::function<Asset(const Asset &)> &transform)
{
    const auto edit = [&](const Asset &a) -> std::optional<Asset> {
        return a.id == assetId ? std::optional<Asset>(transform(a)) : std::nullopt;
    };
    // next() drops the error, which is put back below: an edit of one card says nothing about
    // whether the last load failed.
    AssetGridState next = m_state.next();
    mapAssets(next.assets, edit);
    mapAssets(next.baseAssets, edit);
    // Results kept beside the state (the random order) follow even when the view does not hold it.
    editKeptAsset(assetId, transform);
    // The check comes after the kept results were edited, so an asset outside this view is still
    // brought up to date there, while followers get no signal for a view that did not change.
    if (!holdsAsset(m_state.assets, assetId) && !holdsAsset(m_state.baseAssets, assetId))
        return;
    next.isLoading = false;
    next.error = m_state.error;
    publish(std::move(next));
    cacheActiveState();
}

void AssetGridNotifier::updateAssetTags(const QString &assetId, const EngineMap<QString, QList<Tag>> &groupedTags)
{
    if (m_state.assets) {
        AssetGridState next = m_state;
        mapAssets(next.assets, [&](const Asset &a) {
            return a.id == assetId ? std::optional<Asset>(a.withGroupedTags(groupedTags)) : std::nullopt;
        });
        next.isLoading = false;
        publish(std::move(next));
        cacheActiveState();
    }
    refreshSidebarCounts();
}

void AssetGridNotifier::updateAssetRating(const QString &assetId, std::optional<quint8> rating)
{
    if (m_state.assets) {
        AssetGridState next = m_state;
        mapAssets(next.assets,
                  [&](const Asset &a) { return a.id == assetId ? std::optional<Asset>(a.withRating(rating)) : std::nullopt; });
        next.isLoading = false;
        publish(std::move(next));
        cacheActiveState();
    }
    refreshSidebarCounts();
}

void AssetGridNotifier::updateFolderName(const QString &folderId, const QString &name)
{
    publish(withFolderReplaced(m_state, folderId, [&](const Folder &f) { return std::optional<Folder>(f.withName(name)); }));
}

void AssetGridNotifier::removeFolderFromAll(const QString &folderId)
{
    publish(withFolderReplaced(m_state, folderId, [](const Folder &) { return std::optional<Folder>(); }));
}

// An empty list of ids changes neither the grid nor the selection, but still drops the other
// views' results and recounts the sidebar.
void AssetGridNotifier::removeAssetsFromGrid(const QStringList &ids)
{
    if (!ids.isEmpty()) {
        auto *gridSelection = GridScope::of(m_scope).gridSelectionProvider();
        gridSelection->deselectIds(ids);
        auto *selected = SelectionScope::of(m_scope).selectedAssetProvider();
        // The selected asset is cleared before the refresh below can run, because refreshAssets
        // remembers the selected asset and would otherwise try to bring a removed one back.
        if (selected->state() && ids.contains(selected->state()->id))
            selected->clearSelection();
        // With no list to take the assets out of, the view is asked for again. Returning here
        // skips the steps at the end, since refreshAssets drops the kept results and invalidates
        // the counts itself.
        if (!m_state.assets) {
            refreshAssets();
            return;
        }
        const QSet<QString> gone(ids.begin(), ids.end());
        const auto keep = [&](const QList<Asset> &list) {
            QList<Asset> kept;
            for (const Asset &a : list)
                if (!gone.contains(a.id))
                    kept.append(a);
            return kept;
        };
        QList<Asset> remaining = keep(*m_state.assets);
        // Counts the assets really taken out, not the ids asked for: of 5 ids with 3 on screen,
        // removed is 3, and a total of 500 becomes 497.
        const qint64 removed = m_state.assets->size() - remaining.size();
        if (removed > 0) {
            AssetGridState next = m_state;
            next.assets = std::move(remaining);
            if (next.baseAssets)
                next.baseAssets = keep(*next.baseAssets);
            // The lower bound keeps the total at zero or above, so a total of 2 with 3 removed
            // gives 0 rather than -1. std::clamp needs its bounds in order, so the stored total
            // must not be negative.
            if (next.totalCount)
                next.totalCount = std::clamp<qint64>(*next.totalCount - removed, 0, *next.totalCount);
            next.isLoading = false;
            next.isLoadingMore = false;
            publish(std::move(next));
            cacheActiveState();
        }
    }
    // Other views' results may hold the removed assets.
    dropInactiveCachedStates();
    refreshSidebarCounts();
}

void AssetGridNotifier::clearGrid()
{
    // Publishing comes first because the cache hook stores the state that is shown at that moment.
    publish(AssetGridState::emptyValue());
    cacheActiveState();
}

void AssetGridNotifier::setLoadedAssets(QList<Asset> assets, qint64 totalCount)
{
    AssetGridState state;
    // Copied before the move in the next statement; the other way round this list would be read
    // after being emptied. With no chips applied, the shown and base lists are the same.
    state.assets = assets;
    state.baseAssets = std::move(assets);
    state.totalCount = totalCount;
    publish(std::move(state));
}

// The count is raised before the signal because it is the value a binding reads when notified. An
// override that loads data has to keep both steps for reloadCount to stay true.
void AssetGridNotifier::reload()
{
    ++m_reloadCount;
    emit reloadRequested();
}

void AssetGridNotifier::refreshAssets()
{
    ++m_refreshCount;
    // Taken before anything is dropped or reloaded, so the copy holds what was known of the asset
    // even if the reload replaces its record.
    const std::optional<Asset> selected = SelectionScope::of(m_scope).selectedAssetProvider()->state();
    // Must come before the reload, which could otherwise be answered from a result made before the
    // change.
    dropKeptResults();
    if (!deferRefresh())
        reload();
    FilterListsScope::of(m_scope).mainFiltersProvider()->invalidate();
    FoldersScope::of(m_scope).foldersWithCountsProvider()->invalidate();
    FilterListsScope::of(m_scope).tagFiltersProvider()->invalidate();
    if (selected) {
        // Queued so that it runs after this call has returned, with its own copy of the earlier
        // record. If the asset is not in the shown list by then, restoreSelectedAsset leaves the
        // selection as it is.
        QMetaObject::invokeMethod(
            this, [this, previous = *selected] { restoreSelectedAsset(previous); }, Qt::QueuedConnection);
    }
}

namespace {

// The fields that decide whether an asset is in a view of `filter` (beyond the trash, which
// decides it for every view).
QList<AssetField> membershipFields(const AssetFilter &filter)
{
    // The branch is picked by the filter's type alone; the values it holds are not read. An empty
    // list means that no field besides the trash decides, and a type without a branch falls to the
    // wide list at the end, which errs towards asking for the page again.
    return std::visit(
        [](const auto &v) -> QList<AssetField> {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, AssetFilter_All> || std::is_same_v<T, AssetFilter_Trash> ||
                          std::is_same_v<T, AssetFilter_Random>)
                return {};
            else if constexpr (std::is_same_v<T, AssetFilter_RecentlyUsed> || std::is_same_v<T, AssetFilter_Recent>)
                return {AssetField::viewed};
            else if constexpr (std::is_same_v<T, AssetFilter_Images> || std::is_same_v<T, AssetFilter_Videos> ||
                               std::is_same_v<T, AssetFilter_Audios> || std::is_same_v<T, AssetFilter_Documents> ||
                               std::is_same_v<T, AssetFilter_Sources> || std::is_same_v<T, AssetFilter_RawPhotos> ||
                               std::is_same_v<T, AssetFilter_Fonts> || std::is_same_v<T, AssetFilter_Model3d> ||
                               std::is_same_v<T, AssetFilter_Others> || std::is_same_v<T, AssetFilter_ByFileType> ||
                               std::is_same_v<T, AssetFilter_ByMimeTypes> || std::is_same_v<T, AssetFilter_ByFileSize>)
                return {AssetField::file};
            else if constexpr (std::is_same_v<T, AssetFilter_ByFolderId> || std::is_same_v<T, AssetFilter_ByFolders> ||
                               std::is_same_v<T, AssetFilter_Uncategorized>)
                return {AssetField::folders};
            else if constexpr (std::is_same_v<T, AssetFilter_ByTagId> || std::is_same_v<T, AssetFilter_ByTags> ||
                               std::is_same_v<T, AssetFilter_Untagged> || std::is_same_v<T, AssetFilter_AllTags>)
                return {AssetField::tags};
            else if constexpr (std::is_same_v<T, AssetFilter_Favorites>)
                return {AssetField::favorite};
            else if constexpr (std::is_same_v<T, AssetFilter_HighlyRated> || std::is_same_v<T, AssetFilter_ByRating>)
                return {AssetField::rating};
            else if constexpr (std::is_same_v<T, AssetFilter_ByReactions> || std::is_same_v<T, AssetFilter_AnyReaction>)
                return {AssetField::reactions};
            else if constexpr (std::is_same_v<T, AssetFilter_ByColors>)
                return {AssetField::palette};
            else if constexpr (std::is_same_v<T, AssetFilter_ByDimensions> || std::is_same_v<T, AssetFilter_ByShapes> ||
                               std::is_same_v<T, AssetFilter_ByDuration>)
                return {AssetField::dimensions};
            else if constexpr (std::is_same_v<T, AssetFilter_ByDateAdded> || std::is_same_v<T, AssetFilter_ByDateModified>)
                return {AssetField::dates};
            else if constexpr (std::is_same_v<T, AssetFilter_ByDescription>)
                return {AssetField::description};
            else if constexpr (std::is_same_v<T, AssetFilter_ByNote>)
                return {AssetField::notes};
            else if constexpr (std::is_same_v<T, AssetFilter_ByUrl>)
                return {AssetField::links};
            else
                // A search, the automations view: any text or relation may decide.
                return {AssetField::title,  AssetField::file,  AssetField::tags,        AssetField::folders,
                        AssetField::rating, AssetField::notes, AssetField::description, AssetField::links,
                        AssetField::prompt, AssetField::reactions, AssetField::dimensions, AssetField::dates};
        },
        filter.variant());
}


} // namespace

bool AssetGridNotifier::changeMovesAsset(const QList<AssetField> &fields) const
{
    // These two decide for every view, so the filter and order need not be consulted.
    if (fields.contains(AssetField::trash) || fields.contains(AssetField::other))
        return true;
    auto &navigation = NavigationScope::of(m_scope);
    // Chips, a search, a smart folder and a tag group's page read any field.
    const bool anyField = !navigation.centerFiltersProvider()->state().isEmpty() ||
                          !navigation.searchQueryProvider()->state().trimmed().isEmpty() ||
                          SmartFoldersScope::of(m_scope).activeSmartFolderProvider()->isActive() ||
                          std::holds_alternative<TagGroupViewState>(navigation.filterHistoryProvider()->currentGridState());
    // The search filter is built just to reach the wide list of membershipFields; its text plays
    // no part.
    QList<AssetField> deciding = anyField ? membershipFields(AssetFilter::search(QString(), {}))
                                          : membershipFields(navigation.filterProvider()->state());
    // The wide list leaves out these two fields, yet chips or a smart folder can read them.
    if (anyField)
        deciding << AssetField::favorite << AssetField::palette;
    // The order's fields are optional: calling an empty std::function would throw, and without one
    // only membership counts.
    if (m_orderFields)
        deciding << m_orderFields();
    // In an Images view ordered by rating, the deciding fields are file and rating, so a rating
    // change gives true and a notes change gives false. An empty list of changed fields gives
    // false.
    return std::any_of(fields.begin(), fields.end(), [&](AssetField f) { return deciding.contains(f); });
}

void AssetGridNotifier::applyChangedAssets(const QList<Asset> &fresh, const QHash<QString, QList<AssetField>> &fields)
{
    bool moved = false;
    // An asset that went to the trash leaves every other view, one back from it leaves the
    // Trash: out of the view in place, with the selection.
    const bool trashView = std::holds_alternative<AssetFilter_Trash>(NavigationScope::of(m_scope).filterProvider()->state().variant());
    QStringList leaving;
    QList<Asset> staying;
    for (const Asset &asset : fresh) {
        const QList<AssetField> changed = fields.value(asset.id);
        // The comparison covers both directions: in the Trash view an asset without a deletion
        // date leaves, elsewhere one with a deletion date does. An asset newly trashed while the
        // Trash is open stays in the other list, and its trash field leads to a page request.
        if (changed.contains(AssetField::trash) && asset.deletedAt.has_value() != trashView)
            leaving << asset.id;
        else
            staying << asset;
    }
    // Done before the cards are replaced, because the removal publishes a state of its own and the
    // copy edited below must start from that one.
    if (!leaving.isEmpty())
        removeAssetsFromGrid(leaving);
    // Every card replaced in one published state, however many the write touched.
    QHash<QString, Asset> byId;
    for (const Asset &asset : staying) {
        if (changeMovesAsset(fields.value(asset.id)) &&
            (holdsAsset(m_state.assets, asset.id) || holdsAsset(m_state.baseAssets, asset.id)))
            moved = true;
        byId.insert(asset.id, asset);
        editKeptAsset(asset.id, [&](const Asset &) { return asset; });
    }
    if (!byId.isEmpty()) {
        const auto edit = [&](const Asset &a) -> std::optional<Asset> {
            const auto it = byId.constFind(a.id);
            return it == byId.constEnd() ? std::nullopt : std::optional<Asset>(*it);
        };
        AssetGridState next = m_state.next();
        // The single bar is deliberate: both calls must run. With a double bar, a change in the
        // shown list would skip the base list, and the old record would return once the chips are
        // cleared.
        const bool held = mapAssets(next.assets, edit) | mapAssets(next.baseAssets, edit);
        if (held) {
            next.isLoading = false;
            next.error = m_state.error;
            publish(std::move(next));
            cacheActiveState();
        }
    }
    // Assets the view does not hold may enter it: a change that decides membership asks the page.
    if (!moved)
        for (auto it = fields.begin(); it != fields.end() && !moved; ++it)
            moved = !leaving.contains(it.key()) && changeMovesAsset(it.value()) && !holdsAsset(m_state.assets, it.key());
    dropInactiveCachedStates();
    if (moved) {
        qCDebug(lcGrid) << "A change can move a shown asset: asking for the page again";
        // Counted once per change set, however many assets can move, and also when the reload is
        // queued behind a running load.
        ++m_pageRequests;
        if (!deferRefresh())
            reload();
    }
}

void AssetGridNotifier::applyImportedAssets(const QStringList &ids)
{
    if (ids.isEmpty())
        return;
    // Every other view's kept result may now miss them.
    dropInactiveCachedStates();
    // Only an insertion in place needs the separate recount; refreshAssets invalidates the sidebar
    // providers itself.
    if (insertImportedAssets(ids))
        refreshSidebarCounts();
    else
        refreshAssets();
}

void AssetGridNotifier::importsLanded()
{
    // Reads the count and resets it in one step, so each job starts from zero. After 3 announced
    // assets the exchange returns 3 and nothing reloads; a following job with none announced gets
    // 0 and refreshes.
    if (std::exchange(m_importsAnnounced, 0) == 0)
        refreshAssets();
}

void AssetGridNotifier::restoreSelectedAsset(const Asset &previous)
{
    const std::optional<Asset> found = loadedAsset(previous.id);
    if (!found)
        return;
    const Asset &fresh = *found;
    auto *selection = SelectionScope::of(m_scope).selectedAssetProvider();
    // The fresh record is taken as complete when it has tags and does not lack folders the earlier
    // copy had. With tags but no folders against an earlier copy in two folders, it is merged
    // instead and keeps those two.
    if (!fresh.groupedTags.isEmpty() && (!fresh.folders.isEmpty() || previous.folders.isEmpty())) {
        selection->selectAsset(fresh);
        return;
    }
    // A reply without the asset's relations keeps what the selected copy knew.
    Asset merged = fresh;
    // Fills a field only when the fresh one tests as unset, so a value that came with the reload
    // wins over the earlier one.
    const auto keep = [](auto &field, const auto &old) {
        if (!field)
            field = old;
    };
    keep(merged.description, previous.description);
    keep(merged.reaction, previous.reaction);
    keep(merged.rating, previous.rating);
    keep(merged.title, previous.title);
    keep(merged.notes, previous.notes);
    keep(merged.aiPrompt, previous.aiPrompt);
    keep(merged.negativePrompt, previous.negativePrompt);
    keep(merged.links, previous.links);
    keep(merged.thumbnailTimestamp, previous.thumbnailTimestamp);
    keep(merged.customThumbnailPath, previous.customThumbnailPath);
    keep(merged.tagNames, previous.tagNames);
    keep(merged.tagCount, previous.tagCount);
    // Tags and folders are containers, so emptiness stands in for being unset.
    if (merged.groupedTags.isEmpty())
        merged.groupedTags = previous.groupedTags;
    if (merged.folders.isEmpty())
        merged.folders = previous.folders;
    selection->selectAsset(merged);
}

// The id is taken by value so that it lives in the coroutine's frame; a reference could dangle
// once the caller has gone on past the first suspension.
QCoro::Task<void> AssetGridNotifier::refreshAndResyncSelected(QString assetId)
{
    // The notifier may be destroyed while the record is being fetched. The guarded pointer turns
    // null then and is tested before any member is used.
    QPointer<AssetGridNotifier> self(this);
    FilterListsScope::of(m_scope).mainFiltersProvider()->invalidate();
    FoldersScope::of(m_scope).foldersWithCountsProvider()->invalidate();
    FilterListsScope::of(m_scope).tagFiltersProvider()->invalidate();
    reload();
    // Nothing here reloads: the selection shows the stored record.
    const std::optional<Asset> fresh = co_await api::getAssetById(assetId);
    // When no record comes back, the card and the selected asset stay as they are; the reload and
    // the recounts were already started above.
    if (!self || !fresh)
        co_return;
    // The same record goes to the card and to the selected asset, so the two agree.
    updateAsset(assetId, [&](const Asset &) { return *fresh; });
    SelectionScope::of(m_scope).selectedAssetProvider()->selectAsset(*fresh);
}

void AssetGridNotifier::refreshAfterFolderAssignment(bool changesVisibility)
{
    // Other views may depend on folders even when the shown one does not, so their results are
    // dropped whichever branch follows.
    invalidateOtherGridCaches();
    auto &navigation = NavigationScope::of(m_scope);
    const bool tagGroupView =
        std::holds_alternative<TagGroupViewState>(navigation.filterHistoryProvider()->currentGridState());
    // A query of nothing but spaces is trimmed away and does not count as a search.
    if (folderAssignmentNeedsGridReload(changesVisibility, navigation.filterProvider()->state(),
                                        !navigation.centerFiltersProvider()->state().isEmpty(),
                                        !navigation.searchQueryProvider()->state().trimmed().isEmpty(),
                                        SmartFoldersScope::of(m_scope).activeSmartFolderProvider()->isActive(),
                                        tagGroupView))
        refreshAssets();
    else
        refreshSidebarCounts();
}

void AssetGridNotifier::invalidateOtherGridCaches()
{
    // The shown result is stored before the others are dropped, so that the one left is what is on
    // screen now. Swapping the calls would rest on the store alone not bringing an old result
    // back.
    cacheActiveState();
    dropInactiveCachedStates();
}

void AssetGridNotifier::refreshSidebarCounts()
{
    qCDebug(lcGrid) << "refreshSidebarCounts called (debounced)";
    // Starting a running timer restarts it: calls at 0, 50 and 120 ms lead to one recount at about
    // 320 ms. Calls that keep coming less than 200 ms apart put it off until they stop.
    m_sidebarRefresh.start();
}
