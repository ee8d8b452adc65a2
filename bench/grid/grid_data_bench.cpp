// The grid notifier on libraries of 100,000 and 1,000,000 synthetic assets, in one run:
//   - the first page, from a filter change to the published state, beside the bare page call;
//   - the next page at half the library, beside the bare page call at that offset;
//   - select-all page by page (480 a page), beside a bare SQLite query of the same ids in the
//     same order on the same file.
// Each figure is the median of several runs; both sides wait on the same event loop.
//
//   bench_grid_data [asset count ...]        (default: 100000 1000000)
// QUONTA_BENCH_LIBRARY=<library folder> times an existing library (built by bench_grid_library).
#include "api/assets/grid_page.h"
#include "api/init.h"
#include "features/asset_grid/data/asset_grid_notifier.h"
#include "bridge/engine_lib.h"
#include "bridge/wait_for.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/navigation_scope.h"
#include "core/providers/app_scope.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include "../support/bench_library.h"
#include "../support/event_loop_waits.h"
#include "../support/open_grid.h"

namespace {

using benchsupport::waitUntil;

constexpr int kRuns = 7;

double medianOf(const std::function<double()> &timed)
{
    timed(); // warm-up
    std::vector<double> t;
    for (int i = 0; i < kRuns; ++i)
        t.push_back(timed());
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

double elapsedMs(const QElapsedTimer &clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

void row(const char *what, double client, double bare)
{
    std::printf("  %-44s client %9.2f ms   bare %9.2f ms   ratio %5.2f\n", what, client, bare, client / bare);
}

// Every id of the library in the grid's order, read straight from the file.
QStringList bareIds(const QString &libraryPath)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(qPrintable(libraryPath + QStringLiteral("/quonta_library.db")), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "SELECT id FROM assets WHERE deleted_at IS NULL ORDER BY imported_at DESC, seq DESC", -1, &st, nullptr);
    QStringList ids;
    while (sqlite3_step(st) == SQLITE_ROW)
        ids.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return ids;
}

void timeLibrary(const QString &appData, const QString &libraryPath)
{
    quonta::waitFor(api::setupAppDataDir(appData));
    quonta::waitFor(api::loadLibrary(libraryPath));
    AppScope scope({}, benchsupport::engineGrid());
    AssetGridDataNotifier *grid = benchsupport::openGrid(scope);
    const auto settled = [grid] { return benchsupport::gridSettled(*grid); };
    waitUntil(settled);
    const qint64 total = grid->state().totalCount.value_or(0);
    std::printf("%s: %lld assets\n", qPrintable(libraryPath), qlonglong(total));
    auto *filter = NavigationScope::of(scope).filterProvider();
    const int pageSize = grid->pageSize();

    // First page: the library view again after another view, its cached result dropped.
    const double firstClient = medianOf([&] {
        filter->setFilter(AssetFilter::images());
        waitUntil([&] { return settled() && grid->state().filter == AssetFilter::images(); });
        grid->invalidateOtherGridCaches();
        QElapsedTimer clock;
        clock.start();
        filter->setFilter(AssetFilter::all());
        waitUntil([&] { return settled() && grid->state().filter == AssetFilter::all(); });
        return elapsedMs(clock);
    });
    const double firstBare = medianOf([&] {
        QElapsedTimer clock;
        clock.start();
        auto call = api::getAssetGridPage({.filter = AssetFilter::all(), .limit = quint32(pageSize), .offset = 0});
        waitUntil([&] { return call.isReady(); });
        return elapsedMs(clock);
    });
    row("first page", firstClient, firstBare);

    // The next page at half the library, from a window jumped there.
    const qint64 half = total / 2;
    const double moreClient = medianOf([&] {
        quonta::waitFor(grid->jumpToPage(half));
        QElapsedTimer clock;
        clock.start();
        grid->loadMorePagedAssets();
        waitUntil(settled);
        return elapsedMs(clock);
    });
    const double moreBare = medianOf([&] {
        QElapsedTimer clock;
        clock.start();
        auto call = api::getAssetGridPage({.filter = AssetFilter::all(), .limit = quint32(pageSize), .offset = quint32(half + pageSize)});
        waitUntil([&] { return call.isReady(); });
        return elapsedMs(clock);
    });
    row("next page at half the library", moreClient, moreBare);

    // Select-all at 480 a page.
    grid->applyPageCapacity({480, 1440});
    grid->refreshAssets();
    waitUntil(settled);
    QStringList viaGrid;
    const double allClient = medianOf([&] {
        QElapsedTimer clock;
        clock.start();
        viaGrid = quonta::waitFor(grid->allAssetIdsForSelection());
        return elapsedMs(clock);
    });
    QStringList viaFile;
    const double allBare = medianOf([&] {
        QElapsedTimer clock;
        clock.start();
        viaFile = bareIds(libraryPath);
        return elapsedMs(clock);
    });
    row("select-all ids (480 a page)", allClient, allBare);
    // What the engine's full-record pages alone cost for the same walk: select-all has no
    // ids-only call to use, so this is the floor under the client's figure.
    const double allPages = medianOf([&] {
        QElapsedTimer clock;
        clock.start();
        for (qint64 offset = 0; offset < total; offset += 480)
            quonta::waitFor(api::getAssetGridPage({.filter = AssetFilter::all(), .limit = 480, .offset = quint32(offset)}));
        return elapsedMs(clock);
    });
    row("select-all ids against bare page calls", allClient, allPages);
    if (viaGrid != viaFile)
        std::printf("  select-all differs from the file's order: %lld vs %lld ids\n", qlonglong(viaGrid.size()),
                    qlonglong(viaFile.size()));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("quonta.*.debug=false"));
    quonta::waitFor(EngineLib::instance().init());
    if (const QByteArray reuse = qgetenv("QUONTA_BENCH_LIBRARY"); !reuse.isEmpty()) {
        const QString library = QString::fromLocal8Bit(reuse);
        timeLibrary(QFileInfo(library).path() + QStringLiteral("/app"), library);
        return 0;
    }
    QList<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.append(std::max(1000, QByteArray(argv[i]).toInt()));
    if (counts.isEmpty())
        counts = {100000, 1000000};
    for (int count : counts) {
        QTemporaryDir folder;
        const QString library = benchsupport::buildGridLibrary(folder.path(), count, true);
        if (library.isEmpty()) {
            std::fprintf(stderr, "the library of %d assets could not be built\n", count);
            return 1;
        }
        timeLibrary(folder.path() + QStringLiteral("/app"), library);
        std::printf("\n");
    }
    return 0;
}
