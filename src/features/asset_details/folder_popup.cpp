/*
 * Drives the folder picker from opening to deletion. The state object listens to the folder tree
 * and the recent folders, and rebuild() turns them, together with the search, the ticks and the
 * expanded set, into one flat row list for the view. User actions change that shared state and
 * rebuild, or run as coroutines that call the asset and folder services and report failures as
 * toasts. Such a coroutine can outlive the popup, so each holds a QPointer to it and checks that
 * after a wait before touching members. The overlay functions create the state, show the dialog
 * and delete the state once the dialog ends.
 */
#include "folder_popup.h"

#include "core/folders/folder_picker.h"

#include <QColor>
#include <QQuickItem>
#include <algorithm>

#include "core/providers/app_scope.h"
#include "core//folders/folder_with_count.h"
#include "core/folders/folders_scope.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/navigation_scope.h"
#include "core/services/asset_actions.h"
#include "core/utils/user_errors.h"
#include "core/utils/app_exception.h"
#include "core/utils/asset_filter_ext.h"
#include "features/library_panel/auto_tag_dialog.h"
#include "features/library_panel/folder_dialogs.h"
#include "features/library_panel/recent_folders_notifier.h"
#include "localization/app_localizations.h"
#include "localization/localization.h"
#include "widgets/context_menu_manager.h"
#include "widgets/qml_dialog.h"

#include "api/folders.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcFolderPopup, "quonta.folderpopup")

using namespace assignment;

// The last lambda builds each row's key from kind and id, because a folder can be listed twice. A
// folder "abc" that is both recent and in the tree gets "1:abc" and "4:abc", and the two headings
// get "0:recent" and "0:all". Reordering the Kind enum changes these numbers and the "kind" role
// the view receives.
FolderPopupRows::FolderPopupRows(QObject *parent)
    : ListModel<FolderPopupRow>({{"kind", [](const FolderPopupRow &r) { return int(r.kind); }},
                                 {"folderId", [](const FolderPopupRow &r) { return r.id; }},
                                 {"name", [](const FolderPopupRow &r) { return r.name; }},
                                 {"path", [](const FolderPopupRow &r) { return r.path; }},
                                 {"level", [](const FolderPopupRow &r) { return r.level; }},
                                 {"hasChildren", [](const FolderPopupRow &r) { return r.hasChildren; }},
                                 {"expanded", [](const FolderPopupRow &r) { return r.expanded; }},
                                 {"ticked", [](const FolderPopupRow &r) { return r.ticked; }}},
                                [](const FolderPopupRow &r) { return QString::number(int(r.kind)) + QLatin1Char(':') + r.id; },
                                parent)
{
}

// m_assigned is filled from m_options, not from the options parameter, which has already been
// moved from by then. This relies on m_options being declared before m_assigned in the class.
FolderPopupState::FolderPopupState(AppScope &scope, DialogHost *dialogs, FolderPopupOptions options, QPointF at, QObject *parent)
    : QObject(parent), m_scope(scope), m_dialogs(dialogs), m_options(std::move(options)), m_at(at),
      m_rows(new FolderPopupRows(this)), m_assigned(m_options.assignedIds)
{
    auto *tree = FoldersScope::of(scope).foldersWithCountsProvider();
    connect(tree, &AsyncProviderBase::stateChanged, this, &FolderPopupState::rebuild);
    auto *recent = RecentFoldersNotifier::of(scope).recentFoldersObjectsProvider();
    connect(recent, &AsyncProviderBase::stateChanged, this, &FolderPopupState::rebuild);
    // rebuild() merely peeks at the recent folders, so they are read once here, after the
    // connection is in place to report their arrival.
    recent->read();
    // Headings hold translated text inside the rows, so a language change needs a rebuild as well.
    if (Localization *language = m_options.feedback.localization())
        connect(language, &Localization::changed, this, &FolderPopupState::rebuild);
    rebuild();
}

// The ids a pick works on. A batch takes precedence over the single asset id; with neither, the
// list is empty and pickFolder() stops early.
QStringList FolderPopupState::assetIds() const
{
    if (m_options.batch)
        return m_options.batch->selectedAssetIds;
    return m_options.assetId.isEmpty() ? QStringList() : QStringList{m_options.assetId};
}

// Freezes the recent rows before a pick changes the recent list, so they don't reorder while the
// popup stays open. Unlike rebuild(), this also stores an empty list: if nothing was loaded by the
// first pick, the recent section stays hidden for the rest of this popup's life.
void FolderPopupState::takeRecentSnapshot()
{
    if (m_recentSnapshot)
        return;
    const auto &state = RecentFoldersNotifier::of(m_scope).recentFoldersObjectsProvider()->peek();
    QList<FolderPopupRow> rows;
    if (state.hasValue())
        for (const auto &r : state.value())
            rows.append({FolderPopupRow::recent, r.folder.id, r.folder.name, r.path});
    m_recentSnapshot = rows;
}

// Recomputes the status and the complete row list from current state, so callers change their
// members first and then call this. After close() it does nothing, and the rows stay as they were
// until the object is deleted.
void FolderPopupState::rebuild()
{
    if (m_closed)
        return;
    const auto &state = FoldersScope::of(m_scope).foldersWithCountsProvider()->state();
    // The value is tested before the error, so a state that carries both still shows the tree. The
    // error or loading status appears when there is no tree to show.
    if (!state.hasValue()) {
        m_status = state.hasError() ? QStringLiteral("error") : QStringLiteral("loading");
        m_rows->setItems({});
        m_notifier.publish(*this);
        return;
    }
    const QList<FolderWithCount> &roots = state.value();
    if (roots.isEmpty()) {
        m_status = QStringLiteral("empty");
        m_rows->setItems({});
        m_notifier.publish(*this);
        return;
    }
    m_status = QStringLiteral("data");
    // The first tree to arrive starts fully expanded. The flag keeps later reloads from reopening
    // what the user collapsed; a folder that first appears in a later reload is not in m_expanded
    // and starts collapsed.
    if (!m_expandedOnce) {
        m_expandedOnce = true;
        for (const QString &id : allFolderIds(roots))
            m_expanded.insert(id);
    }
    // The search listing is not given m_expanded, so folders collapsed earlier don't affect it,
    // and the set is kept for when the search is cleared.
    const QList<FlatFolder> flat = m_search.isEmpty() ? flattenWithLevel(roots, m_expanded) : flattenAndFilter(roots, m_search);

    QList<FolderPopupRow> recent;
    if (m_recentSnapshot) {
        recent = *m_recentSnapshot;
    } else {
        const auto &r = RecentFoldersNotifier::of(m_scope).recentFoldersObjectsProvider()->peek();
        if (r.hasValue())
            for (const auto &f : r.value())
                recent.append({FolderPopupRow::recent, f.folder.id, f.folder.name, f.path});
        // An empty list is not stored here, so recent folders that load after the tree can still
        // appear on a later rebuild.
        if (!recent.isEmpty())
            m_recentSnapshot = recent;
    }
    const AppLocalizations &t = m_options.feedback.texts();
    QList<FolderPopupRow> rows;
    // During a search, or with no recent folders, the headings and divider are left out too and
    // the tree rows stand alone.
    if (m_search.isEmpty() && !recent.isEmpty()) {
        rows.append({FolderPopupRow::heading, QStringLiteral("recent"), t.folderPopupRecent()});
        for (FolderPopupRow r : std::as_const(recent)) {
            // The snapshot fixes which recent folders show and their order, but not their ticks,
            // which are set anew on a copy so that both rows of a folder agree.
            r.ticked = m_assigned.contains(r.id);
            rows.append(r);
        }
        rows.append({FolderPopupRow::divider, QStringLiteral("divider")});
        rows.append({FolderPopupRow::heading, QStringLiteral("all"), t.folderPopupAll()});
    }
    // The comparison ignores case and needs the whole name. With a folder "Work" listed, typing
    // "Wor" adds a create row named "Wor", while typing "WORK" adds none.
    const bool named = std::any_of(flat.begin(), flat.end(), [&](const FlatFolder &f) { return f.name.toLower() == m_search; });
    if (!m_search.isEmpty() && !named)
        rows.append({FolderPopupRow::create, QStringLiteral("create"), m_typed.trimmed()});
    for (const FlatFolder &f : flat)
        rows.append({FolderPopupRow::folder, f.id, f.name, {}, f.level, f.hasChildren, f.expanded, m_assigned.contains(f.id)});
    m_rows->setItems(rows);
    m_notifier.publish(*this);
}

// Keeps two forms of the text: the lower-case one for matching, and the typed one so that a
// created folder keeps its capitals.
void FolderPopupState::setSearchText(const QString &text)
{
    m_typed = text;
    m_search = text.toLower();
    rebuild();
}

void FolderPopupState::toggleExpanded(const QString &folderId)
{
    if (m_expanded.contains(folderId))
        m_expanded.remove(folderId);
    else
        m_expanded.insert(folderId);
    rebuild();
}

// Asks for the opposite of the current tick. In move mode pickFolder() ignores that flag and
// decides from the assignment and the current filter.
void FolderPopupState::toggleFolder(const QString &folderId)
{
    pickFolder(folderId, !m_assigned.contains(folderId));
}

// The id is taken by value because the coroutine goes on after the caller's string may be gone.
// The scope reference and the asset ids are likewise copied to locals, so the service calls after
// a wait don't go through a popup that may have been deleted.
QCoro::Task<void> FolderPopupState::pickFolder(QString folderId, bool add)
{
    QPointer<FolderPopupState> self(this);
    AppScope &scope = m_scope;
    takeRecentSnapshot();
    const QStringList ids = assetIds();
    // Returns before m_busy is raised, so the counter stays balanced.
    if (ids.isEmpty())
        co_return;
    ++m_busy;
    if (m_options.moveMode) {
        const auto filter = NavigationScope::of(scope).filterProvider()->state();
        // The decision weighs whether the target already holds the assets, the folder of the
        // current filter and the target itself. closeOnly moves nothing and leaves the recent list
        // alone, but still closes the popup.
        const auto decision = moveDecision(m_assigned.contains(folderId), AssetFilterExt::folderId(filter), folderId);
        try {
            if (decision.kind == MoveDecision::moveFromSource)
                co_await AssetActions::moveAssetsToFolder(scope, ids, decision.sourceFolderId, folderId);
            else if (decision.kind == MoveDecision::exclusive)
                co_await AssetActions::moveAssetsToExclusiveFolder(scope, ids, folderId);
            if (decision.kind != MoveDecision::closeOnly)
                RecentFoldersNotifier::of(scope).addRecentFolder(folderId);
            if (self)
                self->close();
        } catch (const std::exception &error) {
            // A failed move leaves the popup open, so another folder can be picked.
            if (self)
                self->m_options.feedback.toast(self->m_options.feedback.texts().folderPopupError()
                                               + userErrorMessage(self->m_options.feedback.texts(), error, "A folder change failed"));
        }
    } else {
        // The tick moves at once and comes back when the engine refuses.
        if (add)
            m_assigned.insert(folderId);
        else
            m_assigned.remove(folderId);
        rebuild();
        try {
            if (add) {
                co_await AssetActions::addAssetsToFolder(scope, ids, folderId);
                RecentFoldersNotifier::of(scope).addRecentFolder(folderId);
            } else if (ids.size() == 1) {
                co_await AssetActions::removeAssetFromFolder(scope, ids.first(), folderId);
            } else {
                // One transaction: a refusal leaves every asset in the folder, so the tick's
                // return is true.
                co_await AssetActions::removeAssetsFromFolder(scope, ids, folderId);
            }
        } catch (const std::exception &error) {
            if (self) {
                // Undoes this folder's tick alone, so ticks changed on other folders during the
                // wait are kept.
                if (add)
                    self->m_assigned.remove(folderId);
                else
                    self->m_assigned.insert(folderId);
                self->rebuild();
                self->m_options.feedback.toast(self->m_options.feedback.texts().folderPopupError()
                                               + userErrorMessage(self->m_options.feedback.texts(), error, "A folder change failed"));
            }
        }
    }
    if (self)
        --self->m_busy;
}

// Ignores further activations while a creation runs, so a double click doesn't create the folder
// twice.
void FolderPopupState::createFromSearch()
{
    if (m_creating)
        return;
    createFolder(m_typed.trimmed(), std::nullopt);
}

// Creates the folder, has the tree reloaded and then picks the new folder. In toggle mode it ends
// up ticked; in move mode the assets move into it and the popup closes. m_busy counts both the
// creation and the nested pick, so it can read 2 meanwhile.
QCoro::Task<void> FolderPopupState::createFolder(QString name, std::optional<QString> parentId)
{
    if (name.isEmpty())
        co_return;
    QPointer<FolderPopupState> self(this);
    AppScope &scope = m_scope;
    m_creating = true;
    ++m_busy;
    m_notifier.publish(*this);
    try {
        auto make = api::createFolder({.name = name, .parentId = parentId});
        const Folder made = co_await make;
        // Done before the popup is checked, because the folder exists now and other users of the
        // tree need it even if the popup is gone.
        FoldersScope::of(scope).foldersWithCountsProvider()->invalidate();
        if (self) {
            // pickFolder() catches its own errors and shows its own toast, so a failed pick is not
            // reported as a failed creation.
            co_await self->pickFolder(made.id, true);
            // Checked again because the popup may have been deleted during the pick. The search is
            // dropped so the full tree shows again; a folder made through the form without a
            // search skips this.
            if (self && !self->m_search.isEmpty()) {
                self->m_search.clear();
                self->m_typed.clear();
                emit self->clearSearch();
                self->rebuild();
            }
        }
    } catch (const std::exception &error) {
        if (self)
            self->m_options.feedback.toast(self->m_options.feedback.texts().folderPopupCreateError()
                                           + userErrorMessage(self->m_options.feedback.texts(), error, "A new folder failed"));
    }
    if (self) {
        self->m_creating = false;
        --self->m_busy;
        self->m_notifier.publish(*self);
    }
}

// An empty parentId means a new root folder. The title doubles as the switch that makes the view
// show the form, so it must not be empty here.
void FolderPopupState::promptCreate(const QString &parentId)
{
    const AppLocalizations &t = m_options.feedback.texts();
    m_formParent = parentId.isEmpty() ? std::nullopt : std::optional<QString>(parentId);
    m_formTitle = parentId.isEmpty() ? t.folderPopupNewRootTitle() : t.folderPopupNewSubfolderTitle();
    m_notifier.publish(*this);
}

// A blank name just closes the form. createFolder() takes the parent by value, so cancelForm() can
// reset m_formParent while the creation is still running.
void FolderPopupState::submitForm(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (!trimmed.isEmpty())
        createFolder(trimmed, m_formParent);
    cancelForm();
}

void FolderPopupState::cancelForm()
{
    m_formTitle.clear();
    m_formParent.reset();
    m_notifier.publish(*this);
}

// Both sets are cleaned only when the folder was really deleted; after a declined confirmation the
// ticks and expansion stay as they were.
QCoro::Task<void> FolderPopupState::deleteFolder(QString folderId)
{
    QPointer<FolderPopupState> self(this);
    try {
        auto deleting = FolderDeleteAction::confirmAndDeleteFolder(&m_scope, m_dialogs.data(), folderId);
        const bool deleted = co_await deleting;
        if (deleted && self) {
            self->m_assigned.remove(folderId);
            self->m_expanded.remove(folderId);
            self->rebuild();
        }
    } catch (const std::exception &error) {
        if (self)
            self->m_options.feedback.toast(self->m_options.feedback.texts().folderPopupDeleteError() + errorText(error));
    }
}

// Callable from QML, where the coroutine's task has no use; rowMenu() copies the id, so the
// reference need not outlive this call.
void FolderPopupState::showRowMenu(const QString &folderId, QPointF position) { rowMenu(folderId, position); }

QCoro::Task<void> FolderPopupState::rowMenu(QString folderId, QPointF position)
{
    QPointer<FolderPopupState> self(this);
    QPointer<DialogHost> host = m_dialogs;
    if (!host)
        co_return;
    const AppLocalizations &t = m_options.feedback.texts();
    QList<ContextMenuItem> items{
        {.id = QStringLiteral("new_folder"), .label = t.folderMenuNewRoot(), .icon = QStringLiteral("create_new_folder")},
        {.id = QStringLiteral("new_subfolder"), .label = t.folderMenuNewSubfolder(), .icon = QStringLiteral("folder_open")},
        {.id = QStringLiteral("set_auto_tag"), .label = t.folderMenuAutoTag(), .icon = QStringLiteral("auto_fix_high")},
        {.id = QStringLiteral("delete"), .label = t.folderMenuDelete(), .icon = QStringLiteral("delete_outline"),
         .isDestructive = true, .dividerBefore = true}};
    auto showing = ContextMenuManager::showMenu(*host, position, items);
    const std::optional<QString> picked = co_await showing;
    // Nothing was picked, or the popup went away while the menu was open.
    if (!picked || !self)
        co_return;
    if (*picked == QLatin1String("new_folder")) {
        // The empty parent makes a root folder, whichever row the menu was opened on.
        self->promptCreate({});
    } else if (*picked == QLatin1String("new_subfolder")) {
        self->promptCreate(folderId);
    } else if (*picked == QLatin1String("set_auto_tag")) {
        const auto &tree = FoldersScope::of(self->m_scope).foldersWithCountsProvider()->peek();
        // The name is looked up after the menu closes, as the tree may have changed meanwhile; a
        // folder no longer found gives an empty name.
        const FolderWithCount *node = tree.hasValue() ? FolderWithCount::findInTree(tree.value(), folderId) : nullptr;
        AutoTagDialog::show(host.data(), &self->m_scope, folderId, node ? node->name : QString());
    } else if (*picked == QLatin1String("delete")) {
        self->deleteFolder(folderId);
    }
}

// Runs its body once. The flag is set before the signal, so the second call, made by showAt() when
// the dialog ends, returns at once instead of emitting again.
void FolderPopupState::close()
{
    if (m_closed)
        return;
    m_closed = true;
    emit closeRequested();
}

namespace FolderSelectorPopupOverlay {

namespace {
// Returns null without a dialog host. Otherwise the state is a child of the host, which deletes it
// if the dialog's end doesn't come first. The returned pointer is valid until the popup ends, so a
// caller that keeps it longer needs a QPointer.
FolderPopupState *showAt(DialogHost *dialogs, AppScope &scope, QPointF at, FolderPopupOptions options, QColor barrier)
{
    if (!dialogs)
        return nullptr;
    auto *state = new FolderPopupState(scope, dialogs, std::move(options), at, dialogs);
    // The lambda takes parameters and captures nothing: captures live in the lambda object, which
    // is destroyed at the end of this statement, while the coroutine is still waiting for the
    // dialog.
    [](QPointer<DialogHost> dialogs, QPointer<FolderPopupState> state, QColor barrier) -> QCoro::Task<void> {
        auto showing = dialogs->show(QStringLiteral("Quonta.AssetDetails"), QStringLiteral("FolderSelectorPopup"),
                                     {{QStringLiteral("popup"), QVariant::fromValue<QObject *>(state.data())},
                                      {QStringLiteral("barrierColor"), barrier}});
        co_await showing;
        if (state) {
            state->close();
            // Deferred deletion lets signal handlers still running on the state finish first.
            state->deleteLater();
        }
    }(dialogs, state, barrier);
    return state;
}
} // namespace

FolderPopupState *show(DialogHost *dialogs, AppScope &scope, QPointF anchor, QSizeF window, FolderPopupOptions options)
{
    return showAt(dialogs, scope, placeFolderPopup(anchor, window), std::move(options), Qt::transparent);
}

FolderPopupState *showCentred(DialogHost *dialogs, AppScope &scope, FolderPopupOptions options)
{
    const QQuickItem *overlay = dialogs ? dialogs->overlay() : nullptr;
    const QSizeF window = overlay ? overlay->size() : QSizeF();
    // In a 1280 by 800 window the 320 by 450 box goes to (480, 175). A window smaller than the
    // box, or a missing overlay with its invalid size of -1 by -1, would give negative values,
    // which are clamped to 0.
    const QPointF at(std::max(0.0, (window.width() - kFolderPopupSize.width()) / 2),
                     std::max(0.0, (window.height() - kFolderPopupSize.height()) / 2));
    return showAt(dialogs, scope, at, std::move(options), QColor::fromRgbF(0, 0, 0, 0.54f));
}

} // namespace FolderSelectorPopupOverlay

namespace {
// The asset menu's "Add to Folders…" and "Move to Folder…" open the picker through this.
const bool folderPickerRegistered = [] {
    FolderPicker::setOpener([](QObject *dialogs, AppScope &scope, FolderPickRequest request) {
        FolderPopupOptions options;
        options.assetId = request.assetId;
        options.assignedIds = request.assignedIds;
        options.moveMode = request.move;
        options.feedback = {request.view};
        // With a selection, the batch set here overrides the assetId above when the popup asks for
        // its ids.
        if (!request.selectedIds.isEmpty())
            options.batch = std::make_shared<assignment::BatchSelectionState>(
                assignment::BatchSelectionState::fromAssets(request.selectedIds, {}));
        // If the object is not a DialogHost the cast gives null, and showCentred() then opens
        // nothing.
        FolderSelectorPopupOverlay::showCentred(qobject_cast<DialogHost *>(dialogs), scope, std::move(options));
    });
    return true;
}();
} // namespace
