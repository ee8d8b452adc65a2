// A "child" link that keeps its target out of the grid: the target leaves every listing, count and
// counter the grid shows, stays reachable by its id and through its links, and comes back when the
// link shows it again or goes.
#include "store_fixture.h"

#include "store/relationship_store.h"
#include "store/schema.h"

#include <algorithm>
#include <functional>

namespace qe::test {
namespace {

// Puts three assets, dressed alike, into a table of listings, then moves one of them, child,
// through a chain of link states and checks the table after each. Every probe in the table issues
// its calls afresh, so a check sees the library as the step before left it. The steps build on one
// another and cannot be reordered: links made early are flipped, deleted or lost with their source
// later on. The lambdas read the fixture's members by reference, which is why giving parent a new
// value midway redirects them too.
class GridHidingTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        folder = call<Folder>(kCreateFolder, std::string("Shoot"), OptText(), OptText()).id;
        parent = addAsset("parent.png", 0);
        child = addAsset("child.png", 1);
        bystander = addAsset("bystander.png", 2);
        Tag t;
        t.name = "Dusk";
        tag = call<std::string>(kCreateTag, t, TextList{}, TextList{});
        group = call<TagGroup>(kCreateTagGroup, std::string("Light"), OptText(), OptText(), OptText()).id;
        // Dressing comes last because it files each asset into the folder, tag and group made
        // above. With all three dressed, each listing in the test starts from the same size, 3.
        for (const auto &id : {parent, child, bystander})
            dress(id);
    }

    // In the folder and the tag, a favourite with five stars, titled and opened: in every listing.
    void dress(const std::string &id)
    {
        call<Unit>(kAddToFolder, id, folder);
        call<Unit>(kSetFavorite, id, true);
        call<Unit>(kUpdateRating, id, std::optional<uint8_t>(5));
        // The word "sunset" is what both search probes look for; the id only tells the titles
        // apart.
        call<Unit>(kUpdateTitle, id, OptText("sunset " + id));
        call<Unit>(kMarkOpened, id);
        call<Unit>(kTagAssets, TextList{id}, tag, group);
    }

    // The target is child whatever the source. The returned id is what the later steps need to
    // flip or delete this one link.
    std::string link(const std::string &from, const char *type, bool show, const char *role)
    {
        return addRelationship(lib(), {.sourceAssetId = from, .targetAssetId = child, .relationshipType = type,
                                       .role = std::string(role), .showTargetInGrid = show});
    }

    std::string folder, parent, child, bystander, tag, group;
};

bool holds(const std::vector<Asset> &assets, const std::string &id)
{
    return std::any_of(assets.begin(), assets.end(), [&](const Asset &a) { return a.id == id; });
}

TEST_F(GridHidingTest, AHidingChildLinkTakesItsTargetOutOfEveryListingUntilItShowsOrGoes)
{
    // At most three live assets exist at any check, so one page of 50 holds a whole listing and
    // its length can be compared with a total.
    auto page = [&](AssetFilter f) { return call<AssetGridPage>(kGridPage, f, 0u, 50u); };
    auto searched = [&](const char *text) {
        return call<AssetGridPage>(kFilteredPage, AssetFilter{AssetFilter_All{}}, OptText(text), std::optional<TextList>(), 0u, 50u);
    };
    auto sidebar = [&](const char *name) {
        for (const auto &f : call<std::vector<FilterWithCount>>(kFiltersWithCounts))
            if (f.name == name)
                return int64_t(f.count);
        // A name missing from the sidebar gives -1, which no list length or expected count equals,
        // so the check fails instead of passing as an empty filter.
        return int64_t(-1);
    };
    auto folderCount = [&] {
        for (const auto &[id, n] : call<Map<std::string, int64_t>>(kFolderCounts))
            if (id == folder)
                return n;
        // A folder without an entry counts as 0, which still fails the check, since the folder
        // lists 2 or 3 assets at each step.
        return int64_t(0);
    };
    auto tagCount = [&] {
        for (const auto &t : call<std::vector<Tag>>(kGetAllTags))
            if (t.id == tag)
                return int64_t(t.assetCount);
        return int64_t(-1);
    };
    auto fiveStars = [&] {
        for (const auto &[stars, n] : call<Map<int32_t, int64_t>>(kRatingCounts))
            if (stars == 5)
                return n;
        return int64_t(0);
    };
    const Fn kDateCounts = harness::functionId("getDateFilterCounts");
    // The window is one whole UTC day, to its last millisecond. The tag group row compares this
    // count with a list length, so it holds only while the fixture's assets are dated inside that
    // day.
    auto addedThatDay = [&] {
        return call<DateCounts>(kDateCounts, std::string("DateAdded"), std::string("2026-01-01T00:00:00.000Z"),
                                std::string("2026-01-01T23:59:59.999Z")).countToday;
    };
    // Each listing: whether it shows the child, and the number it says against the number it lists.
    struct Listing {
        const char *name;
        std::function<bool()> shows;
        std::function<int64_t()> count; // how many it says it holds
        std::function<int64_t()> rows;  // how many it lists
    };
    // Where a page's own total is not the number under test, the count comes from the counter
    // shown elsewhere, such as the sidebar for favourites. Comparing different sources works
    // because each live asset matches each listing: with child hidden, "All Assets" says 2 and the
    // search for "sunset" lists 2.
    const std::vector<Listing> listings = {
        {"grid page: all", [&] { return holds(page(AssetFilter{AssetFilter_All{}}).assets, child); },
         [&] { return page(AssetFilter{AssetFilter_All{}}).totalCount; },
         [&] { return int64_t(page(AssetFilter{AssetFilter_All{}}).assets.size()); }},
        {"grid page: images", [&] { return holds(page(AssetFilter{AssetFilter_Images{}}).assets, child); },
         [&] { return page(AssetFilter{AssetFilter_Images{}}).totalCount; },
         [&] { return int64_t(page(AssetFilter{AssetFilter_Images{}}).assets.size()); }},
        {"grid page: favourites", [&] { return holds(page(AssetFilter{AssetFilter_Favorites{}}).assets, child); },
         [&] { return sidebar("Favorites"); },
         [&] { return int64_t(page(AssetFilter{AssetFilter_Favorites{}}).assets.size()); }},
        {"grid page: the folder", [&] { return holds(page(AssetFilter{AssetFilter_ByFolderId{folder}}).assets, child); },
         folderCount, [&] { return int64_t(page(AssetFilter{AssetFilter_ByFolderId{folder}}).assets.size()); }},
        {"grid page: the tag", [&] { return holds(page(AssetFilter{AssetFilter_ByTagId{tag}}).assets, child); }, tagCount,
         [&] { return int64_t(page(AssetFilter{AssetFilter_ByTagId{tag}}).assets.size()); }},
        {"grid page: recently viewed", [&] { return holds(page(AssetFilter{AssetFilter_RecentlyUsed{}}).assets, child); },
         [&] { return page(AssetFilter{AssetFilter_RecentlyUsed{}}).totalCount; },
         [&] { return int64_t(page(AssetFilter{AssetFilter_RecentlyUsed{}}).assets.size()); }},
        {"grid page: five stars", [&] { return holds(page(AssetFilter{AssetFilter_HighlyRated{}}).assets, child); }, fiveStars,
         [&] { return int64_t(page(AssetFilter{AssetFilter_HighlyRated{}}).assets.size()); }},
        {"the grid's search", [&] { return holds(searched("sunset").assets, child); }, [&] { return searched("sunset").totalCount; },
         [&] { return int64_t(searched("sunset").assets.size()); }},
        {"searchLibrary", [&] { return holds(call<std::vector<Asset>>(kSearchLibrary, std::string("sunset"), std::optional<TextList>()), child); },
         [&] { return sidebar("All Assets"); },
         [&] { return int64_t(call<std::vector<Asset>>(kSearchLibrary, std::string("sunset"), std::optional<TextList>()).size()); }},
        {"the tag group", [&] {
             // This row joins three separate calls: the group's assets decide whether child shows,
             // the day's count is the number claimed, and the search by tag name gives the rows.
             return holds(call<std::vector<Asset>>(kAssetsForTagGroup, group, OptText(), true, std::optional<std::vector<CustomPropertyFilter>>()), child);
         },
         addedThatDay, [&] { return int64_t(call<std::vector<Asset>>(kAssetsByTag, std::string("Dusk")).size()); }},
        {"smart folder", [&] { return holds(call<std::vector<Asset>>(kExecuteQuery, SmartFolderQuery{}), child); },
         [&] { return call<int64_t>(kCountSmart, std::vector<SmartFolderQuery>{SmartFolderQuery{}}); },
         [&] { return int64_t(call<std::vector<Asset>>(kExecuteQuery, SmartFolderQuery{}).size()); }},
    };
    // Hidden, it is still read by its id and listed by the link that hides it.
    auto reachable = [&] {
        // The links are asked of the current parent, so parent must be the source of a link to
        // child whenever child is hidden.
        bool linked = false;
        for (const auto &end : relationshipsOf(lib(), parent, false))
            linked = linked || end.asset.id == child;
        return call<std::optional<Asset>>(kGetAssetById, child).has_value() && linked;
    };
    auto check = [&](const std::string &step, bool shown) {
        for (const auto &l : listings) {
            EXPECT_EQ(l.shows(), shown) << step << ": " << l.name;
            // Agreement alone is not enough, as a count and its list could both be wrong in the
            // same way. The next line therefore pins the length: parent, child and bystander make
            // 3, and hiding may take away child alone, leaving 2.
            EXPECT_EQ(l.count(), l.rows()) << step << ": " << l.name << " counts what it does not list";
            EXPECT_EQ(l.rows(), shown ? 3 : 2) << step << ": " << l.name;
        }
        EXPECT_EQ(sidebar("All Assets"), shown ? 3 : 2) << step;
        // All the assets are tagged, so hiding one must not make it turn up as untagged.
        EXPECT_EQ(sidebar("Untagged"), 0) << step;
        if (!shown)
            EXPECT_TRUE(reachable()) << step << ": the child is still there by its id and its link";
    };

    check("no link", true);
    // Only the "child" type hides, so this link's false flag has no effect. It stays in place
    // during the steps below.
    link(parent, "related", false, "reference");
    check("a related link, whatever its flag", true);
    const std::string shownLink = link(parent, "child", true, "crop");
    check("a child link that shows its target", true);
    // The link made before still shows the target, so this proves that one hiding link outweighs a
    // showing one.
    const std::string hiding = link(parent, "child", false, "screenshot");
    check("one hiding link of two", false);
    ASSERT_TRUE(setRelationshipTargetInGrid(lib(), parent, hiding, true));
    check("the hiding link shows it", true);
    // After these two calls both links hide child, which sets up the deletions: removing the first
    // must not bring child back while the second still hides it.
    ASSERT_TRUE(setRelationshipTargetInGrid(lib(), parent, shownLink, false));
    ASSERT_TRUE(setRelationshipTargetInGrid(lib(), parent, hiding, false));
    check("both links hide it", false);
    ASSERT_TRUE(deleteRelationship(lib(), parent, hiding));
    check("one of them deleted", false);
    ASSERT_TRUE(deleteRelationship(lib(), parent, shownLink));
    check("the last one deleted", true);

    // The Trash shows a hidden child like any other, and a restored one stays hidden.
    link(parent, "child", false, "screenshot");
    call<Unit>(kTrash, TextList{child});
    EXPECT_TRUE(holds(page(AssetFilter{AssetFilter_Trash{}}).assets, child));
    // Child is the only asset in the Trash here, so its being hidden must not lower this counter
    // to 0.
    EXPECT_EQ(sidebar("Trash"), 1);
    call<Unit>(kRestore, TextList{child});
    check("restored from the Trash", false);

    // Its source deleted for good takes the link along.
    const std::string source = addAsset("source.png", 3);
    // The new source is dressed like the others so that it replaces parent in each listing, and
    // the expected sizes stay 3 and 2.
    dress(source);
    call<Unit>(kTrash, TextList{parent});
    call<Unit>(kDeleteForGood, TextList{parent});
    parent = source; // the links checked from now on start here
    check("the hiding link's source deleted", true);
    link(source, "child", false, "crop");
    check("a new source hides it", false);

    // The counters kept along the way agree with counters set again from the rows.
    const auto kept = call<std::vector<FilterWithCount>>(kFiltersWithCounts);
    refillCounters(lib().db());
    const auto refilled = call<std::vector<FilterWithCount>>(kFiltersWithCounts);
    // The loop indexes both lists by position, so a difference in length has to stop the test
    // here.
    ASSERT_EQ(kept.size(), refilled.size());
    for (size_t i = 0; i < kept.size(); ++i)
        EXPECT_EQ(kept[i].count, refilled[i].count) << kept[i].name;
}

} // namespace
} // namespace qe::test
