/*
 * Checks the decisions behind the asset grid's frame with hand-made values, without an engine or a
 * window. Plain functions are tested first: which body to show, whether a held state belongs to
 * the current view, and which buttons the header offers. Then come the wheel zoom, which gathers a
 * burst of notches and commits later through callbacks, and the row model, which turns a new
 * result into the smallest fitting change signals. The last test inspects the frame state through
 * its meta-object. Tests with a _data slot run once per row of that table.
 */
#include "features/asset_grid/asset_grid_frame.h"
#include "features/asset_grid/asset_grid_frame_state.h"
#include "features/asset_grid/asset_grid_model.h"

#include <QAbstractItemModelTester>
#include <QMetaProperty>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

namespace {

// Builds assets from comma-separated ids, naming each file after its id: "a,b,c" with "b" renamed
// gives a.png, renamed.png and c.png. An empty string gives no assets, since empty parts are
// skipped.
QList<Asset> assets(const QString &ids, const QString &renamed = {})
{
    QList<Asset> out;
    for (const QString &id : ids.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        Asset a;
        a.id = id;
        a.filename = id == renamed ? QStringLiteral("renamed.png") : id + QStringLiteral(".png");
        out << a;
    }
    return out;
}

} // namespace

// Lets QtTest store the inputs in a data column, which goes through QVariant.
Q_DECLARE_METATYPE(AssetGridBodyInputs)

class AssetGridFrameTest : public QObject {
    Q_OBJECT

private slots:
    void body_data()
    {
        QTest::addColumn<AssetGridBodyInputs>("in");
        QTest::addColumn<int>("body");
        // The enum is stored as an int, so its column needs no metatype of its own.
        auto row = [](const char *name, AssetGridBodyInputs in, AssetGridBody body) {
            QTest::newRow(name) << in << int(body);
        };
        // isLoading, list, error, current, locked, subfolders, assets
        row("first load", {true, false, false, true, false, false, false}, AssetGridBody::Progress);
        // Loading alone doesn't bring back the progress view: once a list is held it stays on
        // screen during a reload.
        row("reload keeps the assets", {true, true, false, true, false, false, true}, AssetGridBody::Content);
        // An error wins over assets that could still be shown.
        row("error with assets still held", {false, true, true, true, false, false, true}, AssetGridBody::Error);
        // Nothing is loading, yet the assets belong to another view, so showing them would be
        // wrong and progress stands in.
        row("state of the previous view", {false, true, false, false, false, false, true}, AssetGridBody::Progress);
        // The lock wins over held assets, so they must not be shown while the folder is locked.
        row("locked folder with assets held", {false, true, false, true, true, false, true}, AssetGridBody::Locked);
        row("sub-folders and no assets", {false, true, false, true, false, true, false}, AssetGridBody::Content);
        row("neither", {false, true, false, true, false, false, false}, AssetGridBody::Empty);
        row("assets", {false, true, false, true, false, false, true}, AssetGridBody::Content);
    }
    void body()
    {
        QFETCH(AssetGridBodyInputs, in);
        QFETCH(int, body);
        QCOMPARE(int(chooseAssetGridBody(in)), body);
    }

    void stateForCurrentView()
    {
        const AssetFilter all{AssetFilter_All{}};
        const AssetFilter images{AssetFilter_Images{}};
        // With no stored filter there is nothing to disagree with, so the state counts as current
        // whatever the search text.
        QVERIFY(isGridStateForCurrentView(std::nullopt, QStringLiteral("x"), images, std::nullopt));
        QVERIFY(isGridStateForCurrentView(all, std::nullopt, all, std::nullopt));
        // A null and an empty search text mean the same thing: no search.
        QVERIFY(isGridStateForCurrentView(all, QString(), all, std::nullopt));
        QVERIFY(!isGridStateForCurrentView(all, std::nullopt, images, std::nullopt));
        QVERIFY(!isGridStateForCurrentView(all, QStringLiteral("sea"), all, QStringLiteral("sun")));
        // Starting a search makes the state stale even though the filter is unchanged.
        QVERIFY(!isGridStateForCurrentView(all, std::nullopt, all, QStringLiteral("sun")));
    }

    // A burst of notches moves the zoom one step, once; the flag drops after the commit.
    void assetsHeaderButtons()
    {
        struct Row {
            const char *name;
            AssetFilter filter;
            SortField sort;
            qint64 count;
            AssetsHeaderButtons expected;
        };
        const SortField added = SortField::standard(StandardSortField::dateAdded);
        const SortField random = SortField::standard(StandardSortField::random);
        // Clearing depends on the filter, reshuffling on the random view or the random standard
        // sort, and both need at least one asset. They are independent, so a recent view under the
        // random sort offers both.
        const Row rows[] = {
            {"recently used", AssetFilter::recentlyUsed(), added, 3, {.clearHistory = true, .reshuffle = false}},
            {"recent", AssetFilter::recent(), added, 1, {.clearHistory = true, .reshuffle = false}},
            {"recent, empty", AssetFilter::recent(), added, 0, {}},
            {"random view", AssetFilter::random(), added, 5, {.clearHistory = false, .reshuffle = true}},
            {"random sort anywhere", AssetFilter::images(), random, 5, {.clearHistory = false, .reshuffle = true}},
            {"random sort, empty", AssetFilter::all(), random, 0, {}},
            {"a custom field is never random", AssetFilter::all(), SortField::custom("random", "random"), 5, {}},
            {"recent under the random sort", AssetFilter::recent(), random, 2, {.clearHistory = true, .reshuffle = true}},
            {"plain view", AssetFilter::all(), added, 9, {}},
        };
        // The leading :: is needed because this test method has the same name as the function it
        // checks and would hide it.
        for (const Row &r : rows)
            QVERIFY2(::assetsHeaderButtons(r.filter, r.sort, r.count) == r.expected, r.name);
    }

    void wheelBurst_data()
    {
        // One notch of 120 is worth a step of 0.05, so 0.45 becomes 0.40 or 0.50; at either end of
        // the range from 0 to 1 the value stays put.
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("delta");
        QTest::addColumn<double>("expected");
        // Qt's angle delta: positive when the wheel turns away from the user.
        QTest::newRow("towards the user: smaller") << 0.45 << -120.0 << 0.40;
        QTest::newRow("away: larger") << 0.45 << 120.0 << 0.50;
        QTest::newRow("at the top stays") << 1.0 << 120.0 << 1.0;
        QTest::newRow("at the bottom stays") << 0.0 << -120.0 << 0.0;
    }
    void wheelBurst()
    {
        QFETCH(double, zoom);
        QFETCH(double, delta);
        QFETCH(double, expected);
        QList<double> commits;
        QList<bool> flags;
        // The callbacks read the shown zoom, take the commit and take the busy flag. The zoom read
        // here never changes during the burst.
        GridWheelZoom wheel([&] { return zoom; }, [&](double z) { commits << z; }, [&](bool on) { flags << on; });
        // Five notches must still give one step: from 0.45 towards the user the result is 0.40,
        // not 0.20.
        for (int i = 0; i < 5; ++i)
            wheel.wheel(delta);
        // The target is known at once, before the delayed commit arrives.
        QVERIFY(wheel.pending().has_value());
        QCOMPARE(*wheel.pending(), expected);
        QTRY_COMPARE_WITH_TIMEOUT(commits.size(), 1, 5000);
        QCOMPARE(commits.front(), expected);
        QTRY_VERIFY_WITH_TIMEOUT(!flags.isEmpty() && !flags.back(), 5000);
        // Counted again after the flag has dropped, to catch a second commit arriving late.
        QCOMPARE(commits.size(), 1);
        QVERIFY(!wheel.pending());
    }

    void zeroDeltaDoesNothing()
    {
        int calls = 0;
        // Commit and flag share one counter, so a call to either shows up.
        GridWheelZoom wheel([] { return 0.5; }, [&](double) { ++calls; }, [&](bool) { ++calls; });
        wheel.wheel(0);
        QVERIFY(!wheel.pending());
        QCOMPARE(calls, 0);
    }

    // Without a control yet the base is what the view shows, not a smaller guess.
    void noControlStartsFromTheShownZoom()
    {
        GridWheelZoom wheel;
        wheel.wheel(120);
        // One step up lands on 0.50, so the base used without a control is 0.45.
        QCOMPARE(*wheel.pending(), 0.50);
    }

    // A new result changes the rows the way that keeps the tiles on screen: an edit in place, a
    // page below inserted, a page in front a reset that says how many rows came above.
    void rowsFollowTheResult_data()
    {
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("renamed");
        QTest::addColumn<int>("resets");
        QTest::addColumn<int>("inserted");
        QTest::addColumn<int>("edited");
        QTest::addColumn<int>("addedAbove"); // -1: not said
        QTest::newRow("same assets, one renamed") << "a,b,c" << "b" << 0 << 0 << 1 << -1;
        QTest::newRow("same assets, nothing new") << "a,b,c" << "" << 0 << 0 << 0 << -1;
        QTest::newRow("a page below") << "a,b,c,d,e" << "" << 0 << 2 << 0 << -1;
        QTest::newRow("a page in front") << "x,y,a,b,c" << "" << 1 << 0 << 0 << 2;
        QTest::newRow("a page in front, the end dropped") << "x,y,a,b" << "" << 1 << 0 << 0 << 2;
        QTest::newRow("another result") << "p,q" << "" << 1 << 0 << 0 << -1;
        QTest::newRow("nothing") << "" << "" << 1 << 0 << 0 << -1;
    }
    void rowsFollowTheResult()
    {
        QFETCH(QString, next);
        QFETCH(QString, renamed);
        AssetGridModel rows;
        // Checks the model's signals against Qt's item model rules on each change and reports a
        // breach as a test failure.
        QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
        rows.setAssets(assets(QStringLiteral("a,b,c")));
        // The spies are attached after the first fill, so its signals are not counted.
        QSignalSpy resets(&rows, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
        QSignalSpy edited(&rows, &QAbstractItemModel::dataChanged);
        QSignalSpy above(&rows, &AssetGridModel::rowsAddedAbove);
        QSignalSpy revision(&rows, &AssetGridModel::revisionChanged);

        rows.setAssets(assets(next, renamed));
        const QStringList ids = next.split(QLatin1Char(','), Qt::SkipEmptyParts);
        QCOMPARE(rows.orderedIds(), ids);
        QCOMPARE(rows.count(), ids.size());
        int insertedRows = 0;
        // The signal carries the parent, then the first and last row, both inclusive. Going from
        // "a,b,c" to "a,b,c,d,e" inserts rows 3 to 4, so 4 - 3 + 1 = 2.
        for (const auto &call : std::as_const(inserted))
            insertedRows += call.at(2).toInt() - call.at(1).toInt() + 1;
        QTEST(int(resets.count()), "resets");
        QTEST(insertedRows, "inserted");
        QTEST(int(edited.count()), "edited");
        QFETCH(int, addedAbove);
        // The signal not being sent at all is told apart from a count by -1, which the table uses
        // for "another result" and for an empty one.
        QCOMPARE(above.isEmpty() ? -1 : above.constFirst().constFirst().toInt(), addedAbove);
        // Expected once per new result, even when nothing in it differs.
        QCOMPARE(revision.count(), 1); // cells read their asset again
        if (!renamed.isEmpty())
            QCOMPARE(rows.assetAt(int(ids.indexOf(renamed))).fileName(), QStringLiteral("renamed.png"));
    }

    // Every property of the frame has a change signal of its own, so a binding to the headers
    // does not re-evaluate when the body changes, nor the body with every header.
    void eachFramePropertyHasItsOwnSignal()
    {
        const QMetaObject &meta = AssetGridFrameState::staticMetaObject;
        QSet<int> signalsSeen;
        // Starting at the offset skips properties inherited from QObject, which are not the
        // frame's to keep.
        for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
            const QMetaProperty property = meta.property(i);
            if (property.isConstant())
                continue;
            QVERIFY2(property.hasNotifySignal(), property.name());
            // Two properties sharing one signal would make a binding to either re-evaluate when
            // the other changes.
            QVERIFY2(!signalsSeen.contains(property.notifySignalIndex()), property.name());
            signalsSeen.insert(property.notifySignalIndex());
        }
        // Keeps the loop from passing with little or nothing inspected, as it would if the
        // properties were lost or made constant.
        QVERIFY(signalsSeen.size() >= 17);
        AssetGridFrameState frame;
        // A new frame has no result yet, so it must start with progress and not with the empty
        // view, and its model must already exist.
        QCOMPARE(frame.body(), AssetGridFrameState::Progress);
        QCOMPARE(frame.model()->count(), 0);
    }
};

// Runs on a core application without a GUI, which is enough because no test here creates a window.
QTEST_GUILESS_MAIN(AssetGridFrameTest)
#include "asset_grid_frame_test.moc"
