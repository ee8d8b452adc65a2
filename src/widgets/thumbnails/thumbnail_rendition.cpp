#include "widgets/thumbnails/thumbnail_rendition.h"

#include <algorithm>
#include <cmath>

namespace {
int clampSide(double value)
{
    if (!std::isfinite(value))
        return value > 0 ? kThumbnailMaxDecodeSide : 1;
    return int(std::clamp(value, 1.0, double(kThumbnailMaxDecodeSide)));
}
} // namespace

ThumbnailRendition thumbnailRenditionFor(ThumbnailRenderingMode mode, double width, double height, double dpr)
{
    const bool quality = mode == ThumbnailRenderingMode::quality;
    // A little oversampling keeps edges crisp where the picture is scaled down to the box.
    const double factor = quality ? 1.2 : 1.0;
    const int targetW = clampSide(std::ceil(width * dpr * factor));
    const int targetH = clampSide(std::ceil(height * dpr * factor));
    const int longest = std::max(targetW, targetH);
    int bucket = kThumbnailMaxDecodeSide;
    for (int b : kThumbnailDecodeBuckets)
        if (b >= longest) {
            bucket = b;
            break;
        }
    const double scale = double(bucket) / longest;
    ThumbnailRendition r;
    r.decodeWidth = clampSide(std::round(targetW * scale));
    r.decodeHeight = clampSide(std::round(targetH * scale));
    r.previewSize = bucket <= 200 ? PreviewSize::small : bucket <= 500 ? PreviewSize::medium : PreviewSize::large;
    r.filterQuality = quality ? ThumbnailFilterQuality::medium : ThumbnailFilterQuality::low;
    return r;
}
