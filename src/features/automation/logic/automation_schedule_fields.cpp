/*
 * Turns a schedule trigger's keyed draft values into editable text and back. Both directions meet
 * on three keys: the interval in minutes, the anchor in UTC milliseconds and the misfire policy.
 * Reading splits the minutes into a number and a unit, writing multiplies them again, so 180
 * minutes becomes 3 hours and returns as 180.
 */
#include "automation_schedule_fields.h"

namespace {

// The first entry with the key wins. The pointer leads into the draft's own list, so it is good
// only while that draft lives unchanged.
const AutomationTriggerDraftValue *valueOf(const AutomationTriggerDraft &draft, const QString &key)
{
    for (const AutomationTriggerDraftValue &v : draft.values)
        if (v.key == key)
            return &v;
    return nullptr;
}

// A missing key and a value of another type both give nothing, so the caller's default covers
// either case.
std::optional<qint64> integerOf(const AutomationTriggerDraft &draft, const QString &key)
{
    if (const AutomationTriggerDraftValue *v = valueOf(draft, key))
        if (const auto *i = v->value.as<CatalogDraftValue_Integer>())
            return i->value;
    return std::nullopt;
}

std::optional<QString> textOf(const AutomationTriggerDraft &draft, const QString &key)
{
    if (const AutomationTriggerDraftValue *v = valueOf(draft, key))
        if (const auto *t = v->value.as<CatalogDraftValue_Text>())
            return t->value;
    return std::nullopt;
}

} // namespace

ScheduleFields scheduleFieldsOf(const AutomationTriggerDraft &draft, const QDateTime &now)
{
    const qint64 minutes = integerOf(draft, QStringLiteral("interval_minutes")).value_or(60);
    ScheduleFields out;
    // Days are tested first, since a multiple of 1440 also divides by 60: 2880 reads as 2 days,
    // 180 as 3 hours, 90 stays 90 minutes, and 0 reads as 0 days.
    if (minutes % 1440 == 0) {
        out.unit = QStringLiteral("days");
        out.interval = QString::number(minutes / 1440);
    } else if (minutes % 60 == 0) {
        out.unit = QStringLiteral("hours");
        out.interval = QString::number(minutes / 60);
    } else {
        out.unit = QStringLiteral("minutes");
        out.interval = QString::number(minutes);
    }
    const std::optional<qint64> anchor = integerOf(draft, QStringLiteral("anchor_utc_millis"));
    const QDateTime at = anchor ? QDateTime::fromMSecsSinceEpoch(*anchor, Qt::UTC) : now.toUTC();
    out.anchor = at.toString(Qt::ISODateWithMs);
    out.misfire = textOf(draft, QStringLiteral("misfire_policy")).value_or(QStringLiteral("skip"));
    return out;
}

AutomationTriggerDraft scheduleDraftFrom(const AutomationTriggerDraft &draft, const QString &interval, const QString &unit,
                                         const QString &anchor, std::optional<QString> misfire)
{
    bool ok = false;
    qint64 count = interval.trimmed().toLongLong(&ok);
    if (!ok)
        count = 0;
    // A unit other than days or hours counts as minutes.
    const qint64 factor = unit == QLatin1String("days") ? 1440 : unit == QLatin1String("hours") ? 60 : 1;
    const QDateTime at = QDateTime::fromString(anchor.trimmed(), Qt::ISODateWithMs);
    const qint64 anchorMillis = at.isValid() ? at.toMSecsSinceEpoch() : 0;
    const QString policy = misfire ? *misfire : textOf(draft, QStringLiteral("misfire_policy")).value_or(QStringLiteral("skip"));

    AutomationTriggerDraft out;
    out.draftId = draft.draftId;
    out.triggerKey = draft.triggerKey;
    out.supported = draft.supported;
    // The list is built anew, so a value under any other key is not carried over from the old
    // draft.
    out.values = {{QStringLiteral("interval_minutes"), CatalogDraftValue::integer(count * factor)},
                  {QStringLiteral("anchor_utc_millis"), CatalogDraftValue::integer(anchorMillis)},
                  {QStringLiteral("misfire_policy"), CatalogDraftValue::text(policy)}};
    return out;
}
