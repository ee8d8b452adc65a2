// What the event inspector shows of one event and its landmarks, built from the aggregate
// alone: title, kind of extent, timing, semantics and landmark rows. English only.
#pragma once

#include "engine_types_semantic_media.h"

#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

struct InspectorRow {
    Q_GADGET
    QML_VALUE_TYPE(inspectorRow)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString value MEMBER value)
public:
    QString label;
    QString value;
    bool operator==(const InspectorRow &) const = default;
};

// "M:SS.mmm": whole minutes (never rolled into hours), seconds and milliseconds; a negative time is 0.
QString inspectorTimestampText(qint64 us);
QString semanticAuthorityName(SemanticAuthority authority);
QString semanticOriginName(SemanticProvenanceOrigin origin);

struct EventInspectorPresentation {
    QString title;
    QString subtitle;
    QList<InspectorRow> timingRows;
    QString authority;
    QString origin;
    std::optional<QString> parentEvent;
    std::optional<QString> preferredSync;
    QList<TemporalLandmark> landmarks;
    std::optional<QString> provider;
    std::optional<QString> capability;

    static EventInspectorPresentation fromAggregate(const TemporalEventAggregate &aggregate);

    // "Event kind", "Authority", "Origin", then the parent, preferred sync, provider and
    // capability rows that have a value.
    QList<InspectorRow> semanticsRows(const TemporalEvent &event) const;
    // The role, and the label (when not blank) with the time: "Peak · 0:42.120".
    QList<InspectorRow> landmarkRows() const;
};
