// The automations workspace over the real engine on a temporary library: the cards and what a
// search matches in either language, the selection a search or a deletion drops, a card's menu
// (its rows, the copied id, the deletion and its confirmation), Run Now of a rule that trashes
// with its approval, the one line that reports a run and the dialog listing failures on several
// assets, and the selected rule's health and recorded runs read from the loopback API.
#include "api/automations.h"
#include "api/api_server.h"
#include "bridge/wait_for.h"
#include "core/providers/app_scope.h"
#include "core/workspace/automation_workspace_presentation.h"
#include "core/workspace/desktop_workspace.h"
#include "features/automation/automation_manager.h"
#include "features/automation/automation_workspace_state.h"
#include "features/automation/health/automation_health_panel_state.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "features/automation/logic/automation_labels.h"
#include "features/automation/logic/automation_rule_summary.h"
#include "localization/app_localizations.h"
#include "automation_rules.h"
#include "support/temporary_libraries.h"
#include "widgets/qml_dialog.h"
#include "widgets/quonta_snack_bar.h"

#include <QAbstractItemModelTester>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

namespace {

// With `conditions` rating rules that every asset meets.
AutomationRule rule(const QString &id, const QString &name, bool enabled, QList<RuleAction> actions, int conditions = 0)
{
    // Starts from the shared import rule, so each rule made here already carries one import
    // trigger; that is why every card answers to "when assets are imported". With `conditions`
    // left at 0 the condition list gets nothing added.
    AutomationRule r = quonta_test::importRule(id, name, enabled, std::move(actions));
    for (int i = 0; i < conditions; ++i) {
        SmartFolderRule c;
        // Each condition asks for a rating of at least 0, so adding more of them changes the count
        // that the card words without narrowing the assets a run would match.
        c.field = FieldType::rating;
        c.operator_ = Operator::gte;
        c.value = QStringLiteral("0");
        r.condition.rules.append(c);
    }
    return r;
}

// Keeps the order of the model's rows. A caller that does not test the order has to sort both
// sides, as the search test does.
QStringList names(const AutomationCardRows &rows)
{
    QStringList out;
    for (const AutomationCardRow &r : rows.items())
        out.append(r.name);
    return out;
}

} // namespace

// The engine, the library, the dialogs and the toasts are set up once; the rules, the scope and
// the recorded answers are renewed by init() before each test or data row. A test first creates
// its rules through the API, then calls openWorkspace(), and cleanup() drops the state. Assets are
// not renewed, so the tests' order matters: Qt Test runs the slots as declared, and the test that
// trashes the three pictures must stay after the one that counts on matching them.
class AutomationWorkspaceTest : public QObject {
    Q_OBJECT

    quonta_test::TemporaryLibraries m_libraries;
    // Three entries, imported once for the whole run. Messages such as "3 assets matched" rest on
    // this number, so importing another picture means changing those texts too.
    QStringList m_assets;
    std::unique_ptr<AppScope> m_scope;
    // Shared by all tests, like the toasts below. The state is handed plain pointers to both, and
    // it is declared after them, so it is also destroyed before them.
    std::unique_ptr<DialogHost> m_dialogs;
    std::unique_ptr<QuontaSnackBar> m_toasts;
    std::unique_ptr<AutomationWorkspaceState> m_state;
    // Answers of the dialogs in the order they are asked; the menus' and confirmations' types.
    QList<QVariant> m_answers;
    QStringList m_asked;
    QList<QVariantMap> m_menus;
    // Holds the properties of the latest dialog only, menus included. Read it before anything else
    // is asked, and after checking in `m_asked` that the dialog in question did come up.
    QVariantMap m_shownWith;
    QString m_copied;

    // Looked up on every call, because init() replaces the scope and a stored pointer would refer
    // to the one before. The search text and the selection are read and set through this notifier,
    // which is how tests reach them without the state.
    AutomationWorkspacePresentationNotifier *presentation() { return WorkspaceScope::of(*m_scope).automationWorkspacePresentationProvider(); }
    AutomationManager &manager() { return AutomationManager::of(*m_scope); }

    // A workspace over the engine's rules, in `locale`, with its list read.
    void openWorkspace(const QString &locale = QStringLiteral("en"))
    {
        // A fresh state for each workspace. Texts, dependencies, dialogs and toasts are all in
        // place before the scope is set, so whatever starts with the scope finds them.
        m_state = std::make_unique<AutomationWorkspaceState>();
        m_state->setTexts(lookupAppLocalizations(QLocale(locale)));
        m_state->setDependencies({.copyText = [this](const QString &text) { m_copied = text; }, .project = {}});
        m_state->setDialogs(m_dialogs.get());
        m_state->setToasts(m_toasts.get());
        m_state->setScope(m_scope.get());
        // Two things must have settled before a test reads cards: the state has stopped loading
        // and the manager holds a value. Without the wait, a test could take a list not yet read
        // for an empty one.
        QTRY_VERIFY_WITH_TIMEOUT(!m_state->loading() && manager().peek().hasValue(), 10000);
    }

private slots:
    void initTestCase()
    {
        // Runs once before all tests. The engine has to be up before a library is opened, and the
        // library before pictures are imported into it.
        m_libraries.startEngine();
        m_libraries.openNext(QStringLiteral("Automations"));
        // One image is written under three names. The check on the size then makes sure that the
        // import returned an entry for each file although their pixels are equal.
        QImage image(24, 16, QImage::Format_RGB32);
        image.fill(Qt::darkYellow);
        m_assets = m_libraries.importPictures(
            {{QStringLiteral("a/one.png"), image}, {QStringLiteral("a/two.png"), image}, {QStringLiteral("a/three.png"), image}});
        QCOMPARE(m_assets.size(), 3);
        // No real dialog is shown: the responder notes the type and properties, then hands over
        // the next queued answer. With {"delete", false} queued, the menu takes "delete" and the
        // confirmation that follows takes false. When the queue is empty the answer is an invalid
        // QVariant, so a dialog nobody planned for is still answered and shows up in `m_asked`.
        m_dialogs = std::make_unique<DialogHost>(DialogHost::Dependencies{
            .overlay = {},
            .responder = [this](const QString &type, const QVariantMap &properties) -> std::optional<QVariant> {
                m_asked.append(type);
                m_shownWith = properties;
                // Menus are also kept in a list of their own, since `m_shownWith` is overwritten
                // as soon as the menu's choice opens a confirmation.
                if (type == QLatin1String("QuontaContextMenu"))
                    m_menus.append(properties);
                return m_answers.isEmpty() ? QVariant() : m_answers.takeFirst();
            },
            .preferences = {}});
        // Never recreated between tests, so a test that counts messages attaches its own signal
        // spy and sees only what is shown from then on.
        m_toasts = std::make_unique<QuontaSnackBar>(QuontaSnackBar::Dependencies{});
    }

    void init()
    {
        // Rules live in the library and outlast the scope, so those left by the test before are
        // deleted here. Assets are left as they are: pictures that a test has trashed do not come
        // back.
        for (const AutomationRule &r : quonta::waitFor(api::getAutomationRules()))
            quonta::waitFor(api::deleteAutomationRule(r.id));
        // The assignment destroys the previous scope. The state that pointed to it is already gone
        // by then, because cleanup() ran after the previous test.
        m_scope = std::make_unique<AppScope>();
        m_answers.clear();
        m_asked.clear();
        m_menus.clear();
        m_copied.clear();
    }

    // Runs after each test and data row, also after a failed one. The state holds a plain pointer
    // to the scope, so it must be gone before init() replaces that scope.
    void cleanup() { m_state.reset(); }

    // The cards a search or a new list leaves, reached by removals and insertions alone: a card
    // shown before and after is never taken out, and only a new order among them resets.
    void theCardsMoveByRunsAndKeepTheirDelegates_data()
    {
        // Each letter stands for one card. `before` and `after` are the full lists, the two
        // `shown` columns the part of each that is visible. `expected` spells the names of the
        // final rows, and `reset` says whether a model reset is allowed.
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("shownBefore");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("shownAfter");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("reset");
        QTest::newRow("a search narrows") << "abcdef" << "abcdef" << "abcdef" << "bdf" << "bdf" << false;
        // Card c stays where it is while a and b are inserted above it and e and f below it, so an
        // insertion on both sides must not disturb the row between.
        QTest::newRow("a search widens") << "abcdef" << "c" << "abcdef" << "abcef" << "abcef" << false;
        QTest::newRow("another search") << "abcdef" << "abd" << "abcdef" << "cef" << "cef" << false;
        QTest::newRow("nothing then everything") << "abc" << "" << "abc" << "abc" << "abc" << false;
        // Going from "abcd" to "abdxe", only c may be removed; x and e are inserted after d. If a,
        // b or d appeared among the removed ids, the row would fail.
        QTest::newRow("a rule deleted, one added") << "abcd" << "abcd" << "abdxe" << "abdxe" << "abdxe" << false;
        QTest::newRow("a card changed in place") << "abc" << "abc" << "aBc" << "aBc" << "aBc" << false;
        // All three cards remain but c now stands before a and b. Removals and insertions that
        // never take out a kept card cannot produce that, so exactly one reset is expected.
        QTest::newRow("a new order") << "abc" << "abc" << "cab" << "cab" << "cab" << true;
    }
    void theCardsMoveByRunsAndKeepTheirDelegates()
    {
        QFETCH(QString, before);
        QFETCH(QString, shownBefore);
        QFETCH(QString, after);
        QFETCH(QString, shownAfter);
        QFETCH(QString, expected);
        QFETCH(bool, reset);
        // A card's id is its letter in lower case; an upper-case letter is the same card renamed.
        const auto cards = [](const QString &letters) {
            QList<AutomationCardRow> out;
            for (const QChar c : letters)
                out.append({.id = QString(c.toLower()), .name = QString(c)});
            return out;
        };
        // Turns the shown letters into indexes in the full list: "bdf" of "abcdef" gives 1, 3, 5.
        // The lookup is case-sensitive and gives -1 for a letter it does not find, so a renamed
        // card must be written alike in both columns, as in "aBc".
        const auto positions = [](const QString &all, const QString &shown) {
            QList<int> out;
            for (const QChar c : shown)
                out.append(int(all.indexOf(c)));
            return out;
        };
        AutomationCardRows rows(nullptr);
        // Checks the model's structure and signals at each change and reports a violation as a
        // test failure. It is attached before the first rows go in, so the initial fill is checked
        // as well.
        QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
        rows.setRows(cards(before), positions(before, shownBefore));
        QStringList removed;
        // The signal comes before the rows leave, so their ids can still be read from items(). It
        // is connected after the first fill, which keeps `removed` to the change under test.
        connect(&rows, &QAbstractItemModel::rowsAboutToBeRemoved, this, [&](const QModelIndex &, int first, int last) {
            for (int i = first; i <= last; ++i)
                removed.append(rows.items().at(i).id);
        });
        QSignalSpy resets(&rows, &QAbstractItemModel::modelReset);
        QSignalSpy changes(&rows, &QAbstractItemModel::dataChanged);
        // An unchanged list goes through show(), the path of a search, which takes new positions
        // only. A changed list goes through setRows(), the path of a re-read, with both cards and
        // positions.
        if (before == after)
            rows.show(positions(after, shownAfter));
        else
            rows.setRows(cards(after), positions(after, shownAfter));
        QString got;
        for (const AutomationCardRow &r : rows.items())
            got += r.name;
        QCOMPARE(got, expected);
        QCOMPARE(resets.size(), reset ? 1 : 0);
        // Ids are lower case while a renamed card's letter is upper case, so the comparison
        // ignores case. Otherwise B in "aBc" would not be recognised as the card b that has to
        // stay.
        if (!reset)
            for (const QString &id : std::as_const(removed))
                QVERIFY2(!shownAfter.contains(id, Qt::CaseInsensitive), qPrintable(id));
        // One change signal is due only when the same cards come back in the same order with a
        // different name. "abc" to "aBc" gives 1; a search gives 0 because the lists are equal,
        // and "abc" to "cab" gives 0 because the order differs. This is compared before the
        // selection below, which changes a row itself.
        QCOMPARE(changes.size(), before.toLower() == after.toLower() && before != after ? 1 : 0);
        // The selection is read, not stored: marking a card changes that one row.
        rows.setSelected(QString(expected.at(0).toLower()));
        QVERIFY(rows.items().first().selected);
        QCOMPARE(rows.indexOf(QStringLiteral("zz")), -1);
    }

    void anEmptyLibrarySaysSo()
    {
        openWorkspace();
        // init() has deleted every rule, so the list is really empty. This text must stay distinct
        // from the one for a search without matches, which is checked in the search test.
        QCOMPARE(m_state->cards()->count(), 0);
        QCOMPARE(m_state->emptyText(), QStringLiteral("No automations yet"));
    }

    void theSearchMatchesTheCardsWordsInTheWindowsLanguage_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("shown");
        const QStringList all{QStringLiteral("Tag the sky"), QStringLiteral("Twelve checks"), QStringLiteral("Two checks")};
        QTest::newRow("nothing typed") << "en" << "" << all;
        // Spaces around the query are ignored. "Twelve checks" stays out because its status reads
        // "disabled", which does not contain "enabled"; the French words behave differently, as
        // the row for "activé" shows.
        QTest::newRow("Enabled, with spaces") << "en" << "  Enabled " << QStringList{QStringLiteral("Tag the sky"), QStringLiteral("Two checks")};
        // Only the words in the window's own language are searched. The same query that finds two
        // cards in English therefore finds none here.
        QTest::newRow("English word in French") << "fr" << "Enabled" << QStringList{};
        // "Installé, désactivé" holds the word too.
        QTest::newRow("French word") << "fr" << "activé" << all;
        QTest::newRow("disabled") << "en" << "installed, disabled" << QStringList{QStringLiteral("Twelve checks")};
        // The match is on part of the text, so "2 asset" is found in the wording for 12 conditions
        // as well as in the one for 2. "Tag the sky" has no conditions and stays out.
        QTest::newRow("count of conditions") << "en" << "2 asset" << QStringList{QStringLiteral("Twelve checks"), QStringLiteral("Two checks")};
        QTest::newRow("trigger label") << "en" << "when assets are imported" << all;
        // This rule has two actions, and the label of one of them is enough to find it. The query
        // is in lower case while the label is "Add Tag", so case does not matter.
        QTest::newRow("action label") << "en" << "add tag" << QStringList{QStringLiteral("Tag the sky")};
        QTest::newRow("French action label") << "fr" << "ajouter le tag" << QStringList{QStringLiteral("Tag the sky")};
        // The text is the description that the second action of "Tag the sky" would write. A
        // search must not reveal which rule holds it, so no card may match.
        QTest::newRow("configured content is not searched") << "en" << "sky-secret" << QStringList{};
    }
    void theSearchMatchesTheCardsWordsInTheWindowsLanguage()
    {
        QFETCH(QString, locale);
        QFETCH(QString, query);
        QFETCH(QStringList, shown);
        // The rules are created before the workspace opens, so its first read already contains
        // them and no further wait is needed.
        quonta::waitFor(api::createAutomationRule(rule(QStringLiteral("r1"), QStringLiteral("Tag the sky"), true,
                                                       {RuleAction::addTag(QStringLiteral("sky")), RuleAction::setDescription(QStringLiteral("sky-secret"))})));
        quonta::waitFor(api::createAutomationRule(rule(QStringLiteral("r2"), QStringLiteral("Twelve checks"), false,
                                                       {RuleAction::setRating(4)}, 12)));
        quonta::waitFor(api::createAutomationRule(rule(QStringLiteral("r3"), QStringLiteral("Two checks"), true,
                                                       {RuleAction::setRating(3)}, 2)));
        openWorkspace(locale);
        // The query is set on the notifier and the cards are read right after it without waiting:
        // the filter has to be applied within the call.
        presentation()->setAutomationQuery(query);
        QStringList expected = shown;
        QStringList got = names(*m_state->cards());
        // Both lists are sorted because the order of the cards is not under test here; only which
        // cards remain counts.
        expected.sort();
        got.sort();
        QCOMPARE(got, expected);
        if (shown.isEmpty())
            QCOMPARE(m_state->emptyText(), locale == QLatin1String("fr") ? QStringLiteral("Aucune automatisation ne correspond à cette recherche.")
                                                                          : QStringLiteral("No automations match this search."));
    }

    void theCardsReadTheirTriggersAndActions()
    {
        // Three actions and, further down, a second trigger: with more than one of either, the
        // card shows a count in place of the label.
        AutomationRule two = rule(QStringLiteral("c1"), QStringLiteral("Two triggers"), true,
                                  {RuleAction::addTag(QStringLiteral("a")), RuleAction::removeTag(QStringLiteral("b")), RuleAction::setRating(2)});
        AutomationConfiguredTrigger schedule;
        schedule.id = QStringLiteral("c1-s");
        schedule.trigger = RuleTrigger::onSchedule;
        schedule.configuration = AutomationTriggerConfiguration_IntervalSchedule{60, 0, AutomationScheduleMisfirePolicy::skip};
        two.triggers.append(schedule);
        quonta::waitFor(api::createAutomationRule(two));
        quonta::waitFor(api::createAutomationRule(rule(QStringLiteral("c2"), QStringLiteral("One"), true, {RuleAction::addTag(QStringLiteral("x"))})));
        openWorkspace();
        const QList<AutomationCardRow> &rows = m_state->cards()->items();
        QCOMPARE(rows.size(), 2);
        // The rows are picked by id, since the order in which the two rules are listed is not
        // assumed.
        const AutomationCardRow &first = rows.at(rows.at(0).id == QLatin1String("c1") ? 0 : 1);
        const AutomationCardRow &second = rows.at(rows.at(0).id == QLatin1String("c1") ? 1 : 0);
        QCOMPARE(first.triggerLine, QStringLiteral("2 ANY of these triggers"));
        QCOMPARE(first.actionLine, QStringLiteral("3 actions"));
        QCOMPARE(second.triggerLine, QStringLiteral("When assets are imported"));
        QCOMPARE(second.actionLine, QStringLiteral("Add Tag"));
        QVERIFY(!first.warning && !second.warning);
        // The accent follows the id alone.
        QCOMPARE(first.accent, automation::cardAccentIndex(QStringLiteral("c1")));
    }

    void aSearchOrADeletionDropsTheSelection()
    {
        quonta::waitFor(api::createAutomationRule(rule(QStringLiteral("s1"), QStringLiteral("Keep"), true, {RuleAction::setRating(1)})));
        quonta::waitFor(api::createAutomationRule(rule(QStringLiteral("s2"), QStringLiteral("Gone"), true, {RuleAction::setRating(2)})));
        openWorkspace();
        m_state->select(QStringLiteral("s1"));
        QCOMPARE(m_state->selectedId(), QStringLiteral("s1"));
        // The rule is named "Keep" and still matches "keep", so its card remains visible. The
        // selection goes all the same: it is the change of the query that clears it, not the
        // card's disappearance.
        presentation()->setAutomationQuery(QStringLiteral("keep"));
        QCOMPARE(presentation()->selectedAutomationId(), QString());
        // Clears the search so that the second card is listed again; the selection and the count
        // of one after the deletion both need the full list.
        presentation()->setAutomationQuery(QString());

        // Deleted in another view: gone from the list, the selection goes after the frame.
        m_state->select(QStringLiteral("s2"));
        // Deletes through the manager and not through the state's menu, so the state learns of it
        // only from the changed list. Both checks below therefore retry until the list and then
        // the selection have followed.
        quonta::waitFor(manager().deleteRule(QStringLiteral("s2")));
        QTRY_COMPARE_WITH_TIMEOUT(m_state->cards()->count(), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(presentation()->selectedAutomationId(), QString(), 5000);
    }

    void aCardsMenuCopiesTogglesAndDeletes()
    {
        quonta::waitFor(api::createAutomationRule(rule(QStringLiteral("m1"), QStringLiteral("Menu rule"), true, {RuleAction::setRating(5)})));
        openWorkspace();

        // A right click selects the card.
        m_answers = {QStringLiteral("copy_id")};
        // The menu's future ends with the chosen id, after the choice has been carried out: the
        // copied text and the selection are read straight away.
        QCOMPARE(quonta::waitFor(m_state->ruleMenu(QStringLiteral("m1"), QPointF(10, 10))), std::optional<QString>(QStringLiteral("copy_id")));
        QCOMPARE(m_copied, QStringLiteral("m1"));
        QCOMPARE(presentation()->selectedAutomationId(), QStringLiteral("m1"));
        QCOMPARE(m_menus.size(), 1);
        QStringList ids;
        QStringList labels;
        for (const QVariant &row : m_menus.first().value(QStringLiteral("items")).toList()) {
            ids.append(row.toMap().value(QStringLiteral("id")).toString());
            labels.append(row.toMap().value(QStringLiteral("label")).toString());
        }
        // The rows are compared in their order, and the label check below relies on it: index 3 is
        // "toggle", worded "Disable" because the rule is enabled at this point.
        QCOMPARE(ids, (QStringList{"edit", "preview", "run", "toggle", "history", "copy_id", "delete"}));
        QCOMPARE(labels.at(3), QStringLiteral("Disable"));

        // "edit" asks the view to open the rule's editor.
        QSignalSpy edits(m_state.get(), &AutomationWorkspaceState::editRequested);
        m_answers = {QStringLiteral("edit")};
        quonta::waitFor(m_state->ruleMenu(QStringLiteral("m1"), QPointF(10, 10)));
        QCOMPARE(edits.size(), 1);
        QCOMPARE(edits.first().first().toString(), QStringLiteral("m1"));

        // "toggle" switches the rule off in the engine.
        m_answers = {QStringLiteral("toggle")};
        quonta::waitFor(m_state->ruleMenu(QStringLiteral("m1"), QPointF(10, 10)));
        // The list is read again after the switch, so the card is polled. value(0) gives a default
        // row, where at(0) would assert, should the list be empty for a moment.
        QTRY_VERIFY_WITH_TIMEOUT(!m_state->cards()->items().value(0).enabled, 10000);
        QVERIFY(!quonta::waitFor(api::getAutomationRules()).first().isEnabled);

        // Cancelling the confirmation keeps the rule and its selection.
        m_answers = {QStringLiteral("delete"), false};
        // Two answers are queued: the menu takes "delete" and the confirmation takes false. Had no
        // confirmation been asked, the false would remain unused and the last recorded type would
        // be the menu's.
        quonta::waitFor(m_state->ruleMenu(QStringLiteral("m1"), QPointF(10, 10)));
        QCOMPARE(m_asked.last(), QStringLiteral("GlassConfirmationDialog"));
        QCOMPARE(quonta::waitFor(api::getAutomationRules()).size(), 1);
        QCOMPARE(presentation()->selectedAutomationId(), QStringLiteral("m1"));

        m_answers = {QStringLiteral("delete"), true};
        quonta::waitFor(m_state->ruleMenu(QStringLiteral("m1"), QPointF(10, 10)));
        // The engine's rule and the selection are already gone when the menu's future ends. The
        // empty text depends on the list being read again, so only that check retries.
        QCOMPARE(quonta::waitFor(api::getAutomationRules()).size(), 0);
        QCOMPARE(presentation()->selectedAutomationId(), QString());
        QTRY_COMPARE_WITH_TIMEOUT(m_state->emptyText(), QStringLiteral("No automations yet"), 10000);
    }

    // Failures on several assets are listed in a dialog with the run's correlation id; the line
    // says how many failed.
    void failuresOnSeveralAssetsAreListed()
    {
        // A rating of 7 is outside the range of 1 to 5 and can still be saved in a rule. It is
        // refused when the rule runs, which gives a sure failure on each of the three assets.
        quonta::waitFor(api::createAutomationRule(rule(QStringLiteral("r7"), QStringLiteral("Seven stars"), true, {RuleAction::setRating(7)})));
        openWorkspace();
        QSignalSpy toasts(m_toasts.get(), &QuontaSnackBar::shown);
        quonta::waitFor(m_state->runRule(QStringLiteral("r7"), false));
        // The whole list is compared, so this also shows that a rule which only sets a rating runs
        // without asking for approval.
        QCOMPARE(m_asked, QStringList{QStringLiteral("AutomationRunFailureDialog")});
        // The same message is expected three times, once per asset: equal messages are not merged.
        QCOMPARE(m_shownWith.value(QStringLiteral("messages")).toStringList(), QStringList(3, QStringLiteral("The rating must be between 1 and 5")));
        QVERIFY(!m_shownWith.value(QStringLiteral("correlationId")).toString().isEmpty());
        QCOMPARE(toasts.count(), 1);
        QCOMPARE(toasts.first().first().toString(), QStringLiteral("3 assets matched; 0 succeeded, 3 failed, 0 skipped."));
    }

    void runNowAsksOnceBeforeATrashRuleRuns()
    {
        quonta::waitFor(api::createAutomationRule(rule(QStringLiteral("t1"), QStringLiteral("Clean up"), true, {RuleAction::trashAsset()})));
        openWorkspace();
        QSignalSpy toasts(m_toasts.get(), &QuontaSnackBar::shown);
        // Read before anything runs, so the check after the cancelled run can tell how far the
        // revision has moved.
        const int revision = AutomationHealthRevision::of(*m_scope).value();

        // A preview never asks and changes nothing.
        quonta::waitFor(m_state->runRule(QStringLiteral("t1"), true));
        QVERIFY(!m_asked.contains(QStringLiteral("GlassConfirmationDialog")));
        QCOMPARE(toasts.count(), 1);
        // A preview is worded like a real run. That it trashed nothing is proved further down,
        // where the approved run still matches all three assets.
        QCOMPARE(toasts.last().first().toString(), QStringLiteral("3 assets matched; 3 succeeded."));
        QCOMPARE(quonta::waitFor(api::getAutomationRules()).size(), 1);

        // Cancel: nothing runs, nothing is said, health still reads again.
        m_answers = {false};
        quonta::waitFor(m_state->runRule(QStringLiteral("t1"), false));
        QCOMPARE(m_asked, QStringList{QStringLiteral("GlassConfirmationDialog")});
        QCOMPARE(toasts.count(), 1);
        QVERIFY(!quonta::waitFor(api::automationRuleApprovalStatus(QStringLiteral("t1"))));
        // The revision must have risen by two or more since before the preview. A single step for
        // the preview and the cancelled run together would give just `revision` + 1 and fail.
        QVERIFY(AutomationHealthRevision::of(*m_scope).value() > revision + 1);

        // Approve: granted, then run; a second run asks nothing.
        m_answers = {true};
        quonta::waitFor(m_state->runRule(QStringLiteral("t1"), false));
        // Two questions in all: the cancelled one and the approved one. The third run below leaves
        // the number at two because the approval is now stored for the rule.
        QCOMPARE(m_asked.size(), 2);
        QCOMPARE(toasts.count(), 2);
        QCOMPARE(toasts.last().first().toString(), QStringLiteral("3 assets matched; 3 succeeded."));
        QVERIFY(quonta::waitFor(api::automationRuleApprovalStatus(QStringLiteral("t1"))));
        quonta::waitFor(m_state->runRule(QStringLiteral("t1"), false));
        QCOMPARE(m_asked.size(), 2);
        // The approved run has already trashed the three pictures, so nothing is left for this
        // rule to match, and nothing puts them back for later tests.
        QCOMPARE(toasts.last().first().toString(), QStringLiteral("No assets matched this rule."));
    }

    void aRunIsReportedInOneLine_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QList<int>>("counts"); // matched, succeeded, failed, skipped
        QTest::addColumn<int>("receipts");      // applied receipts of the tag "sky"; -1: two tags
        QTest::addColumn<bool>("capabilityOnly");
        QTest::addColumn<QString>("message");
        // The outcome travels through the table as an int and is cast back to the enum in the
        // test.
        const int completed = int(AutomationManualRunOutcome::completed);
        // The sentence naming the tag needs a run by capabilities alone whose applied receipts all
        // carry one tag. The number is 3, although the list also holds a dry receipt for the same
        // tag.
        QTest::newRow("tagged by a capability") << "en" << completed << QList<int>{3, 3, 0, 0} << 3 << true
                                                << QStringLiteral("Added tag “sky” to 3 assets.");
        QTest::newRow("tagged, French") << "fr" << completed << QList<int>{1, 1, 0, 0} << 1 << true
                                        << QStringLiteral("Tag « sky » ajouté à 1 ressource.");
        // The receipts are sky, sky and sea. With no single tag to name, the message falls back to
        // the plain counts.
        QTest::newRow("two tags") << "en" << completed << QList<int>{3, 3, 0, 0} << -1 << true << QStringLiteral("3 assets matched; 3 succeeded.");
        QTest::newRow("mixed") << "en" << completed << QList<int>{5, 3, 1, 1} << 0 << false
                               << QStringLiteral("5 assets matched; 3 succeeded, 1 failed, 1 skipped.");
        QTest::newRow("mixed, French") << "fr" << completed << QList<int>{5, 3, 1, 1} << 0 << false
                                       << QStringLiteral("5 ressources correspondent ; 3 réussies, 1 échouées, 1 ignorées.");
        // Counts of zero are left out here, whereas a run with failures lists all three, as in "0
        // succeeded, 3 failed, 0 skipped".
        QTest::newRow("all skipped") << "en" << completed << QList<int>{2, 0, 0, 2} << 0 << false << QStringLiteral("2 assets matched; 2 skipped.");
        QTest::newRow("no matches whatever the counts") << "en" << int(AutomationManualRunOutcome::noMatches) << QList<int>{4, 4, 0, 0} << 0
                                                        << false << QStringLiteral("No assets matched this rule.");
        QTest::newRow("denied") << "fr" << int(AutomationManualRunOutcome::actionDenied) << QList<int>{0, 0, 0, 0} << 0 << false
                                << QStringLiteral("L’action est refusée.");
        QTest::newRow("plug-in off") << "en" << int(AutomationManualRunOutcome::pluginDisabled) << QList<int>{0, 0, 0, 0} << 0 << false
                                     << QStringLiteral("Action unavailable because the plugin is disabled.");
    }
    void aRunIsReportedInOneLine()
    {
        QFETCH(QString, locale);
        QFETCH(int, outcome);
        QFETCH(QList<int>, counts);
        QFETCH(int, receipts);
        QFETCH(bool, capabilityOnly);
        QFETCH(QString, message);
        AutomationManualRunSummary summary;
        summary.outcome = AutomationManualRunOutcome(outcome);
        summary.matchedCount = counts[0];
        summary.succeededCount = counts[1];
        summary.failedCount = counts[2];
        summary.skippedCount = counts[3];
        QList<automation::RunReceipt> list;
        // Builds as many applied receipts as the row asks for. For -1 it makes three, and the
        // third, at index 2, gets the tag "sea".
        for (int i = 0; i < (receipts < 0 ? 3 : receipts); ++i)
            list.append({QStringLiteral("add_tag"), receipts < 0 && i == 2 ? QStringLiteral("sea") : QStringLiteral("sky"), false, QStringLiteral("succeeded")});
        // A dry receipt never counts as applied.
        list.append({QStringLiteral("add_tag"), QStringLiteral("sky"), true, QStringLiteral("succeeded")});
        const auto texts = lookupAppLocalizations(QLocale(locale));
        QCOMPARE(automation::runFeedback(*texts, summary, list, capabilityOnly), message);
    }

    void theSummaryHidesConfiguredContent_data()
    {
        QTest::addColumn<RuleAction>("action");
        QTest::addColumn<QString>("line");
        const QString hidden = QStringLiteral("Configured content hidden");
        // Tags, groups and ratings are shown as they are. Text that a user wrote, and the details
        // of routes, tools and hooks, must be replaced by the hidden line; the rows use "secret"
        // for these, so a leak is easy to see.
        QTest::newRow("add tag") << RuleAction::addTag("sky") << "Add Tag · sky";
        QTest::newRow("tag with group") << RuleAction::addTagWithGroup("sky", "Weather") << "Add Tag (Group) · sky · Weather";
        QTest::newRow("rating") << RuleAction::setRating(4) << "Rating · 4";
        QTest::newRow("notes") << RuleAction::setNotes("secret") << "Set Notes · " + hidden;
        QTest::newRow("links") << RuleAction::setLinks("secret") << "Set Links · " + hidden;
        QTest::newRow("description") << RuleAction::setDescription("secret") << "Description · " + hidden;
        QTest::newRow("title") << RuleAction::setTitle("secret") << "Set logical title · " + hidden;
        // The tag's name stays visible, while both changed values are covered by one hidden line,
        // not by one each.
        QTest::newRow("tag metadata") << RuleAction::updateTagMetadata("sky", QString("secret"), QString("secret")) << "Update Tag Metadata · sky · " + hidden;
        QTest::newRow("folder by name") << RuleAction::moveToFolder("f1") << "Move to Folder · Holidays";
        // "gone" is missing from the folder table, so the id itself is shown instead of a name.
        QTest::newRow("folder gone") << RuleAction::copyToFolder("gone") << "Copy to Folder · gone";
        QTest::newRow("trash") << RuleAction::trashAsset() << "Move asset to trash";
        QTest::newRow("notification") << RuleAction::showNotification("secret") << "Show Notification · " + hidden;
        QTest::newRow("route") << RuleAction::navigateTo("secret") << "Navigate · " + hidden;
        QTest::newRow("recursive folder") << RuleAction::importFromFolder(true) << "Import Folder (Recursive) · Include subfolders";
        QTest::newRow("mapping") << RuleAction::mapAttributes("secret") << "Map Attributes · " + hidden;
        QTest::newRow("branch") << RuleAction::ifBranch(SmartFolderQuery{}) << "Branch IF · " + hidden;
        QTest::newRow("tool call") << RuleAction::executeMcpTool("secret", "secret") << "Call MCP · " + hidden;
        QTest::newRow("web hook") << RuleAction::executeWebhook("secret") << "Call Webhook · " + hidden;
        // The language is shown and only the script's text is hidden.
        QTest::newRow("script") << RuleAction::runScript("lua", "secret") << "Run Script · lua · " + hidden;
        QTest::newRow("capability not installed") << RuleAction::invokeInstalledCapability("p", "1", "d", "pr", "c", "k") << "Extension";
    }
    void theSummaryHidesConfiguredContent()
    {
        QFETCH(RuleAction, action);
        QFETCH(QString, line);
        const auto en = lookupAppLocalizations(QLocale(QStringLiteral("en")));
        // The table knows the one folder "f1". Any other id has no name here, which the row with
        // the missing folder needs.
        automation::NameTables names;
        names.folders.insert(QStringLiteral("f1"), QStringLiteral("Holidays"));
        AutomationRule r = rule(QStringLiteral("x"), QStringLiteral("x"), true, {action});
        QCOMPARE(automation::ruleSummary(*en, r, names).actions, QStringList{line});
    }

    void theSummaryReadsTriggersScopesAndConditions()
    {
        const auto en = lookupAppLocalizations(QLocale(QStringLiteral("en")));
        automation::NameTables names;
        names.tags.insert(QStringLiteral("t1"), QStringLiteral("Sky"));
        names.tags.insert(QStringLiteral("t2"), QStringLiteral("Sea"));
        AutomationRule r = rule(QStringLiteral("s"), QStringLiteral("s"), true, {RuleAction::trashAsset()});
        AutomationConfiguredTrigger schedule;
        schedule.trigger = RuleTrigger::onSchedule;
        // The interval of 15 becomes "Every 15 minutes" and the runOnce policy becomes "Run once
        // after reopening"; both end up in the second trigger line.
        schedule.configuration = AutomationTriggerConfiguration_IntervalSchedule{15, 1, AutomationScheduleMisfirePolicy::runOnce};
        r.triggers.append(schedule);
        r.scope = AutomatonScope::tag(QStringLiteral("t1"));
        // Four conditions, one for each way a value is worded. The tag ids in the JSON list become
        // names and the blank entry is dropped, giving "Sky, Sea". The text " a , , b " is split
        // at commas, trimmed and cleared of its blank part, giving "a, b". The description is
        // hidden, and the colours are cut short.
        r.condition.rules = {SmartFolderRule{Conjunction::and_, FieldType::tag, Operator::eq, QStringLiteral(R"(["t1","","t2"])")},
                             SmartFolderRule{Conjunction::or_, FieldType::filename, Operator::contains, QStringLiteral(" a , , b ")},
                             SmartFolderRule{Conjunction::and_, FieldType::description, Operator::contains, QStringLiteral("secret")},
                             SmartFolderRule{Conjunction::and_, FieldType::color, Operator::eq, QStringLiteral("red,blue,green,cyan,teal")}};
        const automation::RuleSummary s = automation::ruleSummary(*en, r, names);
        QCOMPARE(s.triggers, (QStringList{"When assets are imported · Any event", "Interval schedule · Every 15 minutes · Run once after reopening"}));
        QVERIFY(s.anyTrigger);
        QCOMPARE(s.scope, QStringLiteral("Tag: Sky"));
        // The summary returns all conditions as one text with one condition per line, so the split
        // must give as many lines as there are conditions.
        const QStringList lines = s.conditions.split('\n');
        QCOMPARE(lines.size(), 4);
        QVERIFY2(lines[0].endsWith(QStringLiteral(" Sky, Sea")), qPrintable(lines[0]));
        QVERIFY2(lines[1].startsWith(QStringLiteral("OR ")) && lines[1].endsWith(QStringLiteral(" a, b")), qPrintable(lines[1]));
        QVERIFY2(lines[2].endsWith(QStringLiteral("Configured content hidden")) && !lines[2].contains(QStringLiteral("secret")), qPrintable(lines[2]));
        // Five colours are configured: the first three are named and the other 5 - 3 = 2 are
        // counted.
        QVERIFY2(lines[3].endsWith(QStringLiteral("red, blue, green and 2 more")), qPrintable(lines[3]));
        r.condition.rules.clear();
        QCOMPARE(automation::ruleSummary(*en, r, names).conditions, QStringLiteral("Always run (no conditions)"));
    }

    void theCatalogueLabelsFallBack()
    {
        const auto en = lookupAppLocalizations(QLocale(QStringLiteral("en")));
        const auto fr = lookupAppLocalizations(QLocale(QStringLiteral("fr")));
        // An action id that the catalogue does not know gets a general label in the given
        // language, so the raw id never reaches the user.
        QCOMPARE(automation::actionCatalogLabel(*en, QStringLiteral("acme.capability")), QStringLiteral("Integration"));
        QCOMPARE(automation::actionCatalogLabel(*fr, QStringLiteral("acme.capability")), QStringLiteral("Intégration"));
        QCOMPARE(automation::actionCatalogLabel(*fr, QStringLiteral("legacy.ui.policy")), QStringLiteral("Interface"));
        QCOMPARE(automation::triggerCatalogLabel(*fr, RuleTrigger::onSchedule), QStringLiteral("Planification par intervalle"));
        QCOMPARE(automation::triggerCatalogLabel(*en, RuleTrigger::continuous), QStringLiteral("Run continuously (Real-time)"));
    }

    // Over the real loopback API: a ready rule's runs, three at first and the page once widened,
    // read again when health moves; a disabled rule offers to enable it.
    void theHealthPanelReadsTheRecordedRuns()
    {
        // The panel reads over HTTP, so the server must be running and its port stored in this
        // test's scope before the panel gets that scope.
        const quint16 port = quonta::waitFor(api::startApiServer());
        RuntimeScope::of(*m_scope).localServerStateProvider()->setPort(port);
        const AutomationRule rated = rule(QStringLiteral("rated"), QStringLiteral("Rate"), true, {RuleAction::setRating(3)});
        quonta::waitFor(api::createAutomationRule(rated));
        for (int i = 0; i < 3; ++i)
            quonta::waitFor(api::runAutomationRuleManual(rated.id));
        // A preview is recorded too. With the three runs it makes at least four entries, one more
        // than the compact list shows, which is what lets canViewAll() be true.
        quonta::waitFor(api::previewAutomationRuleManual(rated.id));

        AutomationHealthPanelState panel;
        panel.setLocaleName(QStringLiteral("en"));
        panel.setScope(m_scope.get());
        panel.setRuleId(rated.id);
        // Setting the rule id is the last step and the panel then reads by itself; the checks wait
        // until it has finished.
        QTRY_VERIFY_WITH_TIMEOUT(!panel.loading(), 10000);
        QVERIFY(!panel.failed());
        QVERIFY(panel.ready());
        QCOMPARE(panel.readinessText(), QStringLiteral("Ready for supported execution"));
        QCOMPARE(panel.action(), QString());
        QCOMPARE(panel.history()->count(), 3);
        QVERIFY(panel.canViewAll());
        QVERIFY(panel.history()->items().first().texts.title.startsWith(QStringLiteral("Outcome: ")));
        QVERIFY(panel.technical().first().startsWith(QStringLiteral("Checked: ")));
        panel.viewAll();
        // Widening takes effect at once, with no wait. The exact number is kept for comparison
        // instead of being fixed, because the record only has to hold four entries or more.
        const int all = panel.history()->count();
        QVERIFY(all >= 4);
        QVERIFY(!panel.canViewAll());
        QVERIFY(!panel.canOlder());
        QVERIFY(std::any_of(panel.history()->items().cbegin(), panel.history()->items().cend(),
                            [](const AutomationHistoryRow &r) { return r.texts.preview && r.texts.subtitle.startsWith(QStringLiteral("Preview only · ")); }));

        // Health moved: the newest page again, compact.
        quonta::waitFor(api::runAutomationRuleManual(rated.id));
        // The run above went straight to the API and not through the workspace, so the test moves
        // the health revision itself to make the panel read again.
        AutomationHealthRevision::of(*m_scope).refresh();
        // viewAll() left showAll() true, so the wait cannot pass before the panel has returned to
        // its compact form. Testing loading() alone could succeed before the new read has begun.
        QTRY_VERIFY_WITH_TIMEOUT(!panel.loading() && !panel.showAll(), 10000);
        QCOMPARE(panel.history()->count(), 3);
        panel.viewAll();
        // One more run has been recorded since `all` was taken, so the widened list must be longer
        // than before.
        QVERIFY(panel.history()->count() > all);

        const AutomationRule off = rule(QStringLiteral("off"), QStringLiteral("Off"), false, {RuleAction::setRating(2)});
        quonta::waitFor(api::createAutomationRule(off));
        panel.setRuleId(off.id);
        // The wait is on the text as well, so the previous rule's state cannot pass for the answer
        // about this one.
        QTRY_VERIFY_WITH_TIMEOUT(!panel.loading() && panel.readinessText() == QStringLiteral("Disabled. Enable."), 10000);
        QCOMPARE(panel.action(), QStringLiteral("enable"));
        QCOMPARE(panel.actionLabel(), QStringLiteral("Enable"));
        QCOMPARE(panel.history()->count(), 0);
        QVERIFY(!panel.canViewAll());

        // An answer about another library is not shown.
        panel.setDependencies({.fetch = {}, .libraryId = [] { return QStringLiteral("another-library"); }});
        // The rule and the server are unchanged; only the expected library id differs from the one
        // in the answer. The panel must then end as failed, with loading finished.
        panel.refresh();
        QTRY_VERIFY_WITH_TIMEOUT(!panel.loading(), 10000);
        QVERIFY(panel.failed());
    }

    void healthIsDecodedStrictlyAndWorded()
    {
        const auto en = lookupAppLocalizations(QLocale(QStringLiteral("en")));
        const auto fr = lookupAppLocalizations(QLocale(QStringLiteral("fr")));
        const QByteArray envelope = R"({"library_id":"L","rule_id":"r","data":{"entries":[],"next_cursor":null}})";
        // The envelope is accepted because both its library and its rule match the ones asked for.
        // A null cursor is read as no further page.
        QVERIFY(!AutomationHistoryPage::fromJson(automationEnvelopeData(envelope, QStringLiteral("L"), QStringLiteral("r"))).nextCursor);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, automationEnvelopeData(envelope, QStringLiteral("L"), QStringLiteral("other")));
        // "yes" is a string where a boolean is required. It is refused with an exception, not
        // converted to true.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, AutomationHealth::fromJson(QJsonDocument::fromJson(R"({"enabled":"yes","readiness":"ready","checked_at":1})").object()));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 AutomationHealth::fromJson(QJsonDocument::fromJson(R"({"enabled":true,"readiness":"ready","checked_at":1,"last_execution":{"state":"x"}})").object()));
        const AutomationHealth h = AutomationHealth::fromJson(
            QJsonDocument::fromJson(R"({"enabled":true,"readiness":"sideways","checked_at":5,"next_scheduled_at":null,"next_schedule_state":"paused"})").object());
        // An unfamiliar readiness word is no error: "sideways" becomes `unknown`. Together with
        // the cases above it marks the line between malformed data, which throws, and a word that
        // is merely new.
        QCOMPARE(h.readiness, AutomationReadiness::unknown);
        QVERIFY(!h.nextScheduledAt);

        using R = AutomationReadiness;
        // The readiness card's action, first match wins.
        QCOMPARE(automation::readinessAction(R::providerMissing, true, true, true), QStringLiteral("extensions"));
        // Only the third argument differs from the case above, and it turns "extensions" into
        // "edit" for a missing provider.
        QCOMPARE(automation::readinessAction(R::providerMissing, true, false, true), QStringLiteral("edit"));
        QCOMPARE(automation::readinessAction(R::awaitingPermission, true, false, true), QStringLiteral("run"));
        QCOMPARE(automation::readinessAction(R::ready, true, false, true), QString());
        QCOMPARE(automation::readinessAction(R::ready, false, false, true), QStringLiteral("enable"));
        // An invalid configuration comes before being switched off: the user is sent to "edit",
        // while a ready rule that is off is offered "enable". The messages below follow the same
        // order.
        QCOMPARE(automation::readinessAction(R::invalid, false, false, true), QStringLiteral("edit"));
        QCOMPARE(automation::readinessMessage(*en, R::invalid, false), QStringLiteral("Configuration needs attention. Edit the automation."));
        QCOMPARE(automation::readinessMessage(*fr, R::ready, false), QStringLiteral("Désactivée. Activer."));

        // A code not known here is never shown itself, only the privacy line.
        QVERIFY(!automation::reasonLabel(*en, std::nullopt));
        QCOMPARE(*automation::reasonLabel(*en, QStringLiteral("rule_changed")), QStringLiteral("Automation disabled, deleted or revised"));
        QCOMPARE(*automation::reasonLabel(*en, QStringLiteral("db_path=/home/x")), QStringLiteral("Recorded details hidden for privacy"));

        AutomationHistoryEntry e;
        e.kind = QStringLiteral("action");
        e.actionId = QStringLiteral("core.asset.rating.set");
        e.state = executionFromRecord(QStringLiteral("completed_with_issues"));
        e.reason = QStringLiteral("secret");
        const automation::HistoryRowTexts row = automation::historyRowTexts(*en, e);
        QCOMPARE(row.title, QStringLiteral("Outcome: Completed with issues"));
        QCOMPARE(row.details.first(), QStringLiteral("Recorded evidence: ") + automation::actionCatalogLabel(*en, e.actionId.value()));
        // The reason "secret" is not a known code, so the privacy line takes its place here just
        // as it does in reasonLabel().
        QCOMPARE(row.details.last(), QStringLiteral("Technical details: Recorded details hidden for privacy"));
        // The kind decides before the action id does: the entry still carries the rating action,
        // yet a "fire" entry is worded as a scheduled run's summary.
        e.kind = QStringLiteral("fire");
        QCOMPARE(automation::historyRowTexts(*fr, e).details.first(), QStringLiteral("Preuve enregistrée: Résumé d’exécution planifiée"));
        e.kind = QStringLiteral("action");
        e.actionId = QStringLiteral("automation.guard");
        QCOMPARE(automation::historyRowTexts(*en, e).details.first(), QStringLiteral("Recorded evidence: Recorded action or execution guard"));
    }
};

// The class is declared in this source file, so its generated moc code has to be included after
// it; without that the Q_OBJECT members would be undefined at link time.
QTEST_MAIN(AutomationWorkspaceTest)
#include "automation_workspace_test.moc"
