// Assets that look related to one asset, each with the plain reasons it was picked: tags or
// folders they share, a near colour palette, the same type, a shared word in the file name.
// Candidates come from indexed walks (a bounded number of members per tag and folder, files of
// the same name key, the newest assets of the same kind), so the cost does not grow with the
// library.
#pragma once

#include "engine_types_assets.h"
#include "store/library.h"

#include <string>
#include <vector>

namespace qe {

struct RelatedAsset {
    Asset asset;
    // Reason codes in a fixed order: "shared_tags", "shared_folders", "shared_colors",
    // "same_domain" (a linked address on the same host), "same_mime_type" or
    // "same_media_kind", "name_overlap".
    std::vector<std::string> signals;
    double score = 0;        // the reasons' points; higher is closer
    double matchPercent = 0; // the points capped at 100
    double colorScore = 0;   // 0 (unlike or no palette) to 1 (the same colours)
};

// Up to `limit` suggestions for the asset, closest first (newer first among equals). The asset
// itself, trashed assets and assets of locked folders are never suggested; an asset that only
// shares its type with the given one is.
std::vector<RelatedAsset> relatedAssetsOf(Library &lib, const std::string &assetId, int limit);

// How far apart two palettes look: the mean distance in RGB from each colour of `a`, weighed
// by its share, to the nearest colour of `b` (0 for the same colours, about 441 at most);
// negative when either has no colours.
double paletteDistance(const std::vector<AssetPaletteColor> &a, const std::vector<AssetPaletteColor> &b);

} // namespace qe
