/*
 * Turns the state of the scope's providers into one snapshot for the grid view: the ordered
 * assets, the body to show, the headers and a view key. Provider signals lead to refresh(), which
 * recomputes the snapshot from scratch and publishes it once at the end. Three groups of
 * connections follow the scope, the library and the center control, each dropped as a whole when
 * its source is replaced. Commands from the view go the other way, to the grid notifier, the
 * selections or the control, and their effects return through the same signals. Key actions are
 * built separately and rebuilt when their ingredients change.
 */
#include "asset_grid_frame_state.h"

#include "api/assets/write.h"
#include "core/center_panel/center_panel_scope.h"
#include "core/folders/folder_unlock_state.h"
#include "core/folders/folders_scope.h"
#include "core/grid/grid_scope.h"
#include "core/grid/grid_selection.h"
#include "core/grid/grid_state.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/filter_history.h"
#include "core/navigation/navigation_scope.h"
#include "core/selection/selection_providers.h"
#include "core/selection/selection_scope.h"
#include "core/smart_folders/smart_folder_state.h"
#include "core/smart_folders/smart_folders_scope.h"
#include "core/tags/tags_scope.h"
#include "core/utils/app_exception.h"
#include "core/utils/qml_facade.h"
#include "features/asset_grid/data/asset_grid_notifier.h"
#include "features/asset_grid/layout/grid_geometry.h"
#include "grid_keys.h"
#include "features/asset_grid/rules/grid_ordering.h"
#include "features/asset_grid/rules/grid_shared.h"
#include "features/asset_grid/layout/grid_view_key.h"
#include "localization/app_localizations.h"
#include "localization/localization.h"
#include "widgets/quonta_snack_bar.h"
#include "core/providers/app_scope.h"

#include <QLoggingCategory>
#include <QQmlEngine>

Q_LOGGING_CATEGORY(lcGridFrame, "quonta.grid.view")

AssetGridFrameState::AssetGridFrameState(QObject *parent) : QObject(parent), m_model(new AssetGridModel(this))
{
    m_notifier.prime(*this);
}

double AssetGridFrameState::tileExtentFor(double zoom, bool list) const
{
    return list ? listRowHeight(zoom) : gridTileExtent(zoom);
}

// Null without a scope. Most callers pass the result straight to qobject_cast, which answers null
// for null, so one test covers both a missing scope and a notifier of another type.
AssetGridNotifier *AssetGridFrameState::notifier() const
{
    return m_scope ? GridScope::of(*m_scope).assetGridProvider() : nullptr;
}

GridZoomInteraction *AssetGridFrameState::zoomInteraction() const
{
    return m_scope ? CenterPanelScope::of(*m_scope).gridZoomInteractionProvider() : nullptr;
}

void AssetGridFrameState::setScope(AppScope *scope)
{
    if (m_scope == scope)
        return;
    // Dropped before the new scope is stored, so signals of the old one can no longer trigger a
    // refresh.
    m_connections.disconnectAll();
    m_scope = scope;
    if (m_scope) {
        auto &nav = NavigationScope::of(*m_scope);
        if (AssetGridNotifier *grid = notifier())
            m_connections << connect(grid, &AssetGridNotifier::stateChanged, this, &AssetGridFrameState::refresh);
        // A new filter or query makes the held result stale until its own load arrives.
        m_connections << connect(nav.filterProvider(), &CurrentFilterNotifier::stateChanged, this, &AssetGridFrameState::refresh);
        m_connections << connect(nav.searchQueryProvider(), &SearchQuery::stateChanged, this, &AssetGridFrameState::refresh);
        // The folders, passwords and tags are the library's: a switch brings new ones.
        m_connections << connect(m_scope, &AppScope::librarySwitched, this, &AssetGridFrameState::followLibrary, Qt::QueuedConnection);
    }
    m_notifier.publish(*this);
    // Ends in refresh(), which is why nothing here calls it directly. It also runs for a null
    // scope, so the previous scope's assets leave the model.
    followLibrary();
    rebuildKeyActions();
}

// Connects to the providers of the library now open. After a switch it is reached through a queued
// connection, so it runs from the event loop once the switch signal has been delivered, not in the
// middle of it.
void AssetGridFrameState::followLibrary()
{
    m_libraryConnections.disconnectAll();
    m_unlocked.clear();
    if (m_scope) {
        auto &folders = FoldersScope::of(*m_scope);
        m_libraryConnections << connect(folders.foldersWithCountsProvider(), &AsyncProviderBase::stateChanged, this,
                                        &AssetGridFrameState::refresh);
        m_libraryConnections << connect(folders.folderUnlockStateProvider(), &FolderUnlockState::stateChanged, this,
                                        &AssetGridFrameState::unlockMapChanged);
        m_libraryConnections << connect(TagsScope::of(*m_scope).allTagsProvider(), &AsyncProviderBase::stateChanged, this,
                                        &AssetGridFrameState::refresh);
        // The starting point for the next comparison in unlockMapChanged(). Without it, folders
        // already unlocked would look newly unlocked at the first change.
        m_unlocked = folders.folderUnlockStateProvider()->unlockedFolderIds();
    }
    refresh();
}

void AssetGridFrameState::unlockMapChanged()
{
    if (!m_scope)
        return;
    auto &folders = FoldersScope::of(*m_scope);
    // Both lists are needed to see what changed. With locked folder A on screen, a change from
    // nothing to B leaves A in neither list and asks to unlock A. A change from nothing to A, or
    // from A to nothing, concerns A itself and asks nothing.
    const QStringList previous = std::exchange(m_unlocked, folders.folderUnlockStateProvider()->unlockedFolderIds());
    const AssetFilter filter = NavigationScope::of(*m_scope).filterProvider()->state();
    if (const auto *byFolder = filter.as<AssetFilter_ByFolderId>()) {
        const QString id = byFolder->folderId;
        // Unlocking or locking the shown folder itself asks nothing here.
        if (!previous.contains(id) && !m_unlocked.contains(id)) {
            const auto &tree = folders.foldersWithCountsProvider()->state();
            // Whether the folder is locked is known only from the loaded tree; without it, or
            // without the folder in it, no request is emitted.
            const FolderWithCount *node = tree.hasValue() ? FolderWithCount::findInTree(tree.value(), id) : nullptr;
            if (node && node->isLocked)
                emit unlockWanted(id);
        }
    }
    // The locked body depends on the unlock state, so it is worked out again even when nothing was
    // asked.
    refresh();
}

// Runs at the start of each refresh and returns at once while the control is the same, so a
// replaced control is picked up without a signal of its own.
void AssetGridFrameState::followControl()
{
    CenterControl *control = m_scope ? CenterPanelScope::of(*m_scope).centerControlProvider() : nullptr;
    if (control == m_control)
        return;
    m_controlConnections.disconnectAll();
    // Set before read() is called below. If loading reports a change at once, the nested refresh
    // finds the same control and does not connect a second time.
    m_control = control;
    // The connections come before read(), so the values it loads are not missed. The refresh after
    // destruction is queued, so the provider is not asked for a control while the old one is still
    // being destroyed.
    if (control) {
        // The order depends on the sort and the shuffle seed.
        m_controlConnections << connect(control, &CenterControl::sortFieldChanged, this, &AssetGridFrameState::refresh);
        m_controlConnections << connect(control, &CenterControl::sortAscendingChanged, this, &AssetGridFrameState::refresh);
        m_controlConnections << connect(control, &CenterControl::randomSeedChanged, this, &AssetGridFrameState::refresh);
        // The controls load on first read; until then the view shows their defaults.
        control->read();
        // The controls of another library replace these after a switch.
        m_controlConnections << connect(control, &QObject::destroyed, this, [this] { QMetaObject::invokeMethod(this, &AssetGridFrameState::refresh, Qt::QueuedConnection); });
    }
    m_notifier.publish(*this);
}

void AssetGridFrameState::refresh()
{
    // Comes first because both the order of the assets and the view key read m_control.
    followControl();
    AssetGridNotifier *grid = notifier();
    // A copy, so all the steps below work from the same state even if the notifier changes
    // meanwhile.
    const AssetGridState state = grid ? grid->state() : AssetGridState{};

    AssetGridBodyInputs in;
    in.isLoading = state.isLoading;
    in.hasAssetList = state.assets.has_value();
    in.hasError = state.error.has_value();
    in.hasAssets = state.assets && !state.assets->isEmpty();
    QList<Asset> shown;
    Headers headers;
    if (m_scope) {
        auto &nav = NavigationScope::of(*m_scope);
        const AssetFilter filter = nav.filterProvider()->state();
        // Only this kind of notifier can expand a filter for the comparison. With another one,
        // stateForCurrentView keeps its default of true.
        if (auto *data = qobject_cast<AssetGridDataNotifier *>(grid)) {
            const bool subfolders = GridSharedScope::of(*m_scope).includeSubfoldersProvider()->state();
            // The current filter is expanded with the subfolder setting first, because the held
            // state is compared with the expanded form; the plain filter could look like another
            // view.
            in.stateForCurrentView = isGridStateForCurrentView(state.filter, state.searchQuery,
                                                               data->expandSubfolderFilter(filter, subfolders),
                                                               nav.searchQueryProvider()->query());
        }
        if (const auto *byFolder = filter.as<AssetFilter_ByFolderId>()) {
            headers.folderId = byFolder->folderId;
            auto &folders = FoldersScope::of(*m_scope);
            const auto &tree = folders.foldersWithCountsProvider()->state();
            // While the tree has no value, the last known facts about the same folder stay in use.
            // Otherwise a locked folder would count as unlocked until the tree is back. A loaded
            // tree without the folder, or a move to another folder, clears them.
            if (const FolderWithCount *node = tree.hasValue() ? FolderWithCount::findInTree(tree.value(), headers.folderId) : nullptr)
                m_knownFolder = {node->id, node->isLocked, !node->children.isEmpty(), node->securityLevel.value_or(QString())};
            else if (tree.hasValue() || m_knownFolder.id != headers.folderId)
                m_knownFolder = {};
            if (m_knownFolder.id == headers.folderId) {
                // A locked folder that has been unlocked shows its content like an open one.
                in.folderLocked = m_knownFolder.locked && !folders.folderUnlockStateProvider()->isUnlocked(m_knownFolder.id);
                in.hasSubfolders = m_knownFolder.hasSubfolders;
                headers.folderSecurityLevel = m_knownFolder.securityLevel;
            }
        }
        if (const auto *byTag = filter.as<AssetFilter_ByTagId>()) {
            const auto &tags = TagsScope::of(*m_scope).allTagsProvider()->state();
            // Until the tags are loaded the header has no tag, and headerTagColor() answers
            // transparent.
            if (tags.hasValue()) {
                const auto found = std::find_if(tags.value().cbegin(), tags.value().cend(),
                                                [&](const Tag &t) { return t.id == byTag->tagId; });
                if (found != tags.value().cend())
                    headers.tag = *found;
            }
        }
        if (in.hasAssets) {
            // The control's defaults stand in while there is no control, here and for the key and
            // the buttons below.
            const CenterControlState control = m_control ? m_control->current() : CenterControlState();
            shown = orderAssetsForGrid(*state.assets, control, filter, state.isPageBacked);
        }
    }
    // Decided from the flags alone. An error with assets still held therefore gives Error, and the
    // ordered list is thrown away so that the model empties.
    const AssetGridBody body = chooseAssetGridBody(in);
    if (body != AssetGridBody::Content)
        shown.clear();

    m_model->setAssets(shown);
    // The key follows the result on screen, so a view's offset is put back once its assets are.
    if (body == AssetGridBody::Content && m_scope) {
        // Built only for Content; under any other body the key of the last shown result stays as
        // it is.
        AssetGridViewKeyInputs key;
        if (const auto &folder = SmartFoldersScope::of(*m_scope).activeSmartFolderProvider()->state())
            key.smartFolderId = folder->id;
        const CenterControlState control = m_control ? m_control->current() : CenterControlState();
        const NavigationState entry = NavigationScope::of(*m_scope).filterHistoryProvider()->currentGridState();
        // Both have to agree: the history entry is a tag group, and the control is showing that
        // group's assets.
        if (const auto *group = std::get_if<TagGroupViewState>(&entry); group && control.isTagGroupAssetView)
            key.tagGroupId = group->groupId;
        if (auto *data = qobject_cast<AssetGridDataNotifier *>(grid))
            key.filterLoadKey = data->activeLoadKey().value_or(QString());
        key.sortField = control.sortField;
        key.sortAscending = control.sortAscending;
        m_viewKey = assetGridViewKey(key);
    }
    if (body == AssetGridBody::Content && m_scope) {
        // The reported total wins over what is loaded: 200 loaded of 5000 count as 5000. A folder
        // with only subfolders and no reported total counts 0 and so gets no buttons.
        headers.totalCount = state.totalCount.value_or(qint64(shown.size()));
        const CenterControlState control = m_control ? m_control->current() : CenterControlState();
        headers.buttons = assetsHeaderButtons(NavigationScope::of(*m_scope).filterProvider()->state(), control.sortField,
                                              headers.totalCount);
    }
    // The members are replaced together just before publishing, so what is published belongs to
    // one refresh.
    m_headers = headers;
    m_body = body;
    m_error = state.error.value_or(QString());
    m_loadingMore = state.isLoadingMore;
    m_notifier.publish(*this);
}

void AssetGridFrameState::retry()
{
    if (auto *data = qobject_cast<AssetGridDataNotifier *>(notifier()))
        data->rebuild();
}

void AssetGridFrameState::loadMore()
{
    auto *data = qobject_cast<AssetGridDataNotifier *>(notifier());
    // The view may ask again while a page is on its way; the loading test keeps that from starting
    // a second load.
    if (!data || !data->isPageBacked() || data->isLoadingMore())
        return;
    data->loadMorePagedAssets();
}

void AssetGridFrameState::loadPreviousWhenDue(double pixelsAbove)
{
    if (auto *data = qobject_cast<AssetGridDataNotifier *>(notifier()))
        data->loadPreviousPageWhenDue(pixelsAbove);
}

void AssetGridFrameState::publishPageCapacity(double tileWidth, bool masonry, double mainAxisExtent, double crossAxisExtent)
{
    // Outside masonry the tiles are square, so the width serves as the height. Masonry tiles
    // differ in height, so an estimate from the assets in the model is used.
    const double tileHeight = masonry ? estimatedMasonryTileHeight(m_model->assets(), tileWidth) : tileWidth;
    if (auto *data = qobject_cast<AssetGridDataNotifier *>(notifier()))
        data->publishPageCapacity(tileWidth, tileHeight, mainAxisExtent, crossAxisExtent);
}

QColor AssetGridFrameState::headerTagColor() const
{
    // A missing or unreadable color gives an invalid QColor, which is replaced by transparent.
    const QColor color(m_headers.tag ? m_headers.tag->color.value_or(QString()) : QString());
    return color.isValid() ? color : QColor(Qt::transparent);
}

void AssetGridFrameState::selectMultiple(const QStringList &ids)
{
    if (m_scope)
        GridScope::of(*m_scope).gridSelectionProvider()->selectMultiple(ids);
}

// Starts the coroutine and lets its task go; it runs to its end without being awaited.
void AssetGridFrameState::clearHistory()
{
    clearHistoryNow();
}

QCoro::Task<std::optional<QString>> clearRecentlyViewedHistory(QPointer<AppScope> scope)
{
    if (!scope)
        co_return std::nullopt;
    QPointer<AssetGridNotifier> grid = GridScope::of(*scope).assetGridProvider();
    // The grid is emptied before the request. The refresh at the end runs after a failure too, so
    // assets that were not cleared from the history come back.
    grid->clearGrid();
    std::optional<QString> failure;
    try {
        auto call = api::clearRecentlyViewed();
        co_await call;
    } catch (const std::exception &e) {
        // The error is returned as text rather than thrown; an empty result means that no request
        // failed.
        failure = ::errorText(e);
    }
    if (!failure)
        qCInfo(lcGridFrame) << "History cleared successfully";
    // Read once the clear has committed: a page that an earlier change set asked for may have
    // read the history before it was cleared, and the clear's own set can settle before it lands.
    if (grid)
        grid->refreshAssets();
    co_return failure;
}

QCoro::Task<void> AssetGridFrameState::clearHistoryNow()
{
    // The view may be destroyed during the request. The clearing itself does not need this object,
    // only the message afterwards does.
    QPointer<AssetGridFrameState> self(this);
    if (!notifier())
        co_return;
    qCInfo(lcGridFrame) << "Clearing recently viewed history from Grid Header";
    auto clearing = clearRecentlyViewedHistory(m_scope);
    const std::optional<QString> failure = co_await clearing;
    if (!self)
        co_return;
    const AppLocalizations &texts = Localization::textsFor(self);
    const QString message = !failure ? texts.gridHistoryCleared()
                                     : fillMessage(texts.gridClearHistoryFailed(), {{QStringLiteral("error"), *failure}});
    if (auto *snackBar = quonta::providedToQml<QuontaSnackBar>(qmlEngine(self)))
        snackBar->showMessage(message);
}

void AssetGridFrameState::reshuffle()
{
    qCInfo(lcGridFrame) << "Reshuffling assets from Grid Header";
    // Two shuffles are asked for: the control's, whose seed change would come back through
    // randomSeedChanged, and the notifier's own for its random assets.
    if (m_control)
        m_control->reshuffle();
    if (auto *data = qobject_cast<AssetGridDataNotifier *>(notifier()))
        data->reshuffleRandomAssets();
}

void AssetGridFrameState::clearSelection()
{
    if (!m_scope)
        return;
    // The multiple selection and the single selected asset are kept by different providers, so
    // both have to be cleared.
    GridScope::of(*m_scope).gridSelectionProvider()->deselectAll();
    SelectionScope::of(*m_scope).selectedAssetProvider()->clearSelection();
}

void AssetGridFrameState::setDialogs(DialogHost *dialogs)
{
    if (m_dialogs == dialogs)
        return;
    m_dialogs = dialogs;
    m_notifier.publish(*this);
    rebuildKeyActions();
}

void AssetGridFrameState::installKeyActions(QQuickItem *grid)
{
    // Remembered so that the actions can be rebuilt later, when the scope, the dialogs or the
    // paste setting changes.
    m_keyGrid = grid;
    rebuildKeyActions();
}

// The actions hold the scope's objects and the dialogs: when either arrives after the grid was
// made (or changes), they are made again, or the keys would do nothing.
void AssetGridFrameState::rebuildKeyActions()
{
    // Happens before the early return, so losing the grid or the scope also removes the old
    // actions. Deleting null does nothing.
    delete m_keyActions.data();
    QQuickItem *grid = m_keyGrid;
    if (!grid || !m_scope)
        return;
    auto *toasts = quonta::providedToQml<QuontaSnackBar>(qmlEngine(grid));
    GridKeyCollaborators with = GridKeyCollaborators::of(m_scope, m_model, m_dialogs, toasts);
    // The paste callback is set only when pasting is on, and it is fixed at installation; this is
    // why setPastes() rebuilds the actions.
    if (m_pastes) {
        QPointer<AssetGridFrameState> self(this);
        with.pasteImport = [self] {
            if (self)
                emit self->pasteRequested();
        };
    }
    m_keyActions = installGridKeys(with, grid);
}

void AssetGridFrameState::setPastes(bool pastes)
{
    if (m_pastes == pastes)
        return;
    m_pastes = pastes;
    rebuildKeyActions();
    emit pastesChanged();
}

AppScope *AssetGridFrameState::scope() const { return m_scope; }
