/*
 * Turns rules, action keys and run results into localized text, looked up in AppLocalizations by
 * table and key. The card lines and the search text draw on the same trigger and action labels, so
 * a rule can be found by the words of those labels. For a run, decodeRunReceipts parses the
 * engine's JSON into the receipts that groupPreviewReceipts tallies by proposed tag and
 * runFeedback weighs against the run's counts. Apart from constant tables, nothing is kept between
 * calls.
 */
#include "automation_labels.h"

#include "localization/app_localizations.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QHash>
#include <QSet>
#include <stdexcept>

namespace automation {

namespace {

const QString kWorkspace = QStringLiteral("automationWorkspaceLabel");

// Keeps what follows the first dot: "RuleTrigger.onImport" gives "onImport". Without a dot indexOf
// returns -1, so mid(0) keeps the whole text.
QString enumName(const QString &text) { return text.mid(text.indexOf(QLatin1Char('.')) + 1); }

} // namespace

QString triggerCatalogLabel(const AppLocalizations &texts, RuleTrigger trigger)
{
    return texts.select(QStringLiteral("automationTriggerLabel"), enumName(toString(trigger)));
}

QString actionCatalogLabel(const AppLocalizations &texts, const QString &actionKey)
{
    return texts.select(QStringLiteral("automationActionCatalogLabel"), actionKey);
}

CatalogIcon catalogIcon(const std::optional<QString> &category)
{
    static const QHash<QString, CatalogIcon> icons{{QStringLiteral("schedule"), {QStringLiteral("schedule"), false}},
                                                   {QStringLiteral("sync"), {QStringLiteral("sync"), false}},
                                                   {QStringLiteral("organization"), {QStringLiteral("folder"), true}},
                                                   {QStringLiteral("integration"), {QStringLiteral("hub"), true}},
                                                   {QStringLiteral("extension"), {QStringLiteral("extension"), false}},
                                                   {QStringLiteral("ui"), {QStringLiteral("dashboard"), true}}};
    // A missing category is looked up as an empty string, which the table does not hold, so it
    // takes the same fallback as an unknown one.
    return icons.value(category.value_or(QString()), {QStringLiteral("tune"), false});
}

QString workspaceText(const AppLocalizations &texts, const QString &key, const QHash<QString, QString> &args)
{
    return texts.select(kWorkspace, key, args);
}

QString cardTriggerLine(const AppLocalizations &texts, const AutomationRule &rule)
{
    if (rule.triggers.size() == 1)
        return triggerCatalogLabel(texts, rule.triggers.first().trigger);
    // A rule without triggers also ends here, with a count of 0.
    return workspaceText(texts, QStringLiteral("anyTriggers"), {{QStringLiteral("count"), QString::number(rule.triggers.size())}});
}

QString cardActionLine(const AppLocalizations &texts, const AutomationRule &rule, const QStringList &actionKeys)
{
    // The keys come in separately from the rule, so both lists must hold exactly one item; on a
    // mismatch the count is shown and first() is not called on an empty list.
    if (rule.actions.size() == 1 && actionKeys.size() == 1)
        return actionCatalogLabel(texts, actionKeys.first());
    return texts.automationRuleActions(double(rule.actions.size()));
}

QString ruleSearchText(const AppLocalizations &texts, const AutomationRule &rule, const QStringList &actionKeys)
{
    // Conditions enter the search text only as their count; their fields and values cannot be
    // searched for.
    QStringList parts{rule.name, workspaceText(texts, rule.isEnabled ? QStringLiteral("enabled") : QStringLiteral("installedDisabled")),
                      workspaceText(texts, QStringLiteral("assetConditions"),
                                    {{QStringLiteral("count"), QString::number(rule.condition.rules.size())}})};
    for (const AutomationConfiguredTrigger &t : rule.triggers)
        parts.append(triggerCatalogLabel(texts, t.trigger));
    for (const QString &key : actionKeys)
        parts.append(actionCatalogLabel(texts, key));
    // The space keeps the last word of one part from merging with the first of the next.
    // Lower-casing here matches normalisedQuery, so both sides must keep doing it.
    return parts.join(QLatin1Char(' ')).toLower();
}

QString normalisedQuery(const QString &query) { return query.trimmed().toLower(); }

int cardAccentIndex(const QString &ruleId)
{
    // The sum is unsigned, so the remainder stays within 0 to 3. For "ab" it is 97 + 98 = 195, and
    // 195 % 4 = 3; an empty id gives 0. The same id always gets the same accent.
    quint64 sum = 0;
    for (const QChar c : ruleId)
        sum += c.unicode();
    return int(sum % 4);
}

QList<RunReceipt> decodeRunReceipts(const QString &json)
{
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
    // Text that does not parse gives a null document, which is no array either, so malformed JSON
    // and a JSON object both fail here.
    if (!doc.isArray())
        throw std::runtime_error("The receipts are not a list");
    // Some of these keys are only checked for and not copied into RunReceipt.
    static const char *const required[] = {"asset_id", "correlation_id", "plugin_id", "package_version",
                                           "provider_id", "capability_id", "runtime_status", "component_digest"};
    QList<RunReceipt> out;
    for (const QJsonValue &v : doc.array()) {
        // An element that is not an object becomes an empty one and therefore fails on the first
        // required key.
        const QJsonObject o = v.toObject();
        for (const char *key : required)
            if (!o.value(QLatin1String(key)).isString())
                throw std::runtime_error(std::string("A receipt lacks \"") + key + "\"");
        RunReceipt r;
        // The keys outside the required list may be absent; the plain strings then stay empty.
        r.changeKind = o.value(QStringLiteral("change_kind")).toString();
        // A null or non-string tag leaves the optional unset, and both groupPreviewReceipts and
        // runFeedback pass over such a receipt.
        if (o.value(QStringLiteral("proposed_tag")).isString())
            r.proposedTag = o.value(QStringLiteral("proposed_tag")).toString();
        // An absent flag stays unset rather than false, because runFeedback counts a tag as
        // applied only on an explicit false.
        if (o.value(QStringLiteral("dry_run")).isBool())
            r.dryRun = o.value(QStringLiteral("dry_run")).toBool();
        r.commandStatus = o.value(QStringLiteral("command_status")).toString();
        r.pluginId = o.value(QStringLiteral("plugin_id")).toString();
        r.packageVersion = o.value(QStringLiteral("package_version")).toString();
        r.pluginDisplayName = o.value(QStringLiteral("plugin_display_name")).toString();
        r.explanation = o.value(QStringLiteral("explanation")).toString();
        out.append(r);
    }
    return out;
}

QList<PreviewGroup> groupPreviewReceipts(const QList<RunReceipt> &receipts)
{
    QList<PreviewGroup> groups;
    // Maps a group's key to its index in `groups`. Groups are only appended, so a stored index
    // stays valid.
    QHash<QString, int> at;
    for (const RunReceipt &r : receipts) {
        if (!r.proposedTag || r.changeKind != QLatin1String("add_tag"))
            continue;
        // The version is part of the key, so two versions of one plug-in that propose the same tag
        // form two groups.
        const QString key = r.pluginId + QLatin1Char('@') + r.packageVersion + QLatin1Char('|') + *r.proposedTag;
        if (const auto found = at.constFind(key); found != at.cend()) {
            ++groups[*found].count;
            continue;
        }
        at.insert(key, int(groups.size()));
        // Provider and explanation come from the group's first receipt; later ones only raise the
        // count. Tags a, b, a from one plug-in version give a with 2, then b with 1.
        groups.append({*r.proposedTag, 1, r.pluginDisplayName.isEmpty() ? r.pluginId : r.pluginDisplayName, r.explanation});
    }
    return groups;
}

QString runFeedback(const AppLocalizations &texts, const AutomationManualRunSummary &summary, const QList<RunReceipt> &receipts,
                    bool capabilityOnly)
{
    // Every outcome but `completed` has a fixed message and ignores the counts and receipts.
    switch (summary.outcome) {
    case AutomationManualRunOutcome::actionUnavailable: return workspaceText(texts, QStringLiteral("actionUnavailable"));
    case AutomationManualRunOutcome::actionDenied: return workspaceText(texts, QStringLiteral("actionDenied"));
    case AutomationManualRunOutcome::pluginDisabled: return workspaceText(texts, QStringLiteral("pluginDisabled"));
    case AutomationManualRunOutcome::ruleDisabled: return workspaceText(texts, QStringLiteral("ruleDisabled"));
    case AutomationManualRunOutcome::noMatches: return workspaceText(texts, QStringLiteral("noMatches"));
    case AutomationManualRunOutcome::completed: break;
    }
    const qint64 m = qint64(summary.matchedCount), s = qint64(summary.succeededCount), f = qint64(summary.failedCount),
                 k = qint64(summary.skippedCount);
    QSet<QString> tags;
    qint64 applied = 0;
    for (const RunReceipt &r : receipts) {
        // Comparing the optional with false is also false when it is unset, so a receipt that does
        // not state its dry-run flag is not counted.
        if (r.changeKind == QLatin1String("add_tag") && r.proposedTag && r.dryRun == false && r.commandStatus == QLatin1String("succeeded")) {
            ++applied;
            tags.insert(*r.proposedTag);
        }
    }
    // Tried first because a full success would also pass the next check. The tag is named only if
    // each success is matched by an applied receipt and all share one tag: 3 successes with 3
    // receipts for "a" qualify, while a second tag "b" among them does not.
    if (capabilityOnly && f == 0 && k == 0 && s == applied && tags.size() == 1)
        return texts.automationTagAdded(double(s), {{QStringLiteral("tag"), *tags.begin()}});
    // Requiring at least one match keeps a completed run with all counts at zero out of this and
    // the next message; it is reported by the mixed text.
    if (m >= 1 && s == m && f == 0 && k == 0)
        return texts.automationRunSucceeded(double(m));
    if (m >= 1 && k == m && s == 0 && f == 0)
        return texts.automationRunSkipped(double(m));
    return workspaceText(texts, QStringLiteral("runMixed"),
                         {{QStringLiteral("matched"), QString::number(m)},
                          {QStringLiteral("succeeded"), QString::number(s)},
                          {QStringLiteral("failed"), QString::number(f)},
                          {QStringLiteral("skipped"), QString::number(k)}});
}

} // namespace automation
