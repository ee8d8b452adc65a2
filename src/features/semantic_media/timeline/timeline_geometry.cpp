/*
 * Converts linearly both ways, clamping input to the axis first: with 10 s over 1000 px, 2.5 s is
 * x 250 and back. A width or duration of 0 or less gives 0 instead of a division by zero.
 */
#include "timeline_geometry.h"

#include <algorithm>
#include <cmath>

qint64 TimelineGeometry::clampMicroseconds(qint64 us) const
{
    return std::clamp<qint64>(us, 0, std::max<qint64>(0, m_durationUs));
}

double TimelineGeometry::microsecondsToX(qint64 us) const
{
    if (m_width <= 0 || m_durationUs <= 0)
        return 0;
    return double(clampMicroseconds(us)) / double(m_durationUs) * m_width;
}

qint64 TimelineGeometry::xToMicroseconds(double x) const
{
    if (m_width <= 0 || m_durationUs <= 0)
        return 0;
    return qint64(std::llround(clampX(x) / m_width * double(m_durationUs)));
}

double TimelineGeometry::clampX(double x) const
{
    return std::clamp(x, 0.0, std::max(0.0, m_width));
}
