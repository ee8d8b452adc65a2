// Converting one picture for an export to disk: what the export checks before it plans an item,
// and the encode itself. The work is done in the codec library (media/codec_functions.h).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qe {

// Where a picture comes from: a file, or bytes already in memory (a decrypted original).
struct ExportImageSource {
    std::filesystem::path file;
    std::string_view bytes; // used when not empty
};

struct ExportImageFacts {
    int width = 0;
    int height = 0;
    bool hasAlpha = false;
    // Empty when the picture can be converted; else why not, in English.
    std::string unsupported;
    bool animated = false;
};

enum class ExportImageFormat { jpeg, png, webp };

struct ExportImageEncode {
    ExportImageFormat format = ExportImageFormat::jpeg;
    int width = 0; // the output size, never above the source's
    int height = 0;
    int quality = 90; // JPEG only
    std::optional<int64_t> targetBytes; // JPEG only
    std::array<int, 3> background{255, 255, 255}; // JPEG only: what replaces transparency
    std::function<bool()> cancelled; // asked between steps
};

struct ExportImageResult {
    std::string bytes; // the encoded file; empty with `error` set
    int width = 0;
    int height = 0;
    int quality = 0; // the JPEG quality used
    bool cancelled = false;
    std::string error;
};

// The picture's size, transparency and whether it can be converted (static, 8 bits a sample,
// untagged or tagged with an RGB or grey profile).
ExportImageFacts inspectExportImage(const ExportImageSource &source);
// Decodes, converts to sRGB, resizes and encodes without metadata.
ExportImageResult encodeExportImage(const ExportImageSource &source, const ExportImageEncode &encode);

} // namespace qe
