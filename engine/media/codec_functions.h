// The engine's picture, video, sound and 3D model decoding lives in its own library (libbridge_codecs.so)
// next to the engine's, loaded the first time a file is decoded: libvips and FFmpeg bring well
// over a hundred shared libraries, and loading them at start-up held up every window's first
// frame though most starts decode nothing before the grid shows.
#pragma once

#include "engine_types_assets.h"
#include "media/av_media.h"
#include "media/export_image.h"
#include "media/export_video.h"
#include "media/media_probe.h"
#include "media/model_preview.h"
#include "media/previews.h"
#include "media/region_render.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qe {

struct CodecFunctions {
    // Raised whenever the table changes, so a stale codec library next to the engine is refused.
    static constexpr int kVersion = 5;
    int version = kVersion;
    void (*probeImage)(const std::filesystem::path &file, MediaFacts &facts);
    AvFacts (*probeAv)(const std::filesystem::path &file);
    RgbFrame (*grabVideoFrame)(const std::filesystem::path &file, double seconds, int maxLongSide);
    std::optional<std::string> (*attachedPicture)(const std::filesystem::path &file);
    void (*makePreviews)(const PreviewSource &source, const std::filesystem::path &library, const std::string &assetId,
                         std::vector<AssetPaletteColor> *palette, uint64_t *fingerprint);
    std::vector<AssetPaletteColor> (*paletteOfSource)(const PreviewSource &source);
    std::string (*renderJpeg)(const PreviewSource &source, int longSide);
    uint64_t (*perceptualHashOfFile)(const std::filesystem::path &picture);
    std::vector<uint8_t> (*audioPeaks)(const std::filesystem::path &file);
    std::optional<std::string> (*modelToGlb)(const ModelSource &source, std::string &error);
    ExportImageFacts (*inspectExportImage)(const ExportImageSource &source);
    ExportImageResult (*encodeExportImage)(const ExportImageSource &source, const ExportImageEncode &encode);
    ExportVideoFacts (*inspectExportVideo)(const ExportImageSource &source, ExportVideoFormat format);
    ExportVideoResult (*encodeExportVideo)(const ExportImageSource &source, const ExportVideoEncode &encode, int fd);
    RegionRender (*renderRegion)(const RegionCut &cut);
};

// The codec library's functions, loaded on first use. Throws Failure when the library is missing
// or does not match this engine.
const CodecFunctions &codecFunctions();
// Loads the codec library of `folder`; null with `error` set when it is missing or foreign.
const CodecFunctions *loadCodecFunctions(const std::filesystem::path &folder, std::string &error);

} // namespace qe

// The one entry point of libbridge_codecs.so.
extern "C" const qe::CodecFunctions *quonta_codec_functions();
