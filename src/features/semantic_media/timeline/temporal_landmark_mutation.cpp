/*
 * Maps landmarks to and from the axis and builds their requests and local patches. Both builders
 * pass labels through one helper, so blank text is treated alike for new and edited landmarks. The
 * aggregate functions match by id and work on a copy; an id that is not found gives back an equal
 * aggregate.
 */
#include "temporal_landmark_mutation.h"

#include "temporal_event_mutation.h"

#include <algorithm>

namespace {

std::optional<QString> trimmedOrAbsent(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

} // namespace

double landmarkTimelineX(const TimelineGeometry &geometry, const TemporalLandmark &landmark)
{
    return geometry.microsecondsToX(landmark.timestampUs);
}

qint64 landmarkTimestampFromX(const TimelineGeometry &geometry, qint64 bound, double x)
{
    // With 10 s over 1000 px, x 900 is 9 s: a bound of 8 s pulls it back to 8 s, while a bound of
    // 0 leaves 9 s.
    const qint64 limit = bound < 1 ? geometry.durationUs() : bound;
    return std::clamp<qint64>(geometry.xToMicroseconds(x), 0, std::max<qint64>(0, limit));
}

NewTemporalLandmark buildManualLandmark(const QString &eventId, const QString &label, const QString &role, qint32 sortOrder,
                                        qint64 timestampUs)
{
    NewTemporalLandmark landmark;
    landmark.eventId = eventId;
    landmark.timestampUs = timestampUs;
    landmark.role = role.trimmed();
    landmark.label = trimmedOrAbsent(label);
    landmark.sortOrder = sortOrder;
    landmark.provenance = userProvenance();
    return landmark;
}

// Sort order and provenance stay those of the stored landmark; moving it in time does not renumber
// it.
TemporalLandmarkUpdate buildLandmarkUpdate(const std::optional<QString> &label, const TemporalLandmark &landmark,
                                           const QString &role, qint64 timestampUs)
{
    TemporalLandmarkUpdate update;
    update.id = landmark.id;
    update.timestampUs = timestampUs;
    update.role = role.trimmed();
    update.label = trimmedOrAbsent(label);
    update.sortOrder = landmark.sortOrder;
    update.provenance = landmark.provenance;
    return update;
}

TemporalEventAggregate replaceLandmarkInAggregate(const TemporalEventAggregate &aggregate, const TemporalLandmark &landmark)
{
    TemporalEventAggregate out = aggregate;
    // The landmark is replaced in place and the list is not sorted again, so one moved past its
    // neighbour keeps its old position in the list.
    for (auto &l : out.landmarks)
        if (l.id == landmark.id)
            l = landmark;
    return out;
}

TemporalEventAggregate removeLandmarkFromAggregate(const TemporalEventAggregate &aggregate, const QString &landmarkId)
{
    TemporalEventAggregate out = aggregate;
    out.landmarks.removeIf([&](const TemporalLandmark &l) { return l.id == landmarkId; });
    return out;
}
