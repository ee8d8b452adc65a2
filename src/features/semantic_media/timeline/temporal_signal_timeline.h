// Analysis signals made ready for drawing on the time line: each stretch of samples reduced to its
// minimum and maximum (about two a pixel), values scaled into the row, the signals to show and
// their labels.
#pragma once

#include "engine_types_semantic_media.h"
#include "timeline_geometry.h"

#include <QList>
#include <QString>

#include <optional>

double temporalSignalSampleX(const TimelineGeometry &geometry, const TemporalSignalSample &sample);
// At most 2 + 2 × buckets samples in time order, the first and the last always among them.
QList<TemporalSignalSample> decimateTemporalSignalSamples(const QList<TemporalSignalSample> &samples, double width);
QList<QString> reconcileVisibleTemporalSignalIds(const QList<TemporalSignal> &signalList, const QList<QString> &visibleIds);
QString temporalSignalDisplayLabel(const TemporalSignal &signal);

// The value range of the samples drawn; taken over the whole list, so a curve's scale does not
// change with the width.
struct VisibleSignalRange {
    double minValue = 0;
    double maxValue = 0;

    static std::optional<VisibleSignalRange> fromSamples(const QList<TemporalSignalSample> &samples);
    // 0.5 for a flat range, else the value's place in it, within [0, 1].
    double normalize(double value) const;
    bool operator==(const VisibleSignalRange &) const = default;
};
