// Importing a folder from disk. With folder creation its directory tree is mirrored as library
// folders under the destination and each directory's files go into their own folder; without,
// all its supported files go into the destination as one job.
#pragma once

#include "engine_types_folders.h"
#include "engine_types_transfer.h"

#include <QCoroTask>
#include <QHash>
#include <QStringList>
#include <functional>
#include <optional>

class ImportQueueNotifier;

class FolderImportService {
public:
    struct Dependencies {
        ImportQueueNotifier *queue = nullptr;
        // The engine's when unset.
        std::function<QCoro::Task<FolderScan>(QString folderPath)> scanFolderForAssets;
        std::function<QCoro::Task<Folder>(QString name, std::optional<QString> parentId)> createFolder;
        // The folder tree shows the new folders (the library's folder counts are read again).
        std::function<void()> foldersChanged;
    };

    // Completes when every job is queued, not when the files are imported. Throws when the
    // folder cannot be scanned (nothing is queued then).
    static QCoro::Task<void> queueFolderImport(Dependencies deps, bool createFolder, QString folderPath, ImportMode mode,
                                               std::optional<QString> destinationFolderId);

    // The directories below `folderPath`, relative to it, fewest components first; symbolic
    // links are not followed.
    static QCoro::Task<QStringList> scanFolderDirectories(QString folderPath);

    // Trimmed; empty, "all", "root", "null" and "undefined" mean no folder.
    static std::optional<QString> _normalizeFolderId(const std::optional<QString> &folderId);
    // Relative directory ("." for the folder itself) → its files, keys in order of first use.
    struct FileGroups {
        QStringList keys;
        QHash<QString, QStringList> files;
    };
    static FileGroups _groupFilesByRelativeFolder(const QString &folderPath, const QStringList &files);
    static int _depth(const QString &relativePath);
};
