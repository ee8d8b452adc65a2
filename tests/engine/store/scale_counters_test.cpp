// The counters kept by triggers (sidebar classes, ratings, folder and tag members, per-asset
// link counts) against a full recount after a long random sequence of the writes that move
// them: imports, edits, folder and tag changes, trash and restore, deletion, locking.
#include "store_fixture.h"

#include "library_builder.h"

#include "store/asset_edit.h"
#include "store/filter_query.h"
#include "store/folder_store.h"
#include "store/schema.h"
#include "store/search_index.h"
#include "store/tag_store.h"

#include "core/app_state.h"
#include "store/asset_store.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Writes of many kinds run against a test library, and after them the stored counts are held
// against two independent sources: SQL recounts of the rows, and the listings the store itself
// returns. The tests differ in how the state comes about: a seeded random sequence, one write at a
// time, a killed process, the index check, a refill and a bulk build. The binary also plays a
// second part: the crash test starts it again with a variable in its environment, and a static
// initialiser then acts as the writer before any test can run.
extern char **environ;

namespace qe::test {
namespace {

// The writer the crash test kills: run as a child of the test binary (named by this variable),
// it opens the library, starts one write transaction that moves every kind of counter, says so
// in the file next to the library, and waits inside the transaction to be killed.
constexpr const char *kCrashWriterVariable = "QUONTA_TEST_CRASH_WRITER";

// Being a static initialiser, this runs before main. Without the variable it returns at once and
// the tests run as usual; with it the lambda never returns, because the process is either killed
// inside the transaction or leaves through _exit.
[[maybe_unused]] const bool crashWriter = [] {
    const char *library = std::getenv(kCrashWriterVariable);
    if (!library)
        return false;
    auto &app = AppState::instance();
    // The child gets an app data folder of its own beside the library, set before the library is
    // loaded.
    app.setAppDataDir(fs::path(library).parent_path() / "crash-app");
    app.loadLibrary(library);
    Library &lib = *app.library();
    // The ids are gathered before the transaction opens. The writes below index up to all[9]
    // without a bounds check, so the library needs at least ten listed assets; the at() calls on
    // tags and folders throw if there are fewer than two of either.
    const auto all = [&] {
        std::vector<std::string> out;
        for (const auto &a : filteredAssets(lib, AssetFilter{AssetFilter_All{}}, std::nullopt, std::nullopt))
            out.push_back(a.id);
        return out;
    }();
    const auto folders = allFoldersFlat(lib);
    const auto tags = allTags(lib);
    // One transaction holds every write, so nothing is committed when the process dies. Each write
    // takes assets of its own (0 and 1 rated, 2 and 3 tagged, 7 and 8 trashed, and so on), so no
    // write undoes another's effect on the counters.
    lib.db().transaction([&] {
        setAssetRating(lib, {all[0], all[1]}, uint8_t(5));
        assignTag(lib, {all[2], all[3]}, tags.at(0).id, "General");
        unassignTag(lib, {all[4]}, tags.at(1).id);
        addAssetsToFolder(lib, {all[5]}, folders.at(1).id);
        removeAssetsFromFolder(lib, {all[6]}, folders.at(0).id);
        trashAssets(lib, {all[7], all[8]});
        deleteAssets(lib, {all[9]});
        NewAsset extra;
        extra.filename = "crash.png";
        extra.filePath = "/nonexistent/crash.png";
        extra.mimeType = "image/png";
        extra.fileHash = "crash";
        extra.isManaged = false;
        extra.folderIds = {folders.at(0).id};
        insertAsset(lib, extra);
        // The stream is a temporary, closed at the end of this statement, so the marker exists on
        // disk before the sleep begins. It is a plain file because the parent could not see an
        // uncommitted row.
        std::ofstream(fs::path(library).parent_path() / "crash-writer-waits") << "mid-write\n";
        // Killed here, with the transaction open.
        std::this_thread::sleep_for(std::chrono::seconds(60));
    });
    // Reached only if nobody kills the process during the sleep. _exit keeps main and the tests
    // from running in the child, and a normal exit makes the parent's WIFSIGNALED check fail.
    _exit(3);
}();

// The two checks complement each other. The SQL recount sees every row, including those a locked
// folder hides, while the listings see what a caller would get, so a count can be exact in the
// table and still be answered wrongly.
class ScaleCountersTest : public StoreTest {
protected:
    // Reads the first column of the first row as an integer, so the query must yield a row, as a
    // bare count(*) does even over no matches.
    int64_t scalar(const std::string &sql)
    {
        auto st = lib().db().prepare(sql.c_str());
        st.step();
        return st.int64(0);
    }

    // Every stored counter equals the count of the rows it stands for.
    void expectStoredCountersExact(const std::string &when)
    {
        SCOPED_TRACE(when);
        // Keys are counter names in asset_counters, values the condition on assets (alias a) that
        // the counter stands for. Only "trash" looks at deleted rows; a trashed asset must
        // therefore leave every other class it was in.
        std::map<std::string, std::string> recount = {
            {"live", "deleted_at IS NULL"},
            {"trash", "deleted_at IS NOT NULL"},
            {"favorite", "deleted_at IS NULL AND is_favorite = 1"},
            {"untagged", "deleted_at IS NULL AND NOT EXISTS (SELECT 1 FROM tag_assets t WHERE t.asset_seq = a.seq)"},
            {"uncategorized", "deleted_at IS NULL AND NOT EXISTS (SELECT 1 FROM folder_assets f WHERE f.asset_seq = a.seq)"},
        };
        // Every kind is checked even if no asset has it, so a counter that failed to fall back to
        // zero shows up too.
        for (const char *k : {"image", "video", "audio", "document", "source", "raw", "font", "model3d", "other"})
            recount[std::string("kind:") + k] = std::string("deleted_at IS NULL AND kind = '") + k + "'";
        // An unrated asset has a NULL rating, which coalesce turns into 0, so it belongs to
        // "rating:0" and the six rating counters together cover all live assets rated 0 to 5 or
        // not at all.
        for (int r = 0; r <= 5; ++r)
            recount["rating:" + std::to_string(r)] = "deleted_at IS NULL AND coalesce(rating, 0) = " + std::to_string(r);
        for (const auto &[name, where] : recount)
            EXPECT_EQ(scalar("SELECT n FROM asset_counters WHERE name = '" + name + "'"),
                      scalar("SELECT count(*) FROM assets a WHERE " + where))
                << name;
        // Counts the assets whose stored link numbers disagree with their membership rows, so zero
        // means all agree. There is no deleted_at condition: a trashed asset keeps its links, and
        // they still count here.
        EXPECT_EQ(scalar("SELECT count(*) FROM assets a WHERE tag_links <> "
                         "(SELECT count(*) FROM tag_assets t WHERE t.asset_seq = a.seq) OR folder_links <> "
                         "(SELECT count(*) FROM folder_assets f WHERE f.asset_seq = a.seq)"),
                  0);
        // Unlike the per-asset link numbers, a folder's count leaves out trashed members: three
        // members with one in the trash must give 2. The tag query below follows the same rule.
        EXPECT_EQ(scalar("SELECT count(*) FROM folders f WHERE asset_count <> (SELECT count(*) FROM folder_assets m "
                         "JOIN assets a ON a.seq = m.asset_seq WHERE m.folder_id = f.id AND a.deleted_at IS NULL)"),
                  0);
        EXPECT_EQ(scalar("SELECT count(*) FROM tags t WHERE asset_count <> (SELECT count(*) FROM tag_assets m "
                         "JOIN assets a ON a.seq = m.asset_seq WHERE m.tag_id = t.id AND a.deleted_at IS NULL)"),
                  0);
        // Each tag_assets row carries copies of its asset's import time and live state. Trashing
        // or restoring an asset has to update every one of its rows, or this finds the stale ones.
        EXPECT_EQ(scalar("SELECT count(*) FROM tag_assets m JOIN assets a ON a.seq = m.asset_seq "
                         "WHERE m.asset_imported_at <> a.imported_at OR m.live <> (a.deleted_at IS NULL)"),
                  0);
        // The search index's kept row count, once kept, is its number of rows.
        if (scalar("SELECT count(*) FROM meta WHERE key = 'search_index_rows'") == 1)
            EXPECT_EQ(scalar("SELECT CAST(value AS INTEGER) FROM meta WHERE key = 'search_index_rows'"),
                      scalar("SELECT count(*) FROM asset_search_docsize"));
    }

    // What the calls answer from the counters equals the listing of the same filter, which
    // reads the rows themselves (and so leaves out what a locked folder hides).
    void expectAnswersMatchListings(const std::string &when)
    {
        SCOPED_TRACE(when);
        for (const auto &f : filtersWithCounts(lib())) {
            SCOPED_TRACE(f.name);
            // All Tags counts the library's tags, not assets.
            if (std::holds_alternative<AssetFilter_AllTags>(f.filter.value))
                continue;
            // The listing has no limit, so its size is the number to match. Three separate ways of
            // getting a total are compared with it: the sidebar count, the total of a page of zero
            // rows, and countAssets.
            const auto listed = int64_t(filteredAssets(lib(), f.filter, std::nullopt, std::nullopt).size());
            EXPECT_EQ(int64_t(f.count), listed);
            EXPECT_EQ(assetGridPage(lib(), f.filter, 0, 0).totalCount, listed);
            EXPECT_EQ(countAssets(lib(), f.filter), listed);
        }
        // Ratings that no listed asset has never enter this map, so the equality below also
        // requires ratingCounts to leave out empty ratings.
        std::map<int32_t, int64_t> ratings;
        for (const auto &a : filteredAssets(lib(), AssetFilter{AssetFilter_All{}}, std::nullopt, std::nullopt))
            ++ratings[a.rating ? int32_t(*a.rating) : 0];
        const auto counted = ratingCounts(lib());
        // The extra parentheses keep the comma in the template arguments from being taken as a
        // separator of macro arguments.
        EXPECT_EQ((std::map<int32_t, int64_t>(counted.begin(), counted.end())), ratings);
        std::map<std::string, int64_t> members;
        for (const auto &folder : allFoldersFlat(lib())) {
            // Hidden folders are skipped here, so the comparison of the whole maps below fails if
            // folderMemberCounts reports one of them.
            if (!assetVisibleFolder(folder.id))
                continue;
            const auto n = int64_t(assetsInFolder(lib(), folder.id).size());
            // Empty folders stay out of the expected map, yet their page total is still checked
            // against 0.
            if (n > 0)
                members[folder.id] = n;
            EXPECT_EQ(assetGridPage(lib(), AssetFilter{AssetFilter_ByFolderId{folder.id}}, 0, 0).totalCount, n);
        }
        const auto folderCounts = folderMemberCounts(lib());
        EXPECT_EQ((std::map<std::string, int64_t>(folderCounts.begin(), folderCounts.end())), members);
        // The two filter forms name the same assets: the total for a single tag id is held against
        // the full listing of "any of" that one tag.
        for (const auto &tag : allTags(lib())) {
            const auto listed = filteredAssets(lib(), AssetFilter{AssetFilter_ByTags{{tag.id}, {}, {}}}, std::nullopt, std::nullopt);
            EXPECT_EQ(assetGridPage(lib(), AssetFilter{AssetFilter_ByTagId{tag.id}}, 0, 0).totalCount, int64_t(listed.size()));
        }
    }

    // Asks for the hidden folders afresh on each call, so a lock or unlock between two checks is
    // taken into account.
    bool assetVisibleFolder(const std::string &folderId)
    {
        const auto hidden = hiddenFolderIds(lib());
        return std::find(hidden.begin(), hidden.end(), folderId) == hidden.end();
    }
};

TEST_F(ScaleCountersTest, RandomWritesKeepEveryCounterEqualToARecount)
{
    // The fixed seed makes the generator give the same numbers on every run, so a failing step can
    // be met again.
    std::mt19937 rng(20261217);
    // Gives an index from 0 to n - 1; n must not be zero, since the remainder would then be
    // undefined.
    auto pick = [&](size_t n) { return size_t(rng() % n); };
    static const std::vector<std::pair<const char *, const char *>> kinds = {
        {"photo.jpg", "image/jpeg"}, {"clip.mp4", "video/mp4"}, {"song.mp3", "audio/mpeg"},
        {"paper.pdf", "application/pdf"}, {"main.cpp", "text/x-c"}, {"shot.cr2", "image/x-canon-cr2"},
        {"face.ttf", "font/ttf"}, {"cube.obj", "model/obj"}, {"blob.bin", "application/octet-stream"}};
    std::vector<std::string> assets, folders, tags;
    // F3 is created inside F0, so the sequence also covers a nested folder whose parent may be
    // locked.
    for (int i = 0; i < 4; ++i)
        folders.push_back(createFolder(lib(), "F" + std::to_string(i), i == 3 ? std::optional(folders[0]) : std::nullopt).id);
    for (int i = 0; i < 3; ++i) {
        Tag t;
        t.name = "T" + std::to_string(i);
        tags.push_back(createTag(lib(), t, {}, {}));
    }
    // Draws 1 to `most` assets with repetition and then drops the duplicates, so fewer may come
    // back: the draws 7, 2, 7 give two ids. With no assets the result is empty.
    auto some = [&](size_t most) {
        std::vector<std::string> out;
        const size_t n = 1 + pick(most);
        for (size_t i = 0; i < n && !assets.empty(); ++i)
            out.push_back(assets[pick(assets.size())]);
        // std::unique removes only neighbours that are equal, so the ids have to be sorted first.
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    };
    int imported = 0, refused = 0;
    for (int step = 0; step < 600; ++step) {
        // With fewer than five assets the step is always an import. That keeps the list from
        // running empty, which the pick(assets.size()) calls below depend on.
        const size_t op = assets.size() < 5 ? 0 : pick(16);
        // A write that touches an asset of a locked folder is refused as if the asset were
        // absent, one into a locked folder as locked; the counters must stay exact either way.
        try {
        switch (op) {
        case 0:
        // Two of the sixteen outcomes import, so the library grows faster than the rarer deletions
        // shrink it.
        case 1: {
            const auto &[name, mime] = kinds[pick(kinds.size())];
            NewAsset extra;
            extra.mimeType = mime;
            if (pick(3) == 0)
                extra.rating = uint8_t(1 + pick(5));
            if (pick(4) == 0)
                extra.folderIds = {folders[pick(folders.size())]};
            // An import into a locked folder throws here, before the id is stored or the number
            // advanced, so `assets` holds only ids that were really inserted and the next import
            // reuses the number.
            assets.push_back(addAsset(std::to_string(imported) + name, imported, extra));
            ++imported;
            break;
        }
        case 2: setAssetRating(lib(), some(3), pick(6) == 0 ? std::nullopt : std::optional<uint8_t>(uint8_t(1 + pick(5)))); break;
        case 3: setAssetFavorite(lib(), assets[pick(assets.size())], pick(2) == 0); break;
        case 4: assignTag(lib(), some(4), tags[pick(tags.size())], "General"); break;
        case 5: unassignTag(lib(), some(4), tags[pick(tags.size())]); break;
        case 6: addAssetsToFolder(lib(), some(4), folders[pick(folders.size())]); break;
        case 7: removeAssetsFromFolder(lib(), some(4), folders[pick(folders.size())]); break;
        // Source and target are drawn separately and may be the same folder, so a move onto itself
        // is tried as well.
        case 8: moveAssetsBetweenFolders(lib(), some(3), folders[pick(folders.size())], folders[pick(folders.size())]); break;
        case 9: trashAssets(lib(), some(3)); break;
        case 10: restoreAssets(lib(), some(3)); break;
        case 11: {
            // Three times in four nothing is deleted, which leaves about one deletion in 64 steps,
            // each of at most two assets.
            if (pick(4) != 0)
                break;
            const auto victims = some(2);
            // The ids leave the local list only after the deletion went through. If it is refused,
            // the exception skips the loop and the list still matches the library.
            deleteAssets(lib(), victims);
            for (const auto &v : victims)
                assets.erase(std::remove(assets.begin(), assets.end(), v), assets.end());
            break;
        }
        case 12: setFolderProtection(lib(), folders[pick(folders.size())], "ui_only"); break;
        case 13: removeFolderProtection(lib(), folders[pick(folders.size())]); break;
        case 14: {
            // Any of the folders may be drawn, protected or not. The session state lasts into
            // later steps, so it decides which of their writes are refused.
            const auto &f = folders[pick(folders.size())];
            if (pick(2) == 0)
                FolderSessions::instance().unlock(f);
            else
                FolderSessions::instance().lock(f);
            break;
        }
        case 15: markAssetOpened(lib(), assets[pick(assets.size())]); break;
        }
        } catch (const std::exception &e) {
            // Only these two refusals are expected; any other message fails the test but lets the
            // sequence go on. The rfind call with position 0 tests whether the text starts with
            // the phrase.
            const std::string why = e.what();
            EXPECT_TRUE(why.find("not found") != std::string::npos || why.rfind("The folder is locked", 0) == 0) << why;
            ++refused;
        }
        // Checks after steps 149, 299, 449 and 599, so the last one covers the whole sequence.
        if (step % 150 == 149) {
            expectStoredCountersExact("step " + std::to_string(step));
            expectAnswersMatchListings("step " + std::to_string(step));
        }
    }
    EXPECT_LT(refused, 300) << "most writes must have gone through";
    // Deleting a tag and a folder drops their memberships through the cascades.
    deleteTag(lib(), tags.front());
    deleteFolder(lib(), folders[1]);
    restoreAllAssets(lib());
    FolderSessions::instance().clear();
    expectStoredCountersExact("after deleting a tag and a folder");
    expectAnswersMatchListings("after deleting a tag and a folder");
    // The answers were just checked with the sessions cleared; unlocking every folder and checking
    // again compares them when nothing is hidden. It also lets the listing below return every
    // asset to be trashed.
    for (const auto &f : folders)
        FolderSessions::instance().unlock(f);
    expectAnswersMatchListings("every folder unlocked");
    wipeTrash(lib());
    trashAssets(lib(), ids(filteredAssets(lib(), AssetFilter{AssetFilter_All{}}, std::nullopt, std::nullopt)));
    expectStoredCountersExact("everything in the trash");
    expectAnswersMatchListings("everything in the trash");
    // The sessions belong to a process-wide instance that outlives this test's library, so they
    // are emptied for the tests that follow.
    FolderSessions::instance().clear();
}

// Each kind of write, one at a time: afterwards every counter equals a recount and every answer
// the counters give equals the listing it stands for.
TEST_F(ScaleCountersTest, EachKindOfWriteKeepsTheCountersEqualToARecount)
{
    std::vector<std::string> assets;
    const auto folder = createFolder(lib(), "F", std::nullopt).id;
    const auto locked = createFolder(lib(), "L", std::nullopt).id;
    Tag t;
    t.name = "T";
    const auto tag = createTag(lib(), t, {}, {});
    // The remainders mix the classes: i = 5 is a jpg rated 1 inside the folder, while i = 4 is a
    // jpg with no rating and no folder.
    for (int i = 0; i < 12; ++i)
        assets.push_back(addAsset("a" + std::to_string(i) + (i % 3 ? ".jpg" : ".mp4"), i,
                                  NewAsset{.mimeType = i % 3 ? "image/jpeg" : "video/mp4",
                                           .rating = i % 4 ? std::optional<uint8_t>(uint8_t(i % 5 + 1)) : std::nullopt,
                                           .folderIds = i % 2 ? std::vector<std::string>{folder} : std::vector<std::string>{}}));
    assignTag(lib(), {assets[0], assets[1], assets[2]}, tag, "General");
    // assets[3] is already in the first folder and so belongs to two, while assets[4] is only in
    // the one locked later.
    addAssetsToFolder(lib(), {assets[3], assets[4]}, locked);
    // Declared outside the table because one entry stores the recovery point's id here and a later
    // entry restores it.
    std::string point;
    const fs::path sourceFolder = root() / "source";
    // The entries run in this order and build on each other: the restore needs the earlier trash,
    // and the unlock needs the lock before it.
    const std::vector<std::pair<const char *, std::function<void()>>> writes = {
        {"insert", [&] { assets.push_back(addAsset("new.jpg", 100, NewAsset{.rating = 3, .folderIds = {folder}})); }},
        {"delete", [&] { deleteAssets(lib(), {assets[11]}); }},
        {"trash", [&] { trashAssets(lib(), {assets[0], assets[5]}); }},
        {"restore", [&] { restoreAssets(lib(), {assets[0]}); }},
        {"rating", [&] { setAssetRating(lib(), {assets[1], assets[2]}, uint8_t(4)); }},
        {"rating cleared", [&] { setAssetRating(lib(), {assets[1]}, std::nullopt); }},
        {"tag added", [&] { assignTag(lib(), {assets[6], assets[7]}, tag, "General"); }},
        {"tag removed", [&] { unassignTag(lib(), {assets[0], assets[6]}, tag); }},
        {"folder added", [&] { addAssetsToFolder(lib(), {assets[8], assets[10]}, folder); }},
        {"folder removed", [&] { removeAssetsFromFolder(lib(), {assets[1]}, folder); }},
        {"lock", [&] { setFolderProtection(lib(), locked, "ui_only"); }},
        {"unlock", [&] { FolderSessions::instance().unlock(locked); }},
        {"lock again", [&] { FolderSessions::instance().lock(locked); }},
        {"recovery point made, then a write", [&] {
             // The trash and the tag come after the point is made, so restoring it has something
             // to undo in both the rows and their counters.
             point = call<RecoveryPoint>(harness::functionId("createBackup"), std::string("Manual Backup"), OptText()).id;
             trashAssets(lib(), {assets[9]});
             assignTag(lib(), {assets[8]}, tag, "General");
         }},
        {"recovery point restored", [&] { call<TextList>(harness::functionId("restoreBackup"), point); }},
        {"merge", [&] {
             // Another library's referenced files come in with their tag and folder.
             auto source = Library::create(sourceFolder);
             Tag st;
             st.name = "Merged";
             const auto sourceTag = createTag(*source, st, {}, {});
             const auto sourceFolderId = createFolder(*source, "Merged", std::nullopt).id;
             std::vector<std::string> added;
             // The first asset gets only the tag and the other two only the folder, so the merge
             // has to move the untagged and uncategorized counters as well as ratings 1 to 3.
             for (int i = 0; i < 3; ++i) {
                 const fs::path file = root() / ("merged-" + std::to_string(i) + ".txt");
                 std::ofstream(file) << "content " << i;
                 NewAsset a;
                 a.filename = file.filename().string();
                 a.filePath = file.string();
                 a.mimeType = "text/plain";
                 a.fileHash = "merged-" + std::to_string(i);
                 a.isManaged = false;
                 a.rating = uint8_t(i + 1);
                 if (i > 0)
                     a.folderIds = {sourceFolderId};
                 added.push_back(insertAsset(*source, a));
             }
             assignTag(*source, {added[0]}, sourceTag, "General");
             // Lets go of the source library before the merge is given its database file by path.
             source.reset();
             const auto report = call<CrossImportReport>(harness::functionId("mergeLibrary"),
                                                         (sourceFolder / Library::kDatabaseFile).string(),
                                                         (sourceFolder / "assets").string());
             EXPECT_EQ(report.importedCount, 3u) << (report.errors.empty() ? "" : report.errors.front());
         }},
    };
    // A check before the first write makes sure that a later failure comes from the write it is
    // reported under.
    expectStoredCountersExact("before any write");
    for (const auto &[what, write] : writes) {
        write();
        expectStoredCountersExact(what);
        expectAnswersMatchListings(what);
    }
    FolderSessions::instance().clear();
}

// A writer killed in the middle of its transaction leaves counters that still equal a recount,
// and the rows as they were before it began.
TEST_F(ScaleCountersTest, AWriterKilledMidWriteLeavesCountersEqualToARecount)
{
    // Gives the child enough assets, folders and tags for the fixed indices it uses.
    buildLibrary(lib(), 300);
    expectStoredCountersExact("built");
    const auto before = filtersWithCounts(lib());
    const std::string library = libraryFolder().string();
    // This process gives up the library before the child opens it, and the later load then has to
    // read the state left on disk.
    AppState::instance().closeLibrary();
    // Must be the same path that the child builds from the library's parent folder, or the wait
    // below runs to its deadline.
    const fs::path waits = libraryFolder().parent_path() / "crash-writer-waits";
    const std::string variable = std::string(kCrashWriterVariable) + "=" + library;
    // The vector holds pointers only. The strings stay owned by environ and by `variable`, which
    // must live until the spawn has returned, and a null pointer has to end the list.
    std::vector<char *> env;
    for (char **e = environ; *e; ++e)
        env.push_back(*e);
    env.push_back(const_cast<char *>(variable.c_str()));
    env.push_back(nullptr);
    std::string self = fs::read_symlink("/proc/self/exe").string();
    // A filter that excludes every test: if the child did get as far as main, it would run none
    // and so could not start a further child.
    std::string filter = "--gtest_filter=-*";
    char *argv[] = {self.data(), filter.data(), nullptr};
    pid_t child = 0;
    // posix_spawn returns its error number directly, with 0 for success.
    ASSERT_EQ(posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, env.data()), 0);
    // Bounded: the writer says it is inside its transaction within a few seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(waits) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Noted before the kill but asserted only after waitpid, so that a writer that never got there
    // is still killed and collected before the test stops.
    const bool midWrite = fs::exists(waits);
    ::kill(child, SIGKILL);
    int status = 0;
    // Waiting until the child is gone matters before the reload: its hold on the database files
    // ends with the process.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(midWrite) << "the writer never reached the middle of its write";
    EXPECT_TRUE(WIFSIGNALED(status));
    AppState::instance().loadLibrary(library);
    expectStoredCountersExact("after the killed write");
    expectAnswersMatchListings("after the killed write");
    const auto after = filtersWithCounts(lib());
    ASSERT_EQ(after.size(), before.size());
    // Compares by position, which is why the sizes are asserted equal first.
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i].count, before[i].count) << after[i].name;
    // The library still takes writes: the killed writer's lock went with it.
    trashAssets(lib(), {ids(filteredAssets(lib(), AssetFilter{AssetFilter_All{}}, std::nullopt, std::nullopt)).front()});
    expectStoredCountersExact("a write after the crash");
}

// The start's check of the search index compares the kept row count with the asset total; a
// library indexed before the count was kept is counted once, mended if rows are missing, and
// keeps the count from then on.
TEST_F(ScaleCountersTest, SearchIndexCheckReadsAKeptRowCount)
{
    std::vector<std::string> assets;
    for (int i = 0; i < 5; ++i)
        assets.push_back(addAsset("harbour-" + std::to_string(i) + ".jpg", i));
    call<Unit>(kEnsureIndex);
    EXPECT_EQ(scalar("SELECT CAST(value AS INTEGER) FROM meta WHERE key = 'search_index_rows'"), 5);
    // One asset goes and one comes, so the total stays at 5; the kept count has to equal the index
    // rows after the rebuild too.
    deleteAssets(lib(), {assets[0]});
    addAsset("late.jpg", 10);
    call<Unit>(kRebuildIndex);
    expectStoredCountersExact("after writes and a rebuild");
    EXPECT_TRUE(searchIndexComplete(lib()));
    // An older library: no kept count, and a row the index lost.
    lib().db().exec("DELETE FROM meta WHERE key = 'search_index_rows'");
    // The index uses the asset's seq as its rowid. This takes out the row of "harbour-1", leaving
    // four index rows for five assets.
    lib().db().exec(("DELETE FROM asset_search WHERE rowid = (SELECT seq FROM assets WHERE id = '" + assets[1] + "')").c_str());
    EXPECT_FALSE(searchIndexComplete(lib()));
    call<Unit>(kEnsureIndex);
    EXPECT_TRUE(searchIndexComplete(lib()));
    expectStoredCountersExact("after the check mended the index");
    // Searching for the very asset whose row was removed shows that the row itself came back, and
    // not only a matching number.
    EXPECT_EQ(filteredAssets(lib(), AssetFilter{AssetFilter_All{}}, std::string("harbour-1"), std::nullopt).size(), 1u);
}

// A library made before the counters existed gets them filled in by the migration.
TEST_F(ScaleCountersTest, MigrationFillsCountersForExistingRows)
{
    const auto folder = createFolder(lib(), "F", std::nullopt).id;
    Tag t;
    t.name = "T";
    const auto tag = createTag(lib(), t, {}, {});
    const auto a = addAsset("a.jpg", 1), b = addAsset("b.mp4", 2, NewAsset{.mimeType = "video/mp4"});
    addAsset("c.jpg", 3);
    addAssetsToFolder(lib(), {a}, folder);
    assignTag(lib(), {a, b}, tag, "General");
    // Trashing b after tagging it separates the two kinds of count: the tag has two links but only
    // one live member, and b keeps its own link number.
    trashAssets(lib(), {b});
    // Forget what the triggers kept, then run the migration's fill again.
    lib().db().exec("UPDATE asset_counters SET n = 0; UPDATE assets SET tag_links = 0, folder_links = 0; "
                    "UPDATE folders SET asset_count = 0; UPDATE tag_assets SET asset_imported_at = ''");
    refillCounters(lib().db());
    expectStoredCountersExact("after the fill");
    expectAnswersMatchListings("after the fill");
}

// The benchmarks' bulk builder writes memberships with the counting triggers set aside: the
// library it leaves must count, list and search exactly like one built call by call, and keep
// counting on later writes (its triggers back in place).
TEST_F(ScaleCountersTest, BulkBuiltLibraryCountsListsAndSearchesLikeARecount)
{
    buildLibrary(lib(), 1200);
    expectStoredCountersExact("after the build");
    expectAnswersMatchListings("after the build");
    EXPECT_TRUE(searchIndexComplete(lib()));
    const auto named = filteredAssets(lib(), AssetFilter{AssetFilter_All{}}, std::string("IMG_100670"), std::nullopt);
    // An assertion that ends the test, because named[0] is read right after it.
    ASSERT_EQ(named.size(), 1u);
    std::vector<std::string> tagNames;
    for (const auto &[group, tags] : named[0].groupedTags)
        for (const auto &tag : tags)
            tagNames.push_back(tag.name);
    // Sorted as text, so "tag-134" comes before "tag-67" in the expected list.
    std::sort(tagNames.begin(), tagNames.end());
    EXPECT_EQ(tagNames, (std::vector<std::string>{"tag-0", "tag-134", "tag-67"}));
    ASSERT_EQ(named[0].folders.size(), 1u);
    EXPECT_EQ(named[0].folders[0].name, "Folder 20");
    const auto tagged = filteredAssets(lib(), AssetFilter{AssetFilter_All{}}, std::string("tag-133"), std::nullopt);
    // Adding 66 before dividing by 67 rounds up: one asset in 67 starting at 133 and below 1200
    // gives 1133 / 67 = 16, the last being 1138.
    EXPECT_EQ(tagged.size(), size_t((1200 - 133 + 66) / 67));
    // The ids are taken once, before the writes, so each write below falls on a different asset.
    const auto some = ids(filteredAssets(lib(), AssetFilter{AssetFilter_All{}}, std::nullopt, std::nullopt));
    trashAssets(lib(), {some[0], some[1]});
    removeAssetsFromFolder(lib(), {some[2]}, allFoldersFlat(lib())[0].id);
    Tag t;
    t.name = "later";
    assignTag(lib(), {some[3]}, createTag(lib(), t, {}, {}), "General");
    expectStoredCountersExact("after later writes");
    expectAnswersMatchListings("after later writes");
}

} // namespace
} // namespace qe::test
