// The window's current workspace: it starts at the library in every window and is kept nowhere,
// and a workspace page's wrapper writes its workspace only once a frame showing it was drawn,
// again after a change, and not at all once it is off screen.
#include "core/providers/app_scope.h"
#include "core/workspace/desktop_workspace.h"
#include "routing/desktop_workspace_route.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <memory>

// Drives real QQuickWindows and watches when the workspace notifier of an AppScope changes. The
// tests that use a notifier each build their own scope, so no state passes between them. The route
// tests hand a wrapper that notifier, parent it into a window and then poll for the state, because
// frames arrive on the window's schedule, not the test's. The scope is declared first so that the
// notifier outlives the routes pointing at it. The two static QML plugins are linked in for the
// test that loads its page from QML source.
Q_IMPORT_QML_PLUGIN(Quonta_CorePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_RoutingPlugin)

namespace {

// Counts the frames the window swapped before each write of the workspace.
struct Recorder {
    int frames = 0;
    // Each entry pairs the state just written with the frame count at that moment, so {create, 1}
    // means the write came after one swapped frame.
    QList<std::pair<DesktopWorkspace, int>> writes;

    // Both handlers capture this, so a Recorder has to stay where it was constructed and can't be
    // copied or moved.
    Recorder(QQuickWindow &window, DesktopWorkspaceNotifier &notifier)
    {
        // The direct connection counts as the signal is emitted, not when the event loop gets to
        // it, so a write that follows a frame finds that frame already counted.
        QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [this] { ++frames; }, Qt::DirectConnection);
        QObject::connect(&notifier, &DesktopWorkspaceNotifier::stateChanged, &notifier,
                         [this, &notifier] { writes.append({notifier.state(), frames}); });
    }
};

// show() only asks for the window; a caller that needs frames must still wait until it is exposed.
std::unique_ptr<QQuickWindow> shownWindow()
{
    auto window = std::make_unique<QQuickWindow>();
    window->resize(200, 120);
    window->show();
    return window;
}

} // namespace

// Qt Test runs each private slot as one test, and a slot ending in _data fills the table for the
// slot it is named after.
class DesktopWorkspaceTest : public QObject {
    Q_OBJECT

private slots:
    void startsAtTheLibraryInEveryWindowAndIsKeptNowhere()
    {
        AppScope first;
        QCOMPARE(first.desktopWorkspace()->state(), DesktopWorkspace::library);
        // Compares pointers: both ways of reaching the notifier must give the same object, or
        // pages and shell could disagree.
        QCOMPARE(WorkspaceScope::of(first).desktopWorkspaceProvider(), first.desktopWorkspace());
        // Uses a workspace other than the starting one, since a reset back to library would
        // otherwise go unnoticed.
        first.desktopWorkspace()->setState(DesktopWorkspace::extensions);
        // A library switch is no new window: the workspace stays.
        first.resetForLibrarySwitch();
        QCOMPARE(first.desktopWorkspace()->state(), DesktopWorkspace::extensions);
        // Another window (or the next process) starts at the library again.
        AppScope second;
        // The first scope is still alive and still at extensions, so this also shows that two
        // windows don't share the state.
        QCOMPARE(second.desktopWorkspace()->state(), DesktopWorkspace::library);
    }

    void printsAsItsEnumeration_data()
    {
        QTest::addColumn<DesktopWorkspace>("workspace");
        QTest::addColumn<QString>("text");
        QTest::newRow("library") << DesktopWorkspace::library << "DesktopWorkspace.library";
        QTest::newRow("create") << DesktopWorkspace::create << "DesktopWorkspace.create";
        QTest::newRow("automations") << DesktopWorkspace::automations << "DesktopWorkspace.automations";
        QTest::newRow("extensions") << DesktopWorkspace::extensions << "DesktopWorkspace.extensions";
    }
    void printsAsItsEnumeration()
    {
        QFETCH(DesktopWorkspace, workspace);
        QFETCH(QString, text);
        QCOMPARE(printed(workspace), text);
    }

    void aRouteWritesAfterItsFirstFrameAndAfterEachChange()
    {
        AppScope scope;
        DesktopWorkspaceNotifier &notifier = *scope.desktopWorkspace();
        auto window = std::make_unique<QQuickWindow>();
        window->resize(200, 120);
        // Connected before the route exists and before the window is shown, so no frame or write
        // is missed.
        Recorder recorder(*window, notifier);

        DesktopWorkspaceRoute route;
        route.setWorkspace(DesktopWorkspace::create);
        route.setNotifier(&notifier);
        route.setParentItem(window->contentItem());
        // Gives any queued write its chance to run; without this the next check could pass merely
        // because nothing had been delivered yet.
        QCoreApplication::processEvents();
        QCOMPARE(notifier.state(), DesktopWorkspace::library); // nothing drawn yet

        window->show();
        QTRY_COMPARE_WITH_TIMEOUT(notifier.state(), DesktopWorkspace::create, 5000);
        QCOMPARE(recorder.writes.size(), 1);
        QVERIFY(recorder.writes.first().second >= 1);

        // A change waits for the next frame; asking twice before it writes once.
        const int framesBefore = recorder.frames;
        route.setWorkspace(DesktopWorkspace::automations);
        route.setWorkspace(DesktopWorkspace::extensions);
        // The setters return without writing, so the old workspace still stands until control goes
        // back to the event loop.
        QCOMPARE(notifier.state(), DesktopWorkspace::create);
        QTRY_COMPARE_WITH_TIMEOUT(notifier.state(), DesktopWorkspace::extensions, 5000);
        // The two writes are create and extensions; a third would mean that automations, replaced
        // before its frame, had been announced too.
        QCOMPARE(recorder.writes.size(), 2);
        QVERIFY(recorder.writes.last().second > framesBefore);
    }

    void aRouteTakenOffScreenBeforeItsFrameWritesNothing()
    {
        AppScope scope;
        DesktopWorkspaceNotifier &notifier = *scope.desktopWorkspace();
        auto window = shownWindow();
        // The window is already able to draw, so only the route's removal can keep it from
        // writing.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));

        DesktopWorkspaceRoute route;
        route.setNotifier(&notifier);
        route.setWorkspace(DesktopWorkspace::automations);
        route.setParentItem(window->contentItem());
        // No events run between adding and removing the item, so no frame can be handled with it
        // in place.
        route.setParentItem(nullptr);
        // A later route on screen announces after the same frames: by then the first has
        // had its chance to write.
        DesktopWorkspaceRoute later;
        later.setNotifier(&notifier);
        later.setWorkspace(DesktopWorkspace::create);
        later.setParentItem(window->contentItem());
        QSignalSpy writes(&notifier, &DesktopWorkspaceNotifier::stateChanged);
        QTRY_COMPARE_WITH_TIMEOUT(notifier.state(), DesktopWorkspace::create, 5000);
        // The count is what catches a stray write: automations followed by create would also end
        // at create, but with two changes.
        QCOMPARE(writes.size(), 1);
    }

    void aReplacedWrapperAnnouncesTheNewWorkspaceFromQml()
    {
        AppScope scope;
        DesktopWorkspaceNotifier &notifier = *scope.desktopWorkspace();
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            import Quonta.Core
            import Quonta.Routing
            Item {
                id: root
                width: 200; height: 120
                required property DesktopWorkspaceNotifier notifier
                property bool automations: false
                Loader {
                    anchors.fill: parent
                    sourceComponent: root.automations ? automationsPage : homePage
                }
                Component {
                    id: homePage
                    DesktopWorkspaceRoute { workspace: DesktopWorkspace.Library; notifier: root.notifier }
                }
                Component {
                    id: automationsPage
                    DesktopWorkspaceRoute { workspace: DesktopWorkspace.Automations; notifier: root.notifier }
                }
            })", QUrl());
        // The root declares notifier as required, so it must be supplied at creation; setting it
        // afterwards would be too late.
        std::unique_ptr<QObject> root(component.createWithInitialProperties({{"notifier", QVariant::fromValue(&notifier)}}));
        QVERIFY2(root, qPrintable(component.errorString()));
        auto window = std::make_unique<QQuickWindow>();
        window->resize(200, 120);
        // An Item created from C++ has no visual parent, and without one it belongs to no window
        // and is never drawn.
        qobject_cast<QQuickItem *>(root.get())->setParentItem(window->contentItem());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));

        // Flipping the property makes the Loader drop one page and build the other, so a new
        // wrapper does the announcing, not a changed one.
        root->setProperty("automations", true);
        QCOMPARE(notifier.state(), DesktopWorkspace::library);
        QTRY_COMPARE_WITH_TIMEOUT(notifier.state(), DesktopWorkspace::automations, 5000);
        // Going back shows that the starting workspace is announced like the others once the state
        // has moved away from it.
        root->setProperty("automations", false);
        QTRY_COMPARE_WITH_TIMEOUT(notifier.state(), DesktopWorkspace::library, 5000);
    }
};

// Windows need a GUI application object, which this macro creates before running the tests.
QTEST_MAIN(DesktopWorkspaceTest)
#include "desktop_workspace_test.moc"
