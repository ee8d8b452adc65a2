/*
 * Queues a folder's files for import, either all into one destination or into library folders that
 * mirror the directories on disk. For the mirror, queueFolderImport scans the files, creates the
 * root folder, creates the rest through ensureFolderPath with parents first, and queues one job
 * per directory that holds files. A FolderMap links these steps: it maps each relative path, with
 * "." for the root, to a library folder id or to no folder. A folder that cannot be created falls
 * back to its parent, whereas a failed scan or listing is thrown to the caller.
 */
#include "folder_import_service.h"

#include "api/folder_scan.h"
#include "api/folders.h"
#include "core/utils/app_exception.h"
#include "import_log.h"
#include "import_queue.h"

#include <QCoroFuture>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

namespace {

using FolderMap = QHash<QString, std::optional<QString>>;

QString parentOf(const QString &relativePath)
{
    // "a/b" gives "a", and "a" gives ".", the root's key.
    return QFileInfo(relativePath).path();
}

// Makes the library folder for `relativePath` (and its parents first); a folder that cannot be
// made is replaced by its parent's, so its files still land somewhere sensible.
QCoro::Task<void> ensureFolderPath(const FolderImportService::Dependencies &deps, FolderMap &map, QString relativePath)
{
    // Ends the recursion as well: the parent of "." is "." again, so the caller must put "." in
    // the map first. The map and dependencies are references, so the caller has to await each call
    // while they live.
    if (map.contains(relativePath))
        co_return;
    const QString parent = parentOf(relativePath);
    if (!map.contains(parent)) {
        auto ensuring = ensureFolderPath(deps, map, parent);
        co_await ensuring;
    }
    const std::optional<QString> parentId = map.value(parent);
    try {
        auto creating = deps.createFolder(QFileInfo(relativePath).fileName(), parentId);
        const Folder folder = co_await creating;
        map.insert(relativePath, folder.id);
    } catch (const std::exception &e) {
        qCWarning(lcImport).noquote() << "[FolderImportService] Error creating \"" + relativePath + "\", falling back: " + errorText(e);
        // Recorded like a success, so the creation is not tried again for each child. If "a" fails
        // under root R, "a" maps to R and "a/b" is created directly in R.
        map.insert(relativePath, parentId);
    }
}

} // namespace

std::optional<QString> FolderImportService::_normalizeFolderId(const std::optional<QString> &folderId)
{
    if (!folderId)
        return std::nullopt;
    const QString id = folderId->trimmed();
    // Compared after trimming and with case: " root " means no folder, while "Root" is kept as an
    // id.
    static const QStringList none{QStringLiteral("all"), QStringLiteral("root"), QStringLiteral("null"), QStringLiteral("undefined")};
    if (id.isEmpty() || none.contains(id))
        return std::nullopt;
    return id;
}

int FolderImportService::_depth(const QString &relativePath)
{
    const QStringList parts = relativePath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // "." has depth 0, "a" has 1 and "a/b" has 2.
    return int(std::count_if(parts.begin(), parts.end(), [](const QString &p) { return p != QLatin1String("."); }));
}

FolderImportService::FileGroups FolderImportService::_groupFilesByRelativeFolder(const QString &folderPath, const QStringList &files)
{
    const QDir root(QDir::cleanPath(folderPath));
    const QDir canonicalRoot(QFileInfo(root.path()).canonicalFilePath());
    FileGroups groups;
    for (const QString &file : files) {
        QString relative = root.relativeFilePath(file);
        // The engine may answer the folder's real path when the given one goes through a link.
        if (relative.startsWith(QLatin1String("..")))
            relative = canonicalRoot.relativeFilePath(file);
        const QString key = QFileInfo(relative).path();
        // The hash has no order, so keys remembers the directories as they first appear. Under /p,
        // the files /p/x.png and /p/a/y.png give the keys "." and "a".
        if (!groups.files.contains(key))
            groups.keys.append(key);
        groups.files[key].append(file);
    }
    return groups;
}

QCoro::Task<QStringList> FolderImportService::scanFolderDirectories(QString folderPath)
{
    // Off the UI thread: a deep tree takes a while to list.
    const QString root = QDir::cleanPath(folderPath);
    auto listing = QtConcurrent::run([root]() -> std::optional<QStringList> {
        // Reported as no value and thrown after the wait, which keeps an unreadable root apart
        // from a folder without subfolders, whose list is empty.
        if (!QFileInfo(root).isDir())
            return std::nullopt;
        const QDir base(root);
        QStringList dirs;
        // Linked directories are left out, and so are hidden ones, since QDir::Hidden is not
        // given.
        QDirIterator it(root, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDirIterator::Subdirectories);
        while (it.hasNext())
            dirs.append(base.relativeFilePath(it.next()));
        dirs.removeAll(QStringLiteral("."));
        // Parents come before their children; directories of equal depth keep the listing's order.
        std::stable_sort(dirs.begin(), dirs.end(), [](const QString &a, const QString &b) { return _depth(a) < _depth(b); });
        return dirs;
    });
    const std::optional<QStringList> dirs = co_await listing;
    if (!dirs)
        throw std::runtime_error("The folder cannot be listed: " + root.toStdString());
    co_return *dirs;
}

QCoro::Task<void> FolderImportService::queueFolderImport(Dependencies deps, bool createFolder, QString folderPath, ImportMode mode,
                                                         std::optional<QString> destinationFolderId)
{
    if (!deps.scanFolderForAssets)
        deps.scanFolderForAssets = [](QString path) { return api::scanFolderForAssets(std::move(path)); };
    if (!deps.createFolder)
        deps.createFolder = [](QString name, std::optional<QString> parentId) {
            return api::createFolder({.name = std::move(name), .parentId = std::move(parentId)});
        };
    std::optional<QString> destination = _normalizeFolderId(destinationFolderId);

    auto scanning = deps.scanFolderForAssets(folderPath);
    const FolderScan scan = co_await scanning;
    const QList<QString> &files = scan.files;

    // The files of kinds the engine does not take go with the first job (or one of their own),
    // so the import's end names them.
    if (!createFolder) {
        if (files.isEmpty())
            qCInfo(lcImport).noquote() << "FolderImportService: No supported assets found in " + folderPath;
        // Called even without files, so that the skipped ones are still handed to the queue.
        deps.queue->queueFiles(files, mode, destination, false, scan.skipped);
        co_return;
    }

    // cleanPath drops a trailing slash, without which "/p/Pets/" would give an empty name.
    const QString rootName = QFileInfo(QDir::cleanPath(folderPath)).fileName();
    try {
        auto creating = deps.createFolder(rootName, destination);
        const Folder root = co_await creating;
        // If the creation throws, destination keeps the caller's folder and the whole tree is
        // built there.
        destination = root.id;
        qCInfo(lcImport).noquote() << "[FolderImportService] Created folder: " + rootName + " (" + root.id + ")";
    } catch (const std::exception &e) {
        qCWarning(lcImport).noquote() << "[FolderImportService] Error creating root folder, falling back: " + errorText(e);
    }

    FolderMap map;
    map.insert(QStringLiteral("."), destination);
    auto listing = scanFolderDirectories(folderPath);
    const QStringList directories = co_await listing;
    // Directories without any files get a library folder too.
    for (const QString &dir : directories) {
        auto ensuring = ensureFolderPath(deps, map, dir);
        co_await ensuring;
    }

    const FileGroups groups = _groupFilesByRelativeFolder(folderPath, files);
    // The scan can name directories the listing left out, such as hidden ones. Without an entry in
    // the map, their files would be queued with no destination. Directories already mapped return
    // at once.
    QStringList missed = groups.keys;
    missed.removeAll(QStringLiteral("."));
    std::stable_sort(missed.begin(), missed.end(), [](const QString &a, const QString &b) { return _depth(a) < _depth(b); });
    for (const QString &dir : missed) {
        auto ensuring = ensureFolderPath(deps, map, dir);
        co_await ensuring;
    }

    QList<FileProblem> skipped = scan.skipped;
    // The first job takes the skipped files and leaves an empty list for the others: with the keys
    // "." and "a", only the job for "." gets them.
    for (const QString &key : groups.keys)
        deps.queue->queueFiles(groups.files.value(key), mode, map.value(key), false, std::exchange(skipped, {}));
    // Still filled only when no group existed, so a job without files carries them.
    if (!skipped.isEmpty())
        deps.queue->queueFiles({}, mode, destination, false, skipped);
    // Called once, after the folders are made and the jobs queued, even if some folders fell back
    // to their parent.
    if (deps.foldersChanged)
        deps.foldersChanged();
}
