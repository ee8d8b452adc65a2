// The words a rule is shown and searched by: the catalogue's labels of triggers and actions, the
// lines of a rule's card, the text a search of the automations workspace looks in, and the one
// message that reports a run. Pure functions of the rule, the engine's projections and the texts.
#pragma once

#include "engine_types_automations.h"

#include <QString>
#include <QStringList>
#include <optional>

class AppLocalizations;

namespace automation {

// "When assets are imported", by the trigger's kind.
QString triggerCatalogLabel(const AppLocalizations &texts, RuleTrigger trigger);
// "Add Tag", by the catalogue's action key; a key it does not know reads "Integration".
QString actionCatalogLabel(const AppLocalizations &texts, const QString &actionKey);
// The Material icon of a catalogue category ("schedule", "organization", ...); tune for any other
// and for none.
struct CatalogIcon {
    QString name;
    bool outlined = false;
    bool operator==(const CatalogIcon &) const = default;
};
CatalogIcon catalogIcon(const std::optional<QString> &category);
// A text of the workspace ("empty", "runNow", ...), with "{name}" places filled.
QString workspaceText(const AppLocalizations &texts, const QString &key, const QHash<QString, QString> &args = {});

// The card's trigger line: one trigger's label, or their count and "ANY of these triggers".
QString cardTriggerLine(const AppLocalizations &texts, const AutomationRule &rule);
// The card's action line: one action's catalogue label (by the key the engine projects it to,
// `actionKeys` in the rule's order), or the count of actions.
QString cardActionLine(const AppLocalizations &texts, const AutomationRule &rule, const QStringList &actionKeys);
// What a search matches against, lower-cased: the name, the switch's state, the count of
// conditions, the triggers' and the actions' labels.
QString ruleSearchText(const AppLocalizations &texts, const AutomationRule &rule, const QStringList &actionKeys);
// The search typed, as it is compared: trimmed and lower-cased; empty matches every rule.
QString normalisedQuery(const QString &query);
// The index into the cards' four accents: the rule id's UTF-16 units summed, modulo 4.
int cardAccentIndex(const QString &ruleId);

// One applied or proposed change of a plug-in action, as the run's receipts list it.
struct RunReceipt {
    QString changeKind;
    std::optional<QString> proposedTag;
    std::optional<bool> dryRun;
    QString commandStatus;
    QString pluginId;
    QString packageVersion;
    QString pluginDisplayName;
    QString explanation;
};
// The proposals of a preview, one per plug-in version and tag, in the order first seen.
struct PreviewGroup {
    QString tag;
    int count = 0;
    QString provider;    // the plug-in's display name, else its id
    QString explanation;
    bool operator==(const PreviewGroup &) const = default;
};
QList<PreviewGroup> groupPreviewReceipts(const QList<RunReceipt> &receipts);
// The receipts of one run as the engine lists them (a JSON array); an element that lacks a
// required key, or holds one of another type, fails the whole list (std::runtime_error).
QList<RunReceipt> decodeRunReceipts(const QString &json);
// The one line that reports a manual run or preview. `capabilityOnly`: the rule's one action
// invokes an installed capability.
QString runFeedback(const AppLocalizations &texts, const AutomationManualRunSummary &summary, const QList<RunReceipt> &receipts,
                    bool capabilityOnly);

} // namespace automation
