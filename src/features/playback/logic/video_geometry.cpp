/*
 * Computes texture sizes and placement rectangles from the arguments alone, with no shared state.
 */
#include "video_geometry.h"

#include <algorithm>
#include <cmath>

std::optional<VideoOutputSize> VideoOutputSize::fromSource(std::optional<double> width, std::optional<double> height, int maximum)
{
    // Written as !(x > 0) so that NaN is refused along with 0 and negatives.
    if (!width || !height || !(*width > 0) || !(*height > 0) || maximum < 1)
        return std::nullopt;
    const double longest = std::max(*width, *height);
    const double scale = longest > maximum ? maximum / longest : 1.0;
    // With a maximum of 1280, 3840x2160 becomes 1280x720. The lower bound keeps a very thin side,
    // which could round to 0, at 1.
    auto side = [&](double v) { return int(std::clamp<double>(std::round(v * scale), 1, maximum)); };
    return VideoOutputSize{side(*width), side(*height)};
}

VideoPlacement placeVideo(QSizeF box, QSize video, VideoFit fit)
{
    if (box.isEmpty() || video.isEmpty())
        return {};
    const double sx = box.width() / video.width();
    const double sy = box.height() / video.height();
    if (fit == VideoFit::Contain) {
        const double s = std::min(sx, sy);
        const QSizeF shown(video.width() * s, video.height() * s);
        return {QRectF(QPointF((box.width() - shown.width()) / 2, (box.height() - shown.height()) / 2), shown),
                QRectF(QPointF(0, 0), QSizeF(video))};
    }
    // A 200x100 video in a 100x100 box gives s = 1 and a 100x100 source starting at x = 50.
    const double s = std::max(sx, sy);
    const QSizeF visible(box.width() / s, box.height() / s);
    return {QRectF(QPointF(0, 0), box),
            QRectF(QPointF((video.width() - visible.width()) / 2, (video.height() - visible.height()) / 2), visible)};
}

QSize videoRenderSize(QSize wanted, QSize video)
{
    QSize size = wanted;
    // A 1920x1080 video in 800x800 gives 800x450.
    if (!video.isEmpty() && !wanted.isEmpty())
        size = video.scaled(wanted, Qt::KeepAspectRatio);
    return size.expandedTo(QSize(1, 1));
}
