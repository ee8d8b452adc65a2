// The trash, restore and delete flows of AssetActions.
#include "core/services/asset_actions.h"

#include "api/assets/read.h"
#include "api/assets/write.h"
#include "core/folders/folder_unlock_state.h"
#include "core/folders/folders_scope.h"
#include "core/grid/grid_scope.h"
#include "core/grid/grid_state.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/navigation_scope.h"
#include "core/providers/app_scope.h"
#include "core/services/relationship_refresh.h"
#include "core/selection/selection_providers.h"
#include "core/selection/selection_scope.h"
#include "core/settings/library_security.h"
#include "core/settings/settings_scope.h"
#include "core/smart_folders/smart_folder_state.h"
#include "core/smart_folders/smart_folders_scope.h"
#include "core/tags/tags_scope.h"
#include "engine_types_transfer.h"

#include <QHash>
#include <QLoggingCategory>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcTrash, "quonta.assets.trash")

namespace {

// The lists that follow a change of what is in the trash.
void afterTrashChange(AppScope &scope)
{
    GridScope::of(scope).assetGridProvider()->refreshSidebarCounts();
    FoldersScope::of(scope).foldersWithCountsProvider()->invalidate();
    TagsScope::of(scope).tagCountsChanged();
    SmartFoldersScope::of(scope).smartFolderRefreshTriggerProvider()->trigger();
}

// Runs only once the engine call has returned, so a call that throws leaves the cards in the grid
// and the counts as they were.
void afterRemoval(AppScope &scope, const QStringList &ids)
{
    GridScope::of(scope).assetGridProvider()->removeAssetsFromGrid(ids);
    afterTrashChange(scope);
    // Their links went with them, or are hidden with them in the Trash.
    RelationshipRefresh::of(scope).bumpAssetRelationshipRefresh(ids);
}

// The folder whose password opens an encrypted asset: the first protected one, else the first.
std::optional<Folder> keyFolderOf(const Asset &asset)
{
    // A folder counts as protected when its level is set, not empty and not "ui_only". With
    // folders A (no level), B ("ui_only") and C (another level) the answer is C; with just A and B
    // no folder passes and A is taken below.
    for (const Folder &f : asset.folders)
        if (f.securityLevel && !f.securityLevel->isEmpty() && *f.securityLevel != QLatin1String("ui_only"))
            return f;
    if (!asset.folders.isEmpty())
        return asset.folders.first();
    // An asset without folders has no key; moveToTrash turns this into an error before anything is
    // decrypted.
    return std::nullopt;
}

// Takes a guarded pointer because the scope can vanish on either side of the engine call. Gone
// before it, nothing is sent; gone during it, the assets are still trashed but no list is touched.
// An empty list returns early, which the delete branch of moveToTrash relies on when every asset
// was encrypted.
QCoro::Task<void> trashPlain(QPointer<AppScope> scope, QStringList ids)
{
    if (ids.isEmpty() || !scope)
        co_return;
    SelectionScope::of(*scope).selectedAssetProvider()->clearSelection();
    auto call = api::moveAssetsToTrash(ids);
    co_await call;
    if (scope)
        afterRemoval(*scope, ids);
}

} // namespace

QCoro::Task<DeleteOutcome> AssetActions::deleteAssetsWithContext(AppScope &scope, TrashContext context, QStringList ids,
                                                                 QList<Asset> loaded)
{
    DeleteOutcome outcome;
    if (ids.isEmpty())
        co_return outcome;
    QPointer<AppScope> guard(&scope);
    // Read once, before the first wait, so the removal applies to the folder the question named
    // even if the user navigates elsewhere while the dialog is open.
    const AssetFilter filter = NavigationScope::of(scope).filterProvider()->state();
    const auto *folder = filter.as<AssetFilter_ByFolderId>();
    // The removal question needs a single-folder view, a living view and a callback. Lacking one
    // of them, the command falls through to the trash, where encrypted assets still raise their
    // own question.
    if (!folder || !context.shown() || !context.askRemoval) {
        qCDebug(lcTrash) << "[AssetActions] Strategy: Default Move to Trash";
        auto trashing = moveToTrash(scope, context, ids, loaded);
        co_return co_await trashing;
    }
    const QString folderId = folder->folderId;
    // Stays in place when the folder tree has not loaded or has no such node. The name only words
    // the question; the removal itself goes by folderId.
    QString name = QStringLiteral("Folder");
    if (const auto *tree = FoldersScope::of(scope).foldersWithCountsProvider()->peek().valueOrNull())
        if (const FolderWithCount *node = FolderWithCount::findInTree(*tree, folderId))
            name = node->name;
    // Only shapes the question: one encrypted asset is enough to set it. moveToTrash checks again
    // and fetches what `loaded` lacks, so a miss here does not decide how an asset is trashed.
    bool encrypted = false;
    for (const QString &id : std::as_const(ids)) {
        const auto found = std::find_if(loaded.cbegin(), loaded.cend(), [&](const Asset &a) { return a.id == id; });
        encrypted = encrypted || (found != loaded.cend() && isAssetEncrypted(*found));
    }
    auto asking = context.askRemoval(int(ids.size()), name, encrypted);
    const std::optional<RemovalStrategy> strategy = co_await asking;
    // The dialog can outlive the scope, so an answer that arrives after the scope is gone is
    // dropped like a cancel.
    if (!strategy || !guard) {
        qCDebug(lcTrash) << "[AssetActions] Deletion canceled by user";
        co_return outcome;
    }
    switch (*strategy) {
    case RemovalStrategy::removeFromFolder: {
        qCDebug(lcTrash) << "[AssetActions] Strategy: Remove from folder" << folderId;
        auto removing = removeAssetsFromFolder(*guard, ids, folderId);
        co_await removing;
        outcome.removedFromFolder = ids;
        break;
    }
    case RemovalStrategy::moveToTrash: {
        qCDebug(lcTrash) << "[AssetActions] Strategy: Move to Trash (via dialog)";
        auto trashing = moveToTrash(*guard, context, ids, loaded);
        // Takes over the whole outcome instead of assuming `ids`, because the nested flow may be
        // cancelled or may split the assets between trash and permanent deletion.
        outcome = co_await trashing;
        break;
    }
    case RemovalStrategy::deletePermanently: {
        qCDebug(lcTrash) << "[AssetActions] Strategy: Delete Permanently (via dialog)";
        auto erasing = permanentlyDelete(*guard, ids);
        co_await erasing;
        outcome.deletedPermanently = ids;
        break;
    }
    }
    co_return outcome;
}

// Works in phases: find the encrypted assets, ask what to do with them, gather every password,
// decrypt, then trash. Nothing is changed before the choice, and on the decrypting path nothing
// before the last password is known, so an early return there hands back an empty outcome. Keep
// new questions ahead of the first decryption.
QCoro::Task<DeleteOutcome> AssetActions::moveToTrash(AppScope &scope, TrashContext context, QStringList ids, QList<Asset> loaded)
{
    DeleteOutcome outcome;
    if (ids.isEmpty())
        co_return outcome;
    QPointer<AppScope> guard(&scope);
    try {
        // The assets as far as they are known; an id the engine does not know still goes.
        QList<Asset> encrypted;
        for (const QString &id : std::as_const(ids)) {
            std::optional<Asset> asset;
            const auto found = std::find_if(loaded.cbegin(), loaded.cend(), [&](const Asset &a) { return a.id == id; });
            // A loaded asset with an empty path is treated as incomplete and read from the engine
            // instead, since the encryption check should see the full record.
            if (found != loaded.cend() && !found->filePath.isEmpty())
                asset = *found;
            else {
                auto fetching = api::getAssetById(id);
                asset = co_await fetching;
            }
            if (asset && isAssetEncrypted(*asset))
                encrypted.append(*asset);
        }
        // Each fetch above may have suspended, and the steps below reach the settings and folder
        // scopes through the guard.
        if (!guard)
            co_return outcome;
        QStringList plain = ids;
        if (!encrypted.isEmpty()) {
            std::optional<EncryptedTrashStrategy> choice;
            if (context.shown() && context.askEncryptedTrash) {
                auto asking = context.askEncryptedTrash(int(encrypted.size()));
                choice = co_await asking;
            }
            // A missing callback or closed view leaves `choice` empty, so a selection with even
            // one encrypted asset stops here and its plain assets stay too.
            if (!choice || !guard)
                co_return outcome;
            QStringList encryptedIds;
            for (const Asset &a : std::as_const(encrypted))
                encryptedIds.append(a.id);
            if (*choice == EncryptedTrashStrategy::deletePermanently) {
                // Only the encrypted ones go for good; the others still go to the trash.
                auto erasing = permanentlyDelete(*guard, encryptedIds);
                co_await erasing;
                outcome.deletedPermanently = encryptedIds;
                // With ids a, b, c and b encrypted, b is already erased and `plain` becomes a, c.
                // Sending b on would ask the engine to trash an asset that no longer exists.
                for (const QString &id : std::as_const(encryptedIds))
                    plain.removeAll(id);
                auto trashing = trashPlain(guard, plain);
                co_await trashing;
                outcome.trashed = plain;
                co_return outcome;
            }
            // Every password first: a prompt cancelled halfway leaves nothing decrypted.
            QHash<QString, QString> passwordByFolder;
            QList<std::pair<QString, QString>> decryptions;
            for (const Asset &asset : std::as_const(encrypted)) {
                const std::optional<Folder> key = keyFolderOf(asset);
                if (!key)
                    throw std::runtime_error("An encrypted asset belongs to no folder: " + asset.id.toStdString());
                // Sources are tried from the least to the most intrusive: the master password of
                // the session, the password of an unlocked folder, one gathered earlier in this
                // loop, and last a prompt.
                std::optional<QString> password;
                auto session = SettingsScope::of(*guard).masterPasswordSessionProvider();
                if (session && session->state())
                    password = session->state();
                if (!password)
                    password = FoldersScope::of(*guard).folderUnlockStateProvider()->passwordFor(key->id);
                // Two assets with the same key folder cause one prompt: the first stores its
                // password under the folder id and the second finds it here.
                if (!password && passwordByFolder.contains(key->id))
                    password = passwordByFolder.value(key->id);
                if (!password && context.shown() && context.askPassword) {
                    auto security = SettingsScope::of(*guard).librarySecurityProvider();
                    const auto *secured = security ? security->peek().valueOrNull() : nullptr;
                    // Security settings that have not loaded count as no master password, so the
                    // prompt then names the folder rather than the library.
                    const bool master = secured && secured->useMasterPassword;
                    auto asking = context.askPassword(key->id, master ? QStringLiteral("Library") : key->name, key->securityLevel);
                    password = co_await asking;
                    if (!guard)
                        co_return outcome;
                    // Stored for the session, so the next asset finds it at the first source:
                    // three assets in three folders then need one prompt, not three.
                    if (password && master) {
                        if (auto s = SettingsScope::of(*guard).masterPasswordSessionProvider())
                            s->setState(password);
                    }
                }
                if (!password) {
                    qCDebug(lcTrash) << "[AssetActions] Trashing canceled: No password for" << asset.id;
                    co_return outcome;
                }
                passwordByFolder.insert(key->id, *password);
                decryptions.append({asset.id, *password});
            }
            // Checked before the loop, so a context without a decrypter fails while every asset is
            // still untouched.
            if (!context.decryptAsset)
                throw std::runtime_error("Encrypted assets cannot be decrypted in this window");
            // One at a time, and a failure throws past the trashing below, so no asset of this
            // selection reaches the trash unless all decryptions succeeded.
            for (const auto &[id, password] : std::as_const(decryptions)) {
                auto decrypting = context.decryptAsset(id, password);
                co_await decrypting;
            }
        }
        // Sends the full list, as the formerly encrypted assets are plain files by now.
        auto trashing = trashPlain(guard, ids);
        co_await trashing;
        outcome.trashed = ids;
    } catch (const std::exception &e) {
        qCDebug(lcTrash) << "🗑️ ACTION: Error in moveToTrash:" << e.what();
        // Logged for diagnosis only; the caller still has to receive the error to tell the user.
        throw;
    }
    co_return outcome;
}

QCoro::Task<void> AssetActions::permanentlyDelete(AppScope &scope, QStringList ids)
{
    if (ids.isEmpty())
        co_return;
    QPointer<AppScope> guard(&scope);
    // The details panel lets go first, even when the engine then refuses.
    SelectionScope::of(scope).selectedAssetProvider()->clearSelection();
    auto call = api::permanentlyDeleteAssets(ids);
    co_await call;
    qCDebug(lcTrash) << "[AssetActions] Permanently deleted" << ids.size() << "assets";
    if (guard)
        afterRemoval(*guard, ids);
}

QCoro::Task<void> AssetActions::deleteAsset(AppScope &scope, QString id)
{
    QPointer<AppScope> guard(&scope);
    SelectionScope::of(scope).selectedAssetProvider()->clearSelection();
    auto call = api::deleteAsset(id);
    co_await call;
    if (!guard)
        co_return;
    GridScope::of(*guard).assetGridProvider()->removeAssetsFromGrid({id});
    SmartFoldersScope::of(*guard).smartFolderRefreshTriggerProvider()->trigger();
}

QCoro::Task<QStringList> AssetActions::restoreFromTrash(AppScope &scope, std::optional<TrashContext> context, QStringList ids)
{
    QPointer<AppScope> guard(&scope);
    QStringList restored;
    if (ids.isEmpty())
        co_return restored;
    // What the ordinary restore at the end will receive. Take trashed a, b, c, d with conflicts on
    // the first three: a cancelled, b replacing, c kept as a duplicate. The final call gets b and
    // d, and the answer is c, b, d.
    QStringList toRestore = ids;
    if (context && context->askRestoreConflict) {
        auto finding = api::getActiveConflictsForTrashed(ids);
        const QList<RestoreConflict> conflicts = co_await finding;
        for (const RestoreConflict &conflict : conflicts) {
            if (!context->shown() || !guard)
                break;
            auto asking = context->askRestoreConflict(conflict);
            const std::optional<RestoreChoice> choice = co_await asking;
            const QString trashedId = conflict.trashedAsset.id;
            if (!choice || *choice == RestoreChoice::useExisting) {
                toRestore.removeAll(trashedId);
            } else if (*choice == RestoreChoice::replaceExisting) {
                // The active copy is erased for good, not trashed, and before the final restore,
                // so that the trashed one can take its place. Its id stays in toRestore.
                auto erasing = api::permanentlyDeleteAssets(QList<QString>{conflict.activeAsset.id});
                co_await erasing;
            } else {
                auto forcing = api::forceRestoreAsDuplicate(trashedId);
                co_await forcing;
                restored.append(trashedId);
                // Already restored by the forced call; left in, it would be restored a second time
                // and listed twice in the answer.
                toRestore.removeAll(trashedId);
            }
        }
    }
    if (!toRestore.isEmpty()) {
        auto restoring = api::restoreAssetsFromTrash(toRestore);
        co_await restoring;
        restored.append(toRestore);
    }
    qCDebug(lcTrash) << "[AssetActions] Restored" << restored.size() << "assets";
    if (!guard)
        co_return restored;
    // The change set takes them out of the Trash view and asks another view's page for them.
    afterTrashChange(*guard);
    co_return restored;
}

namespace {

// A change of the whole trash: every grid listing may be stale.
QCoro::Task<void> wholeTrash(QPointer<AppScope> scope, QCoro::Task<void> call)
{
    // An engine error leaves from here, before the caches and counts are refreshed.
    co_await call;
    if (!scope)
        co_return;
    // No ids are known for a whole-trash change, so cached listings are dropped instead of single
    // assets being removed from them.
    GridScope::of(*scope).assetGridProvider()->invalidateOtherGridCaches();
    afterTrashChange(*scope);
}

} // namespace

QCoro::Task<void> AssetActions::restoreAllFromTrash(AppScope &scope)
{
    auto restoring = wholeTrash(&scope, api::restoreAllFromTrash());
    co_await restoring;
}

QCoro::Task<void> AssetActions::wipeTrash(AppScope &scope)
{
    QPointer<AppScope> guard(&scope);
    auto wiping = wholeTrash(&scope, api::wipeTrash());
    co_await wiping;
    // The wiped ids are not known here, hence the empty list. It runs after the wipe has
    // succeeded, as an error would have left at the wait above.
    if (guard)
        RelationshipRefresh::of(*guard).bumpAssetRelationshipRefresh(QStringList());
}
