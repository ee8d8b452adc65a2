/*
 * Runs the folder dialogs of the library panel: the restore conflict question, the picker for a
 * move's destination and the deletion of a folder. Models handed to QML live in the waiting
 * coroutine through a shared pointer and are deleted later, once the answer is in. The deletion
 * reaches the engine, the prompts and the library through a Calls object, which windowCalls fills
 * for a real window. It unlocks, asks for a strategy, decrypts where files are kept or trashed,
 * deletes, and encrypts again if a later step fails. Scope and dialogs are held weakly, since
 * either may go while a question is open.
 */
#include "folder_dialogs.h"

#include "api/assets/write.h"
#include "api/encryption.h"
#include "api/folders.h"
#include "core/utils/user_errors.h"
#include "core/folders/folders_scope.h"
#include "core/grid/grid_scope.h"
#include "core/grid/grid_state.h"
#include "core/folders/folder_unlock_state.h"
#include "core/providers/app_scope.h"
#include "core/utils/app_exception.h"
#include "features/asset_import/duplicate_alert.h"
#include "localization/localization.h"
#include "widgets/qml_dialog.h"
#include "widgets/trash_dialogs.h"
#include "widgets/unlock_folder_dialog.h"

#include <QLoggingCategory>
#include <QQuickItem>
#include <functional>

Q_LOGGING_CATEGORY(lcFolderDialogs, "quonta.sidebar.dialogs")

TrashContext windowTrashContextWithConflicts(DialogHost *dialogs, QPointer<AppScope> scope, QObject *view)
{
    // The usual context is taken over and just its conflict question is replaced; without a host
    // it is returned as it came.
    TrashContext context = windowTrashContext(dialogs, scope, view);
    QPointer<DialogHost> host(dialogs);
    if (!host)
        return context;
    context.askRestoreConflict = [host, scope](RestoreConflict conflict) -> QCoro::Task<std::optional<RestoreChoice>> {
        // The window may have closed since the context was made; no choice is the same answer a
        // cancelled dialog gives.
        if (!host)
            co_return std::nullopt;
        DuplicateAlertState::Inputs inputs;
        inputs.existingAsset = conflict.activeAsset;
        inputs.trashedAsset = conflict.trashedAsset;
        inputs.isRestoreConflict = true;
        inputs.scope = scope;
        // Takes the tree already at hand without waiting for one; if none has loaded, the folder
        // tree input stays as it was.
        if (scope)
            if (const auto *tree = FoldersScope::of(*scope).foldersProvider()->peek().valueOrNull())
                inputs.folderTree = *tree;
        QPointer<DialogHost> anchor(host);
        // The coroutine owns the question until the dialog has answered. Deletion goes through
        // deleteLater so that events still being delivered to the object can finish first.
        auto state = std::shared_ptr<DuplicateAlertState>(
            new DuplicateAlertState(std::move(inputs),
                                    [anchor]() -> const AppLocalizations & {
                                        return Localization::textsFor(anchor && anchor->overlay() ? static_cast<QObject *>(anchor->overlay()) : nullptr);
                                    }),
            [](DuplicateAlertState *s) { s->deleteLater(); });
        QVariantMap properties{{QStringLiteral("question"), QVariant::fromValue<QObject *>(state.get())}};
        auto showing = host->show(QStringLiteral("Quonta.AssetImport"), QStringLiteral("DuplicateAlertDialog"), properties);
        const QVariant answer = co_await showing;
        switch (duplicateAnswerFrom(answer, conflict.activeAsset.id).resolution) {
        case DuplicateResolution::replaceExisting:
            co_return RestoreChoice::replaceExisting;
        case DuplicateResolution::keepBoth:
            co_return RestoreChoice::keepBoth;
        case DuplicateResolution::useExisting:
            co_return RestoreChoice::useExisting;
        // Leaves the switch to end in no choice, so the caller can tell a cancelled question from
        // the three real answers.
        case DuplicateResolution::cancel:
            break;
        }
        co_return std::nullopt;
    };
    return context;
}

MoveDestinationRows::MoveDestinationRows(QObject *parent)
    : ListModel<FolderTree::Destination>(
          {
              {"folderId", [](const FolderTree::Destination &d) { return QVariant(d.id); }},
              {"name", [](const FolderTree::Destination &d) { return QVariant(d.name); }},
              {"depth", [](const FolderTree::Destination &d) { return QVariant(d.depth); }},
          },
          [](const FolderTree::Destination &d) { return d.id; }, parent)
{
}

MoveFolderPickerModel::MoveFolderPickerModel(AppScope &scope, QString folderId, QString folderName, QObject *parent)
    : QObject(parent), m_scope(&scope), m_folderId(std::move(folderId)), m_folderName(std::move(folderName)),
      m_rows(new MoveDestinationRows(this))
{
    // Connected before the read, so a change it causes is caught; the refresh() that follows shows
    // a forest that had already loaded.
    connect(FoldersScope::of(scope).foldersWithCountsProvider(), &AsyncProviderBase::stateChanged, this, &MoveFolderPickerModel::refresh);
    FoldersScope::of(scope).foldersWithCountsProvider()->read();
    refresh();
}

void MoveFolderPickerModel::setSearch(const QString &text)
{
    // Lowered once here and kept, because refresh() uses it again whenever the forest changes.
    m_lowerQuery = text.toLower();
    refresh();
}

void MoveFolderPickerModel::refresh()
{
    if (!m_scope)
        return;
    const auto &forest = FoldersScope::of(*m_scope).foldersWithCountsProvider()->peek();
    // A value comes before an error: a forest that failed to reload but still holds its old value
    // keeps showing "data", with the error text set beside it.
    const QString status = forest.hasValue() ? QStringLiteral("data") : forest.hasError() ? QStringLiteral("error") : QStringLiteral("loading");
    // Without a value the previous rows stay. They are replaced before the status signal, so a
    // view reacting to "data" finds them ready.
    if (forest.hasValue())
        m_rows->setItems(FolderTree::moveDestinations(forest.value(), m_folderId, m_lowerQuery));
    const QString error = forest.hasError() ? forest.errorMessage() : QString();
    if (std::exchange(m_status, status) != status)
        emit statusChanged();
    if (std::exchange(m_error, error) != error)
        emit errorChanged();
}

namespace MoveFolderPicker {

QCoro::Task<std::optional<QString>> show(DialogHost *dialogs, QPointer<AppScope> scope, QString folderId, QString folderName)
{
    if (!dialogs || !scope)
        co_return std::nullopt;
    // The picker has no parent; this pointer in the coroutine frame keeps it alive until the
    // answer arrives.
    auto model = std::shared_ptr<MoveFolderPickerModel>(new MoveFolderPickerModel(*scope, folderId, folderName),
                                                        [](MoveFolderPickerModel *m) { m->deleteLater(); });
    QVariantMap properties{{QStringLiteral("picker"), QVariant::fromValue<QObject *>(model.get())}};
    auto showing = dialogs->show(QStringLiteral("Quonta.LibraryPanel"), QStringLiteral("MoveFolderPicker"), properties);
    const QVariant answer = co_await showing;
    // A choice comes back as a folder id in a string. Any other type, or an empty string, counts
    // as no choice.
    if (answer.typeId() != QMetaType::QString || answer.toString().isEmpty())
        co_return std::nullopt;
    co_return answer.toString();
}

} // namespace MoveFolderPicker

FolderAssetCount::FolderAssetCount(Load load, QObject *parent) : QObject(parent), m_load(std::move(load))
{
    // Counting starts with construction, so the owner need not call anything to get a first
    // result.
    reload();
}

void FolderAssetCount::show(const QString &status, int count, const QString &error)
{
    // Each signal goes out just when its own value changes, so a reload that finds the same count
    // emits no countChanged.
    if (std::exchange(m_status, status) != status)
        emit statusChanged();
    if (std::exchange(m_count, count) != count)
        emit countChanged();
    if (std::exchange(m_error, error) != error)
        emit errorChanged();
}

void FolderAssetCount::reload()
{
    // The previous count stays visible while the new one loads, and an earlier error text is
    // cleared.
    show(QStringLiteral("loading"), m_count, QString());
    // The raised number goes along with the run, so when two reloads overlap the earlier one finds
    // a different number and drops its result.
    run(++m_generation);
}

QCoro::Task<void> FolderAssetCount::run(quint64 generation)
{
    QPointer<FolderAssetCount> self(this);
    try {
        auto loading = m_load();
        const qint64 count = co_await loading;
        // The order of the tests matters: m_generation may be read just while the object still
        // exists.
        if (!self || generation != m_generation)
            co_return;
        // Fits the count into an int: 3000000000 becomes 2147483647 and -1 becomes 0.
        show(QStringLiteral("data"), int(std::clamp<qint64>(count, 0, INT32_MAX)), QString());
    } catch (const std::exception &e) {
        // A failure of an outdated run is dropped too, so it cannot cover the result of a newer
        // one.
        if (!self || generation != m_generation)
            co_return;
        show(QStringLiteral("error"), m_count, userErrorMessage(Localization::textsFor(this), e));
    }
}

namespace {

bool encrypts(const std::optional<QString> &level)
{
    // A folder with no level, or with a level other than these two, counts as not encrypting.
    return level && (*level == QLatin1String("fast_header") || *level == QLatin1String("full_encryption"));
}

void collectProtected(const FolderWithCount &node, QStringList &ids)
{
    // Adds a locked folder ahead of its descendants and goes on below it either way, so a locked
    // folder under an unlocked one is found as well.
    if (node.isLocked && !ids.contains(node.id))
        ids.append(node.id);
    for (const FolderWithCount &child : node.children)
        collectProtected(child, ids);
}

// The folders of the subtree that encrypt their files at a level of their own, tree order.
void collectEncrypting(const FolderWithCount &node, QList<QPair<QString, QString>> &out)
{
    if (encrypts(node.securityLevel))
        out.append({node.id, *node.securityLevel});
    for (const FolderWithCount &child : node.children)
        collectEncrypting(child, out);
}

// Walks the folder before its children, one listing at a time. An asset keeps the place where it
// was first met: a folder with a and b and a child with b and c give a, b, c. The parameters are
// references, so the caller has to keep them alive until the task ends, as getRecursiveAssetIds
// does by awaiting it.
QCoro::Task<void> visitAssets(const FolderWithCount &node, const std::function<QCoro::Task<QList<Asset>>(QString)> &assetsInFolder,
                              QStringList &ids, QSet<QString> &seen)
{
    auto listing = assetsInFolder(node.id);
    const QList<Asset> assets = co_await listing;
    for (const Asset &a : assets)
        if (!seen.contains(a.id)) {
            seen.insert(a.id);
            ids.append(a.id);
        }
    for (const FolderWithCount &child : node.children)
        co_await visitAssets(child, assetsInFolder, ids, seen);
}

} // namespace

QCoro::Task<QStringList> getRecursiveAssetIds(const FolderWithCount *node,
                                               std::function<QCoro::Task<QList<Asset>>(QString folderId)> assetsInFolder)
{
    QStringList ids;
    // A folder that is not in the tree has no assets to name, so the result is empty and nothing
    // is listed.
    if (!node)
        co_return ids;
    const FolderWithCount copy = *node; // the forest may be read again while this runs
    QSet<QString> seen;
    co_await visitAssets(copy, assetsInFolder, ids, seen);
    co_return ids;
}

QCoro::Task<QStringList> getRecursiveAssetIds(const FolderWithCount *node)
{
    // Supplies the engine's listing to the overload above, which callers with a source of their
    // own use directly.
    return getRecursiveAssetIds(node, [](QString id) { return api::getAssetsInFolder(std::move(id)); });
}

QStringList protectedSubtreeIds(const FolderWithCount &node)
{
    QStringList ids;
    // The given folder itself is included when it is locked, so an empty result means no folder of
    // the subtree is locked.
    collectProtected(node, ids);
    return ids;
}

QCoro::Task<void> unlockProtectedSubtree(std::function<QCoro::Task<void>(QString folderId, QString password)> unlock,
                                         FolderWithCount node, QString password)
{
    // Goes from parents to children with the same password, one folder at a time. The first
    // failure is thrown on and leaves the remaining folders as they were.
    for (const QString &id : protectedSubtreeIds(node)) {
        auto unlocking = unlock(id, password);
        co_await unlocking;
    }
}

QCoro::Task<void> unlockProtectedSubtree(AppScope &scope, FolderWithCount node, QString password)
{
    QPointer<AppScope> guard(&scope);
    auto unlocking = unlockProtectedSubtree(
        [guard](QString id, QString pw) -> QCoro::Task<void> {
            // Tested at every step, as the library may close between two unlocks. Throwing stops
            // the loop and keeps the caller from taking the subtree as unlocked.
            if (!guard)
                throw AppException(QStringLiteral("The library closed"));
            auto step = FoldersScope::of(*guard).folderUnlockStateProvider()->unlock(id, pw);
            co_await step;
        },
        std::move(node), std::move(password));
    co_await unlocking;
}

namespace FolderDeleteAction {

namespace {

const FolderWithCount *findNode(const QList<FolderWithCount> &forest, const QString &id)
{
    // The pointer leads into the given forest and ends with it, so the deletion copies the node
    // before it reads the forest again.
    return FolderWithCount::findInTree(forest, id);
}

// Puts the levels and files of the encrypting folders back as they were before the deletion
// decrypted them; a failure here is logged, the first one is what the user hears of.
QCoro::Task<void> encryptAgain(const Calls &calls, QString rootId, QList<QPair<QString, QString>> encrypting, QString password)
{
    // The handler below ends an exception here, so the caller can still rethrow the failure that
    // stopped the deletion.
    try {
        // Levels return before files are encrypted. The root is left out because its own level was
        // never removed: with root R and child C both encrypting, C gets its level back, then R
        // and C are encrypted, each at its own level.
        for (const auto &[id, level] : encrypting)
            if (id != rootId) {
                auto restoring = calls.setLevel(id, level);
                co_await restoring;
            }
        for (const auto &[id, level] : encrypting) {
            auto sealing = calls.encrypt(id, password, level);
            co_await sealing;
        }
    } catch (const std::exception &e) {
        qCWarning(lcFolderDialogs).noquote() << "The folder's files could not be encrypted again:" << errorText(e);
    }
}

} // namespace

// Returns true once the folder is deleted and false when a prompt is dismissed; failures are
// thrown. Until the strategy is chosen, the one thing that may have changed is that folders were
// unlocked.
QCoro::Task<bool> confirmAndDeleteFolder(Calls calls, QString folderId)
{
    auto reading = calls.forest(false);
    QList<FolderWithCount> forest = co_await reading;
    std::optional<FolderWithCount> node;
    // Copied out of the forest, which is replaced after an unlock. A folder that is not found
    // leaves the node unset, and the deletion goes on with an empty name.
    if (const FolderWithCount *found = findNode(forest, folderId))
        node = *found;
    QString name = node ? node->name : QString();
    std::optional<QString> password;

    // Locked folders are opened before the strategy is asked for, and the password is kept because
    // a later decryption may need it.
    if (node && !protectedSubtreeIds(*node).isEmpty()) {
        const QString level = node->securityLevel.value_or(QString());
        auto asking = calls.askPassword(PasswordReason::deletion, name, level);
        password = co_await asking;
        if (!password)
            co_return false;
        auto unlocking = unlockProtectedSubtree(calls.unlock, *node, *password);
        co_await unlocking;
        // Reads a fresh tree after the unlock, so the node, its name and the levels collected
        // below describe the unlocked folders.
        auto rereading = calls.forest(true);
        forest = co_await rereading;
        const FolderWithCount *again = findNode(forest, folderId);
        node = again ? std::optional<FolderWithCount>(*again) : std::nullopt;
        // An empty name in the fresh tree does not replace the one already known.
        if (node && !node->name.isEmpty())
            name = node->name;
    }
    QList<QPair<QString, QString>> encrypting;
    if (node)
        collectEncrypting(*node, encrypting);

    // The last argument tells the dialog whether some folder of the subtree, the chosen one
    // included, encrypts its files.
    auto choosing = calls.askStrategy(folderId, name, !encrypting.isEmpty());
    const std::optional<FolderDeletionStrategy> strategy = co_await choosing;
    if (!strategy)
        co_return false;

    bool decrypted = false;
    // C++ does not allow co_await inside a catch handler, so the exception is stored and the files
    // are encrypted again after the try block.
    std::exception_ptr failure;
    try {
        // Files that are erased need no decryption, so this branch asks for no password. The ids
        // are gathered while the folder still exists to be walked.
        if (*strategy == FolderDeletionStrategy::deleteAssetsPermanently) {
            auto collecting = getRecursiveAssetIds(node ? &*node : nullptr, calls.assetsInFolder);
            const QStringList ids = co_await collecting;
            if (!ids.isEmpty()) {
                auto erasing = calls.deletePermanently(ids);
                co_await erasing;
            }
        } else {
            if (!encrypting.isEmpty()) {
                // A password given for the unlock is used again, so the user is asked once at
                // most.
                if (!password) {
                    const PasswordReason reason = *strategy == FolderDeletionStrategy::moveAssetsToTrash ? PasswordReason::trash
                                                                                                        : PasswordReason::keep;
                    // The folder's own level is named, or else the first one found below it: an
                    // unencrypted folder whose child has "full_encryption" asks with that level.
                    auto asking = calls.askPassword(reason, name, node->securityLevel.value_or(encrypting.first().second));
                    password = co_await asking;
                    // Nothing has been decrypted yet, so dismissing the prompt here needs no
                    // undoing.
                    if (!password)
                        co_return false;
                }
                // The engine decrypts a folder to the levels the others still set, so the levels
                // below the folder go first and one decryption then leaves every file plain.
                decrypted = true;
                // The flag is already raised, so a failure part way through dropping the levels
                // also leads to encryptAgain. The folder's own level stays in place.
                for (const auto &[id, level] : encrypting)
                    if (id != folderId) {
                        auto dropping = calls.removeLevel(id);
                        co_await dropping;
                    }
                auto decrypting = calls.decrypt(folderId, *password);
                co_await decrypting;
            }
            // When the assets are kept, this step is skipped and just the folder is deleted.
            if (*strategy == FolderDeletionStrategy::moveAssetsToTrash) {
                auto trashing = calls.trashRecursive(folderId);
                co_await trashing;
            }
        }
        // All three strategies end here, after their assets have been dealt with; an exception
        // above skips the deletion.
        auto deleting = calls.deleteFolder(folderId);
        co_await deleting;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The password is set whenever the flag is, because the flag is raised after the prompt.
        // The original exception goes on to the caller once the files have been dealt with.
        if (decrypted)
            co_await encryptAgain(calls, folderId, encrypting, *password);
        std::rethrow_exception(failure);
    }
    qCDebug(lcFolderDialogs) << "Deleted folder" << folderId;
    // The callback is optional and runs after a completed deletion, not after a dismissed prompt
    // or a failure.
    if (calls.deleted)
        calls.deleted(folderId, *strategy);
    co_return true;
}

// Binds each step of the deletion to the engine, the library and the window's dialogs. The
// functions hold weak pointers and test them when called, because a prompt can stay open while the
// library or window closes.
Calls windowCalls(QPointer<AppScope> scope, DialogHost *dialogs)
{
    QPointer<DialogHost> host(dialogs);
    // For steps that cannot be skipped: a closed library throws here, which ends the deletion,
    // while the tree reading below answers with an empty forest.
    auto requireScope = [scope]() -> AppScope & {
        if (!scope)
            throw AppException(QStringLiteral("The library closed"));
        return *scope;
    };
    Calls calls;
    calls.forest = [scope](bool fresh) -> QCoro::Task<QList<FolderWithCount>> {
        if (!scope)
            co_return {};
        auto *provider = FoldersScope::of(*scope).foldersWithCountsProvider();
        // A fresh reading drops the held value and waits for a new one; otherwise the value at
        // hand is returned, or an empty forest if none has loaded.
        if (fresh) {
            provider->invalidate();
            auto reading = provider->future();
            co_return co_await reading;
        }
        const auto *value = provider->peek().valueOrNull();
        co_return value ? *value : QList<FolderWithCount>{};
    };
    calls.askPassword = [scope, host](PasswordReason reason, QString name, QString level) -> QCoro::Task<std::optional<QString>> {
        if (!host)
            co_return std::nullopt;
        const AppLocalizations &texts = Localization::textsFor(host.data());
        const QString shown = name.isEmpty() ? texts.folderFallbackName() : name;
        // The reason picks the explanation: unlocking before the strategy is chosen, decrypting
        // before the trash, or decrypting files that are kept.
        const QString pattern = reason == PasswordReason::deletion ? texts.folderDeleteUnlockMessage()
                                : reason == PasswordReason::trash  ? texts.folderDeleteTrashUnlockMessage()
                                                                   : texts.folderDeleteDecryptUnlockMessage();
        auto asking = UnlockFolderDialog::show(host, scope, host.data(), shown, level, texts.folderDeleteUnlockTitle(),
                                               fillMessage(pattern, {{QStringLiteral("name"), shown}}));
        co_return co_await asking;
    };
    calls.unlock = [requireScope](QString id, QString password) -> QCoro::Task<void> {
        auto unlocking = FoldersScope::of(requireScope()).folderUnlockStateProvider()->unlock(id, password);
        co_await unlocking;
    };
    calls.askStrategy = [host](QString folderId, QString name, bool encrypted) -> QCoro::Task<std::optional<FolderDeletionStrategy>> {
        if (!host)
            co_return std::nullopt;
        const QString shown = name.isEmpty() ? Localization::textsFor(host.data()).folderFallbackName() : name;
        // The count starts at once and reaches the open dialog through its signals, so a large
        // folder does not delay the question. The pointer keeps the counter alive until the
        // answer.
        auto counter = std::shared_ptr<FolderAssetCount>(new FolderAssetCount([folderId]() -> QCoro::Task<qint64> {
                                                             auto counting = api::getRecursiveAssetCounts(folderId);
                                                             const FolderAssetCounts counts = co_await counting;
                                                             // Managed and referenced assets both count: 12
                                                             // managed and 3 referenced show as 15.
                                                             co_return counts.managedCount + counts.referencedCount;
                                                         }),
                                                         [](FolderAssetCount *c) { c->deleteLater(); });
        QVariantMap properties{{QStringLiteral("folderId"), folderId},
                               {QStringLiteral("folderName"), shown},
                               {QStringLiteral("isProtected"), encrypted},
                               {QStringLiteral("assetCount"), QVariant::fromValue<QObject *>(counter.get())}};
        auto asking = host->show(QStringLiteral("Quonta.LibraryPanel"), QStringLiteral("DeleteFolderDialog"), properties);
        const QVariant answer = co_await asking;
        // A dismissed dialog gives no map, so the choice is empty, matches none of the names below
        // and ends as no strategy.
        const QString choice = answer.toMap().value(QStringLiteral("strategy")).toString();
        if (choice == QLatin1String("deleteFolderOnly"))
            co_return FolderDeletionStrategy::deleteFolderOnly;
        if (choice == QLatin1String("moveAssetsToTrash"))
            co_return FolderDeletionStrategy::moveAssetsToTrash;
        if (choice == QLatin1String("deleteAssetsPermanently"))
            co_return FolderDeletionStrategy::deleteAssetsPermanently;
        co_return std::nullopt;
    };
    calls.assetsInFolder = [](QString id) { return api::getAssetsInFolder(std::move(id)); };
    calls.deletePermanently = [requireScope](QStringList ids) -> QCoro::Task<void> {
        auto erasing = AssetActions::permanentlyDelete(requireScope(), ids);
        co_await erasing;
    };
    calls.removeLevel = [](QString id) { return api::removeFolderPassword(std::move(id)); };
    calls.setLevel = [](QString id, QString level) { return api::setFolderPassword({.folderId = id, .securityLevel = level}); };
    calls.decrypt = [](QString id, QString password) -> QCoro::Task<void> {
        auto decrypting = api::decryptFolderAssets({.folderId = id, .masterPassword = password});
        co_await decrypting;
    };
    calls.encrypt = [](QString id, QString password, QString level) -> QCoro::Task<void> {
        auto encrypting = api::encryptFolderAssets({.folderId = id, .masterPassword = password, .securityLevel = level});
        co_await encrypting;
    };
    calls.trashRecursive = [](QString id) -> QCoro::Task<void> {
        auto trashing = api::trashAssetsInFolderRecursive(id);
        co_await trashing;
    };
    calls.deleteFolder = [](QString id) { return api::deleteFolder(std::move(id)); };
    calls.deleted = [scope](QString folderId, FolderDeletionStrategy) {
        // The folder is already deleted at this point; with the library closed there are no views
        // left to update, so this returns quietly.
        if (!scope)
            return;
        // Passes the deletion on first, then has the folder tree read again and the sidebar counts
        // refreshed. The strategy makes no difference here, so its parameter has no name.
        AssetActions::handleFolderDeleted(*scope, folderId);
        FoldersScope::of(*scope).foldersProvider()->invalidate();
        // Assets the deletion trashed leave the grid by the change set.
        GridScope::of(*scope).assetGridProvider()->refreshSidebarCounts();
    };
    return calls;
}

QCoro::Task<bool> confirmAndDeleteFolder(QPointer<AppScope> scope, DialogHost *dialogs, QString folderId)
{
    // Without a library or a window nothing is asked or deleted, and the caller gets the same
    // false as for a dismissed prompt.
    if (!scope || !dialogs)
        co_return false;
    auto deleting = confirmAndDeleteFolder(windowCalls(scope, dialogs), folderId);
    co_return co_await deleting;
}

} // namespace FolderDeleteAction
