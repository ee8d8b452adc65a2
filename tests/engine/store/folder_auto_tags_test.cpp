/*
 * Checks the tags a folder hands to the assets put into it. Folders and tags are made through the
 * engine's calls, a folder gets an ordered list of tags, and assets then enter it by different
 * routes or are tagged afterwards by the apply call. Results are read back as tag names per group
 * key, and as raw row counts where a doubled assignment has to show. The order of steps matters: a
 * list set before an asset enters acts on entry, while one set later needs the apply call.
 */
#include "store_fixture.h"

#include <map>

namespace qe::test {
namespace {

const Fn kGetAutoTags = harness::functionId("getFolderAutoTags");
const Fn kGetInherited = harness::functionId("getInheritedAutoTags");
const Fn kSetAutoTags = harness::functionId("setFolderAutoTags");
const Fn kApplyAutoTags = harness::functionId("applyAutoTagsToExistingAssets");
const Fn kMoveBetween = harness::functionId("moveAssetsBetweenFolders");

class FolderAutoTagsTest : public StoreTest {
protected:
    std::string folder(const std::string &name, OptText parent = {})
    {
        return call<Folder>(kCreateFolder, name, parent, OptText()).id;
    }
    std::string tag(const std::string &name) { return createTagNamed(name); }
    // Keeps the order of the answer, so comparing name lists also checks the order of tags.
    static TextList names(const std::vector<Tag> &tags)
    {
        TextList out;
        for (const auto &t : tags)
            out.push_back(t.name);
        return out;
    }
    TextList own(const std::string &f) { return names(call<std::vector<Tag>>(kGetAutoTags, f)); }
    TextList inherited(const std::string &f) { return names(call<std::vector<Tag>>(kGetInherited, f)); }
    // Group key -> tag names of the asset, each name once per key.
    std::map<std::string, TextList> tagsOf(const std::string &assetId)
    {
        std::map<std::string, TextList> out;
        const auto a = call<std::optional<Asset>>(kGetAssetById, assetId);
        // A non-fatal check, since the fatal gtest assertions cannot be used in a function that
        // returns a value; the if below keeps an absent asset from being dereferenced.
        EXPECT_TRUE(a);
        if (a)
            for (const auto &[key, tags] : a->groupedTags)
                out[key] = names(tags);
        return out;
    }
    // Counts stored rows rather than names, so one tag held under two group keys counts as two.
    // The join is needed because tag_assets refers to an asset by seq, not by its id.
    int64_t assignmentRows(const std::string &assetId)
    {
        auto q = lib().db().prepare("SELECT COUNT(*) FROM tag_assets ta JOIN assets a ON a.seq = ta.asset_seq WHERE a.id = ?");
        q.bind(1, assetId);
        q.step();
        return q.int64(0);
    }
};

TEST_F(FolderAutoTagsTest, OwnAndInheritedListsKeepTheirOrderAndReplaceAtomically)
{
    const std::string top = folder("Top"), mid = folder("Mid", top), leaf = folder("Leaf", mid);
    const std::string red = tag("Red"), blue = tag("Blue"), green = tag("Green");

    // Red was created before Blue, so getting Blue, Red back shows that the given order is kept,
    // not the order of creation.
    call<Unit>(kSetAutoTags, top, TextList{blue, red});
    call<Unit>(kSetAutoTags, mid, TextList{green, red, green}); // a repeat is kept once
    EXPECT_EQ(own(top), (TextList{"Blue", "Red"}));
    EXPECT_EQ(own(mid), (TextList{"Green", "Red"}));
    EXPECT_EQ(own(leaf), TextList{});
    // The ancestors' lists, the top-level folder's first, each tag once.
    EXPECT_EQ(inherited(leaf), (TextList{"Blue", "Red", "Green"}));
    // A folder's own tags are not part of what it inherits: Top has two tags but no ancestor. Leaf
    // is the reverse case, with an empty own list and three inherited tags, Mid's Red being
    // dropped because Top already gave it.
    EXPECT_EQ(inherited(top), TextList{});

    // An unknown tag or folder is an error and changes nothing.
    EXPECT_EQ(callError(kSetAutoTags, top, TextList{green, std::string("no-such-tag")}), "Tag not found: no-such-tag");
    // Green was valid and stood first in the refused list, so a list replaced tag by tag would
    // show here.
    EXPECT_EQ(own(top), (TextList{"Blue", "Red"}));
    // callError gives "(call succeeded)" when there was no error, so this asks for a failure
    // without fixing its text.
    EXPECT_NE(callError(kSetAutoTags, std::string("no-such-folder"), TextList{red}), "(call succeeded)");
    EXPECT_NE(callError(kGetAutoTags, std::string("no-such-folder")), "(call succeeded)");

    // The rows go with their tag and with their folder.
    call<Unit>(kDeleteTag, red);
    EXPECT_EQ(own(top), TextList{"Blue"});
    EXPECT_EQ(inherited(leaf), (TextList{"Blue", "Green"}));
    call<Unit>(kDeleteFolder, mid);
    // Looks at the table directly, because asking for the auto-tags of a deleted folder is an
    // error.
    auto q = lib().db().prepare("SELECT COUNT(*) FROM folder_auto_tags WHERE folder_id = ?");
    q.bind(1, mid);
    q.step();
    EXPECT_EQ(q.int64(0), 0);
    call<Unit>(kSetAutoTags, top, TextList{});
    EXPECT_EQ(own(top), TextList{});
}

// Every way into a sub-folder gives the asset its own and inherited auto-tags once, under
// "General"; an assignment it already had keeps its group key.
TEST_F(FolderAutoTagsTest, AssetsEnteringASubFolderAreTaggedOnce)
{
    const std::string top = folder("Top"), sub = folder("Sub", top), other = folder("Other");
    const std::string red = tag("Red"), blue = tag("Blue");
    const TagGroup people = call<TagGroup>(kCreateTagGroup, std::string("People"), OptText(), OptText(), OptText());
    call<Unit>(kSetAutoTags, top, TextList{red});
    // Red is now both inherited from Top and Sub's own, the case in which it could be assigned
    // twice.
    call<Unit>(kSetAutoTags, sub, TextList{red, blue});

    // One way into Sub: enter creates a fresh asset, brings it in and returns its id.
    struct Case {
        const char *how;
        std::function<std::string()> enter;
    };
    const std::vector<Case> cases = {
        {"add", [&] {
             const std::string a = addAsset("added.png", 1);
             call<Unit>(kAddToFolder, a, sub);
             return a;
         }},
        {"add many", [&] {
             const std::string a = addAsset("many.png", 2);
             call<Unit>(kAddManyToFolder, TextList{a}, sub);
             return a;
         }},
        {"move", [&] {
             const std::string a = addAsset("moved.png", 3);
             call<Unit>(kAddToFolder, a, other);
             // Other has no auto-tags, so both tags must come from the move itself.
             call<Unit>(kMoveBetween, TextList{a}, OptText(other), sub);
             return a;
         }},
        {"insert into the folder", [&] {
             NewAsset n;
             n.folderIds = {sub};
             return addAsset("inserted.png", 4, n);
         }},
    };
    for (const auto &c : cases) {
        const std::string a = c.enter();
        EXPECT_EQ(tagsOf(a), (std::map<std::string, TextList>{{"General", {"Blue", "Red"}}})) << c.how;
        EXPECT_EQ(assignmentRows(a), 2) << c.how;
    }

    const std::string kept = addAsset("kept.png", 5);
    // Red is assigned under People before the asset enters, so entering may add Blue alone and
    // must not repeat Red under General.
    call<Unit>(kTagAsset, kept, red, people.id);
    call<Unit>(kAddToFolder, kept, sub);
    EXPECT_EQ(tagsOf(kept), (std::map<std::string, TextList>{{"General", {"Blue"}}, {people.id, {"Red"}}}));

    // A failed add changes nothing, tags included.
    const std::string refused = addAsset("refused.png", 6);
    // The valid asset stands first, so its work may already be done when the unknown id is met and
    // has to be undone.
    EXPECT_NE(callError(kAddManyToFolder, TextList{refused, std::string("no-such-asset")}, sub), "(call succeeded)");
    EXPECT_EQ(assignmentRows(refused), 0);
}

TEST_F(FolderAutoTagsTest, ApplyCountsOnlyNewAssignments)
{
    const std::string top = folder("Top"), sub = folder("Sub", top);
    const std::string red = tag("Red"), blue = tag("Blue");
    const std::string a = addAsset("a.png", 1), b = addAsset("b.png", 2);
    // The assets enter while both lists are still empty. With the lists set first they would be
    // tagged on entry and the apply call would have nothing to count.
    call<Unit>(kAddManyToFolder, TextList{a, b}, sub);
    call<Unit>(kTagAsset, a, red, std::string("General"));
    call<Unit>(kSetAutoTags, top, TextList{red});
    call<Unit>(kSetAutoTags, sub, TextList{blue});

    // a gains Blue, b gains Red and Blue; a's Red was there before.
    EXPECT_EQ(call<uint64_t>(kApplyAutoTags, sub), 3u);
    // Applying again finds all assignments in place and counts none.
    EXPECT_EQ(call<uint64_t>(kApplyAutoTags, sub), 0u);
    EXPECT_EQ(tagsOf(b), (std::map<std::string, TextList>{{"General", {"Blue", "Red"}}}));
    // The search index knows the new tags.
    const auto found = call<std::vector<Asset>>(kAssetsByTag, std::string("Blue"));
    EXPECT_EQ(found.size(), 2u);
    EXPECT_NE(callError(kApplyAutoTags, std::string("no-such-folder")), "(call succeeded)");
}

} // namespace
} // namespace qe::test
