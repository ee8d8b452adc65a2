/*
 * Computes window placement from its arguments alone, without touching a window or keeping state.
 * The read and write helpers convert between setting text and numbers, with unusable text becoming
 * a fallback or no value. restoredWindowRect picks a display, limits the size to it, clamps or
 * centres the window there, and last moves it off the opener's corner. The opener's position
 * travels as "x,y" text, so its writer and reader must change together.
 */
#include "core/services/window_placement.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

std::optional<QPointF> StoredWindowGeometry::position() const
{
    // A position needs both halves; a lone x or y counts as none, and the window is then centred.
    if (!x || !y)
        return std::nullopt;
    return QPointF(*x, *y);
}

namespace {
std::optional<double> parseNumber(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    const double value = text->trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}
} // namespace

double readWindowDimension(const std::optional<QString> &text, double fallback, double minimum)
{
    const auto value = parseNumber(text);
    // A value under the minimum gives the fallback, not the minimum: with a fallback of 1200 and a
    // minimum of 800, "640" becomes 1200 while "800" is kept.
    return value && *value >= minimum ? *value : fallback;
}

std::optional<double> readWindowCoordinate(const std::optional<QString> &text)
{
    // Negative values are valid, since a display left of or above the primary one has negative
    // coordinates.
    return parseNumber(text);
}

QString writeWindowNumber(double value)
{
    // Whole numbers keep one decimal, so 1280 is written as "1280.0" and 12.5 as "12.5". The limit
    // keeps the cast within the range of qint64.
    if (value == std::trunc(value) && std::abs(value) < 1e15)
        return QString::number(qint64(value)) + QStringLiteral(".0");
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

namespace {
const QRect *screenOverlappedMost(const QRect &window, const QList<QRect> &availableScreens)
{
    // The result points into the caller's list and is valid only as long as that list. It stays
    // null when no display overlaps, and on equal areas the earlier display wins.
    const QRect *best = nullptr;
    qint64 bestArea = 0;
    for (const QRect &screen : availableScreens) {
        const QRect overlap = screen.intersected(window);
        // Widening before the multiplication keeps large areas from overflowing int.
        const qint64 area = qint64(overlap.width()) * overlap.height();
        if (area > bestArea) {
            bestArea = area;
            best = &screen;
        }
    }
    return best;
}

QPoint keptOn(const QRect &window, const QRect &screen)
{
    const auto clampAxis = [](int pos, int length, int start, int available) {
        // Also keeps the clamp valid, as its upper bound would otherwise fall below the lower. On
        // an axis of 1920 from 0, a length of 1200 turns position 1000 into 720 and -50 into 0.
        if (length >= available)
            return start;
        return std::clamp(pos, start, start + available - length);
    };
    return QPoint(clampAxis(window.x(), window.width(), screen.x(), screen.width()),
                  clampAxis(window.y(), window.height(), screen.y(), screen.height()));
}
} // namespace

QPoint centredOn(const QRect &screen, const QSizeF &size)
{
    // A window larger than the display keeps its top-left corner, with our own title bar, on it.
    return QPoint(std::max(screen.x(), screen.x() + (screen.width() - qRound(size.width())) / 2),
                  std::max(screen.y(), screen.y() + (screen.height() - qRound(size.height())) / 2));
}

QString writeOpenerPosition(const QPoint &position)
{
    return QStringLiteral("%1,%2").arg(position.x()).arg(position.y());
}

std::optional<QPoint> readOpenerPosition(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 2)
        return std::nullopt;
    bool okX = false, okY = false;
    const int x = parts[0].trimmed().toInt(&okX);
    const int y = parts[1].trimmed().toInt(&okY);
    if (!okX || !okY)
        return std::nullopt;
    return QPoint(x, y);
}

namespace {
// Down and right of the opener, or up and left when the display has no room there.
QRect asideFrom(const QRect &window, const QPoint &opener, const QRect &screen)
{
    if (window.topLeft() != opener)
        return window;
    // Clamping can push the window straight back onto the opener. With an offset of 30, a 1200x800
    // window at 720,280 on a 1920x1080 display has no room down and right, so the second step puts
    // it at 690,250. If it fills the display, both steps fail and it stays put.
    for (const int step : {kNewWindowOffset, -kNewWindowOffset}) {
        const QPoint moved = keptOn(window.translated(step, step), screen);
        if (moved != opener)
            return QRect(moved, window.size());
    }
    return window;
}
} // namespace

QRect restoredWindowRect(const StoredWindowGeometry &geometry, const QList<QRect> &availableScreens, const QRect &fallbackScreen,
                         const std::optional<QPoint> &opener)
{
    QSize size = QSizeF(geometry.width, geometry.height).toSize();
    const auto stored = geometry.position();
    const QRect *screen = nullptr;
    if (stored)
        screen = screenOverlappedMost(QRect(QPoint(qRound(stored->x()), qRound(stored->y())), size), availableScreens);
    const QRect target = screen ? *screen : fallbackScreen;
    // Without a usable display the stored place is returned unclamped, or the origin if there is
    // none, and the opener is not considered.
    if (target.isEmpty())
        return stored ? QRect(stored->toPoint(), size) : QRect(QPoint(), size);
    // A size kept from a larger display would put our own title bar and controls out of reach.
    const QSize minimum(int(StoredWindowGeometry::kMinimumWidth), int(StoredWindowGeometry::kMinimumHeight));
    // The minimum is applied last and so wins on a display smaller than it. A stored 2560x1440
    // becomes 1920x1080 on a display of that size.
    size = size.boundedTo(target.size()).expandedTo(minimum);
    // screen is set only when stored holds a value, which is why stored can be dereferenced in
    // this branch.
    const QRect placed = screen ? QRect(keptOn(QRect(QPoint(qRound(stored->x()), qRound(stored->y())), size), target), size)
                                : QRect(centredOn(target, size), size);
    return opener ? asideFrom(placed, *opener, target) : placed;
}
