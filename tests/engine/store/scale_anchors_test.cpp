// Deep grid pages and totals kept across writes: after every kind of write a page equals the
// same rows cut from a fresh listing, whether the kept anchors were carried over (the write did
// not touch the listing's tables) or rebuilt.
#include "store_fixture.h"

#include "store/filter_query.h"
#include "store/folder_store.h"
#include "store/page_anchors.h"
#include "store/tag_store.h"

#include <algorithm>
#include <functional>
#include <thread>

namespace qe::test {
namespace {

class ScaleAnchorsTest : public StoreTest {
protected:
    // The page the engine answers against the same rows cut from a listing made without any
    // kept state.
    void expectPagesMatchFreshListing(const AssetFilter &filter, const std::string &after)
    {
        SCOPED_TRACE(after);
        const auto fresh = ids(filteredAssets(lib(), filter, std::nullopt, std::nullopt));
        for (uint32_t offset : {0u, 300u, 700u, 1100u, 1290u}) {
            const auto page = call<AssetGridPage>(kGridPage, filter, offset, uint32_t(100));
            EXPECT_EQ(page.totalCount, int64_t(fresh.size())) << "offset " << offset;
            std::vector<std::string> expected;
            for (size_t i = offset; i < fresh.size() && i < size_t(offset) + 100; ++i)
                expected.push_back(fresh[i]);
            EXPECT_EQ(ids(page.assets), expected) << "offset " << offset;
        }
    }
};

TEST_F(ScaleAnchorsTest, DeepPagesAfterEachKindOfWriteEqualAFreshListing)
{
    std::vector<std::string> assets;
    lib().db().transaction([&] {
        for (int i = 0; i < 1300; ++i)
            assets.push_back(addAsset("a" + std::to_string(i) + ".png", i));
    });
    const auto folder = call<Folder>(kCreateFolder, std::string("F"), OptText(), OptText());
    const auto other = call<Folder>(kCreateFolder, std::string("G"), OptText(), OptText());
    Tag t;
    t.name = "T";
    const auto tag = createTag(lib(), t, {}, {});
    for (int i = 0; i < 1300; i += 3)
        addAssetsToFolder(lib(), {assets[size_t(i)]}, other.id);
    const std::vector<AssetFilter> filters = {
        AssetFilter{AssetFilter_All{}},
        AssetFilter{AssetFilter_ByRating{2, RatingMode::min}},
        AssetFilter{AssetFilter_RecentlyUsed{}},
        AssetFilter{AssetFilter_Uncategorized{}},
        AssetFilter{AssetFilter_Untagged{}},
        AssetFilter{AssetFilter_ByFolders{{}, {}, {other.id}}},
        AssetFilter{AssetFilter_ByTags{{}, {}, {tag}}},
    };
    auto checkAll = [&](const std::string &after) {
        for (const auto &f : filters)
            expectPagesMatchFreshListing(f, after);
    };
    checkAll("first reads");
    checkAll("warm reads");
    // Writes that leave some listings' tables alone and change others.
    for (int i = 0; i < 600; i += 97)
        call<Unit>(kMarkOpened, assets[size_t(i)]);
    checkAll("assets opened");
    call<Unit>(kUpdateRating, assets[5], std::optional<uint8_t>(3));
    call<Unit>(kUpdateRating, assets[900], std::optional<uint8_t>(5));
    checkAll("ratings set");
    call<Unit>(kMarkOpened, assets[1200]);
    checkAll("opened again");
    call<Unit>(kTrash, std::vector<std::string>{assets[10], assets[800]});
    checkAll("trashed");
    call<Unit>(kAddToFolder, assets[20], folder.id);
    checkAll("added to a folder");
    call<Unit>(kClearRecent);
    checkAll("history cleared");
    // Writes no listing here reads (kept anchors carried over), then writes they do read.
    call<Unit>(kUpdateTitle, assets[700], OptText("renamed"));
    call<Unit>(kUpdateNotes, assets[701], OptText("a note"));
    checkAll("title and notes edited");
    call<Unit>(kTagAssets, TextList{assets[30], assets[1000]}, tag, std::string("General"));
    checkAll("tagged");
    call<Unit>(kUntagAssets, TextList{assets[30]}, tag);
    checkAll("untagged");
    call<Unit>(kRemoveFromFolder, assets[21], other.id);
    checkAll("removed from a folder");
    call<Unit>(kRestore, TextList{assets[10]});
    checkAll("restored");
    call<Unit>(kDeleteForGood, TextList{assets[800]});
    checkAll("deleted for good");
    setFolderProtection(lib(), other.id, "ui_only");
    checkAll("folder locked");
    FolderSessions::instance().unlock(other.id);
    checkAll("folder unlocked");
    FolderSessions::instance().lock(other.id);
    removeFolderProtection(lib(), other.id);
    checkAll("protection removed");
    // A write from another thread between two reads.
    std::thread([&] { addAsset("late.png", 5000); }).join();
    checkAll("imported from another thread");
}

// A write of one asset mends the kept anchors (the rows after it move by one) instead of
// walking the listing again, and the pages stay those of a fresh listing at every depth.
TEST_F(ScaleAnchorsTest, OneAssetWritesMendTheAnchorsAndPagesStayExact)
{
    std::vector<std::string> assets;
    lib().db().transaction([&] {
        for (int i = 0; i < 1300; ++i) {
            // Listings no counter knows: a colour on two assets in three, a size on every other.
            NewAsset extra;
            if (i % 3)
                extra.palette = {AssetPaletteColor{"#ff2010", 60.0f}};
            if (i % 2)
                extra.width = 3000;
            assets.push_back(addAsset("a" + std::to_string(i) + ".png", i, extra));
        }
    });
    const auto folder = call<Folder>(kCreateFolder, std::string("F"), OptText(), OptText());
    Tag t;
    t.name = "T";
    const auto tag = createTag(lib(), t, {}, {});
    lib().db().transaction([&] {
        for (int i = 0; i < 1300; i += 2) {
            addAssetsToFolder(lib(), {assets[size_t(i)]}, folder.id);
            assignTag(lib(), {assets[size_t(i)]}, tag, "General");
        }
    });
    call<Unit>(kTrash, TextList{assets[1], assets[3], assets[5]});
    const std::vector<AssetFilter> filters = {
        AssetFilter{AssetFilter_All{}},
        AssetFilter{AssetFilter_Trash{}},
        AssetFilter{AssetFilter_ByRating{3, RatingMode::min}},
        AssetFilter{AssetFilter_Untagged{}},
        AssetFilter{AssetFilter_ByFolderId{folder.id}},
        AssetFilter{AssetFilter_ByFolders{{}, {}, {folder.id}}},
        AssetFilter{AssetFilter_ByColors{{"#ff2010"}, ColorFilterMode::any, std::nullopt}},
        AssetFilter{AssetFilter_ByDimensions{2000, std::nullopt, std::nullopt, std::nullopt}},
        AssetFilter{AssetFilter_Search{"a1", {"filename"}}},
    };
    auto checkAll = [&](const std::string &after) {
        for (const auto &f : filters)
            expectPagesMatchFreshListing(f, after);
    };
    checkAll("first reads");
    struct Case {
        const char *write;
        std::function<void()> run;
    };
    int n = 0;
    const std::vector<Case> cases = {
        {"import in the middle", [&] { assets.push_back(addAsset("mid.png", 650)); }},
        {"import newest", [&] { assets.push_back(addAsset("new.png", 5000)); }},
        {"trash", [&] { call<Unit>(kTrash, TextList{assets[700]}); }},
        {"restore", [&] { call<Unit>(kRestore, TextList{assets[700]}); }},
        {"delete for good", [&] { call<Unit>(kDeleteForGood, TextList{assets[3]}); }},
        {"rated in", [&] { call<Unit>(kUpdateRating, assets[640], std::optional<uint8_t>(4)); }},
        {"rated higher", [&] { call<Unit>(kUpdateRating, assets[640], std::optional<uint8_t>(5)); }},
        {"rated out", [&] { call<Unit>(kUpdateRating, assets[640], std::optional<uint8_t>(1)); }},
        {"tagged", [&] { call<Unit>(kTagAssets, TextList{assets[901]}, tag, std::string("General")); }},
        {"untagged", [&] { call<Unit>(kUntagAssets, TextList{assets[900]}, tag); }},
        {"into the folder", [&] { call<Unit>(kAddToFolder, assets[1101], folder.id); }},
        {"out of the folder", [&] { call<Unit>(kRemoveFromFolder, assets[600], folder.id); }},
        {"import oldest", [&] { assets.push_back(addAsset("old" + std::to_string(++n) + ".png", 0)); }},
        {"import with a colour", [&] {
             NewAsset extra;
             extra.palette = {AssetPaletteColor{"#ff2010", 50.0f}};
             extra.width = 2500;
             assets.push_back(addAsset("a1-coloured.png", 640, extra));
         }},
        {"trash two", [&] { call<Unit>(kTrash, TextList{assets[100], assets[1001]}); }},
        {"restore two", [&] { call<Unit>(kRestore, TextList{assets[100], assets[1001]}); }},
    };
    const int64_t before = detail::mendedAnchors();
    for (const auto &c : cases) {
        c.run();
        checkAll(c.write);
    }
    // Every case but the ones whose key moved (a restore leaves the trash with its deletion
    // time gone) mends at least the listing it touches.
    EXPECT_GE(detail::mendedAnchors() - before, int64_t(cases.size()) - 2);
}

// Listings of any of several folders or tags (one excluded) have no counter for their total: a
// write of one asset's memberships, its trash state or an import mends their kept anchors from
// the ids' member counts, and every page stays that of a fresh listing.
TEST_F(ScaleAnchorsTest, AnyOfSeveralMembershipsMendAfterEachKindOfWrite)
{
    std::vector<std::string> assets;
    lib().db().transaction([&] {
        for (int i = 0; i < 1300; ++i)
            assets.push_back(addAsset("a" + std::to_string(i) + ".png", i));
    });
    std::vector<Folder> folders;
    std::vector<std::string> tags;
    for (const char *name : {"F", "G", "H"}) {
        folders.push_back(call<Folder>(kCreateFolder, std::string(name), OptText(), OptText()));
        Tag t;
        t.name = name;
        tags.push_back(createTag(lib(), t, {}, {}));
    }
    // Overlapping memberships: every second asset in the first, every third in the second,
    // every fifth in the excluded one.
    lib().db().transaction([&] {
        for (int i = 0; i < 1300; ++i)
            for (size_t k = 0; k < 3; ++k)
                if (i % int(2 + k + (k == 2)) == 0) {
                    addAssetsToFolder(lib(), {assets[size_t(i)]}, folders[k].id);
                    assignTag(lib(), {assets[size_t(i)]}, tags[k], "General");
                }
    });
    const std::vector<AssetFilter> filters = {
        AssetFilter{AssetFilter_ByTags{{tags[0], tags[1]}, {}, {}}},
        AssetFilter{AssetFilter_ByFolders{{folders[0].id, folders[1].id}, {}, {folders[2].id}}},
        AssetFilter{AssetFilter_ByTags{{tags[0]}, {tags[1]}, {tags[2]}}},
    };
    for (const auto &f : filters)
        expectPagesMatchFreshListing(f, "first reads");
    const auto move = [&](size_t i, const Folder &from, const Folder &to) {
        moveAssetsBetweenFolders(lib(), {assets[i]}, from.id, to.id);
    };
    // Which listings each write reads: the tag ones (first and last), the folder one, or all.
    enum class Reads { tags, folders, all };
    struct Case {
        const char *write;
        Reads reads;
        std::function<void()> run;
    };
    const auto tag = [&](size_t i, size_t k) { call<Unit>(kTagAssets, TextList{assets[i]}, tags[k], std::string("General")); };
    const auto untag = [&](size_t i, size_t k) { call<Unit>(kUntagAssets, TextList{assets[i]}, tags[k]); };
    const std::vector<Case> cases = {
        {"tagged into", Reads::tags, [&] { tag(901, 1); }},
        {"tagged, already listed", Reads::tags, [&] { tag(4, 1); }},
        {"untagged out", Reads::tags, [&] { untag(902, 0); }},
        {"untagged, still listed", Reads::tags, [&] { untag(6, 0); }},
        {"tagged excluded", Reads::tags, [&] { tag(4, 2); }},
        {"untagged excluded", Reads::tags, [&] { untag(30, 2); }},
        {"moved into", Reads::folders, [&] { move(25, folders[2], folders[0]); }},
        {"moved into the excluded", Reads::folders, [&] { move(14, folders[0], folders[2]); }},
        {"moved between listed", Reads::folders, [&] { move(16, folders[0], folders[1]); }},
        {"moved out of the excluded", Reads::folders, [&] { move(10, folders[2], folders[1]); }},
        {"trash", Reads::all, [&] { call<Unit>(kTrash, TextList{assets[600]}); }},
        {"import", Reads::all, [&] { assets.push_back(addAsset("mid.png", 650)); }},
    };
    for (const auto &c : cases) {
        c.run();
        for (size_t i = 0; i < filters.size(); ++i) {
            const int64_t before = detail::mendedAnchors();
            expectPagesMatchFreshListing(filters[i], c.write);
            const bool reads = c.reads == Reads::all || (c.reads == Reads::folders) == (i == 1);
            if (reads)
                EXPECT_GT(detail::mendedAnchors(), before) << c.write << ", listing " << i;
        }
    }
    // A restore gives the asset back with its trash time gone, which no kept state mends from:
    // the listings are walked again and stay exact.
    call<Unit>(kRestore, TextList{assets[600]});
    for (const auto &f : filters)
        expectPagesMatchFreshListing(f, "restore");
}

// A modified-time range is paged by whichever plan reads less, its matches sorted from their
// index or the import order walked from a key; a narrow range and a wide one, at every depth,
// warm and after writes, give the rows of a fresh listing.
TEST_F(ScaleAnchorsTest, ModifiedRangesPageTheSameRowsOnEitherPlan)
{
    std::vector<std::string> assets;
    lib().db().transaction([&] {
        for (int i = 0; i < 8000; ++i) {
            // Modified times scattered over the import order, one a second.
            NewAsset extra;
            const int at = (i * 7919) % 8000;
            char buf[40];
            std::snprintf(buf, sizeof buf, "2025-01-01T%02d:%02d:%02d.000Z", at / 3600, (at / 60) % 60, at % 60);
            extra.modifiedAt = buf;
            assets.push_back(addAsset("a" + std::to_string(i) + ".png", i, extra));
        }
    });
    // 1,000 of the 8,000 (sorted from the index at every depth here) and 4,000 (walked).
    const std::vector<AssetFilter> filters = {
        AssetFilter{AssetFilter_ByDateModified{OptText("2025-01-01T01:00:00.000Z"), OptText("2025-01-01T01:16:39.999Z")}},
        AssetFilter{AssetFilter_ByDateModified{OptText("2025-01-01T00:00:00.000Z"), OptText("2025-01-01T01:06:39.999Z")}},
    };
    const auto checkAll = [&](const std::string &after) {
        for (const auto &f : filters)
            expectPagesMatchFreshListing(f, after);
    };
    checkAll("first reads");
    checkAll("warm reads");
    call<Unit>(kTrash, TextList{assets[7000], assets[3601]});
    checkAll("trashed");
    call<Unit>(kUpdateRating, assets[5000], std::optional<uint8_t>(4));
    checkAll("rated");
    NewAsset extra;
    extra.modifiedAt = "2025-01-01T01:00:00.000Z";
    assets.push_back(addAsset("late.png", 9000, extra));
    checkAll("imported");
    call<Unit>(kRestore, TextList{assets[7000]});
    checkAll("restored");
}

// A write names the columns it changed: the anchors of a listing that reads none of them are
// carried over to the new state, those of one that reads any are not.
TEST_F(ScaleAnchorsTest, KeptAnchorsSurviveEditsOfColumnsTheListingDoesNotRead)
{
    std::vector<std::string> assets;
    lib().db().transaction([&] {
        for (int i = 0; i < 20; ++i)
            assets.push_back(addAsset("a" + std::to_string(i) + ".png", i));
    });
    auto &db = lib().db();
    auto planText = [&](const AssetFilter &f) {
        const AssetQuery plan = queryForFilter(lib(), f);
        Sql keyed;
        keyed << plan.from << plan.where << plan.order;
        return keyed.text();
    };
    const AssetFilter all{AssetFilter_All{}}, rated{AssetFilter_ByRating{3, RatingMode::min}};
    struct Case {
        const char *write;
        std::function<void()> run;
        bool allKept, ratedKept;
    };
    const std::vector<Case> cases = {
        {"title", [&] { call<Unit>(kUpdateTitle, assets[3], OptText("new title")); }, true, true},
        {"description", [&] { call<Unit>(kUpdateDescription, assets[4], OptText("words")); }, true, true},
        {"rating", [&] { call<Unit>(kUpdateRating, assets[5], std::optional<uint8_t>(4)); }, true, false},
        {"trash", [&] { call<Unit>(kTrash, TextList{assets[6]}); }, false, false},
        {"import", [&] { addAsset("late.png", 100); }, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.write);
        const uint32_t before = db.writerDataVersion();
        c.run();
        const auto written = db.tablesWrittenBetween(before, db.writerDataVersion());
        ASSERT_TRUE(written.has_value());
        auto kept = [&](const std::string &text) {
            return std::none_of(written->begin(), written->end(),
                                [&](const std::string &w) { return detail::AnchorCache::listingReads(text, w); });
        };
        EXPECT_EQ(kept(planText(all)), c.allKept);
        EXPECT_EQ(kept(planText(rated)), c.ratedKept);
    }
    // Through the cache itself: an entry made before a title edit is found after it.
    detail::ReadState state{"w", db.writerDataVersion(), true};
    auto anchors = std::make_shared<detail::Anchors>();
    anchors->total = 19;
    detail::anchorCache().put("kept-test", state, anchors);
    call<Unit>(kUpdateTitle, assets[7], OptText("again"));
    state.version = db.writerDataVersion();
    EXPECT_EQ(detail::anchorCache().find(db, "kept-test", state, planText(all)), anchors);
    call<Unit>(kUpdateRating, assets[8], std::optional<uint8_t>(5));
    state.version = db.writerDataVersion();
    EXPECT_EQ(detail::anchorCache().find(db, "kept-test", state, planText(rated)), nullptr);
}

TEST_F(ScaleAnchorsTest, CommitLogRelatesStatesThroughTheTablesWritten)
{
    addAsset("a.png", 1);
    auto &db = lib().db();
    const uint32_t start = db.writerDataVersion();
    call<Unit>(kMarkOpened, ids(filteredAssets(lib(), AssetFilter{AssetFilter_All{}}, std::nullopt, std::nullopt)).front());
    const uint32_t opened = db.writerDataVersion();
    ASSERT_NE(start, opened);
    addAsset("b.png", 2);
    const uint32_t added = db.writerDataVersion();
    const auto firstStep = db.tablesWrittenBetween(start, opened);
    ASSERT_TRUE(firstStep.has_value());
    EXPECT_EQ(*firstStep, std::vector<std::string>{"recent_views"});
    const auto both = db.tablesWrittenBetween(start, added);
    ASSERT_TRUE(both.has_value());
    EXPECT_NE(std::find(both->begin(), both->end(), "assets"), both->end());
    EXPECT_TRUE(db.tablesWrittenBetween(added, added)->empty());
    // A state the log never led to is unknown, and so is going backwards.
    EXPECT_FALSE(db.tablesWrittenBetween(added, start).has_value());
}

TEST_F(ScaleAnchorsTest, ShortReadTakesTheWriterOnlyWhenNoWriteIsUnderWay)
{
    addAsset("a.png", 1);
    {
        ReadScope read(lib().db(), ReadScope::Length::Short);
        EXPECT_TRUE(read.onWriter());
        EXPECT_EQ(countAssets(lib(), AssetFilter{AssetFilter_All{}}), 1);
        // A write inside a read is refused instead of joining the read's transaction.
        EXPECT_THROW(lib().db().prepare("DELETE FROM recent_views"), std::exception);
    }
    lib().db().transaction([&] {
        addAsset("b.png", 2);
        std::thread([&] {
            ReadScope read(lib().db(), ReadScope::Length::Short);
            EXPECT_FALSE(read.onWriter());
            // The other thread reads the committed state, not the open write.
            EXPECT_EQ(countAssets(lib(), AssetFilter{AssetFilter_All{}}), 1);
        }).join();
    });
    EXPECT_EQ(call<AssetGridPage>(kGridPage, AssetFilter{AssetFilter_All{}}, uint32_t(0), uint32_t(10)).totalCount, 2);
}

} // namespace
} // namespace qe::test
