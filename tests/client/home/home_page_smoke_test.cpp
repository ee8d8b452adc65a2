// The home page on an offscreen window over a temporary library: the three panes with a stand-in
// in the grid's slot, a library switch under its veil, a file dragged in from outside reaching
// the drop handler under the drop overlay, and one of the application's own asset drags raising
// nothing. Pictures in English and French go to $QUONTA_SHOT_DIR when it is set.
#include "api/init.h"
#include "support/screenshots.h"
#include "app/shell/shell.h"
#include "bridge/engine_lib.h"
#include "bridge/wait_for.h"
#include "core/library/library_controller.h"
#include "core/providers/app_scope.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "features/icons/icon_resolver.h"
#include "home_page_state.h"
#include "localization/localization.h"
#include "routing/app_router.h"
#include "theme/theme_fonts.h"
#include "widgets/qml_dialog.h"
#include "widgets/window_ui.h"

#include <QCoroSignal>
#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Shows the real home page in a window, backed by the running engine and two libraries in
// temporary folders. The plugin imports pull the statically linked QML modules into the
// executable. initTestCase starts the engine and wires router, dialogs, scope and library
// controller into the QML engine once; init then makes a new window for each test and each table
// row. The tests look items up by object name and poll them, since layout and overlays settle
// through the event loop. Language and libraries are shared and carry over from test to test.
Q_IMPORT_QML_PLUGIN(Quonta_CorePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LocalizationPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_HomePlugin)

namespace {

// Holds a library load until the test lets it go, so the veil can be looked at.
class LoadGate : public QObject {
    Q_OBJECT
public:
    // Has to be set before a switch starts, because the loader looks at it on entry; while it is
    // false, loads pass straight through.
    bool held = false;
    // Clears the flag before the signal. The waiting loader checks it again when it wakes and,
    // finding it still set, would wait for a second signal.
    void open()
    {
        held = false;
        emit opened();
    }
signals:
    void opened();
};

// The grid's slot holds a plain stand-in; the drags are items moved over the center panel.
constexpr auto kHost = R"(
import QtQuick
import QtQuick.Window
import Quonta.Home
Window {
    width: 1400; height: 900; visible: true; color: 'black'
    property alias page: page
    property alias fileDrag: fileDrag
    property alias assetDrag: assetDrag
    property var dropped: null
    function startDrag(item) { item.Drag.active = true }
    function finishDrag(item) { item.Drag.drop(); item.Drag.active = false }
    HomePage {
        id: page
        anchors.fill: parent
        Component.onCompleted: {
            centerPanel.assetGrid = standIn
            centerPanel.dropHandler = function(data) { dropped = data }
        }
    }
    Component {
        id: standIn
        Rectangle { objectName: 'gridStandIn'; color: '#3355aa88' }
    }
    Item {
        id: fileDrag
        width: 10; height: 10
        Drag.dragType: Drag.Internal
        Drag.keys: ['text/uri-list']
        Drag.mimeData: ({ 'text/uri-list': 'file:///tmp/picture.png' })
    }
    Item {
        id: assetDrag
        width: 10; height: 10
        Drag.dragType: Drag.Internal
        Drag.keys: ['application/x-quonta-assets+json', 'text/plain']
        Drag.mimeData: ({ 'application/x-quonta-assets+json': 'a1,a2', 'text/plain': 'asset_ids:a1,a2' })
    }
})";

} // namespace

// Members are destroyed in reverse order of declaration, so the window goes before the QML engine,
// and both go before the objects that were handed to QML. Keep new members in that order.
class HomePageSmokeTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_appData;
    // The folder that holds both test libraries; m_libraries_, with the trailing underscore, is
    // the controller.
    QTemporaryDir m_libraries;
    WindowUi m_ui{WindowUi::Dependencies{}};
    IconResolver m_icons{nullptr};
    AppRouter m_router{[]() -> QCoro::Task<DesktopReleaseFeatureVisibility> { co_return DesktopReleaseFeatureVisibility{}; }};
    // The overlay is asked for through a function when a dialog needs it, since the router has
    // none to give before a window exists.
    DialogHost m_dialogs{{.overlay = [this] { return m_router.rootOverlay(); }}};
    // Created in initTestCase, after the engine is up. The controller is built on a reference to
    // it, so the scope is declared first and outlives it.
    std::unique_ptr<AppScope> m_scope;
    std::unique_ptr<LibraryController> m_libraries_;
    LoadGate m_gate;
    Shell m_shell{nullptr};
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QString m_secondLibrary;

    QQuickItem *page() const { return m_window->property("page").value<QQuickItem *>(); }
    HomePageState *state() const { return page()->property("homeState").value<HomePageState *>(); }

    // Searches the visual tree below the content item and gives null if nothing matches. The walk
    // does not stop at a hit, so with a repeated name the last item met wins.
    QQuickItem *find(const char *name) const
    {
        QQuickItem *found = nullptr;
        // A std::function, because the lambda has to call itself by name.
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            for (QQuickItem *child : item->childItems()) {
                if (child->objectName() == QLatin1String(name))
                    found = child;
                walk(child);
            }
        };
        walk(m_window->contentItem());
        return found;
    }

    // The locale in the file name keeps the language rows from overwriting each other's pictures.
    // A failed check here returns from this helper only; the calling test runs on.
    void shoot(const QString &name)
    {
        QVERIFY(testsupport::saveShot(m_window.get(), QStringLiteral("home-%1-%2.png").arg(name, m_ui.localization()->localeName())));
    }

    // Moves a drag item over the window at `point`, as a pointer would carry it.
    void dragTo(QQuickItem *drag, QPointF point)
    {
        // The item's parent fills the window, so its position equals window coordinates. Events
        // are processed at once so that a queued drag move arrives before the next step.
        drag->setPosition(point);
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        registerThemeFonts();
        // The calls below go through the engine, so its start has to be finished first.
        quonta::waitFor(EngineLib::instance().init());
        // Points the application's data at a temporary folder, so the run does not touch the
        // user's own.
        quonta::waitFor(api::setupAppDataDir(m_appData.filePath(QStringLiteral("data"))));
        quonta::waitFor(api::createLibrary({.name = QStringLiteral("Archive.quonta"), .parentDir = m_libraries.path()}));
        // Despite its name this is the library created first; the switch test moves to it.
        m_secondLibrary = m_libraries.filePath(QStringLiteral("Archive.quonta"));
        quonta::waitFor(api::createLibrary({.name = QStringLiteral("Atelier.quonta"), .parentDir = m_libraries.path()}));
        m_scope = std::make_unique<AppScope>();
        LibraryController::Dependencies libraries;
        // Stands between controller and engine so that a test can stop a load midway. The path is
        // taken by value because the coroutine may be suspended long after the caller's string is
        // gone.
        libraries.load = [this](QString path) -> QCoro::Task<void> {
            while (m_gate.held)
                co_await qCoro(&m_gate, &LoadGate::opened);
            co_await api::loadLibrary(path);
        };
        m_libraries_ = std::make_unique<LibraryController>(*m_scope, std::move(libraries));
        m_engine.addImportPath(QStringLiteral("qrc:/"));
        // Everything the page looks up in the engine has to be provided before init creates the
        // first window.
        m_ui.provideTo(m_engine);
        quonta::provideToQml(m_engine, &m_icons);
        quonta::provideToQml(m_engine, &m_router);
        m_shell.setRouter(&m_router);
        m_shell.setDialogs(&m_dialogs);
        m_shell.setScope(m_scope.get());
        m_shell.setLibraryController(m_libraries_.get());
        quonta::provideToQml(m_engine, &m_shell);
    }

    void init()
    {
        // The component may go at the end of this function: the created window does not depend on
        // it and belongs to m_window.
        QQmlComponent host(&m_engine);
        host.setData(kHost, QUrl(QStringLiteral("qrc:/test/Host.qml")));
        // Null if creation failed or the root is no window; the next check then prints the QML
        // errors.
        m_window.reset(qobject_cast<QQuickWindow *>(host.create()));
        QVERIFY2(m_window, qPrintable(host.errorString()));
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup() { m_window.reset(); }

    void showsThePanesWithTheGridInItsSlot_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "en";
        QTest::newRow("French") << "fr";
    }
    void showsThePanesWithTheGridInItsSlot()
    {
        QFETCH(QString, language);
        // Applied with the page already up, so the texts have to change in place. The language
        // stays set for the tests that follow.
        m_ui.localization()->apply(language);
        QTRY_VERIFY_WITH_TIMEOUT(find("gridStandIn") && find("gridStandIn")->width() > 0, 5000);
        QQuickItem *left = find("primarySidebarPane");
        QQuickItem *center = find("centerPane");
        QQuickItem *details = find("detailsPane");
        // With no stored widths the panes start at 210 and 240. The center begins after the 1 px
        // divider, at 211, and gets 1400 - 210 - 240 - 2 = 948.
        QTRY_COMPARE_WITH_TIMEOUT(left->width(), 210.0, 5000);
        QCOMPARE(details->width(), 240.0);
        QCOMPARE(center->x(), 211.0);
        QCOMPARE(center->width(), 1400.0 - 210 - 240 - 2);
        // The grid lies below the 40 px kept for the title bar.
        QCOMPARE(find("gridStandIn")->mapToItem(center, QPointF(0, 0)).y(), 40.0);
        LayoutMetrics *metrics = RuntimeScope::of(*m_scope).layoutMetricsProvider();
        // The page reports the center's width to the layout metrics, the figure other parts of the
        // application read. It may arrive after the layout, hence the wait.
        QTRY_COMPARE_WITH_TIMEOUT(metrics->contentAreaWidth(), center->width(), 3000);
        shoot(QStringLiteral("panes"));
    }

    void aFileFromOutsideReachesTheDropHandler()
    {
        QQuickItem *overlay = find("externalDragOverlay");
        QQuickItem *fileDrag = m_window->property("fileDrag").value<QQuickItem *>();
        QTRY_VERIFY_WITH_TIMEOUT(find("centerPane")->width() > 0, 5000);
        QVERIFY(!overlay->isVisible());
        // Starts over the left pane, outside the center, so that the move to (700, 450) enters the
        // drop area as a drag from elsewhere would.
        dragTo(fileDrag, QPointF(20, 20));
        // Functions written in QML take their arguments as QVariant, so the item has to be
        // wrapped.
        QMetaObject::invokeMethod(m_window.get(), "startDrag", Q_ARG(QVariant, QVariant::fromValue(fileDrag)));
        dragTo(fileDrag, QPointF(700, 450));
        QTRY_VERIFY_WITH_TIMEOUT(overlay->isVisible(), 3000);
        shoot(QStringLiteral("drop-overlay"));
        QMetaObject::invokeMethod(m_window.get(), "finishDrag", Q_ARG(QVariant, QVariant::fromValue(fileDrag)));
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->property("dropped").isNull(), 3000);
        QVERIFY(!overlay->isVisible());
        const QVariantMap dropped = m_window->property("dropped").toMap();
        // The handler gets the format names along with the drop, which lets it tell files from
        // other data.
        QVERIFY(dropped.value(QStringLiteral("formats")).toStringList().contains(QStringLiteral("text/uri-list")));
    }

    void theApplicationsOwnDragRaisesNoOverlay()
    {
        QQuickItem *overlay = find("externalDragOverlay");
        QQuickItem *assetDrag = m_window->property("assetDrag").value<QQuickItem *>();
        QTRY_VERIFY_WITH_TIMEOUT(find("centerPane")->width() > 0, 5000);
        dragTo(assetDrag, QPointF(20, 20));
        QMetaObject::invokeMethod(m_window.get(), "startDrag", Q_ARG(QVariant, QVariant::fromValue(assetDrag)));
        dragTo(assetDrag, QPointF(700, 450));
        // A second move inside the center: the overlay must stay down while the drag goes on, not
        // just on entry.
        dragTo(assetDrag, QPointF(720, 460));
        QVERIFY(!overlay->isVisible());
        QMetaObject::invokeMethod(m_window.get(), "finishDrag", Q_ARG(QVariant, QVariant::fromValue(assetDrag)));
        // There is no change to wait for when nothing should happen, so pending events are run
        // first; otherwise the checks below could pass too early.
        QCoreApplication::processEvents();
        QVERIFY(m_window->property("dropped").isNull());
        QVERIFY(!overlay->isVisible());
    }

    void aSwitchShowsItsVeil_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "en";
        QTest::newRow("French") << "fr";
    }
    void aSwitchShowsItsVeil()
    {
        QFETCH(QString, language);
        m_ui.localization()->apply(language);
        QQuickItem *veil = find("librarySwitchOverlay");
        QVERIFY(!veil->isVisible());
        m_gate.held = true;
        // The task starts at once and stops at the gate. It is kept so that the test can wait for
        // its end.
        auto task = m_libraries_->switchLibrary(m_secondLibrary);
        QTRY_VERIFY_WITH_TIMEOUT(veil->isVisible(), 3000);
        // The name shown is the folder's without its .quonta ending.
        QCOMPARE(state()->switchingLibraryName(), QStringLiteral("Archive"));
        shoot(QStringLiteral("switch-veil"));
        m_gate.open();
        // The switch has to finish before the test ends, or it would go on while cleanup destroys
        // the window.
        quonta::waitFor(std::move(task));
        QTRY_VERIFY_WITH_TIMEOUT(!veil->isVisible(), 5000);
    }
};

// Unlike the two tests of plain logic, this one needs an application object and its event loop for
// windows, timers and coroutines.
QTEST_MAIN(HomePageSmokeTest)
#include "home_page_smoke_test.moc"
