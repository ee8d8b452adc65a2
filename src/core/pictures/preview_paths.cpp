/*
 * Finds where an asset's picture can be read, using only the arguments and, for previews, the
 * disk. An empty optional means there is nothing to show yet, such as when no library is open.
 * Only the preview lookup tests for a file; thumbnail and original paths are returned unchecked,
 * so a caller must cope with a missing file.
 */
#include "core/pictures/preview_paths.h"

#include "core/services/library_scoped_request.h"

#include <QFileInfo>

bool fileExistsOnDisk(const QString &path)
{
    // True for a regular file or a link to one; a directory of that name does not count.
    return QFileInfo(path).isFile();
}

QString assetPreviewFilePath(const QString &libraryPath, const QString &assetId, PreviewSize size)
{
    return libraryPath + QStringLiteral("/cache/previews/") + previewSizeName(size) + QLatin1Char('/') + assetId +
           QStringLiteral(".jpg");
}

std::optional<QString> existingAssetPreviewPath(const std::optional<QString> &libraryPath, const QString &assetId,
                                                PreviewSize size, const FileExists &exists)
{
    if (!libraryPath)
        return std::nullopt;
    // Counts down through the enum's integer values, so PreviewSize has to stay numbered from
    // small upward without gaps. Files larger than the asked size are not considered.
    for (int s = int(size); s >= int(PreviewSize::small); --s) {
        const QString path = assetPreviewFilePath(*libraryPath, assetId, PreviewSize(s));
        if (exists(path))
            return path;
    }
    return std::nullopt;
}

std::optional<QString> assetThumbnailPath(const std::optional<QString> &libraryPath,
                                          const std::optional<QString> &thumbnailPath)
{
    if (!libraryPath || !thumbnailPath)
        return std::nullopt;
    const QString &path = *thumbnailPath;
    // "/a/b.jpg" and "C:/b.jpg" (colon at index 1) pass unchanged; "thumbs/b.jpg" gets the library
    // path in front. The size test keeps at(1) in range.
    if (path.startsWith(QLatin1Char('/')) || (path.size() > 1 && path.at(1) == QLatin1Char(':')))
        return path;
    return *libraryPath + QLatin1Char('/') + path;
}

bool isEncryptedOriginal(const Asset &asset)
{
    return asset.filePath.endsWith(QStringLiteral(".qrx"), Qt::CaseInsensitive);
}

std::optional<QString> assetOriginalFilePath(const Asset &asset, const OriginalFileContext &context)
{
    if (isEncryptedOriginal(asset)) {
        // The engine refuses a file URL without the library's credentials, and a player cannot
        // send headers: the URL carries them, and there is none until a session is known.
        if (!context.serverBaseUrl || !context.libraryId || !context.sessions)
            return std::nullopt;
        return desktopAssetFileUrl(*context.sessions, *context.serverBaseUrl, *context.libraryId, asset.id);
    }
    if (!context.libraryPath)
        return std::nullopt;
    if (asset.isManaged)
        return *context.libraryPath + QLatin1Char('/') + asset.filePath;
    return asset.filePath;
}
