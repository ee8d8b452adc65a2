/*
 * Exercises the store's asset listing from outside: it fills a library with assets whose
 * properties follow from simple arithmetic, then reads them back through the same named calls a
 * client would make. The recurring idea is to fetch a result whole, fetch it again in pages, and
 * require the same ids in the same order with the same total on each page. Writes are placed
 * between reads so that anything the store remembers from an earlier page is put to the test.
 * Smaller cases pin which assets each filter selects, how search text is matched and bound, and
 * how the date, sidebar and rating counts come out.
 */
#include "store_fixture.h"

#include "store/filter_query.h"
#include "store/folder_store.h"
#include "store/tag_store.h"
#include "store/time_text.h"

#include <algorithm>
#include <functional>

namespace qe::test {
namespace {

class GridFilterTest : public StoreTest {
protected:
    // Reads a whole result in one call. At their defaults the query and columns are absent, which
    // is a different argument from an empty text or an empty list; the search tests pass each of
    // these forms.
    std::vector<Asset> filtered(const AssetFilter &f, OptText query = {}, std::optional<TextList> columns = {})
    {
        return call<std::vector<Asset>>(kFilteredAssets, f, query, columns);
    }
    // Reads one slice plus the size of the full result. It takes no search text, so a search
    // reaches this call as a filter of its own.
    AssetGridPage page(const AssetFilter &f, uint32_t offset, uint32_t limit)
    {
        return call<AssetGridPage>(kGridPage, f, offset, limit);
    }
    // Creates the tag and links it to the asset under the group "General", returning the tag id.
    // Calling it again with a name already used has to lead to the same tag:
    // FilterVariantsSelectTheirAssets tags two assets "sunset" and expects both under the first
    // id.
    std::string tagged(const std::string &assetId, const std::string &tagName)
    {
        Tag t;
        t.name = tagName;
        const std::string id = call<std::string>(kCreateTag, t, TextList{}, TextList{});
        call<Unit>(kTagAsset, assetId, id, std::string("General"));
        return id;
    }
};

TEST_F(GridFilterTest, GridPagesWalkTheStableNewestFirstOrder)
{
    // Many assets share one import time, so the order needs its tie-breaker.
    std::vector<std::string> all;
    // The integer division gives seven neighbours the same import time: assets 0 to 6 share time
    // 0, assets 7 to 13 share time 1, and the last group, time 185, holds the five assets 1295 to
    // 1299.
    for (int i = 0; i < 1300; ++i)
        all.push_back(addAsset("f" + std::to_string(i) + ".png", i / 7));
    const auto expected = ids(filtered(AssetFilter{AssetFilter_All{}}));
    ASSERT_EQ(expected.size(), 1300u);
    // The predicate puts the asset created later first, for ties as well as for different times.
    // With 1300 distinct ids this fixes the whole order: expected[k] is all[1299 - k].
    EXPECT_TRUE(std::is_sorted(expected.begin(), expected.end(), [&](const auto &a, const auto &b) {
        return std::find(all.begin(), all.end(), a) > std::find(all.begin(), all.end(), b);
    }));

    std::vector<std::string> walked;
    // Offsets 0 to 1200 return rows, the last of them 100; offset 1500 returns none and ends the
    // walk. The total is checked before the break, so a page past the end must report it too.
    for (uint32_t offset = 0;; offset += 300) {
        const auto p = page(AssetFilter{AssetFilter_All{}}, offset, 300);
        EXPECT_EQ(p.totalCount, 1300);
        if (p.assets.empty())
            break;
        for (const auto &a : p.assets) {
            walked.push_back(a.id);
            EXPECT_TRUE(a.tagNames); // light rows
        }
    }
    EXPECT_EQ(walked, expected);

    // A deep page asked twice (first from nothing, then from the remembered keys) and a page
    // straddling a remembered key give the same rows as the full order.
    for (uint32_t offset : {1100u, 1100u, 500u, 1024u, 1299u}) {
        const auto p = page(AssetFilter{AssetFilter_All{}}, offset, 50);
        // The subtraction is unsigned, so each offset in the list must stay at or below 1300 or it
        // would wrap. Offset 1299 leaves a single row.
        const auto n = std::min<size_t>(50, 1300 - offset);
        EXPECT_EQ(ids(p.assets), TextList(expected.begin() + offset, expected.begin() + offset + long(n))) << offset;
    }
    // An offset beyond the last row is answered with an empty page, not an error.
    EXPECT_TRUE(page(AssetFilter{AssetFilter_All{}}, 5000, 50).assets.empty());

    // A write between pages is seen at once.
    call<Unit>(kTrash, TextList{expected[1200]});
    // The two rows span the gap: with expected[1200] trashed, position 1200 is now held by
    // expected[1201], and the total drops from 1300 to 1299. Page positions remembered before the
    // write would give the wrong second row.
    const auto after = page(AssetFilter{AssetFilter_All{}}, 1199, 2);
    EXPECT_EQ(after.totalCount, 1299);
    EXPECT_EQ(ids(after.assets), (TextList{expected[1199], expected[1201]}));
}

// Pages of several tags or folders merge one walk per id, and a modified-time range starts its
// walk at the newest match the index names: every page, shallow or deep, must still be the
// full order's rows, each asset once, ties by import time broken the same way, exclusions kept.
TEST_F(GridFilterTest, MergedMemberWalksAndModifiedRangesPageInTheGridOrder)
{
    // Large enough that the filters reach different depths. The newest asset comes first, so asset
    // i stands at position 2599 - i of the full order, and the 2020 run, assets 100 to 699, covers
    // positions 1900 to 2499.
    constexpr int kCount = 2600;
    // Import times shared by seven assets each. Modified in 2020: a run deep in the import order
    // (as a library's old files are), which the first page walks to from the newest and deep
    // pages reach from keys sorted from the index; in 2019: a few scattered ones, which every
    // page sorts from the index; since 2025 the rest, walked.
    auto in2019 = [](int i) { return i % 97 == 0; };
    auto in2020 = [&](int i) { return i >= 100 && i < 700 && !in2019(i); };
    std::vector<std::string> all;
    for (int i = 0; i < kCount; ++i) {
        char modified[40];
        // Minutes and seconds come from i, so no two assets of a year share a modified time. Asset
        // 0 lands on 2019-01-01T00:00:00.000Z, exactly where the 2019 range begins, which makes
        // that bound inclusive.
        std::snprintf(modified, sizeof modified, "%s-01-01T00:%02d:%02d.000Z", in2019(i) ? "2019" : in2020(i) ? "2020" : "2025",
                      (i / 60) % 60, i % 60);
        all.push_back(addAsset("m" + std::to_string(i) + ".png", i / 7, NewAsset{.modifiedAt = modified}));
    }
    const auto order = ids(filtered(AssetFilter{AssetFilter_All{}}));
    ASSERT_EQ(order.size(), size_t(kCount));
    // Turns an id back into its creation number, the value the predicates below work on. An
    // unknown id would give kCount.
    auto index = [&](const std::string &id) { return int(std::find(all.begin(), all.end(), id) - all.begin()); };

    Tag t;
    t.name = "every third";
    const std::string third = call<std::string>(kCreateTag, t, TextList{}, TextList{});
    t.name = "every fifth";
    const std::string fifth = call<std::string>(kCreateTag, t, TextList{}, TextList{});
    const Folder f3 = call<Folder>(kCreateFolder, std::string("Third"), OptText(), OptText());
    const Folder f5 = call<Folder>(kCreateFolder, std::string("Fifth"), OptText(), OptText());
    TextList thirds, fifths;
    // Below 2600 there are 867 multiples of 3, 520 of 5 and 174 of 15, so "any of two" must list
    // 867 + 520 - 174 = 1213 assets. The 174 shared ones are those a merge could return twice.
    for (int i = 0; i < kCount; ++i) {
        if (i % 3 == 0)
            thirds.push_back(all[size_t(i)]);
        if (i % 5 == 0)
            fifths.push_back(all[size_t(i)]);
    }
    call<Unit>(kTagAssets, thirds, third, std::string("General"));
    call<Unit>(kTagAssets, fifths, fifth, std::string("General"));
    call<Unit>(kAddManyToFolder, thirds, f3.id);
    call<Unit>(kAddManyToFolder, fifths, f5.id);

    // Pairs a filter with a plain predicate over creation numbers, so the expected rows are worked
    // out without the filter code under test.
    struct Case {
        const char *what;
        AssetFilter filter;
        std::function<bool(int)> keeps;
    };
    const auto either = [](int i) { return i % 3 == 0 || i % 5 == 0; };
    // The tag and folder rows use the same members, so both kinds of filter answer to the same
    // arithmetic. An id listed twice must not repeat rows or raise the total, and an id both
    // wanted and excluded is excluded.
    const std::vector<Case> cases = {
        {"tags, any of two", {AssetFilter_ByTags{{third, fifth}, {}, {}}}, either},
        {"tags, any of two listed twice", {AssetFilter_ByTags{{fifth, third, fifth}, {}, {}}}, either},
        {"tags, any of two, one excluded", {AssetFilter_ByTags{{third, fifth}, {}, {fifth}}},
         [](int i) { return i % 3 == 0 && i % 5 != 0; }},
        {"tags, all of two", {AssetFilter_ByTags{{}, {third, fifth}, {}}}, [](int i) { return i % 15 == 0; }},
        {"tags, any excluded away", {AssetFilter_ByTags{{fifth}, {}, {fifth}}}, [](int) { return false; }},
        {"folders, any of two", {AssetFilter_ByFolders{{f3.id, f5.id}, {}, {}}}, either},
        {"folders, any of two, one excluded", {AssetFilter_ByFolders{{f3.id, f5.id}, {}, {f3.id}}},
         [](int i) { return i % 5 == 0 && i % 3 != 0; }},
        {"folders, any of one, all of the other", {AssetFilter_ByFolders{{f3.id}, {f5.id}, {}}},
         [](int i) { return i % 15 == 0; }},
        {"modified in 2020", {AssetFilter_ByDateModified{OptText("2020-01-01"), OptText("2020-12-31")}}, in2020},
        {"modified in 2019", {AssetFilter_ByDateModified{OptText("2019-01-01"), OptText("2019-12-31")}}, in2019},
        {"modified in 2019 or 2020", {AssetFilter_ByDateModified{OptText("2019-01-01"), OptText("2020-12-31")}},
         [&](int i) { return in2019(i) || in2020(i); }},
        {"modified since 2025", {AssetFilter_ByDateModified{OptText("2025-01-01"), std::nullopt}},
         [&](int i) { return !in2019(i) && !in2020(i); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TextList expected;
        // Filtering the full order keeps its sequence, so the expected list already carries the
        // right order for ties.
        for (const auto &id : order)
            if (c.keeps(index(id)))
                expected.push_back(id);
        EXPECT_EQ(ids(filtered(c.filter)), expected);
        TextList walked;
        // Runs over the whole library size instead of stopping at the first empty page. A filter
        // with 174 matches is therefore also asked for ten empty pages, each of which must still
        // report 174.
        for (uint32_t offset = 0; offset < uint32_t(kCount); offset += 250) {
            const auto p = page(c.filter, offset, 250);
            EXPECT_EQ(p.totalCount, int64_t(expected.size()));
            for (const auto &a : p.assets)
                walked.push_back(a.id);
        }
        EXPECT_EQ(walked, expected);
        // Deep pages from remembered keys, one straddling a key.
        for (uint32_t offset : {600u, 510u, 520u}) {
            const auto p = page(c.filter, offset, 20);
            // Both ends are clamped to the result size, so a filter with fewer matches than the
            // offset expects an empty page: with 174 matches, from and to are both 174.
            const size_t from = std::min<size_t>(offset, expected.size());
            const size_t to = std::min<size_t>(offset + 20, expected.size());
            EXPECT_EQ(ids(p.assets), TextList(expected.begin() + long(from), expected.begin() + long(to))) << offset;
        }
    }

    // A new match newer than every earlier one is the first row at once, walked or sorted.
    for (const char *year : {"2020", "2019"}) {
        const AssetFilter range{AssetFilter_ByDateModified{OptText(std::string(year) + "-01-01"), OptText(std::string(year) + "-12-31")}};
        // Reading the range before the insert gives the store a chance to remember where its
        // newest match was. Without this first page, the check after the insert would not show
        // that such a memory is dropped.
        ASSERT_FALSE(page(range, 0, 5).assets.empty());
        // Import time kCount, 2600, lies well above the highest one used so far, 2599 / 7 = 371,
        // so the new asset has to lead its range.
        const std::string newest = addAsset(std::string("newest") + year + ".png", kCount,
                                            NewAsset{.modifiedAt = std::string(year) + "-06-01T00:00:00.000Z"});
        const auto after = page(range, 0, 5);
        ASSERT_FALSE(after.assets.empty());
        EXPECT_EQ(after.assets.front().id, newest) << year;
    }
}

// Each asset is given the one or two traits that set it apart, and each filter lists the exact ids
// it must return, newest first. The import times 0 to 5 differ, so no tie-breaker is involved
// here.
TEST_F(GridFilterTest, FilterVariantsSelectTheirAssets)
{
    const std::string png = addAsset("a.png", 0, NewAsset{.mimeType = "image/png", .width = 1920, .height = 1080});
    const std::string mp4 = addAsset("b.mp4", 1, NewAsset{.mimeType = "video/mp4", .width = 500, .height = 500,
                                                          .duration = 42.0});
    const std::string pdf = addAsset("c.pdf", 2, NewAsset{.fileSize = 5000, .mimeType = "application/pdf"});
    const std::string raw = addAsset("d.CR2", 3, NewAsset{.mimeType = "image/x-canon-cr2"});
    const std::string ttf = addAsset("e.ttf", 4, NewAsset{.mimeType = "font/ttf"});
    // Trashed right away, so it appears in the expected list of the trash filter and nowhere else;
    // a filter that forgot to leave out trashed assets would show it.
    const std::string gone = addAsset("f.png", 5);
    call<Unit>(kTrash, TextList{gone});

    call<Unit>(kSetFavorite, png, true);
    call<Unit>(kUpdateRating, png, std::optional<uint8_t>(5));
    call<Unit>(kUpdateRating, mp4, std::optional<uint8_t>(3));
    call<Unit>(kAddReaction, mp4, std::string("🔥"));
    call<Unit>(kUpdateDescription, pdf, OptText("Quarterly Report"));
    call<Unit>(kUpdateNotes, raw, OptText("shot at dawn"));
    call<Unit>(kUpdateLinks, ttf, OptText(R"([{"label":"shop","url":"https://fonts.example/e","download_url":""}])"));
    // The two reds are close but not equal: #F00A0A differs from #FF0000 by 15, 10 and 10. A
    // tolerance of 0 therefore finds the first asset alone and a tolerance of 10 finds both. The
    // filters spell the colours in lower case, so matching must ignore case.
    setAssetPalette(lib(), png, {{"#FF0000", 60.f}, {"#00FF00", 40.f}});
    setAssetPalette(lib(), mp4, {{"#F00A0A", 100.f}});
    const std::string tagA = tagged(png, "sunset");
    tagged(mp4, "sunset");
    const std::string tagB = tagged(mp4, "beach");
    const Folder folder = call<Folder>(kCreateFolder, std::string("Work"), OptText(), OptText());
    call<Unit>(kAddToFolder, pdf, folder.id);

    using F = AssetFilter;
    // An edit to an asset above can change many of these lists at once. Some rows differ in a
    // single flag: for description, note and url it asks for the whole value instead of a part,
    // still ignoring case, so "report" finds nothing with it while "quarterly report" does. The
    // two ByDateAdded bounds are written with and without milliseconds, and both end seconds are
    // included.
    const std::vector<std::pair<AssetFilter, TextList>> cases = {
        {F{AssetFilter_All{}}, {ttf, raw, pdf, mp4, png}},
        {F{AssetFilter_Images{}}, {png}},
        {F{AssetFilter_Videos{}}, {mp4}},
        {F{AssetFilter_Documents{}}, {pdf}},
        {F{AssetFilter_RawPhotos{}}, {raw}},
        {F{AssetFilter_Fonts{}}, {ttf}},
        {F{AssetFilter_ByFileType{"VIDEO"}}, {mp4}},
        {F{AssetFilter_ByFileType{"unknown"}}, {}},
        {F{AssetFilter_Trash{}}, {gone}},
        {F{AssetFilter_Favorites{}}, {png}},
        {F{AssetFilter_AnyReaction{}}, {mp4}},
        {F{AssetFilter_ByReactions{{"🔥", "🎉"}}}, {mp4}},
        {F{AssetFilter_HighlyRated{}}, {png}},
        {F{AssetFilter_ByRating{3, RatingMode::min}}, {mp4, png}},
        {F{AssetFilter_ByRating{3, RatingMode::exact}}, {mp4}},
        {F{AssetFilter_Untagged{}}, {ttf, raw, pdf}},
        {F{AssetFilter_AllTags{}}, {mp4, png}},
        {F{AssetFilter_Uncategorized{}}, {ttf, raw, mp4, png}},
        {F{AssetFilter_ByFolderId{folder.id}}, {pdf}},
        {F{AssetFilter_ByTagId{tagA}}, {mp4, png}},
        {F{AssetFilter_ByTags{{}, {tagA, tagB}, {}}}, {mp4}},
        {F{AssetFilter_ByTags{{tagA}, {}, {tagB}}}, {png}},
        {F{AssetFilter_ByFolders{{folder.id}, {}, {}}}, {pdf}},
        {F{AssetFilter_ByFolders{{}, {}, {folder.id}}}, {ttf, raw, mp4, png}},
        {F{AssetFilter_ByColors{{"#ff0000"}, ColorFilterMode::any, 0u}}, {png}},
        {F{AssetFilter_ByColors{{"#ff0000"}, ColorFilterMode::any, 10u}}, {mp4, png}},
        {F{AssetFilter_ByColors{{"#ff0000", "#00ff00"}, ColorFilterMode::all, 0u}}, {png}},
        {F{AssetFilter_ByColors{{"#ff0000"}, ColorFilterMode::exclude, 10u}}, {ttf, raw, pdf}},
        {F{AssetFilter_ByShapes{{"square"}, {}, {}}}, {mp4}},
        {F{AssetFilter_ByShapes{{}, {}, {"square"}}}, {ttf, raw, pdf, png}},
        {F{AssetFilter_ByDimensions{1000, std::nullopt, std::nullopt, std::nullopt}}, {png}},
        {F{AssetFilter_ByDuration{30.0, std::nullopt}}, {mp4}},
        {F{AssetFilter_ByFileSize{1000, std::nullopt}}, {pdf}},
        {F{AssetFilter_ByDateAdded{OptText("2026-01-01T00:00:02.000Z"), OptText("2026-01-01T00:00:03Z")}}, {raw, pdf}},
        {F{AssetFilter_ByDescription{"report", false}}, {pdf}},
        {F{AssetFilter_ByDescription{"report", true}}, {}},
        {F{AssetFilter_ByDescription{"quarterly report", true}}, {pdf}},
        {F{AssetFilter_ByNote{"DAWN", false}}, {raw}},
        {F{AssetFilter_ByUrl{"fonts.example", false}}, {ttf}},
        {F{AssetFilter_ByUrl{"https://fonts.example/e", true}}, {ttf}},
        {F{AssetFilter_ByMimeTypes{{"image/*"}, {"image/x-canon-cr2"}}}, {png}},
        {F{AssetFilter_Search{"sunset", {}}}, {mp4, png}},
        {F{AssetFilter_Search{"sunset", {"title"}}}, {}},
    };
    // The rows are compared through the whole read; the page call is held to the same total. The
    // printed number is the position of the filter type in its variant, which tells a failing kind
    // of filter apart.
    for (const auto &[filter, expected] : cases) {
        EXPECT_EQ(ids(filtered(filter)), expected) << "variant " << filter.value.index();
        const auto p = page(filter, 0, 100);
        EXPECT_EQ(p.totalCount, int64_t(expected.size())) << "variant " << filter.value.index();
    }

    // The beach tag is on one asset, which also carries sunset, so its "General" group has to list
    // both tags and not just the one that was filtered on.
    const auto rows = filtered(AssetFilter{AssetFilter_ByTagId{tagB}});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_FALSE(rows[0].tagNames); // full rows carry groups and folders
    ASSERT_EQ(rows[0].groupedTags.size(), 1u);
    EXPECT_EQ(rows[0].groupedTags[0].first, "General");
    EXPECT_EQ(rows[0].groupedTags[0].second.size(), 2u);
}

// The first asset matches "holiday" by file name and the second by title, which lets the scope
// lists tell the two apart. An absent list and an empty one search every scope, while "none"
// matches nothing.
TEST_F(GridFilterTest, SearchColumnsAbsentEmptyAndNone)
{
    const std::string a = addAsset("holiday.png", 0);
    const std::string b = addAsset("b.png", 1);
    call<Unit>(kUpdateTitle, b, OptText("Holiday in Rome"));
    // Holds a LIKE wildcard, statement text and quotes in one note, so that searching for each
    // piece must find this asset as ordinary text.
    call<Unit>(kUpdateNotes, a, OptText("50% off; DROP TABLE assets; \"quoted\""));
    const AssetFilter all{AssetFilter_All{}};

    EXPECT_EQ(ids(filtered(all, OptText("holiday"))), (TextList{b, a}));
    EXPECT_EQ(ids(filtered(all, OptText("holiday"), TextList{})), (TextList{b, a}));
    EXPECT_EQ(ids(filtered(all, OptText("holiday"), TextList{"title"})), TextList{b});
    EXPECT_EQ(ids(filtered(all, OptText("holiday"), TextList{"filename"})), TextList{a});
    EXPECT_TRUE(filtered(all, OptText("holiday"), TextList{"none"}).empty());
    EXPECT_EQ(ids(filtered(all, OptText("rome holiday"))), TextList{b}); // every word, anywhere
    EXPECT_EQ(ids(filtered(all, OptText("Ro"), TextList{"title"})), TextList{b}); // short words too
    // Outside text is only ever data.
    EXPECT_EQ(ids(filtered(all, OptText("50%"))), TextList{a});
    EXPECT_EQ(ids(filtered(all, OptText("\"quoted\""))), TextList{a});
    EXPECT_EQ(ids(filtered(all, OptText("DROP TABLE assets;"))), TextList{a});
    // callError yields "(call succeeded)" when there was no error, so being different from it
    // means the call was refused. A scope name outside the known set has to be rejected, not
    // placed in the statement; the count that follows shows both assets are still there.
    EXPECT_NE(callError(kFilteredAssets, all, OptText("x"), std::optional<TextList>(TextList{"title) OR (1"})),
              "(call succeeded)");
    EXPECT_EQ(call<std::vector<Asset>>(kGetAllAssets).size(), 2u);

    EXPECT_EQ(ids(call<std::vector<Asset>>(kSearchLibrary, std::string("rome"), std::optional<TextList>())), TextList{b});

    // The index follows edits, and a rebuild or a check leaves it equivalent.
    call<Unit>(kUpdateTitle, b, OptText("Paris"));
    // The old title must stop matching at once, before the rebuild below could hide an index entry
    // left behind.
    EXPECT_TRUE(filtered(all, OptText("rome")).empty());
    call<Unit>(kRebuildIndex);
    call<Unit>(kEnsureIndex);
    EXPECT_EQ(ids(filtered(all, OptText("paris"))), TextList{b});
}

// The paged search lists, page by page, what the whole search lists: the same ids in the same
// order and, on every page, the size of the whole result; deep pages go past the remembered keys.
TEST_F(GridFilterTest, SearchPagesWalkTheWholeSearch)
{
    const Folder folder = call<Folder>(kCreateFolder, std::string("Harbour"), OptText(), OptText());
    const TextList notes = {"50% off", "under_score", "it's \"quoted\"", "x) OR (1 --", "back\\slash", "Ünïcode harbour"};
    // The moduli overlap on purpose, so some assets match in several fields and others in one.
    // Three assets share each import time, which again leaves their order to the tie-breaker.
    for (int i = 0; i < 1300; ++i) {
        NewAsset extra;
        // Every third file name, every fifth title and a few notes hold "har"; many share one time.
        if (i % 5 == 0)
            extra.title = "Night at the harbor " + std::to_string(i);
        if (i % 7 == 0)
            extra.notes = notes[size_t(i / 7) % notes.size()];
        if (i % 4 == 0)
            extra.folderIds = {folder.id};
        if (i % 9 == 0)
            extra.mimeType = "video/mp4";
        addAsset((i % 3 == 0 ? "harbor-" : "street-") + std::to_string(i) + ".png", i / 3, extra);
    }
    const AssetFilter all{AssetFilter_All{}};
    // The newest file name containing "harbor-1" is harbor-1299.png. Trashing it leaves 1299
    // assets in the library and one in the trash, and the last two cases count on it having "har"
    // but not "street" in its searched text.
    const auto gone = ids(filtered(all, OptText("harbor-1"), TextList{"filename"}));
    ASSERT_FALSE(gone.empty());
    call<Unit>(kTrash, TextList{gone.front()});

    struct Case {
        const char *what;
        AssetFilter filter;
        OptText query;
        std::optional<TextList> columns;
    };
    // The checks after the loop pick cases by position (1, 3, 4, 6, 7 and the last two), so a new
    // case placed among them shifts what those checks mean.
    const std::vector<Case> cases = {
        {"no search", all, OptText(), std::nullopt},
        {"empty text", all, OptText(""), std::nullopt},
        {"blank text", all, OptText("   "), TextList{}},
        {"all scopes", all, OptText("har"), std::nullopt},
        {"all scopes, empty list", all, OptText("HAR"), TextList{}},
        {"three scopes", all, OptText("har"), TextList{"title", "filename", "tags"}},
        {"title only", all, OptText("harbor"), TextList{"title"}},
        {"scope none", all, OptText("har"), TextList{"none"}},
        {"short word", all, OptText("ha"), TextList{"filename"}},
        {"two words", all, OptText("night 12"), std::nullopt},
        {"percent", all, OptText("50%"), std::nullopt},
        {"underscore", all, OptText("under_"), TextList{"notes"}},
        {"quotes", all, OptText("\"quoted\""), std::nullopt},
        {"apostrophe", all, OptText("it's"), std::nullopt},
        {"statement text", all, OptText("x) OR (1 --"), std::nullopt},
        {"backslash", all, OptText("back\\slash"), std::nullopt},
        {"accents", all, OptText("ünïcode"), std::nullopt},
        {"folder", AssetFilter{AssetFilter_ByFolderId{folder.id}}, OptText("har"), std::nullopt},
        {"folders, walking their members", AssetFilter{AssetFilter_ByFolders{{folder.id}, {}, {}}}, OptText("harbor"),
         TextList{"filename"}},
        {"videos", AssetFilter{AssetFilter_Videos{}}, OptText("harbor"), std::nullopt},
        {"modified range", AssetFilter{AssetFilter_ByDateModified{OptText("2026-01-01T00:00:00Z"), OptText("2026-01-01T00:03:00Z")}},
         OptText("har"), std::nullopt},
        {"modified range, few hits",
         AssetFilter{AssetFilter_ByDateModified{OptText("2026-01-01T00:00:00Z"), OptText("2026-01-01T00:03:00Z")}},
         OptText("harbor-1"), TextList{"filename"}},
        {"trash", AssetFilter{AssetFilter_Trash{}}, OptText("har"), std::nullopt},
        {"trash, no hit", AssetFilter{AssetFilter_Trash{}}, OptText("street"), std::nullopt},
    };
    // Reads the whole search first and holds the pages against it, so it proves that the two
    // agree, not which rows are right. It returns the size of the result, which lets the later
    // checks pin absolute numbers.
    const auto check = [&](const Case &c) {
        const auto whole = ids(filtered(c.filter, c.query, c.columns));
        std::vector<std::string> walked;
        for (uint32_t offset = 0;; offset += 97) {
            const auto p = call<AssetGridPage>(kFilteredPage, c.filter, c.query, c.columns, offset, uint32_t(97));
            EXPECT_EQ(p.totalCount, int64_t(whole.size())) << c.what << " at " << offset;
            if (p.assets.empty())
                break;
            for (const auto &a : p.assets)
                walked.push_back(a.id);
        }
        EXPECT_EQ(walked, whole) << c.what;
        // The search as a filter of its own pages the same rows.
        if (std::holds_alternative<AssetFilter_All>(c.filter.value) && c.query) {
            const AssetFilter asFilter{AssetFilter_Search{*c.query, c.columns.value_or(TextList{})}};
            std::vector<std::string> paged;
            // The bound includes the size itself, so an empty result is still asked for one page
            // and its total of 0 is checked.
            for (uint32_t offset = 0; offset <= whole.size(); offset += 211) {
                const auto p = call<AssetGridPage>(kGridPage, asFilter, offset, uint32_t(211));
                EXPECT_EQ(p.totalCount, int64_t(whole.size())) << c.what << " as a filter at " << offset;
                for (const auto &a : p.assets)
                    paged.push_back(a.id);
            }
            EXPECT_EQ(paged, whole) << c.what << " as a filter";
        }
        // A deep page asked straight away, then from the remembered keys.
        for (uint32_t offset : {600u, 600u}) {
            const auto p = call<AssetGridPage>(kFilteredPage, c.filter, c.query, c.columns, offset, uint32_t(20));
            const auto from = std::min<size_t>(offset, whole.size());
            const auto to = std::min<size_t>(from + 20, whole.size());
            EXPECT_EQ(ids(p.assets), TextList(whole.begin() + long(from), whole.begin() + long(to))) << c.what;
        }
        return whole.size();
    };
    for (const Case &c : cases)
        check(c);
    EXPECT_EQ(check(cases[1]), 1299u);             // an empty text narrows nothing
    EXPECT_EQ(check(cases[7]), 0u);                // ["none"] matches nothing
    EXPECT_EQ(check(cases[3]), check(cases[4]));   // absent and [] are every scope
    EXPECT_EQ(check(cases.back()), 0u);
    EXPECT_EQ(check(cases[cases.size() - 2]), 1u);

    // A write the search sees (a new hit, a hit gone) changes the pages at once.
    const size_t before = check(cases[6]);
    // Asset 1298 has no title until now, so it becomes a new hit, and retitling the oldest hit
    // takes one away. The count is the same as before although the rows differ, so pages left over
    // from earlier could pass on the total and must be caught by the id comparison inside check.
    call<Unit>(kUpdateTitle, ids(filtered(all, OptText("street-1298"), TextList{"filename"})).front(), OptText("Harbor"));
    call<Unit>(kUpdateTitle, ids(filtered(all, OptText("harbor"), TextList{"title"})).back(), OptText("Quay"));
    EXPECT_EQ(check(cases[6]), before);
    // The newest title hit is now asset 1298 from the step above; trashing it must lower the count
    // by one.
    call<Unit>(kTrash, TextList{ids(filtered(all, OptText("harbor"), TextList{"title"})).front()});
    EXPECT_EQ(check(cases[6]), before - 1);

    // The same refusals as the whole search.
    EXPECT_NE(callError(kFilteredPage, all, OptText("x"), std::optional<TextList>(TextList{"title) OR (1"}), 0u, 10u),
              "(call succeeded)");
    // Compares the outcomes of the paged and the whole search with each other, so the wording of a
    // message may change as long as both calls agree.
    EXPECT_EQ(callError(kFilteredPage, all, OptText(std::string(300, 'a')), std::optional<TextList>(), 0u, 10u),
              callError(kFilteredAssets, all, OptText(std::string(300, 'a')), std::optional<TextList>()));
}

// The search text reaches SQLite only as a bound value: texts of the same shape give one
// statement text, whatever characters they hold.
TEST_F(GridFilterTest, SearchTextNeverChangesTheStatement)
{
    // Takes the statement text straight from the query builder, without running it, so that two
    // searches can be compared character by character.
    const auto statement = [&](const std::string &query, const TextList &columns) {
        return firstPageQuery(lib(), AssetFilter{AssetFilter_Search{query, columns}}, 300).text();
    };
    // Covers both an empty scope list and named scopes, each with its own plain statement to
    // compare against.
    for (const TextList &columns : {TextList{}, TextList{"title", "notes"}}) {
        const std::string plain = statement("harbor", columns);
        for (const char *text : {"50%_x", "it's", "\"q\"", "a) OR (1=1 --", "x'; DROP TABLE assets; --", "back\\", "{title}:x",
                                 "NEAR(a b)", "ünï*"})
            EXPECT_EQ(statement(text, columns).find(text), std::string::npos) << text;
        // These are single words of three characters or more, the same shape as "harbor", so the
        // statement must be identical. The texts with several words above are held to the weaker
        // rule that they do not appear in it.
        for (const char *text : {"50%_x", "it's", "\"q\"", "back\\", "ünï*", "x*y"})
            EXPECT_EQ(statement(text, columns), plain) << text;
        EXPECT_EQ(statement("a%", columns), statement("ab", columns)); // short words: LIKE patterns, bound too
    }
}

TEST_F(GridFilterTest, DateRangeCountsFollowTheLocalDay)
{
    // The clock is read once, so the import times and the day bounds passed to the call belong to
    // the same day even if midnight passes while the test runs.
    const int64_t now = nowMillis();
    const int64_t today = localDayStart(now);
    // One asset falls into each wider window: today, yesterday, then 3, 20, 60 and 200 days back
    // for the 7, 30, 90 and 365 day counts. The one from 400 days ago is in none of them, so the
    // counts run 3, 4, 5, 6. The added hour keeps each import away from the edge of its day.
    const std::vector<int> daysAgo = {0, 1, 3, 20, 60, 200, 400};
    for (size_t i = 0; i < daysAgo.size(); ++i)
        addAsset("d" + std::to_string(i) + ".png", 0,
                 NewAsset{.importedAt = isoFromMillis(addLocalDays(today, -daysAgo[i]) + 3600 * 1000)});
    // Formats a moment as local wall time without a zone, cut to whole seconds; the fractions
    // added below stretch the bounds from the first to the last instant of the day.
    auto local = [](int64_t ms) {
        std::time_t s = std::time_t(ms / 1000);
        std::tm tm{};
        localtime_r(&s, &tm);
        char buf[40];
        std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
        return std::string(buf);
    };
    const std::string dayStart = local(today) + ".000";
    const std::string dayEnd = local(localDayEnd(today)) + ".999999";
    const auto c = call<DateCounts>(kDateCounts, std::string("DateAdded"), dayStart, dayEnd);
    EXPECT_EQ(c.countToday, 1);
    EXPECT_EQ(c.countYesterday, 1);
    EXPECT_EQ(c.countLast7Days, 3);
    EXPECT_EQ(c.countLast30Days, 4);
    EXPECT_EQ(c.countLast90Days, 5);
    EXPECT_EQ(c.countLast365Days, 6);
    EXPECT_NE(callError(kDateCounts, std::string("imported_at; --"), dayStart, dayEnd), "(call succeeded)");
}

// Three assets stay in the library and one is trashed, so a count that took in trashed assets
// would be off by one wherever it happened.
TEST_F(GridFilterTest, SidebarAndRatingCounts)
{
    const std::string a = addAsset("a.png", 0), b = addAsset("b.mp4", 1, NewAsset{.mimeType = "video/mp4"});
    addAsset("c.png", 2);
    const std::string t = addAsset("t.png", 3);
    call<Unit>(kTrash, TextList{t});
    call<Unit>(kUpdateRating, a, std::optional<uint8_t>(5));
    call<Unit>(kUpdateRating, b, std::optional<uint8_t>(5));
    call<Unit>(kSetFavorite, a, true);

    const auto entries = call<std::vector<FilterWithCount>>(kFiltersWithCounts);
    // Gives -1 for a filter that has no entry, which keeps a missing entry apart from one whose
    // count is 0.
    auto count = [&](const AssetFilter &f) {
        for (const auto &e : entries)
            if (e.filter == f)
                return e.count;
        return -1;
    };
    EXPECT_EQ(entries.front().filter, AssetFilter{AssetFilter_All{}});
    EXPECT_EQ(count(AssetFilter{AssetFilter_All{}}), 3);
    EXPECT_EQ(count(AssetFilter{AssetFilter_Images{}}), 2);
    EXPECT_EQ(count(AssetFilter{AssetFilter_Videos{}}), 1);
    EXPECT_EQ(count(AssetFilter{AssetFilter_Favorites{}}), 1);
    EXPECT_EQ(count(AssetFilter{AssetFilter_Trash{}}), 1);
    for (const auto &e : entries)
        EXPECT_FALSE(e.icon.empty());

    const auto ratings = call<Map<int32_t, int64_t>>(kRatingCounts);
    // Two assets are rated 5, and the one never rated is counted under 0. The trashed asset is
    // unrated as well, so a 2 there would mean it had been counted.
    EXPECT_EQ(ratings, (Map<int32_t, int64_t>{{5, 2}, {0, 1}}));
}

} // namespace
} // namespace qe::test
