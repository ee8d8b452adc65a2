// The open library's automation rules as the engine keeps them, the writes that change them, and
// the window's health revision that tells every view of rule health to read again.
//
// Rules an older client kept in the app-wide preferences ("automation_rules") move into the
// engine on the first read. A rule the engine refused stays in the preference, so a passing
// refusal (a busy library, a full disk) loses nothing; one whose id the engine already holds
// counts as moved.
#pragma once

#include "core/providers/provider.h"
#include "engine_types_automations.h"

#include <QCoroTask>
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class AppScope;
class PreferencesStore;

// One counter per window: its value means nothing, a change means rule health may have moved.
class AutomationHealthRevision : public QObject {
    Q_OBJECT
    Q_PROPERTY(int value READ value NOTIFY valueChanged)

public:
    static AutomationHealthRevision &of(AppScope &scope);
    explicit AutomationHealthRevision(QObject *window);

    int value() const { return m_value; }
    // Adds one (listeners hear it at once) and answers the value before.
    int refresh();

signals:
    void valueChanged();

private:
    int m_value = 0;
};

class AutomationManager : public AsyncProvider<QList<AutomationRule>> {
public:
    // The engine calls; empty members use the engine's own.
    struct Dependencies {
        std::function<QCoro::Task<QList<AutomationRule>>()> getRules;
        std::function<QCoro::Task<void>(AutomationRule)> createRule;
        std::function<QCoro::Task<void>(AutomationRule)> updateRule;
        std::function<QCoro::Task<void>(QString)> deleteRule;
        std::function<QCoro::Task<bool>(QString)> approvalStatus;
        std::function<QCoro::Task<void>(QString)> grantApproval;
        // The app-wide preferences that may hold legacy rules; null: none.
        std::shared_ptr<PreferencesStore> preferences;
        // The current time in milliseconds since the epoch.
        std::function<qint64()> now;
    };
    // Asks the user to approve a rule that moves assets to the trash; true when granted.
    using Approval = std::function<QCoro::Task<bool>(AutomationRule)>;

    // The library's manager, made on first use with the engine's calls.
    static AutomationManager &of(AppScope &scope);
    AutomationManager(AppScope &scope, Dependencies deps, QObject *library);

    // Each stores through the engine, then moves the health revision and reads the list again;
    // an engine error reaches the caller before either.
    QCoro::Task<void> addRule(AutomationRule rule);
    QCoro::Task<void> updateRule(AutomationRule rule);
    QCoro::Task<void> deleteRule(QString ruleId);
    // Inverts the rule's switch ("Rule not found" for an id the list lacks). Switching on a rule
    // that trashes assets asks `approve` first, as saving it does; toggles run one after another.
    QCoro::Task<void> toggleRule(QString ruleId, Approval approve);
    // The rule editor's save: a rule that trashes assets is stored off and switched on only once
    // approved (asked only while `stillOpen` says the editor is there).
    QCoro::Task<void> persistAutomationRule(AutomationRule rule, bool isNew, Approval approve,
                                            std::function<bool()> stillOpen);

    int refreshAutomationHealth();

private:
    QCoro::Task<QList<AutomationRule>> build();
    QCoro::Task<void> migrateLegacyRules();
    // Whether the rule needs the user's approval to run and does not hold it yet.
    QCoro::Task<bool> awaitsApproval(const AutomationRule &rule);
    // Awaits one engine write, then moves the health revision and reads the list again.
    QCoro::Task<void> write(QCoro::Task<void> call);
    QCoro::Task<void> toggleOnce(QString ruleId, Approval approve);

    QPointer<AppScope> m_scope;
    Dependencies m_deps;
    QFuture<void> m_lastToggle;
};

// Whether a rule holds an action that moves assets to the trash.
bool automationRuleTrashes(const AutomationRule &rule);
