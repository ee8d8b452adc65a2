/*
 * Carries out a delete from the grid, from the question to the user through the engine call to the
 * refresh of what the window shows. deleteAssetsWithUndo wraps deleteAssetsWithContext, which
 * picks a strategy from the current filter and the user's answer and hands trash moves to
 * trashCheckingEncryption. Trash moves and permanent deletes end in afterRemoval, after the engine
 * call has succeeded. The scope and the dialogs can disappear during an await, so the coroutines
 * hold them in QPointers and test the scope again before using it.
 */
#include "asset_deletion.h"

#include "api/assets/read.h"
#include "api/assets/write.h"
#include "engine_generated.h"
#include "bridge/engine_lib.h"
#include "core/settings/library_security.h"
#include "core/settings/settings_scope.h"
#include "localization/localization.h"
#include "widgets/security_dialogs.h"
#include "widgets/unlock_folder_dialog.h"

#include <QQuickItem>
#include "core/folders/folders_scope.h"
#include "core/grid/grid_scope.h"
#include "core/grid/grid_state.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/navigation_scope.h"
#include "core/providers/app_scope.h"
#include "core/selection/selection_providers.h"
#include "core/selection/selection_scope.h"
#include "core/services/asset_actions.h"
#include "core/utils/app_exception.h"
#include "localization/app_localizations.h"
#include "widgets/qml_dialog.h"
#include "widgets/quonta_snack_bar.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcAssetDeletion, "quonta.grid.delete")

namespace {

// The grid drops the assets at once; the folders' counts and the sidebar follow.
void afterRemoval(AppScope &scope, const QStringList &ids)
{
    AssetGridNotifier *grid = GridScope::of(scope).assetGridProvider();
    grid->removeAssetsFromGrid(ids);
    grid->refreshSidebarCounts();
    FoldersScope::of(scope).foldersWithCountsProvider()->invalidate();
}

// Clears the selection before the engine call but drops the assets from the grid only after it. If
// the call throws, the grid keeps its assets and the selection stays cleared.
QCoro::Task<void> moveToTrash(QPointer<AppScope> scope, QStringList ids)
{
    if (scope)
        SelectionScope::of(*scope).selectedAssetProvider()->clearSelection();
    auto call = api::moveAssetsToTrash(ids);
    co_await call;
    if (scope)
        afterRemoval(*scope, ids);
}

// Encrypted items do not go to the Trash sealed (nothing could open them there): the user
// decrypts them first (with the master password of this run, asked when none is remembered)
// or deletes everything for good. Answers what was done; nothing when the user stepped back.
QCoro::Task<std::optional<RemovalStrategy>> trashCheckingEncryption(QPointer<AppScope> scope, QPointer<DialogHost> host,
                                                                    QStringList ids, QList<Asset> loaded)
{
    QStringList encrypted;
    for (const QString &id : std::as_const(ids)) {
        // The grid's copy answers without a request; ids it does not hold are fetched one by one.
        // This check therefore also sees encrypted assets that the flag in the folder question
        // missed.
        auto found = std::find_if(loaded.cbegin(), loaded.cend(), [&](const Asset &a) { return a.id == id; });
        std::optional<Asset> asset;
        if (found != loaded.cend()) {
            asset = *found;
        } else {
            auto fetch = api::getAssetById(id);
            asset = co_await fetch;
        }
        if (asset && AssetActions::isAssetEncrypted(*asset))
            encrypted << id;
    }
    if (encrypted.isEmpty() || !scope) {
        co_await moveToTrash(scope, ids);
        co_return RemovalStrategy::moveToTrash;
    }
    // The dialog is given the number of encrypted assets, not of the whole selection: 5 ids with 2
    // encrypted ones show 2. The answer still governs all 5.
    auto ask = EncryptedTrashDialog::show(host.data(), int(encrypted.size()));
    const std::optional<EncryptedTrashStrategy> strategy = co_await ask;
    if (!strategy || !scope)
        co_return std::nullopt;
    if (*strategy == EncryptedTrashStrategy::deletePermanently) {
        auto erase = permanentlyDeleteFromGrid(*scope, ids);
        co_await erase;
        co_return RemovalStrategy::deletePermanently;
    }
    // An empty session password counts as none, so the unlock dialog is shown for it too.
    std::optional<QString> password = SettingsScope::of(*scope).masterPasswordSessionProvider()->state();
    if (!password || password->isEmpty()) {
        // The overlay belongs to the window's QML engine, whose language the words follow.
        QObject *context = host && host->overlay() ? static_cast<QObject *>(host->overlay()) : host.data();
        const QString library = Localization::textsFor(context).libraryWord();
        auto unlock = UnlockFolderDialog::show(host.data(), scope, host.data(), library, QStringLiteral("full_encryption"));
        password = co_await unlock;
        // Stepping back here leaves the assets as they were, since decryption and the move both
        // come later.
        if (!password || !scope)
            co_return std::nullopt;
        // Stored before the decryption starts, so a later delete in the same session can find it
        // and skip the dialog.
        SettingsScope::of(*scope).masterPasswordSessionProvider()->setState(*password);
    }
    // Every encrypted asset has to be decrypted before the first id moves. If the second of three
    // fails, the exception leaves here with the first one decrypted and nothing in the Trash.
    for (const QString &id : std::as_const(encrypted)) {
        auto decrypt = EngineLib::instance().api().engineApiEncryptionDecryptAsset(id, *password);
        co_await decrypt;
    }
    co_await moveToTrash(scope, ids);
    co_return RemovalStrategy::moveToTrash;
}

} // namespace

QCoro::Task<std::optional<RemovalStrategy>> askRemovalStrategy(DialogHost *dialogs, int count, QString folderName,
                                                               bool hasEncryptedAssets)
{
    if (!dialogs)
        co_return std::nullopt;
    QVariantMap properties;
    properties.insert(QStringLiteral("count"), count);
    properties.insert(QStringLiteral("folderName"), folderName);
    properties.insert(QStringLiteral("hasEncryptedAssets"), hasEncryptedAssets);
    auto ask = dialogs->show(QStringLiteral("Quonta.Widgets"), QStringLiteral("RemoveAssetsDialog"), properties);
    const QVariant answer = co_await ask;
    // Only a real string is read as a choice. A closed dialog that answers an invalid variant, or
    // a value of another type, becomes an empty string and falls through to the empty answer at
    // the end.
    const QString choice = answer.typeId() == QMetaType::QString ? answer.toString() : QString();
    if (choice == QLatin1String("removeFromFolder"))
        co_return RemovalStrategy::removeFromFolder;
    if (choice == QLatin1String("moveToTrash"))
        co_return RemovalStrategy::moveToTrash;
    if (choice == QLatin1String("deletePermanently"))
        co_return RemovalStrategy::deletePermanently;
    co_return std::nullopt;
}

QCoro::Task<void> permanentlyDeleteFromGrid(AppScope &scope, QStringList ids)
{
    // The reference is good only until the first suspension, so the guard is made before it and is
    // what later code uses.
    QPointer<AppScope> guard(&scope);
    // The details panel lets go first, even when the engine then refuses.
    SelectionScope::of(scope).selectedAssetProvider()->clearSelection();
    auto call = api::permanentlyDeleteAssets(ids);
    co_await call;
    if (guard)
        afterRemoval(*guard, ids);
}

QCoro::Task<std::optional<RemovalStrategy>> deleteAssetsWithContext(AppScope &scope, DialogHost *dialogs, QStringList ids,
                                                                    QList<Asset> loaded)
{
    if (ids.isEmpty())
        co_return std::nullopt;
    QPointer<AppScope> guard(&scope);
    QPointer<DialogHost> host(dialogs);
    // A copy held in the coroutine: the folder pointer taken from it next points into this copy,
    // not into the provider's state, which may change while a dialog is open.
    const AssetFilter filter = NavigationScope::of(scope).filterProvider()->state();
    const auto *folder = filter.as<AssetFilter_ByFolderId>();
    // Without a folder view there is nothing to remove the assets from, and without a dialog host
    // nobody can be asked; both go the Trash way.
    if (!folder || !host) {
        qCDebug(lcAssetDeletion) << "Strategy: Default Move to Trash";
        auto trash = trashCheckingEncryption(guard, host, ids, loaded);
        co_return co_await trash;
    }
    const QString folderId = folder->folderId;
    // Stands in when the folder tree is not loaded or does not contain the folder, so the question
    // still has a name to show.
    QString name = QStringLiteral("Folder");
    const auto &tree = FoldersScope::of(scope).foldersWithCountsProvider()->state();
    if (tree.hasValue())
        if (const FolderWithCount *node = FolderWithCount::findInTree(tree.value(), folderId))
            name = node->name;
    // Looks only at the loaded assets and sends no request, so the question appears without
    // waiting.
    bool encrypted = false;
    for (const QString &id : std::as_const(ids)) {
        const auto found = std::find_if(loaded.cbegin(), loaded.cend(), [&](const Asset &a) { return a.id == id; });
        encrypted = encrypted || (found != loaded.cend() && AssetActions::isAssetEncrypted(*found));
    }
    auto ask = askRemovalStrategy(host, int(ids.size()), name, encrypted);
    const std::optional<RemovalStrategy> strategy = co_await ask;
    if (!strategy) {
        qCDebug(lcAssetDeletion) << "Deletion canceled by user";
        co_return std::nullopt;
    }
    // The user did choose, but the scope went away while the dialog was open; nothing has been
    // done, and the empty answer says so.
    if (!guard)
        co_return std::nullopt;
    switch (*strategy) {
    case RemovalStrategy::removeFromFolder: {
        qCDebug(lcAssetDeletion) << "Strategy: Remove from folder" << folderId;
        auto remove = AssetActions::removeAssetsFromFolder(*guard, ids, folderId);
        co_await remove;
        break;
    }
    case RemovalStrategy::moveToTrash: {
        qCDebug(lcAssetDeletion) << "Strategy: Move to Trash (via dialog)";
        auto trash = trashCheckingEncryption(guard, host, ids, loaded);
        // The second question can turn a trash move into a permanent delete or a cancel. The
        // result of the helper is returned instead of the first choice, or deleteAssetsWithUndo
        // would offer an Undo for assets that are not in the Trash.
        const std::optional<RemovalStrategy> done = co_await trash;
        co_return done;
    }
    case RemovalStrategy::deletePermanently: {
        qCDebug(lcAssetDeletion) << "Strategy: Delete Permanently (via dialog)";
        auto erase = permanentlyDeleteFromGrid(*guard, ids);
        co_await erase;
        break;
    }
    }
    co_return strategy;
}

QCoro::Task<void> restoreFromTrash(AppScope &scope, QStringList ids)
{
    QPointer<AppScope> guard(&scope);
    auto call = api::restoreAssetsFromTrash(ids);
    co_await call;
    if (!guard)
        co_return;
    // The assets have to come back into the grid, so it reloads; afterRemoval would take them out
    // instead.
    AssetGridNotifier *grid = GridScope::of(*guard).assetGridProvider();
    grid->refreshAssets();
    grid->refreshSidebarCounts();
    FoldersScope::of(*guard).foldersWithCountsProvider()->invalidate();
}

QCoro::Task<void> deleteAssetsWithUndo(AppScope &scope, DialogHost *dialogs, QuontaSnackBar *toasts,
                                       std::function<const AppLocalizations &()> texts, QStringList ids, QList<Asset> loaded)
{
    QPointer<AppScope> guard(&scope);
    QPointer<QuontaSnackBar> snackBar(toasts);
    // ids is copied because the Undo needs it later, while loaded is not used again and is moved.
    auto remove = deleteAssetsWithContext(scope, dialogs, ids, std::move(loaded));
    const std::optional<RemovalStrategy> done = co_await remove;
    // Only the Trash can give the assets back; the other ways out say nothing here.
    if (done != RemovalStrategy::moveToTrash || !guard || !snackBar || !texts)
        co_return;
    SnackBarOptions options;
    options.undoLabel = texts().assetsMovedToTrashUndo();
    // Runs long after this coroutine has ended, so it captures copies and guarded pointers, no
    // references.
    options.onUndo = [guard, snackBar, texts, ids] {
        if (!guard)
            return;
        // The values are passed as parameters because a coroutine keeps those in its own frame;
        // captures would live in the temporary lambda, which is gone after the first suspension.
        // Nobody awaits the task, so errors have to be caught inside it.
        [](QPointer<AppScope> scope, QPointer<QuontaSnackBar> snackBar, std::function<const AppLocalizations &()> texts,
           QStringList ids) -> QCoro::Task<void> {
            try {
                auto restoring = restoreFromTrash(*scope, ids);
                co_await restoring;
            } catch (const std::exception &e) {
                qCWarning(lcAssetDeletion).noquote() << "Undo of a move to the Trash failed:" << errorText(e);
                if (snackBar)
                    snackBar->showMessage(texts().assetsRestoreFailed());
            }
        }(guard, snackBar, texts, ids);
    };
    // The texts are asked for at the moment of use, here and after a failed Undo, so each message
    // takes what the callback answers then.
    snackBar->showMessage(texts().assetsMovedToTrash(int(ids.size())), std::move(options));
}
