// The waveform of an asset's audio: one byte per bar (0 silence .. 255 full), bars evenly over
// the track, computed when the file comes in and kept in the library's cache.
#pragma once

#include "store/library.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qe {

// The stored bars; empty when the asset has none. Never decodes: the player's scrubber asks
// for them on the interface thread.
std::vector<uint8_t> audioWaveform(Library &lib, const std::string &assetId);

// Decodes `plainFile` (the asset's file with `fileHash`, in clear) and stores its bars. A sound
// file that cannot be read stores nothing, and the import goes on.
void storeAudioWaveform(Library &lib, const std::string &assetId, const std::string &fileHash,
                        const std::filesystem::path &plainFile);

} // namespace qe
