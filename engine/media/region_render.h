// A region of a picture as a picture of its own: the region's bounding box cut from the source,
// transparent outside a polygon's outline, as PNG, with the colours of what it shows.
#pragma once

#include "engine_types_assets.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace qe {

struct RegionCut {
    std::filesystem::path file;
    std::string mimeType;
    // The region's bounds in normalised source coordinates ((0, 0) top-left, (1, 1) bottom-right).
    double left = 0, top = 0, right = 1, bottom = 1;
    // A polygon's vertices in the same coordinates; empty for a rectangle.
    std::vector<std::pair<double, double>> outline;
};

struct RegionRender {
    std::string png;
    std::vector<AssetPaletteColor> palette;
};

} // namespace qe
