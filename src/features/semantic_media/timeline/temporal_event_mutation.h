// How what a user types or drags on the time line becomes a change of a temporal event: seconds
// as text and back, playhead and drag positions kept inside the media, the engine's requests for
// new and edited events, and an aggregate patched locally while the providers reload.
#pragma once

#include "engine_types_semantic_media.h"
#include "timeline_geometry.h"

#include <QString>

#include <optional>

// Exactly three decimals: 1,234,567 µs is "1.235".
QString microsecondsToSecondsText(qint64 microseconds);
// A decimal number of seconds (exponents allowed, a decimal comma not), trimmed; none for
// anything else, a negative, infinite or too large number.
std::optional<qint64> secondsTextToMicroseconds(const QString &text);

qint64 clampPlayheadMicroseconds(qint64 position, qint64 duration);

// The interval a drag on the time line spans, its start never after its end.
struct TimelineIntervalDraft {
    qint64 startUs = 0;
    qint64 endUs = 0;
    TemporalExtent extent() const { return TemporalExtent::interval(startUs, endUs); }
    bool operator==(const TimelineIntervalDraft &) const = default;
};

TimelineIntervalDraft normalizeIntervalDrag(const TimelineGeometry &geometry, qint64 bound, double startX, double endX);

NewTemporalEventBundle buildManualEventBundle(const QString &assetId, const TemporalExtent &extent, const QString &label);
TemporalEventUpdate buildEventUpdate(const TemporalEvent &event, const TemporalExtent &extent, const QString &label);

TemporalEventAggregate replaceAggregateEvent(const TemporalEventAggregate &aggregate, const TemporalEvent &event);
bool isPreferredSyncLandmark(const TemporalEvent &event, const TemporalLandmark &landmark);

// Authority manual and origin user, the client's own records.
SemanticProvenance userProvenance();
