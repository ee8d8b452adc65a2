// Rebuilds of the search index fired back to back (every Refresh click starts one, none waits):
// they all succeed, never run side by side, leave one complete index, and searches and grid
// pages keep answering from the last committed index while they run.
#include "store_fixture.h"

#include "store/asset_store.h"
#include "store/folder_store.h"
#include "store/schema.h"
#include "store/search_index.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <fstream>
#include <thread>

namespace qe::test {
namespace {

class SearchRebuildTest : public StoreTest {
protected:
    // Enough rows that a rebuild takes long enough to be searched across.
    void fill(int count)
    {
        lib().db().transaction([&] {
            for (int i = 0; i < count; ++i)
                addAsset((i % 10 == 0 ? "harbour-" : "street-") + std::to_string(i) + ".png", i);
        });
    }
    std::vector<Asset> search(const std::string &text, std::optional<TextList> columns = {})
    {
        return call<std::vector<Asset>>(kFilteredAssets, AssetFilter{AssetFilter_All{}}, OptText(text), columns);
    }
    struct Case {
        const char *text;
        std::optional<TextList> scopes;
        TextList found;
    };
    void expectFound(const std::vector<Case> &cases)
    {
        for (const Case &k : cases) {
            TextList found = ids(search(k.text, k.scopes));
            std::sort(found.begin(), found.end());
            TextList expected = k.found;
            std::sort(expected.begin(), expected.end());
            std::string in;
            for (const auto &s : k.scopes.value_or(TextList{}))
                in += " " + s;
            EXPECT_EQ(found, expected) << k.text << (k.scopes ? " in" + in : "");
        }
    }
};

TEST_F(SearchRebuildTest, RebuildsInARowAllSucceedAndLeaveACompleteIndex)
{
    fill(4000);
    const std::vector<Asset> before = search("harb");
    ASSERT_EQ(before.size(), 400u);

    std::vector<std::thread> rebuilds;
    std::vector<std::string> errors(5);
    std::atomic<int> done{0};
    for (int i = 0; i < 5; ++i)
        rebuilds.emplace_back([&, i] {
            errors[i] = harness::errorOf(harness::call(kRebuildIndex));
            ++done;
        });
    // Searches and grid pages made while the rebuilds run answer in full from the index last
    // committed.
    int answeredDuring = 0;
    while (done.load() < 5) {
        const bool running = done.load() < 5;
        EXPECT_EQ(search("harb").size(), 400u);
        EXPECT_EQ(search("harb", TextList{"filename"}).size(), 400u);
        EXPECT_EQ(call<AssetGridPage>(kGridPage, AssetFilter{AssetFilter_All{}}, uint32_t(0), uint32_t(50)).assets.size(), 50u);
        if (running)
            ++answeredDuring;
    }
    for (auto &t : rebuilds)
        t.join();
    for (const std::string &e : errors)
        EXPECT_EQ(e, "(call succeeded)");
    EXPECT_GT(answeredDuring, 0);

    EXPECT_TRUE(searchIndexComplete(lib()));
    EXPECT_EQ(ids(search("harb")), ids(before));
    EXPECT_TRUE(search("harb", TextList{"none"}).empty());
    EXPECT_EQ(search("street", TextList{"filename", "title"}).size(), 3600u);
}

// One after another on one thread, each waits for its own run.
TEST_F(SearchRebuildTest, SequentialRebuildsEachRun)
{
    fill(50);
    for (int i = 0; i < 5; ++i) {
        call<Unit>(kRebuildIndex);
        EXPECT_TRUE(searchIndexComplete(lib()));
    }
    EXPECT_EQ(search("harbour-40.").size(), 1u);
}

// File names live in an index of their own: every word of a search still matches in any scope
// asked for, one word in a title and the next in a file name included, and a renamed file is
// found by its new name only.
TEST_F(SearchRebuildTest, FileNamesAreSearchedBesideTheOtherScopes)
{
    NewAsset walk;
    walk.title = "Evening walk";
    // A file of its own, to be renamed.
    const fs::path dir = root() / "outside";
    fs::create_directories(dir);
    std::ofstream(dir / "harbour-sunset.png") << "picture";
    walk.filePath = (dir / "harbour-sunset.png").string();
    NewAsset view;
    view.title = "harbour view";
    const std::string a = addAsset("harbour-sunset.png", 0, walk), b = addAsset("street.png", 1, view), c = addAsset("ab.png", 2);
    expectFound({
        {"harbour", std::nullopt, {a, b}},
        {"harbour", TextList{"filename"}, {a}},
        {"harbour", TextList{"title"}, {b}},
        {"evening sunset", std::nullopt, {a}},
        {"evening sunset", TextList{"title", "filename"}, {a}},
        {"evening sunset", TextList{"title"}, {}},
        {"sunset harbour", TextList{"filename"}, {a}},
        {"ab", TextList{"filename"}, {c}},
        {"wa sunset", std::nullopt, {a}},
        {"wa ab", std::nullopt, {}},
    });

    call<Unit>(kRenameFile, a, std::string("dawn.png"));
    EXPECT_TRUE(search("sunset").empty());
    EXPECT_EQ(ids(search("dawn", TextList{"filename"})), TextList{a});
    // A rebuild keeps both indexes whole.
    call<Unit>(kRebuildIndex);
    EXPECT_EQ(ids(search("evening dawn")), TextList{a});
    EXPECT_TRUE(search("sunset").empty());
}

// Folders' names and descriptions live in an index of their own, met through the memberships:
// each word of a search may sit in a different folder of the asset, in its file name or in its
// own text, and a move, a folder's new name or description and a deleted folder are found at
// once, with no asset's row written again.
TEST_F(SearchRebuildTest, FolderNamesAreSearchedBesideTheOtherScopes)
{
    NewAsset walk;
    walk.title = "Evening walk";
    NewAsset poster;
    poster.title = "paris poster";
    const std::string a = addAsset("harbour.png", 0, walk), b = addAsset("street.png", 1, poster), c = addAsset("quay.png", 2);
    const Folder holiday = createFolder(lib(), "Holiday", std::nullopt);
    const Folder paris = createFolder(lib(), "Paris", std::nullopt);
    const Folder xy = createFolder(lib(), "XY", std::nullopt);
    FolderPropertiesUpdate described;
    described.description = "Summer in Lisbon";
    updateFolderProperties(lib(), holiday.id, described);
    addAssetsToFolder(lib(), {a, b}, holiday.id);
    addAssetsToFolder(lib(), {a}, paris.id);
    addAssetsToFolder(lib(), {c}, xy.id);
    const TextList folders{"folders"};
    expectFound({
        {"holiday", std::nullopt, {a, b}},
        {"holiday", folders, {a, b}},
        {"holiday", TextList{"title", "filename"}, {}},
        {"lisbon", TextList{"folder_descriptions"}, {a, b}},
        {"lisbon", folders, {}},
        {"holiday paris", folders, {a}},
        {"holiday paris", std::nullopt, {a, b}},
        {"holiday paris", TextList{"title"}, {}},
        {"evening holiday harbour", std::nullopt, {a}},
        {"evening holiday", TextList{"title", "folders"}, {a}},
        {"evening holiday", TextList{"filename", "folders"}, {}},
        {"harbour paris", TextList{"filename", "folders"}, {a}},
        {"lisbon paris", TextList{"folders", "folder_descriptions"}, {a}},
        {"xy", folders, {c}},
        {"xy quay", std::nullopt, {c}},
        {"xy holiday", std::nullopt, {}},
        {"holiday", TextList{"none"}, {}},
    });

    // Out of Holiday into Paris: b keeps only its title's "paris".
    moveAssetsBetweenFolders(lib(), {b}, holiday.id, paris.id);
    renameOrMoveFolder(lib(), paris.id, "Rome", std::nullopt);
    described.description = "Winter in Oslo";
    updateFolderProperties(lib(), holiday.id, described);
    deleteFolder(lib(), xy.id);
    const auto changed = std::vector<Case>{
        {"holiday", std::nullopt, {a}},
        {"paris", std::nullopt, {b}},
        {"rome", folders, {a, b}},
        {"lisbon", std::nullopt, {}},
        {"oslo rome", std::nullopt, {a}},
        {"xy", std::nullopt, {}},
    };
    expectFound(changed);
    // A rebuild, and a library indexed before folders had an index of their own, give the same.
    call<Unit>(kRebuildIndex);
    expectFound(changed);
    lib().db().exec("DROP TRIGGER folders_search_added; DROP TRIGGER folders_search_changed;"
                    "DROP TRIGGER folders_search_removed; DROP TABLE asset_search_folders;");
    const std::optional<int> before = schemaVersionBefore("CREATE VIRTUAL TABLE IF NOT EXISTS asset_search_folders");
    ASSERT_TRUE(before);
    lib().db().exec(("PRAGMA user_version = " + std::to_string(*before)).c_str());
    migrate(lib().db());
    expectFound(changed);
    renameOrMoveFolder(lib(), holiday.id, "Travels", std::nullopt);
    expectFound({{"travels oslo", std::nullopt, {a}}, {"holiday", std::nullopt, {}}});
}

// An edit gives its asset's row of the index again in place: after every kind of edit, on one
// asset, a few or many, the asset is found by its new words and no longer by its old ones, the
// index agrees with its own text (FTS5's integrity check), keeps one row per asset and the file
// names as they were, and an asset the index lost is put back by its next edit.
TEST_F(SearchRebuildTest, EditsGiveTheirAssetsRowsAgainInPlace)
{
    NewAsset quiet;
    quiet.title = "Quiet harbour";
    const std::string a = addAsset("lantern.png", 0, quiet);
    TextList crowd;
    for (int i = 0; i < 40; ++i)
        crowd.push_back(addAsset("crowd-" + std::to_string(i) + ".png", i + 1));
    const std::string sail = createTagNamed("Sailboat");
    call<Unit>(kAddAlias, sail, std::string("yacht"));
    const std::string mast = createTagNamed("Mast");

    const auto checkIndex = [&](const std::string &after) {
        EXPECT_NO_THROW(lib().db().exec("INSERT INTO asset_search (asset_search, rank) VALUES ('integrity-check', 0)"))
            << after;
        EXPECT_NO_THROW(lib().db().exec("INSERT INTO asset_search_names (asset_search_names, rank) VALUES ('integrity-check', 0)"))
            << after;
        EXPECT_TRUE(searchIndexComplete(lib())) << after;
        auto rows = lib().db().prepare("SELECT (SELECT count(*) FROM asset_search_docsize), "
                                       "(SELECT count(*) FROM asset_search_names_docsize), (SELECT count(*) FROM assets)");
        ASSERT_TRUE(rows.step());
        EXPECT_EQ(rows.int64(0), rows.int64(2)) << after;
        EXPECT_EQ(rows.int64(1), rows.int64(2)) << after;
    };
    const TextList first10(crowd.begin(), crowd.begin() + 10);
    struct Edit {
        const char *what;
        std::function<void()> apply;
        std::vector<Case> expected;
    };
    const std::vector<Edit> edits = {
        {"title", [&] { call<Unit>(kUpdateTitle, a, OptText("Stormy quay")); },
         {{"stormy", TextList{"title"}, {a}}, {"quiet", std::nullopt, {}}, {"lantern", TextList{"filename"}, {a}}}},
        {"notes", [&] { call<Unit>(kUpdateNotes, a, OptText("lighthouse keeper")); },
         {{"lighthouse", TextList{"notes"}, {a}}, {"stormy lighthouse", std::nullopt, {a}}}},
        {"title cleared", [&] { call<Unit>(kUpdateTitle, a, OptText()); },
         {{"stormy", std::nullopt, {}}, {"lighthouse", std::nullopt, {a}}}},
        {"rating", [&] { call<Unit>(kUpdateRating, a, std::optional<uint8_t>(4)); }, {}},
        {"tag with an alias, one asset", [&] { call<Unit>(kTagAssets, TextList{a}, sail, std::string("General")); },
         {{"yacht", TextList{"aliases"}, {a}}, {"sailboat", TextList{"tags"}, {a}}}},
        {"tag, many assets", [&] { call<Unit>(kTagAssets, crowd, mast, std::string("General")); },
         {{"mast", TextList{"tags"}, crowd}}},
        {"untag, a few assets", [&] { call<Unit>(kUntagAssets, first10, mast); },
         {{"mast", TextList{"tags"}, TextList(crowd.begin() + 10, crowd.end())}}},
        {"untag, one asset", [&] { call<Unit>(kUntagAsset, a, sail); }, {{"yacht", std::nullopt, {}}}},
        {"reaction", [&] { call<Unit>(kAddReaction, a, std::string("\U0001F525")); }, {}},
        {"file named again",
         [&] {
             AssetFileUpdate named;
             named.filename = "beacon.png";
             updateAssetFile(lib(), a, named);
         },
         {{"beacon", TextList{"filename"}, {a}}, {"lantern", std::nullopt, {}}, {"lighthouse", std::nullopt, {a}}}},
    };
    for (const Edit &e : edits) {
        e.apply();
        SCOPED_TRACE(e.what);
        expectFound(e.expected);
        checkIndex(e.what);
    }
    auto rating = lib().db().prepare("SELECT rating, reactions FROM asset_search WHERE rowid = (SELECT seq FROM assets WHERE id = ?)");
    rating.bind(1, a);
    ASSERT_TRUE(rating.step());
    EXPECT_EQ(rating.text(0), "4");
    EXPECT_EQ(rating.text(1), "\U0001F525");
    rating.reset();

    // A row the index lost (an interrupted rebuild) comes back with the asset's next edit.
    lib().db().transaction([&] {
        lib().db().prepare("DELETE FROM asset_search WHERE rowid = (SELECT seq FROM assets WHERE id = ?)").bind(1, a).run();
        lib().db().prepare("UPDATE meta SET value = CAST(value AS INTEGER) - 1 WHERE key = 'search_index_rows'").run();
    });
    EXPECT_FALSE(searchIndexComplete(lib()));
    call<Unit>(kUpdateTitle, a, OptText("Harbour again"));
    expectFound({{"again", TextList{"title"}, {a}}, {"lighthouse", std::nullopt, {a}}});
    checkIndex("a lost row edited");
}

} // namespace
} // namespace qe::test
