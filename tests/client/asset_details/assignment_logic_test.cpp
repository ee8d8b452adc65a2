// The rules of tag and folder assignment: placements, the stable search order, the selection
// test and pick, Enter, the popup's rows and section keys, the folder tree's flattening, the
// move, the chips of one asset or a selection, and the view mode.
#include "features/asset_details/logic/assignment_logic.h"

#include <QTest>

using namespace assignment;

namespace {

// The groups decide which popup sections list the tag, and the count is what the mostly used list
// ranks by.
Tag tag(const QString &id, const QString &name, QStringList groups = {}, int count = 0)
{
    Tag t;
    t.id = id;
    t.name = name;
    t.groupIds = std::move(groups);
    t.assetCount = count;
    return t;
}

Folder folder(const QString &id, const QString &name, QList<Folder> children = {})
{
    Folder f;
    f.id = id;
    f.name = name;
    f.children = std::move(children);
    return f;
}

// Files the tags under group keys; the same tag may stand under several keys, which tagChips needs
// for its repeated chip.
Asset assetWith(const QString &id, QList<std::pair<QString, QList<Tag>>> groups, QList<Folder> folders = {})
{
    Asset a;
    a.id = id;
    for (auto &[key, tags] : groups)
        a.groupedTags.insert(key, tags);
    a.folders = std::move(folders);
    return a;
}

QStringList names(const QList<Tag> &tags)
{
    QStringList out;
    for (const Tag &t : tags)
        out << t.name;
    return out;
}

// Each row as "kind:key:title[:names]" for a compact comparison.
QStringList describe(const QList<TagPopupRow> &rows)
{
    // Indexed by the row's kind, so these names must keep the order of the enum's values. A kind
    // inserted in the middle would shift the later labels and fail the comparisons.
    static const char *kinds[] = {"heading", "section", "chips", "tile", "create", "emptySearch", "empty"};
    QStringList out;
    for (const auto &r : rows) {
        QString s = QString::fromLatin1(kinds[r.kind]) + QLatin1Char(':') + r.key + QLatin1Char(':') + r.title;
        // Rows without tags end at the title, so a heading reads "heading:g1:People" and the popup
        // with nothing to show reads "empty::", with both key and title blank.
        if (!r.tags.isEmpty())
            s += QLatin1Char(':') + names(r.tags).join(QLatin1Char(','));
        out << s;
    }
    return out;
}

// Filled by position, so the order of the fields matters. The expected rows below repeat these
// words, and "Group" is the heading used for a group id that is not in the list.
const TagPopupTexts kTexts{QStringLiteral("Recently Used"), QStringLiteral("Mostly Used"), QStringLiteral("Starred Tags"),
                           QStringLiteral("Uncategorized"), QStringLiteral("Group")};

} // namespace

// Qt Test runs a slot once for each row of the slot named the same with _data added, and once if
// there is none. The slots build their own inputs and share only the constants above, so they can
// run alone or in any order.
class AssignmentLogicTest : public QObject {
    Q_OBJECT

private slots:
    // The alignment column has a different meaning for each popup: an alignment value for the tag
    // popup, unused for the folder popup, and the number of entries for the menu.
    void placements_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QPointF>("anchor");
        QTest::addColumn<QSizeF>("window");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QPointF>("expected");
        const QSizeF big(1200, 900);
        // Left alignment puts x 350 before the anchor (600 - 350 = 250) and y 30 below it.
        // Centering moves x back by 170, which fits a popup 340 wide standing 10 clear of the
        // anchor.
        QTest::newRow("tag left") << "tag" << QPointF(600, 100) << big << int(TagPopupAlignment::left) << QPointF(250, 130);
        QTest::newRow("tag left near right edge keeps x") << "tag" << QPointF(1180, 100) << big << int(TagPopupAlignment::left) << QPointF(830, 130);
        // Held inside the window: 1200 - 340 - 10 = 850, so the popup keeps a margin of 10 at the
        // right edge.
        QTest::newRow("tag right near right edge") << "tag" << QPointF(1180, 100) << big << int(TagPopupAlignment::right) << QPointF(850, 130);
        QTest::newRow("tag center") << "tag" << QPointF(600, 100) << big << int(TagPopupAlignment::center) << QPointF(430, 130);
        QTest::newRow("tag left at left edge") << "tag" << QPointF(100, 100) << big << int(TagPopupAlignment::left) << QPointF(10, 130);
        QTest::newRow("tag near the bottom") << "tag" << QPointF(600, 800) << big << int(TagPopupAlignment::left) << QPointF(250, 370);
        // With too little room on both axes the top left corner wins: the position stops at the
        // margin of 10 and does not go negative.
        QTest::newRow("tag window smaller than popup") << "tag" << QPointF(200, 200) << QSizeF(300, 400) << int(TagPopupAlignment::left) << QPointF(10, 10);
        QTest::newRow("folder below") << "folder" << QPointF(600, 100) << big << 0 << QPointF(440, 130);
        // The folder popup is centred 160 back from the anchor, so 1150 would give 990; it is held
        // at 1200 - 320 - 8 = 872 instead. Its margin is 8, not the tag popup's 10.
        QTest::newRow("folder right edge") << "folder" << QPointF(1150, 100) << big << 0 << QPointF(872, 130);
        QTest::newRow("folder above near bottom") << "folder" << QPointF(600, 700) << big << 0 << QPointF(440, 242);
        QTest::newRow("folder window smaller than panel") << "folder" << QPointF(100, 200) << QSizeF(300, 400) << 0 << QPointF(8, 8);
        // The menu opens at the anchor itself and moves only as far as it must: here up by 40, and
        // in the next row left by 178, with the other coordinate unchanged.
        QTest::newRow("menu 3 entries 100 above bottom") << "menu" << QPointF(300, 800) << big << 3 << QPointF(300, 760);
        QTest::newRow("menu 50 from right edge") << "menu" << QPointF(1150, 100) << big << 3 << QPointF(972, 100);
    }
    void placements()
    {
        QFETCH(QString, what);
        QFETCH(QPointF, anchor);
        QFETCH(QSizeF, window);
        QFETCH(int, alignment);
        QFETCH(QPointF, expected);
        const QPointF at = what == "tag"      ? placeTagPopup(anchor, window, TagPopupAlignment(alignment))
                           : what == "folder" ? placeFolderPopup(anchor, window)
                                              : placeGlassMenu(anchor, window, alignment);
        QCOMPARE(at, expected);
    }

    // A query keeps the order its results first came in; a new query starts its own.
    void searchOrderStaysPutForOneQuery()
    {
        // One object serves all four calls and remembers the order between them, so the calls
        // below must stay in this sequence.
        StableSearchOrder order;
        const Tag a = tag("a", "cat"), b = tag("b", "catalog"), c = tag("c", "scatter");
        QCOMPARE(names(order.apply("cat", {a, b})), (QStringList{"cat", "catalog"}));
        // The input comes reversed, yet the two known tags keep their places and only the newcomer
        // goes to the end.
        QCOMPARE(names(order.apply("cat", {c, b, a})), (QStringList{"cat", "catalog", "scatter"}));
        // A tag missing from the new results drops out without disturbing the order of the rest.
        QCOMPARE(names(order.apply("cat", {c, a})), (QStringList{"cat", "scatter"}));
        // The same input as the call before gives the opposite order, because the changed query
        // discards what was remembered.
        QCOMPARE(names(order.apply("ca", {c, a})), (QStringList{"scatter", "cat"}));
    }

    // Red is on both assets, blue only on the second and green on neither, which gives the three
    // batch cases.
    void selectionAndPick_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("tagId");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<int>("kind");
        QTest::newRow("single, on the asset") << "single" << "red" << true << int(PickKind::removeFromAsset);
        QTest::newRow("single, not on the asset") << "single" << "blue" << false << int(PickKind::addToAsset);
        QTest::newRow("no asset") << "none" << "red" << false << int(PickKind::nothing);
        QTest::newRow("batch, on all") << "batch" << "red" << true << int(PickKind::removeFromAll);
        // A tag on part of the selection counts as selected, yet picking it adds it to the rest.
        // So the selected state alone does not tell what a pick will do.
        QTest::newRow("batch, on some") << "batch" << "blue" << true << int(PickKind::addToAll);
        QTest::newRow("batch, on none") << "batch" << "green" << false << int(PickKind::addToAll);
    }
    void selectionAndPick()
    {
        QFETCH(QString, mode);
        QFETCH(QString, tagId);
        QFETCH(bool, selected);
        QFETCH(int, kind);
        const Tag red = tag("red", "Red"), blue = tag("blue", "Blue");
        const Asset one = assetWith("1", {{"General", {red}}});
        const Asset two = assetWith("2", {{"General", {red, blue}}});
        const auto batch = BatchSelectionState::fromAssets({"1", "2"}, {one, two});
        // Left with neither asset nor batch for the "none" mode, where a pick must do nothing.
        PickTarget target;
        if (mode == "single")
            target.asset = one;
        if (mode == "batch")
            target.batch = &batch;
        // The name is set to the id, "red" and not "Red", so the match with the asset's tag cannot
        // rest on equal names.
        const Tag t = tag(tagId, tagId);
        QCOMPARE(tagSelected(t, target), selected);
        QCOMPARE(int(pickKind(t, target)), kind);
    }

    // After a batch pick the presence moves on, so a second pick of a tag just added to all
    // removes it instead of adding again.
    void batchPresenceFollowsEachPick()
    {
        const Tag blue = tag("blue", "Blue");
        auto batch = BatchSelectionState::fromAssets({"1", "2"}, {assetWith("1", {{"General", {blue}}}), assetWith("2", {})});
        // The target points at the batch and does not copy it, so the picks applied below show up
        // in the next pickKind without building a new target.
        PickTarget target{std::nullopt, &batch};
        QCOMPARE(batch.presenceOf("blue"), TagPresence::some);
        const PickKind first = pickKind(blue, target);
        QCOMPARE(first, PickKind::addToAll);
        applyBatchPick(batch, blue, first);
        QCOMPARE(pickKind(blue, target), PickKind::removeFromAll);
        applyBatchPick(batch, blue, PickKind::removeFromAll);
        QVERIFY(!tagSelected(blue, target));
        QCOMPARE(batch.anchorAssetId(), QString("1"));
        // The anchor is the first selected id, even when none of the selected assets has been
        // supplied.
        QCOMPARE(BatchSelectionState::fromAssets({"x", "y"}, {}).anchorAssetId(), QString("x"));
    }

    // The open group is used only when the flag is set and a group is given; both other cases fall
    // back to "General".
    void groupKey()
    {
        QCOMPARE(pickGroupKey(true, QString("people")), QString("people"));
        QCOMPARE(pickGroupKey(false, QString("people")), QString("General"));
        QCOMPARE(pickGroupKey(true, std::nullopt), QString("General"));
    }

    // The expected text joins the action and the name it acts on; "nothing:" has no name after the
    // colon.
    void enterAndArrows_data()
    {
        QTest::addColumn<QStringList>("visible");
        QTest::addColumn<int>("highlight");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("highlighted tag") << QStringList{"Sky", "Skyline"} << 1 << "sk" << "pick:Skyline";
        // The highlight decides, not the typed text: "sky" equals the first row's name apart from
        // case, but the highlighted Skyline is picked.
        QTest::newRow("highlighted row over a listed tag named like the text") << QStringList{"Sky", "Skyline"} << 1 << "sky" << "pick:Skyline";
        QTest::newRow("highlighted row over the same name in another case") << QStringList{"Skyline", "Sky"} << 0 << "SKY" << "pick:Skyline";
        QTest::newRow("no result creates") << QStringList{} << 0 << "Sunset" << "create:Sunset";
        // The text is compared without its outer spaces and without regard to case, so " portrait
        // " finds the existing Portrait and no second tag is created.
        QTest::newRow("no result but a known tag of that name") << QStringList{} << 0 << " portrait " << "pick:Portrait";
        QTest::newRow("blank text does nothing") << QStringList{} << 0 << "   " << "nothing:";
        // With results listed, a highlight beyond them does nothing; it does not fall through to
        // creating "s".
        QTest::newRow("highlight out of range") << QStringList{"Sky"} << 3 << "s" << "nothing:";
    }
    void enterAndArrows()
    {
        QFETCH(QStringList, visible);
        QFETCH(int, highlight);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QList<Tag> tags;
        for (const QString &n : visible)
            tags << tag(n.toLower(), n);
        // Portrait is known but not among the visible rows, so a match on it can come only from
        // the last argument.
        const auto action = submitAction(tags, highlight, text, {tag("p", "Portrait")});
        const QString got = action.kind == SubmitAction::pick     ? "pick:" + action.tag.name
                            : action.kind == SubmitAction::create ? "create:" + action.name
                                                                  : QString("nothing:");
        QCOMPARE(got, expected);
    }
    void arrowsClamp()
    {
        QCOMPARE(moveHighlight(0, -1, 3), 0);
        QCOMPARE(moveHighlight(1, 1, 3), 2);
        QCOMPARE(moveHighlight(2, 1, 3), 2);
        // An empty list yields 0, so the result is not a valid row index in that case and callers
        // must still check the list.
        QCOMPARE(moveHighlight(0, 1, 0), 0);
    }

    // The tags column holds names that the test looks up in its table of known tags; the expected
    // rows are in the form describe writes.
    void popupRows_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("group");
        QTest::addColumn<bool>("grid");
        QTest::addColumn<bool>("sectioned");
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QStringList>("expected");
        const QStringList all{"Alice", "Sky", "Bob"};
        QTest::newRow("search, no result") << "zzz" << "" << true << false << QStringList{} << QStringList{"emptySearch::zzz"};
        QTest::newRow("search, a tag named like it in another case")
            << "sky" << "" << true << false << QStringList{"Sky"} << QStringList{"section:uncategorized:Uncategorized (1)", "chips:uncategorized::Sky"};
        // The number in brackets counts the tags listed, not their assets: Friends holds Alice and
        // Bob, so 2. Friends also comes before People although the input lists People first. The
        // create row appears because no result is named "a".
        QTest::newRow("search, a tag in two groups shows in both")
            << "a" << "" << true << false << QStringList{"Alice", "Bob"}
            << QStringList{"create::a", "section:g2:Friends (2)", "chips:g2::Alice,Bob", "section:g1:People (1)",
                           "chips:g1::Alice"};
        // Pre-built sections take the place of grouping by the tags' own groups, so no Friends or
        // People section follows. Their keys are the section name behind "pregroup_".
        QTest::newRow("all tags, pre-built sections")
            << "" << "" << true << true << all
            << QStringList{"section:recent:Recently Used", "chips:recent::Sky", "section:mostly-used:Mostly Used", "chips:mostly-used::Bob",
                           "section:starred:Starred Tags", "chips:starred::Alice", "section:pregroup_⭐ Starred Tags:⭐ Starred Tags",
                           "chips:pregroup_⭐ Starred Tags::Alice"};
        // The list form yields tile rows where the grid yields chips. The group's own tags follow
        // without a section header, and the recent and mostly used sections are left out.
        QTest::newRow("group view in list form")
            << "" << "g1" << false << false << QStringList{"Alice"}
            << QStringList{"heading:g1:People", "section:starred_g1:Starred Tags", "tile:starred_g1::Alice", "tile:group_g1::Alice"};
        // The id stays as the row's key while the title falls back to the general word for a
        // group.
        QTest::newRow("unknown group") << "" << "gone" << true << false << QStringList{} << QStringList{"heading:gone:Group"};
        QTest::newRow("uncategorized view has no recent or starred")
            << "" << kUncategorizedGroup << true << false << QStringList{"Sky"}
            << QStringList{"section:uncategorized:Uncategorized (1)", "chips:uncategorized::Sky"};
    }
    void popupRows()
    {
        QFETCH(QString, query);
        QFETCH(QString, group);
        QFETCH(bool, grid);
        QFETCH(bool, sectioned);
        QFETCH(QStringList, tags);
        QFETCH(QStringList, expected);
        // The names must match those in the data rows, since a lookup that fails gives a default
        // tag and no error.
        const QHash<QString, Tag> known{{"Alice", tag("alice", "Alice", {"g1", "g2"}, 3)},
                                        {"Sky", tag("sky", "Sky", {}, 1)},
                                        {"Bob", tag("bob", "Bob", {"g2"}, 9)}};
        TagPopupInput in;
        for (const QString &n : tags)
            in.tags << known.value(n);
        // These three lists are filled for all data rows, so an expectation without such a section
        // proves that the view hides it, as the searches do.
        in.recentTags = {known.value("Sky")};
        in.mostlyUsedTags = {known.value("Bob")};
        in.starredTags = {known.value("Alice")};
        if (sectioned)
            in.sectionedTags = QList<std::pair<QString, QList<Tag>>>{{QStringLiteral("⭐ Starred Tags"), {known.value("Alice")}}};
        TagGroup people, friends;
        people.id = "g1";
        people.name = "People";
        friends.id = "g2";
        friends.name = "Friends";
        in.groups = {people, friends};
        in.searchQuery = query;
        in.gridView = grid;
        // An empty column leaves the group unset, which means the view of all tags; an empty id
        // would be a different input.
        if (!group.isEmpty())
            in.selectedGroupId = group;
        QCOMPARE(describe(tagPopupRows(in, kTexts)), expected);
    }
    // The shared sections keep their fixed keys and show their titles in the window's language.
    void sharedSectionsShowTheirTitlesInTheWindowsLanguage()
    {
        TagPopupInput in;
        in.tags = {tag("a", "A")};
        in.sectionedTags = QList<std::pair<QString, QList<Tag>>>{{QStringLiteral("📂 Uncategorized"), in.tags}};
        TagPopupTexts french = kTexts;
        // Maps the fixed name to the shown title. A name without an entry is shown as it is, which
        // the pre-built section in popupRows relies on.
        french.sectionTitles = {{QStringLiteral("📂 Uncategorized"), QStringLiteral("📂 Non catégorisés")}};
        QCOMPARE(describe(tagPopupRows(in, french)),
                 (QStringList{"section:pregroup_📂 Uncategorized:📂 Non catégorisés", "chips:pregroup_📂 Uncategorized::A"}));
    }
    // A closed section keeps its header and drops its tags.
    void closedSectionsShowOnlyTheirHeader()
    {
        TagPopupInput in;
        in.tags = {tag("a", "A")};
        in.recentTags = in.tags;
        // Called with the section's key. When it is not set, as in the other popup tests, sections
        // count as open.
        in.isExpanded = [](const QString &key) { return key != "recent"; };
        QCOMPARE(describe(tagPopupRows(in, kTexts)),
                 (QStringList{"section:recent:Recently Used", "section:uncategorized:Uncategorized (1)", "chips:uncategorized::A"}));
        QVERIFY(describe(tagPopupRows({}, kTexts)) == QStringList{"empty::"});
    }
    void usedLists()
    {
        QList<Tag> all;
        // The counts run from 0 to 19 in list order, so the most used tag is the last one and a
        // result in the input's order would fail.
        for (int i = 0; i < 20; ++i)
            all << tag(QString::number(i), QString("t%1").arg(i, 2, 10, QChar('0')), {}, i);
        const auto mostly = mostlyUsedTags(all);
        QCOMPARE(mostly.size(), 15);
        QCOMPARE(mostly.first().name, QString("t19"));
        // The order of the recent ids is kept, 3 before 1, and an id with no tag in the library is
        // skipped.
        QCOMPARE(names(recentTags({"3", "gone", "1"}, all)), (QStringList{"t03", "t01"}));
    }

    void flattening()
    {
        const QList<Folder> tree{folder("w", "Work", {folder("p", "Photos", {folder("y", "2024")})}), folder("m", "Music")};
        // Photos matches, so it becomes a top row at level 0 without its parent Work. Its child
        // 2024 comes along at level 1 although its own name does not match.
        auto rows = flattenAndFilter(tree, "pho");
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0], (FlatFolder{"p", "Photos", 0, true, true}));
        QCOMPARE(rows[1], (FlatFolder{"y", "2024", 1, false, true}));
        // Only Work is open, so the rows are Work, Photos and Music; 2024 stays hidden under the
        // closed Photos. The last field is therefore false for Photos here, but true in the search
        // above.
        rows = flattenWithLevel(tree, {"w"});
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[1], (FlatFolder{"p", "Photos", 1, true, false}));
        // Depth first, with a parent ahead of its children.
        QCOMPARE(allFolderIds(tree), (QStringList{"w", "p", "y", "m"}));
        QCOMPARE(folderPath(tree, folder("y", "2024")), QString("Work / Photos / 2024"));
        // A folder that is not in the tree gives just its own name, not an empty path.
        QCOMPARE(folderPath({}, folder("y", "2024")), QString("2024"));
    }

    // The picked folder is always "b", and an empty filter column means that the grid is not
    // limited to a folder.
    void moves_data()
    {
        QTest::addColumn<bool>("assigned");
        QTest::addColumn<QString>("filterFolder");
        QTest::addColumn<int>("kind");
        // Being assigned already outweighs the filter: without it, the same filter "a" gives a
        // move from "a", as the next row shows.
        QTest::newRow("already in the folder") << true << "a" << int(MoveDecision::closeOnly);
        QTest::newRow("grid shows another folder") << false << "a" << int(MoveDecision::moveFromSource);
        QTest::newRow("grid shows all assets") << false << "" << int(MoveDecision::exclusive);
        // The filter names the target itself, so there is no other folder to move from and the
        // result is the same as without a filter.
        QTest::newRow("grid shows the picked folder") << false << "b" << int(MoveDecision::exclusive);
    }
    void moves()
    {
        QFETCH(bool, assigned);
        QFETCH(QString, filterFolder);
        QFETCH(int, kind);
        const auto d = moveDecision(assigned, filterFolder.isEmpty() ? std::nullopt : std::optional<QString>(filterFolder), "b");
        QCOMPARE(int(d.kind), kind);
        // The source is checked only for this kind, the one that takes the asset out of a
        // particular folder.
        if (d.kind == MoveDecision::moveFromSource)
            QCOMPARE(d.sourceFolderId, filterFolder);
    }

    // Single mode keeps the engine's order and a tag under two groups twice; batch marks partial
    // tags and leaves out none and excluded groups; the library's list renames.
    void tagChips()
    {
        const Tag red = tag("red", "Red"), blue = tag("blue", "Blue", {"super"}), green = tag("green", "Green");
        const Asset one = assetWith("1", {{"General", {red, green}}, {"people", {red}}, {"super", {blue}}});
        auto chipNames = [](const QList<TagChipData> &chips) {
            QStringList out;
            for (const auto &c : chips)
                out << c.tag.name + (c.partial ? "~" : "");
            return out;
        };
        // Blue stands only under the excluded group and disappears, while Red keeps one chip for
        // each of its two groups.
        QCOMPARE(chipNames(collectTags(one, nullptr, {"super"}, {})), (QStringList{"Red", "Green", "Red"}));
        // The library's entry is found by id and renames both Red chips; tags it does not list
        // keep the name stored on the asset.
        QCOMPARE(chipNames(collectTags(one, nullptr, {}, {tag("red", "Crimson")})), (QStringList{"Crimson", "Green", "Crimson", "Blue"}));
        auto batch = BatchSelectionState::fromAssets({"1", "2"}, {one, assetWith("2", {{"General", {red}}})});
        // Green was on the first asset only. Removing it leaves it on none, so it must vanish from
        // the chips and not stay as a partial one.
        applyBatchPick(batch, green, PickKind::removeFromAll);
        // In a batch Red gets a single chip despite its two groups on the first asset. Blue is on
        // one of the two assets, hence the mark.
        QCOMPARE(chipNames(collectTags(std::nullopt, &batch, {}, {})), (QStringList{"Red", "Blue~"}));
        QCOMPARE(chipNames(collectTags(std::nullopt, &batch, {"super"}, {})), QStringList{"Red"});
        QVERIFY(collectTags(std::nullopt, nullptr, {}, {}).isEmpty());
    }
    void folderChips()
    {
        const Folder a = folder("a", "A"), b = folder("b", "B");
        // Folder a is on two of the three assets and so partial; b is on all three. The second
        // asset lists them in reverse, yet the chips below come in the first asset's order.
        const auto batch = BatchSelectionState::fromAssets({"1", "2", "3"}, {assetWith("1", {}, {a, b}), assetWith("2", {}, {b, a}), assetWith("3", {}, {b})});
        const auto chips = collectFolders({}, &batch, {folder("b", "Renamed B")});
        QCOMPARE(chips.size(), 2);
        QCOMPARE(chips[0].folder.id, QString("a"));
        QVERIFY(chips[0].partial);
        QCOMPARE(chips[1].folder.name, QString("Renamed B"));
        QVERIFY(!chips[1].partial);
        QCOMPARE(assetsInFolder(batch, "a"), (QStringList{"1", "2"}));
        // Without a batch the chips come from the first argument, the folders of the single asset.
        QCOMPARE(collectFolders({a}, nullptr, {}).size(), 1);
    }

    // Stored values are matched without regard to case. An unknown one and a missing one both lead
    // to "default".
    void viewModes_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("key");
        QTest::newRow("capitals") << "GRID" << "grid";
        QTest::newRow("list") << "list" << "list";
        QTest::newRow("gallery") << "Gallery" << "gallery";
        QTest::newRow("other") << "masonry" << "default";
        QTest::newRow("none") << "<none>" << "default";
    }
    void viewModes()
    {
        QFETCH(QString, stored);
        QFETCH(QString, key);
        QCOMPARE(viewModeKey(stored == "<none>" ? std::nullopt : std::optional<QString>(stored)), key);
    }
};

// Runs with a core application only, so the tests need no display. The include after it is
// required because the class with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(AssignmentLogicTest)
#include "assignment_logic_test.moc"
