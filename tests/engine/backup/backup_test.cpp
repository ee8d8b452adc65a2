// Recovery points on a real temporary library, driven through the engine's call table.
#include "core/app_state.h"
#include "store/asset_store.h"
#include "engine_codec.h"
#include "backup/auto_backup.h"
#include "backup/recovery_points.h"
#include "import/importer.h"
#include "media/previews.h"
#include "abi/runtime.h"
#include "store/settings_store.h"
#include "core/util.h"
#include "engine_harness.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

// Creates, lists, deletes and restores recovery points on a temporary library made afresh for each
// test, and checks both the replies and the files on disk. Most steps go through the engine's call
// table by function id; those that need a cancelled copy, an injected failure or a given library
// call the backup functions directly. The open library is held by the process-wide AppState, so
// the fixture opens it before a test and closes it, waiting for background points, before its
// folder is removed. Point files are inspected through separate SQLite connections, so the results
// don't rest on the engine's own view of them.
extern char **environ;

namespace qe::test {
namespace {

namespace fs = std::filesystem;
using OptText = std::optional<std::string>;
using TextList = std::vector<std::string>;

// The functions the tests call, by their names in the interface description.
const int32_t kSetupAppDataDir = harness::functionId("setupAppDataDir"), kCreateLibrary = harness::functionId("createLibrary"),
              kGetSetting = harness::functionId("getSetting"), kSetSetting = harness::functionId("setSetting"),
              kListPoints = harness::functionId("listRecoveryPoints"), kCreateBackup = harness::functionId("createBackup"),
              kDeleteBackup = harness::functionId("deleteBackup"), kRestoreBackup = harness::functionId("restoreBackup"),
              kGetInterval = harness::functionId("getBackupAutoInterval"), kSetInterval = harness::functionId("setBackupAutoInterval"),
              kLoadLibrary = harness::functionId("loadLibrary");

using harness::CallError;
using harness::Unit;

// Events the engine broadcast since the last attach().
struct EventLog {
    // The event record belongs to the whole test process, so it is emptied in SetUp; otherwise a
    // restore in an earlier test would add to the single LIBRARY_RESTORED event expected later.
    static void attach() { harness::clearEvents(); }
};

// Each test gets its own root folder holding the app data and the library. The helpers look the
// open library up on every use, so they keep working after a call that replaces it.
class BackupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The random part keeps test processes that run at the same time out of each other's
        // folders.
        m_root = fs::temp_directory_path() / ("quonta-backup-" + uuidV4());
        fs::create_directories(m_root / "app");
        call<Unit>(kSetupAppDataDir, (m_root / "app").string());
        m_library = call<std::string>(kCreateLibrary, m_root.string(), std::string("library"));
        EventLog::attach();
    }
    void TearDown() override
    {
        // Closing comes before the wait because the close is what queues a point when the interval
        // is "on_close".
        AppState::instance().closeLibrary();
        // A closing point is made in the background; the folder goes only after it.
        EXPECT_TRUE(backup::AutoBackup::instance().waitForClosingPoints(std::chrono::seconds(30)));
        // The error_code form of remove_all reports a failed removal without throwing out of
        // TearDown.
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }

    // R must be the type the called function replies with, since the reply is decoded as R.
    template<class R, class... A> R call(int32_t id, const A &...args) { return harness::result<R>(harness::call(id, args...)); }
    template<class... A> std::string callError(int32_t id, const A &...args) { return harness::errorOf(harness::call(id, args...)); }

    // A restore or a load puts another Library object in AppState, so a reference taken before one
    // must not be used after it; call lib() again.
    Library &lib() { return *AppState::instance().library(); }
    fs::path root() const { return m_root; }
    fs::path libraryFolder() const { return m_library; }

    // Has the same name as the backup namespace. Inside the tests backup::x still finds the
    // namespace, because lookup before :: ignores functions, while a plain backup() is this
    // helper.
    RecoveryPoint backup(const OptText &description = {})
    {
        return call<RecoveryPoint>(kCreateBackup, std::string("Manual Backup"), description);
    }
    std::vector<RecoveryPoint> points() { return call<std::vector<RecoveryPoint>>(kListPoints); }
    void set(const std::string &key, const std::string &value) { call<Unit>(kSetSetting, key, value); }
    OptText setting(const std::string &key) { return call<OptText>(kGetSetting, key); }

    // A managed asset whose file lies in the library's assets folder.
    std::string addManagedAsset(const std::string &name)
    {
        fs::create_directories(libraryFolder() / "assets" / "t");
        std::ofstream(libraryFolder() / "assets" / "t" / name) << "bytes of " << name;
        NewAsset a;
        a.filename = name;
        // The path is stored relative to the library folder, and a test that deletes the file
        // under assets/t makes exactly this row's file missing.
        a.filePath = (fs::path("assets") / "t" / name).string();
        a.mimeType = "image/png";
        // Not a digest of the content: it only has to differ between assets, as "hash-a.png" and
        // "hash-b.png" do.
        a.fileHash = "hash-" + name;
        a.isManaged = true;
        return insertAsset(lib(), a);
    }
    int64_t assetCount()
    {
        auto q = lib().db().prepare("SELECT count(*) FROM assets");
        // An aggregate without GROUP BY yields one row even for an empty table, so there is always
        // a row to read after this step.
        q.step();
        return q.int64(0);
    }

private:
    fs::path m_root;
    std::string m_library;
};

// Runs a query on a database file through a connection of its own.
int64_t countIn(const fs::path &file, const char *sql)
{
    sqlite3 *db = nullptr;
    // Opened read-only so that checking a point cannot change the file that a later restore uses.
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt *stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    int64_t n = -1;
    if (sqlite3_step(stmt) == SQLITE_ROW)
        n = sqlite3_column_type(stmt, 0) == SQLITE_TEXT
                ? (std::string(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))) == "ok" ? 1 : 0)
                : sqlite3_column_int64(stmt, 0);
    // The statement goes first: sqlite3_close refuses to close a connection that still has an
    // unfinalized statement.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return n;
}

// A second thread writes w000000, w000001 and so on while three points are made. A copy that mixed
// two moments of the database would show a gap in the numbers or fail the quick check.
TEST_F(BackupTest, PointsAreConsistentCopiesTakenWhileWritesGoOn)
{
    std::atomic<bool> stop{false};
    // Raised only after setSetting returns, so a value of 20 means that w000000 to w000019 have
    // been written. The writer alone changes it, so its separate read and store lose nothing.
    std::atomic<int> written{0};
    Library &library = lib();
    std::thread writer([&] {
        // Each key is its own transaction, so any consistent copy holds a gap-free prefix.
        while (!stop) {
            const int i = written;
            char key[32];
            std::snprintf(key, sizeof key, "w%06d", i);
            setSetting(library, key, std::to_string(i));
            written = i + 1;
        }
    });
    std::vector<RecoveryPoint> made;
    for (int i = 0; i < 3; ++i) {
        // Waits for 20, 40 and then 60 writes, so each copy has at least 20 rows to judge and the
        // three are taken at different stages.
        while (written < (i + 1) * 20)
            std::this_thread::yield();
        made.push_back(backup(i == 1 ? OptText("before the big import") : OptText()));
    }
    stop = true;
    // Joined ahead of the ASSERTs below: they return from the test at once, and destroying a
    // std::thread that is still joinable ends the process.
    writer.join();

    for (const auto &p : made) {
        const fs::path file = backup::backupsDir(lib()) / (p.id + ".db");
        ASSERT_TRUE(fs::exists(file)) << p.id;
        EXPECT_EQ(p.sizeBytes, int64_t(fs::file_size(file)));
        EXPECT_EQ(countIn(file, "PRAGMA quick_check"), 1);
        const int64_t n = countIn(file, "SELECT count(*) FROM settings WHERE key LIKE 'w%'");
        EXPECT_GE(n, 20);
        // Numbering starts at 0, so n rows without a gap end at n - 1: 20 rows end at 19. Were 19
        // lost and 20 present, 20 rows would end at 20. The values are text, and without the cast
        // "9" would sort above "10".
        EXPECT_EQ(countIn(file, "SELECT max(CAST(value AS INTEGER)) FROM settings WHERE key LIKE 'w%'"), n - 1);
    }

    // Newest first, every field as created.
    const auto listed = points();
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed, (std::vector<RecoveryPoint>{made[2], made[1], made[0]}));
    EXPECT_EQ(listed[1].description, OptText("before the big import"));
    EXPECT_EQ(listed[0].label, "Manual Backup");
    EXPECT_EQ(listed[0].kind, backup::kManualKind);
    // The time itself is unknown to the test, so only the length is compared: 24 characters, which
    // includes milliseconds and the closing Z.
    EXPECT_EQ(listed[0].createdAt.size(), std::string("2026-01-01T00:00:00.000Z").size());
}

TEST_F(BackupTest, DeleteRemovesThePointAndItsFile)
{
    // Declarators are initialised from left to right, so a is the older point and b the one that
    // must remain.
    const auto a = backup(), b = backup();
    call<Unit>(kDeleteBackup, a.id);
    EXPECT_EQ(points(), std::vector<RecoveryPoint>{b});
    EXPECT_FALSE(fs::exists(backup::backupsDir(lib()) / (a.id + ".db")));
    // The id is gone from the list, so a repeated delete and a restore are both refused with the
    // same message, which names the id.
    EXPECT_EQ(callError(kDeleteBackup, a.id), "Recovery point not found: " + a.id);
    EXPECT_EQ(callError(kRestoreBackup, a.id), "Recovery point not found: " + a.id);
}

TEST_F(BackupTest, DamagedListIsKeptAsideAndMadeAgainFromTheSoundPoints)
{
    // Set to something other than the default "off", so that the check further down can tell a
    // kept interval from one that was reset.
    call<Unit>(kSetInterval, std::string("on_close"));
    const auto sound = backup(), broken = backup();
    const fs::path dir = backup::backupsDir(lib());
    // The literal is streamed without its terminating zero, so an x stands where the SQLite header
    // needs a zero byte. The file exists and has a plausible size, yet cannot be opened as a
    // database.
    std::ofstream(dir / (broken.id + ".db"), std::ios::binary | std::ios::trunc) << "SQLite format 3" << std::string(4096, 'x');
    // The text breaks off into something that is not JSON, but the interval can still be seen in
    // it.
    std::ofstream(dir / "index.json", std::ios::trunc) << "{ \"auto_interval\": \"on_close\", not json";

    // Listing and backing up go on; only the point that still verifies is listed again.
    const auto listed = points();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].id, sound.id);
    const auto next = backup();
    EXPECT_EQ(points().size(), 2u);
    // The interval outlives the damaged list as well as the sound point does.
    EXPECT_EQ(call<std::string>(kGetInterval), "on_close");
    // Exactly one copy with the original bytes must be found: the damaged text is preserved, and
    // the listing and backup calls made after the first one did not set a list aside again.
    size_t kept = 0;
    for (const auto &e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind("index.damaged-", 0) == 0) {
            ++kept;
            EXPECT_EQ(readFile(e.path()), "{ \"auto_interval\": \"on_close\", not json");
        }
    EXPECT_EQ(kept, 1u);
    // The listed points restore.
    EXPECT_EQ(call<TextList>(kRestoreBackup, sound.id), TextList{});
    EXPECT_EQ(call<TextList>(kRestoreBackup, next.id), TextList{});
}

// A managed asset whose file has an import-made name directly in assets/.
std::string importLikeAsset(Library &lib, const std::string &id)
{
    const std::string name = id + ".png";
    std::ofstream(lib.assetsDir() / name) << "bytes of " << id;
    NewAsset a;
    // The id is given explicitly so that the row and the file name agree, with abc naming
    // assets/abc.png. The clean-up tests look for the files under such names.
    a.id = id;
    a.filename = "picture.png";
    a.filePath = "assets/" + name;
    a.mimeType = "image/png";
    a.fileHash = "hash-" + id;
    return insertAsset(lib, a);
}

// Nothing of a cancelled copy is kept: no point is listed and no partial file stays.
void expectNoPointOrPartialCopy(const Library &lib)
{
    EXPECT_TRUE(backup::listRecoveryPoints(lib).empty());
    // With an error_code a folder that was never created gives an empty loop instead of an
    // exception, and that counts as nothing left behind.
    std::error_code ec;
    for (const auto &e : fs::directory_iterator(backup::backupsDir(lib), ec))
        EXPECT_EQ(e.path().filename(), "index.json") << e.path();
}

TEST_F(BackupTest, ACancelledCopyLeavesNothingBehind)
{
    importLikeAsset(lib(), uuidV4());
    int asked = 0;
    try {
        // The callback answers whether to go on. The first call raises asked to 1, and 1 < 1 is
        // false, so the copy is cancelled at its first check.
        backup::createRecoveryPoint(lib(), "cancelled", std::nullopt, backup::kAutomaticKind, [&] { return ++asked < 1; });
        ADD_FAILURE() << "the copy went on";
    } catch (const Failure &e) {
        EXPECT_EQ(std::string(e.what()).rfind("Cannot create the recovery point: ", 0), 0u) << e.what();
    }
    EXPECT_GE(asked, 1);
    expectNoPointOrPartialCopy(lib());
    EXPECT_EQ(assetCount(), 1);
}

// A switch hands the closing point to the background thread and returns while it is made; a
// stop then cancels it within its bound, cleanly.
TEST_F(BackupTest, ASwitchDoesNotWaitForTheClosingPointAndAStopCancelsIt)
{
    call<Unit>(kSetInterval, std::string("on_close"));
    // Held here because the later checks read the first library's points through this pointer.
    const auto first = AppState::instance().library();
    fs::create_directories(root() / "second");
    // Created without going through AppState, so the engine's open library stays the first one and
    // the switch is seen only by the local AutoBackup below.
    const auto second = Library::create(root() / "second");

    // A separate instance, so that stopping it leaves the process-wide one, which TearDown waits
    // on, as it was.
    backup::AutoBackup autoBackup;
    std::mutex mutex;
    std::condition_variable changed;
    bool copying = false;
    // Holds the copy at its first check until the stop (at most 10 s).
    autoBackup.setCopyObserver([&] {
        {
            std::lock_guard lock(mutex);
            copying = true;
        }
        changed.notify_all();
        for (int i = 0; i < 1000 && !autoBackup.stopping(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    // The first call makes this the current library; the second replaces it, which is what sets
    // off its closing point.
    autoBackup.libraryChanged(first);
    autoBackup.libraryChanged(second);
    {
        std::unique_lock lock(mutex);
        // The predicate covers a notification sent before the wait begins: copying is then already
        // true and the wait returns at once.
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return copying; }));
    }
    EXPECT_TRUE(backup::listRecoveryPoints(*first).empty()); // still being made

    EXPECT_TRUE(autoBackup.stop(std::chrono::milliseconds(0)));
    expectNoPointOrPartialCopy(*first);
    // The first library is still open in AppState, and with "on_close" left on, the close in
    // TearDown would make another point.
    call<Unit>(kSetInterval, std::string("off"));
}

// The older point knows one asset and the newer knows two. Going back to the older must not cost
// the second asset its file, or going forward again would restore a row whose file is gone.
TEST_F(BackupTest, RestoringAnOlderThenANewerPointKeepsEveryFileAndRow)
{
    const std::string early = importLikeAsset(lib(), uuidV4());
    const auto older = backup();
    const std::string late = importLikeAsset(lib(), uuidV4());
    const auto newer = backup();
    const fs::path lateFile = libraryFolder() / "assets" / (late + ".png");

    // The reply lists the ids of assets whose files are missing; an empty list means that each
    // restored row still has its file.
    EXPECT_EQ(call<TextList>(kRestoreBackup, older.id), TextList{});
    // The clean-up of interrupted imports runs when a library opens; it must leave the later
    // asset's file alone, though no row names it now.
    cleanUpInterruptedImports(lib());
    EXPECT_EQ(assetCount(), 1);
    EXPECT_TRUE(fs::exists(lateFile));

    EXPECT_EQ(call<TextList>(kRestoreBackup, newer.id), TextList{});
    cleanUpInterruptedImports(lib());
    EXPECT_EQ(assetCount(), 2);
    EXPECT_TRUE(fs::exists(lateFile));
    EXPECT_TRUE(fs::exists(libraryFolder() / "assets" / (early + ".png")));
}

TEST_F(BackupTest, InterruptedImportsLeaveOnlyWhatTheirJournalNames)
{
    // An import killed after its copy and previews, before its row: its journal names both.
    const std::string kept = importLikeAsset(lib(), uuidV4());
    const std::string lost = uuidV4();
    std::ofstream(lib().assetsDir() / (lost + ".png")) << "copied, never committed";
    for (const auto size : kAllPreviewSizes) {
        fs::create_directories(previewPath(lib().folder(), lost, size).parent_path());
        std::ofstream(previewPath(lib().folder(), lost, size)) << "jpeg";
    }
    // The process dies with the journal record in place: never released. Written under the
    // import lock, as an import writes it, so the clean-up the earlier opening started in the
    // background cannot take the record's half-written file away.
    {
        LibraryImportLock importing(lib(), false);
        new InFlightImport(lib(), lost, "assets/" + lost + ".png");
    }
    // A file no journal names, even with an import-made name, is not the clean-up's business.
    std::ofstream(lib().assetsDir() / (uuidV4() + ".png")) << "someone else's";
    // A killed restore's staged copy and a killed backup's partial file.
    const fs::path dir = backup::backupsDir(lib());
    // No point has been made in this test, so the folder may not exist yet.
    fs::create_directories(dir);
    for (const char *name : {".restore-1.db", ".restore-1.db-wal", ".partial-2.db"})
        std::ofstream(dir / name) << "left over";

    // Opening the library again is what clears the staged and partial files out of the backups
    // folder. The import clean-up is then called directly, so that its result can be checked
    // without waiting for a background run.
    call<Unit>(kLoadLibrary, libraryFolder().string());
    cleanUpInterruptedImports(lib());
    EXPECT_FALSE(fs::exists(lib().assetsDir() / (lost + ".png")));
    for (const auto size : kAllPreviewSizes)
        EXPECT_FALSE(fs::exists(previewPath(lib().folder(), lost, size)));
    EXPECT_TRUE(fs::exists(lib().assetsDir() / (kept + ".png")));
    size_t files = 0;
    for (const auto &e : fs::directory_iterator(lib().assetsDir()))
        files += e.is_regular_file();
    EXPECT_EQ(files, 2u); // the kept asset's and the unjournaled one
    // The journal record goes along with the files it named, so a later opening has nothing left
    // to act on.
    EXPECT_TRUE(fs::is_empty(lib().cacheDir() / "import-journal"));
    for (const char *name : {".restore-1.db", ".restore-1.db-wal", ".partial-2.db"})
        EXPECT_FALSE(fs::exists(dir / name)) << name;
}

TEST_F(BackupTest, ARestoreKilledMidCopyLeavesNothingBehindOnceTheLibraryOpens)
{
    for (int i = 0; i < 20; ++i)
        addManagedAsset("kept-" + std::to_string(i) + ".png");
    // Taken before "k" is set, so "current" exists only in the live database and proves at the end
    // that the killed restore changed nothing there.
    const auto point = backup();
    set("k", "current");
    const fs::path dir = backup::backupsDir(lib());
    // Staging files have names that start with a dot. The folder is read anew on each call, so the
    // same check serves before and after the reopening.
    auto strays = [&] {
        TextList names;
        for (const auto &e : fs::directory_iterator(dir))
            if (e.path().filename().string().front() == '.')
                names.push_back(e.path().filename().string());
        return names;
    };

    // Another process restores the point and is killed in the middle of its copy.
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the pipe's writing end, and its first output tells this
    // process that the copy is under way.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    const std::string appData = (root() / "app").string(), library = libraryFolder().string();
    // Holds bare pointers into appData, library and point, which therefore have to stay alive
    // until the spawn; the list must end with a null pointer.
    const char *argv[] = {RESTORE_KILL_CHILD, appData.c_str(), library.c_str(), point.id.c_str(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, RESTORE_KILL_CHILD, &actions, nullptr, const_cast<char **>(argv), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    pollfd ready{out[0], POLLIN, 0};
    // Waits at most 60 s. The outcome is stored and asserted only after the child has been killed
    // and reaped, so a failed check leaves no process behind.
    const bool copying = ::poll(&ready, 1, 60000) == 1;
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(out[0]);
    ASSERT_TRUE(copying) << "the restore never reached its copy";
    // Without leftovers at this point, the check after the reopening would pass without having
    // tested anything.
    ASSERT_FALSE(strays().empty()) << "the killed restore left nothing to clean";

    call<Unit>(kLoadLibrary, libraryFolder().string());
    EXPECT_EQ(strays(), TextList{});
    EXPECT_EQ(setting("k"), OptText("current"));
    EXPECT_EQ(countIn(libraryFolder() / Library::kDatabaseFile, "PRAGMA integrity_check"), 1);
}

TEST_F(BackupTest, APointWithADamagedIndexIsRefusedBeforeAnythingChanges)
{
    NewAsset a;
    a.filename = "one.png";
    a.filePath = "/nowhere/one.png";
    a.isManaged = false;
    a.mimeType = "image/png";
    // An unusual text, so that a byte search in the index page can only hit this asset's entry.
    a.fileHash = "hash-one-of-a-kind";
    insertAsset(lib(), a);
    const auto point = backup();
    set("after", "the point");

    // Flip one byte of the hash in the hash index's page only: the quick check passes, the
    // index no longer matches its table.
    const fs::path file = backup::backupsDir(lib()) / (point.id + ".db");
    // With a single asset the whole index fits in its root page, so that is the page that holds
    // the hash.
    const int64_t page = countIn(file, "SELECT rootpage FROM sqlite_master WHERE name = 'assets_by_hash'");
    const int64_t pageSize = countIn(file, "PRAGMA page_size");
    ASSERT_GT(page, 0);
    {
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        std::string bytes(size_t(pageSize), '\0');
        // SQLite numbers pages from 1, so page 5 with 4096-byte pages begins at 4 * 4096 = 16384.
        f.seekg((page - 1) * pageSize);
        f.read(bytes.data(), pageSize);
        const auto at = bytes.find("hash-one-of-a-kind");
        ASSERT_NE(at, std::string::npos);
        // Offset 17 is the last of the 18 characters, turning "kind" into "kine". The length stays
        // the same, so the page is still well formed and only its agreement with the table is
        // lost.
        bytes[at + 17] = 'e';
        f.seekp((page - 1) * pageSize);
        f.write(bytes.data(), pageSize);
    }
    // quick_check does not compare index entries with their table rows, which integrity_check
    // does, so this damage passes here.
    ASSERT_EQ(countIn(file, "PRAGMA quick_check"), 1); // what let it through before

    EXPECT_EQ(callError(kRestoreBackup, point.id).rfind("The recovery point is damaged", 0), 0u);
    // Written after the point was made, so it would be gone had the restore replaced the database
    // before refusing.
    EXPECT_EQ(setting("after"), OptText("the point"));
    EXPECT_EQ(countIn(libraryFolder() / "quonta_library.db", "PRAGMA integrity_check"), 1);
}

TEST_F(BackupTest, RestoreMakesTheSearchIndexAgainFromTheContent)
{
    for (int i = 0; i < 40; ++i)
        addManagedAsset("harbour-" + std::to_string(i) + ".png");
    const auto point = backup();
    // Rows deleted through the index itself leave it sound by every check, and nearly empty.
    const fs::path file = backup::backupsDir(lib()) / (point.id + ".db");
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "DELETE FROM asset_search WHERE rowid > 4", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    // Rowids 1 to 4 are left of the 40, so a restore that merely copied the index could find no
    // more than four assets by search.
    ASSERT_EQ(countIn(file, "SELECT count(*) FROM asset_search"), 4);

    call<TextList>(kRestoreBackup, point.id);
    const int32_t kFilteredAssets = harness::functionId("getFilteredAssets");
    // All 40 file names contain the search word, so finding each of them shows that the index was
    // filled again from the asset rows.
    const auto found = call<std::vector<Asset>>(kFilteredAssets, AssetFilter{AssetFilter_All{}}, OptText("harbour"),
                                                std::optional<TextList>());
    EXPECT_EQ(found.size(), 40u);
}

TEST_F(BackupTest, AfterARestoreEachMissingFlagFollowsItsFile)
{
    const std::string present = addManagedAsset("present.png");
    const std::string gone = addManagedAsset("gone.png");
    const auto point = backup();
    // Removed after the point was made, so the restored row still describes a present file; the
    // flag has to come from looking at the disk.
    fs::remove(libraryFolder() / "assets" / "t" / "gone.png");
    EXPECT_EQ(call<TextList>(kRestoreBackup, point.id), TextList{gone});
    EXPECT_FALSE(findAssetById(lib(), present)->isMissing);
    EXPECT_TRUE(findAssetById(lib(), gone)->isMissing);
}

TEST_F(BackupTest, RestoreBringsBackTheDataReportsOrphansAndAnnouncesIt)
{
    const std::string kept = addManagedAsset("kept.png");
    const std::string lost = addManagedAsset("lost.png");
    set("grid.card_label_mode", "title");
    const auto point = backup();

    set("grid.card_label_mode", "none");
    // Has no row in the point, so of the three assets only kept.png and lost.png are counted after
    // the restore.
    addManagedAsset("later.png");
    fs::remove(libraryFolder() / "assets" / "t" / "lost.png");
    // Keeping the old library alive also keeps its address in use, so the comparison after the
    // restore cannot match by chance.
    const auto before = AppState::instance().library();

    const auto orphans = call<TextList>(kRestoreBackup, point.id);
    EXPECT_EQ(orphans, TextList{lost});
    EXPECT_NE(AppState::instance().library(), before); // reopened
    EXPECT_EQ(setting("grid.card_label_mode"), OptText("title"));
    EXPECT_EQ(assetCount(), 2);
    EXPECT_TRUE(findAssetById(lib(), kept));
    EXPECT_EQ(points(), std::vector<RecoveryPoint>{point}); // the points outlive the restore

    const auto events = harness::eventsOf<qe::EngineEvent_LIBRARY_RESTORED>();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].library_id, lib().id());

    // Nothing missing: no orphans.
    std::ofstream(libraryFolder() / "assets" / "t" / "lost.png") << "back";
    EXPECT_EQ(call<TextList>(kRestoreBackup, point.id), TextList{});
}

// Each case spoils the restore in its own way and then expects the same current state: "k" as set
// after the point, both assets, and a database that passes its check.
TEST_F(BackupTest, FailedRestoreLeavesTheCurrentDatabaseUntouched)
{
    addManagedAsset("a.png");
    set("k", "backed up");
    const auto point = backup();
    set("k", "current");
    addManagedAsset("b.png");
    const fs::path file = backup::backupsDir(lib()) / (point.id + ".db");
    const std::string original = readFile(file);

    struct Case {
        const char *name;
        std::function<void()> damage; // applied to the point's file beforehand
        backup::RestoreSteps steps;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"fails half-way through the copy", {}, {1, [] { throw Failure("disk unplugged"); }}, "disk unplugged"},
        {"garbage file", [&] { std::ofstream(file, std::ios::trunc) << "this is not a database"; }, {},
         "The recovery point is damaged and cannot be restored"},
        {"truncated file", [&] { fs::resize_file(file, original.size() / 2); }, {}, "The recovery point is damaged"},
        {"file removed", [&] { fs::remove(file); }, {}, "The file of the recovery point is missing"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the sound bytes back before each case, since the previous one may have overwritten
        // or shortened the file.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << original;
        if (c.damage)
            c.damage();
        bool copiedSomething = false;
        auto steps = c.steps;
        // Wraps the callback to record that a step of the copy had run before the failure. The
        // original is moved into the new lambda's own copy, inner, because the member it came from
        // is being replaced.
        if (steps.afterStep)
            steps.afterStep = [&, inner = steps.afterStep] {
                copiedSomething = true;
                inner();
            };
        try {
            backup::restoreRecoveryPoint(lib(), point.id, steps);
            ADD_FAILURE() << "restore succeeded";
        } catch (const Failure &e) {
            // Only the beginning has to match, since the message may go on after it; rfind with
            // position 0 looks nowhere else.
            EXPECT_EQ(std::string(e.what()).rfind(c.error, 0), 0u) << e.what();
        }
        EXPECT_EQ(copiedSomething, bool(c.steps.afterStep));
        EXPECT_EQ(setting("k"), OptText("current"));
        // b.png was added after the point, so a count of 2 shows that the rows are those of the
        // current database.
        EXPECT_EQ(assetCount(), 2);
        EXPECT_EQ(countIn(libraryFolder() / Library::kDatabaseFile, "PRAGMA quick_check"), 1);
    }
    // No staging copies are left behind.
    for (const auto &e : fs::directory_iterator(backup::backupsDir(lib())))
        EXPECT_NE(e.path().filename().string().front(), '.') << e.path();
}

TEST_F(BackupTest, IntervalIsKeptAndOnCloseMakesAPointOfTheClosingLibrary)
{
    EXPECT_EQ(call<std::string>(kGetInterval), "off");
    EXPECT_EQ(callError(kSetInterval, std::string("weekly")).rfind("Unknown backup interval: weekly", 0), 0u);
    EXPECT_EQ(call<std::string>(kGetInterval), "off");
    call<Unit>(kSetInterval, std::string("on_close"));
    // Choosing "on_close" makes no point by itself; the first one comes with the close.
    EXPECT_TRUE(points().empty());

    // Switching to another library closes this one.
    const auto first = AppState::instance().library();
    // The closing point is made in the background, so this call may return before it is listed;
    // hence the wait that follows.
    call<std::string>(kCreateLibrary, root().string(), std::string("second"));
    ASSERT_TRUE(backup::AutoBackup::instance().waitForClosingPoints(std::chrono::seconds(30)));
    const auto made = backup::listRecoveryPoints(*first);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].kind, backup::kAutomaticKind);
    EXPECT_EQ(backup::autoInterval(*first), "on_close");
    EXPECT_EQ(call<std::string>(kGetInterval), "off"); // the new library has its own setting
    // "off" comes last, so the second library is closed in TearDown without a point.
    for (const std::string v : {"hourly", "daily", "on_close", "off"}) {
        call<Unit>(kSetInterval, v);
        EXPECT_EQ(call<std::string>(kGetInterval), v);
    }

    // Automatic points do not pile up; manual ones are never dropped.
    backup::createRecoveryPoint(*first, "mine", std::nullopt);
    // The page tells the user the newest 30 are kept.
    for (size_t i = 0; i < 31; ++i)
        backup::createRecoveryPoint(*first, "auto", std::nullopt, backup::kAutomaticKind);
    const auto all = backup::listRecoveryPoints(*first);
    // The closing point and the 31 made here are 32 automatic ones, of which 30 stay; the manual
    // one brings the list to 31, although it is older than all 31 from the loop.
    EXPECT_EQ(all.size(), 30u + 1u);
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const auto &p) { return p.label == "mine"; }), 1);
    // 31 point files and index.json make 32 entries, so the dropped points have lost their files
    // too, not just their place in the list.
    EXPECT_EQ(std::distance(fs::directory_iterator(backup::backupsDir(*first)), fs::directory_iterator()),
              std::ptrdiff_t(all.size() + 1)); // the points and the index
}

} // namespace
} // namespace qe::test
