#include "store/audio_waveform.h"

#include "store/asset_store.h"
#include "core/failure.h"
#include "core/util.h"
#include "media/codec_functions.h"

#include <cctype>

namespace fs = std::filesystem;

namespace qe {

std::vector<uint8_t> audioWaveform(Library &lib, const std::string &assetId)
{
    const auto asset = findAssetById(lib, assetId);
    if (!asset)
        throw Failure("Asset not found: " + assetId);
    const bool hasAudio = asset->mimeType.rfind("audio/", 0) == 0 || asset->mimeType.rfind("video/", 0) == 0;
    if (!hasAudio)
        return {};
    // The cache is keyed by the content hash, so a relinked or replaced file is read again.
    std::string key;
    for (char c : asset->id + "-" + asset->fileHash)
        key += std::isalnum(static_cast<unsigned char>(c)) || c == '-' ? c : '_';
    const fs::path cached = lib.cacheDir() / "waveforms" / (key + ".bin");
    std::error_code ec;
    if (fs::is_regular_file(cached, ec)) {
        const std::string bytes = readFile(cached);
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }
    const auto bars = codecFunctions().audioPeaks(absoluteAssetPath(lib, *asset));
    if (!bars.empty())
        writeFileAtomically(cached, std::string(bars.begin(), bars.end()));
    return bars;
}

} // namespace qe
