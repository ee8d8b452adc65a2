// The size rule of video textures and how a video is laid into its box.
#pragma once

#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <optional>

// The size a video output renders at: the source's size, scaled down (never up) so that its
// longer side is at most `maximum`, each side between 1 and `maximum`.
struct VideoOutputSize {
    int width = 1;
    int height = 1;
    // None when either side is absent or not above 0.
    static std::optional<VideoOutputSize> fromSource(std::optional<double> width, std::optional<double> height, int maximum);
    bool operator==(const VideoOutputSize &) const = default;
};

enum class VideoFit { Contain, Cover };

// Where a video of `video` pixels goes in a `box`: the part of the item it covers and the part
// of the texture shown (in texture pixels). Contain shows all of it centred; cover fills the box
// and crops the middle of the video. An empty video or box gives empty rectangles.
struct VideoPlacement {
    QRectF target;
    QRectF source;
    bool operator==(const VideoPlacement &) const = default;
};
VideoPlacement placeVideo(QSizeF box, QSize video, VideoFit fit);

// The texture size to render at: `wanted` (an output size, or the item's size in pixels) shrunk
// to the video's proportions when they are known; at least 1 by 1.
QSize videoRenderSize(QSize wanted, QSize video);
