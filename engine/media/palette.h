// The dominant colours of a picture.
#pragma once

#include "engine_types_assets.h"

#include <cstdint>
#include <vector>

namespace qe {

// `pixels` holds width * height packed RGB triples. Returns at most `maxColours` colours as
// "#RRGGBB" with their share of the picture in percent, largest share first.
std::vector<AssetPaletteColor> extractPalette(const uint8_t *pixels, int width, int height, int maxColours = 6);

} // namespace qe
