// Every edit of an asset's own data goes through here: the engine call, then the in-memory
// copies (selected asset, grid), then the lists that depend on the change, then the smart-folder
// counts. Engine errors reach the caller, who decides what the user sees.
#pragma once

#include "engine_types_assets.h"

#include <QCoroTask>
#include <QStringList>
#include <optional>

class AppScope;
struct FolderWithCount;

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

    // The folder record of a sidebar node (times set to now), or nothing when no node matches.
    static std::optional<Folder> findFolderInTree(const QList<FolderWithCount> &nodes, const QString &folderId);

    static inline const QString kDefaultGroup = QStringLiteral("default");
};
