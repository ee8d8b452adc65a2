// The folder tree's rules without views: sibling order, the flat list of visible rows (search,
// status, hidden locked branches, expansion), the one-time expansion, the state's copy rule,
// the search highlight, the move picker's list and the moves refused before any engine call,
// the recent folders list, the asset drag's text, and the main filters' visibility and light.
#include "logic/folder_tree_logic.h"

#include <QTest>

using namespace FolderTree;

namespace {

// The children come in by value, so parentId is written on this function's own copies. Nested
// calls run innermost first, so each level already carries its parent's id when it is copied into
// the next one. Fields not set here keep the defaults of FolderWithCount.
FolderWithCount node(const QString &id, const QString &name, QList<FolderWithCount> children = {}, qint64 count = 0,
                     const QString &status = QStringLiteral("active"))
{
    FolderWithCount f;
    f.id = id;
    f.name = name;
    f.assetCount = count;
    f.status = status;
    for (FolderWithCount &c : children)
        c.parentId = id;
    // Assigned only after the loop: a list stored earlier would hold children without their
    // parentId.
    f.children = children;
    return f;
}

// Reads the given level only and does not descend into children, which is enough to check a
// sibling order.
QStringList names(const QList<FolderWithCount> &list)
{
    QStringList out;
    for (const auto &f : list)
        out << f.name;
    return out;
}

// Depth becomes leading dots, so a folder Alps at depth 2 reads "..Alps", and one string list
// comparison checks order and nesting together.
QStringList rows(const QList<Item> &items)
{
    QStringList out;
    for (const auto &i : items)
        out << QString(i.depth, QLatin1Char('.')) + i.folder.name;
    return out;
}

// Photos (review) > Trips > Alps (archived) > Zermatt ; Vault (locked) > Inner (unlocked id) ; work
QList<FolderWithCount> fixture()
{
    // Built from the innermost folder outwards, because node() stores copies: a change to zermatt
    // after alps is made would not reach the forest.
    FolderWithCount zermatt = node("z", "Zermatt");
    FolderWithCount alps = node("a", "Alps", {zermatt}, 0, "archived");
    FolderWithCount trips = node("t", "Trips", {alps});
    FolderWithCount photos = node("p", "Photos", {trips}, 0, "review");
    FolderWithCount inner = node("i", "Inner");
    FolderWithCount vault = node("v", "Vault", {inner});
    // Must be set before the return list copies vault. Only Vault carries the lock; Inner's own
    // flag is left alone, so hiding Inner has to follow from its parent.
    vault.isLocked = true;
    return {photos, vault, node("w", "work")};
}

} // namespace

// The slots share no members; each builds its own data, so they can run alone or in any order. Qt
// Test runs the private slots as tests, which is why the helpers stay outside the class.
class FolderTreeLogicTest : public QObject {
    Q_OBJECT

private slots:
    void siblingsSortByTheirKey()
    {
        FolderWithCount zeta = node("1", "Zeta", {}, 5), alpha = node("2", "alpha", {}, 5), beta = node("3", "Beta", {}, 9);
        zeta.createdAt = 30;
        alpha.createdAt = 10;
        beta.createdAt = 20;
        // alpha stands before Zeta on purpose: both count 5, so either count order must leave them
        // that way round. A descending sort made by reversing the ascending one would give Beta,
        // Zeta, alpha and fail.
        const QList<FolderWithCount> list{alpha, zeta, beta};
        struct Row {
            const char *key;
            QStringList expected;
        };
        // The dates 30, 20 and 10 give Zeta, Beta, alpha for the newest first. The last key is not
        // a known one and must fall back to the ascending name order.
        const Row table[] = {
            {"sort_alpha_asc", {"Beta", "Zeta", "alpha"}}, // capitals first: Z before a
            {"sort_alpha_desc", {"alpha", "Zeta", "Beta"}},
            {"sort_count_desc", {"Beta", "alpha", "Zeta"}}, // equal counts keep their order
            {"sort_count_asc", {"alpha", "Zeta", "Beta"}},
            {"sort_date_desc", {"Zeta", "Beta", "alpha"}},
            {"sort_mystery", {"Beta", "Zeta", "alpha"}},
        };
        for (const Row &row : table)
            QCOMPARE(names(sortFolders(list, QString::fromLatin1(row.key))), row.expected);
    }

    void theFlatListFollowsSearchStatusAndLocks()
    {
        struct Row {
            const char *name;
            QStringList expanded;
            QString query;
            QString status;
            bool hideLocked;
            QSet<QString> unlocked;
            QStringList expected;
        };
        // The rows separate matching from expansion. "TRI" matches Trips whatever the case, and
        // Zermatt shows only because "t" and "a" are both expanded. With "review" Photos matches,
        // so its expanded child Trips shows although its own status is active, while Vault and
        // work drop out. In the hidden row "i" is unlocked, but its parent "v" is not, so Inner
        // goes too.
        const Row table[] = {
            {"nothing expanded", {}, "", "all", false, {}, {"Photos", "Vault", "work"}},
            {"expanded two levels", {"p", "t"}, "", "all", false, {}, {"Photos", ".Trips", "..Alps", "Vault", "work"}},
            // A deep match opens its ancestors; what was not expanded below it stays closed.
            {"deep match", {}, "zer", "all", false, {}, {"Photos", ".Trips", "..Alps", "...Zermatt"}},
            {"match keeps what the user opened below it", {"t", "a"}, "TRI", "all", false, {}, {"Photos", ".Trips", "..Alps", "...Zermatt"}},
            {"no match", {}, "nothing", "all", false, {}, {}},
            // A status held only below opens the way to it.
            {"status descendant", {}, "", "archived", false, {}, {"Photos", ".Trips", "..Alps"}},
            {"status of a root shows its expanded subtree", {"p"}, "", "review", false, {}, {"Photos", ".Trips"}},
            // A locked branch hides with everything in it, an unlocked child too.
            {"hidden locked subtree", {"v"}, "", "all", true, {"i"}, {"Photos", "work"}},
            {"unlocked shows", {"v"}, "", "all", true, {"v"}, {"Photos", "Vault", ".Inner", "work"}},
            {"shown while not hidden", {"v"}, "", "all", false, {}, {"Photos", "Vault", ".Inner", "work"}},
        };
        for (const Row &row : table) {
            // Fresh options for each row, so no setting carries over from the row before.
            FlattenOptions o;
            o.expanded = row.expanded;
            o.searchQuery = row.query;
            o.lifecycleFilter = row.status;
            o.hideLockedFolders = row.hideLocked;
            o.unlockedIds = row.unlocked;
            // The row's name is the failure message, since the comparison alone would not tell
            // which case broke.
            QVERIFY2(rows(flatten(fixture(), o)) == row.expected, row.name);
        }
    }

    void rowsCarryTheirLinesAndPlace()
    {
        FolderWithCount a = node("a", "A", {node("a1", "A1"), node("a2", "A2", {node("a21", "A21")})});
        // Only A gets a colour, so the colour list checked below must tell a coloured ancestor
        // from one without.
        a.color = 0xFF112233;
        FlattenOptions o;
        o.expanded = {"a", "a2"};
        const QList<Item> items = flatten({a, node("b", "B")}, o);
        // Checked first because the lines below index into items: a failed comparison ends the
        // test before an index could run past the end.
        QCOMPARE(rows(items), (QStringList{"A", ".A1", ".A2", "..A21", "B"}));
        QCOMPARE(items[0].isLast, false);
        QCOMPARE(items[0].hasChildren, true);
        QCOMPARE(items[0].isExpanded, true);
        QCOMPARE(items[0].folder.children.size(), 0); // rows carry no subtree
        QCOMPARE(items[1].isLast, false);
        QCOMPARE(items[2].isLast, true);
        // One entry for each ancestor, outermost first. A has B below it, so its line goes on
        // (true); A2 is the last child of A, so its line ends (false). The colours on the next
        // line use the same positions.
        QCOMPARE(items[3].ancestorLines, (QList<bool>{true, false}));
        QCOMPARE(items[3].ancestorColors, (QList<std::optional<qint64>>{0xFF112233, std::nullopt}));
        // Roots count as siblings of one another, so the last root is marked as last too.
        QCOMPARE(items[4].isLast, true);
    }

    // The sidebar keeps one prepared forest across keystrokes and expansions: each answer must
    // follow the options of its own call, not those it answered before.
    void aPreparedForestFollowsEachCallsOptions()
    {
        // Kept in a named variable for the whole test: isFor() is asked about this very list, and
        // the prepared nodes refer to their folders by pointer.
        const QList<FolderWithCount> forest = fixture();
        const PreparedForest prepared(forest, kSortAlphaAsc);
        QVERIFY(prepared.isFor(forest, kSortAlphaAsc));
        QVERIFY(!prepared.isFor(forest, QStringLiteral("sort_alpha_desc")));
        QVERIFY(!prepared.isFor(fixture(), kSortAlphaAsc)); // an equal list made again is laid out again
        // A flat row holds only an index into prepared.nodes(), where depth and folder are found,
        // so rows mean something only together with the forest they were made from.
        auto shown = [&](const QStringList &expanded, const QString &query) {
            FlattenOptions o;
            o.expanded = expanded;
            o.searchQuery = query;
            QStringList out;
            for (const FlatRow &row : flattenRows(prepared, o))
                out << QString(prepared.nodes().at(row.node).depth, QLatin1Char('.')) + prepared.nodes().at(row.node).folder->name;
            return out;
        };
        const QStringList open{"p", "t"};
        QCOMPARE(shown(open, ""), (QStringList{"Photos", ".Trips", "..Alps", "Vault", "work"}));
        // Alps matches and brings its ancestors. Zermatt stays out, because "a" is not expanded
        // and it does not match itself.
        QCOMPARE(shown(open, "alp"), (QStringList{"Photos", ".Trips", "..Alps"}));
        // Vault and work must come back after the narrowed answer, and Photos must close, since
        // "p" is no longer in the options.
        QCOMPARE(shown({"v"}, ""), (QStringList{"Photos", "Vault", ".Inner", "work"}));
        QCOMPARE(shown(open, "zer"), (QStringList{"Photos", ".Trips", "..Alps", "...Zermatt"}));
        // The search before this opened the way down to Zermatt; none of that may remain once the
        // options expand nothing.
        QCOMPARE(shown({}, ""), (QStringList{"Photos", "Vault", "work"}));
    }

    void theInitialExpansionOpensLevels()
    {
        const QList<FolderWithCount> forest = fixture();
        QCOMPARE(initialExpansion(forest, 0), QStringList());
        QCOMPARE(initialExpansion(forest, 1), (QStringList{"p", "v", "w"}));
        // Three levels cover depths 0 to 2, parents before children. Zermatt at depth 3 is left
        // out, while the childless Inner and work are listed like the others.
        QCOMPARE(initialExpansion(forest, 3), (QStringList{"p", "t", "a", "v", "i", "w"}));
        // An absent id is added at the end and a present one is removed; the rest keep their
        // order.
        QCOMPARE(toggled({"x"}, "y"), (QStringList{"x", "y"}));
        QCOMPARE(toggled({"x", "y"}, "x"), QStringList{"y"});
    }

    // A copy keeps every field it is not given, but the rename field and the error go.
    void aCopyEndsTheRenameAndTheError()
    {
        State s;
        s.editingFolderId = QStringLiteral("f");
        s.error = QStringLiteral("boom");
        s.searchQuery = QStringLiteral("q");
        s.sortKey = QStringLiteral("sort_count_asc");
        // A change starts with nothing set, so only isLoading is given here and the search text
        // and sort key must come from s.
        State::Change change;
        change.isLoading = true;
        const State next = s.copyWith(change);
        QCOMPARE(next.editingFolderId, std::nullopt);
        QCOMPARE(next.error, std::nullopt);
        QCOMPARE(next.searchQuery, QStringLiteral("q"));
        QCOMPARE(next.sortKey, QStringLiteral("sort_count_asc"));
        QVERIFY(next.isLoading);
        State::Change keep;
        // A caller that wants a rename to stay open has to pass the id with each change; the given
        // "g" wins over the "f" held in s.
        keep.editingFolderId = QStringLiteral("g");
        QCOMPARE(s.copyWith(keep).editingFolderId, QStringLiteral("g"));
        for (const char *key : {"all", "active", "review", "archived"})
            QCOMPARE(normalizedLifecycle(QString::fromLatin1(key)), QString::fromLatin1(key));
        QCOMPARE(normalizedLifecycle(QStringLiteral("deleted")), QStringLiteral("all"));
    }

    void theSearchHighlightsEveryOccurrence()
    {
        QCOMPARE(highlightRuns("Abab", "AB"), (QList<Run>{{"Ab", true}, {"ab", true}}));
        // The runs joined together give the name back with its own capitals, the query's case
        // being ignored. Matches that touch, as in "Abab" above, stay separate runs.
        QCOMPARE(highlightRuns("xAbyab", "ab"), (QList<Run>{{"x", false}, {"Ab", true}, {"y", false}, {"ab", true}}));
        QCOMPARE(highlightRuns("aaa", "aa"), (QList<Run>{{"aa", true}, {"a", false}})); // no overlap
        QCOMPARE(highlightRuns("Name", ""), (QList<Run>{{"Name", false}}));
        QCOMPARE(highlightRuns("Name", "zz"), (QList<Run>{{"Name", false}}));
        // The pieces are the name's own letters, drawn as plain text: a name is never markup.
        QCOMPARE(highlightRuns("<b>x</b>", "x"), (QList<Run>{{"<b>", false}, {"x", true}, {"</b>", false}}));
    }

    void theMovePickerListsEveryOtherFolder()
    {
        const QList<FolderWithCount> forest = fixture();
        // Writes depth before id, so "2a" is Alps at depth 2.
        auto ids = [](const QList<Destination> &list) {
            QStringList out;
            for (const auto &d : list)
                out << QString::number(d.depth) + d.id;
            return out;
        };
        // The moved folder goes; its children stay, at their depth.
        QCOMPARE(ids(moveDestinations(forest, "t", "")), (QStringList{"0p", "2a", "3z", "0v", "1i", "0w"}));
        // Only Alps contains "al". Unlike the tree's search, the picker does not add the ancestors
        // of a match.
        QCOMPARE(ids(moveDestinations(forest, "t", "al")), (QStringList{"2a"}));
        QCOMPARE(ids(moveDestinations({node("only", "Only")}, "only", "")), QStringList());
        // Refused before the engine: unknown folder, itself, below itself.
        QCOMPARE(checkMove(forest, "gone", std::nullopt), MoveRefusal::folderNotLoaded);
        QCOMPARE(checkMove(forest, "t", QStringLiteral("t")), MoveRefusal::intoItself);
        // Zermatt is on the picker's list above, yet the move is refused: being listed does not
        // make a destination valid, so checkMove has to run as well.
        QCOMPARE(checkMove(forest, "t", QStringLiteral("z")), MoveRefusal::intoItself);
        // No value means no refusal. Photos already is the parent of Trips, and that move is still
        // accepted.
        QCOMPARE(checkMove(forest, "t", QStringLiteral("p")), std::nullopt);
        QCOMPARE(checkMove(forest, "t", std::nullopt), std::nullopt);
    }

    void recentFoldersMoveToTheFrontAndResolveTheirPaths()
    {
        QCOMPARE(withRecentFolder({"a", "b", "c"}, "c"), (QStringList{"c", "a", "b"}));
        // The list holds eight ids: recording a ninth puts it in front and pushes the oldest, "8",
        // off the end.
        QCOMPARE(withRecentFolder({"1", "2", "3", "4", "5", "6", "7", "8"}, "9"), (QStringList{"9", "1", "2", "3", "4", "5", "6", "7"}));
        // A stored list with duplicates loses only the first occurrence of the recorded id.
        QCOMPARE(withRecentFolder({"a", "b", "a"}, "a"), (QStringList{"a", "b", "a"}));
        QCOMPARE(decodeRecentFolderIds(R"(["x","y","x"])"), (QStringList{"x", "y", "x"}));
        // Stored text that is not a JSON array reads as no recent folders instead of failing.
        for (const char *bad : {"", "not json", "{\"a\":1}", "42"})
            QCOMPARE(decodeRecentFolderIds(QString::fromLatin1(bad)), QStringList());
        QCOMPARE(decodeRecentFolderIds(encodeRecentFolderIds({"a", "b"})), (QStringList{"a", "b"}));
        // An id the forest does not hold is skipped without leaving a gap, so "w" lands at index
        // 1.
        const QList<RecentFolder> resolved = resolveRecentFolders(fixture(), {"a", "gone", "w"});
        QCOMPARE(resolved.size(), 2);
        QCOMPARE(resolved[0].folder.name, QStringLiteral("Alps"));
        // The path names the ancestors only, outermost first, without the folder itself; a root
        // therefore has none.
        QCOMPARE(resolved[0].path, QStringLiteral("Photos > Trips"));
        QCOMPARE(resolved[1].path, QString());
    }

    void anAssetDragCarriesItsIds()
    {
        // Empty pieces between commas are dropped, so two ids come out of three pieces.
        QCOMPARE(parseAssetIdsText("asset_ids:a,,b"), (QStringList{"a", "b"}));
        QCOMPARE(parseAssetIdsText("asset_ids: a"), (QStringList{" a"})); // not trimmed
        // A prefix with no ids and text from some other drag give the same empty list, so a caller
        // needs just one check.
        for (const char *none : {"asset_ids:", "asset_ids:,,", "file:///tmp/x.png", ""})
            QCOMPARE(parseAssetIdsText(QString::fromLatin1(none)), QStringList());
        QCOMPARE(parseAssetIdsText(assetIdsText({"x", "y"})), (QStringList{"x", "y"}));
    }

    void mainFiltersShowByTheirSettings()
    {
        LibraryPanelSettingsState off;
        // Member pointers let one loop clear all six flags on the same object.
        for (bool LibraryPanelSettingsState::*flag :
             {&LibraryPanelSettingsState::showUncategorizedFilter, &LibraryPanelSettingsState::showUntaggedFilter,
              &LibraryPanelSettingsState::showRecentFilter, &LibraryPanelSettingsState::showFavoritesFilter,
              &LibraryPanelSettingsState::showImagesFilter, &LibraryPanelSettingsState::showRandomFilter})
            off.*flag = false;
        const LibraryPanelSettingsState on;
        QVERIFY(!MainFilters::isVisible(AssetFilter::random(), on)); // never
        QVERIFY(!MainFilters::isVisible(AssetFilter::recent(), off));
        QVERIFY(!MainFilters::isVisible(AssetFilter::recentlyUsed(), off)); // the same key
        QVERIFY(!MainFilters::isVisible(AssetFilter::images(), off));
        // None of the six cleared flags governs videos, trash, all or all tags, so these stay
        // visible.
        QVERIFY(MainFilters::isVisible(AssetFilter::videos(), off));
        QVERIFY(MainFilters::isVisible(AssetFilter::trash(), off));
        QVERIFY(MainFilters::isVisible(AssetFilter::all(), off));
        QVERIFY(MainFilters::isVisible(AssetFilter::allTags(), off));
        QVERIFY(!MainFilters::showsCount(AssetFilter::recent()));
        QVERIFY(MainFilters::showsCount(AssetFilter::trash()));
        // Lit by equal value, never under a tag group view.
        QVERIFY(MainFilters::isSelected(AssetFilter::byFileType("pdf"), AssetFilter::byFileType("pdf"), false));
        QVERIFY(!MainFilters::isSelected(AssetFilter::byFileType("pdf"), AssetFilter::byFileType("png"), false));
        // The filters are equal, but the last argument says a tag group view is open, and that
        // wins.
        QVERIFY(!MainFilters::isSelected(AssetFilter::all(), AssetFilter::all(), true));
        QCOMPARE(MainFilters::glyphName("3d_rotation"), QStringLiteral("3d_rotation"));
        // A name without a glyph here falls back to the help icon instead of being passed through.
        QCOMPARE(MainFilters::glyphName("photo_library"), QStringLiteral("help_outline"));
    }
};

// Runs without creating an application object, so tests added here cannot rely on one or on its
// event loop.
QTEST_APPLESS_MAIN(FolderTreeLogicTest)
#include "folder_tree_logic_test.moc"
