// The asset picker's list and selection: replies that come back out of order never replace the
// newest load's result; taps, the single-pick limit, Clear and Select, a selection kept across a
// search and returned from its remembered copy, excluded and filtered assets.
#include "asset_picker_selection.h"
#include "asset_picker_source.h"

#include <QFuture>
#include <QPromise>
#include <QTest>
#include <QCoroFuture>
#include <memory>
#include <vector>

namespace {

// Without a name the file is called after the id: "a" becomes "a.jpg".
Asset asset(const QString &id, const QString &name = {})
{
    Asset a;
    a.id = id;
    a.filename = name.isEmpty() ? id + QStringLiteral(".jpg") : name;
    return a;
}

// Keeps the order of the list, which the tests compare too.
QStringList idsOf(const QList<Asset> &assets)
{
    QStringList out;
    for (const Asset &a : assets)
        out << a.id;
    return out;
}

// Engine calls that answer only when the test says so, each by the query it was asked.
struct HeldReplies {
    // Holds one promise per query, with "" for the full listing. Asking the same query again
    // before it is answered would replace the first promise, so the tests keep their open queries
    // distinct.
    QHash<QString, std::shared_ptr<QPromise<QList<Asset>>>> pending;

    // Registers the promise before it suspends, so answer() can find it as soon as the load has
    // begun. The caller stays suspended until the promise finishes.
    QCoro::Task<QList<Asset>> ask(QString query)
    {
        auto promise = std::make_shared<QPromise<QList<Asset>>>();
        promise->start();
        pending.insert(query, promise);
        QFuture<QList<Asset>> future = promise->future();
        co_return co_await future;
    }

    // Takes the promise out, so each question is answered once; a query nobody asked fails the
    // test. The waiting load resumes through the event loop, not inside this call.
    void answer(const QString &query, const QList<Asset> &assets)
    {
        auto promise = pending.take(query);
        QVERIFY(promise);
        promise->addResult(assets);
        promise->finish();
    }
};

} // namespace

class AssetPickerTest : public QObject {
    Q_OBJECT

private slots:
    // In each row two loads are begun and both are answered; only the order of the answers
    // differs. The load begun last must win, whichever reply comes last.
    void repliesOutOfOrder_data()
    {
        QTest::addColumn<QStringList>("queries");     // loads begun, in order ("" lists all)
        QTest::addColumn<QStringList>("answerOrder"); // the order the replies come back
        // The full listing arrives after the search result and must be dropped: the list stays
        // "from-cat".
        QTest::newRow("first listing slower than a search") << QStringList{"", "cat"} << QStringList{"cat", ""};
        QTest::newRow("earlier search slower") << QStringList{"ca", "cat"} << QStringList{"cat", "ca"};
        QTest::newRow("in order") << QStringList{"ca", "cat"} << QStringList{"ca", "cat"};
        QTest::newRow("back to all while a search runs") << QStringList{"cat", ""} << QStringList{"", "cat"};
    }

    void repliesOutOfOrder()
    {
        QFETCH(QStringList, queries);
        QFETCH(QStringList, answerOrder);
        // Declared before the source, whose calls refer to it, so that it outlives them.
        HeldReplies held;
        AssetPickerSource source({.getAllAssets = [&held] { return held.ask(QString()); },
                                  .searchLibrary = [&held](QString q) { return held.ask(q); }});
        // Keeps the tasks of all loads until the test ends.
        std::vector<QCoro::Task<void>> loads;
        for (const QString &q : queries)
            loads.push_back(source.search(q));
        // Loading is reported as soon as the loads have begun, before any reply.
        QVERIFY(source.isLoading());
        for (const QString &q : answerOrder) {
            // The asset's id names the query it answers, so the final list shows whose reply was
            // kept.
            held.answer(q, {asset(QStringLiteral("from-") + (q.isEmpty() ? QStringLiteral("all") : q))});
            // Lets the load just answered run on before the next reply is given; otherwise the
            // order under test would not be certain.
            QCoreApplication::processEvents();
        }
        QTRY_VERIFY_WITH_TIMEOUT(!source.isLoading(), 5000);
        const QString newest = queries.last();
        QCOMPARE(idsOf(source.assets()), QStringList{QStringLiteral("from-") + (newest.isEmpty() ? QStringLiteral("all") : newest)});
        // The generation counts the loads begun, also those whose reply was dropped: 2 in every
        // row.
        QCOMPARE(source.generation(), quint64(queries.size()));
    }

    // A search that throws ends the loading, leaves an empty list and keeps the exception's text;
    // the next load that succeeds removes the error.
    void failureAndRecovery()
    {
        int calls = 0;
        AssetPickerSource source({.getAllAssets = []() -> QCoro::Task<QList<Asset>> { co_return QList<Asset>{asset("a")}; },
                                  .searchLibrary = [&calls](QString) -> QCoro::Task<QList<Asset>> {
                                      ++calls;
                                      throw std::runtime_error("index unavailable");
                                      // Never reached, but co_return makes the lambda a coroutine,
                                      // so the exception travels through the task instead of
                                      // leaving the call itself.
                                      co_return QList<Asset>{};
                                  }});
        auto search = source.search(QStringLiteral("x"));
        QTRY_VERIFY_WITH_TIMEOUT(!source.isLoading(), 5000);
        QVERIFY(source.hasError());
        QCOMPARE(source.errorMessage(), QStringLiteral("index unavailable"));
        QVERIFY(source.assets().isEmpty());
        // An empty query lists every asset again and clears the error.
        auto all = source.search(QString());
        QTRY_VERIFY_WITH_TIMEOUT(!source.isLoading(), 5000);
        QVERIFY(!source.hasError());
        QCOMPARE(idsOf(source.assets()), QStringList{"a"});
        // The empty query went to getAllAssets: the search call ran only for "x".
        QCOMPARE(calls, 1);
    }

    // Each row taps the ids in turn on an empty selection and lists what is selected at the end,
    // in order.
    void multiSelectTaps_data()
    {
        QTest::addColumn<QVariant>("maxSelection"); // invalid: no limit
        QTest::addColumn<QStringList>("taps");
        QTest::addColumn<QStringList>("selected");
        QTest::newRow("no limit keeps the order of picking") << QVariant() << QStringList{"b", "a", "c"} << QStringList{"b", "a", "c"};
        QTest::newRow("tapping again deselects") << QVariant() << QStringList{"a", "b", "a"} << QStringList{"b"};
        QTest::newRow("max one: a new pick replaces") << QVariant(1) << QStringList{"a", "b"} << QStringList{"b"};
        QTest::newRow("max one: the same pick deselects") << QVariant(1) << QStringList{"a", "a"} << QStringList{};
        // Only a maximum of one makes a tap replace the earlier pick. With two, the third tap is
        // still added.
        QTest::newRow("max two is no single pick") << QVariant(2) << QStringList{"a", "b", "c"} << QStringList{"a", "b", "c"};
    }

    void multiSelectTaps()
    {
        QFETCH(QVariant, maxSelection);
        QFETCH(QStringList, taps);
        QFETCH(QStringList, selected);
        // An invalid QVariant becomes nullopt, which means no limit.
        AssetPickerSelection selection({.multiSelect = true,
                                        .maxSelection = maxSelection.isValid() ? std::optional<int>(maxSelection.toInt()) : std::nullopt});
        // Deselecting and replacing are reported as Toggled too. The second argument says whether
        // the picker is busy.
        for (const QString &id : taps)
            QCOMPARE(selection.tap(asset(id), false), AssetPickerSelection::Tap::Toggled);
        QCOMPARE(selection.selectedIds(), selected);
        // The remembered copies follow the ids, in the same order and without the deselected ones.
        QCOMPARE(idsOf(selection.remembered()), selected);
        QCOMPARE(selection.canConfirm(false), !selected.isEmpty());
    }

    // While busy, a tap changes nothing, and Select and Clear are off even with a selection. The
    // calls without multi-select follow at the end.
    void busyAndSinglePick()
    {
        AssetPickerSelection multi({.multiSelect = true});
        QVERIFY(!multi.canConfirm(false));
        QVERIFY(!multi.canClear(false));
        QCOMPARE(multi.tap(asset("a"), true), AssetPickerSelection::Tap::Ignored);
        QVERIFY(multi.selectedIds().isEmpty());
        multi.tap(asset("a"), false);
        QVERIFY(multi.canConfirm(false) && multi.canClear(false));
        QVERIFY(!multi.canConfirm(true) && !multi.canClear(true));
        multi.clear();
        QVERIFY(multi.remembered().isEmpty());
        // With nothing selected the answer is nullopt rather than an empty list, although an asset
        // is offered.
        QCOMPARE(multi.confirm({asset("a")}), std::nullopt);

        AssetPickerSelection single({});
        // Without multi-select a tap reports the asset as picked and stores nothing.
        QCOMPARE(single.tap(asset("a"), false), AssetPickerSelection::Tap::Picked);
        QVERIFY(single.selectedIds().isEmpty());
    }

    // A selection made before a search stays when the results no longer list it, and Select
    // returns it from the remembered copy; fresh data replaces the copy when it comes.
    void selectionAcrossSearches()
    {
        // "x" starts as a bare id; the first refresh() that lists it supplies its copy.
        AssetPickerSelection selection({.multiSelect = true, .initialSelectedIds = {"x"}});
        const QList<Asset> all = {asset("a", "old-a.jpg"), asset("b"), asset("x")};
        selection.refresh(all);
        selection.tap(all[0], false);
        const QList<Asset> search = {asset("b"), asset("c")};
        selection.refresh(search);
        // Neither is in the search results, yet both stay: the initial id first, then the tapped
        // one.
        QCOMPARE(selection.selectedIds(), QStringList({"x", "a"}));
        const auto kept = selection.confirm(search);
        QVERIFY(kept);
        QCOMPARE(idsOf(*kept), QStringList({"x", "a"}));
        // The search results hold no "a", so this name can only come from the remembered copy.
        QCOMPARE(kept->at(1).filename, QStringLiteral("old-a.jpg"));
        // The asset renamed meanwhile: the fresh copy wins, in its place.
        selection.refresh({asset("a", "new-a.jpg")});
        // Confirming against an empty list leaves only the remembered copies, and "a" is still
        // second, behind "x".
        QCOMPARE(selection.confirm({})->at(1).filename, QStringLiteral("new-a.jpg"));
    }

    // Two separate rules hide an asset: its id is excluded, or the filter answers false.
    void excludedAndFiltered()
    {
        AssetPickerSelection selection(
            {.excludedAssetIds = {"b"},
             .multiSelect = true,
             .assetFilter = [](const Asset &a) -> std::optional<bool> {
                 if (a.id == QLatin1String("c"))
                     return false;
                 if (a.id == QLatin1String("d"))
                     return std::nullopt; // no answer keeps it
                 return true;
             }});
        QCOMPARE(idsOf(selection.visible({asset("a"), asset("b"), asset("c"), asset("d")})), QStringList({"a", "d"}));
        // Search results too.
        QCOMPARE(idsOf(selection.visible({asset("b")})), QStringList{});
        // A selected asset the filter drops is not confirmed; only it selected: nothing.
        selection.tap(asset("c"), false);
        // The tap itself did not ask the filter, so "c" is selected; confirm() leaves it out and
        // nothing remains.
        QCOMPARE(selection.confirm({asset("c")}), std::nullopt);
        selection.tap(asset("a"), false);
        // Both "c" and "a" are selected now, and only "a" passes, taken from its remembered copy.
        QCOMPARE(idsOf(*selection.confirm({})), QStringList{"a"});
    }
};

QTEST_MAIN(AssetPickerTest)
#include "asset_picker_test.moc"
