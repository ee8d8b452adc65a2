/*
 * Turns an export format and a quality into a muxer, a pair of encoders and their rate settings,
 * computed here without loading the codec library. Inspection and conversion are forwarded to that
 * library.
 */
#include "media/export_video.h"

#include "media/codec_functions.h"

#include <algorithm>
#include <cmath>

namespace qe {

namespace {

// Quality 1 maps onto `worst`, 100 onto `best`, in a straight line.
int along(int quality, int worst, int best)
{
    // Clamping keeps the share within 0 to 1, so the result never leaves the range between the two
    // ends.
    const double share = (std::clamp(quality, 1, 100) - 1) / 99.0;
    // The scale may run downwards: quality 50 between 40 and 16 is 40 - 24 * 49/99, about 28.1, so
    // 28.
    return int(std::lround(worst + (best - worst) * share));
}

} // namespace

ExportVideoSettings exportVideoSettings(ExportVideoFormat format, int quality)
{
    ExportVideoSettings s;
    switch (format) {
    case ExportVideoFormat::mp4:
    case ExportVideoFormat::mov:
    case ExportVideoFormat::mkv:
        s.muxer = format == ExportVideoFormat::mp4 ? "mp4" : format == ExportVideoFormat::mov ? "mov" : "matroska";
        s.videoEncoder = "libx264";
        s.audioEncoder = "aac";
        s.videoQuality = along(quality, 40, 16); // CRF: lower is better
        // Interpolated in kilobits, stored in bits a second: quality 100 gives 256000.
        s.audioBitRate = int64_t(along(quality, 64, 256)) * 1000;
        break;
    case ExportVideoFormat::webm:
        s.muxer = "webm";
        s.videoEncoder = "libvpx-vp9";
        s.audioEncoder = "libopus";
        s.videoQuality = along(quality, 56, 20);
        s.audioBitRate = int64_t(along(quality, 48, 192)) * 1000;
        break;
    case ExportVideoFormat::avi:
        s.muxer = "avi";
        s.videoEncoder = "mpeg4";
        s.audioEncoder = "libmp3lame";
        s.videoQuality = along(quality, 31, 2); // the quantiser: lower is better
        s.audioBitRate = int64_t(along(quality, 96, 320)) * 1000;
        break;
    }
    return s;
}

ExportVideoFacts inspectExportVideo(const ExportImageSource &source, ExportVideoFormat format)
{
    return codecFunctions().inspectExportVideo(source, format);
}

ExportVideoResult encodeExportVideo(const ExportImageSource &source, const ExportVideoEncode &encode, int fd)
{
    return codecFunctions().encodeExportVideo(source, encode, fd);
}

} // namespace qe
