// The home page's state in a real offscreen window over a temporary library: the panes of a
// first start and what it writes (nothing), stored widths arriving late (taken once, written
// back once), a stored width beyond its pane's limits (cut, nothing written), a divider drag
// (one write), the pane set kept across plain rebuilds and replaced when a flag changes, the
// published geometry, finished imports (counted by hand and from the window's import queue)
// refreshing the grid and the missing-file check, and the veil's library name.
#include "api/init.h"
#include "core/assets/assets_scope.h"
#include "core/assets/missing_assets.h"
#include "features/asset_import/import_scope.h"
#include "bridge/engine_lib.h"
#include "bridge/wait_for.h"
#include "core/grid/grid_scope.h"
#include "core/grid/grid_state.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/filter_history.h"
#include "core/navigation/navigation_scope.h"
#include "core/providers/app_scope.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "core/settings/settings_scope.h"
#include "home_page_state.h"

#include <QCoroSignal>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <map>

using namespace HomeLayout;

namespace {

// The library's settings in memory: reads can be held back until the test releases them, and
// every write is logged.
class MemoryStore : public QObject, public SettingsStore {
    Q_OBJECT
public:
    std::map<QString, QString> values;
    QStringList writes;
    bool holdReads = false;

    void release()
    {
        holdReads = false;
        emit released();
    }

    QCoro::Task<std::optional<QString>> getSetting(QString key) override
    {
        while (holdReads)
            co_await qCoro(this, &MemoryStore::released);
        const auto found = values.find(key);
        co_return found == values.end() ? std::nullopt : std::optional<QString>(found->second);
    }
    QCoro::Task<void> setSetting(QString key, QString value) override
    {
        values[key] = value;
        writes << key + QLatin1Char('=') + value;
        co_return;
    }
    QCoro::Task<void> deleteSetting(QString key) override
    {
        values.erase(key);
        co_return;
    }
    QCoro::Task<void> clearAllSettings() override
    {
        values.clear();
        co_return;
    }

signals:
    void released();
};

QString describe(const QList<HomePaneRow::PaneGeometry> &panes)
{
    QStringList parts;
    for (const auto &p : panes)
        parts << QStringLiteral("%1@%2").arg(p.width).arg(p.x);
    return parts.join(QLatin1Char(' '));
}

} // namespace

class HomePageStateTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_appData;
    QTemporaryDir m_libraries;
    std::unique_ptr<AppScope> m_scope;
    std::shared_ptr<MemoryStore> m_store;
    std::unique_ptr<QQuickWindow> m_window;
    HomePaneRow *m_row = nullptr;
    std::unique_ptr<HomePageState> m_page;

    // A page in a window `width` wide (the row fills the window but the 48 px activity bar).
    void open(double width)
    {
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(int(width), 700);
        m_row = new HomePaneRow(m_window->contentItem());
        m_row->setSize(QSizeF(width - 48, 700));
        for (int slot = 0; slot < 3; ++slot) {
            auto *pane = new QQuickItem(m_row);
            slot == 0 ? m_row->setPrimarySidebarPane(pane) : slot == 1 ? m_row->setCenterPane(pane) : m_row->setDetailsPane(pane);
        }
        m_window->show();
        m_page = std::make_unique<HomePageState>(HomePageState::Dependencies{m_scope.get(), nullptr});
        m_page->setWindowWidth(width);
        m_page->setRow(m_row);
    }

    QString laidOut()
    {
        QSignalSpy spy(m_row, &HomePaneRow::laidOut);
        spy.wait(2000);
        return describe(m_row->geometry());
    }

    LayoutMetrics *metrics() const { return RuntimeScope::of(*m_scope).layoutMetricsProvider(); }
    LibraryPanelSettings *panelSettings() const { return SettingsScope::of(*m_scope).libraryPanelSettingsProvider(); }

    // Everything the page wrote so far, once settled: the details divider is dragged 20 px to
    // the right and that one save is waited for. A save scheduled before it has the same delay
    // and fires first, so the log then holds every write the page had pending.
    QStringList settledWrites()
    {
        const int divider = int(m_row->dividers().size()) - 1;
        m_row->beginDividerDrag(divider);
        m_row->dragDivider(divider, 20);
        // A details save still pending is replaced by this one (the same timer restarts).
        const qsizetype before = m_store->writes.size();
        const auto sentinel = [this, before] {
            return m_store->writes.size() > before
                && m_store->writes.last().startsWith(QLatin1String("library.details_panel_width="));
        };
        if (!QTest::qWaitFor(sentinel, 3000))
            return {QStringLiteral("<the sentinel save never came>")};
        QStringList writes = m_store->writes;
        writes.removeLast();
        m_store->writes.clear();
        return writes;
    }

private slots:
    void initTestCase()
    {
        quonta::waitFor(EngineLib::instance().init());
        quonta::waitFor(api::setupAppDataDir(m_appData.path()));
        quonta::waitFor(api::createLibrary({.name = QStringLiteral("Home.quonta"), .parentDir = m_libraries.path()}));
    }

    void init()
    {
        m_store = std::make_shared<MemoryStore>();
        m_scope = std::make_unique<AppScope>(AppScope::Stores{.settings = m_store});
    }

    void cleanup()
    {
        m_page.reset();
        m_window.reset();
        m_scope.reset();
        m_store.reset();
        QCoreApplication::processEvents();
    }

    void firstStartShowsTheStartingWidthsAndWritesNothing()
    {
        open(1280);
        QCOMPARE(laidOut(), QStringLiteral("210@0 780@211 240@992"));
        QTRY_COMPARE_WITH_TIMEOUT(metrics()->contentAreaOffset(), 211.0, 2000);
        QCOMPARE(metrics()->contentAreaWidth(), 780.0);
        QCOMPARE(metrics()->primarySidebarWidth(), 210.0);
        QCOMPARE(settledWrites(), QStringList());
    }

    void lateSettingsAreTakenOnceAndWrittenBackOnce()
    {
        m_store->values = {{"library.panel_width", "300.0"}, {"library.details_panel_width", "260.0"}};
        m_store->holdReads = true;
        open(1280);
        QCOMPARE(laidOut(), QStringLiteral("210@0 780@211 240@992"));
        HomeSplitController *built = m_page->splitController();
        m_store->release();
        QTRY_COMPARE_WITH_TIMEOUT(describe(m_row->geometry()), QStringLiteral("300@0 670@301 260@972"), 3000);
        QCOMPARE(m_page->splitController(), built);
        QTRY_COMPARE_WITH_TIMEOUT(m_store->writes.size(), 2, 3000);
        QCOMPARE(settledWrites(), (QStringList{"library.panel_width=300.0", "library.details_panel_width=260.0"}));
    }

    void aStoredWidthBeyondItsPaneIsCutAndNotWrittenBack()
    {
        m_store->values = {{"library.panel_width", "700"}, {"library.details_panel_width", "650"}};
        quonta::waitFor(panelSettings()->future());
        open(2600);
        QCOMPARE(laidOut(), QStringLiteral("600@0 1350@601 600@1952"));
        QCOMPARE(settledWrites(), QStringList());
        QCOMPARE(m_store->values["library.panel_width"], QStringLiteral("700"));
    }

    void aDividerDragWritesOnce()
    {
        quonta::waitFor(panelSettings()->future());
        open(1280);
        laidOut();
        m_row->beginDividerDrag(0);
        for (int dx = 3; dx <= 90; dx += 3) {
            m_row->dragDivider(0, dx);
            QTest::qWait(16);
        }
        QCOMPARE(settledWrites(), QStringList{"library.panel_width=300.0"});
        QCOMPARE(metrics()->primarySidebarWidth(), 300.0);
    }

    void thePaneSetChangesOnlyWithItsFlags()
    {
        quonta::waitFor(panelSettings()->future());
        open(1280);
        laidOut();
        HomeSplitController *first = m_page->splitController();
        QSignalSpy rebuilt(m_page.get(), &HomePageState::splitControllerChanged);
        FilterHistory *history = NavigationScope::of(*m_scope).filterHistoryProvider();
        NavigationScope::of(*m_scope).filterProvider()->setFilter(AssetFilter::favorites());
        QCOMPARE(rebuilt.count(), 0);
        history->pushDetailView(QStringLiteral("asset-1"));
        QCOMPARE(rebuilt.count(), 1);
        QVERIFY(m_page->railMode());
        QCOMPARE(m_page->detailAssetId(), QStringLiteral("asset-1"));
        QCOMPARE(laidOut(), QStringLiteral("320@0 670@321 240@992"));
        history->updateDetailViewAsset(QStringLiteral("asset-2"));
        QCOMPARE(rebuilt.count(), 1);
        NavigationScope::of(*m_scope).filterProvider()->goBack();
        QCOMPARE(rebuilt.count(), 2);
        QVERIFY(m_page->splitController() != first);
        QCOMPARE(laidOut(), QStringLiteral("210@0 780@211 240@992"));

        // The Tags page: no details pane and no right toggle.
        NavigationScope::of(*m_scope).filterProvider()->setFilter(AssetFilter::allTags());
        QVERIFY(m_page->tagsView());
        QVERIFY(!m_page->canToggleRightPanel());
        QCOMPARE(laidOut(), QStringLiteral("210@0 1021@211"));
    }

    void theToggleHidesTheLeftPaneAndPublishesNothingWide()
    {
        quonta::waitFor(panelSettings()->future());
        open(1280);
        laidOut();
        m_page->toggleLeftPanel();
        QCOMPARE(metrics()->primarySidebarWidth(), 0.0);
        QCOMPARE(laidOut(), QStringLiteral("991@0 240@992"));
        QTRY_COMPARE_WITH_TIMEOUT(metrics()->contentAreaOffset(), 0.0, 2000);
        m_page->toggleLeftPanel();
        QCOMPARE(laidOut(), QStringLiteral("210@0 780@211 240@992"));
        QCOMPARE(metrics()->primarySidebarWidth(), 210.0);
        QCOMPARE(settledWrites(), QStringList());
    }

    void theRailWidensAndNarrowsWithoutSavingTheWideWidth()
    {
        quonta::waitFor(panelSettings()->future());
        open(1800);
        NavigationScope::of(*m_scope).filterHistoryProvider()->pushDetailView(QStringLiteral("asset-1"));
        QCOMPARE(laidOut().section(QLatin1Char(' '), 0, 0), QStringLiteral("320@0"));
        m_page->toggleContextRailWidth();
        QCOMPARE(laidOut().section(QLatin1Char(' '), 0, 0), QStringLiteral("580@0"));
        QCOMPARE(settledWrites(), QStringList());
        // Back at the narrow width, which is written again (the wide one never was).
        m_page->toggleContextRailWidth();
        QCOMPARE(laidOut().section(QLatin1Char(' '), 0, 0), QStringLiteral("320@0"));
        QTRY_COMPARE_WITH_TIMEOUT(m_store->writes, QStringList{"preview.media_context_rail_width=320.0"}, 3000);
    }

    void finishedImportsRefreshTheGridOnce()
    {
        open(1280);
        AssetGridNotifier *grid = GridScope::of(*m_scope).assetGridProvider();
        const int before = grid->reloadCount();
        m_page->importQueueUpdated(0);
        m_page->importQueueUpdated(2);
        m_page->importQueueUpdated(2);
        QCOMPARE(grid->reloadCount(), before + 1);
        m_page->importQueueUpdated(3);
        QCOMPARE(grid->reloadCount(), before + 2);
    }

    // The window's import queue drives it: an update that completes a job (here an import that
    // reached the engine from outside) refreshes the grid and checks the missing files again;
    // progress alone does neither.
    void queueCompletionsRefreshTheGridAndRecheckMissingFiles()
    {
        open(1280);
        AssetGridNotifier *grid = GridScope::of(*m_scope).assetGridProvider();
        MissingAssets *missing = AssetsScope::of(*m_scope).missingAssetsProvider();
        ImportQueueNotifier *queue = ImportScope::of(*m_scope).importQueueProvider();
        missing->read();
        QTRY_VERIFY_WITH_TIMEOUT(!missing->isLoading(), 10000);
        const int before = grid->reloadCount();
        QSignalSpy checks(missing, &AsyncProviderBase::loadingChanged);

        queue->handleExternalProgress(QStringLiteral("importing"), QStringLiteral("photo.jpg"), 0.5);
        queue->handleExternalProgress(QStringLiteral("importing"), QStringLiteral("photo.jpg"), 0.9);
        QCOMPARE(grid->reloadCount(), before);
        QCOMPARE(checks.count(), 0);

        queue->handleExternalProgress(QStringLiteral("done"), QStringLiteral("photo.jpg"), 1.0);
        QCOMPARE(grid->reloadCount(), before + 1);
        QVERIFY(checks.count() > 0);
        QTRY_VERIFY_WITH_TIMEOUT(!missing->isLoading(), 10000);
    }
};

QTEST_MAIN(HomePageStateTest)
#include "home_page_state_test.moc"
