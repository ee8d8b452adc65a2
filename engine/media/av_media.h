// Video and audio stream facts and single frames, decoded in the codec library.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qe {

struct AvFacts {
    bool hasVideo = false;
    bool hasAudio = false;
    std::optional<int32_t> width;
    std::optional<int32_t> height;
    std::optional<double> duration;
};

// Throws Failure when the container cannot be opened or holds no stream.
AvFacts probeAv(const std::filesystem::path &file);

struct RgbFrame {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; // packed RGB, rows of width * 3 bytes
};

// Decodes the first video frame at or after `seconds` (clamped to the stream), scaled so that
// its long side is at most `maxLongSide`. Throws Failure when no frame can be decoded.
RgbFrame grabVideoFrame(const std::filesystem::path &file, double seconds, int maxLongSide);

// The picture a sound file carries as its cover (an attached picture stream), as the encoded
// bytes it is stored in (JPEG or PNG, mostly); absent when it has none. Throws Failure when the
// file cannot be opened.
std::optional<std::string> attachedPicture(const std::filesystem::path &file);

// The still picture most video files should be shown by: a little way in, past fades from black.
double defaultFrameTime(std::optional<double> duration);

} // namespace qe
