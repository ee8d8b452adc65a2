/*
 * Turns event and clip times into boxes, ruler ticks and texts for the track. The duration comes
 * first: it goes into a TimelineGeometry, which then maps the times to x for the box and tick
 * functions. Landmark and drag boxes take an x that is already mapped. Heights and vertical
 * offsets are fixed pixels, so only the horizontal axis scales.
 */
#include "semantic_timeline_layout.h"

#include "temporal_event_mutation.h"

#include <algorithm>
#include <cmath>

namespace SemanticTimelineLayout {

// A point gives the same time here and in eventEndUs, and eventBox relies on that to tell a point
// from a stretch.
qint64 eventStartUs(const TemporalEvent &event)
{
    return event.extent.visit([](const TemporalExtent_Point &p) { return p.atUs; },
                              [](const TemporalExtent_Interval &i) { return i.startUs; });
}

qint64 eventEndUs(const TemporalEvent &event)
{
    return event.extent.visit([](const TemporalExtent_Point &p) { return p.atUs; },
                              [](const TemporalExtent_Interval &i) { return i.endUs; });
}

qint64 visibleDurationUs(qint64 playerDurationUs, const QList<TemporalEventAggregate> &events,
                         const QList<TemporalSelection> &clips)
{
    // Starting at 1 keeps the geometry's division valid with no media: player 0 and a clip ending
    // at 5,000,000 give 5,000,000.
    qint64 duration = std::max<qint64>(1, playerDurationUs);
    for (const auto &aggregate : events)
        duration = std::max(duration, eventEndUs(aggregate.event));
    for (const auto &clip : clips)
        duration = std::max(duration, clip.endUs);
    return duration;
}

double trackWidth(double availableWidth)
{
    return std::max(0.0, availableWidth - kLabelColumnWidth);
}

QRectF eventBox(const TimelineGeometry &geometry, const TemporalEvent &event)
{
    const double start = geometry.microsecondsToX(eventStartUs(event));
    const double end = geometry.microsecondsToX(eventEndUs(event));
    // Times are compared, not kinds, so an interval of zero length is drawn like a point: a 16 px
    // box centred on its x, 192 to 208 for x 200.
    if (eventStartUs(event) == eventEndUs(event))
        return QRectF(start - 8, 22, 16, 30);
    // At least 8 px wide, so a very short event can still be seen: x 200 to 205 becomes 200 to
    // 208.
    return QRectF(start, 22, std::max(8.0, end - start), 34);
}

QRectF clipBox(const TimelineGeometry &geometry, const TemporalSelection &clip)
{
    const double start = geometry.microsecondsToX(clip.startUs);
    const double end = geometry.microsecondsToX(clip.endUs);
    return QRectF(start, 66, std::max(8.0, end - start), 28);
}

QRectF landmarkBox(double x)
{
    return QRectF(x - 7, 5, 14, 20);
}

QRectF intervalDragBox(double startX, double endX)
{
    // A drag may run leftwards: 300 to 120 gives left 120 and width 180.
    return QRectF(std::min(startX, endX), 18, std::max(2.0, std::abs(endX - startX)), 42);
}

QString eventLabel(const TemporalEvent &event)
{
    const QString label = event.label.value_or(QString()).trimmed();
    return label.isEmpty() ? event.kind : label;
}

QString clipText(const TemporalSelection &clip)
{
    return QStringLiteral("Clip %1-%2 s").arg(microsecondsToSecondsText(clip.startUs), microsecondsToSecondsText(clip.endUs));
}

QString landmarkTooltip(const TemporalLandmark &landmark)
{
    const QString label = landmark.label.value_or(QString());
    if (label.trimmed().isEmpty())
        return landmark.role;
    return landmark.role + QStringLiteral(" · ") + label;
}

QString rulerTimeText(qint64 us)
{
    const qint64 seconds = std::max<qint64>(0, us) / 1'000'000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QList<RulerTick> rulerTicks(const TimelineGeometry &geometry)
{
    QList<RulerTick> ticks;
    if (geometry.width() <= 0 || geometry.durationUs() < 1)
        return ticks;
    for (int i = 0; i <= kRulerDivisions; ++i) {
        const double fraction = double(i) / kRulerDivisions;
        // With 60 s over 800 px, tick 3 sits at x 300 and stands for 22.5 s, labelled "0:22"
        // because the text drops the fraction.
        ticks.append({geometry.width() * fraction, rulerTimeText(std::llround(fraction * double(geometry.durationUs())))});
    }
    return ticks;
}

double rulerLabelLeft(double tickX, double labelWidth, double width)
{
    const double high = width - labelWidth - 2;
    // A label too wide for the track would also hand std::clamp a low bound above its high one,
    // which is undefined.
    if (high < 2)
        return 2;
    return std::clamp(tickX - labelWidth / 2, 2.0, high);
}

} // namespace SemanticTimelineLayout
