// Where an asset's pictures are: the previews the engine renders into the library's cache, the
// stored thumbnail and the original file. Pure functions; the providers over them are in
// core/pictures/pictures_scope.h.
//
// API (stable):
//   PreviewSize and its names: core/models/preview_size.h
//   assetPreviewFilePath(libraryPath, assetId, size)      library + "/cache/previews/<size>/<id>.jpg"
//   existingAssetPreviewPath(libraryPath, assetId, size)  the asked size or the next smaller that exists
//   assetThumbnailPath(libraryPath, thumbnailPath)        absolute as is, else under the library
//   OriginalFileContext + assetOriginalFilePath(asset, context)
//                                                         a ".qrx" original: the loopback file URL with
//                                                         credentials (none without a session); else
//                                                         the file on disk
#pragma once

#include "core/models/preview_size.h"
#include "engine_types_assets.h"

#include <QString>
#include <functional>
#include <optional>

class DesktopSessions;

using FileExists = std::function<bool(const QString &path)>;
bool fileExistsOnDisk(const QString &path);

QString assetPreviewFilePath(const QString &libraryPath, const QString &assetId, PreviewSize size);
std::optional<QString> existingAssetPreviewPath(const std::optional<QString> &libraryPath, const QString &assetId,
                                                PreviewSize size, const FileExists &exists = fileExistsOnDisk);

std::optional<QString> assetThumbnailPath(const std::optional<QString> &libraryPath,
                                          const std::optional<QString> &thumbnailPath);

// An original that only the engine can read (an encrypted ".qrx" file).
bool isEncryptedOriginal(const Asset &asset);

struct OriginalFileContext {
    std::optional<QString> libraryPath;
    std::optional<QString> serverBaseUrl;
    // The open library's id; none before the engine runs.
    std::optional<QString> libraryId;
    const DesktopSessions *sessions = nullptr;
};
std::optional<QString> assetOriginalFilePath(const Asset &asset, const OriginalFileContext &context);
