/*
 * Presents the grid notifier's state as list rows and works out the body, headers and view key
 * around them. The signals it follows (grid state, filter, query, folders, tags, sort) lead to
 * refresh(), which orders the assets and chooses the row signals by comparing old and new ids.
 * setScope() has to come first: without a scope there is no notifier and the model is empty.
 * Connections are kept in three groups, for the scope, the library and the controls, so each can
 * be replaced alone. Loading commands go to the notifier, and their results come back through
 * refresh().
 */
#include "features/asset_grid/logic/asset_grid_model.h"

#include "core/center_panel/center_panel_scope.h"
#include "core/grid/grid_scope.h"
#include "core/grid/grid_selection.h"
#include "core/grid/grid_state.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/navigation_scope.h"
#include "core/selection/selection_providers.h"
#include "core/selection/selection_scope.h"
#include "features/asset_grid/logic/asset_grid_notifier.h"
#include "features/asset_grid/logic/grid_geometry.h"
#include "features/asset_grid/logic/grid_key_actions.h"
#include "features/asset_grid/logic/grid_view_key.h"
#include "core/smart_folders/smart_folder_state.h"
#include "core/smart_folders/smart_folders_scope.h"
#include "core/navigation/filter_history.h"
#include "core/utils/qml_facade.h"
#include "widgets/qml_dialog.h"
#include "widgets/quonta_snack_bar.h"
#include "localization/localization.h"
#include "api/assets/write.h"
#include "core/folders/folder_unlock_state.h"
#include "core/folders/folders_scope.h"
#include "core/tags/tags_scope.h"
#include "features/asset_grid/logic/asset_deletion.h"
#include "core/utils/app_exception.h"
#include "localization/app_localizations.h"

#include <QLoggingCategory>

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include "features/asset_grid/logic/grid_ordering.h"
#include "features/asset_grid/logic/grid_shared.h"

Q_LOGGING_CATEGORY(lcGridModel, "quonta.grid.view")

AssetGridModel::AssetGridModel(QObject *parent) : QAbstractListModel(parent) {}

int AssetGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_assets.size());
}

QVariant AssetGridModel::data(const QModelIndex &index, int role) const
{
    // isValid() already rules out negative rows, so only the upper end is left to test.
    if (!index.isValid() || index.row() >= m_assets.size())
        return {};
    return CardAssetRows::data(m_assets.at(index.row()), role);
}

QHash<int, QByteArray> AssetGridModel::roleNames() const
{
    return CardAssetRows::roleNames();
}

CardAsset AssetGridModel::assetAt(int index) const
{
    // An index out of range gives a default CardAsset, so callers need no check of their own.
    return index >= 0 && index < m_assets.size() ? CardAsset(m_assets.at(index)) : CardAsset();
}

double AssetGridModel::tileExtentFor(double zoom, bool list) const
{
    return list ? listRowHeight(zoom) : gridTileExtent(zoom);
}

AssetGridNotifier *AssetGridModel::notifier() const
{
    return m_scope ? GridScope::of(*m_scope).assetGridProvider() : nullptr;
}

GridZoomInteraction *AssetGridModel::zoomInteraction() const
{
    return m_scope ? CenterPanelScope::of(*m_scope).gridZoomInteractionProvider() : nullptr;
}

void AssetGridModel::setScope(AppScope *scope)
{
    if (m_scope == scope)
        return;
    // The old scope's connections go first, or its signals would keep refreshing a model that now
    // reads from another scope.
    m_connections.disconnectAll();
    m_scope = scope;
    if (m_scope) {
        auto &nav = NavigationScope::of(*m_scope);
        if (AssetGridNotifier *grid = notifier())
            m_connections << connect(grid, &AssetGridNotifier::stateChanged, this, &AssetGridModel::refresh);
        // A new filter or query makes the held result stale until its own load arrives.
        m_connections << connect(nav.filterProvider(), &CurrentFilterNotifier::stateChanged, this, &AssetGridModel::refresh);
        m_connections << connect(nav.searchQueryProvider(), &SearchQuery::stateChanged, this, &AssetGridModel::refresh);
        // The folders, passwords and tags are the library's: a switch brings new ones.
        m_connections << connect(m_scope, &AppScope::librarySwitched, this, &AssetGridModel::followLibrary, Qt::QueuedConnection);
    }
    emit scopeChanged();
    // Called directly for the scope's present library; later switches reach it through the queued
    // connection. It also runs the first refresh(), and with a null scope that refresh empties the
    // model.
    followLibrary();
    rebuildKeyActions();
}

void AssetGridModel::followLibrary()
{
    m_libraryConnections.disconnectAll();
    m_unlocked.clear();
    if (m_scope) {
        auto &folders = FoldersScope::of(*m_scope);
        m_libraryConnections << connect(folders.foldersWithCountsProvider(), &AsyncProviderBase::stateChanged, this,
                                        &AssetGridModel::refresh);
        m_libraryConnections << connect(folders.folderUnlockStateProvider(), &FolderUnlockState::stateChanged, this,
                                        &AssetGridModel::unlockMapChanged);
        m_libraryConnections << connect(TagsScope::of(*m_scope).allTagsProvider(), &AsyncProviderBase::stateChanged, this,
                                        &AssetGridModel::refresh);
        // The starting point for unlockMapChanged(), which compares the next set of unlocked
        // folders with this one.
        m_unlocked = folders.folderUnlockStateProvider()->unlockedFolderIds();
    }
    refresh();
}

void AssetGridModel::unlockMapChanged()
{
    if (!m_scope)
        return;
    auto &folders = FoldersScope::of(*m_scope);
    // The exchange stores the new set and keeps the old one, because the test below needs both.
    const QStringList previous = std::exchange(m_unlocked, folders.folderUnlockStateProvider()->unlockedFolderIds());
    const AssetFilter filter = NavigationScope::of(*m_scope).filterProvider()->state();
    if (const auto *byFolder = filter.as<AssetFilter_ByFolderId>()) {
        const QString id = byFolder->field0;
        // Unlocking or locking the shown folder itself asks nothing here.
        if (!previous.contains(id) && !m_unlocked.contains(id)) {
            // Reached when the shown folder was missing from the unlocked set both before and
            // after, so another folder changed. With A shown and locked, unlocking B emits
            // unlockWanted for A, while unlocking A does not.
            const auto &tree = folders.foldersWithCountsProvider()->state();
            const FolderWithCount *node = tree.hasValue() ? FolderWithCount::findInTree(tree.value(), id) : nullptr;
            if (node && node->isLocked)
                emit unlockWanted(id);
        }
    }
    refresh();
}

void AssetGridModel::followControl()
{
    CenterControl *control = m_scope ? CenterPanelScope::of(*m_scope).centerControlProvider() : nullptr;
    // Every refresh() comes through here, so this early return keeps the connections from piling
    // up and read() from running again.
    if (control == m_control)
        return;
    m_controlConnections.disconnectAll();
    m_control = control;
    // The refresh after a control's destruction is queued: it runs once the destructor is done and
    // picks up whatever control the scope offers then.
    if (control) {
        // The order depends on the sort and the shuffle seed.
        m_controlConnections << connect(control, &CenterControl::sortFieldChanged, this, &AssetGridModel::refresh);
        m_controlConnections << connect(control, &CenterControl::sortAscendingChanged, this, &AssetGridModel::refresh);
        m_controlConnections << connect(control, &CenterControl::randomSeedChanged, this, &AssetGridModel::refresh);
        // The controls load on first read; until then the view shows their defaults.
        control->read();
        // The controls of another library replace these after a switch.
        m_controlConnections << connect(control, &QObject::destroyed, this, [this] { QMetaObject::invokeMethod(this, &AssetGridModel::refresh, Qt::QueuedConnection); });
    }
    emit controlChanged();
}

void AssetGridModel::refresh()
{
    // Has to come first, since the sort and seed used further down are read from m_control.
    followControl();
    AssetGridNotifier *grid = notifier();
    // A copy, so the whole pass works on one state even if a slot of a signal emitted below
    // changes the notifier.
    const AssetGridState state = grid ? grid->state() : AssetGridState{};

    AssetGridBodyInputs in;
    in.isLoading = state.isLoading;
    // A missing list and an empty one are different inputs: an empty list sets hasAssetList but
    // leaves hasAssets false.
    in.hasAssetList = state.assets.has_value();
    in.hasError = state.error.has_value();
    in.hasAssets = state.assets && !state.assets->isEmpty();
    QList<Asset> shown;
    Headers headers;
    if (m_scope) {
        auto &nav = NavigationScope::of(*m_scope);
        const AssetFilter filter = nav.filterProvider()->state();
        if (auto *data = qobject_cast<AssetGridDataNotifier *>(grid)) {
            const bool subfolders = GridSharedScope::of(*m_scope).includeSubfoldersProvider()->state();
            // The result carries the filter and query it was loaded for. The current filter is
            // expanded with the subfolder setting before the comparison, so toggling that setting
            // can make a result stale as well.
            in.stateForCurrentView = isGridStateForCurrentView(state.filter, state.searchQuery,
                                                               data->expandSubfolderFilter(filter, subfolders),
                                                               nav.searchQueryProvider()->query());
        }
        if (const auto *byFolder = filter.as<AssetFilter_ByFolderId>()) {
            headers.folderId = byFolder->field0;
            auto &folders = FoldersScope::of(*m_scope);
            const auto &tree = folders.foldersWithCountsProvider()->state();
            // While the tree is loading, or when the id is not in it, the folder inputs keep their
            // defaults and only the folder id reaches the headers.
            if (const FolderWithCount *node = tree.hasValue() ? FolderWithCount::findInTree(tree.value(), headers.folderId) : nullptr) {
                // isLocked says that the folder has a lock; it counts as locked here only while
                // the unlock state does not list it as opened.
                in.folderLocked = node->isLocked && !folders.folderUnlockStateProvider()->isUnlocked(node->id);
                in.hasSubfolders = !node->children.isEmpty();
                headers.folderSecurityLevel = node->securityLevel.value_or(QString());
            }
        }
        if (const auto *byTag = filter.as<AssetFilter_ByTagId>()) {
            const auto &tags = TagsScope::of(*m_scope).allTagsProvider()->state();
            if (tags.hasValue()) {
                const auto found = std::find_if(tags.value().cbegin(), tags.value().cend(),
                                                [&](const Tag &t) { return t.id == byTag->field0; });
                if (found != tags.value().cend())
                    headers.tag = *found;
            }
        }
        if (in.hasAssets) {
            // Without a control the order comes from a default CenterControlState.
            const CenterControlState control = m_control ? m_control->current() : CenterControlState();
            shown = orderAssetsForGrid(*state.assets, control, filter, state.isPageBacked);
        }
    }
    const AssetGridBody body = chooseAssetGridBody(in);
    // Rows exist only with the Content body. Any other choice empties them, and the key actions'
    // loadedAssets is then empty too.
    if (body != AssetGridBody::Content)
        shown.clear();

    // The ids decide which signals go out. From a b to a b only dataChanged is sent, from a b to a
    // b c one row is inserted, and from a b to b the model is reset.
    QStringList ids;
    ids.reserve(shown.size());
    for (const Asset &a : std::as_const(shown))
        ids << a.id;
    const qsizetype before = m_assets.size();
    if (ids == m_ids) {
        // Same assets in the same order: edits in place (a rating, a rename) redraw the cells.
        m_assets = shown;
        // An empty model has no last row to name, so nothing is sent for it.
        if (!m_assets.isEmpty())
            emit dataChanged(index(0), index(int(m_assets.size()) - 1));
    } else if (before > 0 && ids.size() > before && ids.mid(0, before) == m_ids) {
        // A page was added below: the cells above stay.
        beginInsertRows({}, int(before), int(ids.size()) - 1);
        // The rows have to change between the begin and end calls. The range includes its last
        // row: with 50 rows held and 80 now, rows 50 to 79 are new.
        m_assets = shown;
        m_ids = ids;
        endInsertRows();
        emit orderedIdsChanged();
    } else {
        // A page put in front of the window (which may have dropped pages from its end): the
        // view keeps the assets it showed where they were.
        const qsizetype above = before > 0 ? ids.indexOf(m_ids.constFirst()) : -1;
        // With a b c d held and x y a b c arriving, above is 2 and kept is min(4, 5 - 2) = 3. The
        // three ids match the old head, so two rows were added above and d was dropped from the
        // end.
        const qsizetype kept = above > 0 ? std::min(before, ids.size() - above) : 0;
        // Compared before the reset, which overwrites m_ids.
        const bool pageAbove = kept > 0 && ids.mid(above, kept) == m_ids.mid(0, kept);
        beginResetModel();
        m_assets = shown;
        m_ids = ids;
        endResetModel();
        emit orderedIdsChanged();
        // Sent after the reset has ended, so a receiver that moves its offset by this many rows
        // already sees the new ones.
        if (pageAbove)
            emit rowsAddedAbove(int(above));
    }
    // Counts every refresh(), including those that leave the ids alone and so send no
    // orderedIdsChanged.
    ++m_revision;
    emit revisionChanged();
    // The key follows the result on screen, so a view's offset is put back once its assets are.
    if (body == AssetGridBody::Content && m_scope) {
        AssetGridViewKeyInputs key;
        if (const auto &folder = SmartFoldersScope::of(*m_scope).activeSmartFolderProvider()->state())
            key.smartFolderId = folder->id;
        const CenterControlState control = m_control ? m_control->current() : CenterControlState();
        const NavigationState entry = NavigationScope::of(*m_scope).filterHistoryProvider()->currentGridState();
        // A tag group enters the key only when the history entry is a tag group and the controls
        // have isTagGroupAssetView set; either one alone is not enough.
        if (const auto *group = std::get_if<TagGroupViewState>(&entry); group && control.isTagGroupAssetView)
            key.tagGroupId = group->groupId;
        if (auto *data = qobject_cast<AssetGridDataNotifier *>(grid))
            key.filterLoadKey = data->activeLoadKey().value_or(QString());
        key.sortField = control.sortField;
        key.sortAscending = control.sortAscending;
        const QString viewKey = assetGridViewKey(key);
        // With a body other than Content this code is skipped and the last key stays. Reloading
        // the same view therefore passes through its loading state without a viewKeyChanged.
        if (viewKey != m_viewKey) {
            m_viewKey = viewKey;
            emit viewKeyChanged();
        }
    }
    if (body == AssetGridBody::Content && m_scope) {
        // The total can be larger than the number of rows held, as when only some pages are
        // loaded. Without a known total the shown rows are counted.
        headers.totalCount = state.totalCount.value_or(qint64(shown.size()));
        const CenterControlState control = m_control ? m_control->current() : CenterControlState();
        headers.buttons = assetsHeaderButtons(NavigationScope::of(*m_scope).filterProvider()->state(), control.sortField,
                                              headers.totalCount);
    }
    // Folder and tag headers are filled in for any body, while the count and the buttons are set
    // only for Content.
    if (!(headers == m_headers)) {
        m_headers = headers;
        emit headersChanged();
    }
    const QString error = state.error.value_or(QString());
    // One signal covers the body, the error text and the loading-more flag. It goes out last, when
    // the rows and headers for the new body are already in place.
    if (body != m_body || error != m_error || state.isLoadingMore != m_loadingMore) {
        m_body = body;
        m_error = error;
        m_loadingMore = state.isLoadingMore;
        emit bodyChanged();
    }
}

void AssetGridModel::retry()
{
    if (auto *data = qobject_cast<AssetGridDataNotifier *>(notifier()))
        data->rebuild();
}

void AssetGridModel::loadMore()
{
    auto *data = qobject_cast<AssetGridDataNotifier *>(notifier());
    // Requests made while a page is loading are dropped, so a view can call this repeatedly as it
    // scrolls. A result that is not page-backed has no further pages to ask for.
    if (!data || !data->isPageBacked() || data->isLoadingMore())
        return;
    data->loadMorePagedAssets();
}

void AssetGridModel::loadPreviousWhenDue(double pixelsAbove)
{
    if (auto *data = qobject_cast<AssetGridDataNotifier *>(notifier()))
        data->loadPreviousPageWhenDue(pixelsAbove);
}

void AssetGridModel::publishPageCapacity(double tileWidth, bool masonry, double mainAxisExtent, double crossAxisExtent)
{
    // Plain grid tiles are square, so the width serves as the height. Masonry tiles differ in
    // height, and an estimate from the loaded assets stands in for them.
    const double tileHeight = masonry ? estimatedMasonryTileHeight(m_assets, tileWidth) : tileWidth;
    if (auto *data = qobject_cast<AssetGridDataNotifier *>(notifier()))
        data->publishPageCapacity(tileWidth, tileHeight, mainAxisExtent, crossAxisExtent);
}

QColor AssetGridModel::headerTagColor() const
{
    // A missing or unreadable colour makes an invalid QColor, which is replaced by transparent so
    // that QML gets a usable value.
    const QColor color(m_headers.tag ? m_headers.tag->color.value_or(QString()) : QString());
    return color.isValid() ? color : QColor(Qt::transparent);
}

void AssetGridModel::selectMultiple(const QStringList &ids)
{
    if (m_scope)
        GridScope::of(*m_scope).gridSelectionProvider()->selectMultiple(ids);
}

void AssetGridModel::clearHistory()
{
    // The returned task is dropped and the coroutine runs on by itself, so callers do not wait for
    // it and learn of the result only from the snack bar.
    clearHistoryNow();
}

QCoro::Task<void> AssetGridModel::clearHistoryNow()
{
    // The model and the notifier can both be destroyed while the call is awaited, so each is held
    // by a guarded pointer and tested again afterwards.
    QPointer<AssetGridModel> self(this);
    AssetGridNotifier *grid = notifier();
    if (!grid)
        co_return;
    QPointer<AssetGridNotifier> guard(grid);
    qCInfo(lcGridModel) << "Clearing recently viewed history from Grid Header";
    // The grid is emptied before the engine answers, so the view reacts at once; on failure the
    // reload below brings the assets back.
    grid->clearGrid();
    QString failure;
    try {
        auto call = api::clearRecentlyViewed();
        co_await call;
    } catch (const std::exception &e) {
        // The error is only stored here, because the reload and the message after the call are
        // shared by both outcomes.
        failure = ::errorText(e);
    }
    if (failure.isEmpty())
        qCInfo(lcGridModel) << "History cleared successfully";
    // A failure reloads what is still there; so does a success in the recent imports' view,
    // whose assets the history never held: only the recently viewed view stays empty.
    const bool viewedOnly = self && self->m_scope
                            && NavigationScope::of(*self->m_scope).filterProvider()->state().is<AssetFilter_RecentlyUsed>();
    // The two guards are independent. If the model has gone but the notifier remains, viewedOnly
    // is false and the notifier is still reloaded.
    if (guard && (!failure.isEmpty() || !viewedOnly))
        guard->refreshAssets();
    // Only the message is left, and its texts and snack bar are found through the model.
    if (!self)
        co_return;
    const AppLocalizations &texts = Localization::textsFor(self);
    const QString message = failure.isEmpty() ? texts.gridHistoryCleared()
                                              : fillMessage(texts.gridClearHistoryFailed(), {{QStringLiteral("error"), failure}});
    if (auto *snackBar = quonta::providedToQml<QuontaSnackBar>(qmlEngine(self)))
        snackBar->showMessage(message);
}

void AssetGridModel::reshuffle()
{
    qCInfo(lcGridModel) << "Reshuffling assets from Grid Header";
    // Both sides are told: the controls hold the seed that orders the shown rows, and the data
    // notifier has a reshuffle of its own.
    if (m_control)
        m_control->reshuffle();
    if (auto *data = qobject_cast<AssetGridDataNotifier *>(notifier()))
        data->reshuffleRandomAssets();
}

void AssetGridModel::clearSelection()
{
    if (!m_scope)
        return;
    // The grid's multiple selection and the single selected asset are separate states; clearing
    // just one would leave the other set.
    GridScope::of(*m_scope).gridSelectionProvider()->deselectAll();
    SelectionScope::of(*m_scope).selectedAssetProvider()->clearSelection();
}

void AssetGridModel::setDialogs(QObject *dialogs)
{
    if (m_dialogs == dialogs)
        return;
    m_dialogs = dialogs;
    emit dialogsChanged();
    // The key actions hold the dialogs they were built with, so a new object reaches them only
    // through a rebuild.
    rebuildKeyActions();
}

void AssetGridModel::installKeyActions(QQuickItem *grid)
{
    m_keyGrid = grid;
    rebuildKeyActions();
}

// The actions capture the scope and the dialogs: when either arrives after the grid was made
// (or changes), they are made again, or the keys would do nothing.
void AssetGridModel::rebuildKeyActions()
{
    // The old actions are removed before the check below, so clearing the scope also removes
    // actions that still point to the old one.
    delete m_keyActions.data();
    QQuickItem *grid = m_keyGrid;
    if (!grid || !m_scope)
        return;
    // Actions can run, or resume after an await, when the scope, model or grid has gone. They
    // capture guarded pointers by value and test them when called.
    QPointer<AppScope> scope = m_scope;
    QPointer<AssetGridModel> self(this);
    QPointer<QQuickItem> where(grid);
    GridKeyActions::Dependencies deps;
    deps.isEditingText = [where] {
        const QQuickItem *focus = where && where->window() ? where->window()->activeFocusItem() : nullptr;
        // Qt Quick's text item classes are private, so they are matched by name. inherits() also
        // accepts classes derived from them, such as text fields.
        return focus && (focus->inherits("QQuickTextInput") || focus->inherits("QQuickTextEdit"));
    };
    deps.selection = [scope] {
        GridKeyActions::Selection out;
        if (!scope)
            return out;
        const GridSelectionState &state = GridScope::of(*scope).gridSelectionProvider()->state();
        // Multiple selection, last selected id and folder are read from one state, so they agree
        // with each other.
        out.assetIds = state.selectedIds();
        out.lastSelectedId = state.lastSelectedId();
        out.hasFolder = state.selectedFolderId().has_value();
        return out;
    };
    deps.isTrashView = [scope] {
        return scope && NavigationScope::of(*scope).filterProvider()->state().is<AssetFilter_Trash>();
    };
    deps.loadedAssets = [self]() -> std::optional<QList<Asset>> {
        if (!self)
            return std::nullopt;
        // These are the rows in the order shown, not the notifier's own list, which is unsorted by
        // the controls.
        return self->m_assets;
    };
    deps.allAssetIdsForSelection = [self]() -> QCoro::Task<QStringList> {
        auto *data = self ? qobject_cast<AssetGridDataNotifier *>(self->notifier()) : nullptr;
        // Without a data notifier the ids on screen are the whole answer. Otherwise the notifier
        // is asked, since a page-backed grid may hold only part of the assets.
        if (!data)
            co_return self ? self->m_ids : QStringList();
        auto ids = data->allAssetIdsForSelection();
        co_return co_await ids;
    };
    deps.selectAll = [scope](const QStringList &ids) {
        if (scope)
            GridScope::of(*scope).gridSelectionProvider()->selectAll(ids);
    };
    deps.deselectAll = [scope] {
        if (scope)
            GridScope::of(*scope).gridSelectionProvider()->deselectAll();
    };
    deps.selectedAssetId = [scope]() -> std::optional<QString> {
        if (!scope)
            return std::nullopt;
        const auto &selected = SelectionScope::of(*scope).selectedAssetProvider()->state();
        // The state belongs to the scope, so the id is copied out instead of handing back a
        // reference.
        return selected ? std::optional<QString>(selected->id) : std::nullopt;
    };
    deps.selectAsset = [scope](const Asset &asset) {
        if (scope)
            SelectionScope::of(*scope).selectedAssetProvider()->selectAsset(asset);
    };
    deps.clearSelectedAsset = [scope] {
        if (scope)
            SelectionScope::of(*scope).selectedAssetProvider()->clearSelection();
    };
    deps.historyIndex = [scope] { return scope ? NavigationScope::of(*scope).filterHistoryProvider()->currentIndex() : 0; };
    deps.goBack = [scope] {
        if (scope)
            NavigationScope::of(*scope).filterHistoryProvider()->goBack();
    };
    QPointer<QObject> dialogs = m_dialogs;
    deps.confirmPermanentDelete = [dialogs, where](int count) -> QCoro::Task<bool> {
        // The dialogs arrive as a plain QObject, so the cast gives null both when none was set and
        // when the object is no DialogHost.
        auto ask = askPermanentDelete(qobject_cast<DialogHost *>(dialogs.data()), Localization::textsFor(where), count);
        co_return co_await ask;
    };
    deps.permanentlyDelete = [scope](QStringList ids) -> QCoro::Task<void> {
        if (!scope)
            co_return;
        auto remove = permanentlyDeleteFromGrid(*scope, ids);
        co_await remove;
    };
    // A folder view asks whether to take the assets out of the folder, to the Trash or away
    // for good; elsewhere they go to the Trash.
    deps.deleteAssetsWithContext = [scope, self, dialogs, where](QStringList ids) -> QCoro::Task<void> {
        if (!scope)
            co_return;
        // Looked up on each call instead of being captured, so a grid that has gone gives null,
        // not a stale pointer.
        auto *snackBar = where ? quonta::providedToQml<QuontaSnackBar>(qmlEngine(where)) : nullptr;
        // The texts are passed as a function, so the language is looked up at the moment a message
        // is built.
        auto remove = deleteAssetsWithUndo(*scope, qobject_cast<DialogHost *>(dialogs.data()), snackBar,
                                           [where]() -> const AppLocalizations & { return Localization::textsFor(where); }, ids,
                                           self ? self->m_assets : QList<Asset>());
        co_await remove;
    };
    deps.showToast = [where](const QString &message) {
        if (auto *snackBar = where ? quonta::providedToQml<QuontaSnackBar>(qmlEngine(where)) : nullptr)
            snackBar->showMessage(message);
    };
    // deps is moved from here, so every action has to be set above this line.
    m_keyActions = new GridKeyActions(std::move(deps), grid);
    m_keyActions->installOn(grid);
}
