// The waveform of an asset's audio: one byte per bar (0 silence .. 255 full), bars evenly over
// the track, computed when the file comes in and kept in the library's cache.
#pragma once

#include "store/library.h"

#include <cstdint>
#include <filesystem>
#include <functional>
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

// The bars describe the sound, so an encrypted file keeps none: these drop the stored bars of
// one asset's file, and of every asset `drop` names.
void removeAudioWaveform(Library &lib, const std::string &assetId, const std::string &fileHash);
void removeAudioWaveforms(Library &lib, const std::function<bool(const std::string &assetId)> &drop);

} // namespace qe
