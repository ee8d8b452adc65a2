// Reading and re-analysing asset palettes.
#include "core/app_state.h"
#include "store/asset_store.h"
#include "import/importer.h"
#include "media/media_probe.h"
#include "handlers/colors.h"
#include "media/previews.h"
#include "core/failure.h"

namespace qe {

namespace {
Asset requireAssetForColors(Library &lib, const std::string &assetId)
{
    auto asset = isSafeAssetId(assetId) ? findAssetById(lib, assetId) : std::nullopt;
    if (!asset)
        throw Failure("Asset not found: " + assetId);
    return *asset;
}
} // namespace

void registerColorsModule(ModuleHandlers<ColorsHandlers> &h, AppState &app)
{
    h.getAssetColors = [&app](std::string assetId) {
        auto lib = app.library();
        requireAssetForColors(*lib, assetId);
        return assetPalette(*lib, assetId);
    };
    h.regenerateAssetColors = [&app](std::string assetId) {
        auto lib = app.library();
        Asset asset = requireAssetForColors(*lib, assetId);
        // The palette describes the asset itself, not a custom thumbnail chosen for it.
        asset.customThumbnailPath.reset();
        std::vector<AssetPaletteColor> palette;
        // A sound file's colours are its cover art's, when its stored thumbnail says it has one.
        if (canPreview(asset.mimeType) || (mayHavePreview(asset.mimeType) && asset.thumbnailPath))
            palette = paletteOfSource(previewSourceOf(*lib, asset));
        setAssetPalette(*lib, assetId, palette);
        return palette;
    };
}

} // namespace qe
