// Rebuilding and replacing asset thumbnails.
#include "core/app_state.h"
#include "store/asset_store.h"
#include "import/asset_encryption.h"
#include "import/importer.h"
#include "store/library_keys.h"
#include "media/media_probe.h"
#include "handlers/thumbnail_ops.h"
#include "media/previews.h"
#include "core/failure.h"
#include "core/util.h"

#include <cmath>

namespace fs = std::filesystem;

namespace qe {

namespace {

// Rebuilds an asset's previews, or replaces its picture with a chosen image or a video frame. Each
// handler first resolves the id to an asset record, and the three that change the picture make the
// new files before they update the record, so a failure while rendering leaves the record as it
// was. Resetting and choosing a frame then delete the old custom picture last, once the record has
// been updated. For encrypted assets a chosen image is stored sealed and needs the library's key.
constexpr int kCustomThumbnailLongSide = 1536;

std::shared_ptr<Library> openLibrary(AppState &app)
{
    return app.library();
}

// The id is checked before the lookup because callers build file names from it. An unsafe id and
// an unknown one fail with the same message. The result is a copy, so it still shows the old
// values after the record is updated.
Asset requireAsset(Library &lib, const std::string &assetId)
{
    if (!isSafeAssetId(assetId))
        throw Failure("Asset not found: " + assetId);
    auto asset = findAssetById(lib, assetId);
    if (!asset)
        throw Failure("Asset not found: " + assetId);
    return *asset;
}

// The path is relative to the library folder: id "a1" gives "thumbnails/a1.jpg".
std::string customThumbnailRelativePath(const std::string &assetId)
{
    return "thumbnails/" + assetId + ".jpg";
}

// Does nothing when no custom picture is recorded. Errors from the removal are dropped, so a file
// that is already gone does not fail the call.
void removeCustomThumbnailFile(Library &lib, const Asset &asset)
{
    if (!asset.customThumbnailPath || asset.customThumbnailPath->empty())
        return;
    // Joining with an absolute stored path yields that path alone, so the folder check has to look
    // at the joined result.
    const fs::path file = lib.folder() / *asset.customThumbnailPath;
    // Only files the engine made itself are removed.
    if (isInside(lib.folder() / "thumbnails", file)) {
        std::error_code ec;
        fs::remove(file, ec);
    }
}

} // namespace

void registerThumbnailOpsModule(ModuleHandlers<ThumbnailOpsHandlers> &h, AppState &app)
{
    h.regenerateThumbnail = [&app](std::string assetId) {
        auto lib = openLibrary(app);
        rebuildAssetPreviews(*lib, requireAsset(*lib, assetId));
    };

    h.resetThumbnailToDefault = [&app](std::string assetId) {
        auto lib = openLibrary(app);
        const Asset asset = requireAsset(*lib, assetId);
        // A copy is cleared, since the original's custom path is still needed to delete the file
        // at the end.
        Asset plain = asset;
        plain.customThumbnailPath.reset();
        plain.thumbnailTimestamp.reset();
        // The default pictures are made first, so a failure leaves the custom one in place.
        bool previewable = mayHavePreview(plain.mimeType);
        if (previewable) {
            try {
                makePreviews(previewSourceOf(*lib, plain), lib->folder(), assetId);
            } catch (const Failure &) {
                // A sound file without cover art simply has no default picture.
                if (kindOfMimeType(plain.mimeType) != MediaKind::Audio)
                    throw;
                // From here the sound file is handled like a type without previews: old ones are
                // removed and no thumbnail path is recorded.
                previewable = false;
            }
        }
        if (!previewable)
            removePreviews(lib->folder(), assetId);
        updateAssetThumbnail(*lib, assetId,
                             AssetThumbnailUpdate{previewable ? std::optional<std::string>(storedThumbnailPath(assetId))
                                                              : std::optional<std::string>(),
                                                  std::optional<std::string>(), std::optional<double>()});
        // Comes after the record's update: if that throws, the custom picture is still on disk.
        removeCustomThumbnailFile(*lib, asset);
    };

    h.setThumbnailFromFile = [&app](std::string assetId, std::string imagePath) {
        auto lib = openLibrary(app);
        const Asset asset = requireAsset(*lib, assetId);
        if (imagePath.empty() || !fs::path(imagePath).is_absolute())
            throw Failure("The image path must be absolute: " + imagePath);
        std::error_code ec;
        // Resolves links and relative parts, and reports a missing file through ec instead of
        // throwing.
        const fs::path source = fs::canonical(pathFromText(imagePath), ec);
        if (ec || !fs::is_regular_file(source, ec))
            throw Failure("Image file not found: " + imagePath);
        const std::string mime = detectMimeType(source);
        if (kindOfMimeType(mime) != MediaKind::Image || !isVipsLoadable(mime))
            throw Failure("The file is not a supported image: " + source.filename().string());
        // The chosen picture is copied (re-encoded, bounded) so the thumbnail survives the
        // original being moved or deleted.
        // The picture of an encrypted asset shows what the asset is: it is kept sealed like
        // the file, and only while the key is held.
        const bool sealed = qrx::isEncryptedPath(asset.filePath);
        // The key is fetched before anything is written, so a locked library fails with its files
        // untouched.
        const auto key = sealed ? KeyVault::instance().key(lib->id()) : nullptr;
        if (sealed && !key)
            throw Failure("This folder keeps its files encrypted: unlock it with the library password first", EngineErrorCode::folderLocked);
        // Rendered in memory first, so a picture that cannot be decoded fails before the stored
        // one is replaced.
        const std::string jpeg = renderJpeg({source, mime, std::nullopt}, kCustomThumbnailLongSide);
        std::string relative = customThumbnailRelativePath(assetId);
        if (sealed) {
            relative += qrx::kExtension;
            fs::create_directories((lib->folder() / relative).parent_path());
            writeEncryptedBytes(*lib, *key, qrx::Level::Full, jpeg, lib->folder() / relative);
            // The stored copy is already encrypted, so the previews are made from the chosen file.
            // Sealing follows because it works on the previews just written.
            makePreviews({source, mime, std::nullopt}, lib->folder(), assetId);
            sealPreviews(*lib, *key, assetId);
        } else {
            writeBytesAtomically(lib->folder() / relative, jpeg.data(), jpeg.size(), true);
            // Reads the copy written on the line before, so the two must stay in this order.
            makePreviews({lib->folder() / relative, "image/jpeg", std::nullopt}, lib->folder(), assetId);
        }
        updateAssetThumbnail(*lib, assetId,
                             AssetThumbnailUpdate{std::optional<std::string>(storedThumbnailPath(assetId)),
                                                  std::optional<std::string>(relative), std::nullopt});
    };

    h.setThumbnailFromVideoFrame = [&app](std::string assetId, double seconds) {
        auto lib = openLibrary(app);
        const Asset asset = requireAsset(*lib, assetId);
        if (kindOfMimeType(asset.mimeType) != MediaKind::Video)
            throw Failure("This asset is not a video");
        // NaN compares false with everything, so the test for a negative time alone would let it
        // through.
        if (!std::isfinite(seconds) || seconds < 0)
            throw Failure("Invalid video time: " + std::to_string(seconds));
        // An unknown duration skips this check. The end itself is allowed: with a duration of 10,
        // 10 passes and 10.5 fails.
        if (asset.duration && seconds > *asset.duration)
            throw Failure("The time lies after the end of the video");
        Asset atFrame = asset;
        // The copy describes the video at the chosen time without its custom picture, while the
        // original keeps the old path for the removal below.
        atFrame.customThumbnailPath.reset();
        atFrame.thumbnailTimestamp = seconds;
        makePreviews(previewSourceOf(*lib, atFrame), lib->folder(), assetId);
        updateAssetThumbnail(*lib, assetId,
                             AssetThumbnailUpdate{std::optional<std::string>(storedThumbnailPath(assetId)),
                                                  std::optional<std::string>(), std::optional<double>(seconds)});
        removeCustomThumbnailFile(*lib, asset);
    };
}

} // namespace qe
