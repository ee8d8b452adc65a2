// The automations workspace drawn in an offscreen window under its title bar, over the real
// engine: the cards of a library's rules (a search narrowing them, the empty texts), a card's
// switch and its menu at the pointer, Run Now of a trashing rule asking for approval first and
// of one every asset refuses listing the failures, and the exact build a plug-in action runs.
// Pictures in English and French go to $QUONTA_SHOT_DIR when it is set.
#include "api/api_server.h"
#include "api/automations.h"
#include "api/plugins.h"
#include "bridge/wait_for.h"
#include "core/workspace/automation_workspace_presentation.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "core/workspace/desktop_workspace.h"
#include "features/automation/automation_workspace_state.h"
#include "features/automation/plugins/extensions_workspace_state.h"
#include "localization/localization.h"
#include "automation_views.h"
#include "support/signed_plugins.h"
#include "support/temporary_libraries.h"

#include <QQuickItem>
#include <QTest>

// Statically linked QML plugins have to be named in the program to be registered. Without these
// two lines the imports of the same modules in the QML below could not be resolved.
Q_IMPORT_QML_PLUGIN(Quonta_WorkspaceBarsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AutomationWorkspacePlugin)

namespace {

// Milliseconds, and an upper limit only: the QTRY macros return as soon as their condition holds,
// so the full wait is spent only by a check that fails.
constexpr int kWait = 10000;
// The view, the title bar and the schedule opener all bind to the window's scope and dialogs,
// which start as null and reach the three of them once set on the window. The opener has no place
// in the layout and is reached by its id from the title bar's action. The overlay fills the window
// with z 100, so what is put in it is drawn above the workspace.
constexpr auto kHost = R"(
import QtQuick
import QtQuick.Window
import Quonta.Core
import Quonta.Widgets
import Quonta.WorkspaceBars
import Quonta.AutomationWorkspace
Window {
    id: host
    width: 1180; height: 720; visible: true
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
            }
        }
        DesktopWorkspaceTitleBar {
            width: parent.width
            scope: host.scope
            workspace: DesktopWorkspace.Automations
            scheduleAction: () => opener.open()
        }
    }
    AutomationScheduleOpener {
        id: opener
        scope: host.scope
        dialogs: host.dialogs
    }
    Item { id: overlay; anchors.fill: parent; z: 100 }
}
)";

// Differs from the host above in its view and its title bar action: install goes through the id
// "body" to the state the view itself holds, so there is no opener here.
constexpr auto kExtensionsHost = R"(
import QtQuick
import QtQuick.Window
import Quonta.Core
import Quonta.Widgets
import Quonta.WorkspaceBars
import Quonta.AutomationWorkspace
Window {
    id: host
    width: 1180; height: 720; visible: true
    property AppScope scope: null
    property DialogHost dialogs: null
    property alias overlay: overlay
    QuontaAppBackdrop {
        anchors.fill: parent
        QuontaGlassContainer {
            anchors.fill: parent
            surface: QuontaGlassContainer.Canvas
            ExtensionsView {
                id: body
                anchors.fill: parent
                scope: host.scope
                dialogs: host.dialogs
            }
        }
        DesktopWorkspaceTitleBar {
            width: parent.width
            scope: host.scope
            workspace: DesktopWorkspace.Extensions
            installAction: () => body.state.install()
        }
    }
    Item { id: overlay; anchors.fill: parent; z: 100 }
}
)";

} // namespace

// The engine and one library with two pictures serve the whole class, while the rules, the scope
// and the window belong to a single row. A test usually sets the language, writes its rules
// through the API, opens the window, then finds items by object name, clicks them and polls for
// the result in the scene, the scope's state or the engine. QObject has to stay the first base
// class, as moc requires.
class AutomationViewTest : public QObject, quonta_test::AutomationViews {
    Q_OBJECT
    quonta_test::TemporaryLibraries m_libraries;
    // Must outlive the window that draws with it: cleanup() closes the window before the next
    // init() replaces the scope.
    std::unique_ptr<AppScope> m_scope;

    // Looks the card up afresh on each call, so a test does not keep a pointer to a card the list
    // may have rebuilt. It returns null until the card is there, which lets it serve as the polled
    // condition. Callers use the result unchecked only after such a wait. Of two cards with one
    // name it gives the first.
    QQuickItem *card(const QString &name) const
    {
        for (QQuickItem *c : findAll("automationCard"))
            if (c->property("name").toString() == name)
                return c;
        return nullptr;
    }
    // Searches below the given item alone, so a control that every card has, such as its switch,
    // is taken from the card that is meant.
    static QQuickItem *inside(QQuickItem *root, const char *name) { return quonta_test::findItem(root, QLatin1String(name)); }
    // Scene coordinates are what QTest::mouseClick expects for a window. The item must not be
    // null, so it has to be waited for first.
    QPoint centre(QQuickItem *item) const { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint(); }
    AutomationWorkspacePresentationNotifier *presentation() const
    {
        // Comes from the same scope the window is given, so a test reads the selection the view
        // has made and can set the search the view follows.
        return WorkspaceScope::of(*m_scope).automationWorkspacePresentationProvider();
    }
    // Hides the base's version with two arguments, so the call has to name the base class to reach
    // it.
    void shoot(const QString &name) { AutomationViews::shoot(QStringLiteral("automations"), name); }
    QString messageText() const
    {
        // An empty string stands for no message yet, so a polled comparison goes on trying instead
        // of calling first() on an empty list.
        const auto items = findAll("automationViewMessage");
        return items.isEmpty() ? QString() : items.first()->property("text").toString();
    }

private slots:
    void initTestCase()
    {
        // The order matters: the library is opened in the running engine, and the pictures are
        // then imported into that library.
        m_libraries.startEngine();
        m_libraries.openNext(QStringLiteral("AutomationView"));
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        // Two pictures, and their number counts: the run that fails on each asset expects exactly
        // two failure messages.
        m_libraries.importPictures({{QStringLiteral("v/a.png"), image}, {QStringLiteral("v/b.png"), image}});
        m_host.prepare();
    }

    void init()
    {
        // Runs before every row, not just every test. The library is kept, so without this the
        // French row would meet the English row's rules under the same ids, and the card counts
        // would be wrong.
        for (const AutomationRule &r : quonta::waitFor(api::getAutomationRules()))
            quonta::waitFor(api::deleteAutomationRule(r.id));
        // A new scope starts without the selection and search text the previous row left in the
        // old one.
        m_scope = std::make_unique<AppScope>();
    }

    // Qt Test calls this after a failed row too, so the window is closed before init() replaces
    // its scope.
    void cleanup() { m_host.close(); }

    // Qt Test does not run a slot whose name ends in _data as a test, so this can sit among the
    // slots as the shared source of the two language rows.
    void languages_data() { languages(); }

    void anEmptyLibraryAndASearchThatHidesEverySay_data() { languages_data(); }
    void anEmptyLibraryAndASearchThatHidesEverySay()
    {
        QFETCH(QString, language);
        // Set before the window opens, so its texts are made in the row's language from the start.
        // The picture's file name takes its last part from the same setting.
        m_host.ui.localization()->apply(language);
        QVERIFY2(m_host.open(kHost, m_scope.get()), qPrintable(m_host.error));
        const bool fr = language == QLatin1String("fr");
        // The message is polled because the rules are read asynchronously, and the text can appear
        // only after that.
        QTRY_COMPARE_WITH_TIMEOUT(messageText(), fr ? QStringLiteral("Aucune automatisation pour le moment") : QStringLiteral("No automations yet"),
                                  kWait);
        shoot(QStringLiteral("empty"));
    }

    void theCardsShowTheRulesAndASearchNarrowsThem_data() { languages_data(); }
    void theCardsShowTheRulesAndASearchNarrowsThem()
    {
        QFETCH(QString, language);
        m_host.ui.localization()->apply(language);
        // The three rules differ on purpose: v1 is on with one action, v2 is off with two, v3 is
        // on and trashes. They are in the engine before the window opens, so the view's first load
        // has to bring them.
        quonta::waitFor(api::createAutomationRule(quonta_test::importRule(QStringLiteral("v1"), QStringLiteral("Tag the sky"), true,
                                                       {RuleAction::addTag(QStringLiteral("sky"))})));
        quonta::waitFor(api::createAutomationRule(quonta_test::importRule(QStringLiteral("v2"), QStringLiteral("Rate and describe"), false,
                                                       {RuleAction::setRating(4), RuleAction::setDescription(QStringLiteral("private"))})));
        quonta::waitFor(api::createAutomationRule(quonta_test::importRule(QStringLiteral("v3"), QStringLiteral("Clean up"), true, {RuleAction::trashAsset()})));
        // Recorded runs for the inspector's health, read over the loopback API.
        quonta::waitFor(api::previewAutomationRuleManual(QStringLiteral("v2")));
        // Both previews are of v2, the rule whose inspector is opened further down and must show a
        // history.
        quonta::waitFor(api::previewAutomationRuleManual(QStringLiteral("v2")));
        // The inspector asks over HTTP, so the scope has to know the server's port before the
        // window opens.
        RuntimeScope::of(*m_scope).localServerStateProvider()->setPort(quonta::waitFor(api::startApiServer()));
        QVERIFY2(m_host.open(kHost, m_scope.get()), qPrintable(m_host.error));
        // Only one card is waited for. The count that follows is checked at once, so the three
        // cards are expected to arrive together.
        QTRY_VERIFY_WITH_TIMEOUT(card(QStringLiteral("Clean up")), kWait);
        QCOMPARE(findAll("automationCard").size(), 3);
        // Rule v2 has a rating and a description action, hence 2. The words are the same in
        // English and French, so no language is chosen here.
        QCOMPARE(inside(card(QStringLiteral("Rate and describe")), "automationCardAction")->property("text").toString(),
                 QStringLiteral("2 actions"));
        // A click selects the card: its outline takes the primary colour.
        QTest::mouseClick(m_host.window.get(), Qt::LeftButton, {}, centre(card(QStringLiteral("Tag the sky"))));
        // The click changes the scope's selection, and the card's own property follows through a
        // binding. Both are polled, the source first.
        QTRY_COMPARE_WITH_TIMEOUT(presentation()->selectedAutomationId(), QStringLiteral("v1"), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(card(QStringLiteral("Tag the sky"))->property("selected").toBool(), kWait);
        shoot(QStringLiteral("cards"));

        // The selected rule's inspector reads it back, its configured content hidden.
        QTest::mouseClick(m_host.window.get(), Qt::LeftButton, {}, centre(card(QStringLiteral("Rate and describe"))));
        QTRY_VERIFY_WITH_TIMEOUT(!findAll("automationInspector").isEmpty(), kWait);
        QStringList lines;
        for (QQuickItem *line : findAll("automationInspectorLine"))
            lines.append(line->property("text").toString());
        const bool fr = language == QLatin1String("fr");
        // The rating is shown in clear while the description, on the next line, is replaced by a
        // placeholder. On failure the message prints the lines that were found.
        QVERIFY2(lines.contains(fr ? QStringLiteral("Note · 4") : QStringLiteral("Rating · 4")), qPrintable(lines.join('|')));
        QVERIFY(lines.contains(fr ? QStringLiteral("Description · Contenu configuré masqué") : QStringLiteral("Description · Configured content hidden")));
        // The placeholder alone would not prove that the text is hidden, so the description's
        // actual value is looked for in all the lines together.
        QVERIFY(!lines.join(' ').contains(QStringLiteral("private")));
        // The rule is off: its health says so and offers to switch it on.
        QTRY_VERIFY_WITH_TIMEOUT(!findAll("automationHealthReadiness").isEmpty(), kWait);
        // Follows from v2 having been created with its flag false.
        QCOMPARE(findAll("automationHealthReadiness").first()->property("text").toString(),
                 fr ? QStringLiteral("Désactivée. Activer.") : QStringLiteral("Disabled. Enable."));
        QTRY_VERIFY_WITH_TIMEOUT(!findAll("automationHistoryTitle").isEmpty(), kWait);
        shoot(QStringLiteral("inspector"));
        quonta_test::clickCentre(m_host.window.get(), findAll("automationInspectorClose").first());
        QTRY_VERIFY_WITH_TIMEOUT(findAll("automationInspector").isEmpty(), kWait);
        // Closing the inspector also clears the selection. The search below therefore starts with
        // nothing selected, and the check after it shows that narrowing the list selects nothing
        // by itself.
        QCOMPARE(presentation()->selectedAutomationId(), QString());

        // Matches v1 alone, of three cards one is left. The word is in both its name and its tag
        // action, so this does not tell which of them was searched.
        presentation()->setAutomationQuery(QStringLiteral("sky"));
        QTRY_COMPARE_WITH_TIMEOUT(findAll("automationCard").size(), 1, kWait);
        QCOMPARE(presentation()->selectedAutomationId(), QString());
        presentation()->setAutomationQuery(QStringLiteral("nothing like this"));
        // Rules exist but none match, so the text must differ from the one an empty library shows.
        QTRY_COMPARE_WITH_TIMEOUT(messageText(), language == QLatin1String("fr")
                                                     ? QStringLiteral("Aucune automatisation ne correspond à cette recherche.")
                                                     : QStringLiteral("No automations match this search."),
                                  kWait);
        presentation()->setAutomationQuery(QString());
    }

    // A package signed by a key the data folder trusts, or one nobody signed.
    QString package(bool sign)
    {
        // Built on the first call and kept, so both languages' rows use the same object; that call
        // must come after the engine has its data folder. Although it stands among the slots,
        // package() is not run as a test, since it takes an argument and returns a value.
        static quonta_test::SignedPlugins plugins(m_libraries.appDataPath());
        // Both packages are written from the same manifest, so the signature is what makes one
        // rejected and the other installable.
        return plugins.write(m_libraries.filePath(sign ? QStringLiteral("signed.quonta-plugin") : QStringLiteral("unsigned.quonta-plugin")),
                             quonta_test::SignedPlugins::skyManifest(), sign);
    }

    void extensionsAreReviewedInstalledAndListed_data() { languages_data(); }
    void extensionsAreReviewedInstalledAndListed()
    {
        QFETCH(QString, language);
        m_host.ui.localization()->apply(language);
        QVERIFY2(m_host.open(kExtensionsHost, m_scope.get()), qPrintable(m_host.error));
        // Found by its object name in the window's tree, so it exists only once the window is
        // open.
        auto *state = m_host.window->findChild<ExtensionsWorkspaceState *>(QStringLiteral("extensionsWorkspaceState"));
        QVERIFY(state);
        // Each case starts without the package.
        for (const LocalPlugin &p : LocalPlugin::decodeList(quonta::waitFor(api::listLocalPlugins())))
            if (p.state != QLatin1String("removed"))
                quonta::waitFor(api::removeLocalPlugin({.packageDigest = p.packageDigest, .packageVersion = p.packageVersion, .pluginId = p.pluginId}));
        // The loop above removes packages through the API, behind the view's back, and skips those
        // already marked as removed. Without a reload the view could go on showing what it read
        // when it opened.
        state->reload();
        QTRY_VERIFY_WITH_TIMEOUT(!findAll("extensionsMessage").isEmpty(), kWait);
        shoot(QStringLiteral("extensions-empty"));

        QString chosen = package(false);
        // Stands in for the file dialog, which a test could not answer. It holds a reference to
        // the local string, so assigning a new path changes the next pick without setting the
        // dependencies again. It must not be called once this test has returned.
        state->setDependencies({.choosePackage = [&chosen]() -> QCoro::Task<std::optional<QString>> { co_return std::optional<QString>(chosen); },
                                .copyText = {}});
        quonta_test::clickCentre(m_host.window.get(), findAll("installLocalExtension").first());
        QTRY_VERIFY_WITH_TIMEOUT(!findAll("pluginReviewReason").isEmpty(), kWait);
        // The rejected package cannot be approved: the control is there but disabled, and a reason
        // is shown.
        QVERIFY(!findAll("pluginReviewApprove").first()->isEnabled());
        shoot(QStringLiteral("review-rejected"));
        quonta_test::clickCentre(m_host.window.get(), findAll("cancelButton").first());
        // Has to be gone before the second package is picked, or the next wait for the title would
        // be met by the old dialog.
        QTRY_VERIFY_WITH_TIMEOUT(findAll("pluginReviewTitle").isEmpty(), kWait);

        chosen = package(true);
        quonta_test::clickCentre(m_host.window.get(), findAll("installLocalExtension").first());
        QTRY_VERIFY_WITH_TIMEOUT(!findAll("pluginReviewTitle").isEmpty(), kWait);
        // The manifest of the sky package asks for two permissions, and each gets its own line.
        QCOMPARE(findAll("pluginReviewPermission").size(), 2);
        quonta_test::clickCentre(m_host.window.get(), findAll("pluginReviewApprove").first());
        // Approval is a separate step before Install, so the tick is waited for before Install is
        // clicked.
        QTRY_VERIFY_WITH_TIMEOUT(findAll("pluginReviewApprove").first()->property("checked").toBool(), kWait);
        shoot(QStringLiteral("review-installable"));
        quonta_test::clickCentre(m_host.window.get(), findAll("pluginReviewInstall").first());
        // The new card and the closing of the dialog are waited for separately, so the test does
        // not depend on which comes first.
        QTRY_COMPARE_WITH_TIMEOUT(findAll("extensionCard").size(), 1, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(findAll("pluginReviewTitle").isEmpty(), kWait);
        shoot(QStringLiteral("extensions"));

        // The card's tile of its one capability opens that capability's details, and only them.
        const QString tileCapability = state->records().first().capabilityIdentity();
        // The tile's object name ends in the capability's identity, so finding exactly one ties it
        // to the record read from the state.
        const QList<QQuickItem *> tiles = findAll(QStringLiteral("extension-capability-") + tileCapability);
        QCOMPARE(tiles.size(), 1);
        QCOMPARE(findAll("capabilityTileTitle").first()->property("text").toString(), QStringLiteral("Sky tagger"));
        // The package and its capability have the same title, so the two checks expect one text
        // from two different items.
        QCOMPARE(findAll("extensionCardTitle").first()->property("text").toString(), QStringLiteral("Sky tagger"));
        quonta_test::clickCentre(m_host.window.get(), tiles.first());
        QTRY_VERIFY_WITH_TIMEOUT(!findAll("capabilityDetailsTitle").isEmpty(), kWait);
        QCOMPARE(presentation()->selectedCapabilityId(), tileCapability);
        // The tile lies on the card, and a click on the card opens the inspector. None may open
        // here, which shows that the tile kept the click to itself.
        QVERIFY(findAll("extensionInspector").isEmpty());
        quonta_test::clickCentre(m_host.window.get(), findAll("capabilityDetailsClose").first());
        QTRY_VERIFY_WITH_TIMEOUT(findAll("capabilityDetailsTitle").isEmpty(), kWait);

        // A click on the card opens its inspector.
        quonta_test::clickCentre(m_host.window.get(), findAll("extensionCardTitle").first());
        QTRY_VERIFY_WITH_TIMEOUT(!findAll("extensionInspector").isEmpty(), kWait);
        // The text is polled as well, because the inspector can be there before its banner has its
        // final state.
        QTRY_COMPARE_WITH_TIMEOUT(findAll("extensionInspectorBanner").first()->property("text").toString(),
                                  language == QLatin1String("fr") ? QStringLiteral("Prête à l’emploi") : QStringLiteral("Ready to use"), kWait);
        // An extension that is ready offers to be disabled and has nothing to review.
        QVERIFY(findAll("extensionInspectorReview").isEmpty());
        QVERIFY(!findAll("extensionInspectorDisable").isEmpty());
        shoot(QStringLiteral("extension-inspector"));
        // Its capability's details.
        const QString capability = state->inspector().capabilities.first().id;
        // The inspector lists capabilities under another object name than the card's tiles, so
        // this opens the same details by a second way.
        QTRY_VERIFY_WITH_TIMEOUT(!findAll(QStringLiteral("capabilityCard_") + capability).isEmpty(), kWait);
        quonta_test::clickCentre(m_host.window.get(), findAll(QStringLiteral("capabilityCard_") + capability).first());
        QTRY_VERIFY_WITH_TIMEOUT(!findAll("capabilityDetailsTitle").isEmpty(), kWait);
        QCOMPARE(findAll("capabilityDetailsTitle").first()->property("text").toString(), QStringLiteral("Sky tagger"));
        shoot(QStringLiteral("details"));
        quonta_test::clickCentre(m_host.window.get(), findAll("capabilityDetailsClose").first());
        QTRY_VERIFY_WITH_TIMEOUT(findAll("capabilityDetailsTitle").isEmpty(), kWait);
        // Closing the details leaves the inspector open, so it has to be closed with its own
        // button.
        quonta_test::clickCentre(m_host.window.get(), findAll("extensionInspectorClose").first());
        QTRY_VERIFY_WITH_TIMEOUT(findAll("extensionInspector").isEmpty(), kWait);
    }

    // A plug-in action's rule names, in its inspector's technical details, the exact build it runs.
    void theInspectorNamesAPluginActionsExactBuild_data() { languages_data(); }
    void theInspectorNamesAPluginActionsExactBuild()
    {
        QFETCH(QString, language);
        m_host.ui.localization()->apply(language);
        const RuleAction capability(RuleAction_InvokeInstalledCapability{QStringLiteral("sky"), QStringLiteral("1.2.0"), QStringLiteral("d1"),
                                                                         QStringLiteral("prov"), QStringLiteral("cap"), QStringLiteral("contrib")});
        // The identity is made up and no such package is installed by this test: the inspector has
        // to name the build from the rule itself.
        quonta::waitFor(api::createAutomationRule(quonta_test::importRule(QStringLiteral("p1"), QStringLiteral("Ask the tagger"), true, {capability})));
        RuntimeScope::of(*m_scope).localServerStateProvider()->setPort(quonta::waitFor(api::startApiServer()));
        QVERIFY2(m_host.open(kHost, m_scope.get()), qPrintable(m_host.error));
        QTRY_VERIFY_WITH_TIMEOUT(card(QStringLiteral("Ask the tagger")), kWait);
        QTest::mouseClick(m_host.window.get(), Qt::LeftButton, {}, centre(card(QStringLiteral("Ask the tagger"))));
        // Both parts are waited for, since the code below takes the first toggle without checking
        // that there is one.
        QTRY_VERIFY_WITH_TIMEOUT(!findAll("automationHealthReadiness").isEmpty() && !findAll("automationTechnicalToggle").isEmpty(), kWait);
        // The inspector scrolled to its end brings the technical details above its buttons.
        QQuickItem *scroller = findAll("automationInspectorScroller").first();
        // Returns true so that it can stand in a polled condition: each try scrolls again and so
        // follows content that is still growing. The lower bound keeps the position at the top
        // when all fits: a content of 500 in a height of 600 gives -100, which becomes 0.
        const auto toEnd = [&] {
            scroller->setProperty("contentY", std::max(0.0, scroller->property("contentHeight").toReal() - scroller->height()));
            return true;
        };
        QQuickItem *toggle = findAll("automationTechnicalToggle").first();
        // True once the toggle's lower edge is inside the scroller. With that edge at 900 in the
        // content, a scroll of 400 and a height of 600, it maps to 500 and passes. A click on a
        // toggle out of view would miss it.
        QTRY_VERIFY_WITH_TIMEOUT(toEnd() && toggle->mapToItem(scroller, QPointF(0, toggle->height())).y() <= scroller->height(), kWait);
        quonta_test::clickCentre(m_host.window.get(), toggle);
        QTRY_COMPARE_WITH_TIMEOUT(findAll("automationIdentityLine").size(), 6, kWait);
        // Index 2 is the third of the six lines, after package and version.
        QCOMPARE(findAll("automationIdentityLine").at(2)->property("text").toString(),
                 language == QLatin1String("fr") ? QStringLiteral("Empreinte: d1") : QStringLiteral("Digest: d1"));
        // Opening the details makes the content longer, so the polled condition below scrolls
        // again. Its spare pixel allows for fractional positions.
        QQuickItem *last = findAll("automationIdentityLine").last();
        // Laid out below the toggle, and in view.
        QTRY_VERIFY_WITH_TIMEOUT(toEnd() && last->mapToItem(toggle, QPointF()).y() > toggle->height()
                                     && last->mapToItem(scroller, QPointF(0, last->height())).y() <= scroller->height() + 1,
                                 kWait);
        QCOMPARE(findAll("automationIdentityTitle").first()->property("text").toString(),
                 language == QLatin1String("fr") ? QStringLiteral("Identité exacte de l’Extension") : QStringLiteral("Exact Extension identity"));
        shoot(QStringLiteral("identity"));
    }

    // Run Now of a rule every asset refuses: the dialog lists each failure and the run's id.
    void aRunThatFailsOnSeveralAssetsListsThem_data() { languages_data(); }
    void aRunThatFailsOnSeveralAssetsListsThem()
    {
        QFETCH(QString, language);
        m_host.ui.localization()->apply(language);
        // A rating of 7 is accepted when the rule is created and refused only when the rule runs
        // on an asset, so the failures come from the run.
        quonta::waitFor(api::createAutomationRule(quonta_test::importRule(QStringLiteral("f1"), QStringLiteral("Seven stars"), true,
                                                       {RuleAction::setRating(7)})));
        QVERIFY2(m_host.open(kHost, m_scope.get()), qPrintable(m_host.error));
        QTRY_VERIFY_WITH_TIMEOUT(card(QStringLiteral("Seven stars")), kWait);
        quonta_test::clickCentre(m_host.window.get(), inside(card(QStringLiteral("Seven stars")), "automationRunNow"));
        // One message for each of the two imported pictures. No approval is answered on the way,
        // unlike for a rule that trashes.
        QTRY_COMPARE_WITH_TIMEOUT(findAll("runFailureMessage").size(), 2, kWait);
        QCOMPARE(findAll("runFailureTitle").first()->property("text").toString(),
                 language == QLatin1String("fr") ? QStringLiteral("Détails des échecs de l’automatisation")
                                                 : QStringLiteral("Automation failure details"));
        // The run's id is new each time, so the test can only check that there is one.
        QVERIFY(!findAll("runFailureCorrelation").first()->property("text").toString().isEmpty());
        shoot(QStringLiteral("run-failures"));
        quonta_test::clickCentre(m_host.window.get(), findAll("runFailureClose").first());
        QTRY_VERIFY_WITH_TIMEOUT(findAll("runFailureTitle").isEmpty(), kWait);
    }

    void theSwitchTheMenuAndRunNowWithItsApproval_data() { languages_data(); }
    void theSwitchTheMenuAndRunNowWithItsApproval()
    {
        QFETCH(QString, language);
        m_host.ui.localization()->apply(language);
        // The rule is already on when it is created, so it has to be switched off before switching
        // it on can ask for approval.
        quonta::waitFor(api::createAutomationRule(quonta_test::importRule(QStringLiteral("w1"), QStringLiteral("Clean up"), true, {RuleAction::trashAsset()})));
        QVERIFY2(m_host.open(kHost, m_scope.get()), qPrintable(m_host.error));
        QTRY_VERIFY_WITH_TIMEOUT(card(QStringLiteral("Clean up")), kWait);

        // The switch turns the rule off in the engine, and the card follows.
        QQuickItem *toggle = inside(card(QStringLiteral("Clean up")), "automationCardSwitch");
        QTest::mouseClick(m_host.window.get(), Qt::LeftButton, {}, centre(toggle));
        // Each try asks the engine again, so this proves that the change was stored and not just
        // drawn. Taking the first rule is enough because init() has removed all others.
        QTRY_VERIFY_WITH_TIMEOUT(!quonta::waitFor(api::getAutomationRules()).first().isEnabled, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!card(QStringLiteral("Clean up"))->property("enabled").toBool(), kWait);
        // On again: a rule that trashes asks first; the dialog is answered with its button.
        QTest::mouseClick(m_host.window.get(), Qt::LeftButton, {}, centre(inside(card(QStringLiteral("Clean up")), "automationCardSwitch")));
        // Switching off went through without a question; switching on must bring up this one.
        QTRY_VERIFY_WITH_TIMEOUT(!findAll("confirmButton").isEmpty(), kWait);
        shoot(QStringLiteral("approval"));
        QTest::mouseClick(m_host.window.get(), Qt::LeftButton, {}, centre(findAll("confirmButton").first()));
        QTRY_VERIFY_WITH_TIMEOUT(quonta::waitFor(api::getAutomationRules()).first().isEnabled, kWait);
        // Confirming has two effects, and both are checked: the rule is on, and the engine has an
        // approval recorded under its id.
        QVERIFY(quonta::waitFor(api::automationRuleApprovalStatus(QStringLiteral("w1"))));

        // A right click opens the card's menu at the pointer, the card selected.
        QTest::mouseClick(m_host.window.get(), Qt::RightButton, {}, centre(card(QStringLiteral("Clean up"))));
        QTRY_VERIFY_WITH_TIMEOUT(!findAll("contextMenuRow_run").isEmpty(), kWait);
        QVERIFY(!findAll("contextMenuRow_edit").isEmpty());
        // Not polled: the selection has to be made by the time the menu is open, because the menu
        // acts on this card.
        QCOMPARE(presentation()->selectedAutomationId(), QStringLiteral("w1"));
        shoot(QStringLiteral("menu"));
        // Its "Scheduled activity" opens the dialog, as the title bar's button does.
        quonta_test::clickCentre(m_host.window.get(), findAll("contextMenuRow_history").first());
        // Nothing has been scheduled, so the dialog opens with its empty text.
        QTRY_VERIFY_WITH_TIMEOUT(!findAll("scheduleActivityEmpty").isEmpty(), kWait);
        shoot(QStringLiteral("scheduled-activity"));
        quonta_test::clickCentre(m_host.window.get(), findAll("scheduleActivityClose").first());
        // The dialog has to be gone before the title bar's button is clicked, or the wait for its
        // title would be met by the one opened from the menu.
        QTRY_VERIFY_WITH_TIMEOUT(findAll("scheduleActivityTitle").isEmpty(), kWait);
        quonta_test::clickCentre(m_host.window.get(), findAll("workspaceScheduledActivity").first());
        QTRY_VERIFY_WITH_TIMEOUT(!findAll("scheduleActivityTitle").isEmpty(), kWait);
        // The second dialog is closed with the keyboard, so both ways out are covered: the button
        // above and Escape here.
        QTest::keyClick(m_host.window.get(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(findAll("scheduleActivityTitle").isEmpty(), kWait);
    }
};

// Creates a GUI application, which the windows and Qt Quick items need. The .moc include below
// belongs to the Q_OBJECT class declared in this .cpp file.
QTEST_MAIN(AutomationViewTest)
#include "automation_view_test.moc"
