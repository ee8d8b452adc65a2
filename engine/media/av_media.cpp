/*
 * Hands probing, cover extraction and frame grabbing to the codec library, loaded on first use.
 */
#include "media/av_media.h"

#include "media/codec_functions.h"

#include <algorithm>

namespace qe {

AvFacts probeAv(const std::filesystem::path &file)
{
    return codecFunctions().probeAv(file);
}

std::optional<std::string> attachedPicture(const std::filesystem::path &file)
{
    return codecFunctions().attachedPicture(file);
}

RgbFrame grabVideoFrame(const std::filesystem::path &file, double seconds, int maxLongSide)
{
    return codecFunctions().grabVideoFrame(file, seconds, maxLongSide);
}

double defaultFrameTime(std::optional<double> duration)
{
    // Unknown or non-positive durations give 0; otherwise a tenth, capped: 4 s gives 0.4, 60 s
    // gives 1.
    if (!duration || *duration <= 0)
        return 0;
    return std::min(1.0, *duration * 0.1);
}

} // namespace qe
