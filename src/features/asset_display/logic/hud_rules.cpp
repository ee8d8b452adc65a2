/*
 * Holds the arithmetic behind the viewer's bar: sizes, jumps, filmstrip position, speed, volume
 * and labels. The functions share no state, so each result depends only on its arguments.
 */
#include "hud_rules.h"

#include <algorithm>
#include <cmath>

HudMetrics hudMetricsFor(double windowWidth)
{
    HudMetrics m;
    m.contentWidth = std::clamp(windowWidth - 64, 320.0, 700.0);
    m.compact = windowWidth < 800;
    m.narrow = windowWidth < 650;
    // Below 650 both flags are true, so narrow has to be tested first: 600 gives gap 4, 700 gives
    // 6.
    m.gap = m.narrow ? 4 : (m.compact ? 6 : 12);
    m.iconSize = m.narrow ? 18 : (m.compact ? 20 : 22);
    return m;
}

std::optional<int> typedJumpIndex(const QString &text, int totalCount)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    // Typed numbers count from 1: with 10 items "3" gives index 2, while "0" and "11" give none.
    if (!ok || n - 1 < 0 || n - 1 >= totalCount)
        return std::nullopt;
    return n - 1;
}

HudJump hudJumpFor(int index, int totalCount, int windowStart, int loaded)
{
    if (index < 0 || index >= totalCount)
        return {};
    // With 100 items loaded from 200, index 250 is place 50 in the window and index 300 needs a
    // page load.
    if (index >= windowStart && index < windowStart + loaded)
        return {HudJump::Kind::inWindow, index - windowStart};
    return {HudJump::Kind::loadPage, -1};
}

double filmstripOffset(int currentIndex, double visibleWidth, double maxExtent)
{
    // Index 10 in a width of 800 gives 880 - 400 + 40 = 520, then limited to the scrollable
    // extent.
    const double offset = currentIndex * 88.0 - visibleWidth / 2 + 40;
    return std::clamp(offset, 0.0, std::max(0.0, maxExtent));
}

double nextPlaybackSpeed(double speed)
{
    return speed >= 2.0 ? 0.5 : speed + 0.5;
}

double volumeAfterWheel(double volume, double angleDeltaY)
{
    return std::clamp(volume - angleDeltaY / 10.0, 0.0, 100.0);
}

double volumeAfterIconTap(double volume)
{
    return volume > 0 ? 0.0 : 100.0;
}

QString speedLabel(double speed)
{
    return QString::number(speed, 'f', 1) + u'x';
}

QString formatMediaTime(double seconds)
{
    // Fractions are dropped and negative times count as 0: 3725.9 gives 1 hour, 62 - 60 = 2
    // minutes and 5 seconds, "1:02:05".
    const qint64 whole = std::max<qint64>(0, qint64(std::floor(seconds)));
    const qint64 hours = whole / 3600;
    const qint64 minutes = whole / 60 - 60 * hours;
    const qint64 secs = whole - 60 * (whole / 60);
    const QString mm = QStringLiteral("%1").arg(minutes, 2, 10, QLatin1Char('0'));
    const QString ss = QStringLiteral("%1").arg(secs, 2, 10, QLatin1Char('0'));
    return hours == 0 ? mm + u':' + ss : QString::number(hours) + u':' + mm + u':' + ss;
}

QString pdfPageText(int currentPage, int pageCount)
{
    return QString::number(currentPage) + QStringLiteral(" / ") + (pageCount < 1 ? QStringLiteral("?") : QString::number(pageCount));
}
