// Converting one video for an export to disk: what the export checks before it plans an item,
// and the conversion itself, written straight into the export's temporary file. The work is done
// in the codec library (media/codec_functions.h).
#pragma once

#include "media/export_image.h"

#include <functional>
#include <string>

namespace qe {

enum class ExportVideoFormat { mp4, mov, mkv, webm, avi };

// What one output format is made of, and how a quality of 1 to 100 maps onto its encoders.
struct ExportVideoSettings {
    const char *muxer = "";
    const char *videoEncoder = "";
    const char *audioEncoder = "";
    // The encoder's own scale for the video: a CRF for H.264 and VP9, a fixed quantiser for MPEG-4.
    int videoQuality = 0;
    int64_t audioBitRate = 0;
};
ExportVideoSettings exportVideoSettings(ExportVideoFormat format, int quality);

// Fixed reasons the client words in the user's language; other failures come as English text.
inline constexpr const char *kVideoHdr = "videoHdrUnsupported";
inline constexpr const char *kVideoRotated = "videoRotationUnsupported";
inline constexpr const char *kVideoInterlaced = "videoInterlacedUnsupported";
inline constexpr const char *kVideoExtraStreams = "videoExtraStreamsUnsupported";
inline constexpr const char *kVideoEncoderMissing = "videoEncoderMissing";

struct ExportVideoFacts {
    int width = 0; // in square pixels
    int height = 0;
    bool hasAudio = false;
    // Empty when the video can be converted to the format asked; else why not (a reason above,
    // "notConvertible" without a picture, or English text).
    std::string unsupported;
};

struct ExportVideoEncode {
    ExportVideoFormat format = ExportVideoFormat::mp4;
    int width = 0; // the output size: even, never above the source's
    int height = 0;
    int quality = 90;
    std::function<bool()> cancelled; // asked between frames
    std::function<void(double)> progress; // the share of the source's duration done
};

struct ExportVideoResult {
    int width = 0;
    int height = 0;
    bool cancelled = false;
    std::string error;
};

// 8-bit standard dynamic range, upright, progressive, one video stream and at most one audio
// stream, with the format's encoders installed.
ExportVideoFacts inspectExportVideo(const ExportImageSource &source, ExportVideoFormat format);
// Re-encodes the picture and the sound (scaled to `encode`'s size) into `fd`, an empty file open
// for writing; subtitles, chapters, other streams and metadata are left behind.
ExportVideoResult encodeExportVideo(const ExportImageSource &source, const ExportVideoEncode &encode, int fd);

} // namespace qe
