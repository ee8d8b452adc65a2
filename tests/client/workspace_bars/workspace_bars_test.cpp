// The workspace shell's smaller bars in a real offscreen window: which navigation buttons show
// and act for a history, the activity bar over the release switches with its tooltip, the
// automations and extensions title bars' search and install button, the details strip that
// lets clicks through, where an import menu pick goes, and pictures of them in English and
// French under QUONTA_SHOT_DIR.
#include "memory_store.h"
#include "offscreen_stage.h"

#include "bridge/wait_for.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/filter_history.h"
#include "core/providers/app_scope.h"
#include "core/settings/settings_scope.h"
#include "core/utils/qml_facade.h"
#include "core/workspace/desktop_workspace.h"
#include "localization/localization.h"
#include "features/workspace_bars/navigation_buttons_state.h"
#include "features/workspace_bars/title_bar_import.h"
#include "routing/app_router.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>

// Drives the bars through one offscreen window that is opened once and shared by the whole run. A
// test places a QML snippet on the stage, gives it a scope, sends mouse and key events, then
// compares both the items' properties and the notifiers behind them. Library settings live in an
// in-memory store, and freshScope swaps in a new scope over it; the router is created once and
// looks the current scope up whenever it needs the release switches. Two of the tests need no
// window: they run table rows against plain functions. The plugin imports pull the statically
// linked QML modules in, so that the snippets' import lines resolve.
Q_IMPORT_QML_PLUGIN(Quonta_CorePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_RoutingPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_HelpCenterPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LocalizationPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WorkspaceBarsPlugin)

namespace {

// Without a folder the filter is the unrestricted one; with one, it is that folder's. Giving
// different folders makes entries that differ from each other, as in grid("a"), grid("b"),
// grid("c").
NavigationState grid(const char *folder = nullptr)
{
    return FilterState{folder ? AssetFilter::byFolderId(QString::fromLatin1(folder)) : AssetFilter::all()};
}
NavigationState detail() { return DetailViewState{QStringLiteral("a1")}; }
NavigationState graph() { return AssetGraphState{QStringLiteral("a1")}; }

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data feeds
// rows to the slot of the same name without it. Helpers must therefore stay above the slots
// section, or they would run as tests.
class WorkspaceBarsTest : public QObject {
    Q_OBJECT
    OffscreenStage m_stage;
    // One store serves every scope in turn: freshScope replaces the values inside it, not the
    // store itself.
    std::shared_ptr<MemoryStore> m_store = std::make_shared<MemoryStore>();
    // Members are destroyed in reverse order, so the router goes before the scope that its
    // callback dereferences, and the stage outlives both. Keep this order when adding members.
    std::unique_ptr<AppScope> m_scope;
    std::unique_ptr<AppRouter> m_router;

    // A window scope whose library settings are `m_store`, and a router whose guarded routes
    // read its release switches.
    void freshScope(QHash<QString, QString> stored = {})
    {
        // The values must be in place before the new scope is built, so that its first read finds
        // them. Calling with no argument empties the store, which drops whatever an earlier test
        // saved.
        m_store->values = std::move(stored);
        // This destroys the previous scope, so pointers taken from it, including notifiers, must
        // not be used afterwards. Call it before placing a piece, since placed items hold the
        // scope as a raw pointer.
        m_scope = std::make_unique<AppScope>(AppScope::Stores{.settings = m_store});
    }
    // Looked up through m_scope on each call, so the result belongs to the current scope even
    // after freshScope.
    DesktopReleaseFeatureVisibilityNotifier *visibility() const
    {
        return SettingsScope::of(*m_scope).desktopReleaseFeatureVisibilityProvider();
    }

    QQuickItem *placeWithScope(const QByteArray &qml)
    {
        QQuickItem *item = m_stage.place("import Quonta.Core\nimport Quonta.WorkspaceBars\n" + qml);
        // The scope arrives after the item is created, so its bindings first run without one. The
        // root must declare a "scope" property: on an object without it, setProperty would only
        // add a dynamic property that QML bindings do not see. A failed placement returns null,
        // which callers check.
        if (item)
            item->setProperty("scope", QVariant::fromValue(m_scope.get()));
        return item;
    }

    QQuickItem *child(QQuickItem *root, const char *name) const { return childNamed(root, QLatin1String(name)); }
    // The press goes to a point in the window, not to the item itself: whatever lies on top there
    // receives it. That is what lets the tests prove that disabled buttons ignore taps, and it
    // means the item must already be laid out.
    void click(QQuickItem *item) { QTest::mouseClick(m_stage.window(), Qt::LeftButton, {}, centreOf(item)); }
    void type(const char *text)
    {
        // Keys go to the window and from there to the item with the focus, so a field has to be
        // clicked first.
        for (const char *c = text; *c; ++c)
            QTest::keyClick(m_stage.window(), *c);
    }
    void setLanguage(const char *name) { m_stage.ui().localization()->apply(QString::fromLatin1(name)); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_stage.open(QSize(1100, 420)));
        // m_scope is still null here. The callback captures this and dereferences the scope only
        // when it runs, so it follows each later freshScope; capturing the scope itself would
        // leave it pointing at a destroyed one.
        m_router = std::make_unique<AppRouter>([this]() -> QCoro::Task<DesktopReleaseFeatureVisibility> {
            co_return co_await SettingsScope::of(*m_scope).desktopReleaseFeatureVisibilityProvider()->future();
        });
        // The router gets its overlay and reaches the QML engine before any bar is placed, so the
        // bars can find it from their first use.
        m_router->setRootOverlay(m_stage.stage());
        quonta::provideToQml(*qmlEngine(m_stage.window()), m_router.get());
        freshScope();
    }
    void cleanup()
    {
        // Runs after every test and every data row, also when a check failed halfway. Clearing the
        // stage removes items before the next freshScope destroys their scope, and the language
        // reset covers a test that stopped while still in French.
        m_stage.clear();
        setLanguage("en");
    }

    void navigationButtonsForHistory_data()
    {
        QTest::addColumn<QList<NavigationState>>("entries");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("backToGrid");
        QTest::addColumn<bool>("back");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<int>("width");
        // Three grid entries with the index moved across them show the rule: back needs an index
        // above 0, forward needs one below the last. At index 1 of 3 both hold.
        const QList<NavigationState> three{grid("a"), grid("b"), grid("c")};
        QTest::newRow("single entry") << QList<NavigationState>{grid()} << 0 << false << false << false << 52;
        QTest::newRow("first of three") << three << 0 << false << false << true << 52;
        QTest::newRow("middle") << three << 1 << false << true << true << 52;
        QTest::newRow("last of three") << three << 2 << false << true << false << 52;
        // Back to grid shows for a detail view and for an asset graph, and widens the row by 26,
        // from 52 to 78. It does not depend on the place in the history: the graph row has a
        // further entry after it.
        QTest::newRow("detail view at the end") << QList<NavigationState>{grid(), detail()} << 1 << true << true << false << 78;
        QTest::newRow("asset graph") << QList<NavigationState>{grid(), graph(), grid("b")} << 1 << true << true << true << 78;
        // A page is not a grid either, yet it brings no Back to grid button, so the width stays at
        // 52.
        QTest::newRow("page") << QList<NavigationState>{grid(), PageState{QStringLiteral("tags")}} << 1 << false << true << false << 52;
    }
    void navigationButtonsForHistory()
    {
        QFETCH(QList<NavigationState>, entries);
        QFETCH(int, index);
        QFETCH(bool, backToGrid);
        QFETCH(bool, back);
        QFETCH(bool, forward);
        QFETCH(int, width);
        // The layout is computed from the list and the index alone, with no window or scope, so
        // each row is independent of the others.
        const NavigationButtonsLayout layout = navigationButtonsFor(entries, index);
        QCOMPARE(layout.backToGrid, backToGrid);
        QCOMPARE(layout.backEnabled, back);
        QCOMPARE(layout.forwardEnabled, forward);
        QCOMPARE(layout.width(), width);
    }

    // The row on a window over a real history: a disabled button ignores taps, the others move
    // the history, and Back to grid appears over a detail view.
    void navigationButtonsActOnTheHistory()
    {
        // A scope of its own starts with a history of one entry at index 0, which makes the exact
        // indexes below predictable.
        AppScope scope;
        QQuickItem *row = m_stage.place("import Quonta.WorkspaceBars\nNavigationButtons { x: 8; y: 8 }");
        QVERIFY(row);
        row->setProperty("scope", QVariant::fromValue(&scope));
        FilterHistory *history = scope.filterHistory();
        QQuickItem *back = child(row, "backButton");
        QQuickItem *forward = child(row, "forwardButton");
        QQuickItem *toGrid = child(row, "backToGridButton");
        QVERIFY(back && forward && toGrid);
        // Polled, since the width may settle some time after the scope is set.
        QTRY_COMPARE_WITH_TIMEOUT(row->width(), 52.0, 2000);
        QVERIFY(!toGrid->isVisible());

        click(back); // single entry: nothing to go back to
        QCOMPARE(history->currentIndex(), 0);
        // Each change of filter adds a history entry: favorites becomes index 1 and folder f1
        // index 2.
        scope.filter()->showFavorites();
        scope.filter()->filterByFolder(QStringLiteral("f1"));
        QCOMPARE(history->currentIndex(), 2);
        click(forward); // at the end: disabled
        QCOMPARE(history->currentIndex(), 2);
        click(back);
        QCOMPARE(history->currentIndex(), 1);
        // Going back must restore the filter as well as move the index, otherwise the grid would
        // keep showing folder f1.
        QCOMPARE(scope.filter()->state(), AssetFilter::favorites());
        click(forward);
        QCOMPARE(history->currentIndex(), 2);

        // The detail view is pushed on top of the folder f1 entry, so the row gains its third
        // button.
        history->pushDetailView(QStringLiteral("a1"));
        QTRY_COMPARE_WITH_TIMEOUT(row->width(), 78.0, 2000);
        QVERIFY(toGrid->isVisible());
        setLanguage("fr");
        m_stage.shoot(QStringLiteral("navigation-buttons-detail-fr"));
        setLanguage("en");
        m_stage.shoot(QStringLiteral("navigation-buttons-detail-en"));
        click(toGrid);
        QVERIFY(std::holds_alternative<FilterState>(history->currentState()));
        // Back to grid returns to the filter that was in force under the detail view, f1, and not
        // to the unrestricted grid.
        QCOMPARE(scope.filter()->state(), AssetFilter::byFolderId(QStringLiteral("f1")));
        QTRY_COMPARE_WITH_TIMEOUT(row->width(), 52.0, 2000);
    }

    // The bar shows the workspaces the switches allow, only Library while they load; a tap
    // selects the workspace and goes to its route; resting on an item brings its label.
    void activityBar()
    {
        const QString beta = QString::fromLatin1(ReleaseFeatureKeys::betaFeatures);
        const QString automations = QString::fromLatin1(ReleaseFeatureKeys::automations);
        // Switches are stored as text. Developer mode is left out on purpose of the later step:
        // Extensions has to stay hidden until it is turned on.
        freshScope({{beta, "true"}, {automations, "true"}});
        QQuickItem *bar = placeWithScope("ActivityBar { width: 48; height: 400 }");
        QVERIFY(bar);
        QQuickItem *library = child(bar, "activityLibrary");
        QQuickItem *create = child(bar, "activityCreate");
        QQuickItem *automationsItem = child(bar, "activityAutomations");
        QQuickItem *extensions = child(bar, "activityExtensions");
        QVERIFY(library && create && automationsItem && extensions);
        // Checked without waiting, because Library does not depend on the switches. Create and
        // Automations are polled, as they appear once the switches have loaded.
        QVERIFY(library->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(create->isVisible() && automationsItem->isVisible(), 5000);
        QVERIFY(!extensions->isVisible());
        QVERIFY(library->property("selected").toBool());
        // Being visible does not mean being laid out yet, so the order from top to bottom is
        // polled too.
        QTRY_VERIFY_WITH_TIMEOUT(automationsItem->y() >= create->y() + create->height(), 2000);
        // Preferences sits at the bottom, 8 px above the edge, with Help 8 px above it; neither is
        // ever selected.
        QQuickItem *help = child(bar, "activityHelp");
        QQuickItem *preferences = child(bar, "activityPreferences");
        QVERIFY(help && help->isVisible() && preferences && preferences->isVisible());
        // Both items are mapped into the bar's coordinates, so the check holds whatever their
        // parents are. With a height of 400, the lower edge of Preferences must be at 392.
        QTRY_COMPARE_WITH_TIMEOUT(preferences->mapToItem(bar, QPointF(0, 0)).y() + preferences->height(), 400.0 - 8, 2000);
        QCOMPARE(help->mapToItem(bar, QPointF(0, 0)).y() + help->height() + 8, preferences->mapToItem(bar, QPointF(0, 0)).y());
        QVERIFY(!help->property("selected").toBool());
        QVERIFY(!preferences->property("selected").toBool());

        click(automationsItem);
        // The workspace changes within the click itself, while the route is polled, since the
        // router's guard awaits the release switches first.
        QCOMPARE(WorkspaceScope::of(*m_scope).desktopWorkspaceProvider()->state(), DesktopWorkspace::automations);
        QTRY_COMPARE_WITH_TIMEOUT(m_router->location(), AppRouter::kAutomations, 5000);
        QVERIFY(automationsItem->property("selected").toBool());
        QVERIFY(!library->property("selected").toBool());

        // Turned on in the settings: Extensions appears at once.
        quonta::waitFor(visibility()->setDeveloperModeEnabled(true));
        // waitFor has already completed the write, so this polls just the bar's reaction. The bar
        // is not placed again: it has to follow the notifier.
        QTRY_VERIFY_WITH_TIMEOUT(extensions->isVisible(), 2000);

        // The tooltip: not at once, after the pause beside the item, gone when the pointer leaves.
        QTest::mouseMove(m_stage.window(), centreOf(create));
        QVERIFY(create->property("bubble").value<QQuickItem *>() == nullptr);
        // The bubble is created after the pause, so it has to be read again once this succeeds.
        QTRY_VERIFY_WITH_TIMEOUT(create->property("bubble").value<QQuickItem *>() != nullptr, 2000);
        auto *bubble = create->property("bubble").value<QQuickItem *>();
        // The bubble is positioned in the stage's coordinates, so the item's corner is mapped
        // there before comparing.
        const QPointF corner = create->mapToItem(m_stage.stage(), QPointF(0, 0));
        QCOMPARE(bubble->x(), corner.x() + create->width() + 8);
        // The top of the bubble is 15 above the item's vertical middle: an item at y 100 and 40
        // high would give 100 + 20 - 15 = 105.
        QCOMPARE(bubble->y(), corner.y() + create->height() / 2 - 15);
        setLanguage("fr");
        m_stage.shoot(QStringLiteral("activity-bar-tooltip-fr"));
        setLanguage("en");
        m_stage.shoot(QStringLiteral("activity-bar-tooltip-en"));
        // A point well to the right of the 48 wide bar, so the pointer leaves the item.
        QTest::mouseMove(m_stage.window(), QPoint(600, 300));
        QTRY_VERIFY_WITH_TIMEOUT(create->property("bubble").value<QQuickItem *>() == nullptr, 2000);
        // The property can be cleared while the bubble is still on the stage, so its removal is
        // checked separately.
        QTRY_VERIFY_WITH_TIMEOUT(childNamed(m_stage.stage(), QStringLiteral("activityTooltipBubble")) == nullptr, 2000);

        // Beta turned off: only Library again.
        quonta::waitFor(visibility()->setBetaFeaturesEnabled(false));
        QTRY_VERIFY_WITH_TIMEOUT(!create->isVisible() && !automationsItem->isVisible() && !extensions->isVisible(), 2000);
        // The router is shared with the tests that follow and freshScope does not touch its
        // location, so it is sent home here.
        m_router->go(AppRouter::kHome);
    }

    // Typing stores the automations query on every keystroke; a change from outside shows in
    // the field even while it has the focus; clearing stores the empty text.
    void automationsSearchFollowsTheQuery()
    {
        freshScope();
        auto *presentation = WorkspaceScope::of(*m_scope).automationWorkspacePresentationProvider();
        QQuickItem *bar = placeWithScope("DesktopWorkspaceTitleBar { width: 1100; workspace: DesktopWorkspace.Automations }");
        QVERIFY(bar);
        QQuickItem *field = child(bar, "workspaceSearchField");
        QVERIFY(field);
        QCOMPARE(child(bar, "workspaceTitle")->property("text").toString(), QStringLiteral("Automations"));
        click(field);
        QTRY_VERIFY_WITH_TIMEOUT(field->hasActiveFocus(), 2000);
        QStringList stored;
        // Records the query at each change signal, which exposes the intermediate values. A field
        // that waited for a pause in typing would store just "abc" and fail the comparison below.
        connect(presentation, &AutomationWorkspacePresentationNotifier::automationQueryChanged, this,
                [&] { stored << presentation->automationQuery(); });
        type("abc");
        QCOMPARE(stored, (QStringList{"a", "ab", "abc"}));
        QCOMPARE(presentation->extensionQuery(), QString());

        presentation->setAutomationQuery(QStringLiteral("nightly"));
        QCOMPARE(field->property("text").toString(), QStringLiteral("nightly"));
        // The cursor must land at the end, 7 for "nightly". Had it stayed at 3, after the typed
        // "abc", the next key would give "nigshtly" instead of "nightlys".
        QCOMPARE(field->property("cursorPosition").toInt(), 7);
        QVERIFY(field->hasActiveFocus());
        QTest::keyClick(m_stage.window(), Qt::Key_S);
        QCOMPARE(presentation->automationQuery(), QStringLiteral("nightlys"));

        setLanguage("fr");
        m_stage.shoot(QStringLiteral("automations-title-bar-fr"));
        setLanguage("en");
        m_stage.shoot(QStringLiteral("automations-title-bar-en"));
        QQuickItem *clear = child(bar, "workspaceSearchClear");
        QVERIFY(clear && clear->isVisible());
        click(clear);
        QCOMPARE(presentation->automationQuery(), QString());
        QCOMPARE(field->property("text").toString(), QString());
        // The button exists even with an empty query; it is hidden, not removed.
        QTRY_VERIFY_WITH_TIMEOUT(!clear->isVisible(), 2000);
    }

    // The extensions layout: its own query, the search box between the title and 400 px of
    // actions, and an install button that acts only when given an action.
    void extensionsTitleBar()
    {
        freshScope();
        auto *presentation = WorkspaceScope::of(*m_scope).automationWorkspacePresentationProvider();
        // Set before the bar is placed, so that a bar reading or writing the wrong query is
        // caught: the field must start empty and this text must survive the typing.
        presentation->setAutomationQuery(QStringLiteral("kept"));
        // No workspace is given, so this relies on the extensions layout being the default. The
        // installs counter is there for the action assigned further down.
        QQuickItem *bar = placeWithScope("DesktopWorkspaceTitleBar { property int installs: 0; width: 1100 }");
        QVERIFY(bar);
        QQuickItem *search = child(bar, "workspaceSearch");
        QQuickItem *install = child(bar, "installLocalExtension");
        QVERIFY(search && install);
        QCOMPARE(search->parentItem()->x(), 196.0);
        // Comes to 358: the box runs from 196 to 554 and leaves 546 of the 1100 to its right.
        QCOMPARE(search->parentItem()->width(), 1100.0 - 400 - 146 - 196);
        QCOMPARE(child(bar, "workspaceSearchField")->property("text").toString(), QString());
        click(child(bar, "workspaceSearchField"));
        type("ocr");
        QCOMPARE(presentation->extensionQuery(), QStringLiteral("ocr"));
        QCOMPARE(presentation->automationQuery(), QStringLiteral("kept"));

        QCOMPARE(install->property("active").toBool(), false);
        click(install); // no action: nothing runs, nothing breaks
        setLanguage("fr");
        m_stage.shoot(QStringLiteral("extensions-title-bar-fr"));
        setLanguage("en");
        m_stage.shoot(QStringLiteral("extensions-title-bar-en"));
        // The action has to be a JavaScript function, so it is assigned from QML code. With the
        // bar as the scope object, both installAction and installs resolve to its own properties.
        QQmlExpression give(qmlContext(bar), bar, QStringLiteral("installAction = function() { installs += 1 }"));
        give.evaluate();
        QVERIFY(!give.hasError());
        QCOMPARE(install->property("active").toBool(), true);
        click(install);
        QCOMPARE(bar->property("installs").toInt(), 1);
    }

    // The strip over the details panel never takes a click, whether it shows or not.
    void detailsTitleBarLetsClicksThrough()
    {
        freshScope();
        // The strip is declared after the MouseArea and so lies above it: the counter rises only
        // if the strip lets the press fall through. The root declares scope because placeWithScope
        // sets it there, and the strip binds to it.
        QQuickItem *piece = placeWithScope("Item {\n"
                                           "  property var scope: null\n"
                                           "  property int clicks: 0\n"
                                           "  width: 300; height: 200\n"
                                           "  x: 40; y: 40\n"
                                           "  Column { id: details; y: -12; x: 16; spacing: 6\n"
                                           "    Rectangle { width: 268; height: 40; radius: 6; color: Theme.colorScheme.primary }\n"
                                           "    Text { text: 'sunset-over-the-bay.jpg'; font.pixelSize: 15; color: Theme.colorScheme.onSurface }\n"
                                           "    Text { text: '4032 x 3024  2.4 MB'; font.pixelSize: 12; color: Theme.colorScheme.onSurfaceVariant } }\n"
                                           "  MouseArea { anchors.fill: parent; onClicked: parent.clicks += 1 }\n"
                                           "  DetailsTitleBar { objectName: 'strip'; width: 300; scope: parent.scope; blurSource: details }\n"
                                           "}");
        QVERIFY(piece);
        QQuickItem *strip = child(piece, "strip");
        QQuickItem *box = child(piece, "detailsTitleBarBox");
        QVERIFY(strip && box);
        QCOMPARE(strip->property("amount").toDouble(), 0.0);
        QCOMPARE(box->property("color").value<QColor>().alpha(), 0);
        // Mouse events take window coordinates, hence the mapping. The point is reused for the
        // second click, as the strip stays in place.
        const QPoint inStrip = strip->mapToScene(QPointF(150, 20)).toPoint();
        QTest::mouseClick(m_stage.window(), Qt::LeftButton, {}, inStrip);
        QCOMPARE(piece->property("clicks").toInt(), 1);

        // Set directly in place of real scrolling; the strip has to follow the notifier.
        SettingsScope::of(*m_scope).detailsPanelScrollOpacityProvider()->setState(1.0);
        QTRY_COMPARE_WITH_TIMEOUT(strip->property("amount").toDouble(), 1.0, 2000);
        // Alpha runs from 0 to 255. The threshold asks for a clearly visible box without requiring
        // full opacity, and polling leaves time for the colour to change.
        QTRY_VERIFY_WITH_TIMEOUT(box->property("color").value<QColor>().alpha() > 200, 2000);
        m_stage.shoot(QStringLiteral("details-title-bar-scrolled"));
        QTest::mouseClick(m_stage.window(), Qt::LeftButton, {}, inStrip);
        QCOMPARE(piece->property("clicks").toInt(), 2);
        // No asset selected: the gradient takes the theme's primary colour.
        QQmlExpression primary(qmlContext(strip), strip, QStringLiteral("Qt.colorEqual(accent, Theme.colorScheme.primary)"));
        // The colours are compared inside QML, in the strip's own context, where both accent and
        // Theme can be reached by name.
        QCOMPARE(primary.evaluate().toBool(), true);
    }

    // Where a pick of the title bar's import menu goes: "import_" ids to the application
    // import without the prefix, others to the menu's entries, never with a folder.
    void importMenuPick_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("mounted");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("another application") << "import_eagle" << true << QStringList{"app eagle"};
        // Just the leading "import_" is cut: "import_gallery_x" becomes "gallery_x", and the later
        // underscore stays.
        QTest::newRow("any application id") << "import_gallery_x" << true << QStringList{"app gallery_x"};
        QTest::newRow("files") << "files" << true << QStringList{"pick files"};
        QTest::newRow("folder") << "folder" << true << QStringList{"pick folder"};
        QTest::newRow("pack") << "quontapack" << true << QStringList{"pack"};
        // Once the button is no longer mounted, a pick must start nothing at all, so the expected
        // list is empty.
        QTest::newRow("the button left the screen") << "import_eagle" << false << QStringList{};
    }
    void importMenuPick()
    {
        QFETCH(QString, id);
        QFETCH(bool, mounted);
        QFETCH(QStringList, calls);
        QStringList seen;
        ImportButtonActions::Dependencies deps;
        deps.importFromApp = [&seen](QString app) -> QCoro::Task<void> {
            seen << QStringLiteral("app ") + app;
            co_return;
        };
        deps.importQuontaPack = [&seen]() -> QCoro::Task<void> {
            seen << QStringLiteral("pack");
            co_return;
        };
        deps.pickFiles = [&seen]() -> QCoro::Task<QStringList> {
            seen << QStringLiteral("pick files");
            // An empty list means nothing was chosen, so the flow ends after the picker and the
            // row expects the one call. The folder picker does the same with nullopt.
            co_return QStringList{};
        };
        deps.pickFolder = [&seen]() -> QCoro::Task<std::optional<QString>> {
            seen << QStringLiteral("pick folder");
            co_return std::nullopt;
        };
        deps.mounted = [mounted] { return mounted; };
        quonta::waitFor(TitleBarImportMenuButtonActions::handlePick(deps, id));
        // Comparing whole lists also catches an extra, repeated or misordered call.
        QCOMPARE(seen, calls);
    }

    // The create workspace's bar: the picker, the title in the draggable middle, the buttons.
    void createTitleBar()
    {
        QQuickItem *bar = m_stage.place("import Quonta.WorkspaceBars\n"
                                        "CreateTitleBar { width: 1100\n"
                                        "  libraryPicker: Component { Text { text: 'Photos.quonta'; font.pixelSize: 14; color: Theme.colorScheme.onSurface } } }");
        QVERIFY(bar);
        QQuickItem *title = child(bar, "createTitle");
        QVERIFY(title);
        QCOMPARE(title->property("text").toString(), QStringLiteral("Create"));
        setLanguage("fr");
        // Compared without polling: the title must be translated again as soon as the language is
        // applied.
        QCOMPARE(title->property("text").toString(), QStringLiteral("Créer"));
        m_stage.shoot(QStringLiteral("create-title-bar-fr"));
        setLanguage("en");
        m_stage.shoot(QStringLiteral("create-title-bar-en"));
        // A board title takes the place of the translated "Create".
        bar->setProperty("boardTitle", QStringLiteral("Moodboard"));
        QCOMPARE(title->property("text").toString(), QStringLiteral("Moodboard"));
    }
};

// Supplies main with the application object and runs the class. The .moc include after it is
// needed because a Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(WorkspaceBarsTest)
#include "workspace_bars_test.moc"
