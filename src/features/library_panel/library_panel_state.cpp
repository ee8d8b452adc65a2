/*
 * Gathers the sidebar's sources into one list of rows and carries out what the user does on them.
 * The providers' signals all lead to a queued rebuild, which builds the list, hands it to the row
 * model and then tells which properties changed. User actions go to the folder tree, the
 * navigation, the smart folders or the asset actions, and their effects come back through the same
 * signals. Work that waits holds guarded pointers, as the panel or its scope may be gone when it
 * resumes.
 */
#include "library_panel_state.h"

#include "folder_dialogs.h"
#include "folder_tree_notifier.h"

#include "core/utils/user_errors.h"
#include "core/filters/filter_lists_scope.h"
#include "core/folders/folder_unlock_state.h"
#include "core/folders/folders_scope.h"
#include "core/grid/grid_scope.h"
#include "core/grid/grid_selection.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/filter_history.h"
#include "core/navigation/navigation_scope.h"
#include "core/selection/selection_providers.h"
#include "core/selection/selection_scope.h"
#include "core/services/asset_actions.h"
#include "core/settings/library_panel_settings.h"
#include "core/settings/settings_scope.h"
#include "core/smart_folders/smart_folder_state.h"
#include "core/smart_folders/smart_folders_scope.h"
#include "core/utils/asset_filter_ext.h"
#include "features/smart_folders/logic/rule_fields.h"
#include "features/smart_folders/smart_folder_hud.h"
#include "features/smart_folders/smart_folders_store.h"
#include "features/asset_grid/rules/grid_shared.h"
#include "localization/app_localizations.h"
#include "localization/localization.h"
#include "widgets/quonta_snack_bar.h"
#include "core/providers/app_scope.h"

#include <QColor>
#include <algorithm>
#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcLibraryPanel, "quonta.sidebar")

LibraryPanelState::LibraryPanelState(QObject *parent) : QObject(parent), m_rows(new LibraryPanelRows(this)) {}

LibraryPanelState::~LibraryPanelState() = default;

FolderTreeNotifier *LibraryPanelState::tree() const
{
    // Null without a scope, which is why the actions below test it before use.
    return m_scope ? FolderTreeScope::of(*m_scope).folderTreeProvider() : nullptr;
}

void LibraryPanelState::setScope(AppScope *scope)
{
    if (m_scope == scope)
        return;
    m_scope = scope;
    emit scopeChanged();
    // Before the component is complete the scope is just kept; componentComplete then connects it.
    // This way the order in which the properties are set does not matter.
    if (m_completed)
        connectScope();
}

void LibraryPanelState::setDialogs(DialogHost *dialogs)
{
    if (m_dialogs == dialogs)
        return;
    m_dialogs = dialogs;
    emit dialogsChanged();
}

void LibraryPanelState::setToasts(QuontaSnackBar *toasts)
{
    if (m_toasts == toasts)
        return;
    m_toasts = toasts;
    emit toastsChanged();
}

void LibraryPanelState::componentComplete()
{
    m_completed = true;
    connectScope();
}

void LibraryPanelState::connectScope()
{
    // The old connections are cut by their handles, so a second call neither follows the former
    // scope nor doubles a signal.
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    for (const auto &c : std::as_const(m_libraryConnections))
        disconnect(c);
    m_connections.clear();
    m_libraryConnections.clear();
    if (!m_scope)
        return;
    AppScope &scope = *m_scope;
    FolderTreeNotifier *treeState = tree();
    QPointer<LibraryPanelState> self(this);
    // The notifier belongs to the scope and can outlive this panel, so the function holds a
    // guarded pointer. Once the panel is gone it passes null, as the notifier's own fallback does.
    treeState->setTexts([self]() -> const AppLocalizations & { return Localization::textsFor(self.data()); });
    // Generic, as the senders have unrelated types. It notes the handle, so that the next
    // connectScope can cut the connection.
    auto follow = [this](auto *sender, auto signal) { m_connections << connect(sender, signal, this, &LibraryPanelState::scheduleRebuild); };
    follow(treeState, &FolderTreeNotifier::stateChanged);
    follow(NavigationScope::of(scope).filterProvider(), &CurrentFilterNotifier::stateChanged);
    follow(NavigationScope::of(scope).filterHistoryProvider(), &FilterHistory::changed);
    follow(SettingsScope::of(scope).libraryPanelSettingsProvider(), &AsyncProviderBase::stateChanged);
    SmartFoldersStore &smart = SmartFoldersStore::of(scope);
    follow(smart.smartFoldersProvider(), &AsyncProviderBase::stateChanged);
    follow(smart.pinnedSmartFoldersProvider(), &PinnedSmartFoldersController::stateChanged);
    follow(SmartFoldersScope::of(scope).activeSmartFolderProvider(), &ActiveSmartFolder::stateChanged);
    // The library's own lists are replaced by a switch: follow the new ones.
    auto followLibrary = [this] {
        for (const auto &c : std::as_const(m_libraryConnections))
            disconnect(c);
        m_libraryConnections.clear();
        if (!m_scope)
            return;
        auto on = [this](auto *sender, auto signal) {
            m_libraryConnections << connect(sender, signal, this, &LibraryPanelState::scheduleRebuild);
        };
        on(FilterListsScope::of(*m_scope).mainFiltersProvider(), &AsyncProviderBase::stateChanged);
        on(FoldersScope::of(*m_scope).foldersWithCountsProvider(), &AsyncProviderBase::stateChanged);
        on(FoldersScope::of(*m_scope).folderUnlockStateProvider(), &FolderUnlockState::stateChanged);
        // A second connection on the same signal. The one above merely queues a rebuild, so the
        // kept folders are dropped and the view is told before the rows change.
        m_libraryConnections << connect(FoldersScope::of(*m_scope).folderUnlockStateProvider(), &FolderUnlockState::stateChanged, this,
                                        [this] {
                                            m_folderSection.dropShown();
                                            // The view notes where it stands before the rows go, once
                                            // for any number of locks until the tree is back.
                                            if (!std::exchange(m_scrollHeld, true))
                                                emit folderRowsDropping();
                                        });
        // Nothing of the former library may show: its folders, a scroll position held for it and
        // the count providers of its smart folders all go before the new lists are asked for.
        m_folderSection.dropShown();
        m_scrollHeld = false;
        m_smartCounts.clear();
        followSuperTags();
        // Building the rows just peeks at these lists, so their loading is asked for here.
        FilterListsScope::of(*m_scope).mainFiltersProvider()->read();
        FoldersScope::of(*m_scope).foldersWithCountsProvider()->read();
        scheduleRebuild();
    };
    m_connections << connect(&scope, &AppScope::librarySwitched, this, followLibrary);
    SettingsScope::of(scope).libraryPanelSettingsProvider()->read();
    followLibrary();
    // Rebuilt at once, without waiting for the event loop, so that the rows and properties fit the
    // new scope when this returns.
    rebuild();
}

void LibraryPanelState::scheduleRebuild()
{
    // Signals that arrive before the queued call runs share it: three providers changing in one
    // turn of the event loop cause one rebuild.
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    QTimer::singleShot(0, this, [this] {
        // Lowered before the rebuild, so that a change raised during it queues another one instead
        // of being lost.
        m_rebuildPending = false;
        rebuild();
    });
}

QString LibraryPanelState::searchQuery() const
{
    return tree() ? tree()->state().searchQuery : QString();
}

QString LibraryPanelState::lifecycleFilter() const
{
    return tree() ? tree()->state().lifecycleFilter : QStringLiteral("all");
}

// Besides returning the rows this refreshes the settings, their status and error, the main filters
// and the smart folders kept in members. These keep their last value while a provider has none, so
// a reload does not empty the sections drawn from them.
QList<LibraryPanelRow> LibraryPanelState::buildRows()
{
    QList<LibraryPanelRow> rows;
    if (!m_scope)
        return rows;
    AppScope &scope = *m_scope;
    const AppLocalizations &texts = Localization::textsFor(this);
    const bool french = texts.localeName() == QLatin1String("fr");

    auto *settingsProvider = SettingsScope::of(scope).libraryPanelSettingsProvider();
    const auto &settings = settingsProvider->peek();
    // The value is tested first: settings that failed to reload but still carry a value count as
    // "data".
    m_settingsStatus = settings.hasValue() ? QStringLiteral("data") : settings.hasError() ? QStringLiteral("error") : QStringLiteral("loading");
    m_settingsError = settings.hasError() ? settings.errorMessage() : QString();
    // Which sections and counts show depends on the settings, so without them there are no rows at
    // all.
    if (!settings.hasValue())
        return rows;
    m_settings = settings.value();

    // The main filters, in the engine's order.
    const AssetFilter current = NavigationScope::of(scope).filterProvider()->state();
    const NavigationState entry = NavigationScope::of(scope).filterHistoryProvider()->currentState();
    // While the history's current entry is a tag group view, the folder tree lights no row,
    // whatever the current filter says.
    const bool tagGroupView = std::holds_alternative<TagGroupViewState>(entry);
    if (const auto *filters = FilterListsScope::of(scope).mainFiltersProvider()->peek().valueOrNull())
        m_filters = *filters;
    // The index noted in a row is the filter's place in m_filters, not the row's place in the
    // list, as hidden filters are skipped. With filters 0, 1 and 2 and filter 1 hidden, the two
    // rows carry 0 and 2; activateFilter and filterMenuEntry look the filter up by that number.
    for (int i = 0; i < m_filters.size(); ++i) {
        const FilterWithCount &f = m_filters.at(i);
        if (!MainFilters::isVisible(f.filter, m_settings))
            continue;
        LibraryPanelRow row;
        row.kind = QStringLiteral("filter");
        row.key = QStringLiteral("filter:") + f.filter.toString();
        // The name the engine gave stands in when there is no label for this kind of filter.
        row.label = AssetFilterExt::label(f.filter, french, nullptr, nullptr).value_or(f.name);
        row.icon = MainFilters::glyphName(f.icon);
        row.count = MainFilters::showsCount(f.filter) ? f.count : -1;
        row.selected = MainFilters::isSelected(current, f.filter, tagGroupView);
        row.trash = f.filter.is<AssetFilter_Trash>();
        row.filterIndex = i;
        rows.append(row);
    }
    if (!rows.isEmpty())
        rows.append(LibraryPanelRow{.key = QStringLiteral("gap:filters"), .kind = QStringLiteral("gap")});
    appendSmartSections(rows, texts);

    // The folders section: its header, then the tree while it is open.
    FolderTreeNotifier *treeState = tree();
    const FolderTree::State &state = treeState->state();
    const QStringList unlockedIds = FoldersScope::of(scope).folderUnlockStateProvider()->unlockedFolderIds();
    // Most of these inputs are references to provider states and locals of this call, so they hold
    // for the duration of append and must not be kept by it.
    const bool treeShown = m_folderSection.append(rows, {.forest = FoldersScope::of(scope).foldersWithCountsProvider()->peek(),
                                                         .settings = m_settings,
                                                         .tree = state,
                                                         .expanded = m_foldersExpanded,
                                                         .current = current,
                                                         .tagGroupView = tagGroupView,
                                                         .unlockedIds = QSet<QString>(unlockedIds.cbegin(), unlockedIds.cend()),
                                                         .texts = texts});
    // A closed, empty or unloaded tree does not count as shown, so the one expansion per library
    // is not spent on it. It is queued, as publishing here would raise a state change in the
    // middle of building the rows.
    if (treeShown && m_settings.expandFolderTreeOnOpen && !state.initialExpansionApplied) {
        // After this frame, once: several requests before it expand once.
        QPointer<FolderTreeNotifier> target(treeState);
        QPointer<AppScope> guard(m_scope);
        const int depth = m_settings.maxFolderTreeDepth;
        QTimer::singleShot(0, treeState, [target, guard, depth] {
            if (!target || !guard)
                return;
            // The folders are read when the call runs, not when it was queued, so they are those
            // of the library open by then.
            if (const auto *roots = FoldersScope::of(*guard).foldersWithCountsProvider()->peek().valueOrNull())
                target->applyInitialExpansion(*roots, depth);
        });
    }
    return rows;
}

void LibraryPanelState::rebuild()
{
    // Has to come before the comparisons below, as building the rows also refreshes the settings
    // and the status they look at.
    const QList<LibraryPanelRow> rows = buildRows();
    m_rows->update(rows);
    emit changed();
    // Compared with what was last told, as the tree's query and the section's flag change
    // before the rebuild they cause.
    const auto tell = [this](auto &shown, const auto &now, void (LibraryPanelState::*told)()) {
        if (shown == now)
            return;
        // Noted before the signal goes out, so a rebuild started by a listener does not tell the
        // same change again.
        shown = now;
        emit(this->*told)();
    };
    tell(m_shown.settingsStatus, m_settingsStatus, &LibraryPanelState::settingsStatusChanged);
    tell(m_shown.settingsError, m_settingsError, &LibraryPanelState::settingsErrorChanged);
    tell(m_shown.iconSize, m_settings.libraryIconSize, &LibraryPanelState::iconSizeChanged);
    tell(m_shown.showFolderCounts, m_settings.showAssetCountOnFolders, &LibraryPanelState::showFolderCountsChanged);
    tell(m_shown.searchQuery, searchQuery(), &LibraryPanelState::searchQueryChanged);
    tell(m_shown.lifecycleFilter, lifecycleFilter(), &LibraryPanelState::lifecycleFilterChanged);
    tell(m_shown.foldersExpanded, m_foldersExpanded, &LibraryPanelState::foldersExpandedChanged);
    // The held scroll ends with the first rebuild that has no loading row: the tree is back, its
    // error or empty row shows, or the section is closed. The model has the new rows by then, so
    // the view can return to its place.
    if (m_scrollHeld && std::none_of(rows.cbegin(), rows.cend(), [](const LibraryPanelRow &r) { return r.kind == QLatin1String("treeLoading"); })) {
        m_scrollHeld = false;
        emit folderRowsRestored();
    }
    // A new error of a folder edit becomes a toast once, then it is cleared.
    if (FolderTreeNotifier *treeState = tree()) {
        // Clearing is queued and causes another rebuild, in which the error is absent and
        // m_lastError becomes absent too. The same message from a later edit is therefore shown
        // again, while rebuilds in between do not repeat it.
        const std::optional<QString> error = treeState->state().error;
        if (error && error != m_lastError) {
            showToast(*error);
            QTimer::singleShot(0, treeState, [t = QPointer<FolderTreeNotifier>(treeState)] {
                if (t)
                    t->clearError();
            });
        }
        m_lastError = error;
    }
}

void LibraryPanelState::showToast(const QString &message)
{
    // Without a place for toasts the message goes to the log.
    if (m_toasts)
        m_toasts->showMessage(message);
    else
        qCInfo(lcLibraryPanel).noquote() << "Toast:" << message;
}

QString LibraryPanelState::filterMenuEntry(int filterIndex) const
{
    // Rows that are not filters carry -1, and an index may be past the end once the filter list
    // has become shorter.
    if (filterIndex < 0 || filterIndex >= m_filters.size())
        return {};
    const AssetFilter &filter = m_filters.at(filterIndex).filter;
    if (filter.is<AssetFilter_Trash>())
        return QStringLiteral("trash");
    if (filter.is<AssetFilter_RecentlyUsed>())
        return QStringLiteral("recent");
    // Other filters have no menu entry of their own and give an empty string.
    return {};
}

void LibraryPanelState::activateFilter(int filterIndex)
{
    if (!m_scope || filterIndex < 0 || filterIndex >= m_filters.size())
        return;
    AppScope &scope = *m_scope;
    const AssetFilter filter = m_filters.at(filterIndex).filter;
    // The selection and the active smart folder belong to the view being left. They are cleared
    // before the filter changes, so whoever follows the filter finds them gone, and the smart
    // folder's row is no longer lit.
    GridScope::of(scope).gridSelectionProvider()->deselectAll();
    SelectionScope::of(scope).selectedAssetProvider()->clearSelection();
    SmartFoldersScope::of(scope).activeSmartFolderProvider()->setState(std::nullopt);
    CurrentFilterNotifier *notifier = NavigationScope::of(scope).filterProvider();
    // Every entry makes its own filter current (the recent entry too, so that it is the one lit);
    // a search entry only sets the search text.
    if (const auto *search = filter.as<AssetFilter_Search>())
        notifier->search(search->query);
    else
        notifier->setFilter(filter);
}

void LibraryPanelState::toggleFoldersSection()
{
    m_foldersExpanded = !m_foldersExpanded;
    // Not queued, so the rows have changed by the time this returns.
    rebuild();
}

void LibraryPanelState::openFolder(const QString &folderId)
{
    if (!m_scope)
        return;
    // A locked folder opens as it is: the grid shows its locked screen with the unlock action.
    FolderNavigationHelper::navigateToFolder(*m_scope, folderId, true);
}

void LibraryPanelState::toggleFolder(const QString &folderId)
{
    if (auto *t = tree())
        t->toggleExpansion(folderId);
}

void LibraryPanelState::startRename(const QString &folderId)
{
    if (auto *t = tree())
        t->startEditing(folderId);
}

void LibraryPanelState::submitRename(const QString &folderId, const QString &text)
{
    FolderTreeNotifier *t = tree();
    if (!t || !m_scope)
        return;
    const QString name = text.trimmed();
    const auto *forest = FoldersScope::of(*m_scope).foldersWithCountsProvider()->peek().valueOrNull();
    const FolderWithCount *folder = forest ? FolderWithCount::findInTree(*forest, folderId) : nullptr;
    // An empty name, an unchanged one or a folder no longer in the list closes the field without
    // an engine call. Typing " Work " for a folder named "Work" counts as unchanged, as the text
    // was trimmed first.
    if (name.isEmpty() || !folder || name == folder->name) {
        t->cancelEditing();
        return;
    }
    // The answer is not awaited: a failure becomes the tree's error, which rebuild turns into a
    // toast. The same holds for the folders created below.
    t->updateFolder(folderId, name);
}

void LibraryPanelState::cancelRename()
{
    if (auto *t = tree())
        t->cancelEditing();
}

void LibraryPanelState::createRootFolder()
{
    if (auto *t = tree())
        t->createRootFolder();
}

void LibraryPanelState::createSubfolder(const QString &folderId)
{
    if (auto *t = tree())
        t->createSubfolder(folderId);
}

void LibraryPanelState::setSearchQuery(const QString &query)
{
    if (auto *t = tree())
        t->setSearchQuery(query);
}

void LibraryPanelState::setLifecycleFilter(const QString &key)
{
    if (auto *t = tree())
        t->setLifecycleFilter(key);
}

void LibraryPanelState::retryFolders()
{
    // Asks for the folder list again, which is what the tree's error row needs to go away; the
    // provider's signal then brings the rebuild.
    if (m_scope)
        FoldersScope::of(*m_scope).foldersWithCountsProvider()->invalidate();
}

int LibraryPanelState::rowOfFolder(const QString &folderId) const
{
    // The prefix must match the key given to the tree's rows. The pinned copy of a folder has
    // another key, so it is not the one found.
    return m_rows->indexOf(QStringLiteral("folder:") + folderId);
}

void LibraryPanelState::revealFolder(const QString &folderId)
{
    if (!m_scope)
        return;
    // Opened first, as a closed section has no folder rows to go to. The rebuild further down
    // makes it visible.
    if (!m_foldersExpanded)
        m_foldersExpanded = true;
    QPointer<LibraryPanelState> self(this);
    // The new folder reaches the tree when the folder list has been read again.
    [](QPointer<LibraryPanelState> self, QPointer<AppScope> scope, QString folderId) -> QCoro::Task<void> {
        try {
            // The coroutine runs straight away up to its first wait, so the scope tested above is
            // still there at this point. If the list cannot be read, the reveal ends without a
            // message.
            auto loading = FoldersScope::of(*scope).foldersWithCountsProvider()->future();
            co_await loading;
        } catch (const std::exception &) {
            co_return;
        }
        // Either may have gone during the wait; the same test follows the navigation below.
        if (!self || !scope)
            co_return;
        FolderTreeNotifier *t = self->tree();
        if (t)
            t->revealFolder(folderId);
        // Awaited before the rename field opens, so that the folder is already the current one
        // when it is named.
        auto opening = FolderNavigationHelper::navigateToFolder(*scope, folderId, true);
        co_await opening;
        if (!self || !scope)
            co_return;
        // Ready to be named, as a folder made from the tree is.
        if ((t = self->tree()))
            t->startEditing(folderId);
        // Done directly rather than queued, so that the folder's row is in the model when the view
        // is asked to go to it.
        self->rebuild();
        emit self->folderRevealRequested(folderId);
    }(self, m_scope, folderId);
}

void LibraryPanelState::moveFolder(const QString &folderId)
{
    if (!m_scope)
        return;
    const auto *forest = FoldersScope::of(*m_scope).foldersWithCountsProvider()->peek().valueOrNull();
    const FolderWithCount *folder = forest ? FolderWithCount::findInTree(*forest, folderId) : nullptr;
    // The name is for the picker; it is empty when the folder is not in the loaded list.
    runMove(folderId, folder ? folder->name : QString());
}

QCoro::Task<void> LibraryPanelState::runMove(QString folderId, QString folderName)
{
    QPointer<LibraryPanelState> self(this);
    auto picking = MoveFolderPicker::show(m_dialogs.data(), m_scope, folderId, folderName);
    const std::optional<QString> choice = co_await picking;
    // No choice means the picker was closed without one, and nothing moves.
    if (!self || !choice)
        co_return;
    FolderTreeNotifier *t = tree();
    if (!t)
        co_return;
    // The picker names the top level with a value of its own, while moveFolder expects an absent
    // parent for it. An absent choice has already returned above, so the two meanings do not mix.
    auto moving = t->moveFolder(folderId, *choice == FolderTree::kRootDestination ? std::nullopt : choice);
    co_await moving;
}

void LibraryPanelState::folderMenuAction(const QString &id, const QString &folderId)
{
    FolderTreeNotifier *t = tree();
    if (!t)
        return;
    // Ids that start with "sort_" are themselves the sort keys, apart from "sort_submenu". For
    // "expand_collapse" the folder's own state decides: if it is open, it and the folders below it
    // close, otherwise they open. An unknown id does nothing.
    if (id == QLatin1String("new_folder"))
        createRootFolder();
    else if (id == QLatin1String("new_subfolder"))
        createSubfolder(folderId);
    else if (id == QLatin1String("rename"))
        startRename(folderId);
    else if (id == QLatin1String("move_folder"))
        moveFolder(folderId);
    else if (id == QLatin1String("expand_collapse"))
        t->setSubtreeExpansion(folderId, !t->state().expandedFolders.contains(folderId));
    else if (id.startsWith(QLatin1String("sort_")) && id != QLatin1String("sort_submenu"))
        t->setSortOrder(id);
}

void LibraryPanelState::deleteFolder(const QString &folderId)
{
    runDelete(folderId);
}

QCoro::Task<void> LibraryPanelState::runDelete(QString folderId)
{
    QPointer<LibraryPanelState> self(this);
    try {
        auto deleting = FolderDeleteAction::confirmAndDeleteFolder(m_scope, m_dialogs.data(), folderId);
        co_await deleting;
    } catch (const std::exception &e) {
        // The deletion may end after the panel is gone; the failure then has nowhere to show.
        if (self) {
            const AppLocalizations &texts = Localization::textsFor(self.data());
            self->showToast(fillMessage(texts.folderDeleteFailed(), {{QStringLiteral("error"), userErrorMessage(texts, e)}}));
        }
    }
}

void LibraryPanelState::dropOnTrash(const QString &text)
{
    // Text that holds no asset ids gives an empty list, and the drop is ignored.
    const QStringList ids = FolderTree::parseAssetIdsText(text);
    if (ids.isEmpty() || !m_scope)
        return;
    runTrashDrop(ids);
}

QCoro::Task<void> LibraryPanelState::runTrashDrop(QStringList ids)
{
    QPointer<LibraryPanelState> self(this);
    // A copy of its own, so that the tests after the wait and the undo refer to the scope the drop
    // happened in, even if the panel has been given another.
    QPointer<AppScope> scope(m_scope);
    const TrashContext context = windowTrashContextWithConflicts(m_dialogs.data(), scope, this);
    DeleteOutcome outcome;
    try {
        auto deleting = AssetActions::deleteAssetsWithContext(*scope, context, ids);
        outcome = co_await deleting;
    } catch (const std::exception &e) {
        if (self) {
            const AppLocalizations &texts = Localization::textsFor(self.data());
            self->showToast(fillMessage(texts.trashDropFailed(), {{QStringLiteral("error"), userErrorMessage(texts, e)}}));
        }
        co_return;
    }
    // Only assets that went to the trash can come back; nothing else is toasted.
    if (!self || !scope || outcome.trashed.isEmpty())
        co_return;
    const AppLocalizations &texts = Localization::textsFor(self.data());
    SnackBarOptions options;
    options.undoLabel = texts.assetsMovedToTrashUndo();
    // The undo covers what was moved, not what was dropped: if 3 of 5 assets went to the trash,
    // the toast says 3 and the undo brings back those 3.
    const QStringList trashed = outcome.trashed;
    // Can be called long after this coroutine has ended, so it holds guarded pointers and its own
    // copy of the ids.
    options.onUndo = [self, scope, trashed] {
        if (!self || !scope)
            return;
        // Pointers and ids are passed as parameters, which live in the coroutine's frame. The
        // restoring goes on even if the toast and its function are dropped meanwhile.
        [](QPointer<LibraryPanelState> self, QPointer<AppScope> scope, QStringList ids) -> QCoro::Task<void> {
            try {
                auto restoring = AssetActions::restoreFromTrash(
                    *scope, windowTrashContextWithConflicts(self ? self->m_dialogs.data() : nullptr, scope, self.data()), ids);
                co_await restoring;
            } catch (const std::exception &e) {
                // The cause goes to the log; the user gets a general text without it.
                qCWarning(lcLibraryPanel).noquote() << "Undo of a trash drop failed:" << e.what();
                if (self)
                    self->showToast(Localization::textsFor(self.data()).assetsRestoreFailed());
            }
        }(self, scope, trashed);
    };
    if (m_toasts)
        m_toasts->showMessage(texts.trashDropItemsRemoved(int(trashed.size())), std::move(options));
}

// ---- the pinned and smart folder sections

namespace {

// Lists a folder before its children and goes on below a pinned folder too, so a pinned child of a
// pinned parent is listed beside it.
void collectPinned(const QList<FolderWithCount> &nodes, QList<FolderWithCount> &out)
{
    for (const FolderWithCount &n : nodes) {
        if (n.isPinned)
            out.append(n);
        collectPinned(n.children, out);
    }
}

} // namespace

// Called by buildRows once the scope is known to be set and m_settings has been refreshed; neither
// is tested here.
void LibraryPanelState::appendSmartSections(QList<LibraryPanelRow> &rows, const AppLocalizations &texts)
{
    AppScope &scope = *m_scope;
    SmartFoldersStore &store = SmartFoldersStore::of(scope);
    const auto &list = store.smartFoldersProvider()->state();
    // Without a value the last list stays in m_smartFolders, so the code below has to tell a kept
    // list from a current one by list.hasValue().
    if (const auto *folders = list.valueOrNull())
        m_smartFolders = *folders;
    const QStringList pins = store.pinnedSmartFoldersProvider()->state();
    const std::optional<SmartFolder> &active = SmartFoldersScope::of(scope).activeSmartFolderProvider()->state();
    const AssetFilter current = NavigationScope::of(scope).filterProvider()->state();
    // Collects the smart folders that get a row in this pass; the clean-up at the end goes by it.
    QSet<QString> shownCounts;

    // Answers whether the list can be shown, and puts the row that stands for loading, an error or
    // an empty section into out. An empty section still answers true: the caller then has no
    // folders to go through and the empty row remains.
    const auto sectionState = [&](const QString &section, QList<LibraryPanelRow> &out, const QString &emptyText, bool showEmpty) {
        if (list.isLoading() && !list.hasValue()) {
            out.append({.key = section + QStringLiteral(":loading"), .kind = QStringLiteral("sectionLoading")});
            return false;
        }
        if (list.hasError() && !list.hasValue()) {
            out.append({.key = section + QStringLiteral(":error"), .kind = QStringLiteral("sectionError"),
                        .label = fillMessage(texts.libraryPanelError(), {{QStringLiteral("error"), list.errorMessage()}})});
            return false;
        }
        if (showEmpty)
            out.append({.key = section + QStringLiteral(":empty"), .kind = QStringLiteral("sectionEmpty"), .label = emptyText});
        return true;
    };
    const auto smartRow = [&](const QString &key, const SmartFolder &f, int depth) {
        LibraryPanelRow row;
        row.kind = QStringLiteral("smartFolder");
        row.key = key;
        row.smartFolderId = f.id;
        row.label = f.name;
        row.depth = depth;
        row.folderIcon = f.icon.value_or(QString());
        row.folderColor = libraryPanelColorText(f.color);
        row.selected = active && active->id == f.id;
        row.pinned = pins.contains(f.id);
        // One count provider per smart folder, shared by its pinned row and its row in the tree.
        // The signal is connected when the provider is first taken, so rebuilds do not add
        // connections.
        auto count = m_smartCounts.value(f.id);
        if (!count) {
            count = store.smartFolderTreeCountProvider(f.id);
            m_smartCounts.insert(f.id, count);
            connect(count.get(), &AsyncProviderBase::stateChanged, this, &LibraryPanelState::scheduleRebuild);
        }
        shownCounts.insert(f.id);
        const auto &value = count->state();
        // No number until the count has been worked out; its signal then queues a rebuild that
        // fills it in.
        row.count = value.hasValue() ? int(value.value()) : -1;
        return row;
    };

    if (m_settings.showPinnedSection) {
        QList<FolderWithCount> pinnedFolders;
        // Collecting and sorting are done again only when the folder list is another one. While no
        // list is loaded the section has no pinned folders.
        if (const auto *forest = FoldersScope::of(scope).foldersWithCountsProvider()->peek().valueOrNull())
            pinnedFolders = m_pinnedFolders.get(*forest, [](const QList<FolderWithCount> &forest) {
                QList<FolderWithCount> pinned;
                collectPinned(forest, pinned);
                // Compares lower-case names, so "apps" comes before "Beta". Names that differ in
                // case alone keep the order they have in the tree.
                std::stable_sort(pinned.begin(), pinned.end(),
                                 [](const FolderWithCount &a, const FolderWithCount &b) { return a.name.toLower() < b.name.toLower(); });
                return pinned;
            });
        QList<SmartFolder> pinnedSmart;
        for (const SmartFolder &f : std::as_const(m_smartFolders))
            if (pins.contains(f.id))
                pinnedSmart.append(f);
        // m_smartFolders may hold the list from before a reload. Without a current value a loading
        // or error row shows instead, so the header must not count those folders.
        if (!list.hasValue())
            pinnedSmart.clear();
        LibraryPanelRow header{.key = QStringLiteral("header:pinned"), .kind = QStringLiteral("header"), .label = texts.libraryPanelPinned()};
        header.section = QStringLiteral("pinned");
        header.count = int(pinnedFolders.size() + pinnedSmart.size());
        header.expanded = m_pinnedExpanded;
        rows.append(header);
        if (m_pinnedExpanded) {
            if (!pinnedFolders.isEmpty())
                rows.append({.key = QStringLiteral("pinned:caption:folders"), .kind = QStringLiteral("caption"),
                             .label = texts.libraryPanelPinnedFolders()});
            const std::optional<QString> currentFolder = AssetFilterExt::folderId(current);
            for (const FolderWithCount &f : std::as_const(pinnedFolders)) {
                LibraryPanelRow row;
                row.kind = QStringLiteral("pinnedFolder");
                // The prefix keeps this key apart from that of the same folder's row in the tree,
                // as both can be in the list at once.
                row.key = QStringLiteral("pinned:folder:") + f.id;
                row.folderId = f.id;
                row.label = f.name;
                row.folderIcon = f.icon.value_or(QString());
                row.folderColor = libraryPanelColorText(f.color);
                row.selected = current.is<AssetFilter_ByFolderId>() && currentFolder == f.id;
                row.count = m_settings.showAssetCountOnFolders && f.assetCount >= 1 ? int(f.assetCount) : -1;
                row.pinned = true;
                rows.append(row);
            }
            // Collected apart and appended last, so a loading, error or empty row comes below the
            // pinned folders. The empty text needs both kinds of pins to be missing.
            QList<LibraryPanelRow> state;
            if (sectionState(QStringLiteral("pinned"), state, texts.libraryPanelNoPinned(), pinnedSmart.isEmpty() && pinnedFolders.isEmpty())) {
                if (!pinnedSmart.isEmpty()) {
                    rows.append({.key = QStringLiteral("pinned:caption:smart"), .kind = QStringLiteral("caption"),
                                 .label = texts.libraryPanelSmartFolders()});
                    for (const SmartFolder &f : std::as_const(pinnedSmart)) {
                        // Depth 0, as pinned smart folders stand side by side whatever their place
                        // in the smart folder tree.
                        LibraryPanelRow row = smartRow(QStringLiteral("pinned:smart:") + f.id, f, 0);
                        row.pinned = false; // every row here is pinned: no mark
                        row.section = QStringLiteral("pinned"); // its menu offers the unpin
                        rows.append(row);
                    }
                }
            }
            rows += state;
        }
        rows.append(LibraryPanelRow{.key = QStringLiteral("gap:pinned"), .kind = QStringLiteral("gap")});
    }
    // This section stands between the pinned and the smart folders, whether or not those two are
    // shown.
    appendSuperTagsSection(rows, texts);

    if (m_settings.showSmartFoldersSection) {
        LibraryPanelRow header{.key = QStringLiteral("header:smart"), .kind = QStringLiteral("header"),
                               .label = texts.libraryPanelSmartFolders()};
        header.section = QStringLiteral("smart");
        // A list kept from before a reload still gives its number, so 7 stays 7 while loading.
        // With no list yet there is no number, and a current empty list gives 0.
        header.count = list.hasValue() || !m_smartFolders.isEmpty() ? int(m_smartFolders.size()) : -1;
        // On an error without a value the kept list is not shown, so its number goes as well.
        if (list.hasError() && !list.hasValue())
            header.count = -1;
        header.expanded = m_smartExpanded;
        rows.append(header);
        if (m_smartExpanded) {
            QList<LibraryPanelRow> state;
            // The rows come from a flattened tree, so each line brings its depth and a subfolder
            // is indented below its parent.
            if (sectionState(QStringLiteral("smart"), state, texts.libraryPanelNoSmartFolders(), m_smartFolders.isEmpty()))
                for (const SmartFolderRules::TreeLine &line : SmartFolderRules::flattenSmartFolderTree(m_smartFolders))
                    rows.append(smartRow(QStringLiteral("smart:") + line.folder.id, line.folder, line.depth));
            rows += state;
        }
        rows.append(LibraryPanelRow{.key = QStringLiteral("gap:smart"), .kind = QStringLiteral("gap")});
    }
    // Counts of rows no longer shown go with them.
    for (auto it = m_smartCounts.begin(); it != m_smartCounts.end();) {
        if (!shownCounts.contains(it.key()))
            it = m_smartCounts.erase(it);
        else
            ++it;
    }
}

void LibraryPanelState::toggleSection(const QString &section)
{
    // A name other than these three toggles the folders section.
    if (section == QLatin1String("pinned"))
        m_pinnedExpanded = !m_pinnedExpanded;
    else if (section == QLatin1String("smart"))
        m_smartExpanded = !m_smartExpanded;
    else if (section == QLatin1String("superTags"))
        m_superTagsExpanded = !m_superTagsExpanded;
    else
        m_foldersExpanded = !m_foldersExpanded;
    rebuild();
}

void LibraryPanelState::addInSection(const QString &section)
{
    if (!m_scope)
        return;
    // Sections other than folders and super tags, the pinned one included, start a new smart
    // folder.
    if (section == QLatin1String("folders"))
        createRootFolder();
    else if (section == QLatin1String("superTags"))
        emit createTagGroupRequested();
    else
        SmartFoldersStore::of(*m_scope).smartFolderHudProvider()->openNew();
}

void LibraryPanelState::openSmartFolder(const QString &smartFolderId)
{
    if (!m_scope)
        return;
    // Looks in the list the rows were last built from; an id no longer in it does nothing. The
    // whole smart folder is made active, and the signal this raises queues the rebuild that lights
    // its row.
    for (const SmartFolder &f : std::as_const(m_smartFolders))
        if (f.id == smartFolderId) {
            SmartFoldersScope::of(*m_scope).activeSmartFolderProvider()->setState(f);
            return;
        }
}

AppScope *LibraryPanelState::scope() const { return m_scope; }
