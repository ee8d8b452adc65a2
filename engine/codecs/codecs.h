// The decoding half of the media functions (media/codec_functions.h), built into
// libbridge_codecs.so with libvips and FFmpeg.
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

namespace qe::codecs {

// Fills in the pixel size, animation and duration of a picture or document that libvips reads.
void probeImage(const std::filesystem::path &file, MediaFacts &facts);
AvFacts probeAv(const std::filesystem::path &file);
RgbFrame grabVideoFrame(const std::filesystem::path &file, double seconds, int maxLongSide);
std::optional<std::string> attachedPicture(const std::filesystem::path &file);
void makePreviews(const PreviewSource &source, const std::filesystem::path &library, const std::string &assetId,
                  std::vector<AssetPaletteColor> *palette, uint64_t *fingerprint);
std::vector<AssetPaletteColor> paletteOfSource(const PreviewSource &source);
std::string renderJpeg(const PreviewSource &source, int longSide);
uint64_t perceptualHashOfFile(const std::filesystem::path &picture);
// The audio waveform's bars (store/audio_waveform.h); empty without readable audio.
std::vector<uint8_t> audioPeaks(const std::filesystem::path &file);
// A model in binary glTF (Assimp); none with `error` when its format, its content or a file it
// names outside its own folder cannot be read.
std::optional<std::string> modelToGlb(const ModelSource &source, std::string &error);
// An export's picture conversion (media/export_image.h).
ExportImageFacts inspectExportImage(const ExportImageSource &source);
ExportImageResult encodeExportImage(const ExportImageSource &source, const ExportImageEncode &encode);
// An export's video conversion (media/export_video.h).
ExportVideoFacts inspectExportVideo(const ExportImageSource &source, ExportVideoFormat format);
ExportVideoResult encodeExportVideo(const ExportImageSource &source, const ExportVideoEncode &encode, int fd);
// A region asset's picture (media/region_render.h); throws Failure when the source cannot be decoded.
RegionRender renderRegion(const RegionCut &cut);

} // namespace qe::codecs
