// The time line's one horizontal axis: microseconds from 0 to `durationUs` spread over `width`
// pixels (the drawable width, the label column left out).
#pragma once

#include <QtGlobal>

class TimelineGeometry {
public:
    TimelineGeometry(qint64 durationUs, double width) : m_durationUs(durationUs), m_width(width) {}

    qint64 durationUs() const { return m_durationUs; }
    double width() const { return m_width; }

    qint64 clampMicroseconds(qint64 us) const;
    double microsecondsToX(qint64 us) const;
    // Rounded to the nearest microsecond, halves away from zero.
    qint64 xToMicroseconds(double x) const;
    double clampX(double x) const;

    bool operator==(const TimelineGeometry &) const = default;

private:
    qint64 m_durationUs;
    double m_width;
};
