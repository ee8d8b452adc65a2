/*
 * Exercises tags, tag groups and their links to assets through the engine's calls, reading the
 * results back from tag details, asset records and lists. Tags are created by name and then linked
 * to groups, parents, aliases and assets, and each change is followed to the counts and lists that
 * depend on it. Membership of a tag in a group and the group key of an assignment are two separate
 * facts, and several tests rest on that difference. Where order depends on time, the tests use
 * fixed import times or write the assignment time into the database.
 */
#include "store_fixture.h"

namespace qe::test {
namespace {

class TagsTest : public StoreTest {
protected:
    // Without a client id a fresh one is made. The value returned is the stored id, which differs
    // from the one sent when the name exists already or the id is taken.
    std::string createTag(const std::string &name, const std::string &clientId = "")
    {
        Tag t;
        t.id = clientId.empty() ? uuidV4() : clientId;
        t.name = name;
        t.createdAt = "2026-05-01T10:00:00.000";
        return call<std::string>(kCreateTag, t, TextList{}, TextList{});
    }
    TagGroup createGroup(const std::string &name)
    {
        return call<TagGroup>(kCreateTagGroup, name, OptText("#112233"), OptText(), OptText());
    }
    // Unwraps the optional without a check, so use it only for a tag that exists. Tests that
    // expect a tag to be missing make the call themselves.
    Tag details(const std::string &id) { return *call<std::optional<Tag>>(kTagDetails, id); }
};

TEST_F(TagsTest, CreateReturnsTheStoredId)
{
    const std::string clientId = uuidV4();
    EXPECT_EQ(createTag("Portrait", clientId), clientId);
    // The same name (any case) is the same tag; a taken id gets a new one.
    EXPECT_EQ(createTag("  portrait "), clientId);
    // Here the id is taken but the name is new, so a second tag is stored under an id of its own
    // and the first stays as it was.
    const std::string other = createTag("Landscape", clientId);
    EXPECT_NE(other, clientId);
    EXPECT_EQ(details(other).name, "Landscape");
    EXPECT_EQ(call<std::optional<Tag>>(kTagDetails, std::string("unknown")), std::nullopt);
    // A tag without a name is refused.
    EXPECT_NE(callError(kCreateTag, Tag{}, TextList{}, TextList{}), "(call succeeded)");
}

TEST_F(TagsTest, AssignmentsKeepTheirGroupKeyAndCounts)
{
    const std::string a = addAsset("a.png", 0), b = addAsset("b.png", 1), c = addAsset("c.png", 2);
    const TagGroup people = createGroup("People");
    const std::string alice = createTag("Alice"), sky = createTag("Sky");
    // This makes Alice a member of People; the next call files her assignment to the asset under
    // the same group. Sky is in no group and is assigned under "General".
    call<Unit>(kAddTagToGroup, alice, people.id);
    call<Unit>(kTagAsset, a, alice, people.id);
    call<Unit>(kTagAssets, TextList{a, b, c}, sky, std::string("General"));
    // Sky was given to three assets. With c in the trash its count must read 2, although the
    // assignment itself is kept, as the restore below shows.
    call<Unit>(kTrash, TextList{c});

    const auto asset = *call<std::optional<Asset>>(kGetAssetById, a);
    // The record holds one entry for each group key, paired with the tags assigned under it.
    ASSERT_EQ(asset.groupedTags.size(), 2u);
    EXPECT_EQ(asset.groupedTags[0].first, people.id);
    EXPECT_EQ(asset.groupedTags[0].second[0].name, "Alice");
    EXPECT_EQ(asset.groupedTags[1].first, "General");
    EXPECT_EQ(details(sky).assetCount, 2); // the trashed asset does not count
    EXPECT_EQ(details(alice).groupIds, TextList{people.id});

    // The search matches the name in any letter case and leaves out the trashed asset.
    EXPECT_EQ(ids(call<std::vector<Asset>>(kAssetsByTag, std::string("sky"))), (TextList{b, a}));
    call<Unit>(kUntagAsset, a, sky);
    EXPECT_EQ(details(sky).assetCount, 1);
    call<Unit>(kUntagAll, TextList{a});
    EXPECT_TRUE(call<std::optional<Asset>>(kGetAssetById, a)->groupedTags.empty());
    EXPECT_TRUE(call<std::optional<Tag>>(kTagDetails, alice)); // detaching keeps the tag

    // The count is 1 at this point, from b alone. Deleting b takes it to 0, and restoring c brings
    // it back to 1 because c kept its tag while in the trash.
    call<Unit>(kDeleteAsset, b); // counts follow deletions and restores too
    EXPECT_EQ(details(sky).assetCount, 0);
    call<Unit>(kRestore, TextList{c});
    EXPECT_EQ(details(sky).assetCount, 1);
    call<Unit>(kDeleteTag, sky);
    EXPECT_TRUE(call<std::optional<Asset>>(kGetAssetById, c)->groupedTags.empty());
    // Sky was deleted for good, so Alice is the one tag left.
    EXPECT_EQ(call<std::vector<Tag>>(kGetAllTags).size(), 1u);
}

// A full record lists an asset's tags by group, in assignment order; tags assigned at the same
// moment follow their names with only ASCII letters folded (as SQLite's NOCASE), then their ids.
TEST_F(TagsTest, FullRecordsListTagsInAssignmentThenNameOrder)
{
    const std::string a = addAsset("a.png", 0);
    // The names are assigned in a mixed order, so neither the order of the calls nor the order of
    // the ids is likely to give the expected result by chance.
    const std::vector<std::pair<std::string, std::string>> assigned = {
        {"beta", "General"}, {"Zed", "People"}, {"Émile", "General"}, {"alpha2", "People"},
        {"_under", "General"}, {"Alpha", "General"}, {"zeta", "People"}};
    for (const auto &[name, group] : assigned)
        call<Unit>(kTagAsset, a, createTag(name), group);
    // Tagging through the engine offers no way to choose the time, so the helper writes it into
    // the row. It finds the tag by name, which works because names are unique here.
    auto at = [&](const std::string &name, const char *when) {
        auto q = lib().db().prepare("UPDATE tag_assets SET added_at = ? WHERE tag_id = (SELECT id FROM tags WHERE name = ?)");
        q.bind(1, std::string(when)).bind(2, name);
        q.run();
    };
    for (const auto &[name, group] : assigned)
        at(name, "2026-01-01T00:00:00.000Z");
    // Puts zeta a day before the rest. It must lead its group despite its name, and it brings
    // People ahead of General because the groups follow their earliest assignment.
    at("zeta", "2025-12-31T00:00:00.000Z");

    const auto all = call<std::vector<Asset>>(kFilteredAssets, AssetFilter{AssetFilter_All{}}, OptText(), std::optional<TextList>());
    ASSERT_EQ(all.size(), 1u);
    std::vector<std::pair<std::string, std::vector<std::string>>> grouped;
    for (const auto &[group, tags] : all[0].groupedTags) {
        grouped.emplace_back(group, std::vector<std::string>{});
        for (const auto &t : tags)
            grouped.back().second.push_back(t.name);
    }
    // Folding turns "Alpha" into "alpha", and the underscore has a lower code than the small
    // letters, so "_under" comes first. "Émile" is last because its first letter is not ASCII: it
    // is not folded, and its bytes sort after every ASCII letter.
    const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
        {"People", {"zeta", "alpha2", "Zed"}}, {"General", {"_under", "Alpha", "beta", "Émile"}}};
    EXPECT_EQ(grouped, expected);
}

TEST_F(TagsTest, ListsAndRelations)
{
    // Each tag has its own part: Watercolor is in a group, Oil is starred and Sketch carries an
    // alias, so every list below can be told from the others.
    const TagGroup g = createGroup("Styles");
    const std::string t1 = createTag("Watercolor"), t2 = createTag("Oil"), t3 = createTag("Sketch");
    call<Unit>(kAddTagToGroup, t1, g.id);
    call<Unit>(kStarTag, t2, true);
    call<Unit>(kAddAlias, t3, std::string("drawing"));
    call<Unit>(kAddAlias, t3, std::string("doodle"));
    call<Unit>(kRemoveAlias, t3, std::string("doodle"));
    // Makes Sketch the parent of Watercolor. The refused calls further down try the same link in
    // reverse and a tag as its own parent.
    call<Unit>(kAddParent, t1, t3);

    auto names = [](const std::vector<Tag> &tags) {
        TextList out;
        for (const auto &t : tags)
            out.push_back(t.name);
        return out;
    };
    EXPECT_EQ(names(call<std::vector<Tag>>(kTagsInGroup, g.id)), TextList{"Watercolor"});
    // Uncategorized means in no group. A parent, an alias or a star does not change that, and the
    // names come in alphabetical order.
    EXPECT_EQ(names(call<std::vector<Tag>>(kUncategorizedTags)), (TextList{"Oil", "Sketch"}));
    EXPECT_EQ(names(call<std::vector<Tag>>(kStarredTags)), TextList{"Oil"});
    EXPECT_EQ(names(call<std::vector<Tag>>(kSearchTags, std::string("DRAW"))), TextList{"Sketch"}); // by alias
    EXPECT_EQ(details(t3).aliases, TextList{"drawing"});
    EXPECT_EQ(details(t1).parentIds, TextList{t3});
    // A loop of parents is refused.
    EXPECT_NE(callError(kAddParent, t3, t1), "(call succeeded)");
    EXPECT_NE(callError(kAddParent, t1, t1), "(call succeeded)");
    // Takes the child and then the parent, in the same order as the call that made the link.
    call<Unit>(kRemoveParent, t1, t3);
    EXPECT_TRUE(details(t1).parentIds.empty());
    call<Unit>(kRemoveTagFromGroup, t1, g.id);
    EXPECT_TRUE(details(t1).groupIds.empty());
}

// A save the editor retries makes every add and remove again: each answers as the first did.
// A deleted tag leaves no membership, parent link or assignment; a deleted group keeps its tags.
TEST_F(TagsTest, RetriedEditsSucceedAndDeletesLeaveNothingBehind)
{
    const TagGroup g = createGroup("Places");
    const std::string alps = createTag("Alps"), peak = createTag("Peak"), rock = createTag("Rock");
    // The second pass repeats every call. None may fail, and the checks below expect one entry in
    // each list, so a repeat must not add a second.
    for (int attempt = 0; attempt < 2; ++attempt) {
        call<Unit>(kAddTagToGroup, peak, g.id);
        call<Unit>(kAddAlias, peak, std::string("summit"));
        call<Unit>(kAddParent, peak, alps);
        call<Unit>(kAddParent, rock, peak);
    }
    EXPECT_EQ(details(peak).groupIds, TextList{g.id});
    EXPECT_EQ(details(peak).aliases, TextList{"summit"});
    EXPECT_EQ(details(peak).parentIds, TextList{alps});
    // A loop through two links is refused as well as a direct one.
    EXPECT_NE(callError(kAddParent, alps, rock), "(call succeeded)");
    // The refused call must leave no trace. Rock already leads to Peak and Peak to Alps, so a
    // stored link from Alps to Rock would close the loop.
    EXPECT_TRUE(details(alps).parentIds.empty());
    // On the second pass alias and membership are already gone, and removing them must still
    // succeed.
    for (int attempt = 0; attempt < 2; ++attempt) {
        call<Unit>(kRemoveAlias, peak, std::string("summit"));
        call<Unit>(kRemoveTagFromGroup, peak, g.id);
    }
    EXPECT_TRUE(details(peak).aliases.empty());
    EXPECT_TRUE(details(peak).groupIds.empty());

    // The asset count follows each assignment and removal.
    const std::string a = addAsset("a.png", 0), b = addAsset("b.png", 1);
    call<Unit>(kTagAssets, TextList{a, b}, peak, std::string("General"));
    EXPECT_EQ(details(peak).assetCount, 2);
    call<Unit>(kTagAsset, a, peak, std::string("General")); // again: still two
    EXPECT_EQ(details(peak).assetCount, 2);
    // Takes the tag from b alone, so the count falls from 2 to 1 and a keeps its assignment.
    call<Unit>(kUntagAssets, TextList{b}, peak);
    EXPECT_EQ(details(peak).assetCount, 1);

    // The membership was removed above, so it is made again here; otherwise the check that a
    // deleted tag leaves its group would pass without testing anything.
    call<Unit>(kAddTagToGroup, peak, g.id);
    call<Unit>(kDeleteTag, peak);
    EXPECT_TRUE(call<std::vector<Tag>>(kTagsInGroup, g.id).empty());
    // Peak was the parent of Rock. Its deletion must remove the link from the child, which itself
    // stays.
    EXPECT_TRUE(details(rock).parentIds.empty());
    EXPECT_TRUE(call<std::optional<Asset>>(kGetAssetById, a)->groupedTags.empty());

    call<Unit>(kAddTagToGroup, rock, g.id);
    // Deleting the group ends the membership of Rock but not the tag: Alps and Rock remain, hence
    // the count of 2.
    call<Unit>(kDeleteTagGroup, g.id);
    EXPECT_TRUE(details(rock).groupIds.empty());
    EXPECT_EQ(call<std::vector<Tag>>(kGetAllTags).size(), 2u);
    // The group is gone: removing from it again is no failure either.
    EXPECT_EQ(callError(kRemoveTagFromGroup, rock, g.id), "(call succeeded)");
}

TEST_F(TagsTest, EditorUpdatesAreFullReplacements)
{
    const std::string t = createTag("Blue");
    // Spaces around the name are trimmed. The cover id names no asset in this library and is
    // stored as sent.
    call<Unit>(kUpdateTag, t, OptText(" Navy "), OptText("#000080"), OptText("deep blue"), OptText("cover-1"));
    Tag d = details(t);
    EXPECT_EQ(d.name, "Navy");
    EXPECT_EQ(d.color, OptText("#000080"));
    EXPECT_EQ(d.description, OptText("deep blue"));
    EXPECT_EQ(d.coverAssetId, OptText("cover-1"));
    // An emptied description arrives absent, an emptied colour or cover as "": all clear.
    call<Unit>(kUpdateTag, t, OptText("Navy"), OptText(""), OptText(), OptText(""));
    d = details(t);
    EXPECT_EQ(d.color, std::nullopt);
    EXPECT_EQ(d.description, std::nullopt);
    EXPECT_EQ(d.coverAssetId, std::nullopt);
    // The custom data is handed over as JSON text and must come back character for character.
    call<Unit>(kUpdateTagData, t, std::string(R"({"f1":"x"})"));
    EXPECT_EQ(details(t).customData, OptText(R"({"f1":"x"})"));
}

TEST_F(TagsTest, GroupUpdateClearsAnAbsentWebKeyAndKeepsAnAbsentCover)
{
    // On creation the name is trimmed and an empty colour is stored as absent, while the cover is
    // kept for the updates below.
    TagGroup g = call<TagGroup>(kCreateTagGroup, std::string(" Artists "), OptText(""), OptText(), OptText("cov"));
    EXPECT_EQ(g.name, "Artists");
    EXPECT_EQ(g.color, std::nullopt);
    // Sends the full set of group properties each time and varies only the web key and the cover,
    // the two whose absent values are treated differently.
    auto update = [&](OptText webKey, OptText cover) {
        return call<TagGroup>(kUpdateTagGroup, g.id, OptText("Artists"), OptText("#abcdef"), std::optional<bool>(true),
                              std::optional<bool>(false), std::optional<bool>(true), webKey, std::optional<bool>(true),
                              std::optional<bool>(false), std::optional<bool>(true), std::optional<int32_t>(7),
                              OptText("brush"), OptText(R"([{"id":"1","name":"Born","type":"date","show_on_card":false}])"),
                              cover);
    };
    // The absent cover means "leave it", so "cov" from the creation must still be there.
    g = update(OptText("artist"), OptText());
    EXPECT_EQ(g.webKey, OptText("artist"));
    EXPECT_EQ(g.coverAssetId, OptText("cov"));
    EXPECT_EQ(g.displayOrder, 7);
    EXPECT_TRUE(g.alwaysShowInDetails);
    // The same two fields the other way round: an absent web key clears it, and a cover of ""
    // replaces the old one. The empty text is stored as such, whereas an emptied cover on a tag
    // reads back as absent.
    g = update(OptText(), OptText(""));
    EXPECT_EQ(g.webKey, std::nullopt);
    EXPECT_EQ(g.coverAssetId, OptText(""));
    EXPECT_EQ(call<std::vector<TagGroup>>(kGetAllTagGroups).size(), 1u);

    const std::string t = createTag("Monet");
    const std::string a = addAsset("a.png", 0);
    call<Unit>(kTagAsset, a, t, g.id);
    // The tag was assigned under this group's id. Deleting the group must not take the assignment
    // with it.
    call<Unit>(kDeleteTagGroup, g.id);
    EXPECT_TRUE(call<std::vector<TagGroup>>(kGetAllTagGroups).empty());
    const auto asset = *call<std::optional<Asset>>(kGetAssetById, a);
    ASSERT_EQ(asset.groupedTags.size(), 1u); // the asset keeps its tag
}

TEST_F(TagsTest, GroupAssetsSortAndFilterByCustomFields)
{
    const TagGroup g = createGroup("Artists");
    // The sizes 30, 10 and 20 run against the order of import, so sorting by size cannot be
    // mistaken for the default order.
    const std::string a = addAsset("a.png", 0, NewAsset{.fileSize = 30});
    const std::string b = addAsset("b.png", 1, NewAsset{.fileSize = 10});
    const std::string c = addAsset("c.png", 2, NewAsset{.fileSize = 20});
    // Carries no tag of the group and must appear in none of the results.
    addAsset("outside.png", 3);
    const std::string ta = createTag("Ann"), tb = createTag("Bob"), tc = createTag("Cid");
    for (const auto &t : {ta, tb, tc})
        call<Unit>(kAddTagToGroup, t, g.id);
    // The sets differ on purpose: Cid has no "born", and only Ann has "kinds". This shows how
    // sorting and filters treat a tag that lacks the field.
    call<Unit>(kUpdateTagData, ta, std::string(R"({"born":"1900-05-01","age":81,"style":"oil","alive":false,"kinds":["x","y"]})"));
    call<Unit>(kUpdateTagData, tb, std::string(R"({"born":"1950-01-01","age":7,"style":"Watercolor","alive":true})"));
    call<Unit>(kUpdateTagData, tc, std::string(R"({"age":30,"style":"ink","it's \"odd\"":"v"})"));
    // This assignment is filed under General, yet a is expected in the group's results: it is
    // enough that its tag Ann is a member of the group.
    call<Unit>(kTagAsset, a, ta, std::string("General"));
    call<Unit>(kTagAsset, b, tb, g.id);
    call<Unit>(kTagAsset, c, tc, g.id);

    using Filters = std::optional<std::vector<CustomPropertyFilter>>;
    // Sort field, direction and filters can be varied one at a time; without filters the whole
    // group comes back.
    auto query = [&](OptText sortBy, bool asc, Filters f = {}) {
        return ids(call<std::vector<Asset>>(kAssetsForTagGroup, g.id, sortBy, asc, f));
    };
    EXPECT_EQ(query(OptText(), false), (TextList{c, b, a}));
    EXPECT_EQ(query(OptText("fileSize"), true), (TextList{b, c, a}));
    // As numbers 7, 30 and 81 give b, c, a. Compared as text, "30" would come before "7" and c
    // would lead.
    EXPECT_EQ(query(OptText("age"), true), (TextList{b, c, a}));        // a custom field, numerically
    // Descending by date gives 1950, then 1900, and c follows because it has no value.
    EXPECT_EQ(query(OptText("born"), false), (TextList{b, a, c}));      // no value last
    // The key holds both kinds of quotes and must reach the query as a value. Only Cid has it, so
    // c leads, and b and a follow newest first.
    EXPECT_EQ(query(OptText("it's \"odd\""), true), (TextList{c, b, a})); // outside text stays data
    // No tag has a field of this name. The text must not act as SQL, and with no values to sort by
    // the order is newest first even though ascending was asked for.
    EXPECT_EQ(query(OptText("age) DESC; --"), true), (TextList{c, b, a}));

    auto filter = [](std::string id, std::string type) {
        CustomPropertyFilter f;
        f.propertyId = std::move(id);
        f.propertyType = std::move(type);
        return f;
    };
    CustomPropertyFilter text = filter("style", "text");
    // Without a match mode the text may stand anywhere in the value and in any letter case, so
    // "WATER" finds "Watercolor".
    text.query = "WATER";
    CustomPropertyFilter number = filter("age", "number");
    // Of the ages 81, 7 and 30 only the last lies between 10 and 50, which leaves c.
    number.min = 10.0;
    number.max = 50.0;
    CustomPropertyFilter date = filter("born", "date");
    // A start date without an end is open upwards: 1950 passes, 1900 does not, and c is left out
    // for want of a date.
    date.startDate = "1940-01-01";
    CustomPropertyFilter flag = filter("alive", "boolean");
    // Looks for a stored false. Cid has no such field and must not match, so missing is not the
    // same as false.
    flag.value = false;
    CustomPropertyFilter select = filter("kinds", "select");
    // The field holds a list, and one chosen value found in it is enough.
    select.selectedValues = TextList{"y"};
    CustomPropertyFilter exact = filter("style", "text");
    exact.query = "oil";
    exact.matchMode = "equals";
    // Each filter runs on its own. The last one has a type the engine does not know; it is passed
    // over and limits nothing.
    const std::vector<std::pair<CustomPropertyFilter, TextList>> cases = {
        {text, {b}}, {number, {c}}, {date, {b}}, {flag, {a}}, {select, {a}}, {exact, {a}},
        {filter("style", "unknown-type"), {c, b, a}},
    };
    for (const auto &[f, expected] : cases)
        EXPECT_EQ(query(OptText(), false, Filters{{f}}), expected) << f.propertyId << " " << f.propertyType;
}

} // namespace
} // namespace qe::test
