// The rule editor over the real engine on a temporary library: a new rule stored as typed (its
// name trimmed, the seed's id, switched on, global, made now), an edit keeping what the rule was,
// a rating edited from 3 to 5, a trashing rule approved or not, a double click on Save making one
// rule, a refused save reported with the dialog kept, Run Now running the stored rule (asking
// first for one that trashes, reporting its counts or the safe text of its failure), the
// pickers' entries and answers, and a plug-in action following whether its capability may run.
#include "api/assets/read.h"
#include "api/assets/write.h"
#include "api/automations.h"
#include "api/plugin_actions.h"
#include "api/plugins.h"
#include "bridge/engine_errors.h"
#include "bridge/wait_for.h"
#include "core/providers/app_scope.h"
#include "features/automation/automation_manager.h"
#include "features/automation/ui/rule_editor_state.h"
#include "localization/app_localizations.h"
#include "plugins/plugin_availability.h"
#include "support/signed_plugins.h"
#include "support/temporary_libraries.h"
#include "widgets/qml_dialog.h"
#include "widgets/quonta_snack_bar.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Ends in 123 milliseconds, so a creation time cut to whole seconds on its way through the engine
// would fail the comparison.
constexpr qint64 kNow = 1767225600123;

// The selection scope and the older creation time differ on purpose from what a new rule gets,
// which is global and kNow. An edit that fell back to those defaults would therefore show. The
// trigger's id derives from the rule's: "kept" gives "kept-t".
AutomationRule storedRule(const QString &id, QList<RuleAction> actions, bool enabled = true)
{
    AutomationRule r;
    r.id = id;
    r.name = QStringLiteral("Stored");
    r.isEnabled = enabled;
    AutomationConfiguredTrigger trigger;
    trigger.id = id + QStringLiteral("-t");
    trigger.trigger = RuleTrigger::onImport;
    trigger.configuration = AutomationTriggerConfiguration::event(AutomationTriggerOriginPolicy::anyEvent);
    r.triggers = {trigger};
    r.scope = AutomatonScope::selection();
    r.actions = std::move(actions);
    r.createdAt = 1600000000000;
    return r;
}

} // namespace

// One engine and one library serve the whole run, and init clears rules, ratings and recorded
// dialogs before each slot. A test queues its dialog answers, drives an editor made by open, then
// reads the outcome back from the engine and not from the editor. Editors are locals of their
// slots, so they are gone before init replaces the scope they use.
class RuleEditorTest : public QObject {
    Q_OBJECT

    quonta_test::TemporaryLibraries m_libraries;
    QStringList m_assets;
    // Declared after the libraries, so it is destroyed before them. init replaces it for each
    // test, so provider state from one test does not reach the next.
    std::unique_ptr<AppScope> m_scope;
    std::unique_ptr<DialogHost> m_dialogs;
    std::unique_ptr<QuontaSnackBar> m_toasts;
    // Answers for coming dialogs, used up from the front. A test must fill the list before the
    // call that opens the dialog.
    QList<QVariant> m_answers;
    QStringList m_asked;
    // Filled together with m_asked, so the same index in both lists describes the same dialog.
    QList<QVariantMap> m_askedWith;

    // Hands out plain pointers to the fixture's own objects, so an editor made with this context
    // must not outlive them.
    MenuContext context()
    {
        MenuContext c;
        c.scope = m_scope.get();
        c.dialogs = m_dialogs.get();
        c.toasts = m_toasts.get();
        // Static because the callback below returns a reference to it. The texts stay alive after
        // this method has returned, and a static needs no capture.
        static const std::shared_ptr<const AppLocalizations> english = lookupAppLocalizations(QLocale(QStringLiteral("en")));
        c.texts = []() -> const AppLocalizations & { return *english; };
        return c;
    }

    // The editor of one opening, as the dialog holds it.
    std::unique_ptr<RuleEditorState> open(std::optional<AutomationRule> rule, RuleEditorState::Dependencies deps = {})
    {
        // An existing rule lends the draft its id, while a new one gets a fixed id in place of a
        // random one. The rule itself goes along too, empty for a new rule, which is what
        // isEditing reflects.
        AutomationRuleDraftSeed seed{rule ? rule->id : QStringLiteral("3f1c2a9e-0000-4000-8000-00000000c0de"), rule,
                                     AutomationCatalogState::fromEngine()};
        // Fills in the fixed clock unless a test supplies its own, so tests that set other
        // dependencies can leave this one empty.
        if (!deps.now)
            deps.now = [] { return kNow; };
        return std::make_unique<RuleEditorState>(context(), automationRuleDraftProvider(*m_scope).get(seed),
                                                 lookupAppLocalizations(QLocale(QStringLiteral("en"))), std::move(deps));
    }

    // Waits for the engine's answer, so what it returns is what was stored and not what an editor
    // holds.
    QList<AutomationRule> rules() { return quonta::waitFor(api::getAutomationRules()); }

private slots:
    void initTestCase()
    {
        // The engine has to run before a library is opened, and a library has to be open before
        // pictures are imported.
        m_libraries.startEngine();
        m_libraries.openNext(QStringLiteral("Rule editor"));
        QImage image(24, 16, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        m_assets = m_libraries.importPictures({{QStringLiteral("e/one.png"), image}, {QStringLiteral("e/two.png"), image}});
        // Two assets are needed later: the Run Now test expects a toast that counts exactly two
        // successes.
        QCOMPARE(m_assets.size(), 2);
        m_dialogs = std::make_unique<DialogHost>(DialogHost::Dependencies{
            .overlay = {},
            .responder = [this](const QString &type, const QVariantMap &properties) -> std::optional<QVariant> {
                // The type and properties are recorded before the answer is given, so a dialog
                // that gets no queued answer is still listed.
                m_asked.append(type);
                m_askedWith.append(properties);
                // With the queue empty the answer is an invalid QVariant, the same value a test
                // queues to stand for a dismissed dialog. An unexpected dialog therefore does not
                // block the run.
                return m_answers.isEmpty() ? QVariant() : m_answers.takeFirst();
            },
            .preferences = {}});
        m_toasts = std::make_unique<QuontaSnackBar>(QuontaSnackBar::Dependencies{});
    }

    // Rules are deleted through the engine before the new scope is made, so the providers of that
    // scope start from an empty set.
    void init()
    {
        for (const AutomationRule &r : rules())
            quonta::waitFor(api::deleteAutomationRule(r.id));
        // Puts both assets back to two stars. The Run Now rows that must change nothing expect to
        // find exactly this value.
        quonta::waitFor(api::setRatingForAssets({.assetIds = m_assets, .rating = quint8(2)}));
        m_scope = std::make_unique<AppScope>();
        m_answers.clear();
        m_asked.clear();
        m_askedWith.clear();
    }

    void aNewRuleIsStoredAsTyped()
    {
        auto editor = open(std::nullopt);
        QVERIFY(!editor->isEditing());
        // A new draft already holds an import trigger, so the name and an action are what is left
        // to fill in before saving.
        QCOMPARE(editor->triggers()->count(), 1);
        QCOMPARE(editor->triggers()->items().first().label, QStringLiteral("When assets are imported"));
        QVERIFY(!editor->canSave());
        editor->setName(QStringLiteral("   Rate the new ones  "));
        // A rating starts at one star.
        editor->addCatalogAction(QStringLiteral("core.asset.rating.set"));
        QCOMPARE(editor->actions()->items().first().editor, QStringLiteral("rating"));
        QCOMPARE(editor->actions()->items().first().rating, 1);
        editor->setActionRating(0, 4);
        QVERIFY(editor->canSave());
        // The spy has to exist before the save, because the request to close is sent while the
        // save runs.
        QSignalSpy closes(editor.get(), &RuleEditorState::closeRequested);
        QVERIFY(quonta::waitFor(editor->saveRule()));
        QCOMPARE(closes.size(), 1);

        const QList<AutomationRule> stored = rules();
        QCOMPARE(stored.size(), 1);
        const AutomationRule &rule = stored.first();
        // The stored id is the one the seed gave the draft, so saving does not invent another.
        QCOMPARE(rule.id, editor->ruleKey());
        QCOMPARE(rule.name, QStringLiteral("Rate the new ones"));
        QVERIFY(rule.isEnabled);
        QCOMPARE(rule.scope, AutomatonScope::global());
        QCOMPARE(rule.createdAt, kNow);
        QCOMPARE(rule.triggers.size(), 1);
        QVERIFY(rule.triggers.first().trigger == RuleTrigger::onImport);
        QCOMPARE(rule.actions, QList<RuleAction>{RuleAction::setRating(4)});
    }

    // An edit keeps the id, scope, switch and creation time; a rating of 3 edited to 5 is stored as 5.
    void anEditKeepsWhatTheRuleWas()
    {
        // Made switched off, since a new rule is switched on: an edit that used the new-rule path
        // would turn it on and fail below.
        const AutomationRule before = storedRule(QStringLiteral("kept"), {RuleAction::setRating(3)}, false);
        // Stored before the editor opens, so the save meets an existing rule and has to update it.
        quonta::waitFor(api::createAutomationRule(before));
        auto editor = open(before);
        QVERIFY(editor->isEditing());
        QCOMPARE(editor->actions()->items().first().rating, 3);
        QVERIFY(editor->draft().triggersUnchanged());
        editor->setName(QStringLiteral("Five stars"));
        editor->setActionRating(0, 5);
        QVERIFY(quonta::waitFor(editor->saveRule()));
        // Copied by value because rules() returns a temporary list, and a reference to its first
        // element would dangle after this statement.
        const AutomationRule after = rules().first();
        QCOMPARE(after.id, before.id);
        QCOMPARE(after.scope, before.scope);
        QCOMPARE(after.createdAt, before.createdAt);
        QCOMPARE(after.isEnabled, false);
        QCOMPARE(after.name, QStringLiteral("Five stars"));
        // The whole trigger is compared, its id and origin setting included, so renaming the rule
        // must not rebuild it.
        QCOMPARE(after.triggers, before.triggers);
        QCOMPARE(after.actions, QList<RuleAction>{RuleAction::setRating(5)});
    }

    void aTrashingRuleIsSwitchedOnOnlyOnceApproved_data()
    {
        QTest::addColumn<bool>("approve");
        QTest::newRow("approved") << true;
        QTest::newRow("cancelled") << false;
    }
    // Both rows save successfully and store the same trash action. The answer decides only whether
    // the rule is switched on, so cancelling the confirmation keeps the user's work as a rule that
    // is off.
    void aTrashingRuleIsSwitchedOnOnlyOnceApproved()
    {
        QFETCH(bool, approve);
        auto editor = open(std::nullopt);
        editor->setName(QStringLiteral("Clean up"));
        editor->addCatalogAction(QStringLiteral("core.asset.trash"));
        QVERIFY(editor->actions()->items().first().highRisk);
        m_answers = {approve};
        QVERIFY(quonta::waitFor(editor->saveRule()));
        QCOMPARE(m_asked, QStringList{QStringLiteral("GlassConfirmationDialog")});
        const QList<AutomationRule> stored = rules();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().isEnabled, approve);
        QCOMPARE(stored.first().actions, QList<RuleAction>{RuleAction::trashAsset()});
        // Asks the engine for its own approval record as well, which has to agree with the switch
        // on the stored rule.
        QCOMPARE(quonta::waitFor(api::automationRuleApprovalStatus(stored.first().id)), approve);
    }

    // A second click while the first save waits stores nothing more.
    void aDoubleClickOnSaveMakesOneRule()
    {
        auto editor = open(std::nullopt);
        editor->setName(QStringLiteral("Once"));
        editor->addCatalogAction(QStringLiteral("core.asset.rating.set"));
        QSignalSpy closes(editor.get(), &RuleEditorState::closeRequested);
        // This call only starts the save and returns, with the flag already set. The second call
        // comes before the event loop has run again, which is the moment a double click would hit.
        editor->save();
        QVERIFY(editor->saving());
        editor->save();
        // Runs the event loop for up to ten seconds until the save has finished. A single close
        // request shows that one save went through.
        QTRY_COMPARE_WITH_TIMEOUT(closes.size(), 1, 10000);
        QVERIFY(!editor->saving());
        QCOMPARE(rules().size(), 1);
    }

    // The failure in the user's words in a toast; the draft and the dialog stay.
    void aRefusedSaveIsReported()
    {
        // Replaces only the storing step, so the editor's own checks and its handling of errors
        // still run.
        auto editor = open(std::nullopt, {.persist = [](AutomationRule, bool) -> QCoro::Task<void> {
                                               throw EngineError(QStringLiteral("disk full"), EngineErrorCode::diskFull);
                                               // Never reached, but it makes the lambda a
                                               // coroutine. The exception then travels through the
                                               // returned task to whoever awaits it, instead of
                                               // being thrown at the call.
                                               co_return;
                                           },
                                           .now = {}});
        editor->setName(QStringLiteral("Refused"));
        editor->addCatalogAction(QStringLiteral("core.asset.rating.set"));
        QSignalSpy closes(editor.get(), &RuleEditorState::closeRequested);
        QSignalSpy toasts(m_toasts.get(), &QuontaSnackBar::shown);
        QVERIFY(!quonta::waitFor(editor->saveRule()));
        QCOMPARE(closes.size(), 0);
        QCOMPARE(toasts.size(), 1);
        // The toast's sentence comes from the error code. The engine's own words, "disk full", do
        // not appear in it.
        QCOMPARE(toasts.first().first().toString(), QStringLiteral("There is not enough free disk space."));
        // The flag must be cleared on failure as well. If it stayed set, the editor would remain
        // busy and the user could not try again.
        QVERIFY(!editor->saving());
        QVERIFY(editor->canSave());
        QCOMPARE(editor->name(), QStringLiteral("Refused"));
    }

    // Run Now runs the stored rule, never the unsaved edits, and reports its counts; a rule that
    // trashes runs only once approved; a failure shows the safe text, not the engine's words.
    void runNowRunsTheStoredRule_data()
    {
        QTest::addColumn<QList<RuleAction>>("actions");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QVariantList>("answers");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<int>("rating");
        // The editor holds an unsaved rating of 5 in each row, so a run that used the draft would
        // show up as 5. Here the stored 2 is applied to both assets.
        QTest::newRow("the stored rating") << QList<RuleAction>{RuleAction::setRating(2)} << true << QVariantList{} << QStringList{}
                                           << "2 succeeded, 0 failed" << 2;
        // Neither the stored 4 nor the edited 5 may appear. Refusing stops the whole rule before
        // its first action and not just the trashing, and it shows no toast.
        QTest::newRow("a trashing rule not approved")
            << QList<RuleAction>{RuleAction::setRating(4), RuleAction::trashAsset()} << true << QVariantList{false}
            << QStringList{QStringLiteral("GlassConfirmationDialog")} << QString() << 2;
        // The rule is opened in the editor but never stored, so the engine cannot run it and the
        // failure text is shown.
        QTest::newRow("a rule the engine lacks") << QList<RuleAction>{RuleAction::setRating(3)} << false << QVariantList{} << QStringList{}
                                                 << "Error running rule: The action failed without a safe detail message." << 2;
    }
    void runNowRunsTheStoredRule()
    {
        QFETCH(QList<RuleAction>, actions);
        QFETCH(bool, stored);
        QFETCH(QVariantList, answers);
        QFETCH(QStringList, asked);
        QFETCH(QString, toast);
        QFETCH(int, rating);
        // The helper's selection scope is replaced by the global one, so the run covers both
        // imported assets without anything being selected.
        const AutomationRule before = storedRule(QStringLiteral("run"), actions).withScope(AutomatonScope::global());
        if (stored)
            quonta::waitFor(api::createAutomationRule(before));
        // Starts the manager's loading and waits for a value, so the run does not begin while the
        // list of rules is still being read.
        AutomationManager::of(*m_scope).read();
        QTRY_VERIFY_WITH_TIMEOUT(AutomationManager::of(*m_scope).peek().hasValue(), 10000);
        // Taken before the run to compare with afterwards. The revision must move after a success
        // and after a failure, but not when the user refused, which is the same condition as a
        // toast being expected.
        const int revision = AutomationHealthRevision::of(*m_scope).value();
        auto editor = open(before);
        editor->setActionRating(0, 5);
        m_answers = answers;
        QSignalSpy toasts(m_toasts.get(), &QuontaSnackBar::shown);
        editor->runNow();
        // The flag is set before runNow returns, so waiting for it to clear below cannot pass
        // before the run has begun.
        QVERIFY(editor->running());
        QTRY_VERIFY_WITH_TIMEOUT(!editor->running(), 20000);
        QCOMPARE(m_asked, asked);
        QCOMPARE(toasts.isEmpty() ? QString() : toasts.first().first().toString(), toast);
        QCOMPARE(AutomationHealthRevision::of(*m_scope).value() != revision, !toast.isEmpty());
        for (const QString &id : m_assets) {
            const std::optional<Asset> asset = quonta::waitFor(api::getAssetById(id));
            // An asset in the trash can still be read by its id, so the deletion time is checked
            // too.
            QVERIFY(asset && !asset->deletedAt);
            QCOMPARE(asset->rating, std::optional<quint8>(quint8(rating)));
        }
    }

    void theTriggerPickerAddsAndReplaces()
    {
        auto editor = open(std::nullopt);
        const QString first = editor->draft().triggers().first().draftId;
        m_answers = {QStringLiteral("core.trigger.onSchedule")};
        // An empty index adds a trigger at the end of the list, while a number replaces the
        // trigger at that place.
        quonta::waitFor(editor->chooseTriggerAt(std::nullopt));
        QCOMPARE(m_asked.last(), QStringLiteral("TriggerPicker"));
        QCOMPARE(editor->triggers()->count(), 2);
        const RuleEditorTriggerRow schedule = editor->triggers()->items().at(1);
        QVERIFY(schedule.schedule);
        // A new schedule starts at one hour, and the interval is held as text, ready for the input
        // field.
        QCOMPARE(schedule.interval, QStringLiteral("1"));
        QCOMPARE(schedule.unit, QStringLiteral("hours"));

        // A kind not connected yet is not taken; a replaced trigger keeps its draft id.
        m_answers = {QStringLiteral("core.trigger.onRatingChange")};
        quonta::waitFor(editor->chooseTriggerAt(0));
        QCOMPARE(editor->triggers()->items().first().label, QStringLiteral("When assets are imported"));
        m_answers = {QStringLiteral("core.trigger.onSchedule")};
        quonta::waitFor(editor->chooseTriggerAt(0));
        // The picker is told which row it replaces through this property.
        QCOMPARE(m_askedWith.last().value(QStringLiteral("replacing")).toInt(), 0);
        // The kind changes but the draft id does not. In the flow graph a trigger's node id is
        // built from the draft id, so its place there survives the replacement.
        QCOMPARE(editor->draft().triggers().first().draftId, first);
        QCOMPARE(editor->triggers()->items().first().label, QStringLiteral("Interval schedule"));

        // Dismissed: nothing changes.
        m_answers = {QVariant()};
        quonta::waitFor(editor->chooseTriggerAt(std::nullopt));
        QCOMPARE(editor->triggers()->count(), 2);
    }

    void theTriggerPickersEntries_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("firstTitle");
        QTest::addColumn<bool>("anyUnavailable");
        // The query is in capitals and the title is not, so the match has to ignore case.
        QTest::newRow("capitals") << "IMPORTED" << "When assets are imported" << false;
        QTest::newRow("nothing matches") << "zzz" << "" << false;
    }
    void theTriggerPickersEntries()
    {
        QFETCH(QString, query);
        QFETCH(QString, firstTitle);
        QFETCH(bool, anyUnavailable);
        auto editor = open(std::nullopt);
        // The second argument is the index of the trigger being replaced. That trigger has the
        // import kind, so the import entry comes back marked as selected.
        const QList<RuleEditorPickerEntry> entries = editor->triggerEntries(query, 0);
        QCOMPARE(entries.isEmpty() ? QString() : entries.first().title, firstTitle);
        QCOMPARE(std::any_of(entries.begin(), entries.end(), [](const RuleEditorPickerEntry &e) { return !e.available; }), anyUnavailable);
        if (!entries.isEmpty())
            QVERIFY(entries.first().selected);

        // All kinds: the available first, then the rest.
        const QList<RuleEditorPickerEntry> all = editor->triggerEntries(QString(), -1);
        const auto schedule = std::find_if(all.begin(), all.end(), [](const RuleEditorPickerEntry &e) { return e.key == QLatin1String("core.trigger.onSchedule"); });
        QVERIFY(schedule != all.end());
        QCOMPARE(schedule->icon, QStringLiteral("schedule"));
        const auto firstLater = std::find_if(all.begin(), all.end(), [](const RuleEditorPickerEntry &e) { return !e.available; });
        // Checks the order by finding the first unavailable entry and requiring each one after it
        // to be unavailable too. If there were none, the range would be empty and the check would
        // hold.
        QVERIFY(std::all_of(firstLater, all.end(), [](const RuleEditorPickerEntry &e) { return !e.available; }));
    }

    // The action picker leaves out the capability kind and what the triggers rule out; what is
    // not connected yet stays, saying why.
    void theActionPickersEntries()
    {
        auto editor = open(std::nullopt);
        const QList<RuleEditorPickerEntry> all = editor->actionEntries(QString());
        QStringList keys;
        for (const RuleEditorPickerEntry &e : all)
            keys.append(e.key);
        // Plug-in capabilities are offered through pluginCapabilities, one entry for each, so the
        // general kind behind them must not appear in this list as well.
        QVERIFY(!keys.contains(QStringLiteral("installed.capability.invoke")));
        QVERIFY(keys.contains(QStringLiteral("core.asset.rating.set")));
        const auto move = std::find_if(all.begin(), all.end(), [](const RuleEditorPickerEntry &e) { return e.key == QLatin1String("legacy.asset.folder.move"); });
        QVERIFY(move != all.end());
        QVERIFY(!move->available);
        QCOMPARE(move->subtitle, QStringLiteral("Folder movement is unavailable until additive and exclusive folder semantics are separated."));
        // The spaces at both ends and the capitals must not matter, while the words between them
        // still have to match a single entry.
        const QList<RuleEditorPickerEntry> found = editor->actionEntries(QStringLiteral("  BUILT-IN RATING "));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().section, QStringLiteral("metadata"));
        // Each entry shows its catalogue category's icon: the built-in actions organise.
        QCOMPARE(found.first().icon, QStringLiteral("folder"));
        QVERIFY(found.first().iconOutlined);
        // The catalogue is read from the engine once.
        QCOMPARE(AutomationCatalogState::fromEngine().get(), AutomationCatalogState::fromEngine().get());

        m_answers = {QStringLiteral("core.asset.description.set")};
        quonta::waitFor(editor->addActionFromPicker());
        QCOMPARE(m_asked.last(), QStringLiteral("ActionPicker"));
        // The kind of action picks the field shown in its row: a description gets a text box of
        // several lines, where a rating gets stars.
        QCOMPARE(editor->actions()->items().first().editor, QStringLiteral("multilinetext"));
    }

    // Choosing an origin leaves the trigger that one value; what it was stored as stays.
    void anOriginIsChosen()
    {
        // The rule is only opened and not stored, as this test looks at the draft alone.
        const AutomationRule before = storedRule(QStringLiteral("origin"), {RuleAction::setRating(3)});
        auto editor = open(before);
        const RuleEditorTriggerRow row = editor->triggers()->items().first();
        QVERIFY(row.takesOrigin);
        QCOMPARE(row.origin, QStringLiteral("any_event"));
        editor->setTriggerOrigin(0, QStringLiteral("root_event_only"));
        // An unknown word is ignored, and the origin chosen just before stays in force.
        editor->setTriggerOrigin(0, QStringLiteral("sideways"));
        const AutomationTriggerDraft &d = editor->draft().triggers().first();
        QCOMPARE(d.values, (QList<AutomationTriggerDraftValue>{{QStringLiteral("origin_policy"), CatalogDraftValue::text(QStringLiteral("root_event_only"))}}));
        // The stored trigger remains beside the new value, so the draft holds both what the rule
        // had and what the user chose.
        QVERIFY(d.trigger.has_value());
        QCOMPARE(editor->triggers()->items().first().origin, QStringLiteral("root_event_only"));
    }

    // A package's second capability binds that capability: its own six texts reach the build.
    void aPluginCapabilityIsBuiltFromItsOwnTexts()
    {
        // The first placeholder is used twice, so an id also makes its contribution id: "tag.sea"
        // gives "c-tag.sea". The two records share package, version, digest and provider and
        // differ only in their contribution.
        const auto capability = [](const char *id, const char *name) {
            return QStringLiteral(R"({"plugin_id":"org.example.sky","package_version":"2.0.0","package_digest":"d1","state":"enabled",)"
                                  R"("profile":{"provider_id":"tagger"},"contribution":{"capability_id":"%1","contribution_id":"c-%1",)"
                                  R"("display_name":"%2","description":"","risk":"low"}})")
                .arg(QLatin1String(id), QLatin1String(name));
        };
        const QString listing = QLatin1Char('[') + capability("tag.sky", "Sky tagger") + QLatin1Char(',') + capability("tag.sea", "Sea tagger")
                                + QLatin1Char(']');
        // Declared before the editor, so it outlives the callback that holds a reference to it.
        QList<LocalPlugin> built;
        auto editor = open(std::nullopt, {.persist = {},
                                          .now = {},
                                          .listPlugins = [listing]() -> QCoro::Task<QString> { co_return QString(listing); },
                                          .buildPluginAction = [&built](LocalPlugin p) -> QCoro::Task<RuleAction> {
                                              built.append(p);
                                              // Copies the texts of the record it was handed, so
                                              // the action in the draft shows which capability the
                                              // editor passed on.
                                              co_return RuleAction(RuleAction_InvokeInstalledCapability{
                                                  p.pluginId, p.packageVersion, p.packageDigest, p.providerId, p.capabilityId, p.contributionId});
                                          }});
        // The listing has to be read first. The search and the picker's answer below both work on
        // its result.
        quonta::waitFor(editor->readPlugins());
        QCOMPARE(editor->pluginsState(), QStringLiteral("ready"));
        QVERIFY(editor->actionEntries(QStringLiteral("sea")).isEmpty());
        const QList<CapabilityPresentation> found = editor->pluginCapabilities(QStringLiteral("sea"));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().label, QStringLiteral("Sea tagger"));
        // The plug-in's id matches as well as a capability's name, and as both capabilities carry
        // the same id, both are found.
        QCOMPARE(editor->pluginCapabilities(QStringLiteral("org.example.sky")).size(), 2);
        // The picker answers with the presentation's id, which the editor has to trace back to the
        // right one of two records from the same package.
        m_answers = {found.first().id};
        quonta::waitFor(editor->addActionFromPicker());
        QCOMPARE(built.size(), 1);
        // Taking the package's first record would give "tag.sky" here, so this tells a lookup by
        // capability from a lookup by plug-in.
        QCOMPARE(built.first().capabilityId, QStringLiteral("tag.sea"));
        QCOMPARE(built.first().contributionId, QStringLiteral("c-tag.sea"));
        QCOMPARE(editor->draft().actions().size(), 1);
        const auto *action = editor->draft().actions().first().action->as<RuleAction_InvokeInstalledCapability>();
        QVERIFY(action);
        QCOMPARE(action->capabilityId, QStringLiteral("tag.sea"));
    }

    // A stored rule's capability: unusable (its binding said, no legacy note) until it may run
    // here, then usable with its risk and permissions; disabled, unusable again once the
    // extensions are read again.
    void aPluginActionFollowsWhatMayRunNow()
    {
        quonta_test::SignedPlugins plugins(m_libraries.appDataPath());
        QVERIFY(plugins.ready());
        QTemporaryDir files;
        QFile package(plugins.write(files.filePath(QStringLiteral("sky.quonta-plugin")), quonta_test::SignedPlugins::skyManifest()));
        QVERIFY(package.open(QIODevice::ReadOnly));
        const QByteArray bytes = package.readAll();
        quonta::waitFor(api::installLocalPluginPackage(bytes));
        const QList<LocalPlugin> installed = LocalPlugin::decodeList(quonta::waitFor(api::listLocalPlugins()));
        QCOMPARE(installed.size(), 1);
        const LocalPlugin record = installed.first();
        // Switched off before the rule is made, so the editor starts from an installed plug-in
        // that may not run. The digest and version name exactly the package that was installed.
        quonta::waitFor(api::setLocalPluginEnabled({.enabled = false, .packageDigest = record.packageDigest,
                                                    .packageVersion = record.packageVersion, .pluginId = record.pluginId}));
        // The action can be built while the plug-in is switched off, which is how the stored rule
        // comes to hold a capability that may not run yet.
        const RuleAction action = quonta::waitFor(api::buildInstalledPluginAction({.capabilityId = record.capabilityId,
                                                                                    .contributionId = record.contributionId,
                                                                                    .packageDigest = record.packageDigest,
                                                                                    .packageVersion = record.packageVersion,
                                                                                    .pluginId = record.pluginId,
                                                                                    .providerId = record.providerId}));
        const AutomationRule stored = storedRule(QStringLiteral("sky"), {action});
        quonta::waitFor(api::createAutomationRule(stored));
        auto editor = open(stored);
        AsyncProvider<PluginRecordMap> *eligible = PluginAvailability::of(*m_scope).eligiblePluginRecordsProvider();
        // The row is read only after loading has ended. Otherwise it might look unavailable just
        // because the records had not arrived.
        QTRY_VERIFY_WITH_TIMEOUT(!eligible->isLoading(), 10000);
        // The row is a copy, so it does not follow later changes and is fetched again after each
        // reload.
        RuleEditorActionRow row = editor->actions()->items().first();
        QVERIFY(row.unavailable);
        QVERIFY(row.plugin.shown);
        QVERIFY(!row.plugin.available);
        // Reads as plug-in id, "@", version, then the provider after the dot.
        QCOMPARE(row.plugin.binding, QStringLiteral("org.example.sky@1.2.0 • tagger"));
        QVERIFY(!row.notes.contains(QStringLiteral("Unavailable legacy action — its saved values are preserved.")));

        quonta::waitFor(api::setLocalPluginEnabled({.enabled = true, .packageDigest = record.packageDigest,
                                                    .packageVersion = record.packageVersion, .pluginId = record.pluginId}));
        // Switching the plug-in on happens in the engine, so the records this scope holds are read
        // again here. The editor stays open throughout and has to pick up the change by itself.
        PluginAvailability::of(*m_scope).reload();
        // Fetches the row afresh on each attempt, since a copy taken earlier would never change.
        QTRY_VERIFY_WITH_TIMEOUT(!editor->actions()->items().first().unavailable, 10000);
        row = editor->actions()->items().first();
        QVERIFY(row.plugin.available);
        // The risk comes first and the permissions follow, joined by the same dot. A low risk also
        // means that the row is not marked as high risk.
        QCOMPARE(row.plugin.detail, QStringLiteral("low • assets.readMetadata • assets.writeMetadata"));
        QVERIFY(!row.highRisk);

        quonta::waitFor(api::setLocalPluginEnabled({.enabled = false, .packageDigest = record.packageDigest,
                                                    .packageVersion = record.packageVersion, .pluginId = record.pluginId}));
        PluginAvailability::of(*m_scope).reload();
        QTRY_VERIFY_WITH_TIMEOUT(editor->actions()->items().first().unavailable, 10000);
        // The action stays in the list when its plug-in is switched off again, and only its
        // availability changes.
        QVERIFY(!editor->actions()->items().first().plugin.available);
    }
};

// Supplies main with a Qt application object, whose event loop the waits above depend on. The
// generated moc file follows because the test class lives in this source file.
QTEST_MAIN(RuleEditorTest)
#include "rule_editor_test.moc"
