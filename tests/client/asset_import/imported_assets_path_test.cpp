// Imported assets reach the window by one path, against the real engine on a temporary library:
// the engine's events of a burst go through the application's event handlers to a shown paged
// grid, which takes them with one refresh of what it shows (the new assets in place above the
// shown ones when they fit in a page, one page reload when they do not); the import job's end,
// seen by the home page through the window's import queue, reloads nothing more; and the open
// library's id is asked for once, not once per event.
#include "features/asset_grid/data/asset_grid_notifier.h"
#include "support/grid_services.h"
#include "bridge/wait_for.h"
#include "core/grid/grid_scope.h"
#include "core/library/engine_events.h"
#include "core/library/library_controller.h"
#include "core/providers/app_scope.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "home_page_state.h"
#include "features/asset_import/import_queue.h"
#include "features/asset_import/import_scope.h"
#include "support/temporary_libraries.h"

#include <QImage>
#include <QSet>
#include <QTest>

class ImportedAssetsPathTest : public QObject {
    Q_OBJECT
    quonta_test::TemporaryLibraries m_libraries;

    QStringList importPictures(const QString &prefix, int count)
    {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QList<std::pair<QString, QImage>> pictures;
        for (int i = 0; i < count; ++i)
            pictures.append({QStringLiteral("%1/%2%3.png").arg(m_libraries.number()).arg(prefix).arg(i), image});
        return m_libraries.importPictures(pictures);
    }

private slots:
    void initTestCase() { m_libraries.startEngine(); }

    void aBurstOfImportsCostsOneRefreshOfTheShownGrid_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("inPlace"); // false: the page is reloaded once
        QTest::newRow("a burst that fits in a page") << 40 << true;
        QTest::newRow("1,000 imports") << 1000 << false;
    }

    void aBurstOfImportsCostsOneRefreshOfTheShownGrid()
    {
        QFETCH(int, count);
        QFETCH(bool, inPlace);
        m_libraries.openNext(QStringLiteral("Path"));
        const QStringList shown = importPictures(QStringLiteral("old"), 30);
        // A grid of the engine whose page requests are counted, and 300 assets to a page.
        int pageRequests = 0;
        AssetGridDataNotifier::Dependencies deps;
        const auto engine = deps.calls.gridPage;
        deps.calls.gridPage = [&pageRequests, engine](AssetFilter filter, std::optional<QString> search,
                                                      std::optional<QStringList> columns, quint32 limit, quint32 offset) {
            ++pageRequests;
            return engine(std::move(filter), std::move(search), std::move(columns), limit, offset);
        };
        AssetGridDataNotifier *grid = nullptr;
        AppScope scope({}, testsupport::gridServices(grid, std::move(deps)));
        grid->applyPageCapacity({300, 900});
        RuntimeScope::of(scope).bridgeInitializationProvider()->markInitialized();
        quonta::waitFor(RuntimeScope::of(scope).libraryPathProvider()->future());
        QTRY_VERIFY_WITH_TIMEOUT(grid->state().assets && grid->state().assets->size() == shown.size() && !grid->inFlightLoadKey(),
                                 20000);
        QVERIFY(grid->isPageBacked());
        HomePageState home({&scope, nullptr});

        // The application's handlers, with the engine's open library counted.
        LibraryController controller(scope);
        QObject lifetime;
        EngineEventDispatcher::Handlers handlers = EngineEventDispatcher::applicationHandlers(scope, controller, &lifetime);
        int libraryAsks = 0;
        handlers.currentLibraryId = [&libraryAsks] {
            ++libraryAsks;
            return api::getCurrentLibraryId();
        };
        EngineEventDispatcher dispatcher(handlers);
        dispatcher.followLibraryOf(scope);

        // The engine's own events of the import, handed on as one burst.
        QList<EngineEvent> events;
        EngineEventStream feed;
        connect(&feed, &EngineEventStream::eventReceived, this, [&](const EngineEvent &e) {
            if (e.as<EngineEvent_AssetImported>())
                events << e;
        });
        feed.start();
        const QStringList added = importPictures(QStringLiteral("new"), count);
        QTRY_COMPARE_WITH_TIMEOUT(events.size(), count, 20000);
        const int reloadsBefore = grid->reloadCount();
        const QStringList before = quonta_test::idsOf(*grid->state().assets);
        pageRequests = 0;
        EngineEventStream burst([] { return nullptr; });
        dispatcher.subscribe(burst);
        for (const EngineEvent &e : events)
            burst.deliver(e);

        const auto holdsAll = [&] {
            const AssetGridState &s = grid->state();
            return s.assets && !s.isLoading && s.totalCount == shown.size() + count
                && s.assets->size() == std::min<qsizetype>(shown.size() + count, inPlace ? shown.size() + count : 300);
        };
        QTRY_VERIFY_WITH_TIMEOUT(holdsAll(), 20000);
        QCOMPARE(pageRequests, 1);
        QCOMPARE(grid->reloadCount(), reloadsBefore + (inPlace ? 0 : 1));
        // Newest first: the burst's assets lead, the ones shown before follow in their order.
        const QStringList ids = quonta_test::idsOf(*grid->state().assets);
        QCOMPARE(QSet<QString>(ids.begin(), ids.begin() + std::min(count, 300)).size(), std::min(count, 300));
        for (int i = 0; i < std::min(count, 300); ++i)
            QVERIFY(added.contains(ids[i]));
        if (inPlace)
            QCOMPARE(ids.mid(count), before);
        QCOMPARE(libraryAsks, 1);

        // The job ends (here one reaching the engine from outside the window): the grid holds
        // its assets already, so nothing is reloaded or asked again.
        ImportQueueNotifier *queue = ImportScope::of(scope).importQueueProvider();
        queue->handleExternalProgress(QStringLiteral("importing"), QStringLiteral("new0.png"), 0.5);
        queue->handleExternalProgress(QStringLiteral("done"), QStringLiteral("new0.png"), 1.0);
        QTest::qWait(EngineEventDispatcher::kImportSettleMs + 200);
        QCOMPARE(pageRequests, 1);
        QCOMPARE(grid->reloadCount(), reloadsBefore + (inPlace ? 0 : 1));
        QCOMPARE(libraryAsks, 1);

        // Another library opened: its id is asked for again, once.
        emit scope.libraryScopeReplaced();
        dispatcher.dispatch(EngineEvent::AssetImported(api::getCurrentLibraryId(), added.first(), QString()));
        dispatcher.dispatch(EngineEvent::AssetImported(api::getCurrentLibraryId(), added.last(), QString()));
        QCOMPARE(libraryAsks, 2);
    }
};

QTEST_MAIN(ImportedAssetsPathTest)
#include "imported_assets_path_test.moc"
