// The rules manager and the schedule runtime over a scripted engine and a temporary preferences
// file.
#include "bridge/wait_for.h"
#include "core/providers/app_scope.h"
#include "core/utils/app_exception.h"
#include "core/utils/preferences_store.h"
#include "features/automation/automation_manager.h"
#include "features/automation/automation_schedule_runtime.h"

#include <QCoroSignal>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// An engine that keeps rules in memory; `refuse` names ids whose create fails.
struct ScriptedEngine {
    // Kept in the order of creation, which the tests rely on when they index into it. They also
    // fill it directly, for rules the engine holds from the start.
    QList<AutomationRule> rules;
    QStringList refuse;
    // Granting appends an id here and the approval status looks it up, so an approval lasts until
    // the engine is reset.
    QStringList approved;
    // Counts attempts, refused ones included, because it goes up before the refusal is checked.
    int creates = 0;
    int grants = 0;

    // The functions hold this and not a copy, so a test can change rules or refusals between calls
    // and the next call sees it.
    AutomationManager::Dependencies deps(std::shared_ptr<PreferencesStore> preferences)
    {
        AutomationManager::Dependencies d;
        d.preferences = std::move(preferences);
        // A fixed clock, so the creation time given to a moved rule can be compared exactly.
        d.now = [] { return qint64(1700000000000); };
        // A copy: GCC 12 moves a member named bare in co_return.
        d.getRules = [this]() -> QCoro::Task<QList<AutomationRule>> { co_return QList<AutomationRule>(this->rules); };
        d.createRule = [this](AutomationRule r) -> QCoro::Task<void> {
            ++creates;
            // Thrown before the rule is stored: a refused create leaves the engine as it was, and
            // the caller gets the exception when it awaits the task.
            if (refuse.contains(r.id))
                throw AppException(QStringLiteral("The library is busy"));
            rules.append(r);
            co_return;
        };
        d.updateRule = [this](AutomationRule r) -> QCoro::Task<void> {
            // An id that is not held changes nothing and raises no error.
            for (auto &held : rules)
                if (held.id == r.id)
                    held = r;
            co_return;
        };
        d.deleteRule = [this](QString id) -> QCoro::Task<void> {
            rules.removeIf([&](const AutomationRule &r) { return r.id == id; });
            co_return;
        };
        d.approvalStatus = [this](QString id) -> QCoro::Task<bool> { co_return approved.contains(id); };
        d.grantApproval = [this](QString id) -> QCoro::Task<void> {
            ++grants;
            approved << id;
            co_return;
        };
        return d;
    }
};

// The extra fields and the value are pasted in as raw JSON. The default value is the string "3"
// with its quotes, and passing a bare 3 makes it a number.
QString legacyRule(const QString &id, const QString &trigger, const QString &extra = {},
                   const QString &action = QStringLiteral(R"({"runtimeType":"hideField","fieldId":"notes"})"),
                   const QString &value = QStringLiteral(R"("3")"))
{
    // The extra text gets its own comma: "isEnabled":false becomes "isEnabled":false, before
    // "condition", and an empty one adds nothing, so the object stays valid either way.
    return QStringLiteral(R"({"id":"%1","name":"Rule %1","trigger":"%2",%3"condition":{"rules":[{"conjunction":"and","field":"rating","operator":"gte","value":%5}]},"actions":[%4]})")
        .arg(id, trigger, extra.isEmpty() ? QString() : extra + QLatin1Char(','), action, value);
}

// Stored switched off, and its trash action is what makes switching it on ask for approval.
AutomationRule trashRule(const QString &id)
{
    AutomationRule r;
    r.id = id;
    r.name = QStringLiteral("Clean up");
    r.isEnabled = false;
    r.actions = {RuleAction::trashAsset()};
    return r;
}

} // namespace

// Each slot starts with a clean scope, scripted engine and preference, then works through an
// AutomationManager and checks what reached the engine's lists and counters. The legacy tests
// write old rules to the preference and await the manager's first read, which moves them over. The
// later ones follow writes, approvals and schedule ticks, in part through the health revision held
// by the scope.
class AutomationManagerTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    // The scope and the managers share this one store, so a test sees what a manager wrote or
    // removed.
    std::shared_ptr<PreferencesStore> m_preferences;
    std::unique_ptr<AppScope> m_scope;
    ScriptedEngine m_engine;

    // Each call makes a new manager over the same engine and preferences, which lets a test repeat
    // the first read as a later start would.
    AutomationManager *manager()
    {
        return new AutomationManager(*m_scope, m_engine.deps(m_preferences), m_scope->library());
    }

private slots:
    void init()
    {
        m_preferences = std::make_shared<PreferencesStore>(m_home.filePath(QStringLiteral("preferences.json")));
        // The temporary directory outlives the slots, so the file may still hold rules that an
        // earlier row left in place.
        m_preferences->remove(QStringLiteral("automation_rules"));
        m_scope = std::make_unique<AppScope>(AppScope::Stores{.preferences = m_preferences});
        // Clears the rules, refusals, approvals and counters together.
        m_engine = {};
    }

    // The library's manager is found again among the library's other providers, never one of
    // them taken for it.
    void theLibrarysManagerIsFoundAmongOtherProviders()
    {
        // A provider of another list type on the same library, put there first so that a search by
        // position or base class would find it.
        auto *other = new AsyncProvider<QList<int>>(QStringLiteral("otherProvider"),
                                                     []() -> QCoro::Task<QList<int>> { co_return QList<int>{1, 2}; },
                                                     m_scope->library());
        AutomationManager &first = AutomationManager::of(*m_scope);
        // Both sides are taken as QObject pointers, since the two provider types cannot be
        // compared directly.
        QVERIFY(static_cast<QObject *>(&first) != other);
        // A second lookup returns the first manager and does not make another.
        QCOMPARE(&AutomationManager::of(*m_scope), &first);
    }

    void legacyRulesMoveIntoTheEngine_data()
    {
        QTest::addColumn<QString>("preference");
        QTest::addColumn<QStringList>("created");   // ids, in order
        QTest::addColumn<bool>("preferenceKept");
        // A null text stands for a preference that was never written; the test body then skips the
        // write.
        QTest::newRow("none") << QString() << QStringList{} << false;
        QTest::newRow("empty array") << QStringLiteral("[]") << QStringList{} << false;
        // Text that does not parse is left where it is, so nothing the user had is lost.
        QTest::newRow("not json") << QStringLiteral("[{") << QStringList{} << true;
        QTest::newRow("two in order") << QStringLiteral("[%1,%2]").arg(legacyRule("a", "onView"), legacyRule("b", "onView"))
                                      << QStringList{"a", "b"} << false;
        // Rules are judged one by one: "a" has an action nobody knows and is dropped, while "b"
        // still moves. The preference goes even so, as a dropped rule is not kept for another try.
        QTest::newRow("unknown action drops its rule only")
            << QStringLiteral("[%1,%2]").arg(legacyRule("a", "onView", {}, R"({"runtimeType":"showButton","fieldId":"x"})"),
                                            legacyRule("b", "onView"))
            << QStringList{"b"} << false;
        // The value is a bare 3 where a string is expected, so the rule is dropped although its
        // action is valid.
        QTest::newRow("a number value drops its rule")
            << QStringLiteral("[%1]").arg(legacyRule("a", "onView", {}, R"({"type":"hideField","fieldId":"notes"})", "3"))
            << QStringList{} << false;
    }
    void legacyRulesMoveIntoTheEngine()
    {
        QFETCH(QString, preference);
        QFETCH(QStringList, created);
        QFETCH(bool, preferenceKept);
        if (!preference.isNull())
            m_preferences->setString(QStringLiteral("automation_rules"), preference);
        auto *rules = manager();
        // The move is part of the manager's first read, so once that is done both the engine and
        // the preference are settled.
        const QList<AutomationRule> listed = quonta::waitFor(rules->future());
        QStringList ids;
        for (const auto &r : listed)
            ids << r.id;
        // Compares the order too, so the rules must be created in the order in which they were
        // stored.
        QCOMPARE(ids, created);
        QCOMPARE(m_preferences->contains(QStringLiteral("automation_rules")), preferenceKept);
        for (const auto &r : listed) {
            QCOMPARE(r.triggers.size(), 1);
            // A legacy rule has a single trigger, and its id is derived from the rule's: "a" gives
            // "a:trigger:0000".
            QCOMPARE(r.triggers[0].id, r.id + QStringLiteral(":trigger:0000"));
        }
    }

    // The trigger's name, the switch and the action's older "type" key.
    void legacyFieldsAreRead()
    {
        // Three rules, each odd in its own way: "view" has an unknown trigger and no switch,
        // "live" is continuous and off, and "typed" has a null switch and names its action under
        // "type".
        m_preferences->setString(QStringLiteral("automation_rules"),
                                 QStringLiteral("[%1,%2,%3]").arg(legacyRule("view", "onSomethingElse"),
                                                                  legacyRule("live", "continuous", R"("isEnabled":false)"),
                                                                  legacyRule("typed", "onImport", R"("isEnabled":null)",
                                                                             R"({"type":"showField","fieldId":"ai_prompt"})")));
        const QList<AutomationRule> listed = quonta::waitFor(manager()->future());
        QCOMPARE(listed.size(), 3);
        // A trigger name that is not known reads as onView, so the rule is kept.
        QVERIFY(listed[0].triggers[0].trigger == RuleTrigger::onView);
        QCOMPARE(listed[0].triggers[0].configuration, AutomationTriggerConfiguration::event(AutomationTriggerOriginPolicy::anyEvent));
        // A missing switch means on, and so does the null one of the third rule; the explicit
        // false of the second turns it off.
        QVERIFY(listed[0].isEnabled);
        QCOMPARE(listed[1].triggers[0].configuration, AutomationTriggerConfiguration::continuous());
        QVERIFY(!listed[1].isEnabled);
        QVERIFY(listed[2].isEnabled);
        QCOMPARE(listed[2].actions, QList<RuleAction>{RuleAction::showField(QStringLiteral("ai_prompt"))});
        QCOMPARE(listed[2].condition.rules.size(), 1);
        QVERIFY(listed[2].condition.rules[0].field == FieldType::rating);
        // The stored rules carry no creation time, so they get the scripted clock's.
        QCOMPARE(listed[2].createdAt, qint64(1700000000000));
    }

    // A rule the engine refused stays in the preference for the next read, unless the engine
    // holds its id already.
    void aRefusedRuleIsKept()
    {
        m_preferences->setString(QStringLiteral("automation_rules"),
                                 QStringLiteral("[%1,%2,%3]").arg(legacyRule("busy", "onView"), legacyRule("ok", "onView"),
                                                                  legacyRule("held", "onView")));
        // Both are refused, but only "held" is in the engine already, and that alone decides which
        // of the two is kept.
        m_engine.refuse = {QStringLiteral("busy"), QStringLiteral("held")};
        AutomationRule held;
        held.id = QStringLiteral("held");
        m_engine.rules = {held};
        quonta::waitFor(manager()->future());
        const QString kept = m_preferences->getString(QStringLiteral("automation_rules")).value_or(QString());
        // Searched with its quotes, so only the id can match and not the name "Rule busy".
        QVERIFY(kept.contains(QStringLiteral("\"busy\"")));
        QVERIFY(!kept.contains(QStringLiteral("\"ok\"")));
        QVERIFY(!kept.contains(QStringLiteral("\"held\"")));
        m_engine.refuse.clear();
        // A second manager reads the preference again, and with the refusal lifted the last rule
        // moves.
        auto *again = manager();
        quonta::waitFor(again->future());
        QVERIFY(!m_preferences->contains(QStringLiteral("automation_rules")));
        // "held", "ok" and "busy", once each: neither the refusals nor the second read doubled a
        // rule.
        QCOMPARE(m_engine.rules.size(), 3);
    }

    void writesMoveTheHealthRevisionAndReadTheListAgain()
    {
        AutomationHealthRevision &revision = AutomationHealthRevision::of(*m_scope);
        // refresh returns the value from before its step, 0 and then 1, which leaves the revision
        // at 2.
        QCOMPARE(revision.refresh(), 0);
        QCOMPARE(revision.refresh(), 1);
        QCOMPARE(revision.value(), 2);
        auto *rules = manager();
        quonta::waitFor(rules->future());
        AutomationRule r = trashRule(QStringLiteral("r"));
        // The trash action is replaced by a tag, so no approval comes into this test.
        r.actions = {RuleAction::addTag(QStringLiteral("x"))};
        quonta::waitFor(rules->addRule(r));
        QCOMPARE(revision.value(), 3);
        // The future taken after a write belongs to the new read, so it already lists the added
        // rule.
        QCOMPARE(quonta::waitFor(rules->future()).size(), 1);
        quonta::waitFor(rules->deleteRule(r.id));
        QCOMPARE(revision.value(), 4);
        QVERIFY(quonta::waitFor(rules->future()).isEmpty());
        try {
            // No approval function is passed, so the lookup has to fail before one would be
            // called.
            quonta::waitFor(rules->toggleRule(QStringLiteral("ghost"), {}));
            QFAIL("an unknown rule was toggled");
        } catch (const std::exception &e) {
            QCOMPARE(errorText(e), QStringLiteral("Rule not found"));
        }
    }

    // Switching on a rule that trashes assets asks first, as saving it does; toggles keep order.
    void aTrashRuleIsSwitchedOnOnlyOnceApproved()
    {
        auto *rules = manager();
        // Added switched off, so it is stored without asking; approval matters only on the way to
        // on.
        quonta::waitFor(rules->addRule(trashRule(QStringLiteral("t"))));
        QCOMPARE(m_engine.creates, 1);
        QCOMPARE(m_engine.rules.size(), 1);
        int asked = 0;
        bool answer = false;
        // Holds the answer by reference, so setting the variable later changes what the next
        // question gets.
        auto approve = [&](AutomationRule) -> QCoro::Task<bool> {
            ++asked;
            co_return answer;
        };
        // Declined, so the question was asked once, the rule stays off and nothing is granted.
        quonta::waitFor(rules->toggleRule(QStringLiteral("t"), approve));
        QCOMPARE(asked, 1);
        QVERIFY(!m_engine.rules[0].isEnabled);
        answer = true;
        // Both toggles start before either is awaited. The first asks, is approved and switches
        // on; the second must wait for that, sees the rule on and switches it off, which needs no
        // question. So asked goes from 1 to 2 and grants ends at 1.
        auto first = rules->toggleRule(QStringLiteral("t"), approve);
        auto second = rules->toggleRule(QStringLiteral("t"), approve);
        quonta::waitFor(std::move(first));
        quonta::waitFor(std::move(second));
        QCOMPARE(asked, 2);
        QCOMPARE(m_engine.grants, 1);
        QVERIFY(!m_engine.rules[0].isEnabled); // on, then off again, in order

        // Saving it meant on: stored off, switched on once approved.
        AutomationRule saved = trashRule(QStringLiteral("s"));
        saved.isEnabled = true;
        answer = false;
        // Declining does not lose the rule: it is stored at index 1, switched off. The second
        // argument is true for this first save and false for the next, which updates the stored
        // rule.
        quonta::waitFor(rules->persistAutomationRule(saved, true, approve, [] { return true; }));
        QVERIFY(!m_engine.rules[1].isEnabled);
        answer = true;
        quonta::waitFor(rules->persistAutomationRule(saved, false, approve, [] { return true; }));
        QVERIFY(m_engine.rules[1].isEnabled);
    }

    // One tick at a time; a tick that changed something moves the health revision; a failing
    // tick leaves the next one free.
    void scheduleTicksNeverOverlap()
    {
        int reconciles = 0;
        bool fail = false;
        // Holds each reconcile open until the event loop turns, so the second tick really comes
        // while the first is running.
        QTimer gate;
        gate.setSingleShot(true);
        // The functions refer to the locals above, and the runtime is declared after them, so it
        // is destroyed before they are.
        AutomationScheduleRuntime runtime({.scope = m_scope.get(),
                                           .ready = [] { return true; },
                                           .reconcile = [&]() -> QCoro::Task<AutomationScheduleReconcileReport> {
                                               ++reconciles;
                                               // Even at 0 ms the timer fires only from the event
                                               // loop, so tick returns with the reconcile still
                                               // suspended.
                                               gate.start(0);
                                               co_await qCoro(&gate, &QTimer::timeout);
                                               // Checked after the wait, so the failure comes in
                                               // the middle of a tick and not from its start.
                                               if (fail)
                                                   throw AppException(QStringLiteral("engine gone"));
                                               // A count of 1 reports a change, which is what moves
                                               // the revision by one.
                                               co_return AutomationScheduleReconcileReport{.changedCountA = 1};
                                           },
                                           .process = []() -> QCoro::Task<AutomationScheduledWorkerReport> { co_return {}; }});
        const int before = AutomationHealthRevision::of(*m_scope).value();
        QSignalSpy ticked(&runtime, &AutomationScheduleRuntime::ticked);
        runtime.tick();
        runtime.tick(); // dropped: the first is still running
        QTRY_COMPARE(ticked.count(), 1);
        // The dropped tick is not queued for later either: one reconcile ran, not two.
        QCOMPARE(reconciles, 1);
        QCOMPARE(AutomationHealthRevision::of(*m_scope).value(), before + 1);
        fail = true;
        runtime.tick();
        QTRY_COMPARE(ticked.count(), 2);
        // The signal is sent for a failed tick too, with false as its argument.
        QCOMPARE(ticked.last().first().toBool(), false);
        fail = false;
        runtime.tick();
        QTRY_COMPARE(ticked.count(), 3);
        // The first, the failed and the last tick each reconciled once, so the failure did not
        // leave the runtime marked as busy.
        QCOMPARE(reconciles, 3);
    }
};

QTEST_MAIN(AutomationManagerTest)
#include "automation_manager_test.moc"
