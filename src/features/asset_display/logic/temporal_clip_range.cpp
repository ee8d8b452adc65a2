/*
 * Formats clip times for the badge and decides from a reported position whether playback must
 * return to the clip's start.
 */
#include "temporal_clip_range.h"

#include <cmath>

QString clipTimeText(qint64 microseconds)
{
    const qint64 seconds = microseconds > 0 ? microseconds / 1000000 : 0;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString TemporalClipRange::badgeText() const
{
    const QString range = clipTimeText(startUs) + u'-' + clipTimeText(endUs);
    const QString name = label.trimmed();
    return name.isEmpty() ? range : name + QStringLiteral(" - ") + range;
}

std::optional<double> TemporalClipRange::seekFor(double positionSeconds) const
{
    if (!isValid())
        return std::nullopt;
    const qint64 position = qint64(std::llround(positionSeconds * 1e6));
    // With a start at 10 s, a report of 9.8 s is left alone, so a seek that lands slightly early
    // does not cause another; 9.7 s seeks to 10.
    if (position + 250000 < startUs || position >= endUs)
        return double(startUs) / 1e6;
    return std::nullopt;
}
