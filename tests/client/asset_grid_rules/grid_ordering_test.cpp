// The grid's display order: when the loaded order stands, each sort key in both directions, and
// the seeded shuffle (the same seed, the same order; the other direction, the exact reverse).
#include "features/asset_grid/rules/grid_ordering.h"

#include <QSet>
#include <QTest>

namespace {

// The id doubles as the file name, so a sort by name can be read off the ids. A missing rating
// stays distinct from a rating of 0.
Asset asset(const QString &id, const QString &importedAt = {}, std::optional<quint8> rating = std::nullopt)
{
    Asset a;
    a.id = id;
    a.filename = id;
    a.importedAt = importedAt;
    a.rating = rating;
    return a;
}

QStringList ids(const QList<Asset> &assets)
{
    QStringList out;
    for (const Asset &a : assets)
        out.append(a.id);
    return out;
}

// Descending is the default direction, so calls that name only a field expect the newest, largest
// or highest first.
CenterControlState control(SortField field, bool ascending = false, int seed = 0)
{
    CenterControlState c;
    c.sortField = std::move(field);
    c.sortAscending = ascending;
    c.randomSeed = seed;
    return c;
}

// Gives ids "0" to n-1 in loaded order. Ratings and dates are all unset, so these assets tie on
// every such key.
QList<Asset> many(int n)
{
    QList<Asset> out;
    for (int i = 0; i < n; ++i)
        out.append(asset(QString::number(i)));
    return out;
}

} // namespace

// Works on hand-built assets only; no engine or library is involved, so the results depend on
// nothing but the arguments.
class GridOrderingTest : public QObject {
    Q_OBJECT

private slots:
    // The table states when sorting may be skipped; the two calls after it show what the decision
    // does to a real list.
    void whenTheLoadedOrderStands()
    {
        const SortField added = SortField::standard(StandardSortField::dateAdded);
        const SortField name = SortField::standard(StandardSortField::name);
        const SortField random = SortField::standard(StandardSortField::random);
        const SortField custom = SortField::custom(QStringLiteral("size"), QStringLiteral("Size"));
        struct Case { const char *name; SortField field; bool ascending; AssetFilter filter; bool paged; bool stands; };
        // Two things let the loaded order stand: a paged list sorted by date added, descending, or
        // a view with its own order (recent, recently used, random), whatever the sort field and
        // mode. A random sort overrides both, so even the random view is shuffled again.
        const Case cases[] = {
            {"paged, newest first", added, false, AssetFilter::all(), true, true},
            {"paged, oldest first", added, true, AssetFilter::all(), true, false},
            {"full mode, newest first", added, false, AssetFilter::all(), false, false},
            {"paged by name", name, false, AssetFilter::all(), true, false},
            {"paged by a custom field", custom, false, AssetFilter::all(), true, false},
            {"recent keeps its own order", name, true, AssetFilter::recent(), false, true},
            {"recently used keeps its own order", added, true, AssetFilter::recentlyUsed(), false, true},
            {"the random view keeps the engine's order", name, false, AssetFilter::random(), false, true},
            {"a random sort always shuffles", random, false, AssetFilter::random(), true, false},
        };
        for (const Case &c : cases)
            QVERIFY2(GridOrdering::canUseExistingOrder(control(c.field, c.ascending), c.filter, c.paged) == c.stands, c.name);

        // Deliberately loaded oldest first. Where the order stands the list must come back
        // untouched, although it is not newest first; in full mode the same control really sorts
        // it to new, old.
        const QList<Asset> loaded{asset(QStringLiteral("old"), QStringLiteral("2024-01-01T00:00:00.000Z")),
                                  asset(QStringLiteral("new"), QStringLiteral("2025-01-01T00:00:00.000Z"))};
        const QList<Asset> same = orderAssetsForGrid(loaded, control(added), AssetFilter::all(), true);
        // QList shares its data until it is changed, so equal data pointers show that nothing was
        // copied or rearranged. constData is used because it does not detach.
        QVERIFY2(same.constData() == loaded.constData(), "the paged order is the list itself");
        QCOMPARE(ids(orderAssetsForGrid(loaded, control(added), AssetFilter::all(), false)),
                 (QStringList{QStringLiteral("new"), QStringLiteral("old")}));
    }

    void sortKeys()
    {
        // Loaded with b.png in front, so returning the list unsorted would fail.
        QList<Asset> named{asset(QStringLiteral("b.png")), asset(QStringLiteral("A.png")), asset(QStringLiteral("a.png"))};
        QCOMPARE(ids(orderAssetsForGrid(named, control(SortField::standard(StandardSortField::name), true), AssetFilter::all(), false)),
                 (QStringList{QStringLiteral("A.png"), QStringLiteral("a.png"), QStringLiteral("b.png")}));

        // Descending order gives 5, then 2. The unrated asset does not sink below the one rated 0:
        // those two stay as they were loaded, "none" before "zero".
        const QList<Asset> rated{asset(QStringLiteral("none")), asset(QStringLiteral("five"), {}, quint8(5)),
                                 asset(QStringLiteral("two"), {}, quint8(2)), asset(QStringLiteral("zero"), {}, quint8(0))};
        QCOMPARE(ids(orderAssetsForGrid(rated, control(SortField::standard(StandardSortField::rating)), AssetFilter::all(), false)),
                 (QStringList{QStringLiteral("five"), QStringLiteral("two"), QStringLiteral("none"), QStringLiteral("zero")}));

        QList<Asset> sizes{asset(QStringLiteral("big")), asset(QStringLiteral("small"))};
        // Sizes must be compared as numbers: as text, "10000000000" would come before "9" and the
        // ascending order would turn round.
        sizes[0].fileSize = 10'000'000'000;
        sizes[1].fileSize = 9;
        // Passing paged as true changes nothing here, since only date added, descending, may keep
        // a paged order.
        QCOMPARE(ids(orderAssetsForGrid(sizes, control(SortField::standard(StandardSortField::fileSize), true), AssetFilter::all(), true)),
                 (QStringList{QStringLiteral("small"), QStringLiteral("big")}));

        // An asset without a deletion time sorts last in descending order. The trash view has no
        // order of its own, so the sort does run.
        QList<Asset> deleted{asset(QStringLiteral("kept")), asset(QStringLiteral("gone"))};
        deleted[1].deletedAt = QStringLiteral("2024-05-01T00:00:00.000Z");
        QCOMPARE(ids(orderAssetsForGrid(deleted, control(SortField::standard(StandardSortField::dateDeleted)), AssetFilter::trash(), false)),
                 (QStringList{QStringLiteral("gone"), QStringLiteral("kept")}));

        // The later modification is loaded second, so the two must change places.
        QList<Asset> modified{asset(QStringLiteral("m1")), asset(QStringLiteral("m2"))};
        modified[0].modifiedAt = QStringLiteral("2024-05-01T00:00:00.000Z");
        modified[1].modifiedAt = QStringLiteral("2024-06-01T00:00:00.000Z");
        QCOMPARE(ids(orderAssetsForGrid(modified, control(SortField::standard(StandardSortField::dateModified)), AssetFilter::all(), false)),
                 (QStringList{QStringLiteral("m2"), QStringLiteral("m1")}));

        // No asset has a value for the custom key. The loaded order is not declared to stand for
        // such a field, yet with nothing to compare it must come out unchanged.
        const QList<Asset> loaded = many(5);
        QCOMPARE(ids(orderAssetsForGrid(loaded, control(SortField::custom(QStringLiteral("k"), QStringLiteral("K"))), AssetFilter::all(), true)),
                 ids(loaded));
        // Equal keys keep the loaded order in both directions.
        QCOMPARE(ids(orderAssetsForGrid(loaded, control(SortField::standard(StandardSortField::rating), true), AssetFilter::all(), false)),
                 ids(loaded));
        // Descending cannot be made by reversing an ascending result: that would turn the ties 0,
        // 1, 2, 3, 4 into 4, 3, 2, 1, 0.
        QCOMPARE(ids(orderAssetsForGrid(loaded, control(SortField::standard(StandardSortField::rating), false), AssetFilter::all(), false)),
                 ids(loaded));
    }

    // Seeds are fixed, so each comparison has the same outcome on every run, including the ones
    // that expect two orders to differ.
    void seededShuffle()
    {
        const QList<Asset> loaded = many(40);
        const SortField random = SortField::standard(StandardSortField::random);
        const QStringList first = ids(orderAssetsForGrid(loaded, control(random, false, 7), AssetFilter::all(), true));
        QCOMPARE(ids(orderAssetsForGrid(loaded, control(random, false, 7), AssetFilter::all(), true)), first);
        // Forty distinct ids out of forty mean the shuffle neither lost nor repeated an asset.
        QCOMPARE(QSet<QString>(first.begin(), first.end()).size(), 40);
        QVERIFY(first != ids(loaded));
        QVERIFY2(first != ids(orderAssetsForGrid(loaded, control(random, false, 8), AssetFilter::all(), true)), "a new seed, a new order");
        // Only the direction differs from the first call. Turning this result round must give the
        // first order exactly, so ascending is no second, independent shuffle.
        QStringList reversed = ids(orderAssetsForGrid(loaded, control(random, true, 7), AssetFilter::all(), true));
        std::reverse(reversed.begin(), reversed.end());
        QCOMPARE(reversed, first);

        // The order a seed gives is fixed for good: a saved seed shows what it showed before.
        QCOMPARE(GridOrdering::shuffledIndices(8, 42), (QList<int>{3, 1, 6, 2, 4, 0, 7, 5}));
        // The smallest inputs: no items give an empty list, and a single item can only stay at
        // index 0.
        QCOMPARE(GridOrdering::shuffledIndices(0, 1), QList<int>());
        QCOMPARE(GridOrdering::shuffledIndices(1, 1), QList<int>{0});
    }

    // The bound is inclusive, so upTo(2) has three outcomes. 30000 draws should give about 10000
    // each, and the accepted band is 10 percent to either side; the fixed seed makes the counts
    // repeatable.
    void boundedDrawIsInRangeAndEven()
    {
        GridOrdering::SeededDraw draw(123);
        // Parentheses matter: this is three zeros, while braces would make a list holding 3 and 0.
        QList<int> counts(3, 0);
        for (int i = 0; i < 30000; ++i) {
            const quint64 v = draw.upTo(2);
            // Also protects the next line, as a failed QVERIFY leaves the test before the value is
            // used as an index.
            QVERIFY(v <= 2);
            ++counts[int(v)];
        }
        for (int c : counts)
            QVERIFY2(c > 9000 && c < 11000, qPrintable(QString::number(c)));
        QCOMPARE(GridOrdering::SeededDraw(5).upTo(0), quint64(0));
        // With the largest bound the number of outcomes is 2^64, which does not fit in 64 bits:
        // bound + 1 wraps to 0. The draw has to cope with that case.
        GridOrdering::SeededDraw full(5);
        full.upTo(~quint64(0)); // the whole range draws without looping
    }
};

// The class is declared in a .cpp file, so its moc output is included below; without it the
// Q_OBJECT parts would not link.
QTEST_GUILESS_MAIN(GridOrderingTest)
#include "grid_ordering_test.moc"
