// The grid data's pure rules: the load key, the memory cache and the kept results, the paged-or-full decision, the page
// capacity and window, the capacity guard, smart-folder ancestry, tag-group conditions and which
// folder assignments reload.
#include "features/asset_grid/data/asset_grid_kept_results.h"
#include "features/asset_grid/data/asset_grid_load_key.h"
#include "features/asset_grid/data/asset_grid_notifier.h"
#include "features/asset_grid/data/grid_paging.h"

#include <QTest>

namespace {

// The rules are called directly with small hand-made inputs, without a scope, an engine or any
// waiting. Rules that depend only on their arguments are mostly checked against tables of named
// rows, so a failure prints the name of the case. The cache, the kept results and the capacity
// guard remember earlier calls, so their tests are sequences in which each step relies on the ones
// before it. The helpers below fill in only the fields that the rule under test reads.
ActiveCenterFilter chip(const QString &type, const QString &value = QString())
{
    ActiveCenterFilter c;
    c.id = type + QLatin1Char('-') + value;
    c.type = type;
    c.label = type;
    c.value = value;
    return c;
}

// A baseline that is built anew for each use, so a change tried on one copy cannot leak into the
// next comparison.
AssetGridLoadKeyInputs keyInputs()
{
    return {.centerFilters = {}, .filter = AssetFilter::all(), .libraryPath = QStringLiteral("/lib/A.quonta")};
}

// A zero leaves that side unset instead of storing 0, which is how an asset with unknown
// dimensions is made. The id is built from both numbers, so different sizes give different ids.
Asset sized(int w, int h)
{
    Asset a;
    a.id = QStringLiteral("a%1x%2").arg(w).arg(h);
    if (w)
        a.width = w;
    if (h)
        a.height = h;
    return a;
}

// The only rule carries the folder's own id as its value, so a query in a result list can be
// traced back to its folder.
SmartFolder smartFolder(const QString &id, std::optional<QString> parent)
{
    SmartFolder f;
    f.id = id;
    f.parentId = std::move(parent);
    SmartFolderRule rule;
    rule.value = id;
    f.query.rules = {rule};
    return f;
}

} // namespace

class AssetGridDataRulesTest : public QObject {
    Q_OBJECT

private slots:
    void loadKey()
    {
        const QString base = assetGridLoadKey(keyInputs());
        // Empty parts keep their separators, so each part stays at its place and two different
        // inputs cannot slide into the same text.
        QCOMPARE(base, QStringLiteral("/lib/A.quonta||%1||||false||false||0").arg(AssetFilter::all().toString()));
        QCOMPARE(assetGridLoadKey(keyInputs()), base); // equal inputs, equal keys

        struct Change {
            const char *name;
            std::function<void(AssetGridLoadKeyInputs &)> apply;
        };
        // Each row changes a single input. If the key ignored that input, two different views
        // would share one cached result, and the load of one would be skipped as a duplicate of
        // the other.
        const QList<Change> changes{
            {"library path", [](auto &in) { in.libraryPath = QStringLiteral("/lib/B.quonta"); }},
            {"unlock generation", [](auto &in) { in.unlockGeneration = 1; }},
            {"filter", [](auto &in) { in.filter = AssetFilter::images(); }},
            {"search", [](auto &in) { in.searchQuery = QStringLiteral("cat"); }},
            {"sub-folders", [](auto &in) { in.includeSubfolders = true; }},
            {"reshuffle", [](auto &in) { in.forceReshuffle = true; }},
            {"a chip", [](auto &in) { in.centerFilters = {chip(QStringLiteral("rating"), QStringLiteral("3"))}; }},
        };
        for (const Change &c : changes) {
            AssetGridLoadKeyInputs in = keyInputs();
            c.apply(in);
            QVERIFY2(assetGridLoadKey(in) != base, c.name);
        }

        // A chip: 37 fields; custom data in key order, lists in their own order.
        ActiveCenterFilter a = chip(QStringLiteral("custom_size"));
        // The criteria are the same in a and b and differ only in the order of insertion.
        // QVariantMap sorts by key, so that order must not reach the key text.
        a.customCriteria = QVariantMap{{QStringLiteral("min"), 2.0}, {QStringLiteral("max"), 5.0}};
        a.anyTagIds = QStringList{QStringLiteral("t1"), QStringLiteral("t2")};
        ActiveCenterFilter b = a;
        QVariantMap reordered;
        reordered.insert(QStringLiteral("max"), 5.0);
        reordered.insert(QStringLiteral("min"), 2.0);
        b.customCriteria = reordered;
        QCOMPARE(centerFilterKey(a), centerFilterKey(b));
        // Counts the parts between the separators. None of the values used here contains the
        // separator itself, which would raise the count.
        QCOMPARE(centerFilterKey(a).split(QLatin1Char('|')).size(), 37);
        // Lists are not sorted: t1,t2 and t2,t1 give different keys. At worst the same result is
        // loaded twice.
        b.anyTagIds = QStringList{QStringLiteral("t2"), QStringLiteral("t1")};
        QVERIFY(centerFilterKey(a) != centerFilterKey(b));

        // Paged and full results of the same view get separate keys. An empty scope list still
        // writes its label.
        QCOMPARE(withModeAndScopes(QStringLiteral("k"), true, {}), QStringLiteral("k||paged||scopes:"));
        QCOMPARE(withModeAndScopes(QStringLiteral("k"), false, {QStringLiteral("name"), QStringLiteral("tags")}),
                 QStringLiteral("k||full||scopes:name,tags"));
    }

    void memoryCache()
    {
        // The cache holds 24 entries, and the loop fills it exactly, with "0" as the oldest.
        AssetGridMemoryCache<int> cache(24);
        for (int i = 0; i < 24; ++i)
            cache.put(QString::number(i), i);
        // If reading counted as use, "0" would survive the next store and "1" would be evicted in
        // its place.
        QCOMPARE(*cache.get(QStringLiteral("0")), 0); // a read does not refresh the entry
        cache.put(QStringLiteral("24"), 24);          // the 25th key evicts the oldest store
        QVERIFY(!cache.get(QStringLiteral("0")));
        QCOMPARE(cache.keys().size(), 24);
        // "1" moves from oldest to newest, which leaves "2" as the oldest, so storing "25" evicts
        // "2" and not "1".
        cache.put(QStringLiteral("1"), 100); // storing again makes it the newest
        cache.put(QStringLiteral("25"), 25);
        QCOMPARE(*cache.get(QStringLiteral("1")), 100);
        QVERIFY(!cache.get(QStringLiteral("2")));
        // The predicate picks what is removed, not what stays.
        cache.removeWhere([](const QString &k) { return k != QLatin1String("25"); });
        QCOMPARE(cache.keys(), QStringList{QStringLiteral("25")});
    }

    // What the grid keeps beside the shown result: only loaded results without an error, handed
    // back as loaded; keeping only the shown view drops the others, and no view drops them all;
    // an edit reaches the Random view's kept order.
    void keptResults()
    {
        AssetGridKeptResults kept;
        Asset a = sized(2, 1), b = sized(1, 2);
        AssetGridState loaded;
        loaded.assets = QList<Asset>{a};
        // The loading flag is set on purpose: result() has to hand the state back with the flag
        // off, or a view restored from memory would look as if it were still loading.
        loaded.isLoading = true;
        AssetGridState failed = loaded;
        // This state has assets as well, so the error alone is what keeps it out.
        failed.error = QStringLiteral("boom");
        kept.keep(QStringLiteral("shown"), loaded);
        kept.keep(QStringLiteral("other"), loaded);
        kept.keep(QStringLiteral("failed"), failed);
        // A default state has no asset list at all and is not stored. This differs from a loaded
        // but empty result.
        kept.keep(QStringLiteral("unloaded"), AssetGridState{});
        QCOMPARE(kept.keys(), (QStringList{QStringLiteral("shown"), QStringLiteral("other")}));
        const std::optional<AssetGridState> hit = kept.result(QStringLiteral("shown"));
        QVERIFY(hit && hit->assets == QList<Asset>{a} && !hit->isLoading);
        QVERIFY(!kept.result(QStringLiteral("failed")));
        // Unlike clear(), this works on the stored results by key. Passing no key leaves none of
        // them.
        kept.keepOnly(QStringLiteral("shown"));
        QCOMPARE(kept.keys(), QStringList{QStringLiteral("shown")});
        kept.keepOnly(std::nullopt);
        QVERIFY(kept.keys().isEmpty());

        kept.keepRandomOrder({a, b});
        // The asset is found by its id, so b at index 1 changes while a at index 0 stays as it
        // was.
        kept.editAsset(b.id, [](const Asset &x) { return x.withIsMissing(true); });
        QVERIFY(kept.randomOrder() && !kept.randomOrder()->at(0).isMissing && kept.randomOrder()->at(1).isMissing);
        kept.keep(QStringLiteral("shown"), loaded);
        // The kept random order is held apart from the keyed results, so both must be checked
        // after clearing.
        kept.clear();
        QVERIFY(!kept.randomOrder() && kept.keys().isEmpty());
    }

    // Whether the engine's pages can back the view: a search never decides (the engine pages it
    // like the filter alone); the order, the chips and the filter do.
    void pagedOrFull()
    {
        // The default order is the one that the paged rows below rely on. Changing the direction
        // or the field alone is enough to need the full list.
        const CenterControlState standard;
        CenterControlState ascending;
        ascending.sortAscending = true;
        CenterControlState byName;
        byName.sortField = SortField::standard(StandardSortField::name);
        const QList<ActiveCenterFilter> none;
        struct Row {
            const char *name;
            QList<ActiveCenterFilter> chips;
            CenterControlState control;
            AssetFilter filter;
            bool reshuffle;
            bool paged;
        };
        // The rows from "ascending" to "reshuffle" each change one thing about the plain library
        // view, so each condition is seen to rule out pages by itself. The chip has the value
        // "false" and still does so: its presence counts, not its value. Of the two folder rows,
        // ids in the first list can be paged while an id in the second cannot.
        const QList<Row> rows{
            {"library", none, standard, AssetFilter::all(), false, true},
            {"type", none, standard, AssetFilter::videos(), false, true},
            {"trash", none, standard, AssetFilter::trash(), false, true},
            {"folder", none, standard, AssetFilter::byFolderId(QStringLiteral("f")), false, true},
            {"tag", none, standard, AssetFilter::byTagId(QStringLiteral("t")), false, true},
            {"expanded folder", none, standard, AssetFilter::byFolders({QStringLiteral("f"), QStringLiteral("g")}, {}, {}), false, true},
            {"folders with all", none, standard, AssetFilter::byFolders({}, {QStringLiteral("f")}, {}), false, false},
            {"ascending", none, ascending, AssetFilter::all(), false, false},
            {"by name", none, byName, AssetFilter::all(), false, false},
            {"a chip", {chip(QStringLiteral("favorite"), QStringLiteral("false"))}, standard, AssetFilter::all(), false, false},
            {"reshuffle", none, standard, AssetFilter::all(), true, false},
            {"random", none, standard, AssetFilter::random(), false, false},
            {"recent", none, standard, AssetFilter::recent(), false, false},
            {"favourites", none, standard, AssetFilter::favorites(), false, false},
        };
        // The rule takes no search argument, so a search text has no way to change the decision.
        for (const Row &r : rows)
            QVERIFY2(AssetGridDataNotifier::canUsePagedAssetGrid(r.chips, r.control, r.filter, r.reshuffle) == r.paged, r.name);
    }

    void pageCapacity()
    {
        struct Row {
            double tileW, tileH, main, cross;
            int pageSize, windowSize;
        };
        // Columns and rows are rounded up, a page is twice the visible tiles, and a window is
        // three pages. The first row gives 20 x 11 = 220 tiles, so 440 and 1320. The second gives
        // 4 x 3 = 12 tiles, and the 24 that follow are raised to 64. The visible count is capped
        // at 240, so a page never exceeds 480.
        const QList<Row> rows{
            {100, 100, 1080, 1920, 440, 1320}, // 20 columns x 11 rows
            {300, 300, 800, 1200, 64, 192},    // 12 visible: the page's floor
            {0, 0, 0, 0, 64, 192},             // nothing laid out yet
            {10, 10, 1000, 1000, 480, 1440},   // far more than 240 tiles
            {100, 100, 1200, 2000, 480, 1440}, // exactly 240 tiles
        };
        for (const Row &r : rows) {
            const AssetGridPageCapacity c = pageCapacityForGrid(r.tileW, r.tileH, r.main, r.cross);
            QCOMPARE(c.pageSize, r.pageSize);
            QCOMPARE(c.windowSize, r.windowSize);
        }
        // This is the size in force before a layout has been measured. It explains the 300 in the
        // first request a grid makes.
        QCOMPARE(AssetGridPageCapacity(), (AssetGridPageCapacity{300, 900}));

        // With a side missing, the ratio counts as 1, so the height equals the tile width of 200.
        QCOMPARE(estimatedMasonryTileHeight({sized(0, 0), sized(0, 10)}, 200.0), 200.0); // unknown sides: square
        // 500 / 100 is a ratio of 5. It is limited to 3, and 3 x 100 gives 300, so a very tall
        // image cannot distort the estimate.
        QCOMPARE(estimatedMasonryTileHeight({sized(100, 500)}, 100.0), 300.0);            // ratio 5 counts as 3
        // Without any ratios the tile is taken as square. This also avoids an average over
        // nothing.
        QCOMPARE(estimatedTileHeightForAspectRatios({}, 120.0), 120.0);

        QList<Asset> window;
        for (int i = 0; i < 1000; ++i)
            window.append(sized(i + 1, 1));
        // The window may hold 900 and has 1000. The excess of 100 is rounded up to a whole page of
        // 300, which leaves 700. The cut is made at the end, so the start stays at 40.
        const AssetGridWindow kept = trimPagedAssetWindow(window, 40, {300, 900});
        QCOMPARE(kept.assets.size(), 700); // whole pages off the end: 100 over means one page
        QCOMPARE(kept.start, 40);
        // Exactly 900 is still within the limit and nothing is cut.
        QCOMPARE(trimPagedAssetWindow(window.mid(0, 900), 0, {300, 900}).assets.size(), 900);
    }

    void capacityReplacementOncePerViewDirectionAndCapacity()
    {
        GridCapacityReplacement guard;
        // The fetch was asked for with 300 while 440 is in force by now. The view is unchanged,
        // more assets remain and nothing else is running, so a replacement is allowed.
        GridCapacityReplacement::Request r{.activeKey = QStringLiteral("view"),
                                           .current = {440, 1320},
                                           .direction = PagedDirection::forward,
                                           .hasMore = true,
                                           .busy = false,
                                           .requested = {300, 900},
                                           .requestKey = QStringLiteral("view")};
        // The answer is the capacity to fetch with now, not the one the fetch was asked for with.
        QCOMPARE(guard.replacementFor(r), std::optional<AssetGridPageCapacity>(AssetGridPageCapacity{440, 1320}));
        // The guard remembers what it granted. A resize that goes back and forth therefore cannot
        // set off an endless chain of refetches.
        QCOMPARE(guard.replacementFor(r), std::nullopt); // the same resize again
        // The direction is part of what is remembered, so loading backwards gets a replacement of
        // its own.
        r.direction = PagedDirection::reverse;
        QVERIFY(guard.replacementFor(r));

        struct Refusal {
            const char *name;
            std::function<void(GridCapacityReplacement::Request &)> apply;
        };
        const QList<Refusal> refusals{
            {"another view", [](auto &q) { q.activeKey = QStringLiteral("other"); }},
            {"same capacity", [](auto &q) { q.requested = q.current; }},
            {"nothing more", [](auto &q) { q.hasMore = false; }},
            {"busy", [](auto &q) { q.busy = true; }},
        };
        // Each row starts with a fresh guard. With a used one, a refusal could come from its
        // memory instead of the condition under test.
        for (const Refusal &f : refusals) {
            GridCapacityReplacement fresh;
            GridCapacityReplacement::Request q = r;
            f.apply(q);
            QVERIFY2(!fresh.replacementFor(q), f.name);
        }
        // The memory starts over past 128 tokens.
        GridCapacityReplacement many;
        // The loop makes 129 requests, 0 to 128. The last one goes past the limit: it is still
        // granted, and the memory is emptied, so the size ends at 0 and not at 1.
        for (int i = 0; i <= 128; ++i) {
            // Both keys change together, because differing keys would be refused as another view.
            r.activeKey = r.requestKey = QString::number(i);
            QVERIFY(many.replacementFor(r));
        }
        QCOMPARE(many.size(), 0);
    }

    void smartFolderAncestry()
    {
        const SmartFolder root = smartFolder(QStringLiteral("root"), std::nullopt);
        const SmartFolder mid = smartFolder(QStringLiteral("mid"), QStringLiteral("root"));
        const SmartFolder leaf = smartFolder(QStringLiteral("leaf"), QStringLiteral("mid"));
        const auto names = [](const QList<SmartFolderQuery> &queries) {
            QStringList out;
            for (const SmartFolderQuery &q : queries)
                out.append(q.rules.first().value);
            return out;
        };
        // The folders are passed leaf first, yet the queries come out from the root down to the
        // folder itself. The order follows the parent links and not the list.
        QCOMPARE(names(AssetGridDataNotifier::buildAncestorQueries(leaf, {leaf, mid, root})),
                 (QStringList{QStringLiteral("root"), QStringLiteral("mid"), QStringLiteral("leaf")}));
        // The folder's own query is included even if the list does not contain it.
        QCOMPARE(names(AssetGridDataNotifier::buildAncestorQueries(leaf, {})), QStringList{QStringLiteral("leaf")});
        // A parent that cannot be found ends the walk, and the folder still works with its own
        // query.
        const SmartFolder orphan = smartFolder(QStringLiteral("orphan"), QStringLiteral("deleted"));
        QCOMPARE(names(AssetGridDataNotifier::buildAncestorQueries(orphan, {root})), QStringList{QStringLiteral("orphan")});
        // The two folders name each other as parent. The walk has to stop when it meets a folder
        // it has already visited, otherwise it would never end. Each query appears once, with the
        // opened folder last.
        const SmartFolder a = smartFolder(QStringLiteral("a"), QStringLiteral("b"));
        const SmartFolder b = smartFolder(QStringLiteral("b"), QStringLiteral("a"));
        QCOMPARE(names(AssetGridDataNotifier::buildAncestorQueries(a, {a, b})), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
    }

    void tagGroupRequest()
    {
        // A custom field is named by its first argument, "size", and not by the second, "Size".
        QCOMPARE(AssetGridDataNotifier::tagGroupSortName(SortField::custom(QStringLiteral("size"), QStringLiteral("Size"))),
                 std::optional<QString>(QStringLiteral("size")));
        // Random has no sort name to pass on, so the result is empty instead of the word "random".
        QCOMPARE(AssetGridDataNotifier::tagGroupSortName(SortField::standard(StandardSortField::random)), std::nullopt);
        QCOMPARE(AssetGridDataNotifier::tagGroupSortName(SortField::standard(StandardSortField::fileSize)),
                 std::optional<QString>(QStringLiteral("fileSize")));

        // Chips that are not about custom properties add no condition. If none is left, the answer
        // is no value at all, not an empty list.
        QCOMPARE(AssetGridDataNotifier::tagGroupConditions({chip(QStringLiteral("shape"), QStringLiteral("Square"))}), std::nullopt);
        // The property id is what follows "custom_" in the chip's type, so this chip yields
        // "rating".
        ActiveCenterFilter rating = chip(QStringLiteral("custom_rating"));
        rating.customFieldType = QStringLiteral("number");
        rating.customCriteria = QVariantMap{{QStringLiteral("min"), 2.0}};
        const auto conditions = AssetGridDataNotifier::tagGroupConditions({rating});
        QVERIFY(conditions && conditions->size() == 1);
        CustomPropertyFilter expected;
        expected.propertyId = QStringLiteral("rating");
        expected.propertyType = QStringLiteral("number");
        expected.min = 2.0;
        QCOMPARE(conditions->first(), expected);

        ActiveCenterFilter wrong = rating;
        // The number type is checked strictly: the integer 2 is not converted to 2.0 but makes the
        // call throw, so callers have to store reals.
        wrong.customCriteria = QVariantMap{{QStringLiteral("min"), 2}}; // an integer where a real belongs
        QVERIFY_THROWS_EXCEPTION(std::exception, AssetGridDataNotifier::tagGroupConditions({wrong}));

        // This chip names no field type, and the condition then falls back to "text".
        ActiveCenterFilter text = chip(QStringLiteral("custom_note"));
        text.customCriteria = QVariantMap{{QStringLiteral("query"), QStringLiteral("red")}};
        const auto textConditions = AssetGridDataNotifier::tagGroupConditions({text});
        QCOMPARE(textConditions->first().propertyType, QStringLiteral("text"));
        QCOMPARE(textConditions->first().query, std::optional<QString>(QStringLiteral("red")));
    }

    void folderAssignmentReload()
    {
        struct Row {
            const char *name;
            bool changesVisibility;
            AssetFilter filter;
            bool chips, search, smartFolder, tagGroup;
            bool reloads;
        };
        // The rows from "visibility" on each switch on one condition over the library view, so
        // each is seen to force a reload alone. Putting an asset into a folder does not change
        // which assets the Images or Random view holds, while the folder and trash views do
        // reload.
        const QList<Row> rows{
            {"images view", false, AssetFilter::images(), false, false, false, false, false},
            {"random view", false, AssetFilter::random(), false, false, false, false, false},
            {"folder view", false, AssetFilter::byFolderId(QStringLiteral("f")), false, false, false, false, true},
            {"trash", false, AssetFilter::trash(), false, false, false, false, true},
            {"visibility", true, AssetFilter::all(), false, false, false, false, true},
            {"chips", false, AssetFilter::all(), true, false, false, false, true},
            {"search", false, AssetFilter::all(), false, true, false, false, true},
            {"smart folder", false, AssetFilter::all(), false, false, true, false, true},
            {"tag group", false, AssetFilter::all(), false, false, false, true, true},
        };
        for (const Row &r : rows)
            QVERIFY2(folderAssignmentNeedsGridReload(r.changesVisibility, r.filter, r.chips, r.search, r.smartFolder, r.tagGroup)
                         == r.reloads,
                     r.name);
    }
};

// Each private slot runs as a test of its own: a failed check ends that slot, and the following
// ones still run.
QTEST_GUILESS_MAIN(AssetGridDataRulesTest)
#include "asset_grid_data_rules_test.moc"
