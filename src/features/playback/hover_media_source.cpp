/*
 * Reads the original's path from its provider and passes it on only if it can be played right now.
 */
#include "hover_media_source.h"

#include "core/pictures/pictures_scope.h"
#include "core/pictures/preview_paths.h"
#include "core/providers/app_scope.h"
#include "engine_types_assets.h"

std::optional<QString> hoverMediaSource(AppScope &scope, const Asset &asset)
{
    const std::optional<QString> path = PicturesScope::of(scope).assetOriginalFilePathProvider().get(asset)->state();
    if (!path || path->isEmpty())
        return std::nullopt;
    // An encrypted original's plain file path is refused here, even when the file exists.
    if (isEncryptedOriginal(asset))
        return path->startsWith(u"http://127.0.0.1") ? path : std::nullopt;
    return fileExistsOnDisk(*path) ? path : std::nullopt;
}
