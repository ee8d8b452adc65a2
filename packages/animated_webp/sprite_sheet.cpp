/*
 * Lays out animation frames as a grid of equal cells in one image and maps playback time to a
 * frame and its cell. sheetGeometry chooses the grid and shrinks the cells when the image would
 * exceed the side limit. framesFromDelays turns delays into start times, which the duration and
 * the frame lookup then use. Frame timestamps are in seconds, while delays and lookup times are in
 * milliseconds.
 */
#include "sprite_sheet.h"

#include <QHash>
#include <algorithm>
#include <cmath>

QString AnimationFrame::toString() const
{
    return QStringLiteral("AnimationFrame(index: %1, delay: %2ms, timestamp: %3)")
        .arg(index).arg(delay.count()).arg(timestamp);
}

size_t qHash(const AnimationFrame &frame, size_t seed)
{
    return qHashMulti(seed, frame.index, qint64(frame.delay.count()), frame.timestamp);
}

SheetGeometry sheetGeometry(int frameCount, int frameWidth, int frameHeight)
{
    SheetGeometry g;
    if (frameCount <= 0 || frameWidth <= 0 || frameHeight <= 0)
        return g;
    // A cell is 2 pixels larger than the frame on each axis. The 64-bit type keeps the products
    // below from overflowing.
    const qint64 cellW = qint64(frameWidth) + 2;
    const qint64 cellH = qint64(frameHeight) + 2;
    // Starts near a square: 10 frames give 4 columns and 3 rows. Columns are then dropped until
    // the width fits, which adds rows.
    qint64 columns = qint64(std::ceil(std::sqrt(double(frameCount))));
    while (columns * cellW > kMaxSheetSide && columns > 1)
        --columns;
    const qint64 rows = (frameCount + columns - 1) / columns;
    const qint64 width = columns * cellW;
    const qint64 height = rows * cellH;
    g.columns = int(columns);
    g.rows = int(rows);
    if (width > kMaxSheetSide || height > kMaxSheetSide) {
        // One factor for both axes keeps the proportions, and rounding the cells down keeps the
        // sheet within the limit.
        g.scale = std::min(double(kMaxSheetSide) / double(width), double(kMaxSheetSide) / double(height));
        g.cellWidth = int(std::floor(double(cellW) * g.scale));
        g.cellHeight = int(std::floor(double(cellH) * g.scale));
    } else {
        g.cellWidth = int(cellW);
        g.cellHeight = int(cellH);
    }
    // Taken from the rounded cells, so the sheet is a whole number of cells and getFrameRect lands
    // on their edges.
    g.width = g.columns * g.cellWidth;
    g.height = g.rows * g.cellHeight;
    return g;
}

std::optional<QSize> webpCanvasSize(const QByteArray &data)
{
    if (data.size() < 31 || data.mid(12, 4) != QByteArrayLiteral("VP8X"))
        return std::nullopt;
    const auto u24 = [&](int at) {
        const auto b = reinterpret_cast<const uchar *>(data.constData()) + at;
        return int(b[0]) | int(b[1]) << 8 | int(b[2]) << 16;
    };
    // The VP8X header stores each side less one as 24 bits, low byte first: bytes 8F 01 00 are
    // 399, so the side is 400.
    return QSize(1 + u24(24), 1 + u24(27));
}

std::chrono::milliseconds SpriteSheet::totalDuration() const
{
    if (frames.isEmpty())
        return std::chrono::milliseconds(0);
    const AnimationFrame &last = frames.constLast();
    // The last frame's start plus its own delay, so `frames` must be in time order.
    return std::chrono::milliseconds(qint64(std::llround(last.timestamp * 1000.0))) + last.delay;
}

QRect SpriteSheet::getFrameRect(int index) const
{
    const int k = std::clamp(index, 0, std::max(0, frameCount - 1));
    if (columns <= 0)
        return QRect(0, 0, cellWidth, cellHeight);
    // Cells fill row by row: with 4 columns, index 5 is in column 1 of row 1.
    return QRect((k % columns) * cellWidth, (k / columns) * cellHeight, cellWidth, cellHeight);
}

int SpriteSheet::getFrameIndexAt(double t) const
{
    if (frames.isEmpty())
        return 0;
    if (t >= double(totalDuration().count()))
        return frames.constLast().index;
    // Binary search for the frame whose start is at or before `t` and whose successor starts
    // later. With starts of 0, 100 and 150 ms, 120 ms finds the second frame. The search needs
    // ascending timestamps.
    int low = 0;
    int high = int(frames.size()) - 1;
    while (low <= high) {
        const int mid = (low + high) / 2;
        if (t < frames[mid].timestamp * 1000.0) {
            high = mid - 1;
        } else if (mid + 1 < frames.size() && t >= frames[mid + 1].timestamp * 1000.0) {
            low = mid + 1;
        } else {
            return frames[mid].index;
        }
    }
    // Reached when `t` lies before the first frame's start.
    return frames.constFirst().index;
}

QString SpriteSheet::toString() const
{
    return QStringLiteral("SpriteSheet(width: %1, height: %2, frameCount: %3, totalDuration: %4ms)")
        .arg(width).arg(height).arg(frameCount).arg(totalDuration().count());
}

size_t qHash(const SpriteSheet &sheet, size_t seed)
{
    return qHashMulti(seed, sheet.width, sheet.height, sheet.cellWidth, sheet.cellHeight, sheet.frameCount, sheet.columns);
}

QList<AnimationFrame> framesFromDelays(const QList<std::chrono::milliseconds> &delays)
{
    QList<AnimationFrame> frames;
    frames.reserve(delays.size());
    qint64 start = 0;
    for (int k = 0; k < delays.size(); ++k) {
        // Each start is the sum of the delays before it: 100, 50 and 200 ms start at 0, 0.1 and
        // 0.15 s. Summing whole milliseconds avoids accumulating rounding errors.
        frames.append({k, delays[k], double(start) / 1000.0});
        start += delays[k].count();
    }
    return frames;
}

int FrameTiming::getFrameIndex(const SpriteSheet &sheet, double progress)
{
    if (sheet.frames.size() <= 1)
        return 0;
    // A progress of 1 or more maps to the total duration, for which the lookup returns the last
    // frame.
    return sheet.getFrameIndexAt(std::clamp(progress, 0.0, 1.0) * double(sheet.totalDuration().count()));
}
