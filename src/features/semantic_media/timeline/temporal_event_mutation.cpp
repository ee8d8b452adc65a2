/*
 * Converts between what the user enters and the records sent to the engine. Text and drag
 * positions become whole microseconds here, and input that cannot be read as a time yields no
 * value instead of a guess. The builders then copy an extent and a label into a request, and the
 * aggregate helper returns a changed copy, leaving its input as it was.
 */
#include "temporal_event_mutation.h"

#include <algorithm>
#include <charconv>
#include <cmath>

QString microsecondsToSecondsText(qint64 microseconds)
{
    return QString::number(double(microseconds) / 1'000'000.0, 'f', 3);
}

std::optional<qint64> secondsTextToMicroseconds(const QString &text)
{
    const QByteArray bytes = text.trimmed().toUtf8();
    if (bytes.isEmpty())
        return std::nullopt;
    double seconds = 0;
    const char *end = bytes.constData() + bytes.size();
    // from_chars ignores the locale, as QString::number does above, so written texts read back. It
    // stops at the first character it cannot use, hence the ptr check that rejects "1.5s"; it also
    // accepts "inf" and "nan", hence isfinite.
    const auto [ptr, ec] = std::from_chars(bytes.constData(), end, seconds);
    if (ec != std::errc() || ptr != end || !std::isfinite(seconds) || seconds < 0)
        return std::nullopt;
    const double us = seconds * 1'000'000.0;
    // Past what 64 bits hold the rounding itself would be undefined.
    if (us >= 9.2e18)
        return std::nullopt;
    return qint64(std::llround(us));
}

qint64 clampPlayheadMicroseconds(qint64 position, qint64 duration)
{
    // Without a known duration there is no upper limit, only the floor at 0.
    if (duration < 1)
        return std::max<qint64>(position, 0);
    return std::clamp<qint64>(position, 0, duration);
}

TimelineIntervalDraft normalizeIntervalDrag(const TimelineGeometry &geometry, qint64 bound, double startX, double endX)
{
    // The bound is cut to the axis first. With 10 s over 1000 px and a bound of 8 s, a drag from x
    // 900 to 300 gives 9 s, cut to 8 s, and 3 s: the draft is 3 to 8 s.
    const qint64 limit = std::clamp<qint64>(bound, 0, std::max<qint64>(0, geometry.durationUs()));
    const qint64 a = std::clamp<qint64>(geometry.xToMicroseconds(startX), 0, limit);
    const qint64 b = std::clamp<qint64>(geometry.xToMicroseconds(endX), 0, limit);
    return TimelineIntervalDraft{std::min(a, b), std::max(a, b)};
}

SemanticProvenance userProvenance()
{
    SemanticProvenance p;
    p.origin = SemanticProvenanceOrigin::user;
    return p;
}

NewTemporalEventBundle buildManualEventBundle(const QString &assetId, const TemporalExtent &extent, const QString &label)
{
    NewTemporalEventBundle bundle;
    bundle.event.assetId = assetId;
    bundle.event.extent = extent;
    bundle.event.kind = QStringLiteral("event");
    bundle.event.label = label.trimmed();
    bundle.event.authority = SemanticAuthority::manual;
    bundle.event.provenance = userProvenance();
    return bundle;
}

// Only the extent and the label come from the edit; the rest is carried over from the event, so
// its authority and provenance survive.
TemporalEventUpdate buildEventUpdate(const TemporalEvent &event, const TemporalExtent &extent, const QString &label)
{
    TemporalEventUpdate update;
    update.id = event.id;
    update.extent = extent;
    update.kind = event.kind;
    update.label = label.trimmed();
    update.confidence = event.confidence;
    update.authority = event.authority;
    update.provenance = event.provenance;
    return update;
}

TemporalEventAggregate replaceAggregateEvent(const TemporalEventAggregate &aggregate, const TemporalEvent &event)
{
    TemporalEventAggregate out = aggregate;
    out.event = event;
    return out;
}

bool isPreferredSyncLandmark(const TemporalEvent &event, const TemporalLandmark &landmark)
{
    return event.preferredSyncLandmarkId && *event.preferredSyncLandmarkId == landmark.id;
}
