// The scopes take the stores they are given: a library scope built by hand reads a fake, and the
// window's fake reaches the library scope of every library it opens, with nothing looked up first.
#include "support/engine_app_data.h"
#include "workspace_bars/memory_store.h"

#include "bridge/wait_for.h"
#include "core/center_panel/center_control.h"
#include "core/center_panel/center_panel_scope.h"
#include "core/library/library_scope.h"
#include "core/providers/app_scope.h"

#include <QPointer>
#include <QTest>

namespace {
const QString kZoom = QStringLiteral("grid.zoom_level");
const QString kLayout = QStringLiteral("grid.layout_mode");
} // namespace

class LibraryScopeTest : public QObject {
    Q_OBJECT
    quonta_test::EngineAppData m_engine;

private slots:
    void initTestCase() { m_engine.start(); }

    void aLibraryScopeBuiltByHandReadsItsFakeStore()
    {
        AppScope window;
        auto store = std::make_shared<MemoryStore>();
        store->values = {{kZoom, QStringLiteral("0.7")}, {kLayout, QStringLiteral("grid")}};
        LibraryScope library(window, {.settings = store});
        library.build();
        const auto &domains = library.domains();
        QVERIFY(domains.folders && domains.filterLists && domains.tags && domains.assets && domains.pictures);
        CenterControl *control = library.centerControl();
        QCOMPARE(control->parent(), &library);
        quonta::waitFor(control->future());
        QCOMPARE(control->zoomLevel(), 0.7);
        QCOMPARE(control->layoutMode(), LayoutMode::grid);
        // The window's own library scope is another one: the hand-built library is not current.
        QVERIFY(window.library() != &library);
        QVERIFY(window.centerControl() != control);
    }

    void theWindowsStoreReachesEveryLibraryItOpens()
    {
        auto store = std::make_shared<MemoryStore>();
        store->values = {{kZoom, QStringLiteral("0.7")}};
        AppScope window({.settings = store});
        QPointer<CenterControl> first = window.centerControl();
        quonta::waitFor(first->future());
        QCOMPARE(first->zoomLevel(), 0.7);
        QCOMPARE(&CenterPanelScope::of(window), window.domains().centerPanel);

        // The next library's controls are new and read the same store.
        store->values = {{kZoom, QStringLiteral("0.3")}};
        window.resetForLibrarySwitch();
        CenterControl *second = window.centerControl();
        QVERIFY(second != first);
        QCOMPARE(second->parent(), window.library());
        quonta::waitFor(second->future());
        QCOMPARE(second->zoomLevel(), 0.3);
        // The first library's controls went with their scope.
        QTRY_VERIFY_WITH_TIMEOUT(first.isNull(), 5000);
    }
};

QTEST_GUILESS_MAIN(LibraryScopeTest)
#include "library_scope_test.moc"
