// The waveform of an asset's audio: one byte per bar (0 silence .. 255 full), bars evenly over
// the track, kept in the library's cache once computed.
#pragma once

#include "store/library.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qe {

// Empty when the asset has no readable audio.
std::vector<uint8_t> audioWaveform(Library &lib, const std::string &assetId);

} // namespace qe
