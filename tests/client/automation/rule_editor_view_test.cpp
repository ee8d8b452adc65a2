// The rule editor drawn in an offscreen window over the automations workspace and the real
// engine: New Rule in the title bar, the trigger picker adding a schedule, the action picker
// adding a rating set by its stars, a condition edited in the rule rows, Save making the rule's
// card; a double click on the card
// editing it; a rule whose action the catalogue keeps only as stored; a builder whose actions
// cannot run as they stand. Pictures in English and French go to $QUONTA_SHOT_DIR when it is set.
#include "api/automations.h"
#include "bridge/wait_for.h"
#include "core/workspace/desktop_workspace.h"
#include "localization/localization.h"
#include "automation_views.h"
#include "support/temporary_libraries.h"

#include <QQuickItem>
#include <QTest>

// Drives the rule editor from outside, as a user would, and then reads the engine to see what was
// really stored. A test picks a language, opens the QML host below and finds items by object name.
// It clicks or types, waits for the screen to follow, and compares the rules that the api returns.
// The tests share one engine and one library, so init deletes the stored rules and builds a new
// scope before a test, and cleanup closes the window after it. Tests that start from a stored rule
// must create it before the window opens on its card.
Q_IMPORT_QML_PLUGIN(Quonta_WorkspaceBarsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AutomationWorkspacePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AutomationEditorPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_SmartFoldersPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_CenterFilterPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_ReactionsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_RoutingPlugin)

namespace {

// Milliseconds, an upper limit and not a pause: the QTRY macros poll while events run and go on as
// soon as the condition holds, so a long limit costs time only when a test fails.
constexpr int kWait = 10000;
// Both ways into the editor end at the same opener: the title bar passes an empty id for a new
// rule, the workspace passes the id of the rule to edit. The scope and dialogs start as null and
// reach the children through bindings, so values assigned after loading still arrive. The title
// bar is declared after the workspace and so is drawn over it, and the overlay stands above both
// by its z.
constexpr auto kHost = R"(
import QtQuick
import QtQuick.Window
import Quonta.Core
import Quonta.Widgets
import Quonta.WorkspaceBars
import Quonta.AutomationWorkspace
import Quonta.AutomationEditor
Window {
    id: host
    width: 1180; height: 860; visible: true
    property AppScope scope: null
    property DialogHost dialogs: null
    property alias overlay: overlay
    QuontaAppBackdrop {
        anchors.fill: parent
        QuontaGlassContainer {
            anchors.fill: parent
            surface: QuontaGlassContainer.Canvas
            AutomationView {
                anchors.fill: parent
                scope: host.scope
                dialogs: host.dialogs
                editRule: ruleId => editors.open(ruleId)
            }
        }
        DesktopWorkspaceTitleBar {
            width: parent.width
            scope: host.scope
            workspace: DesktopWorkspace.Automations
            newRuleAction: () => editors.open("")
        }
    }
    RuleEditorOpener {
        id: editors
        scope: host.scope
        dialogs: host.dialogs
    }
    Item { id: overlay; anchors.fill: parent; z: 100 }
}
)";

} // namespace

// QObject has to be the first base for moc. The second base is inherited privately and brings the
// window host and the lookups by object name that the tests use unqualified.
class RuleEditorViewTest : public QObject, quonta_test::AutomationViews {
    Q_OBJECT
    quonta_test::TemporaryLibraries m_libraries;
    // The window gets this as a raw pointer, so the scope must outlive it: cleanup closes the
    // window before the next init replaces the scope.
    std::unique_ptr<AppScope> m_scope;

    // Scrolls the builder so that the item stands in it, as a user would before clicking.
    void reveal(QQuickItem *item)
    {
        // Items outside the scrolled content, such as those of the title bar, are left where they
        // are, and so is everything while no editor is open.
        QQuickItem *content = first(QStringLiteral("ruleEditorContent"));
        if (!content || !content->isAncestorOf(item))
            return;
        // Measured against the moving content item, the position does not depend on how far the
        // view is scrolled, so it can be compared with contentY directly.
        auto *inner = content->property("contentItem").value<QQuickItem *>();
        const qreal y = item->mapToItem(inner, QPointF(0, 0)).y();
        const qreal top = content->property("contentY").toReal();
        if (y < top || y + item->height() > top + content->height()) {
            // The lower limit of 0 matters when the content is shorter than the view: std::clamp
            // needs an upper bound that is not below the lower one. With content of 1500 in a view
            // of 600, most is 900; an item at 1200 asks for 1160 and gets 900, an item at 20 asks
            // for -20 and gets 0. The 40 leaves some room above the item.
            const qreal most = std::max<qreal>(0, content->property("contentHeight").toReal() - content->height());
            content->setProperty("contentY", std::clamp<qreal>(y - 40, 0, most));
        }
    }
    void click(const QString &name)
    {
        QQuickItem *item = first(name);
        // Checked before reveal, which calls methods on the item; the message carries the object
        // name, so a failure tells which item was missing.
        QVERIFY2(item, qPrintable(name));
        reveal(item);
        // The centre is taken only after scrolling, since reveal may have moved the item.
        quonta_test::clickCentre(m_host.window.get(), item);
    }
    void shoot(const QString &name) { AutomationViews::shoot(QStringLiteral("rule-editor"), name); }
    // The workspace over the one stored rule, its editor opened by a double click on its card.
    void editTheStoredRule()
    {
        QVERIFY2(m_host.open(kHost, m_scope.get()), qPrintable(m_host.error));
        // Cards arrive some time after the window does. Taking the first one is enough because
        // init emptied the library and the caller stored a single rule.
        QTRY_VERIFY_WITH_TIMEOUT(first(QStringLiteral("automationCard")), kWait);
        // The point is given in the card's own coordinates and mapped to the scene, so it follows
        // the card wherever the layout puts it.
        QTest::mouseDClick(m_host.window.get(), Qt::LeftButton, {},
                           first(QStringLiteral("automationCard"))->mapToScene(QPointF(60, 150)).toPoint());
    }
    void type(const QString &text)
    {
        // Keys go to the window and land in whatever has the focus, so click the field first. Keep
        // the text to plain ASCII: toLatin1 gives 0 for a character outside Latin-1.
        for (const QChar c : text)
            QTest::keyClick(m_host.window.get(), c.toLatin1());
    }

private slots:
    void initTestCase()
    {
        // Runs once, ahead of the first init, which already calls the api and so needs the engine
        // and an open library.
        m_libraries.startEngine();
        m_libraries.openNext(QStringLiteral("RuleEditorView"));
        m_host.prepare();
    }

    void init()
    {
        // The library lives through the whole run, and the tests count rules or take the first
        // one, so a rule left by an earlier test or language would upset them. Waiting for each
        // deletion keeps them in order before the test begins.
        for (const AutomationRule &r : quonta::waitFor(api::getAutomationRules()))
            quonta::waitFor(api::deleteAutomationRule(r.id));
        m_scope = std::make_unique<AppScope>();
    }

    // Qt Test calls this after a failed test as well, so a window left open by an early return
    // does not reach the next one.
    void cleanup() { m_host.close(); }

    // Qt Test does not run a slot whose name ends in _data as a test. The data slots of the tests
    // forward here, which makes every test run once per language row.
    void languages_data() { languages(); }

    void aNewRuleIsBuiltAndSaved_data() { languages_data(); }
    void aNewRuleIsBuiltAndSaved()
    {
        QFETCH(QString, language);
        // Set before the window opens, so its texts are in the right language from the start.
        m_host.ui.localization()->apply(language);
        QVERIFY2(m_host.open(kHost, m_scope.get()), qPrintable(m_host.error));
        QTRY_VERIFY_WITH_TIMEOUT(first(QStringLiteral("workspaceNewRule")), kWait);
        click(QStringLiteral("workspaceNewRule"));
        QTRY_COMPARE_WITH_TIMEOUT(textOf(QStringLiteral("ruleEditorTitle")),
                                  fr() ? QStringLiteral("Nouvelle règle d'automatisation") : QStringLiteral("New Automation Rule"), kWait);
        // An untouched draft has neither a name nor an action and cannot be saved. Run Now is
        // missing altogether here and appears only when a stored rule is edited, as checked
        // further down.
        QVERIFY(!first(QStringLiteral("ruleEditorSave"))->isEnabled());
        QVERIFY(!first(QStringLiteral("ruleEditorRunNow")));
        shoot(QStringLiteral("new"));

        click(QStringLiteral("ruleEditorName"));
        type(QStringLiteral("Hourly stars"));
        QTRY_COMPARE_WITH_TIMEOUT(textOf(QStringLiteral("ruleEditorName")), QStringLiteral("Hourly stars"), kWait);

        click(QStringLiteral("ruleEditorAddTrigger"));
        QTRY_VERIFY_WITH_TIMEOUT(first(QStringLiteral("triggerPickerRow_core.trigger.onSchedule")), kWait);
        // Kinds not connected yet stand in their own section below.
        QVERIFY(first(QStringLiteral("triggerPickerLaterDivider")));
        shoot(QStringLiteral("trigger-picker"));
        click(QStringLiteral("triggerPickerRow_core.trigger.onSchedule"));
        QTRY_VERIFY_WITH_TIMEOUT(first(QStringLiteral("scheduleInterval")), kWait);
        // The schedule's field can exist while the picker is still closing, and the next click is
        // meant for the builder beneath it, so both conditions are awaited.
        QTRY_VERIFY_WITH_TIMEOUT(!first(QStringLiteral("triggerPickerTitle")), kWait);
        QCOMPARE(textOf(QStringLiteral("scheduleInterval")), QStringLiteral("1"));
        shoot(QStringLiteral("schedule"));

        click(QStringLiteral("ruleEditorAddAction"));
        QTRY_VERIFY_WITH_TIMEOUT(first(QStringLiteral("actionPickerRow_core.asset.rating.set")), kWait);
        shoot(QStringLiteral("action-picker"));
        click(QStringLiteral("actionPickerRow_core.asset.rating.set"));
        QTRY_VERIFY_WITH_TIMEOUT(first(QStringLiteral("actionRatingStar_3")), kWait);
        click(QStringLiteral("actionRatingStar_3"));
        // Name, trigger and action are now present, which is what turns Save on; the condition
        // added next is optional.
        QTRY_VERIFY_WITH_TIMEOUT(first(QStringLiteral("ruleEditorSave"))->isEnabled(), kWait);
        shoot(QStringLiteral("builder"));

        // A condition, made on tags and turned into a rating of four stars in the smart folders'
        // own rule row.
        click(QStringLiteral("ruleEditorAddCondition"));
        QTRY_VERIFY_WITH_TIMEOUT(first(QStringLiteral("ruleRow_0")), kWait);
        // A new condition starts on tags, so the later wait for the rating field proves a real
        // change.
        QCOMPARE(first(QStringLiteral("ruleRow_0"))->property("field").toString(), QStringLiteral("tag"));
        // Searched inside the row and not in the whole window, so a field box elsewhere cannot be
        // taken by mistake.
        QQuickItem *fieldBox = quonta_test::findItem(first(QStringLiteral("ruleRow_0")), QStringLiteral("ruleField"));
        QVERIFY(fieldBox);
        const QVariantList fields = first(QStringLiteral("ruleRow_0"))->property("fields").toList();
        // The entry is found by its key, so the test does not depend on the order of the fields.
        // Its distance from the start is the index the menu would send: a rating in fifth place
        // gives 4.
        const auto rating = std::find_if(fields.begin(), fields.end(),
                                         [](const QVariant &f) { return f.toMap().value(QStringLiteral("key")) == QLatin1String("rating"); });
        QVERIFY(rating != fields.end());
        // As the field's menu does when its entry is picked.
        QVERIFY(QMetaObject::invokeMethod(fieldBox, "activated", Q_ARG(int, int(rating - fields.begin()))));
        QTRY_COMPARE_WITH_TIMEOUT(first(QStringLiteral("ruleRow_0"))->property("field").toString(), QStringLiteral("rating"), kWait);
        // The stars replace the tag editor only after the field has changed, so they are awaited
        // before the click.
        QTRY_VERIFY_WITH_TIMEOUT(first(QStringLiteral("star_4")), kWait);
        click(QStringLiteral("star_4"));
        QTRY_COMPARE_WITH_TIMEOUT(first(QStringLiteral("ruleRow_0"))->property("value").toString(), QStringLiteral("4"), kWait);
        shoot(QStringLiteral("condition"));

        click(QStringLiteral("ruleEditorSave"));
        // The editor going away is the sign that saving is done; reading the rules earlier could
        // find none.
        QTRY_VERIFY_WITH_TIMEOUT(!first(QStringLiteral("ruleEditorTitle")), kWait);
        const QList<AutomationRule> rules = quonta::waitFor(api::getAutomationRules());
        QCOMPARE(rules.size(), 1);
        QCOMPARE(rules.first().name, QStringLiteral("Hourly stars"));
        // Only one trigger was picked above, so the second is the one a new draft starts with.
        QCOMPARE(rules.first().triggers.size(), 2);
        QCOMPARE(rules.first().actions, QList<RuleAction>{RuleAction::setRating(3)});
        QCOMPARE(rules.first().condition.rules.size(), 1);
        QVERIFY(rules.first().condition.rules.first().field == FieldType::rating);
        QCOMPARE(rules.first().condition.rules.first().value, QStringLiteral("4"));
        QTRY_VERIFY_WITH_TIMEOUT(first(QStringLiteral("automationCard")), kWait);
        QCOMPARE(first(QStringLiteral("automationCard"))->property("name").toString(), QStringLiteral("Hourly stars"));

        // A double click on the card edits the rule.
        QTest::mouseDClick(m_host.window.get(), Qt::LeftButton, {},
                           first(QStringLiteral("automationCard"))->mapToScene(QPointF(60, 150)).toPoint());
        QTRY_COMPARE_WITH_TIMEOUT(textOf(QStringLiteral("ruleEditorTitle")),
                                  fr() ? QStringLiteral("Modifier la règle d'automatisation") : QStringLiteral("Edit Automation Rule"), kWait);
        // The rule has an id by now, so Run Now is offered, unlike in the new draft.
        QTRY_VERIFY_WITH_TIMEOUT(first(QStringLiteral("ruleEditorRunNow")), kWait);
        QCOMPARE(textOf(QStringLiteral("ruleEditorName")), QStringLiteral("Hourly stars"));
        shoot(QStringLiteral("edited"));
        click(QStringLiteral("ruleEditorCancel"));
        QTRY_VERIFY_WITH_TIMEOUT(!first(QStringLiteral("ruleEditorTitle")), kWait);
    }

    // An action the catalogue keeps only as stored says so and offers no editor.
    void aLegacyActionIsKept_data() { languages_data(); }
    // The rule is created through the api, then opened, renamed and saved in the editor; its
    // action must come out equal to the one that went in.
    void aLegacyActionIsKept()
    {
        QFETCH(QString, language);
        m_host.ui.localization()->apply(language);
        const AutomationRule legacy = quonta_test::importRule(QStringLiteral("legacy"), QStringLiteral("Hide the notes"), true,
                                                              {RuleAction::hideField(QStringLiteral("notes"))});
        quonta::waitFor(api::createAutomationRule(legacy));
        editTheStoredRule();
        QTRY_VERIFY_WITH_TIMEOUT(first(QStringLiteral("ruleEditorAction_0")), kWait);
        // An absence proves something only once the action's row is there, hence the wait on the
        // line before.
        QVERIFY(!first(QStringLiteral("actionText")));
        // Renamed with its triggers as they were, it can be saved.
        click(QStringLiteral("ruleEditorName"));
        // The text goes in wherever the click set the cursor, which does not matter here: the edit
        // only has to change the draft, and the resulting name is not compared.
        type(QStringLiteral(" 2"));
        QTRY_VERIFY_WITH_TIMEOUT(first(QStringLiteral("ruleEditorSave"))->isEnabled(), kWait);
        shoot(QStringLiteral("legacy"));
        click(QStringLiteral("ruleEditorSave"));
        QTRY_VERIFY_WITH_TIMEOUT(!first(QStringLiteral("ruleEditorTitle")), kWait);
        // Compared with the rule as built above, so a save that drops or rewrites an action
        // without an editor fails here.
        QCOMPARE(quonta::waitFor(api::getAutomationRules()).first().actions, legacy.actions);
    }

    // A stored rule whose colour does not read as one and whose capability is not installed
    // here: each action says what keeps it from running, the capability its exact binding.
    void theBuilderShowsWhatKeepsActionsFromRunning_data() { languages_data(); }
    void theBuilderShowsWhatKeepsActionsFromRunning()
    {
        QFETCH(QString, language);
        m_host.ui.localization()->apply(language);
        // The binding names a package, a version, a digest and a capability together; nothing in
        // this test installs one that matches.
        const RuleAction gone(RuleAction_InvokeInstalledCapability{QStringLiteral("org.example.gone"), QStringLiteral("3.1.0"),
                                                                   QStringLiteral("d41d8cd98f00b204"), QStringLiteral("tagger"),
                                                                   QStringLiteral("tag.gone"), QStringLiteral("gone")});
        const AutomationRule rule = quonta_test::importRule(QStringLiteral("issues"), QStringLiteral("Needs attention"), true,
                                                            {RuleAction::setColor(QStringLiteral("#12")), gone});
        quonta::waitFor(api::createAutomationRule(rule));
        editTheStoredRule();
        // Rows are numbered from 0, so number 1 is the capability, and its row must stand before
        // its message is looked for.
        QTRY_VERIFY_WITH_TIMEOUT(first(QStringLiteral("ruleEditorAction_1")), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(first(QStringLiteral("pluginActionUnavailable")), kWait);
        QCOMPARE(textOf(QStringLiteral("pluginActionUnavailable")),
                 fr() ? QStringLiteral("Cette capacité exacte est indisponible. La règle est conservée et cette action ne sera pas exécutée.")
                      : QStringLiteral("This exact configured plugin capability is unavailable. The rule is preserved and will not run this action."));
        // Scrolls the status into view for the picture; without it the second action could lie
        // below the visible part.
        reveal(first(QStringLiteral("pluginActionStatus")));
        shoot(QStringLiteral("issues"));
        click(QStringLiteral("ruleEditorCancel"));
        QTRY_VERIFY_WITH_TIMEOUT(!first(QStringLiteral("ruleEditorTitle")), kWait);
    }

    // The flow in the dialog and over the whole window: a tapped node opens its inspector, a
    // removal there closes it, the full-screen view names the rule and edits the same draft.
    void theFlowShowsTheDraft_data() { languages_data(); }
    void theFlowShowsTheDraft()
    {
        QFETCH(QString, language);
        m_host.ui.localization()->apply(language);
        // Three actions are numbered 0 to 2. Removing one leaves 0 and 1, so the node of number 2
        // has to vanish, and two actions must remain in the stored rule at the end.
        const AutomationRule rule = quonta_test::importRule(
            QStringLiteral("flow"), QStringLiteral("Three steps"), true,
            {RuleAction::setRating(2), RuleAction::addTag(QStringLiteral("sky")), RuleAction::setTitle(QStringLiteral("t"))});
        quonta::waitFor(api::createAutomationRule(rule));
        editTheStoredRule();
        QTRY_VERIFY_WITH_TIMEOUT(first(QStringLiteral("ruleEditorMode_1")), kWait);
        // The button belongs to the flow, so it must be missing while the builder's list is shown
        // and present after the switch.
        QVERIFY(!first(QStringLiteral("automation-flow-expand")));
        click(QStringLiteral("ruleEditorMode_1"));
        QTRY_VERIFY_WITH_TIMEOUT(first(QStringLiteral("flowNode_action_2")), kWait);
        QVERIFY(first(QStringLiteral("automation-flow-expand")));
        // Read only after the last node is drawn; earlier, a count of zero could just mean that
        // the flow was not there yet.
        QCOMPARE(findAll(QStringLiteral("flowConnectionLabel")).size(), 0);
        shoot(QStringLiteral("flow"));

        click(QStringLiteral("flowNode_action_2"));
        QTRY_VERIFY_WITH_TIMEOUT(first(QStringLiteral("flowInspector")), kWait);
        // The inspector shows the action under the same object name as the builder's list does, so
        // it is known to be the tapped one by its index.
        QTRY_VERIFY_WITH_TIMEOUT(first(QStringLiteral("ruleEditorAction_2")), kWait);
        shoot(QStringLiteral("flow-inspector"));
        click(QStringLiteral("ruleEditorActionRemove"));
        QTRY_VERIFY_WITH_TIMEOUT(!first(QStringLiteral("flowInspector")), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!first(QStringLiteral("flowNode_action_2")), kWait);

        click(QStringLiteral("automation-flow-expand"));
        QTRY_COMPARE_WITH_TIMEOUT(textOf(QStringLiteral("expandedFlowTitle")), QStringLiteral("Three steps"), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(first(QStringLiteral("flowMinimap")), kWait);
        click(QStringLiteral("flowPaletteConditions"));
        QTRY_VERIFY_WITH_TIMEOUT(first(QStringLiteral("flowAddCondition")), kWait);
        shoot(QStringLiteral("flow-expanded"));
        click(QStringLiteral("expandedFlowClose"));
        QTRY_VERIFY_WITH_TIMEOUT(!first(QStringLiteral("expandedFlowTitle")), kWait);
        // Closing the full-screen view returns to the dialog, with the draft still open and not
        // yet stored.
        QVERIFY(first(QStringLiteral("ruleEditorTitle")));
        click(QStringLiteral("ruleEditorSave"));
        QTRY_VERIFY_WITH_TIMEOUT(!first(QStringLiteral("ruleEditorTitle")), kWait);
        // Nothing was saved before this point, so two actions show that the removal made in the
        // inspector lasted through the full-screen view and back.
        QCOMPARE(quonta::waitFor(api::getAutomationRules()).first().actions.size(), 2);
    }
};

// QTEST_MAIN sets up an application object fit for windows, which the offscreen window needs. The
// moc file is included last because the Q_OBJECT class is declared in this source file and must be
// complete first.
QTEST_MAIN(RuleEditorViewTest)
#include "rule_editor_view_test.moc"
