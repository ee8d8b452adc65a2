/*
 * Turns positions, sizes and pointer places into plain results, with no state kept between calls.
 * Index moves come back as small values that the caller carries out: a step names the next index,
 * and a jump plan then says whether that index is already loaded. The remaining functions do the
 * page's geometry, zoom and time text.
 */
#include "presentation_rules.h"

#include <algorithm>
#include <cmath>

namespace PresentationRules {

qint64 totalOf(std::optional<qint64> totalCount, qint64 loadedCount)
{
    return totalCount.value_or(loadedCount);
}

JumpPlan planJump(qint64 index, qint64 windowStart, qint64 loadedCount, qint64 total)
{
    if (index < 0 || index >= total)
        return {};
    if (index >= windowStart && index < windowStart + loadedCount)
        return {JumpPlan::Kind::inWindow, index - windowStart, 0};
    // Index 12 asks for a page from 7; index 3 would give -2 and is clamped to 0.
    return {JumpPlan::Kind::page, -1, std::clamp<qint64>(index - 5, 0, total - 1)};
}

Step nextStep(qint64 current, qint64 total, bool repeat, bool sliding)
{
    if (current + 1 < total)
        return {Step::Kind::jump, current + 1};
    // Repeat wins over the slideshow's stop, so a slideshow ends itself here only with repeat off.
    if (repeat)
        return total > 0 ? Step{Step::Kind::jump, 0} : Step{};
    return sliding ? Step{Step::Kind::stopSlideshow, 0} : Step{};
}

Step previousStep(qint64 current, qint64 total, bool repeat)
{
    if (current >= 1)
        return {Step::Kind::jump, current - 1};
    if (current == 0 && repeat && total > 0)
        return {Step::Kind::jump, total - 1};
    return {};
}

double topZone(double height)
{
    return std::min(height / 5, 160.0);
}

double bottomZone(double height)
{
    return std::min(height / 3.5, 220.0);
}

bool pointerShowsChrome(double y, double height)
{
    // The negated test also turns away a NaN height.
    if (!(height > 0) || y < 0 || y > height)
        return false;
    return y < topZone(height) || y > height - bottomZone(height);
}

double filmstripOffset(qint64 position, double width, double maxExtent)
{
    // Position 10 in a width of 1000 gives 1100 - 500 + 55 = 655.
    return std::clamp(position * kFilmstripSlot - width / 2 + kFilmstripSlot / 2, 0.0, std::max(0.0, maxExtent));
}

QSizeF fittedSize(QSizeF screen, int width, int height)
{
    const double ratio = width > 0 && height >= 1 ? double(width) / height : 1.0;
    if (!(screen.height() > 0))
        return {};
    if (ratio > screen.width() / screen.height())
        return {screen.width(), screen.width() / ratio};
    return {screen.height() * ratio, screen.height()};
}

double wheelScale(double scale, double angleDeltaY)
{
    // A delta of -100 multiplies the scale by 1.2; above 500 the factor turns negative and the
    // clamp gives 0.05.
    return std::clamp(scale * (1 - angleDeltaY / 500), 0.05, 20.0);
}

QString durationText(double seconds)
{
    // Zero, negative and NaN input count as 0; 3725 gives 1:02:05.
    const qint64 whole = seconds > 0 ? qint64(std::floor(seconds)) : 0;
    const QString ms = QStringLiteral("%1:%2").arg((whole / 60) % 60, 2, 10, QLatin1Char('0')).arg(whole % 60, 2, 10, QLatin1Char('0'));
    return whole >= 3600 ? QStringLiteral("%1:%2").arg(whole / 3600).arg(ms) : ms;
}

} // namespace PresentationRules
