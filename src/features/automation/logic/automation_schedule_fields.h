// The three fields of a schedule trigger's editor, read from its draft and written back: the
// interval in the largest unit that divides it, the anchor as UTC text, the misfire policy.
#pragma once

#include "engine_types_automations.h"

#include <QDateTime>
#include <QString>
#include <optional>

struct ScheduleFields {
    QString interval;   // a whole number of `unit`
    QString unit;       // "minutes", "hours" or "days"
    QString anchor;     // ISO 8601, UTC, to the millisecond
    QString misfire;    // "skip" or "run_once"
    bool operator==(const ScheduleFields &) const = default;
};

// A missing or non-integer interval reads as 60 minutes, a missing anchor as `now`.
ScheduleFields scheduleFieldsOf(const AutomationTriggerDraft &draft, const QDateTime &now);

// The draft the fields stand for: its id, key and availability kept, the three values in order,
// no stored trigger. An interval that is no whole number is 0; an anchor that is no date and time
// is 0 (a text without a zone is local time); no misfire: the draft's own, else "skip".
AutomationTriggerDraft scheduleDraftFrom(const AutomationTriggerDraft &draft, const QString &interval, const QString &unit,
                                         const QString &anchor, std::optional<QString> misfire = std::nullopt);
