// The library title bar on a window over a temporary library: where the search field, the
// library picker and the toggles land for the published pane geometry; a detail view taking
// the field away and naming the asset; drags and double clicks on the bar against those on the
// search field; the scope menu opening under the field and closing on any press outside it;
// Refresh starting its three calls without waiting. Pictures in English and French go to
// $QUONTA_TITLE_BAR_SHOTS when it is set (run under Xvfb for the blur).
#include "api/folders.h"
#include "app/shell/shell.h"
#include "bridge/wait_for.h"
#include "core/folders/folders_scope.h"
#include "core/grid/grid_scope.h"
#include "core/grid/grid_state.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/filter_history.h"
#include "core/navigation/navigation_scope.h"
#include "core/providers/app_scope.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "core/navigation/search_focus_node.h"
#include "core/shortcuts/actions.h"
#include "features/icons/icon_resolver.h"
#include "global_search_bar_state.h"
#include "localization/localization.h"
#include "persistent_title_bar_state.h"
#include "routing/app_router.h"
#include "support/host_window.h"
#include "support/temporary_libraries.h"
#include "theme/theme_fonts.h"
#include "widgets/qml_dialog.h"
#include "widgets/window_drag_area.h"
#include "widgets/window_ui.h"

#include <QCoroSignal>
#include <QDir>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Quonta_TitleBarPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WorkspaceBarsPlugin)

namespace {

constexpr int kWait = 5000;

// The bar over a backdrop with a few coloured blocks where the panes would be, a stand-in in the
// library picker's slot and both toggles counting their taps.
constexpr auto kHost = R"(
import QtQuick
import QtQuick.Window
import Quonta.Core
import Quonta.Theme
import Quonta.Widgets
import Quonta.TitleBar
Window {
    id: host
    width: 1400; height: 600; visible: true
    property alias bar: bar
    property AppScope scope: null
    property int libraryToggles: 0
    property int detailsToggles: 0
    property int installs: 0
    property bool withToggles: true
    property bool libraryShown: true
    QuontaAppBackdrop {
        anchors.fill: parent
        Item {
            id: panes
            anchors.fill: parent
            Rectangle { x: 0; y: 0; width: 210; height: parent.height; color: Theme.colorScheme.surface; opacity: 0.6 }
            Rectangle { x: 260; y: 10; width: 300; height: 160; radius: 12; color: Theme.colorScheme.primary }
            Rectangle { x: 700; y: 0; width: 200; height: 120; radius: 60; color: Theme.colorScheme.tertiary }
        }
        PersistentTitleBar {
            id: bar
            width: parent.width
            blurSource: panes
            scope: host.scope
            libraryPanelVisible: host.libraryShown
            toggleLibraryPanel: host.withToggles ? function() { host.libraryToggles++; host.libraryShown = !host.libraryShown } : null
            toggleDetailsPanel: host.withToggles ? function() { host.detailsToggles++ } : null
            libraryMenu: Component { Rectangle { objectName: 'libraryMenuStandIn'; property real maximumLabelWidth; width: 120; height: 24; radius: 4; color: Theme.colorScheme.secondary } }
        }
    }
}
)";

} // namespace

class TitleBarViewTest : public QObject {
    Q_OBJECT
    quonta_test::TemporaryLibraries m_libraries;
    AppRouter m_router{[]() -> QCoro::Task<DesktopReleaseFeatureVisibility> { co_return DesktopReleaseFeatureVisibility{}; }};
    DialogHost m_dialogs{{.overlay = [this] { return m_router.rootOverlay(); }}};
    std::unique_ptr<AppScope> m_scope;
    Shell m_shell{nullptr};
    quonta_test::HostWindow m_host;

    QQuickItem *bar() const { return m_host.window->property("bar").value<QQuickItem *>(); }
    PersistentTitleBarState *barState() const { return bar()->property("titleState").value<PersistentTitleBarState *>(); }
    LayoutMetrics *metrics() const { return RuntimeScope::of(*m_scope).layoutMetricsProvider(); }

    QQuickItem *find(const char *name) const
    {
        QQuickItem *found = nullptr;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            for (QQuickItem *child : item->childItems()) {
                if (child->objectName() == QLatin1String(name) && child->isVisible())
                    found = child;
                walk(child);
            }
        };
        walk(m_host.window->contentItem());
        return found;
    }
    QRectF rectOf(QQuickItem *item) const { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }

    void publish(double offset, double width, double sidebar = 210)
    {
        metrics()->setContentAreaOffset(offset);
        metrics()->setContentAreaWidth(width);
        metrics()->setPrimarySidebarWidth(sidebar);
    }

    void shoot(const QString &name)
    {
        const QString folder = qEnvironmentVariable("QUONTA_TITLE_BAR_SHOTS");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        QCoreApplication::processEvents();
        m_host.window->grabWindow().save(QStringLiteral("%1/title-bar-%2-%3.png").arg(folder, name, m_host.ui.localization()->localeName()));
    }

    // A press, a move past the drag distance and a release, as a pointer would make them.
    void drag(QPointF from)
    {
        QTest::mousePress(m_host.window.get(), Qt::LeftButton, {}, from.toPoint());
        QTest::mouseMove(m_host.window.get(), (from + QPointF(30, 4)).toPoint());
        QTest::mouseMove(m_host.window.get(), (from + QPointF(60, 8)).toPoint());
        QTest::mouseRelease(m_host.window.get(), Qt::LeftButton, {}, (from + QPointF(60, 8)).toPoint());
    }

private slots:
    void initTestCase()
    {
        m_libraries.startEngine();
        m_libraries.openNext(QStringLiteral("Bar"));
        m_scope = std::make_unique<AppScope>();
        m_host.prepare();
        quonta::provideToQml(m_host.engine, &m_router);
        m_shell.setRouter(&m_router);
        m_shell.setDialogs(&m_dialogs);
        m_shell.setScope(m_scope.get());
        quonta::provideToQml(m_host.engine, &m_shell);
    }

    void init()
    {
        publish(210, 900);
        QVERIFY2(m_host.open(kHost, m_scope.get()), qPrintable(m_host.error));
    }

    void cleanup()
    {
        m_host.close();
        NavigationScope::of(*m_scope).filterHistoryProvider()->clear();
        NavigationScope::of(*m_scope).filterProvider()->reset();
        NavigationScope::of(*m_scope).searchQueryProvider()->clear();
    }

    void languages_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "en";
        QTest::newRow("French") << "fr";
    }

    // The 900/1400 example: the field centred in the region from 515, 583 wide; the picker at
    // the right end of its box over the library panel.
    void wideBarPlacesEverything_data() { languages_data(); }
    void wideBarPlacesEverything()
    {
        QFETCH(QString, language);
        m_host.ui.localization()->apply(language);
        QTRY_VERIFY_WITH_TIMEOUT(find("globalSearchField"), kWait);
        const QRectF region = rectOf(find("titleBarSearchRegion"));
        QCOMPARE(region, QRectF(515, 0, 583, 40));
        QQuickItem *field = find("globalSearchBar");
        const QRectF fieldRect = rectOf(field);
        QCOMPARE(fieldRect.width(), GlobalSearchBarState::widthFor(583));
        QCOMPARE(fieldRect.height(), 29.0);
        // Centred, to the whole pixel the anchors round to.
        QVERIFY(qAbs(fieldRect.center().x() - region.center().x()) <= 1 && qAbs(fieldRect.center().y() - region.center().y()) <= 1);
        const QRectF picker = rectOf(find("libraryMenuStandIn"));
        QCOMPARE(picker.right(), 12.0 + 190);
        QVERIFY(find("titleBarBreadcrumb"));
        QCOMPARE(find("titleBarBreadcrumb")->property("text").toString(),
                 language == QLatin1String("fr") ? QStringLiteral("Toutes les ressources") : QStringLiteral("All Assets"));
        QVERIFY(find("titleBarRefresh"));
        QCOMPARE(find("libraryPanelToggle")->property("message").toString(), QStringLiteral("Hide library panel"));
        shoot(QStringLiteral("wide"));
    }

    void narrowBarDropsTheBreadcrumb_data() { languages_data(); }
    void narrowBarDropsTheBreadcrumb()
    {
        QFETCH(QString, language);
        m_host.ui.localization()->apply(language);
        m_host.window->setWidth(900);
        publish(210, 500);
        QTRY_COMPARE_WITH_TIMEOUT(barState()->layout().availableWidth, 900.0 - 210 - 138 - 72 - 8, kWait);
        QVERIFY(!find("titleBarBreadcrumb"));
        QTRY_VERIFY_WITH_TIMEOUT(find("globalSearchField"), kWait);
        shoot(QStringLiteral("narrow"));
    }

    // On the Tags page neither import nor Refresh shows and the left group starts 16 px into
    // the center column; the breadcrumb names the page.
    void theAllTagsBarKeepsOnlyNavigation_data() { languages_data(); }
    void theAllTagsBarKeepsOnlyNavigation()
    {
        QFETCH(QString, language);
        m_host.ui.localization()->apply(language);
        NavigationScope::of(*m_scope).filterProvider()->showAllTags();
        QTRY_VERIFY_WITH_TIMEOUT(!find("titleBarRefresh"), kWait);
        QCOMPARE(rectOf(find("titleBarLeftGroup")).left(), 210.0 + 16);
        QCOMPARE(find("titleBarBreadcrumb")->property("text").toString(),
                 language == QLatin1String("fr") ? QStringLiteral("Tous les tags") : QStringLiteral("All Tags"));
        QVERIFY(find("globalSearchField"));
        shoot(QStringLiteral("tags"));
    }

    // In a folder the breadcrumb names it once the library's folders are known, and follows a
    // rename.
    void aFolderBreadcrumbFollowsTheFolderName_data() { languages_data(); }
    void aFolderBreadcrumbFollowsTheFolderName()
    {
        QFETCH(QString, language);
        m_host.ui.localization()->apply(language);
        auto creating = api::createFolder({.name = QStringLiteral("Voyages %1").arg(language)});
        const Folder folder = quonta::waitFor(std::move(creating));
        // The folder is chosen before the list knows it; the name comes with the list.
        NavigationScope::of(*m_scope).filterProvider()->filterByFolder(folder.id);
        auto *folders = FoldersScope::of(*m_scope).foldersWithCountsProvider();
        folders->read();
        folders->invalidate();
        QTRY_COMPARE_WITH_TIMEOUT(find("titleBarBreadcrumb")->property("text").toString(), folder.name, kWait);
        shoot(QStringLiteral("folder"));
        auto renaming = api::updateFolderWithTree({.folderId = folder.id, .name = QStringLiteral("Carnets de voyage")});
        quonta::waitFor(std::move(renaming));
        folders->invalidate();
        QTRY_COMPARE_WITH_TIMEOUT(find("titleBarBreadcrumb")->property("text").toString(), QStringLiteral("Carnets de voyage"), kWait);
    }

    // Toggles act on a tap and draw their pane as the panel is; without actions there are none.
    void togglesCallTheirActions()
    {
        QQuickItem *toggle = find("libraryPanelToggle");
        QVERIFY(toggle);
        QTest::mouseClick(m_host.window.get(), Qt::LeftButton, {}, rectOf(toggle).center().toPoint());
        QTRY_COMPARE_WITH_TIMEOUT(m_host.window->property("libraryToggles").toInt(), 1, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!find("titleBarLibraryMenu"), kWait); // the panel is hidden
        QCOMPARE(find("libraryPanelToggle")->property("message").toString(), QStringLiteral("Show library panel"));
        QCOMPARE(m_host.window->property("detailsToggles").toInt(), 0);
        m_host.window->setProperty("withToggles", false);
        QTRY_VERIFY_WITH_TIMEOUT(!find("libraryPanelToggle") && !find("detailsPanelToggle"), kWait);
        QCOMPARE(barState()->layout().toggleWidth, 0.0);
    }

    void aDetailViewNamesTheAssetWithoutASearchField_data() { languages_data(); }
    void aDetailViewNamesTheAssetWithoutASearchField()
    {
        QFETCH(QString, language);
        m_host.ui.localization()->apply(language);
        QTRY_VERIFY_WITH_TIMEOUT(find("globalSearchField"), kWait);
        auto *state = find("globalSearchBar")->property("searchState").value<GlobalSearchBarState *>();
        QVERIFY(state);
        state->edit(QStringLiteral("typed just before"));
        NavigationScope::of(*m_scope).filterHistoryProvider()->pushDetailView(QStringLiteral("no-such-asset"));
        QTRY_VERIFY_WITH_TIMEOUT(!find("globalSearchField"), kWait);
        QVERIFY(!find("titleBarLibraryMenu"));
        QVERIFY(find("titleBarDetailGlass"));
        QCOMPARE(find("titleBarBreadcrumb")->property("text").toString(),
                 language == QLatin1String("fr") ? QStringLiteral("Ressource") : QStringLiteral("Asset"));
        QCOMPARE(rectOf(find("titleBarDragRegion")).left(), 210.0);
        shoot(QStringLiteral("detail"));
        // The edit made in the last pause went with the field.
        QCOMPARE(NavigationScope::of(*m_scope).searchQueryProvider()->state(), QString());
    }

    // Any other workspace gets the workspace bar's layout for it and nothing of the library's;
    // the install action reaches the extensions bar's button, which is dimmed and inert without.
    void otherWorkspacesShowTheirOwnBar_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("workspace");
        QTest::addColumn<QString>("title");
        QTest::newRow("automations, English") << "en" << int(DesktopWorkspace::automations) << "Automations";
        QTest::newRow("automations, French") << "fr" << int(DesktopWorkspace::automations) << "Automatisations";
        QTest::newRow("extensions, English") << "en" << int(DesktopWorkspace::extensions) << "Extensions";
        QTest::newRow("extensions, French") << "fr" << int(DesktopWorkspace::extensions) << "Extensions";
    }
    void otherWorkspacesShowTheirOwnBar()
    {
        QFETCH(QString, language);
        QFETCH(int, workspace);
        QFETCH(QString, title);
        m_host.ui.localization()->apply(language);
        bar()->setProperty("workspace", workspace);
        QTRY_VERIFY_WITH_TIMEOUT(find("workspaceTitleBar"), kWait);
        QCOMPARE(find("workspaceTitle")->property("text").toString(), title);
        QVERIFY(find("workspaceSearchField"));
        for (const char *library : {"globalSearchField", "titleBarLibraryMenu", "libraryPanelToggle", "titleBarRefresh", "titleBarDragRegion"})
            QVERIFY2(!find(library), library);
        const bool extensions = workspace == int(DesktopWorkspace::extensions);
        QQuickItem *install = find("installLocalExtension");
        QCOMPARE(install != nullptr, extensions);
        const QString name = extensions ? QStringLiteral("extensions") : QStringLiteral("automations");
        if (!extensions) {
            shoot(name);
            return;
        }
        QCOMPARE(install->property("active").toBool(), false);
        QTest::mouseClick(m_host.window.get(), Qt::LeftButton, {}, rectOf(install).center().toPoint());
        shoot(name);
        QQmlExpression give(qmlContext(m_host.window.get()), m_host.window.get(), QStringLiteral("bar.installExtension = function() { installs += 1 }"));
        give.evaluate();
        QVERIFY(!give.hasError());
        QTRY_COMPARE_WITH_TIMEOUT(install->property("active").toBool(), true, kWait);
        QTest::mouseClick(m_host.window.get(), Qt::LeftButton, {}, rectOf(install).center().toPoint());
        QCOMPARE(m_host.window->property("installs").toInt(), 1);
    }

    // A drag on the bar asks the window manager to move the window; one that starts on the
    // search field does not, and a double click there does not maximise.
    void dragsMoveTheWindowExceptFromTheSearchField()
    {
        QTRY_VERIFY_WITH_TIMEOUT(find("globalSearchField"), kWait);
        auto *dragRegion = qobject_cast<WindowDragArea *>(find("titleBarDragRegion"));
        QVERIFY(dragRegion);
        QSignalSpy moves(dragRegion, &WindowDragArea::systemGestureStarted);
        drag(rectOf(find("globalSearchField")).center());
        QCOMPARE(moves.size(), 0);
        QTest::mouseDClick(m_host.window.get(), Qt::LeftButton, {}, rectOf(find("globalSearchField")).center().toPoint());
        QVERIFY(!(m_host.window->windowStates() & Qt::WindowMaximized));
        drag(QPointF(1150, 20));
        QCOMPARE(moves.size(), 1);
    }

    void theScopeMenuOpensBelowTheFieldAndClosesOnAnyPressOutside_data() { languages_data(); }
    void theScopeMenuOpensBelowTheFieldAndClosesOnAnyPressOutside()
    {
        QFETCH(QString, language);
        m_host.ui.localization()->apply(language);
        QTRY_VERIFY_WITH_TIMEOUT(find("searchScopeButton"), kWait);
        QQuickItem *searchBar = find("globalSearchBar");
        const QPoint button = rectOf(find("searchScopeButton")).center().toPoint();
        QTest::mouseClick(m_host.window.get(), Qt::LeftButton, {}, button);
        QTRY_VERIFY_WITH_TIMEOUT(searchBar->property("scopeMenuOpen").toBool(), kWait);
        QQuickItem *menu = find("searchScopesAllButton");
        QTRY_VERIFY_WITH_TIMEOUT((menu = find("searchScopesAllButton")), kWait);
        QCOMPARE(menu->property("message").toString(),
                 language == QLatin1String("fr") ? QStringLiteral("Tout désélectionner") : QStringLiteral("Unselect all"));
        // The frame's top lies 6 px below the field, at its left edge.
        // The frame: the outermost item 240 px wide above the header's button.
        QQuickItem *frame = menu;
        while (frame && frame->width() != 240)
            frame = frame->parentItem();
        QVERIFY(frame);
        while (frame->parentItem() && frame->parentItem()->width() == 240)
            frame = frame->parentItem();
        const QPointF expected = rectOf(searchBar).bottomLeft() + QPointF(0, 6);
        QVERIFY(qAbs(rectOf(frame).left() - expected.x()) <= 1 && qAbs(rectOf(frame).top() - expected.y()) <= 1);
        shoot(QStringLiteral("scope-menu"));
        // A press on the scope button only closes the menu.
        QTest::mouseClick(m_host.window.get(), Qt::LeftButton, {}, button);
        QTRY_VERIFY_WITH_TIMEOUT(!searchBar->property("scopeMenuOpen").toBool(), kWait);
        QCoreApplication::processEvents();
        QVERIFY(!searchBar->property("scopeMenuOpen").toBool());
        // Open again, then a press elsewhere on the bar closes it too.
        QTest::mouseClick(m_host.window.get(), Qt::LeftButton, {}, button);
        QTRY_VERIFY_WITH_TIMEOUT(searchBar->property("scopeMenuOpen").toBool(), kWait);
        QTest::mouseClick(m_host.window.get(), Qt::LeftButton, {}, QPoint(100, 300));
        QTRY_VERIFY_WITH_TIMEOUT(!searchBar->property("scopeMenuOpen").toBool(), kWait);
    }

    // The search shortcut's action is given the field that holds the window's focus target; in
    // a detail view no field holds it and the action has nothing to focus.
    void theSearchShortcutFocusesTheField()
    {
        QTRY_VERIFY_WITH_TIMEOUT(find("globalSearchField"), kWait);
        SearchFocusTarget target;
        target.setScope(m_scope.get());
        GlobalSearchAction action;
        QObject::connect(&target, &SearchFocusTarget::fieldChanged, &action, [&] { action.setTarget(target.field()); });
        action.setTarget(target.field());
        QCOMPARE(action.target(), find("globalSearchField"));
        action.invoke(GlobalSearchIntent{});
        QTRY_VERIFY_WITH_TIMEOUT(find("globalSearchField")->hasActiveFocus(), kWait);
        shoot(QStringLiteral("search-focused"));
        find("globalSearchField")->setFocus(false);
        NavigationScope::of(*m_scope).filterHistoryProvider()->pushDetailView(QStringLiteral("a1"));
        QTRY_VERIFY_WITH_TIMEOUT(!find("globalSearchField"), kWait);
        QCOMPARE(action.target(), nullptr);
        QVERIFY(!NavigationScope::of(*m_scope).searchFocusNodeProvider()->requestFocus());
    }

    // Refresh starts the rebuild, the grid's refresh and the missing-file check at once: a
    // rebuild that never answers holds up neither of the others.
    void refreshWaitsForNothing()
    {
        int rebuilds = 0;
        QObject never;
        PersistentTitleBarState state({.scope = m_scope.get(), .rebuildSearchIndex = [&rebuilds, &never]() -> QCoro::Task<void> {
                                           ++rebuilds;
                                           co_await qCoro(&never, &QObject::objectNameChanged);
                                       }});
        AssetGridNotifier *grid = GridScope::of(*m_scope).assetGridProvider();
        const int reloads = grid->reloadCount();
        state.refresh();
        QCOMPARE(rebuilds, 1);
        QCOMPARE(grid->reloadCount(), reloads + 1);
        state.refresh();
        QCOMPARE(rebuilds, 2);
        never.setObjectName(QStringLiteral("released"));
    }
};

QTEST_MAIN(TitleBarViewTest)
#include "title_bar_view_test.moc"
