#include "store/audio_waveform.h"

#include "store/asset_store.h"
#include "core/failure.h"
#include "core/util.h"
#include "crypto/qrx.h"
#include "media/codec_functions.h"

#include <cctype>

namespace fs = std::filesystem;

namespace qe {

namespace {
// The cache is keyed by the content hash, so a relinked or replaced file has bars of its own.
fs::path waveformFile(Library &lib, const std::string &assetId, const std::string &fileHash)
{
    std::string key;
    for (char c : assetId + "-" + fileHash)
        key += std::isalnum(static_cast<unsigned char>(c)) || c == '-' ? c : '_';
    return lib.cacheDir() / "waveforms" / (key + ".bin");
}
} // namespace

std::vector<uint8_t> audioWaveform(Library &lib, const std::string &assetId)
{
    const auto asset = findAssetById(lib, assetId);
    if (!asset)
        throw Failure("Asset not found: " + assetId);
    if (asset->isManaged && qrx::isEncryptedPath(asset->filePath))
        return {};
    const fs::path cached = waveformFile(lib, asset->id, asset->fileHash);
    std::error_code ec;
    if (!fs::is_regular_file(cached, ec))
        return {};
    const std::string bytes = readFile(cached);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

void storeAudioWaveform(Library &lib, const std::string &assetId, const std::string &fileHash, const fs::path &plainFile)
{
    try {
        const auto bars = codecFunctions().audioPeaks(plainFile);
        if (!bars.empty())
            writeFileAtomically(waveformFile(lib, assetId, fileHash), std::string(bars.begin(), bars.end()));
    } catch (const std::exception &) {
        // No bars: the scrubber draws a flat line.
    }
}

void removeAudioWaveform(Library &lib, const std::string &assetId, const std::string &fileHash)
{
    std::error_code ec;
    fs::remove(waveformFile(lib, assetId, fileHash), ec);
}

void removeAudioWaveforms(Library &lib, const std::function<bool(const std::string &assetId)> &drop)
{
    std::error_code ec;
    for (const auto &entry : fs::directory_iterator(lib.cacheDir() / "waveforms", ec)) {
        // "<id>-<hash>.bin": the hash is hex, so the id ends at the last dash.
        const std::string name = entry.path().stem().string();
        const size_t dash = name.rfind('-');
        std::error_code fileEc;
        if (dash != std::string::npos && drop(name.substr(0, dash)))
            fs::remove(entry.path(), fileEc);
    }
}

} // namespace qe
