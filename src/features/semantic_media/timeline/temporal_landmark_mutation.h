// Landmarks on the time line: where one is drawn, the time a drag puts it at, the engine's
// requests for new and edited ones, and an aggregate patched locally.
#pragma once

#include "engine_types_semantic_media.h"
#include "timeline_geometry.h"

#include <QString>

#include <optional>

double landmarkTimelineX(const TimelineGeometry &geometry, const TemporalLandmark &landmark);
// A bound below 1 µs (the player has none yet) is the time line's own duration.
qint64 landmarkTimestampFromX(const TimelineGeometry &geometry, qint64 bound, double x);

// Role and label trimmed; a label that trims to nothing is sent absent.
NewTemporalLandmark buildManualLandmark(const QString &eventId, const QString &label, const QString &role, qint32 sortOrder,
                                        qint64 timestampUs);
TemporalLandmarkUpdate buildLandmarkUpdate(const std::optional<QString> &label, const TemporalLandmark &landmark,
                                           const QString &role, qint64 timestampUs);

TemporalEventAggregate replaceLandmarkInAggregate(const TemporalEventAggregate &aggregate, const TemporalLandmark &landmark);
TemporalEventAggregate removeLandmarkFromAggregate(const TemporalEventAggregate &aggregate, const QString &landmarkId);
