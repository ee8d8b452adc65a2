/*
 * Holds the folder tree's view state and runs folder edits against the engine. Setters describe
 * what changes and hand it to publish, which applies it to a copy of the state and signals when
 * the result differs. Edits raise the busy flag, wait for the engine, then record an error or
 * lower the flag and have both folder lists read again. A generation number, raised at a library
 * switch, is noted before the wait and compared after it, so that a late answer leaves the next
 * library's state alone.
 */
#include "folder_tree_notifier.h"

#include "api/folders.h"
#include "core/utils/user_errors.h"
#include "core/folders/folders_scope.h"
#include "core/providers/app_scope.h"
#include "core/settings/settings_scope.h"
#include "core/settings/settings_store.h"
#include "localization/app_localizations.h"
#include "localization/localization.h"

#include <QLoggingCategory>
#include <QTimer>
#include <QCoroSignal>

Q_LOGGING_CATEGORY(lcFolderTree, "quonta.sidebar.folders")

using FolderTree::State;

FolderTreeNotifier::FolderTreeNotifier(AppScope &scope, std::shared_ptr<SettingsStore> store, QObject *parent)
    : QObject(parent), m_scope(scope), m_store(std::move(store))
{
    // The first read of the stored filter runs under generation 0; the initial state stands until
    // it ends.
    loadLifecycle(m_generation);
}

const AppLocalizations &FolderTreeNotifier::texts() const
{
    return m_texts ? m_texts() : Localization::textsFor(nullptr);
}

void FolderTreeNotifier::publishState(State state)
{
    // An equal state ends here, so setting the same search text twice causes one signal and one
    // rebuild in the sidebar.
    if (state == m_state)
        return;
    m_state = std::move(state);
    emit stateChanged();
}

void FolderTreeNotifier::publish(const State::Change &change)
{
    publishState(m_state.copyWith(change));
}

void FolderTreeNotifier::restart()
{
    // The number goes up before anything else, so reads and edits still waiting from the old
    // library no longer match it when they resume.
    ++m_generation;
    publishState(State());
    loadLifecycle(m_generation);
}

QCoro::Task<void> FolderTreeNotifier::loadLifecycle(quint64 generation)
{
    if (!m_store)
        co_return;
    // Taken before the first wait, as this object may be destroyed while the setting is being
    // read.
    QPointer<FolderTreeNotifier> self(this);
    std::optional<QString> stored;
    try {
        auto reading = m_store->getSetting(kFolderLifecycleSettingKey);
        stored = co_await reading;
    } catch (const std::exception &e) {
        qCDebug(lcFolderTree) << "The lifecycle filter could not be read:" << e.what();
        co_return;
    }
    // With nothing stored the filter stays at its initial value.
    if (!self || generation != m_generation || !stored)
        co_return;
    // A key none of the four would hide every folder with no chip lit: it reads as "all".
    State::Change change;
    change.lifecycleFilter = FolderTree::normalizedLifecycle(*stored);
    // A rename begun while the setting was being read stays open. A change that leaves this field
    // out closes the rename field.
    change.editingFolderId = m_state.editingFolderId;
    publish(change);
}

void FolderTreeNotifier::toggleExpansion(const QString &folderId)
{
    State::Change change;
    change.expandedFolders = FolderTree::toggled(m_state.expandedFolders, folderId);
    publish(change);
}

void FolderTreeNotifier::applyInitialExpansion(const QList<FolderWithCount> &roots, int maxDepth)
{
    // The flag falls back with the rest of the state in restart, which gives the next library its
    // own first expansion. Later calls leave alone what the user has opened or closed since.
    if (m_state.initialExpansionApplied)
        return;
    State::Change change;
    change.expandedFolders = FolderTree::initialExpansion(roots, maxDepth);
    change.initialExpansionApplied = true;
    change.editingFolderId = m_state.editingFolderId;
    publish(change);
}

void FolderTreeNotifier::revealFolder(const QString &folderId)
{
    const auto *tree = FoldersScope::of(m_scope).foldersWithCountsProvider()->peek().valueOrNull();
    if (!tree)
        return;
    QStringList expanded = m_state.expandedFolders;
    const FolderWithCount *node = FolderWithCount::findInTree(*tree, folderId);
    // Goes up by parent ids and looks each one up from the roots. For C inside B inside A it adds
    // B, then A; C itself is not opened. The climb ends at a folder whose parent id is absent or
    // empty, or whose parent is not in the tree.
    while (node && node->parentId && !node->parentId->isEmpty()) {
        if (!expanded.contains(*node->parentId))
            expanded.append(*node->parentId);
        node = FolderWithCount::findInTree(*tree, *node->parentId);
    }
    State::Change change;
    change.expandedFolders = expanded;
    change.editingFolderId = m_state.editingFolderId;
    publish(change);
}

void FolderTreeNotifier::startEditing(const QString &folderId)
{
    State::Change change;
    change.editingFolderId = folderId;
    publish(change);
}

void FolderTreeNotifier::cancelEditing()
{
    // An empty change is enough: the rename target and the error fall away when a change does not
    // carry them, while the other fields keep their values.
    publish({});
}

void FolderTreeNotifier::setSubtreeExpansion(const QString &folderId, bool expanded)
{
    const auto *tree = FoldersScope::of(m_scope).foldersWithCountsProvider()->peek().valueOrNull();
    const FolderWithCount *node = tree ? FolderWithCount::findInTree(*tree, folderId) : nullptr;
    if (!node)
        return;
    QStringList ids;
    // A std::function, as the lambda has to call itself by name. Folders without children are
    // passed over: they have nothing to open.
    std::function<void(const FolderWithCount &)> collect = [&](const FolderWithCount &n) {
        if (!n.children.isEmpty())
            ids.append(n.id);
        for (const FolderWithCount &child : n.children)
            collect(child);
    };
    collect(*node);
    QStringList next = m_state.expandedFolders;
    for (const QString &id : std::as_const(ids)) {
        // The check before appending keeps an id from being listed twice, and closing removes
        // every occurrence. Folders outside this subtree keep their state.
        if (expanded && !next.contains(id))
            next.append(id);
        else if (!expanded)
            next.removeAll(id);
    }
    State::Change change;
    change.expandedFolders = next;
    publish(change);
}

void FolderTreeNotifier::setSortOrder(const QString &sortKey)
{
    State::Change change;
    change.sortKey = sortKey;
    publish(change);
}

void FolderTreeNotifier::setSearchQuery(const QString &query)
{
    State::Change change;
    change.searchQuery = query;
    publish(change);
}

void FolderTreeNotifier::setLifecycleFilter(const QString &key)
{
    // Published before it is stored, so the view follows at once. If the write fails, the filter
    // still holds for this session and the failure is logged.
    State::Change change;
    change.lifecycleFilter = key;
    publish(change);
    if (!m_store)
        return;
    // The store and the key are parameters, not captures: parameters are copied into the
    // coroutine's frame, while captures would go with the temporary lambda at the first wait. The
    // shared pointer keeps the store alive until the write ends.
    [](std::shared_ptr<SettingsStore> store, QString key) -> QCoro::Task<void> {
        try {
            auto writing = store->setSetting(kFolderLifecycleSettingKey, key);
            co_await writing;
        } catch (const std::exception &e) {
            qCDebug(lcFolderTree) << "The lifecycle filter could not be stored:" << e.what();
        }
    }(m_store, key);
}

void FolderTreeNotifier::clearError()
{
    // The error goes because the change does not mention it; the rename target is carried over so
    // that an open field survives.
    State::Change change;
    change.editingFolderId = m_state.editingFolderId;
    publish(change);
}

void FolderTreeNotifier::fail(const QString &message)
{
    // Also ends the busy state that the failed edit began. No rename target is carried, so a
    // rename field open at this point closes.
    State::Change change;
    change.isLoading = false;
    change.error = message;
    publish(change);
}

void FolderTreeNotifier::refreshFolderLists()
{
    FoldersScope::of(m_scope).foldersWithCountsProvider()->invalidate();
    FoldersScope::of(m_scope).foldersProvider()->invalidate();
}

QCoro::Task<bool> FolderTreeNotifier::runEdit(std::function<QCoro::Task<void>()> call, Message failed)
{
    QPointer<FolderTreeNotifier> self(this);
    const quint64 generation = m_generation;
    State::Change busy;
    busy.isLoading = true;
    // Closes the rename field as well, as the change names no target, and drops the error of an
    // earlier edit.
    publish(busy);
    try {
        // The function is a parameter and so lives in this coroutine's frame. That matters because
        // the coroutine it starts reads the captured ids and names from it after its own waits.
        auto running = call();
        co_await running;
    } catch (const std::exception &e) {
        if (self && generation == m_generation)
            fail(fillMessage((texts().*failed)(), {{QStringLiteral("error"), userErrorMessage(texts(), e)}}));
        co_return false;
    }
    // An edit that ends after a library switch leaves the new library's state alone.
    if (!self || generation != m_generation)
        co_return true;
    // The lists are invalidated after the busy flag is lowered, and only when the edit succeeded
    // in the library still open.
    State::Change done;
    done.isLoading = false;
    publish(done);
    refreshFolderLists();
    co_return true;
}

QCoro::Task<bool> FolderTreeNotifier::updateFolder(QString folderId, QString newName)
{
    auto renaming = runEdit(
        [folderId, newName]() -> QCoro::Task<void> {
            // No parent: the folder stays where it is.
            auto call = api::updateFolderWithTree({.folderId = folderId, .name = newName, .newParentId = std::nullopt});
            co_await call;
        },
        &AppLocalizations::folderUpdateFailed);
    co_return co_await renaming;
}

QCoro::Task<bool> FolderTreeNotifier::setFolderStyle(QString folderId, std::optional<QString> icon, std::optional<qint64> color)
{
    auto styling = runEdit(
        [folderId, icon, color]() -> QCoro::Task<void> {
            auto call = api::updateFolderMetadata({.color = color, .folderId = folderId, .icon = icon});
            co_await call;
        },
        &AppLocalizations::folderStyleFailed);
    co_return co_await styling;
}

QCoro::Task<std::optional<QString>> FolderTreeNotifier::createRootFolder()
{
    auto creating = create(std::nullopt);
    co_return co_await creating;
}

QCoro::Task<std::optional<QString>> FolderTreeNotifier::createSubfolder(QString parentId)
{
    auto creating = create(parentId);
    co_return co_await creating;
}

// Follows the same steps as runEdit but on its own, as it has an id to hand back and a pause
// before the busy flag falls.
QCoro::Task<std::optional<QString>> FolderTreeNotifier::create(std::optional<QString> parentId)
{
    QPointer<FolderTreeNotifier> self(this);
    const quint64 generation = m_generation;
    State::Change busy;
    busy.isLoading = true;
    publish(busy);
    QString createdId;
    try {
        auto creating = api::createFolderWithTree(parentId);
        const auto made = co_await creating;
        createdId = made.first.id;
    } catch (const std::exception &e) {
        if (self && generation == m_generation) {
            const QString pattern = parentId ? texts().folderCreateSubfolderFailed() : texts().folderCreateFailed();
            fail(fillMessage(pattern, {{QStringLiteral("error"), userErrorMessage(texts(), e)}}));
        }
        co_return std::nullopt;
    }
    // The folder exists even if the library was switched meanwhile, so its id is still returned,
    // but no state is touched.
    if (!self || generation != m_generation)
        co_return createdId;
    // The parent opens with the new child; an expansion changed in the next 50 ms is lost.
    std::optional<QStringList> expanded;
    // Stays absent for a top-level folder or a parent already open; the last change then keeps
    // whatever expansion is current after the pause.
    if (parentId && !m_state.expandedFolders.contains(*parentId))
        expanded = m_state.expandedFolders + QStringList{*parentId};
    refreshFolderLists();
    QTimer wait;
    wait.setSingleShot(true);
    wait.start(50);
    co_await qCoro(&wait, &QTimer::timeout);
    // Checked a second time, as the object may go or the library may change during the pause too.
    if (!self || generation != m_generation)
        co_return createdId;
    // Busy flag, rename target and expansion go out in one change, so views see one signal and no
    // state in between.
    State::Change done;
    done.isLoading = false;
    done.editingFolderId = createdId;
    done.expandedFolders = expanded;
    publish(done);
    co_return createdId;
}

QCoro::Task<bool> FolderTreeNotifier::moveFolder(QString folderId, std::optional<QString> newParentId)
{
    const auto *loaded = FoldersScope::of(m_scope).foldersWithCountsProvider()->peek().valueOrNull();
    // A list that has not loaded counts as an empty tree, in which the folder cannot be found.
    const QList<FolderWithCount> tree = loaded ? *loaded : QList<FolderWithCount>();
    if (const auto refusal = FolderTree::checkMove(tree, folderId, newParentId)) {
        const QString why = *refusal == FolderTree::MoveRefusal::folderNotLoaded ? texts().folderMoveNotLoaded()
                                                                                  : texts().folderMoveIntoItself();
        fail(fillMessage(texts().folderMoveFailed(), {{QStringLiteral("error"), why}}));
        co_return false;
    }
    // Dereferenced without a check: this relies on checkMove having refused a folder missing from
    // the same tree. The engine call takes name and parent together, so the current name is sent
    // along.
    const QString name = FolderWithCount::findInTree(tree, folderId)->name;
    // An empty parent is the engine's top level; an absent one would keep the folder in place.
    const QString parent = newParentId.value_or(QString());
    auto moving = runEdit(
        [folderId, name, parent]() -> QCoro::Task<void> {
            auto call = api::updateFolderWithTree({.folderId = folderId, .name = name, .newParentId = parent});
            co_await call;
        },
        &AppLocalizations::folderMoveFailed);
    co_return co_await moving;
}

FolderTreeScope &FolderTreeScope::of(AppScope &scope)
{
    // The constructor makes the object a direct child of the scope, so the next call finds it here
    // and it is destroyed with the scope.
    if (auto *existing = scope.findChild<FolderTreeScope *>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new FolderTreeScope(scope);
}

FolderTreeScope::FolderTreeScope(AppScope &scope) : QObject(&scope)
{
    setObjectName(QStringLiteral("folderTree"));
    m_tree = new FolderTreeNotifier(scope, SettingsScope::of(scope).store(), this);
    m_tree->setObjectName(QStringLiteral("folderTreeProvider"));
    scope.onLibrarySwitch(this, [this] { m_tree->restart(); });
}
