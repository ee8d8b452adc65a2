// The rule draft and its save policy over a scripted catalogue: what a new or stored rule starts
// with, new and replaced triggers, whether the triggers are the stored ones, when a draft may be
// saved (preserved actions under unchanged and replaced triggers), the actions it stores, the
// editor's moves and the one controller per seed.
#include "core/providers/app_scope.h"
#include "features/automation/logic/automation_draft_policy.h"
#include "features/automation/logic/automation_rule_draft_controller.h"
#include "features/automation/logic/automation_schedule_fields.h"

#include <QTest>

namespace {

// Drives the draft controller and its free helper functions with a catalogue made of lambdas, so
// each expected result can be traced in this code. A rule passes through seed() into a controller,
// projectTrigger and projectAction turn its parts into drafts, the tests edit those, and the
// build, validate and compatibility calls stand ready to judge or rebuild them. Stored triggers
// carry a different origin policy from rebuilt ones, which is how a replaced trigger can be told
// from an untouched one. The id counter is shared by the catalogues of a test and has to be zero
// when it starts. The schedule field and move tests call their functions directly, without a
// controller.
QString keyOf(RuleTrigger kind) { return QStringLiteral("core.trigger.") + toString(kind); }

// A catalogue that knows import, update, rating, schedule and tag triggers (import and update
// take an origin policy), the rating and tag actions, and refuses "core.asset.tag.add" after a
// schedule trigger. Hidden fields are legacy actions it cannot rebuild.
std::shared_ptr<AutomationCatalogState> scriptedCatalog(int *ids)
{
    auto state = std::make_shared<AutomationCatalogState>();
    // The order matters: import comes first, and newRuleStartsWithOneImportTrigger reaches it as
    // triggers[0].
    for (RuleTrigger kind : {RuleTrigger::onImport, RuleTrigger::onUpdate, RuleTrigger::onRatingChange, RuleTrigger::onSchedule,
                             RuleTrigger::onTagChange}) {
        AutomationTriggerDescriptor d;
        d.key = keyOf(kind);
        d.trigger = kind;
        d.available = true;
        d.takesOriginPolicy = kind == RuleTrigger::onImport || kind == RuleTrigger::onUpdate;
        state->triggers.append(d);
    }
    AutomationCatalogCalls &c = state->calls;
    // Gives nothing for a key the catalogue does not list, so callers can tell an unknown trigger
    // from a known kind.
    const auto kindOf = [state](const QString &key) -> std::optional<RuleTrigger> {
        if (auto d = state->triggerByKey(key))
            return d->trigger;
        return std::nullopt;
    };
    // Keeps the whole stored trigger inside the draft and leaves its values empty. buildTriggerSet
    // later hands that trigger back as it was, so an untouched draft loses nothing of its
    // configuration.
    c.projectTrigger = [](AutomationConfiguredTrigger t) {
        AutomationTriggerDraft d;
        d.draftId = t.id;
        d.triggerKey = keyOf(t.trigger);
        d.supported = true;
        d.trigger = t;
        return d;
    };
    // A rating becomes an editable draft with a value. Every other action, an added tag included,
    // becomes "legacy.hide" and carries the original action along, because buildAction has no
    // branch that could make it again.
    c.projectAction = [](RuleAction a) {
        AutomationActionDraft d;
        if (const auto *r = a.as<RuleAction_SetRating>()) {
            d.actionKey = QStringLiteral("core.asset.rating.set");
            d.values = {{QStringLiteral("rating"), CatalogDraftValue::integer(r->rating)}};
            d.supported = true;
        } else {
            d.actionKey = QStringLiteral("legacy.hide");
            d.action = a;
        }
        return d;
    };
    // Builds the complete set or none of it: one unknown key leaves the triggers unset, even when
    // the other drafts were built. An empty list gives an empty set without an issue; refusing
    // that is left to validateTriggerSet.
    c.buildTriggerSet = [kindOf](QList<AutomationTriggerDraft> drafts) {
        AutomationTriggerSetBuildResult out;
        QList<AutomationConfiguredTrigger> built;
        for (const AutomationTriggerDraft &d : drafts) {
            const auto kind = kindOf(d.triggerKey);
            if (!kind) {
                out.issues.append({QStringLiteral("unknown"), std::nullopt, QStringLiteral("Unknown trigger")});
                continue;
            }
            // The kinds are compared as well, so a stored trigger left in a draft whose key has
            // changed is not passed on.
            if (d.trigger && d.trigger->trigger == *kind) {
                built.append(*d.trigger);
                continue;
            }
            AutomationConfiguredTrigger t;
            t.id = d.draftId;
            t.trigger = *kind;
            // Must differ from the rootEventOnly policy that stored() uses. An import trigger "t1"
            // replaced by import is rebuilt with the same id and kind, and this policy is then the
            // one thing that sets it apart from the stored trigger.
            t.configuration = AutomationTriggerConfiguration::event(AutomationTriggerOriginPolicy::anyEvent);
            built.append(t);
        }
        if (out.issues.isEmpty())
            out.triggers = built;
        return out;
    };
    // Reports failure by leaving the action unset. That happens for any other key, for a draft
    // without values and for an empty tag. Just the first value is read, so a rating draft must
    // hold an integer there and a tag draft a text.
    c.buildAction = [](AutomationActionDraft d) {
        AutomationActionBuildResult out;
        if (d.actionKey == QLatin1String("core.asset.rating.set") && !d.values.isEmpty())
            out.action = RuleAction::setRating(qint32(d.values.first().value.as<CatalogDraftValue_Integer>()->value));
        else if (d.actionKey == QLatin1String("core.asset.tag.add") && !d.values.isEmpty()
                 && !d.values.first().value.as<CatalogDraftValue_Text>()->value.isEmpty())
            out.action = RuleAction::addTag(d.values.first().value.as<CatalogDraftValue_Text>()->value);
        return out;
    };
    c.validateTriggerSet = [kindOf](QList<AutomationTriggerDraft> drafts) {
        QList<AutomationCatalogIssue> issues;
        if (drafts.isEmpty())
            issues.append({QStringLiteral("empty"), std::nullopt, QStringLiteral("No trigger")});
        for (const AutomationTriggerDraft &d : drafts)
            if (!kindOf(d.triggerKey))
                issues.append({QStringLiteral("unknown"), std::nullopt, QStringLiteral("Unknown trigger")});
        return issues;
    };
    c.validateTriggerDraft = [](AutomationTriggerDraft) { return QList<AutomationCatalogIssue>(); };
    // Copies the calls as they stand at this point, so buildAction has to be assigned before this
    // line. Replacing buildAction in the state later would not change what this check uses.
    c.validateActionDraft = [c](AutomationActionDraft d) {
        QList<AutomationCatalogIssue> issues;
        if (!c.buildAction(d).action)
            issues.append({QStringLiteral("invalid"), std::nullopt, QStringLiteral("Does not build")});
        return issues;
    };
    // One schedule trigger among several is enough to refuse an action, and the rating action
    // alone is exempt. So "legacy.hide" is refused as well as the tag action, which the preserved
    // rows of canSave depend on. An unknown trigger key does not refuse anything here.
    c.compatibility = [kindOf](QList<AutomationTriggerDraft> triggers, QString key) {
        AutomationActionCompatibility out;
        out.compatible = true;
        for (const AutomationTriggerDraft &t : triggers)
            if (kindOf(t.triggerKey) == RuleTrigger::onSchedule && key != QLatin1String("core.asset.rating.set"))
                out.compatible = false;
        return out;
    };
    // A fixed time with seconds and milliseconds that are not zero, so that cutting the anchor
    // down to the minute shows in the result.
    c.now = [] { return QDateTime(QDate(2026, 3, 14), QTime(10, 37, 45, 120), Qt::UTC); };
    // Counts up before use, so the first id after a reset is "draft-1". The counter is held by
    // pointer and must outlive the catalogue.
    c.newId = [ids] { return QStringLiteral("draft-%1").arg(++*ids); };
    return state;
}

// Uses rootEventOnly where buildTriggerSet uses anyEvent. With the same policy in both, a trigger
// replaced by its own kind would look unchanged.
AutomationConfiguredTrigger stored(const QString &id, RuleTrigger kind)
{
    AutomationConfiguredTrigger t;
    t.id = id;
    t.trigger = kind;
    t.configuration = AutomationTriggerConfiguration::event(AutomationTriggerOriginPolicy::rootEventOnly);
    return t;
}

AutomationRule storedRule(QList<RuleAction> actions)
{
    AutomationRule r;
    r.id = QStringLiteral("rule-1");
    r.name = QStringLiteral("Sort the new ones");
    r.isEnabled = true;
    // Three different kinds, so a swap or a removal is visible, and no schedule among them, so no
    // action is refused until a test brings one in.
    r.triggers = {stored(QStringLiteral("t1"), RuleTrigger::onImport), stored(QStringLiteral("t2"), RuleTrigger::onRatingChange),
                  stored(QStringLiteral("t3"), RuleTrigger::onTagChange)};
    SmartFolderRule c;
    c.field = FieldType::rating;
    c.operator_ = Operator::gte;
    c.value = QStringLiteral("3");
    r.condition.rules = {c};
    r.actions = std::move(actions);
    r.createdAt = 1700000000000;
    return r;
}

// Has the same key, value name and supported flag that projectAction gives a stored rating, so the
// two can be compared as text.
AutomationActionDraft ratingDraft(qint64 rating)
{
    AutomationActionDraft d;
    d.actionKey = QStringLiteral("core.asset.rating.set");
    d.values = {{QStringLiteral("rating"), CatalogDraftValue::integer(rating)}};
    d.supported = true;
    return d;
}

// An empty tag is allowed here on purpose: it gives a draft with a value that buildAction still
// refuses.
AutomationActionDraft tagDraft(const QString &tag)
{
    AutomationActionDraft d;
    d.actionKey = QStringLiteral("core.asset.tag.add");
    d.values = {{QStringLiteral("tag_name"), CatalogDraftValue::text(tag)}};
    d.supported = true;
    return d;
}

} // namespace

class AutomationRuleDraftTest : public QObject {
    Q_OBJECT

    int m_ids = 0;

    // A new rule gets the fixed key "new-key", so two calls without a rule describe the same
    // opening. Without a catalogue argument each call makes a new catalogue object on the shared
    // counter.
    AutomationRuleDraftSeed seed(std::optional<AutomationRule> rule, std::shared_ptr<AutomationCatalogState> catalog = {})
    {
        // Braced values are evaluated from left to right, so the id is read before the rule is
        // moved away. Swapping the first two would read the id of a moved-from rule.
        return {rule ? rule->id : QStringLiteral("new-key"), std::move(rule), catalog ? catalog : scriptedCatalog(&m_ids)};
    }

private slots:
    // Qt Test runs this before each test function and each data row, so "draft-1" is expected
    // whatever ran earlier.
    void init() { m_ids = 0; }

    void newRuleStartsWithOneImportTrigger_data()
    {
        QTest::addColumn<bool>("takesOrigin");
        QTest::newRow("import takes an origin policy") << true;
        QTest::newRow("import takes none") << false;
    }
    void newRuleStartsWithOneImportTrigger()
    {
        QFETCH(bool, takesOrigin);
        auto catalog = scriptedCatalog(&m_ids);
        // The state is shared by pointer, so this change reaches the controller through the seed
        // made on the next line.
        catalog->triggers[0].takesOriginPolicy = takesOrigin;
        AutomationRuleDraftController draft(seed(std::nullopt, catalog));
        QCOMPARE(draft.triggers().size(), 1);
        const AutomationTriggerDraft &first = draft.triggers().first();
        QCOMPARE(first.triggerKey, keyOf(RuleTrigger::onImport));
        QCOMPARE(first.draftId, QStringLiteral("draft-1"));
        QVERIFY(first.supported);
        // No stored trigger lies behind this draft, so a build has to make one from the key and
        // the draft id.
        QVERIFY(!first.trigger);
        const QList<AutomationTriggerDraftValue> origin{{QStringLiteral("origin_policy"), CatalogDraftValue::text(QStringLiteral("any_event"))}};
        QCOMPARE(first.values, takesOrigin ? origin : QList<AutomationTriggerDraftValue>());
        QVERIFY(draft.conditions().isEmpty());
        QVERIFY(draft.actions().isEmpty());
        QVERIFY(draft.name().isEmpty());
        // There is no stored rule to match, so a new draft does not count as unchanged even before
        // the first edit.
        QVERIFY(!draft.triggersUnchanged());
        QVERIFY(!draft.canSave());
    }

    void storedRuleIsProjected()
    {
        AutomationRule rule = storedRule({RuleAction::setRating(3)});
        AutomationRuleDraftController draft(seed(rule));
        QCOMPARE(draft.name(), rule.name);
        QCOMPARE(draft.triggers().size(), 3);
        QCOMPARE(draft.triggers().at(1).draftId, QStringLiteral("t2"));
        QCOMPARE(draft.conditions(), rule.condition.rules);
        QCOMPARE(draft.actions().size(), 1);
        QCOMPARE(draft.actions().first().toString(), ratingDraft(3).toString());
        QVERIFY(draft.triggersUnchanged());

        // The first controller received a copy of the rule, so this affects the second seed alone.
        // A stored rule without triggers is expected to open with the import trigger a new rule
        // gets.
        rule.triggers.clear();
        AutomationRuleDraftController bare(seed(rule));
        QCOMPARE(bare.triggers().size(), 1);
        QCOMPARE(bare.triggers().first().triggerKey, keyOf(RuleTrigger::onImport));
    }

    // The anchor is the current UTC minute: 10:37:45.120 gives 10:37:00.000.
    void scheduleTriggerValues()
    {
        AutomationRuleDraftController draft(seed(std::nullopt));
        // No index means append, so the schedule lands at position 1 behind the import trigger the
        // draft started with.
        draft.replaceTrigger(std::nullopt, RuleTrigger::onSchedule);
        QCOMPARE(draft.triggers().size(), 2);
        const qint64 anchor = QDateTime(QDate(2026, 3, 14), QTime(10, 37), Qt::UTC).toMSecsSinceEpoch();
        // The lists are compared in order, so the sequence of the three values counts as well as
        // their content.
        const QList<AutomationTriggerDraftValue> expected{{QStringLiteral("interval_minutes"), CatalogDraftValue::integer(60)},
                                                          {QStringLiteral("anchor_utc_millis"), CatalogDraftValue::integer(anchor)},
                                                          {QStringLiteral("misfire_policy"), CatalogDraftValue::text(QStringLiteral("skip"))}};
        QCOMPARE(draft.triggers().at(1).values, expected);
    }

    void replacingKeepsTheDraftId()
    {
        AutomationRuleDraftController draft(seed(storedRule({RuleAction::setRating(3)})));
        // Taken before the edit, to show that the neighbours at 0 and 2 are left alone.
        const QList<AutomationTriggerDraft> before = draft.triggers();
        int changes = 0;
        connect(&draft, &AutomationRuleDraftController::changed, this, [&] { ++changes; });
        draft.replaceTrigger(1, RuleTrigger::onUpdate);
        QCOMPARE(changes, 1);
        QCOMPARE(draft.triggers().size(), 3);
        QCOMPARE(draft.triggers().at(0), before.at(0));
        QCOMPARE(draft.triggers().at(2), before.at(2));
        const AutomationTriggerDraft &replaced = draft.triggers().at(1);
        QCOMPARE(replaced.draftId, QStringLiteral("t2"));
        QCOMPARE(replaced.triggerKey, keyOf(RuleTrigger::onUpdate));
        // With the stored trigger gone, buildTriggerSet makes a new one from the key: id "t2",
        // kind onUpdate, policy anyEvent.
        QVERIFY(!replaced.trigger);
    }

    void triggersUnchanged_data()
    {
        // The number picks the case in the switch of triggersUnchanged(); 0 falls to the default
        // and edits nothing.
        QTest::addColumn<int>("edit");
        QTest::addColumn<bool>("unchanged");
        QTest::newRow("untouched") << 0 << true;
        QTest::newRow("another kind") << 1 << false;
        QTest::newRow("one added") << 2 << false;
        QTest::newRow("one removed") << 3 << false;
        // Order is part of the comparison: t2, t1, t3 holds the same triggers as t1, t2, t3 and
        // still counts as changed.
        QTest::newRow("two of different kinds swapped") << 4 << false;
        QTest::newRow("replaced by its own kind") << 5 << false;
    }
    void triggersUnchanged()
    {
        QFETCH(int, edit);
        QFETCH(bool, unchanged);
        AutomationRuleDraftController draft(seed(storedRule({RuleAction::setRating(3)})));
        QList<AutomationTriggerDraft> triggers = draft.triggers();
        switch (edit) {
        case 1: draft.replaceTrigger(0, RuleTrigger::onUpdate); break;
        case 2: draft.replaceTrigger(std::nullopt, RuleTrigger::onTagChange); break;
        case 3: triggers.removeAt(2); draft.setTriggers(triggers); break;
        case 4: draft.setTriggers(moveRuleEditorItem(triggers, 0, 1)); break;
        // Replacing drops the stored configuration, which the rebuilt trigger lacks.
        case 5: draft.replaceTrigger(0, RuleTrigger::onImport); break;
        default: break;
        }
        QCOMPARE(draft.triggersUnchanged(), unchanged);
    }

    void canSave_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<RuleAction>>("stored");
        QTest::addColumn<QList<AutomationActionDraft>>("added");
        QTest::addColumn<int>("replaceWith"); // -1: triggers untouched
        QTest::addColumn<bool>("canSave");
        // The catalogue cannot rebuild this action, so a draft holding it can be saved only by
        // keeping the stored action it carries.
        const QList<RuleAction> legacy{RuleAction::hideField(QStringLiteral("notes"))};
        const int schedule = int(RuleTrigger::onSchedule);
        const int update = int(RuleTrigger::onUpdate);
        QTest::newRow("valid") << "Rate" << QList<RuleAction>{RuleAction::setRating(3)} << QList<AutomationActionDraft>{} << -1 << true;
        // Spaces alone do not count as a name; the rest of the row equals the valid one, so the
        // name decides.
        QTest::newRow("blank name") << "   " << QList<RuleAction>{RuleAction::setRating(3)} << QList<AutomationActionDraft>{} << -1 << false;
        QTest::newRow("no action") << "Rate" << QList<RuleAction>{} << QList<AutomationActionDraft>{} << -1 << false;
        QTest::newRow("action that does not build") << "Rate" << QList<RuleAction>{} << QList<AutomationActionDraft>{tagDraft(QString())}
                                                    << -1 << false;
        QTest::newRow("preserved, triggers unchanged") << "Renamed" << legacy << QList<AutomationActionDraft>{} << -1 << true;
        // Changed triggers do not by themselves bar a preserved action. Update passes the
        // compatibility call and schedule, in the next row, does not.
        QTest::newRow("preserved, compatible after a replace") << "Renamed" << legacy << QList<AutomationActionDraft>{} << update << true;
        QTest::newRow("preserved, incompatible after a replace") << "Renamed" << legacy << QList<AutomationActionDraft>{} << schedule << false;
        QTest::newRow("incompatible added action") << "Tag" << QList<RuleAction>{} << QList<AutomationActionDraft>{tagDraft("sky")} << schedule
                                                   << false;
        // The counterpart of the row above: the same schedule trigger, with the one action the
        // catalogue accepts after it.
        QTest::newRow("compatible after a schedule") << "Rate" << QList<RuleAction>{} << QList<AutomationActionDraft>{ratingDraft(2)}
                                                     << schedule << true;
    }
    void canSave()
    {
        QFETCH(QString, name);
        QFETCH(QList<RuleAction>, stored);
        QFETCH(QList<AutomationActionDraft>, added);
        QFETCH(int, replaceWith);
        QFETCH(bool, canSave);
        AutomationRuleDraftController draft(seed(storedRule(stored)));
        draft.setName(name);
        for (const AutomationActionDraft &a : added)
            draft.addAction(a);
        // The trigger kind travels as an int so that -1 can mean no replacement. Only position 0
        // is replaced; t2 and t3 stay, so in the schedule rows a single schedule trigger decides.
        if (replaceWith >= 0)
            draft.replaceTrigger(0, RuleTrigger(replaceWith));
        QCOMPARE(draft.canSave(), canSave);
    }

    void persistedActions()
    {
        const RuleAction legacy = RuleAction::hideField(QStringLiteral("notes"));
        AutomationRuleDraftController draft(seed(storedRule({legacy, RuleAction::setRating(3)})));
        QList<AutomationActionDraft> actions = draft.actions();
        // Index 1 is the rating, changed from 3 to 5. Index 0 is the preserved action and stays
        // untouched, so it must come back equal to the stored one and in first place.
        actions[1].values.first().value = CatalogDraftValue::integer(5);
        actions.append(tagDraft(QStringLiteral("sky")));
        draft.setActions(actions);
        QCOMPARE(buildPersistedActions(draft.catalog().calls, draft.actions()),
                 (QList<RuleAction>{legacy, RuleAction::setRating(5), RuleAction::addTag(QStringLiteral("sky"))}));
        // A draft that does not build must raise an error; leaving it out quietly would store a
        // rule with fewer actions than the editor shows.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, buildPersistedActions(draft.catalog().calls, {tagDraft(QString())}));
    }

    void scheduleFieldsOpen_data()
    {
        QTest::addColumn<qint64>("minutes");
        QTest::addColumn<QString>("interval");
        QTest::addColumn<QString>("unit");
        // The rows expect the largest unit that divides the minutes evenly: 1440 is 1 day, 120 is
        // 2 hours, and 90 is no whole number of hours and stays in minutes. 0 divides by
        // everything, so it shows as 0 days.
        QTest::newRow("a day") << qint64(1440) << "1" << "days";
        QTest::newRow("two hours") << qint64(120) << "2" << "hours";
        QTest::newRow("ninety minutes") << qint64(90) << "90" << "minutes";
        QTest::newRow("nothing") << qint64(0) << "0" << "days";
    }
    void scheduleFieldsOpen()
    {
        QFETCH(qint64, minutes);
        QFETCH(QString, interval);
        QFETCH(QString, unit);
        AutomationTriggerDraft draft;
        // The misfire policy is left out, so the "skip" expected below is the fallback. The anchor
        // 0 is a real value, the epoch, and must not be taken as missing and replaced by the
        // current time.
        draft.values = {{QStringLiteral("interval_minutes"), CatalogDraftValue::integer(minutes)},
                        {QStringLiteral("anchor_utc_millis"), CatalogDraftValue::integer(0)}};
        const ScheduleFields fields = scheduleFieldsOf(draft, QDateTime::currentDateTimeUtc());
        QCOMPARE(fields.interval, interval);
        QCOMPARE(fields.unit, unit);
        QCOMPARE(fields.anchor, QStringLiteral("1970-01-01T00:00:00.000Z"));
        QCOMPARE(fields.misfire, QStringLiteral("skip"));
    }

    void scheduleEmits_data()
    {
        QTest::addColumn<QString>("interval");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("anchor");
        QTest::addColumn<QString>("misfire"); // empty: none given
        QTest::addColumn<qint64>("minutes");
        QTest::addColumn<qint64>("anchorMillis");
        QTest::addColumn<QString>("policy");
        const qint64 eightUtc = QDateTime(QDate(2026, 5, 4), QTime(8, 0), Qt::UTC).toMSecsSinceEpoch();
        // Worked out in the zone of the machine running the test, so the row for a time without a
        // zone holds in any zone.
        const qint64 nineLocal = QDateTime(QDate(2026, 5, 4), QTime(9, 0), Qt::LocalTime).toMSecsSinceEpoch();
        QTest::newRow("three hours") << "3" << "hours" << "2026-05-04T08:00:00.000Z" << "" << qint64(180) << eightUtc << "run_once";
        // 3 days are 3 * 1440 = 4320 minutes, while the hours row above turns the same 3 into 3 *
        // 60 = 180.
        QTest::newRow("then in days") << "3" << "days" << "2026-05-04T08:00:00.000Z" << "" << qint64(4320) << eightUtc << "run_once";
        QTest::newRow("cleared interval") << "" << "hours" << "2026-05-04T08:00:00.000Z" << "" << qint64(0) << eightUtc << "run_once";
        // 09:00 at +01:00 is 08:00 UTC, so this row shares its expected anchor with the rows
        // ending in Z.
        QTest::newRow("an offset") << "15" << "minutes" << "2026-05-04T09:00:00+01:00" << "" << qint64(15) << eightUtc << "run_once";
        QTest::newRow("no zone is local") << "15" << "minutes" << "2026-05-04T09:00:00" << "" << qint64(15) << nineLocal << "run_once";
        // Text that is no date gives anchor 0 and leaves the interval and policy as they are, as a
        // cleared interval gives 0 minutes.
        QTest::newRow("a word") << "15" << "minutes" << "tomorrow" << "" << qint64(15) << qint64(0) << "run_once";
        QTest::newRow("only the policy") << "3" << "hours" << "2026-05-04T08:00:00.000Z" << "skip" << qint64(180) << eightUtc << "skip";
    }
    void scheduleEmits()
    {
        QFETCH(QString, interval);
        QFETCH(QString, unit);
        QFETCH(QString, anchor);
        QFETCH(QString, misfire);
        QFETCH(qint64, minutes);
        QFETCH(qint64, anchorMillis);
        QFETCH(QString, policy);
        AutomationTriggerDraft draft;
        draft.draftId = QStringLiteral("d1");
        draft.triggerKey = keyOf(RuleTrigger::onSchedule);
        draft.supported = true;
        // The draft starts with a policy other than the "skip" default. Rows without a policy must
        // keep run_once, which shows that the existing value is carried over.
        draft.values = {{QStringLiteral("misfire_policy"), CatalogDraftValue::text(QStringLiteral("run_once"))}};
        // Gives the draft a stored trigger to lose. If it survived the edit, buildTriggerSet would
        // return it unchanged and the new schedule values would have no effect.
        draft.trigger = stored(QStringLiteral("d1"), RuleTrigger::onSchedule);
        const AutomationTriggerDraft out =
            scheduleDraftFrom(draft, interval, unit, anchor, misfire.isEmpty() ? std::nullopt : std::optional<QString>(misfire));
        QCOMPARE(out.draftId, draft.draftId);
        QCOMPARE(out.triggerKey, draft.triggerKey);
        QVERIFY(!out.trigger);
        const QList<AutomationTriggerDraftValue> expected{{QStringLiteral("interval_minutes"), CatalogDraftValue::integer(minutes)},
                                                          {QStringLiteral("anchor_utc_millis"), CatalogDraftValue::integer(anchorMillis)},
                                                          {QStringLiteral("misfire_policy"), CatalogDraftValue::text(policy)}};
        QCOMPARE(out.values, expected);
    }

    void moves_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("down") << 0 << 1 << QStringList{"b", "a", "c"};
        QTest::newRow("up") << 2 << 1 << QStringList{"a", "c", "b"};
        // A target outside the list, 3 for three items or -1, leaves the order alone and does not
        // wrap round to the other end.
        QTest::newRow("past the end") << 2 << 3 << QStringList{"a", "b", "c"};
        QTest::newRow("before the start") << 0 << -1 << QStringList{"a", "b", "c"};
    }
    void moves()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QStringList, expected);
        QCOMPARE(moveRuleEditorItem(QStringList{"a", "b", "c"}, from, to), expected);
    }

    // Views holding an equal seed share one controller; it goes when the last lets go.
    void oneControllerPerSeed()
    {
        AppScope scope;
        AutomationRuleDraftFamily &family = automationRuleDraftProvider(scope);
        // Asking the same scope again must give the same family, otherwise two views would never
        // meet in one controller.
        QCOMPARE(&automationRuleDraftProvider(scope), &family);
        auto catalog = scriptedCatalog(&m_ids);
        auto dialog = family.get(seed(std::nullopt, catalog));
        dialog->setName(QStringLiteral("Typed in the dialog"));
        // Another catalogue object, the same key: the same opening.
        auto expanded = family.get(seed(std::nullopt));
        QCOMPARE(expanded.get(), dialog.get());
        QCOMPARE(expanded->name(), QStringLiteral("Typed in the dialog"));
        // Watches the controller without keeping it alive, so the two handles alone decide its
        // lifetime.
        QPointer<AutomationRuleDraftController> watched(dialog.get());
        dialog.reset();
        // The seed is built anew for each lookup, with its own catalogue object, so a hit depends
        // on the key and the absent rule.
        QVERIFY(family.contains(seed(std::nullopt)));
        expanded.reset();
        QVERIFY(!family.contains(seed(std::nullopt)));
        // The family forgets the controller at once, but the object itself may be deleted later,
        // so this waits with the event loop running.
        QTRY_VERIFY(watched.isNull());
        // The same seed now opens a new controller: the typed name went with the old one.
        QVERIFY(family.get(seed(std::nullopt))->name().isEmpty());
    }
};

QTEST_MAIN(AutomationRuleDraftTest)
#include "automation_rule_draft_test.moc"
