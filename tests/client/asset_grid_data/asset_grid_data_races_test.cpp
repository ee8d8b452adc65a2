// The grid notifier on a scripted call surface: each engine call waits until the test answers
// it, in any order, so overtaken replies, skipped duplicates, deferred refreshes, capacity
// changes during a fetch and jumps can be played out exactly. Also the edits of a loaded result.
#include "features/asset_grid/data/asset_grid_notifier.h"
#include "support/grid_services.h"
#include "core/grid/grid_scope.h"
#include "core/navigation/center_filters_notifier.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/navigation_scope.h"
#include "core/providers/app_scope.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "core/selection/selection_providers.h"
#include "core/selection/selection_scope.h"
#include "core/smart_folders/smart_folder_state.h"
#include "core/smart_folders/smart_folders_scope.h"
#include "core/utils/app_exception.h"

#include <QCoroFuture>
#include <QPromise>
#include <QTest>

namespace {

// Each call the grid makes becomes an entry in one of FakeEngine's two queues, together with a
// promise that is not finished yet, and the coroutine behind it stays suspended until a test
// answers or fails that entry. A test waits for a queue to reach the expected size, compares the
// recorded text of the request and then settles entries in the order it wants to play out. Replies
// travel back through coroutines and the event loop, so results are awaited with the QTRY macros.
// takeFirst() removes an entry while indexing leaves it queued, so the sizes expected later depend
// on which one a test used.
template<class T>
QCoro::Task<T> answerOf(std::shared_ptr<QPromise<T>> promise)
{
    co_return co_await promise->future();
}

// One call the test has not answered yet.
template<class T>
struct Pending {
    // This text is all that is recorded of the arguments. Tag lists are left out, and so is the
    // search text of a filtered request, so comparing it cannot reveal a change in those.
    QString what; // "page <filter> <offset>+<limit>", "filtered <filter>", "smart <n>"
    std::shared_ptr<QPromise<T>> promise;
    // The result has to be added before finish(), because the awaiting coroutine resumes on the
    // finished future and reads the result then. An entry is settled once, by this or by fail().
    void answer(T value)
    {
        promise->addResult(std::move(value));
        promise->finish();
    }
    // The stored exception is rethrown at the co_await in answerOf(), so the grid meets it as an
    // engine call that threw. The message comes back inside the state's error text.
    void fail(const QString &message)
    {
        promise->setException(std::make_exception_ptr(AppException(message)));
        promise->finish();
    }
};

// Requests are queued by the type of their reply: pages in one list, whole results (filtered,
// smart folder, tag group) in the other. The order between the two lists is not recorded.
class FakeEngine {
public:
    QList<Pending<AssetGridPage>> pages;
    QList<Pending<QList<Asset>>> lists;

    // The lambdas capture this, so the engine has to stay at the same address for as long as the
    // grid may call it.
    AssetGridCalls calls()
    {
        return {
            .gridPage = [this](AssetFilter filter, std::optional<QString> search, std::optional<QStringList>, quint32 limit,
                               quint32 offset) {
                const QString searched = search ? QStringLiteral(" \"%1\"").arg(*search) : QString();
                // The offset is written before the limit, although the call takes the limit first:
                // limit 440 at offset 300 reads "page AssetFilter.all 300+440".
                return ask(pages, QStringLiteral("page %1%2 %3+%4").arg(name(filter), searched).arg(offset).arg(limit));
            },
            .filteredAssets = [this](AssetFilter filter, std::optional<QString>, std::optional<QStringList>) {
                return ask(lists, QStringLiteral("filtered ") + name(filter));
            },
            .smartFolderAssets = [this](QList<SmartFolderQuery> queries) {
                // Only the number of queries is recorded. A smart folder without ancestors sends
                // its own query alone and reads "smart 1".
                return ask(lists, QStringLiteral("smart %1").arg(queries.size()));
            },
            .allSmartFolders = [] { return answerNow(QList<SmartFolder>()); },
            .tagGroupAssets = [this](QString groupId, std::optional<QString>, bool, std::optional<QList<CustomPropertyFilter>>) {
                return ask(lists, QStringLiteral("group ") + groupId);
            },
        };
    }

    // Keeps what stands before the first bracket of the filter's text, so arguments such as folder
    // ids do not show in the recorded request.
    static QString name(const AssetFilter &filter) { return filter.toString().section(QLatin1Char('('), 0, 0); }

private:
    // This is a plain function and not a coroutine: the entry is in the queue by the time the call
    // returns. That lets tests check the queue directly after a grid method that asks at once.
    template<class T>
    static QCoro::Task<T> ask(QList<Pending<T>> &into, const QString &what)
    {
        auto promise = std::make_shared<QPromise<T>>();
        promise->start();
        // The entry and the waiting coroutine share the promise, so taking the entry out of the
        // queue does not end the wait.
        into.append({what, promise});
        return answerOf(promise);
    }
    // Finishes without suspending and adds no entry, so the lookup of smart folders never shows up
    // among the requests a test counts.
    template<class T>
    static QCoro::Task<T> answerNow(T value)
    {
        co_return value;
    }
};

// Numbers run from the given start up to but not including start plus count: prefix "a", 300 and 2
// give a300 and a301. With the offset as start, an id tells its position in the whole result,
// which makes gaps and repeats visible.
QList<Asset> assets(const QString &prefix, int from, int count)
{
    QList<Asset> out;
    for (int i = from; i < from + count; ++i) {
        Asset a;
        a.id = QStringLiteral("%1%2").arg(prefix).arg(i);
        a.filename = a.id + QStringLiteral(".png");
        a.fileSize = 10;
        out.append(a);
    }
    return out;
}

// The total is independent of the number of assets, so 300 assets with a total of 1000 stand for a
// first page with more to follow.
AssetGridPage page(const QString &prefix, int from, int count, qint64 total)
{
    AssetGridPage p;
    p.assets = assets(prefix, from, count);
    p.totalCount = total;
    return p;
}

// A missing list and an empty one both give no ids. Tests that must tell them apart compare the
// optional itself.
QStringList ids(const std::optional<QList<Asset>> &list)
{
    QStringList out;
    for (const Asset &a : list.value_or(QList<Asset>()))
        out.append(a.id);
    return out;
}

} // namespace

class AssetGridDataRacesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<AppScope> m_scope;
    // The calls given to the grid point at this member. init() assigns a new value into it, which
    // empties the queues but keeps the address those calls use.
    FakeEngine m_engine;
    AssetGridDataNotifier *m_grid = nullptr;

    const AssetGridState &state() const { return m_grid->state(); }
    // The change goes through navigation, as it does when a user picks a view, and the grid reacts
    // to it. The resulting request is therefore awaited and not expected at once.
    void showFilter(const AssetFilter &filter) { NavigationScope::of(*m_scope).filterProvider()->setFilter(filter); }

    // The first page of the library view, answered.
    void loadLibrary(int loaded, qint64 total)
    {
        // The queue must hold nothing but the library's own request here. It is taken out below,
        // so callers go on with an empty queue.
        QTRY_COMPARE_WITH_TIMEOUT(m_engine.pages.size(), 1, 2000);
        QCOMPARE(m_engine.pages[0].what, QStringLiteral("page AssetFilter.all 0+300"));
        m_engine.pages.takeFirst().answer(page(QStringLiteral("a"), 0, loaded, total));
        // Both conditions are needed: a load that failed also stops loading but brings no assets.
        QTRY_VERIFY_WITH_TIMEOUT(!state().isLoading && state().assets, 2000);
    }

private slots:
    void init()
    {
        // The queues are emptied before the new scope exists, so whatever they hold later was
        // asked by this test's grid.
        m_engine = FakeEngine();
        m_scope = std::make_unique<AppScope>(AppScope::Stores{},
                                             testsupport::gridServices(m_grid, AssetGridDataNotifier::Dependencies{.calls = m_engine.calls()}));
        // Start-up has opened the library (the case about start-up opens it itself).
        if (QLatin1String(QTest::currentTestFunction()) != QLatin1String("asksOnceTheLibraryIsOpen"))
            RuntimeScope::of(*m_scope).bridgeInitializationProvider()->markInitialized();
    }

    void cleanup()
    {
        // The grid goes away with its scope while the engine it points to still exists. Events
        // queued by the teardown are then handled here instead of in the next test.
        m_scope.reset();
        QCoreApplication::processEvents();
    }

    // Start-up: while the engine opens the library the grid asks for nothing; once start-up
    // reports it open and the library's path is read, the first page is asked once.
    void asksOnceTheLibraryIsOpen()
    {
        // Gives the grid a chance to ask too early, without which the empty queue below would
        // prove nothing.
        QCoreApplication::processEvents();
        // The state already counts as loading although no request is out, so the wait for start-up
        // does not look like an empty library.
        QVERIFY(state().isLoading);
        QVERIFY(m_engine.pages.isEmpty());
        RuntimeScope::of(*m_scope).bridgeInitializationProvider()->markInitialized();
        loadLibrary(3, 3);
        // The path can arrive after the first page was asked for. The test waits for it and lets
        // pending events run, because a path that triggered a second load would show up only now.
        QTRY_VERIFY_WITH_TIMEOUT(!RuntimeScope::of(*m_scope).libraryPathProvider()->isLoading(), 2000);
        QCoreApplication::processEvents();
        QVERIFY(m_engine.pages.isEmpty());
        QCOMPARE(ids(state().assets), (QStringList{"a0", "a1", "a2"}));
    }

    void olderReplyIsDropped()
    {
        QTRY_COMPARE_WITH_TIMEOUT(m_engine.pages.size(), 1, 2000);
        showFilter(AssetFilter::images());
        QTRY_COMPARE_WITH_TIMEOUT(m_engine.pages.size(), 2, 2000);
        QCOMPARE(m_engine.pages[1].what, QStringLiteral("page AssetFilter.images 0+300"));
        // The newer request is answered first. Both entries are reached by index and stay queued,
        // so from here on the queue's size counts all requests made so far.
        m_engine.pages[1].answer(page(QStringLiteral("img"), 0, 2, 2));
        QTRY_COMPARE_WITH_TIMEOUT(ids(state().assets), (QStringList{"img0", "img1"}), 2000);
        // The library's page comes last and changes nothing.
        m_engine.pages[0].answer(page(QStringLiteral("all"), 0, 3, 3));
        QTRY_VERIFY_WITH_TIMEOUT(!m_grid->inFlightLoadKey(), 2000);
        QCOMPARE(ids(state().assets), (QStringList{"img0", "img1"}));
        QVERIFY(state().filter->is<AssetFilter_Images>());

        // Back to the library: answered from the memory cache? No, its reply was dropped, so it loads.
        showFilter(AssetFilter::all());
        QTRY_COMPARE_WITH_TIMEOUT(m_engine.pages.size(), 3, 2000);
        // And back to Images: its result was cached, no call.
        showFilter(AssetFilter::images());
        QTRY_COMPARE_WITH_TIMEOUT(ids(state().assets), (QStringList{"img0", "img1"}), 2000);
        // Still three requests: the Images result came from memory.
        QCOMPARE(m_engine.pages.size(), 3);
        // The library's reply, now overtaken by the cache hit, is dropped too, and a later visit
        // to the library loads again instead of waiting for it.
        m_engine.pages[2].answer(page(QStringLiteral("all"), 0, 3, 3));
        showFilter(AssetFilter::all());
        QTRY_COMPARE_WITH_TIMEOUT(m_engine.pages.size(), 4, 2000);
        // While the library loads again, the Images assets must not stay on screen under the
        // library's filter.
        QCOMPARE(ids(state().assets), QStringList());
    }

    void failureKeepsNothingCachedAndReportsTheError()
    {
        QTRY_COMPARE_WITH_TIMEOUT(m_engine.pages.size(), 1, 2000);
        m_engine.pages.takeFirst().fail(QStringLiteral("disk gone"));
        // The grid puts its own words in front of the engine's message. The failure also has to
        // end the loading flag and leave no key in the cache, or the error would be kept as if it
        // were a result.
        QTRY_COMPARE_WITH_TIMEOUT(state().error, std::optional<QString>(QStringLiteral("Failed to load assets: disk gone")), 2000);
        QVERIFY(!state().isLoading);
        QVERIFY(m_grid->cachedKeys().isEmpty());
    }

    void duplicateInFlightLoadIsSkipped()
    {
        QTRY_COMPARE_WITH_TIMEOUT(m_engine.pages.size(), 1, 2000);
        // These arguments describe the same view as the library load that is still running, so
        // both have the same load key and the second call has nothing to do.
        auto again = m_grid->loadFilteredAssets({}, AssetFilter::all(), QString(), std::nullopt, {});
        QVERIFY(again.isReady()); // returned at once
        QCOMPARE(m_engine.pages.size(), 1);
        // Another key starts.
        m_grid->loadFilteredAssets({}, AssetFilter::videos(), QString(), std::nullopt, {});
        // The request for videos is placed before the call returns, hence no wait. A running load
        // blocks only its own key.
        QCOMPARE(m_engine.pages.size(), 2);
    }

    void refreshesDuringALoadGiveOneMore()
    {
        QTRY_COMPARE_WITH_TIMEOUT(m_engine.pages.size(), 1, 2000);
        for (int i = 0; i < 3; ++i)
            m_grid->refreshAssets();
        // The three refreshes are remembered and not sent while the first load runs.
        QCOMPARE(m_engine.pages.size(), 1);
        m_engine.pages[0].answer(page(QStringLiteral("a"), 0, 2, 2));
        // The answer releases a single follow-up for all three refreshes. Its reply, with the "b"
        // ids, must replace the first one, since the data may have changed after that was read.
        QTRY_COMPARE_WITH_TIMEOUT(m_engine.pages.size(), 2, 2000);
        m_engine.pages[1].answer(page(QStringLiteral("b"), 0, 2, 2));
        QTRY_COMPARE_WITH_TIMEOUT(ids(state().assets), (QStringList{"b0", "b1"}), 2000);
        QVERIFY(!m_grid->inFlightLoadKey());
        QCOMPARE(m_engine.pages.size(), 2);
    }

    void capacityChangeDuringAFetchRefetchesOnce()
    {
        // 300 of 1000 assets are loaded, so there is a next page, and it starts at offset 300.
        loadLibrary(300, 1000);
        m_grid->loadMorePagedAssets();
        QCOMPARE(m_engine.pages.last().what, QStringLiteral("page AssetFilter.all 300+300"));
        QVERIFY(state().isLoadingMore);
        // Tiles of 100 by 100 give 20 columns (1920 / 100 rounded up) and 11 rows (1080 / 100
        // rounded up). That is 220 visible tiles, and a page holds twice as many.
        m_grid->publishPageCapacity(100, 100, 1080, 1920); // 440 a page now
        QCOMPARE(m_grid->pageSize(), 440);
        // This reply was asked for with the old size of 300. It is discarded and the same offset
        // is fetched again with 440, so a page of the former size never joins the window.
        m_engine.pages.takeFirst().answer(page(QStringLiteral("a"), 300, 300, 1000));
        QTRY_COMPARE_WITH_TIMEOUT(m_engine.pages.size(), 1, 2000);
        QCOMPARE(m_engine.pages.last().what, QStringLiteral("page AssetFilter.all 300+440"));
        QCOMPARE(state().assets->size(), 300); // the dropped page added nothing

        // Another size during that fetch refetches once more with it; the first size coming back
        // during the next fetch does not fetch a third time.
        m_grid->applyPageCapacity({300, 900});
        // The size is now 300 while the running fetch asked for 440, so the same replacement
        // happens once more.
        m_engine.pages.takeFirst().answer(page(QStringLiteral("a"), 300, 440, 1000));
        QTRY_COMPARE_WITH_TIMEOUT(m_engine.pages.size(), 1, 2000);
        QCOMPARE(m_engine.pages.last().what, QStringLiteral("page AssetFilter.all 300+300"));
        m_grid->applyPageCapacity({440, 1320});
        // The running fetch asked for 300 and the size is 440 again. A replacement by 440 was
        // already made for this view and direction, so it is refused. Without that memory, two
        // alternating sizes could keep the grid refetching forever.
        m_engine.pages.takeFirst().answer(page(QStringLiteral("a"), 300, 300, 1000));
        QTRY_VERIFY_WITH_TIMEOUT(!state().isLoadingMore, 2000);
        QCoreApplication::processEvents();
        QVERIFY(m_engine.pages.isEmpty());

        // With the size settled the next page appends.
        m_grid->loadMorePagedAssets();
        // The reply covers a290 to a729. Ids that are already loaded are not added twice, so the
        // list ends at a729 and holds 730 assets, with a300 still at index 300.
        m_engine.pages.takeFirst().answer(page(QStringLiteral("a"), 290, 440, 1000)); // ten repeated
        QTRY_VERIFY_WITH_TIMEOUT(!state().isLoadingMore, 2000);
        QCOMPARE(state().assets->size(), 730);
        QCOMPARE(state().assets->at(300).id, QStringLiteral("a300"));
    }

    void aWiderViewportTopsTheWindowUp()
    {
        loadLibrary(300, 1000);
        // Nobody asks for more here: the new capacity itself places the request. It starts after
        // the 300 loaded assets and asks for a full new page of 480, not just the missing 180.
        m_grid->applyPageCapacity({480, 1440});
        QCOMPARE(m_engine.pages.size(), 1);
        QCOMPARE(m_engine.pages.last().what, QStringLiteral("page AssetFilter.all 300+480"));
    }

    void jumpWhoseViewChangedLeavesTheStateAlone()
    {
        loadLibrary(300, 1000);
        // The task is kept so that the end can check that it completes. A jump whose view is gone
        // must still finish.
        auto jump = m_grid->jumpToPage(600);
        QCOMPARE(m_engine.pages.last().what, QStringLiteral("page AssetFilter.all 600+300"));
        showFilter(AssetFilter::images());
        QTRY_COMPARE_WITH_TIMEOUT(m_engine.pages.size(), 2, 2000);
        // Images is answered before the jump, so the jump's reply arrives when another view is on
        // screen.
        m_engine.pages[1].answer(page(QStringLiteral("img"), 0, 1, 1));
        QTRY_COMPARE_WITH_TIMEOUT(ids(state().assets), QStringList{"img0"}, 2000);
        m_engine.pages[0].answer(page(QStringLiteral("a"), 600, 300, 1000));
        QTRY_VERIFY_WITH_TIMEOUT(jump.isReady(), 2000);
        QCOMPARE(ids(state().assets), QStringList{"img0"});
        // Had the late reply been applied, the window would start at 600 and show library assets
        // under the Images filter.
        QCOMPARE(state().pagedWindowStart, 0);
    }

    void pagesBeforeAJumpedWindowLoadNearItsTop()
    {
        loadLibrary(300, 1000);
        m_grid->jumpToPage(450);
        // A jump replaces the window instead of adding to it: the grid now holds a450 to a749 and
        // the window starts at 450.
        m_engine.pages.takeFirst().answer(page(QStringLiteral("a"), 450, 300, 1000));
        QTRY_COMPARE_WITH_TIMEOUT(state().pagedWindowStart, 450, 2000);
        QVERIFY(!AssetGridDataNotifier::previousPageDue(state(), 5000)); // far from the top
        QVERIFY(AssetGridDataNotifier::previousPageDue(state(), 100));
        // One page before the window starts at 450 - 300 = 150.
        m_grid->loadPreviousPageWhenDue(100);
        QCOMPARE(m_engine.pages.last().what, QStringLiteral("page AssetFilter.all 150+300"));
        m_engine.pages.takeFirst().answer(page(QStringLiteral("a"), 150, 300, 1000));
        QTRY_COMPARE_WITH_TIMEOUT(state().pagedWindowStart, 150, 2000);
        // The earlier page goes in front and nothing is cut off the end: 300 + 300 = 600 assets,
        // still below the window size of 900.
        QCOMPARE(state().assets->size(), 600);
        QCOMPARE(state().assets->first().id, QStringLiteral("a150"));
        QCOMPARE(state().assets->last().id, QStringLiteral("a749"));
        // The first page is short: only what lies before the window is asked for.
        m_grid->loadPreviousPageWhenDue(0);
        // A full page of 300 would reach past the window's start at 150 and repeat loaded assets,
        // so the limit shrinks to 150.
        QCOMPARE(m_engine.pages.last().what, QStringLiteral("page AssetFilter.all 0+150"));
        m_engine.pages.takeFirst().answer(page(QStringLiteral("a"), 0, 150, 1000));
        QTRY_COMPARE_WITH_TIMEOUT(state().pagedWindowStart, 0, 2000);
        QCOMPARE(state().assets->size(), 750);
        // With the window starting at 0 nothing lies before it, so no page is due even at the very
        // top.
        QVERIFY(!AssetGridDataNotifier::previousPageDue(state(), 0));
    }

    void smartFolderResultsNeverLandUnderAFilteredKey()
    {
        loadLibrary(2, 2);
        SmartFolder folder;
        folder.id = QStringLiteral("sf");
        // The folder has no parent, so a single query goes out, and as a whole list instead of
        // pages.
        SmartFoldersScope::of(*m_scope).activeSmartFolderProvider()->setState(folder);
        QTRY_COMPARE_WITH_TIMEOUT(m_engine.lists.size(), 1, 2000);
        QCOMPARE(m_engine.lists[0].what, QStringLiteral("smart 1"));
        // A smart folder on screen has no load key. Without a key, neither its result nor an edit
        // of it can be stored in place of a filtered view.
        QVERIFY(!m_grid->activeLoadKey());
        m_engine.lists.takeFirst().answer(assets(QStringLiteral("s"), 0, 1));
        QTRY_COMPARE_WITH_TIMEOUT(ids(state().assets), QStringList{"s0"}, 2000);
        // Edits in the smart folder store nothing; back at the library its own result shows.
        m_grid->updateAsset(QStringLiteral("s0"), [](const Asset &a) { return a.withRating(quint8(5)); });
        // Clearing the grid here empties the smart folder's view only. The library's result must
        // survive it.
        m_grid->clearGrid();
        SmartFoldersScope::of(*m_scope).activeSmartFolderProvider()->setState(std::nullopt);
        QTRY_COMPARE_WITH_TIMEOUT(ids(state().assets), (QStringList{"a0", "a1"}), 2000);
        // The library came back from memory, unedited and without a new request.
        QVERIFY(m_engine.pages.isEmpty());
    }

    void renameFollowUpReloadsTheViewOnScreen()
    {
        loadLibrary(2, 2);
        SmartFolder folder;
        folder.id = QStringLiteral("sf");
        SmartFoldersScope::of(*m_scope).activeSmartFolderProvider()->setState(folder);
        QTRY_COMPARE_WITH_TIMEOUT(m_engine.lists.size(), 1, 2000);
        m_engine.lists.takeFirst().answer(assets(QStringLiteral("s"), 0, 2));
        QTRY_VERIFY_WITH_TIMEOUT(!state().isLoading, 2000);

        // The reload has to follow the view on screen. A filtered load at this point would put
        // library assets into the smart folder's view.
        auto resync = m_grid->refreshAndResyncSelected(QStringLiteral("s1"));
        QCOMPARE(m_engine.lists.size(), 1);
        QCOMPARE(m_engine.lists[0].what, QStringLiteral("smart 1")); // not the library's filtered load
        QVERIFY(m_engine.pages.isEmpty());
        QList<Asset> renamed = assets(QStringLiteral("s"), 0, 2);
        // The reply carries the new file name for s1, the id that was passed in.
        renamed[1].filename = QStringLiteral("new.png");
        m_engine.lists.takeFirst().answer(renamed);
        QTRY_VERIFY_WITH_TIMEOUT(resync.isReady(), 2000);
        // The selection is refreshed from the reloaded list. Otherwise it would keep a copy with
        // the old file name.
        QCOMPARE(SelectionScope::of(*m_scope).selectedAssetProvider()->state()->filename, QStringLiteral("new.png"));
    }

    void randomViewKeepsItsOrderAndReappliesChips()
    {
        // The library's request is awaited but left unanswered, so the Random view opens while
        // another load is still pending.
        QTRY_COMPARE_WITH_TIMEOUT(m_engine.pages.size(), 1, 2000);
        showFilter(AssetFilter::random());
        QTRY_COMPARE_WITH_TIMEOUT(m_engine.lists.size(), 1, 2000);
        // Random asks for the whole list and not for pages, as pages of a shuffled result would
        // not fit together.
        QCOMPARE(m_engine.lists[0].what, QStringLiteral("filtered AssetFilter.random"));
        QList<Asset> shuffled = assets(QStringLiteral("r"), 0, 3);
        // Only r1 gets dimensions, and equal ones. It is the single asset that a Square chip can
        // match.
        shuffled[1].width = 100;
        shuffled[1].height = 100;
        m_engine.lists.takeFirst().answer(shuffled);
        QTRY_COMPARE_WITH_TIMEOUT(ids(state().assets), (QStringList{"r0", "r1", "r2"}), 2000);

        // A chip on the same Random view narrows the set it has, without asking again.
        NavigationScope::of(*m_scope).centerFiltersProvider()->setState({[] {
            ActiveCenterFilter square;
            square.id = QStringLiteral("shape");
            square.type = QStringLiteral("shape");
            square.value = QStringLiteral("Square");
            return square;
        }()});
        QTRY_COMPARE_WITH_TIMEOUT(ids(state().assets), QStringList{"r1"}, 2000);
        QVERIFY(m_engine.lists.isEmpty());
        // The unfiltered list stays beside the shown one in its shuffled order, so chips can be
        // applied again without a new shuffle.
        QCOMPARE(ids(state().baseAssets), (QStringList{"r0", "r1", "r2"}));
    }

    void removalBeforeAnyResultRefreshes()
    {
        QTRY_COMPARE_WITH_TIMEOUT(m_engine.pages.size(), 1, 2000);
        m_grid->removeAssetsFromGrid({QStringLiteral("a0")}); // nothing loaded yet: reload after the running load
        m_engine.pages[0].answer(page(QStringLiteral("a"), 0, 2, 2));
        // The first entry is still queued, so a size of 2 means exactly one more request, made
        // after the first was answered.
        QTRY_COMPARE_WITH_TIMEOUT(m_engine.pages.size(), 2, 2000);
    }

    void editsOfTheLoadedResult()
    {
        loadLibrary(300, 1000);
        // Title, notes and tag count are set so that a rating change which rebuilt the asset from
        // fewer fields would be noticed below.
        Asset full = state().assets->at(1);
        full.title = QStringLiteral("T");
        full.notes = QStringLiteral("N");
        full.tagCount = 4;
        m_grid->updateAsset(full.id, [&](const Asset &) { return full; });
        m_grid->updateAssetRating(full.id, quint8(3));
        const Asset rated = *m_grid->loadedAsset(full.id);
        QCOMPARE(rated, full.withRating(quint8(3))); // only the rating changed

        int published = 0;
        connect(m_grid, &AssetGridNotifier::stateChanged, this, [&] { ++published; });
        // An id that is not loaded must not publish a state, as listeners would redraw for
        // nothing.
        m_grid->updateAsset(QStringLiteral("not-loaded"), [](const Asset &a) { return a.withRating(quint8(1)); });
        QCOMPARE(published, 0);

        m_grid->removeAssetsFromGrid({QStringLiteral("a0"), QStringLiteral("a1"), QStringLiteral("a2")});
        // The total drops by the three removed assets, 1000 - 3, so later paging does not count on
        // assets that are gone.
        QCOMPARE(*state().totalCount, 997);
        QCOMPARE(state().pagedWindowStart, 0);
        QCOMPARE(state().assets->size(), 297);
        QCOMPARE(state().baseAssets->size(), 297);
        QCOMPARE(m_grid->cachedKeys(), QStringList{*m_grid->activeLoadKey()}); // the shown view kept, edited

        // Removing ids none of which are loaded still drops other views' results.
        showFilter(AssetFilter::images());
        QTRY_COMPARE_WITH_TIMEOUT(m_engine.pages.size(), 1, 2000);
        m_engine.pages.takeFirst().answer(page(QStringLiteral("img"), 0, 1, 1));
        QTRY_VERIFY_WITH_TIMEOUT(!state().isLoading, 2000);
        // The library and Images are both kept now, which gives the next removal another view's
        // result to drop.
        QCOMPARE(m_grid->cachedKeys().size(), 2);
        m_grid->removeAssetsFromGrid({QStringLiteral("nowhere")});
        QCOMPARE(m_grid->cachedKeys(), QStringList{*m_grid->activeLoadKey()});

        // Folder renames and removals reach every loaded copy.
        Folder f;
        f.id = QStringLiteral("f1");
        f.name = QStringLiteral("Old");
        // Puts the folder into the asset itself, because assets carry copies of their folders and
        // a rename has to reach those copies.
        m_grid->updateAsset(QStringLiteral("img0"), [&](const Asset &a) { return a.withFolders({f}); });
        m_grid->updateFolderName(f.id, QStringLiteral("New"));
        QCOMPARE(m_grid->loadedAsset(QStringLiteral("img0"))->folders.first(), f.withName(QStringLiteral("New")));
        m_grid->removeFolderFromAll(f.id);
        QVERIFY(m_grid->loadedAsset(QStringLiteral("img0"))->folders.isEmpty());
        // The unfiltered list has its own copies. If they were missed, the next chip change would
        // bring the removed folder back.
        QVERIFY(state().baseAssets->first().folders.isEmpty());

        m_grid->clearGrid();
        // Cleared means an empty list and no total, which differs from a state that has no list
        // yet.
        QCOMPARE(state().assets, std::optional<QList<Asset>>(QList<Asset>()));
        QCOMPARE(state().totalCount, std::nullopt);
    }
};

// Runs under a QCoreApplication, so there is an event loop for the waits but no window system is
// needed. The moc include below is required because the Q_OBJECT class is defined in this source
// file.
QTEST_GUILESS_MAIN(AssetGridDataRacesTest)
#include "asset_grid_data_races_test.moc"
