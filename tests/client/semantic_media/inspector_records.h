// What the inspectors' tests build their records from: a landmark of the event "e1", and an
// inspector's rows as "Label=value" texts.
#pragma once

#include "event_inspector_presentation.h"

#include <QStringList>

#include <optional>

inline TemporalLandmark makeLandmark(const QString &id, const QString &role, std::optional<QString> label, qint64 atUs)
{
    TemporalLandmark l;
    l.id = id;
    l.eventId = QStringLiteral("e1");
    l.role = role;
    l.label = std::move(label);
    l.timestampUs = atUs;
    return l;
}

inline QStringList rowTexts(const QList<InspectorRow> &rows)
{
    QStringList out;
    for (const auto &r : rows)
        out << r.label + QStringLiteral("=") + r.value;
    return out;
}
