/*
 * Turns an event with its landmarks into finished display strings. fromAggregate() formats the
 * title, times and names once and copies what the rows need; semanticsRows() and landmarkRows()
 * then assemble label and value pairs from those fields. An optional that stays unset means its
 * row is left out. The event kind is not kept here, so semanticsRows() takes the event again,
 * which must be the one the presentation was built from.
 */
#include "event_inspector_presentation.h"

#include "features/semantic_media/timeline/semantic_timeline_layout.h"

#include <algorithm>

QString inspectorTimestampText(qint64 us)
{
    // Integer division drops what is below a millisecond. 3,725,004,900 us becomes 3,725,004 ms:
    // 62 minutes, 3725 % 60 = 5 seconds and 4 ms, shown as "62:05.004".
    const qint64 ms = std::max<qint64>(0, us) / 1000;
    return QStringLiteral("%1:%2.%3")
        .arg(ms / 60000)
        .arg((ms / 1000) % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

QString semanticAuthorityName(SemanticAuthority authority)
{
    // There is no default branch: inferred, and a value outside the enumerators, leaves the switch
    // and gets the name returned below it.
    switch (authority) {
    case SemanticAuthority::manual:
        return QStringLiteral("manual");
    case SemanticAuthority::confirmed:
        return QStringLiteral("confirmed");
    case SemanticAuthority::inferred:
        break;
    }
    return QStringLiteral("inferred");
}

QString semanticOriginName(SemanticProvenanceOrigin origin)
{
    // Built the same way: user and unlisted values fall through to the last return.
    switch (origin) {
    case SemanticProvenanceOrigin::core:
        return QStringLiteral("core");
    case SemanticProvenanceOrigin::automation:
        return QStringLiteral("automation");
    case SemanticProvenanceOrigin::capability:
        return QStringLiteral("capability");
    case SemanticProvenanceOrigin::user:
        break;
    }
    return QStringLiteral("user");
}

EventInspectorPresentation EventInspectorPresentation::fromAggregate(const TemporalEventAggregate &aggregate)
{
    const TemporalEvent &e = aggregate.event;
    EventInspectorPresentation p;
    p.title = SemanticTimelineLayout::eventLabel(e);
    const qint64 start = SemanticTimelineLayout::eventStartUs(e);
    const qint64 end = SemanticTimelineLayout::eventEndUs(e);
    if (e.extent.is<TemporalExtent_Point>()) {
        p.subtitle = QStringLiteral("Point Event");
        p.timingRows = {{QStringLiteral("Timestamp"), inspectorTimestampText(start)}};
    } else {
        p.subtitle = QStringLiteral("Interval Event");
        // An end before the start gives a duration of 0, while both times still show as stored.
        p.timingRows = {{QStringLiteral("Start"), inspectorTimestampText(start)},
                        {QStringLiteral("End"), inspectorTimestampText(end)},
                        {QStringLiteral("Duration"), inspectorTimestampText(std::max<qint64>(0, end - start))}};
    }
    p.authority = semanticAuthorityName(e.authority);
    p.origin = semanticOriginName(e.provenance.origin);
    p.parentEvent = e.parentEventId;
    // An id that matches none of the aggregate's landmarks leaves preferredSync unset, so
    // semanticsRows() shows no such row.
    if (e.preferredSyncLandmarkId) {
        for (const auto &l : aggregate.landmarks)
            if (l.id == *e.preferredSyncLandmarkId)
                p.preferredSync = l.role + QStringLiteral(" · ") + inspectorTimestampText(l.timestampUs);
    }
    p.landmarks = aggregate.landmarks;
    p.provider = e.provenance.provider;
    p.capability = e.provenance.capability;
    return p;
}

QList<InspectorRow> EventInspectorPresentation::semanticsRows(const TemporalEvent &event) const
{
    QList<InspectorRow> rows{{QStringLiteral("Event kind"), event.kind},
                             {QStringLiteral("Authority"), authority},
                             {QStringLiteral("Origin"), origin}};
    if (parentEvent)
        rows.append({QStringLiteral("Parent Event"), *parentEvent});
    if (preferredSync)
        rows.append({QStringLiteral("Preferred sync"), *preferredSync});
    // Provider and capability may be present but empty; both cases count as absent, so no row with
    // a blank value appears.
    if (provider && !provider->isEmpty())
        rows.append({QStringLiteral("Provider"), *provider});
    if (capability && !capability->isEmpty())
        rows.append({QStringLiteral("Capability"), *capability});
    return rows;
}

QList<InspectorRow> EventInspectorPresentation::landmarkRows() const
{
    QList<InspectorRow> rows;
    for (const auto &l : landmarks) {
        const QString label = l.label.value_or(QString());
        const QString time = inspectorTimestampText(l.timestampUs);
        // Trimming decides whether the label is blank, but a label that is shown keeps its own
        // spaces.
        rows.append({l.role, label.trimmed().isEmpty() ? time : label + QStringLiteral(" · ") + time});
    }
    return rows;
}
