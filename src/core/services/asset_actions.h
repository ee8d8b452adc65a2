// Every edit of an asset's own data goes through here: the engine call, then the in-memory
// copies (selected asset, grid), then the lists that depend on the change, then the smart-folder
// counts. Engine errors reach the caller, who decides what the user sees.
#pragma once

#include "engine_types_assets.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <optional>

class AppScope;
struct FolderWithCount;
struct RestoreConflict;

// How assets leave a folder view (the removal question's answers).
enum class RemovalStrategy { removeFromFolder, moveToTrash, deletePermanently };
// What happens to encrypted assets on their way to the trash.
enum class EncryptedTrashStrategy { decryptAndTrash, deletePermanently };
// The answer to a trashed asset whose file duplicates an active one.
enum class RestoreChoice { replaceExisting, keepBoth, useExisting };

// What the trash flows ask the user, given by the view that starts them. Every question answers
// nothing for a cancel or a dismissed dialog; a question that is not given counts as cancelled.
// `view` going away (the window or the view closed) stops further questions.
struct TrashContext {
    QPointer<QObject> view;
    std::function<QCoro::Task<std::optional<RemovalStrategy>>(int count, QString folderName, bool anyEncrypted)> askRemoval;
    std::function<QCoro::Task<std::optional<EncryptedTrashStrategy>>(int count)> askEncryptedTrash;
    // The verified password of `keyFolderId` (named `promptName` in the prompt), or nothing.
    std::function<QCoro::Task<std::optional<QString>>(QString keyFolderId, QString promptName, std::optional<QString> securityLevel)>
        askPassword;
    std::function<QCoro::Task<std::optional<RestoreChoice>>(RestoreConflict conflict)> askRestoreConflict;
    // Turns an encrypted asset back into a plain file with its folder's password.
    std::function<QCoro::Task<void>(QString assetId, QString password)> decryptAsset;

    bool shown() const { return !view.isNull(); }
};

// What a delete did, so that only assets that went to the trash are offered back.
struct DeleteOutcome {
    QStringList trashed;
    QStringList deletedPermanently;
    QStringList removedFromFolder;
    bool nothingDone() const { return trashed.isEmpty() && deletedPermanently.isEmpty() && removedFromFolder.isEmpty(); }
};

class AssetActions {
public:
    AssetActions() = delete;

    static QCoro::Task<void> updateTitle(AppScope &scope, QString assetId, QString title);
    static QCoro::Task<void> updateFilename(AppScope &scope, QString assetId, QString newName);
    // Renames the asset's file whatever the cards show as their label.
    static QCoro::Task<void> renameAssetFile(AppScope &scope, QString assetId, QString newName);
    static QCoro::Task<void> updateDescription(AppScope &scope, QString assetId, QString description);
    static QCoro::Task<void> updateNotes(AppScope &scope, QString assetId, QString notes);
    static QCoro::Task<void> updateLinks(AppScope &scope, QString assetId, QString links);
    static QCoro::Task<void> updateAiPrompt(AppScope &scope, QString assetId, QString prompt);
    // Shows the rating at once; on failure the stored rating comes back and the error is thrown.
    static QCoro::Task<void> updateRating(AppScope &scope, QString assetId, std::optional<quint8> rating);
    static QCoro::Task<void> updateRatingForAssets(AppScope &scope, QStringList assetIds, std::optional<quint8> rating);

    static QCoro::Task<void> addTagToAsset(AppScope &scope, QString assetId, QString tagId, QString group);
    static QCoro::Task<void> removeTagFromAsset(AppScope &scope, QString assetId, QString tagId);
    static QCoro::Task<void> addTagToAssets(AppScope &scope, QStringList assetIds, QString tagId);
    static QCoro::Task<void> removeTagFromAssets(AppScope &scope, QStringList assetIds, QString tagId);
    static QCoro::Task<void> addTagsToAssets(AppScope &scope, QStringList assetIds, QList<Tag> tags);
    static QCoro::Task<void> removeAllTagsFromAssets(AppScope &scope, QStringList assetIds);

    static QCoro::Task<void> addAssetsToFolder(AppScope &scope, QStringList assetIds, QString folderId);
    static QCoro::Task<void> removeAssetFromFolder(AppScope &scope, QString assetId, QString folderId);
    static QCoro::Task<void> removeAssetsFromFolder(AppScope &scope, QStringList assetIds, QString folderId);
    // Each asset joins the target before it leaves the source, so a failure never leaves it in
    // neither folder.
    static QCoro::Task<void> moveAssetsToFolder(AppScope &scope, QStringList assetIds, QString sourceFolderId,
                                                QString targetFolderId);
    static QCoro::Task<void> moveAssetsToExclusiveFolder(AppScope &scope, QStringList assetIds, QString folderId);

    // After the folder views renamed or deleted a folder in the engine.
    static void updateFolderNameAcrossUI(AppScope &scope, const QString &folderId, const QString &newName);
    static void handleFolderDeleted(AppScope &scope, const QString &folderId);

    // Re-reads one asset and updates every copy; never fails.
    static QCoro::Task<void> refreshAsset(AppScope &scope, QString assetId, bool invalidateCache = false);

    static bool isAssetEncrypted(const Asset &asset);

    // ---- the trash, restore and delete flows (asset_actions_trash.cpp)
    // The delete command of a selection: in a folder view it asks how to remove the assets
    // (cancel keeps everything), elsewhere they go to the trash. `loaded` are the grid's assets
    // (an id missing from them counts as not encrypted). Engine failures reach the caller.
    static QCoro::Task<DeleteOutcome> deleteAssetsWithContext(AppScope &scope, TrashContext context, QStringList ids,
                                                              QList<Asset> loaded = {});
    // Encrypted assets are decrypted first (every password is asked before the first decryption;
    // a missing one trashes and decrypts nothing) or, when chosen, deleted for good while the
    // others still go to the trash.
    static QCoro::Task<DeleteOutcome> moveToTrash(AppScope &scope, TrashContext context, QStringList ids, QList<Asset> loaded = {});
    static QCoro::Task<void> permanentlyDelete(AppScope &scope, QStringList ids);
    // The record of one asset whose file is missing.
    static QCoro::Task<void> deleteAsset(AppScope &scope, QString id);
    // Brings trashed assets back; with a context each duplicate of an active asset is asked
    // about (cancel keeps that one in the trash). Answers the ids that came back.
    static QCoro::Task<QStringList> restoreFromTrash(AppScope &scope, std::optional<TrashContext> context, QStringList ids);
    static QCoro::Task<void> restoreAllFromTrash(AppScope &scope);
    static QCoro::Task<void> wipeTrash(AppScope &scope);

    // The folder record of a sidebar node (times set to now), or nothing when no node matches.
    static std::optional<Folder> findFolderInTree(const QList<FolderWithCount> &nodes, const QString &folderId);

    static inline const QString kDefaultGroup = QStringLiteral("default");
};
