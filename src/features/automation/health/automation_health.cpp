/*
 * Turns the engine's JSON answers about an automation rule into typed values, and those values
 * into the texts and action codes the health panel shows. A response body first goes through the
 * envelope check, which ties it to the library and rule asked for; the inner object then goes to
 * one of the fromJson decoders. Decoding is strict about types but lenient about readiness and
 * state words: a wrong type throws, while an unfamiliar word becomes the unknown value. The
 * functions in the automation namespace work on the decoded values and take their wording from the
 * localization object passed in, so they keep no state between calls.
 */
#include "automation_health.h"

#include "features/automation/logic/automation_labels.h"
#include "localization/app_localizations.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <stdexcept>

namespace {

// Decoding errors leave as std::runtime_error; the panel's load catches them and records a failed
// read, so these texts serve diagnosis and not display.
[[noreturn]] void fail(const char *why) { throw std::runtime_error(why); }

QString label(const AppLocalizations &texts, const QString &key) { return texts.select(QStringLiteral("automationHealthLabel"), key); }

// Absent, null, 0 and "true" all fail here: a flag has no default, so a missing one can't pass for
// false.
bool requiredFlag(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isBool())
        fail("A health flag is missing");
    return v.toBool();
}

qint64 requiredInteger(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    // JSON numbers arrive as doubles, so a whole number is recognised by surviving the trip
    // through qint64: 1500 comes back as 1500 and passes, 1.5 comes back as 1 and fails.
    if (!v.isDouble() || v.toDouble() != double(qint64(v.toDouble())))
        fail("A health time is missing");
    return qint64(v.toDouble());
}

QString requiredText(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isString())
        fail("A health text is missing");
    return v.toString();
}

// Absent and null both mean no value, but a value that is present must still be a whole number:
// null gives none, while "soon" throws through requiredInteger.
std::optional<qint64> optionalInteger(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    return requiredInteger(o, key);
}

// Same rule as optionalInteger: only absence or null gives none. An empty string is a value and is
// returned as one.
std::optional<QString> optionalText(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    return requiredText(o, key);
}

} // namespace

// The keys are the engine's spelling, with underscores, and must match it exactly, case included.
// A word outside the table gives unknown instead of failing, so one new readiness word doesn't
// cost the whole answer.
AutomationReadiness readinessFromRecord(const QString &text)
{
    static const QHash<QString, AutomationReadiness> known{{QStringLiteral("ready"), AutomationReadiness::ready},
                                                           {QStringLiteral("invalid"), AutomationReadiness::invalid},
                                                           {QStringLiteral("unavailable"), AutomationReadiness::unavailable},
                                                           {QStringLiteral("awaiting_permission"), AutomationReadiness::awaitingPermission},
                                                           {QStringLiteral("provider_missing"), AutomationReadiness::providerMissing}};
    return known.value(text, AutomationReadiness::unknown);
}

// Works like readinessFromRecord: "waiting_retry" gives waitingRetry, and a word outside the table
// gives unknown. A new state needs an entry here, an enumerator and a key in executionLabel.
AutomationExecutionState executionFromRecord(const QString &text)
{
    using S = AutomationExecutionState;
    static const QHash<QString, S> known{{QStringLiteral("queued"), S::queued},       {QStringLiteral("running"), S::running},
                                         {QStringLiteral("waiting_retry"), S::waitingRetry}, {QStringLiteral("succeeded"), S::succeeded},
                                         {QStringLiteral("failed"), S::failed},       {QStringLiteral("denied"), S::denied},
                                         {QStringLiteral("unavailable"), S::unavailable}, {QStringLiteral("retryable"), S::retryable},
                                         {QStringLiteral("cancelled"), S::cancelled}, {QStringLiteral("skipped"), S::skipped},
                                         {QStringLiteral("completed_with_issues"), S::completedWithIssues}};
    return known.value(text, S::unknown);
}

// A throw from any field abandons the whole object, so callers don't see a half-filled health.
AutomationHealth AutomationHealth::fromJson(const QJsonObject &data)
{
    AutomationHealth h;
    h.enabled = requiredFlag(data, "enabled");
    h.readiness = readinessFromRecord(requiredText(data, "readiness"));
    h.checkedAt = requiredInteger(data, "checked_at");
    h.nextScheduledAt = optionalInteger(data, "next_scheduled_at");
    const QJsonValue last = data.value(QStringLiteral("last_execution"));
    if (!last.isUndefined() && !last.isNull()) {
        if (!last.isObject())
            fail("The last execution is not an object");
        // The last execution is decoded only as a check: a malformed one throws and fails the
        // health answer, while a good one is dropped, since AutomationHealth has no field for it.
        AutomationHistoryEntry::fromJson(last.toObject());
    }
    return h;
}

AutomationHistoryEntry AutomationHistoryEntry::fromJson(const QJsonObject &entry)
{
    AutomationHistoryEntry e;
    e.state = executionFromRecord(requiredText(entry, "state"));
    // Kind and recorded time are read from the entry's own cursor object, not from its top level,
    // so an entry without a cursor can't be decoded.
    const QJsonValue cursor = entry.value(QStringLiteral("cursor"));
    if (!cursor.isObject())
        fail("A history entry has no cursor");
    e.kind = requiredText(cursor.toObject(), "kind");
    e.recordedAt = requiredInteger(cursor.toObject(), "recorded_at");
    e.startedAt = optionalInteger(entry, "started_at");
    e.finishedAt = optionalInteger(entry, "finished_at");
    e.actionId = optionalText(entry, "action_id");
    e.reason = optionalText(entry, "reason");
    e.dryRun = requiredFlag(entry, "dry_run");
    return e;
}

// One bad entry fails the whole page instead of being skipped, so a shown page has no silent gaps.
// The entries keep the order of the answer.
AutomationHistoryPage AutomationHistoryPage::fromJson(const QJsonObject &data)
{
    AutomationHistoryPage page;
    const QJsonValue entries = data.value(QStringLiteral("entries"));
    if (!entries.isArray())
        fail("The history has no entries");
    for (const QJsonValue &v : entries.toArray()) {
        if (!v.isObject())
            fail("A history entry is not an object");
        page.entries.append(AutomationHistoryEntry::fromJson(v.toObject()));
    }
    // Absent or null means there is no further page. An object is kept undecoded, so its inner
    // fields can change without a change here.
    const QJsonValue next = data.value(QStringLiteral("next_cursor"));
    if (next.isObject())
        page.nextCursor = next.toObject();
    else if (!next.isUndefined() && !next.isNull())
        fail("The next cursor is not an object");
    return page;
}

// Identity is checked before the data, so an answer for another library or rule reports
// "stale_library" even when its data is missing too. An absent id reads as an empty string; the
// panel refuses an empty library id and doesn't read without a rule id, so an absent id doesn't
// match there.
QJsonObject automationEnvelopeData(const QByteArray &body, const QString &libraryId, const QString &ruleId)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        fail("The health answer is not an object");
    const QJsonObject o = doc.object();
    if (o.value(QStringLiteral("library_id")).toString() != libraryId || o.value(QStringLiteral("rule_id")).toString() != ruleId)
        fail("stale_library");
    if (!o.value(QStringLiteral("data")).isObject())
        fail("The health answer has no data");
    return o.value(QStringLiteral("data")).toObject();
}

namespace automation {

QString readinessMessage(const AppLocalizations &texts, AutomationReadiness readiness, bool enabled)
{
    using R = AutomationReadiness;
    // Only a ready rule gets the disabled wording, two labels joined as sentences. For a disabled
    // rule that is also invalid or lacks a provider, the obstacle is named instead, because
    // enabling alone would not help.
    if (!enabled && readiness == R::ready)
        return label(texts, QStringLiteral("disabled")) + QStringLiteral(". ") + label(texts, QStringLiteral("enable")) + QLatin1Char('.');
    switch (readiness) {
    case R::ready: return label(texts, QStringLiteral("ready"));
    case R::invalid: return label(texts, QStringLiteral("invalid"));
    case R::unavailable: return label(texts, QStringLiteral("unavailable"));
    case R::awaitingPermission: return label(texts, QStringLiteral("awaitingPermission"));
    case R::providerMissing: return label(texts, QStringLiteral("providerMissing"));
    // Leaves the switch for the shared fallback below. With no default branch, compilers that
    // check enum switches can point out a new enumerator left unhandled.
    case R::unknown: break;
    }
    return label(texts, QStringLiteral("unknown"));
}

QString executionLabel(const AppLocalizations &texts, AutomationExecutionState state)
{
    // Indexed by the enumerator's value, so the order must match the declaration of
    // AutomationExecutionState exactly: waitingRetry is 2 and finds the third key. Inserting a
    // state in only one of the two places shifts every later label. The keys "unavailableState"
    // and "unknownState" differ from the enumerators because readinessMessage uses "unavailable"
    // and "unknown" from the same label group.
    static const char *keys[] = {"queued", "running", "waitingRetry", "succeeded", "failed", "denied",
                                 "unavailableState", "retryable", "cancelled", "skipped", "completedWithIssues", "unknownState"};
    return label(texts, QString::fromLatin1(keys[int(state)]));
}

// True only for a reason that is present and not in the list; no reason means nothing is hidden.
// The codes listed double as label keys in reasonLabel, so a new one needs a text as well.
bool reasonHidden(const std::optional<QString> &reason)
{
    static const QStringList known{QStringLiteral("cancellation_requested"), QStringLiteral("rule_changed"), QStringLiteral("guard_stopped")};
    return reason && !known.contains(*reason);
}

// An unlisted code is replaced by the privacy text, so the raw code from the engine does not reach
// the screen.
std::optional<QString> reasonLabel(const AppLocalizations &texts, const std::optional<QString> &reason)
{
    if (!reason)
        return std::nullopt;
    if (reasonHidden(reason))
        return label(texts, QStringLiteral("privacy"));
    return label(texts, *reason);
}

// The pattern is chosen here while month names and the time format come from the locale, so 5
// March 2024 reads day first in French and month first in every other language.
QString healthTime(const AppLocalizations &texts, qint64 msecsSinceEpoch)
{
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch).toLocalTime();
    if (!at.isValid())
        throw std::runtime_error("The time is out of range");
    const QLocale locale(texts.localeName());
    // The medium date: the month abbreviated, in the language's order.
    const QString date = locale.language() == QLocale::French ? QStringLiteral("d MMM yyyy") : QStringLiteral("MMM d, yyyy");
    return locale.toString(at.date(), date) + QLatin1Char(' ') + locale.toString(at.time(), QLocale::ShortFormat);
}

// Picks the one step most likely to move the rule forward. A ready rule that is disabled gives
// "enable" if canEnable is set; a ready and enabled one gives an empty string, meaning no button.
// A missing provider leads to "extensions" only when the rule invokes a capability, otherwise to
// "edit". The codes are also keys of the label table in the panel's rebuild, so a new code must be
// added there.
QString readinessAction(AutomationReadiness readiness, bool enabled, bool invokesCapability, bool canEnable)
{
    using R = AutomationReadiness;
    switch (readiness) {
    case R::providerMissing: return invokesCapability ? QStringLiteral("extensions") : QStringLiteral("edit");
    case R::awaitingPermission: return QStringLiteral("run");
    case R::ready: return enabled || !canEnable ? QString() : QStringLiteral("enable");
    case R::invalid:
    case R::unavailable:
    case R::unknown: break;
    }
    return QStringLiteral("edit");
}

// The details come in a fixed order: evidence first, then start, finish and reason where the entry
// has them, so the list holds one to four lines.
HistoryRowTexts historyRowTexts(const AppLocalizations &texts, const AutomationHistoryEntry &entry)
{
    HistoryRowTexts row;
    row.preview = entry.dryRun;
    row.title = label(texts, QStringLiteral("outcome")) + QStringLiteral(": ") + executionLabel(texts, entry.state);
    row.subtitle = label(texts, entry.dryRun ? QStringLiteral("previewOnly") : QStringLiteral("execution")) + QStringLiteral(" · ") +
                   healthTime(texts, entry.recordedAt);
    QString evidence;
    if (entry.kind == QLatin1String("action")) {
        // The test for an absent id comes first and guards the dereferences after it, including
        // the catalog lookup. The two ids named here get the generic recorded-action text instead
        // of a lookup.
        const bool recorded = !entry.actionId || *entry.actionId == QLatin1String("recorded.action") ||
                              *entry.actionId == QLatin1String("automation.guard");
        evidence = recorded ? label(texts, QStringLiteral("recordedAction")) : automation::actionCatalogLabel(texts, *entry.actionId);
    } else if (entry.kind == QLatin1String("fire")) {
        evidence = label(texts, QStringLiteral("scheduledSummary"));
    } else {
        // Kind is not validated when decoded, so every value other than "action" and "fire" ends
        // up here.
        evidence = label(texts, QStringLiteral("scheduledAsset"));
    }
    row.details.append(label(texts, QStringLiteral("evidence")) + QStringLiteral(": ") + evidence);
    if (entry.startedAt)
        row.details.append(label(texts, QStringLiteral("started")) + QStringLiteral(": ") + healthTime(texts, *entry.startedAt));
    if (entry.finishedAt)
        row.details.append(label(texts, QStringLiteral("finished")) + QStringLiteral(": ") + healthTime(texts, *entry.finishedAt));
    // Goes through reasonLabel, so an unlisted reason still adds a line, but with the privacy
    // text.
    if (const std::optional<QString> reason = reasonLabel(texts, entry.reason))
        row.details.append(label(texts, QStringLiteral("technicalDetails")) + QStringLiteral(": ") + *reason);
    return row;
}

} // namespace automation
