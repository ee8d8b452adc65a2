#include "core/services/window_placement.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

std::optional<QPointF> StoredWindowGeometry::position() const
{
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
    return value && *value >= minimum ? *value : fallback;
}

std::optional<double> readWindowCoordinate(const std::optional<QString> &text)
{
    return parseNumber(text);
}

QString writeWindowNumber(double value)
{
    if (value == std::trunc(value) && std::abs(value) < 1e15)
        return QString::number(qint64(value)) + QStringLiteral(".0");
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

std::optional<QPoint> placeOnScreens(const QPointF &position, const QSizeF &size, const QList<QRect> &availableScreens)
{
    const QRect window(QPoint(qRound(position.x()), qRound(position.y())), size.toSize());
    const QRect *best = nullptr;
    qint64 bestArea = 0;
    for (const QRect &screen : availableScreens) {
        const QRect overlap = screen.intersected(window);
        const qint64 area = qint64(overlap.width()) * overlap.height();
        if (area > bestArea) {
            bestArea = area;
            best = &screen;
        }
    }
    if (!best)
        return std::nullopt;
    const auto clampAxis = [](int pos, int length, int start, int available) {
        if (length >= available)
            return start;
        return std::clamp(pos, start, start + available - length);
    };
    return QPoint(clampAxis(window.x(), window.width(), best->x(), best->width()),
                  clampAxis(window.y(), window.height(), best->y(), best->height()));
}

QPoint centredOn(const QRect &screen, const QSizeF &size)
{
    // A window larger than the display keeps its top-left corner, with our own title bar, on it.
    return QPoint(std::max(screen.x(), screen.x() + (screen.width() - qRound(size.width())) / 2),
                  std::max(screen.y(), screen.y() + (screen.height() - qRound(size.height())) / 2));
}
