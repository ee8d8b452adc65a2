/*
 * Holds the timeline's arithmetic: pointer to fraction, fraction to bubble place and time text,
 * and the sizes and volume steps beside them.
 */
#include "hover_video_timeline.h"

#include <algorithm>
#include <cmath>

namespace HoverTimeline {

QString formatDuration(double seconds)
{
    // NaN, infinite and negative times read as 00:00; fractions of a second are dropped, so 3725.9
    // gives 1:02:05.
    const qint64 total = std::isfinite(seconds) && seconds > 0 ? qint64(std::floor(seconds)) : 0;
    const qint64 h = total / 3600;
    const qint64 m = (total / 60) % 60;
    const qint64 s = total % 60;
    const QString ms = QStringLiteral("%1:%2").arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
    return h > 0 ? QStringLiteral("%1:").arg(h) + ms : ms;
}

double progressAt(double x, double width)
{
    // Written as a negation so that a NaN width gives 0 too.
    if (!(width > 0))
        return 0;
    return std::clamp(x / width, 0.0, 1.0);
}

bool pointerMoved(double current, double next)
{
    return std::abs(current - next) >= 0.001;
}

double bubbleLeft(double fraction, double width)
{
    // A track narrower than the bubble leaves no room, which pins the bubble to the left edge.
    const double room = std::clamp(width - kBubbleWidth, 0.0, std::max(0.0, width));
    return std::clamp(fraction * width - kBubbleWidth / 2, 0.0, room);
}

double trackThickness(bool active, bool compact)
{
    if (!active)
        return 3;
    return compact ? 4 : 5;
}

double areaHeight(bool compact)
{
    return compact ? 28 : 36;
}

double wheelVolume(double volume, double deltaY)
{
    // A delta of -100 raises 50 to 60.
    return std::clamp(volume - deltaY / 10, 0.0, 100.0);
}

double toggledVolume(double volume)
{
    // Coming back from 0 gives full volume, not the earlier level.
    return volume == 0 ? 100 : 0;
}

QString timeRow(double progress, double duration)
{
    return formatDuration(duration * std::clamp(progress, 0.0, 1.0)) + QStringLiteral(" / ") + formatDuration(duration);
}

} // namespace HoverTimeline
