// An animation decoded once into a sprite sheet: one image holding every frame in a grid of
// cells (each frame inside a one-pixel transparent border), with each frame's delay and start.
// Playback only picks a cell per displayed frame.
#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <chrono>
#include <optional>

struct AnimationFrame {
    int index = 0;
    std::chrono::milliseconds delay{0};
    double timestamp = 0; // seconds from the start of one pass
    bool operator==(const AnimationFrame &) const = default;
    QString toString() const;
};
size_t qHash(const AnimationFrame &frame, size_t seed = 0);

// The grid of a sheet: frame size W × H, N frames.
struct SheetGeometry {
    int columns = 0;
    int rows = 0;
    int cellWidth = 0;  // border included, after scaling
    int cellHeight = 0;
    int width = 0;
    int height = 0;
    double scale = 1;   // applied to unscaled drawing coordinates
    bool operator==(const SheetGeometry &) const = default;
};
// No side above `kMaxSheetSide`: columns go first, then the whole sheet shrinks uniformly.
inline constexpr int kMaxSheetSide = 8192;
SheetGeometry sheetGeometry(int frameCount, int frameWidth, int frameHeight);

// The canvas size a VP8X header declares; none for data under 31 bytes or without "VP8X" at 12.
std::optional<QSize> webpCanvasSize(const QByteArray &data);

class SpriteSheet {
public:
    QImage image;
    int width = 0;
    int height = 0;
    int cellWidth = 0;
    int cellHeight = 0;
    int frameCount = 0;
    int columns = 0;
    QList<AnimationFrame> frames;

    // The sum of the frame delays (last timestamp + last delay, in whole milliseconds).
    std::chrono::milliseconds totalDuration() const;
    // The whole cell of frame `index` (clamped to the frames), border included.
    QRect getFrameRect(int index) const;
    // The frame shown at `t` milliseconds into one pass.
    int getFrameIndexAt(double t) const;
    // What the sheet holds in memory.
    qint64 byteSize() const { return image.sizeInBytes(); }

    // Sheets compare by geometry only (image and frames are not compared).
    bool operator==(const SpriteSheet &o) const
    {
        return width == o.width && height == o.height && cellWidth == o.cellWidth && cellHeight == o.cellHeight &&
               frameCount == o.frameCount && columns == o.columns;
    }
    QString toString() const;
};
size_t qHash(const SpriteSheet &sheet, size_t seed = 0);

// Builds the frame list from delays: frame k starts at the sum of the earlier delays.
QList<AnimationFrame> framesFromDelays(const QList<std::chrono::milliseconds> &delays);

namespace FrameTiming {
// The frame at `progress` (clamped to 0..1) of one pass; 0 with at most one frame.
int getFrameIndex(const SpriteSheet &sheet, double progress);
}
