// The rule editor's draft: the name, trigger drafts, conditions and action drafts of one rule
// while it is edited. The catalogue decides every check and every build; the draft only keeps
// the lists and asks it. One controller per opening of the editor, shared by the dialog and the
// full-screen flow through the seed they both hold.
#pragma once

#include "core/providers/provider.h"
#include "engine_types_automations.h"

#include <QDateTime>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

class AppScope;

// The catalogue's calls the draft makes; tests script them, `engine()` is the real engine's.
struct AutomationCatalogCalls {
    std::function<AutomationTriggerDraft(AutomationConfiguredTrigger)> projectTrigger;
    std::function<AutomationActionDraft(RuleAction)> projectAction;
    std::function<AutomationTriggerSetBuildResult(QList<AutomationTriggerDraft>)> buildTriggerSet;
    std::function<AutomationActionBuildResult(AutomationActionDraft)> buildAction;
    std::function<QList<AutomationCatalogIssue>(QList<AutomationTriggerDraft>)> validateTriggerSet;
    std::function<QList<AutomationCatalogIssue>(AutomationTriggerDraft)> validateTriggerDraft;
    std::function<QList<AutomationCatalogIssue>(AutomationActionDraft)> validateActionDraft;
    std::function<AutomationActionCompatibility(QList<AutomationTriggerDraft>, QString)> compatibility;
    // The clock (UTC) and the ids of new trigger drafts.
    std::function<QDateTime()> now;
    std::function<QString()> newId;

    static AutomationCatalogCalls engine();
};

// The catalogue as it stood when the editor opened, with the calls that ask it.
struct AutomationCatalogState {
    QList<AutomationTriggerDescriptor> triggers;
    QList<AutomationActionDescriptor> actions;
    AutomationCatalogCalls calls;

    std::optional<AutomationTriggerDescriptor> trigger(RuleTrigger kind) const;
    std::optional<AutomationTriggerDescriptor> triggerByKey(const QString &key) const;
    std::optional<AutomationActionDescriptor> action(const QString &key) const;

    // The engine's catalogue, read on the first call only.
    static std::shared_ptr<const AutomationCatalogState> fromEngine();
};

// One opening of the editor: equal by key only, so every view of that opening finds the same
// controller.
struct AutomationRuleDraftSeed {
    QString key;
    std::optional<AutomationRule> rule;
    std::shared_ptr<const AutomationCatalogState> catalog;

    bool operator==(const AutomationRuleDraftSeed &other) const { return key == other.key; }
};
inline size_t qHash(const AutomationRuleDraftSeed &seed, size_t salt = 0) { return qHash(seed.key, salt); }

class AutomationRuleDraftController : public QObject {
    Q_OBJECT

public:
    explicit AutomationRuleDraftController(AutomationRuleDraftSeed seed, QObject *parent = nullptr);

    const AutomationRuleDraftSeed &seed() const { return m_seed; }
    const AutomationCatalogState &catalog() const { return *m_seed.catalog; }
    const QString &name() const { return m_name; }
    const QList<AutomationTriggerDraft> &triggers() const { return m_triggers; }
    const QList<SmartFolderRule> &conditions() const { return m_conditions; }
    const QList<AutomationActionDraft> &actions() const { return m_actions; }

    void setName(const QString &name);
    void setTriggers(QList<AutomationTriggerDraft> triggers);
    void setConditions(QList<SmartFolderRule> conditions);
    void setActions(QList<AutomationActionDraft> actions);
    void addAction(AutomationActionDraft draft);
    // Without a position appends a new trigger of `kind`; with one gives the trigger there that
    // kind, keeping its draft id and dropping what it was stored as.
    void replaceTrigger(std::optional<int> position, RuleTrigger kind);
    AutomationTriggerDraft newTriggerDraft(RuleTrigger kind) const;

    // Whether the trigger drafts build exactly the stored rule's triggers (false for a new rule).
    bool triggersUnchanged() const;
    bool canSave() const;

signals:
    // Once per change of the name or of a list.
    void changed();

private:
    AutomationRuleDraftSeed m_seed;
    QString m_name;
    QList<AutomationTriggerDraft> m_triggers;
    QList<SmartFolderRule> m_conditions;
    QList<AutomationActionDraft> m_actions;
};

// The window's controllers by seed: an entry lives while a view holds it.
using AutomationRuleDraftFamily = ProviderFamily<AutomationRuleDraftSeed, AutomationRuleDraftController>;
AutomationRuleDraftFamily &automationRuleDraftProvider(AppScope &scope);
