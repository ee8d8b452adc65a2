// Where the dock draws what it shows: the time axis's length, each item's box on the track, the
// ruler's ticks and their time texts. Pure arithmetic over the records and a TimelineGeometry, so
// the view and its tests read the same numbers.
#pragma once

#include "engine_types_semantic_media.h"
#include "timeline_geometry.h"

#include <QList>
#include <QRectF>
#include <QString>

namespace SemanticTimelineLayout {

inline constexpr double kLabelColumnWidth = 84;
inline constexpr double kToolbarHeight = 38;
inline constexpr double kRulerHeight = 46;
inline constexpr int kRulerDivisions = 8;

qint64 eventStartUs(const TemporalEvent &event);
qint64 eventEndUs(const TemporalEvent &event);
// The axis: at least 1 µs, and long enough for the player's media and every event and clip.
qint64 visibleDurationUs(qint64 playerDurationUs, const QList<TemporalEventAggregate> &events,
                         const QList<TemporalSelection> &clips);
// The track is what the label column leaves, never below 0.
double trackWidth(double availableWidth);

// Boxes in track coordinates (x from the track's left edge, y from its top).
QRectF eventBox(const TimelineGeometry &geometry, const TemporalEvent &event);
QRectF clipBox(const TimelineGeometry &geometry, const TemporalSelection &clip);
QRectF landmarkBox(double x);
QRectF intervalDragBox(double startX, double endX);

QString eventLabel(const TemporalEvent &event);
QString clipText(const TemporalSelection &clip);
QString landmarkTooltip(const TemporalLandmark &landmark);

// "M:SS", whole minutes and the remaining whole seconds: 75.5 s is "1:15", 3,725 s "62:05".
QString rulerTimeText(qint64 us);

struct RulerTick {
    double x = 0;
    QString label;
    bool operator==(const RulerTick &) const = default;
};
// Nine ticks from 0 to the width; none when the width is 0 or the duration below 1.
QList<RulerTick> rulerTicks(const TimelineGeometry &geometry);
// A label's left edge: centred on its tick, kept within [2, width − labelWidth − 2], else 2.
double rulerLabelLeft(double tickX, double labelWidth, double width);

} // namespace SemanticTimelineLayout
