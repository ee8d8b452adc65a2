// Preview pictures of assets: JPEG files at <library>/cache/previews/<size>/<assetId>.jpg,
// each replaced in one rename so a reader never sees half a file.
#pragma once

#include "engine_types_assets.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qe {

enum class PreviewSize { Small, Medium, Large };
inline constexpr PreviewSize kAllPreviewSizes[] = {PreviewSize::Small, PreviewSize::Medium, PreviewSize::Large};

const char *previewSizeName(PreviewSize size);
int previewLongSide(PreviewSize size);
std::optional<PreviewSize> parsePreviewSize(std::string_view text);

// True for ids that can name a file: letters, digits, '-' and '_' only.
bool isSafeAssetId(std::string_view id);
// Throws Failure for an id that could leave the previews folder.
std::filesystem::path previewPath(const std::filesystem::path &library, const std::string &assetId, PreviewSize size);

struct PreviewSource {
    std::filesystem::path file;
    std::string mimeType;
    // Video only: the moment to take the picture from; absent picks a default.
    std::optional<double> frameTime;
};

// Writes all three sizes for `assetId`. When `palette` is given it receives the colours of the
// picture, and `fingerprint` its perceptual hash (media/perceptual_hash.h) taken from the
// small preview. A sound file is shown by its cover art. Throws Failure when the source cannot
// be decoded (or a sound file has no cover); no partial file stays behind.
void makePreviews(const PreviewSource &source, const std::filesystem::path &library, const std::string &assetId,
                  std::vector<AssetPaletteColor> *palette = nullptr, uint64_t *fingerprint = nullptr);
// The palette of a picture, from the same pixels a preview is made of.
std::vector<AssetPaletteColor> paletteOfSource(const PreviewSource &source);
void removePreviews(const std::filesystem::path &library, const std::string &assetId);

// Makes a JPEG no larger than `longSide` from an image file (custom thumbnails).
std::string renderJpeg(const PreviewSource &source, int longSide);

// Writes `data` to `path` through a uniquely named temporary file in the same folder and a
// rename. `durable` also flushes it to disk first.
void writeBytesAtomically(const std::filesystem::path &path, const void *data, size_t size, bool durable);

} // namespace qe
