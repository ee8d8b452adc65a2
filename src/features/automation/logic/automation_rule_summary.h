// A stored rule as the inspector reads it: each action's label and short value, the trigger
// configurations, the scope and each condition's value, and the three sections of the summary.
// What may hold the user's own content (notes, descriptions, titles, links, messages, routes,
// addresses, tool calls, scripts, mappings, branches) is never shown.
#pragma once

#include "engine_types_automations.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class AppLocalizations;

namespace automation {

// Folder and tag ids to their names; an id without one is shown as it is.
struct NameTables {
    QHash<QString, QString> folders;
    QHash<QString, QString> tags;
};

QString actionLabel(const AppLocalizations &texts, const RuleAction &action);
QString actionValue(const AppLocalizations &texts, const RuleAction &action, const NameTables &names);
QString scopeValue(const AppLocalizations &texts, const AutomatonScope &scope, const NameTables &names);
QString triggerValue(const AppLocalizations &texts, const AutomationTriggerConfiguration &configuration);
QString conditionValue(const AppLocalizations &texts, const SmartFolderRule &rule, const NameTables &names);
struct ConditionSummaryOptions {
    // Whether the first line, too, starts with its rule's "AND " / "OR ".
    bool includeLeadingConjunction = true;
    // The value shown for a rule; none (or no function) shows the rule's own value, a search
    // text rule's query read out of its stored value.
    std::function<std::optional<QString>(const SmartFolderRule &)> valueLabel;
};
// The condition's rules at a glance, one line each: the field, the operator's wording and the
// value; "Always run (no conditions)" for none.
QString conditionSummary(const AppLocalizations &texts, const QList<SmartFolderRule> &rules, const ConditionSummaryOptions &options = {});
// The inspector's form: no leading conjunction, ids named by `names` and hidden content hidden.
QString conditionSummary(const AppLocalizations &texts, const SmartFolderQuery &condition, const NameTables &names);

// The exact installed capability each plug-in action is bound to, six lines an action ("Package:
// …", "Version: …", "Digest: …", "Provider: …", "Capability: …", "Contribution: …"), in the
// rule's order; none without such an action.
QList<QStringList> extensionIdentityLines(const AppLocalizations &texts, const QList<RuleAction> &actions);

struct RuleSummary {
    QStringList triggers;     // "Interval schedule · Every 15 minutes · Run once after reopening"
    bool anyTrigger = false;  // two or more: "Starts when any of these triggers occurs" follows
    QString scope;
    QString conditions;
    QStringList actions;      // label and value, in order
};
// `pluginNames`: installed capabilities' display names by their identity.
RuleSummary ruleSummary(const AppLocalizations &texts, const AutomationRule &rule, const NameTables &names,
                        const QHash<QString, QString> &pluginNames = {});

} // namespace automation
