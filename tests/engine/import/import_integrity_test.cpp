// Imports that must not duplicate, misdate, leak or crash: concurrent runs of the same files,
// locked destination folders, file times, byte file names, documents and vector pictures.
#include "core/app_state.h"
#include "store/asset_store.h"
#include "engine_harness.h"
#include "media_fixtures.h"
#include "media_fixtures.h"
#include "import/importer.h"
#include "media/previews.h"
#include "store/folder_store.h"
#include "store/settings_store.h"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <csignal>
#include <future>
#include <poll.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX leaves the declaration of this variable to the program. The tests pass it to posix_spawn
// so that a child process runs with the same environment as the test.
extern char **environ;

namespace fs = std::filesystem;
using harness::call;
using harness::result;
using nlohmann::json;
using namespace fixtures;
using OptText = std::optional<std::string>;
using Texts = std::vector<std::string>;

namespace {

// Each test gets its own library and its own source folder. Imports mostly go through the engine's
// call interface, while the results are also checked behind it, in the database and on disk.
class ImportIntegrityTest : public ::testing::Test {
protected:
    harness::TestLibrary lib;
    TempDir src;

    // The defaults accept duplicates, so a test about refusing them has to pass false itself.
    // Empty folder and password arguments mean that neither is given.
    harness::Reply import(const Texts &paths, const OptText &folder = {}, const OptText &password = {},
                          qe::ImportMode mode = qe::ImportMode::managed, bool allowDuplicates = true)
    {
        return call("importAssets", paths, folder, password, mode, allowDuplicates);
    }
    // Counts in the table itself instead of asking for a listing, so an asset inside a locked
    // folder is counted too.
    int64_t rows()
    {
        auto q = lib.lib->db().prepare("SELECT COUNT(*) FROM assets");
        q.step();
        return q.int64(0);
    }
    // Sets the master password first, then creates a folder and locks it. That master password is
    // the one the test later gives to import into the folder. The check is an EXPECT because
    // gtest's ASSERT macros return without a value and cannot be used in a function that returns a
    // string.
    std::string lockedFolder()
    {
        qe::setMasterPassword(*lib.lib, "open-sesame");
        const auto folder = result<qe::Folder>(call("createFolder", std::string("Vault"), OptText(), OptText()));
        EXPECT_EQ(call("setFolderPassword", folder.id, std::string("ui_only")).action, 0);
        return folder.id;
    }
};

TEST_F(ImportIntegrityTest, ConcurrentImportsOfTheSameFilesStoreEachContentOnce)
{
    Texts files;
    // The colours change with i, so the files differ in content and not just in name. The largest
    // value, 11 * 20 = 220, still fits in a uint8_t.
    for (int i = 0; i < 12; ++i) {
        const fs::path p = src / ("img" + std::to_string(i) + ".jpg");
        writeJpeg(p, 64, 48, {uint8_t(i * 20), 10, 10}, {10, 10, uint8_t(i * 20)});
        files.push_back(p.string());
    }
    // Four runs at once, each with duplicates refused; each file must end up stored once.
    std::vector<std::thread> runs;
    // Starts at -1 so that a run that stored no reply cannot pass for a success. Each thread
    // writes its own element, so no lock is needed.
    std::vector<int> actions(4, -1);
    for (int r = 0; r < 4; ++r)
        runs.emplace_back([&, r] {
            Texts order = files;
            // Run r starts at file r * 3, so the four runs begin at files 0, 3, 6 and 9 and still
            // cover all twelve. They work on different files at first and then run into contents
            // another run has already taken.
            std::rotate(order.begin(), order.begin() + r * 3, order.end());
            actions[r] = import(order, {}, {}, qe::ImportMode::managed, false).action;
        });
    for (auto &t : runs)
        t.join();
    // Refusing a duplicate is not a failure: a run answers 0 even if other runs stored some or all
    // of its files first.
    for (int a : actions)
        EXPECT_EQ(a, 0);
    EXPECT_EQ(rows(), int64_t(files.size()));
    // The row count alone could hide one content stored twice and another one lost. Twelve rows
    // with twelve distinct hashes rule that out.
    auto q = lib.lib->db().prepare("SELECT COUNT(DISTINCT file_hash) FROM assets");
    q.step();
    EXPECT_EQ(q.int64(0), int64_t(files.size()));
    // No copy of a refused duplicate stays behind.
    size_t copies = 0;
    // Adds one for each regular file directly in the folder; subdirectories add nothing.
    for (const auto &e : fs::directory_iterator(fs::path(lib.path) / "assets"))
        copies += e.is_regular_file();
    EXPECT_EQ(copies, files.size());
}

TEST_F(ImportIntegrityTest, ImportsFromTwoProcessesStoreEachContentOnce)
{
    Texts files;
    for (int i = 0; i < 16; ++i) {
        const fs::path p = src / ("pic" + std::to_string(i) + ".jpg");
        writeJpeg(p, 64, 48, {10, uint8_t(i * 15), 10}, {uint8_t(i * 15), 10, 10});
        files.push_back(p.string());
    }
    // The other process imports the same folder, file by file, duplicates refused.
    const std::string appData = (lib.dir / "app").string();
    pid_t child = 0;
    // With these three arguments the child sees argc 4 and takes its one-at-a-time path, pausing
    // 30 ms after each imported asset. That stretches its run so that it overlaps with the imports
    // below.
    const char *argv[] = {IMPORT_CRASH_CHILD, appData.c_str(), lib.path.c_str(), src.path().c_str(), nullptr};
    ASSERT_EQ(posix_spawn(&child, IMPORT_CRASH_CHILD, nullptr, nullptr, const_cast<char **>(argv), environ), 0);
    // The child sorts its paths as text and starts at pic0, while this process now starts at pic15
    // and works down. They begin at different ends and meet on files the other has already stored.
    std::reverse(files.begin(), files.end());
    for (const auto &f : files)
        EXPECT_EQ(import({f}, {}, {}, qe::ImportMode::managed, false).action, 0);
    int status = 0;
    for (int waited = 0; waited < 600 && ::waitpid(child, &status, WNOHANG) == 0; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(WIFEXITED(status)) << "the other process did not finish";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(rows(), int64_t(files.size()));
}

TEST_F(ImportIntegrityTest, TwoProcessesImportingTheSameFilesWaitForTheLockAndReportDuplicates)
{
    Texts files;
    for (int i = 0; i < 24; ++i) {
        const fs::path p = src / ("shot" + std::to_string(i) + ".jpg");
        writeJpeg(p, 96, 64, {uint8_t(i * 10), 40, 10}, {10, uint8_t(i * 10), 40});
        files.push_back(p.string());
    }
    // The other process opens the library, then waits for the word to import.
    int toChild[2], fromChild[2];
    // One pipe becomes the child's standard input and carries the word to start; the other becomes
    // its standard output and carries the news that the library is open.
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(fromChild), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
    const std::string appData = (lib.dir / "app").string();
    pid_t child = 0;
    // The extra argument makes the child import all files in a single run at full speed, and exit
    // with 3 if any of them failed.
    const char *argv[] = {IMPORT_CRASH_CHILD, appData.c_str(), lib.path.c_str(), src.path().c_str(), "together", nullptr};
    // posix_spawn returns its error number directly. It is kept and asserted further down, so that
    // the file actions and the child's pipe ends are released even when the spawn failed.
    const int spawned = posix_spawn(&child, IMPORT_CRASH_CHILD, &actions, nullptr, const_cast<char **>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    ASSERT_EQ(spawned, 0);
    pollfd opened{fromChild[0], POLLIN, 0};
    // Waits up to 60 seconds for the child's first output. The outcome is stored and asserted
    // after the child has been reaped, because returning here would leave it running.
    const bool ready = ::poll(&opened, 1, 60000) == 1;
    ::close(fromChild[0]);

    // A third writer (a restore's copy, a long import) holds the library's write lock for longer
    // than one busy wait, while both processes come to store the same files.
    std::promise<void> holding;
    std::thread holder([&] {
        sqlite3 *db = nullptr;
        sqlite3_open((fs::path(lib.path) / qe::Library::kDatabaseFile).c_str(), &db);
        // IMMEDIATE takes the write lock at once; a plain BEGIN would wait for the first write and
        // so block nobody.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        holding.set_value();
        std::this_thread::sleep_for(std::chrono::seconds(8));
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    });
    // Neither process may start importing before the holder has issued its BEGIN, or the files
    // could be stored without any contention.
    holding.get_future().wait();
    // The child blocks in getchar, and this single newline releases it.
    if (ready)
        (void)!::write(toChild[1], "\n", 1);
    ::close(toChild[1]);
    std::reverse(files.begin(), files.end());
    Texts errors;
    size_t imported = 0, duplicates = 0;
    // Calls the importer directly so that each streamed item can be sorted into errors, imports
    // and duplicates. A lock that outlasts one busy wait must not show up as an ImportError.
    qe::runImport(lib.lib, {files, std::nullopt, std::nullopt, qe::ImportMode::managed, false}, [&](const qe::ImportStreamItem &streamed) {
        const json item = harness::importItem(streamed);
        const std::string type = item.value("type", "");
        if (type == "ImportError")
            errors.push_back(item.value("message", ""));
        imported += type == "AssetImported";
        duplicates += type == "DuplicateDetected";
    });
    // Joined ahead of the assertions: an early return with the thread still joinable would end the
    // whole test program through std::terminate.
    holder.join();
    int status = 0;
    pid_t ended = 0;
    // waitpid with WNOHANG returns 0 while the child is still running, so this polls for up to
    // 1200 * 100 ms, or two minutes.
    for (int waited = 0; waited < 1200 && (ended = ::waitpid(child, &status, WNOHANG)) == 0; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // A child still running by now is killed and reaped. Its status then records a signal, which
    // makes the WIFEXITED check below fail.
    if (ended == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    ASSERT_TRUE(ready) << "the other process did not open the library";
    ASSERT_TRUE(WIFEXITED(status)) << "the other process did not finish";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the other process reported failed files";
    EXPECT_EQ(errors, Texts{});
    // Which process stores a given file first is left to chance, so only the sum is fixed: 10
    // imports here would go with 14 duplicates, for example.
    EXPECT_EQ(imported + duplicates, files.size());
    EXPECT_EQ(rows(), int64_t(files.size()));
}

TEST_F(ImportIntegrityTest, ALockedFolderTakesImportsOnlyWithItsPassword)
{
    const std::string vault = lockedFolder();
    const fs::path photo = src / "secret.jpg";
    writeJpeg(photo, 80, 60, {10, 200, 10}, {200, 10, 10});

    struct Case {
        const char *what;
        OptText password;
        bool accepted;
    };
    // A missing password and an empty one are separate cases, and both must be refused. The
    // accepted case comes last, so the row count after the loop also shows that the three refusals
    // stored nothing.
    const Case cases[] = {{"no password", std::nullopt, false}, {"empty password", "", false},
                          {"wrong password", "guess", false}, {"its password", "open-sesame", true}};
    for (const auto &c : cases) {
        const auto reply = import({photo.string()}, vault, c.password);
        EXPECT_EQ(reply.action, c.accepted ? 0 : 1) << c.what << ": " << reply.errorText();
    }
    EXPECT_EQ(rows(), 1);
    // Imported, but as locked as the folder: a later import of the same content is refused as a
    // duplicate without naming the hidden asset.
    const int64_t port = harness::openPort();
    const auto reply = call("importAssetsStream", std::to_string(port), Texts{photo.string()}, OptText(), OptText(),
                            qe::ImportMode::managed, false);
    ASSERT_EQ(reply.action, 0) << reply.errorText();
    // The call succeeds with an empty list, since a refused duplicate is reported through the
    // stream and not as an error.
    EXPECT_TRUE(result<std::vector<qe::Asset>>(reply).empty());
    bool sawDuplicate = false;
    for (const auto &m : harness::messages(port)) {
        if (m.action != 0)
            continue;
        const json j = harness::importItem(m);
        if (j.value("type", "") != "DuplicateDetected")
            continue;
        sawDuplicate = true;
        EXPECT_EQ(j["existing_asset_id"], "");
        EXPECT_TRUE(j["duplicate_candidates"].empty());
    }
    // Without this flag the checks inside the loop would pass unnoticed if no duplicate message
    // arrived.
    EXPECT_TRUE(sawDuplicate);
    EXPECT_EQ(rows(), 1);
}

TEST_F(ImportIntegrityTest, ModifiedAtIsTheFilesOwnTime)
{
    const fs::path photo = src / "old.jpg";
    writeJpeg(photo, 40, 30, {1, 2, 3}, {4, 5, 6});
    // 2020-01-02T03:04:05Z
    const auto when = std::chrono::file_clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(1577934245)));
    // Has to follow the writing of the picture, which sets the file's time to now.
    fs::last_write_time(photo, when);
    for (auto mode : {qe::ImportMode::managed, qe::ImportMode::referenced}) {
        // Duplicates are allowed because the second mode imports the same content again and must
        // still return an asset.
        const auto assets = result<std::vector<qe::Asset>>(import({photo.string()}, {}, {}, mode, true));
        ASSERT_EQ(assets.size(), 1u);
        EXPECT_EQ(assets[0].modifiedAt, "2020-01-02T03:04:05.000Z");
        EXPECT_NE(assets[0].importedAt, assets[0].modifiedAt);
    }
}

TEST_F(ImportIntegrityTest, ALatin1FileNameScansImportsListsAsTextAndMovesIntoTheLibrary)
{
    // "café.jpg" written in Latin-1: legal on Linux, not UTF-8.
    const std::string latin1Name = "caf\xe9.jpg";
    // On Linux a path keeps its bytes unchanged, so the file on disk really carries the single
    // byte E9.
    const fs::path photo = src.path() / latin1Name;
    writeJpeg(photo, 40, 30, {9, 9, 9}, {200, 200, 200});

    const auto scanned = result<qe::FolderScan>(call("scanFolderForAssets", src.path().string())).files;
    ASSERT_EQ(scanned.size(), 1u);
    // U+F7E9 is 0xF700 + 0xE9, a private use character whose UTF-8 form is EF 9F A9. The path is
    // valid text and the original byte can still be recovered from it.
    EXPECT_EQ(scanned[0], (src.path() / "caf\xef\x9f\xa9.jpg").string()); // the byte, as U+F7E9

    // The order matters: the managed import leaves the photo in its folder, while the referenced
    // pass ends by moving it away.
    for (auto mode : {qe::ImportMode::managed, qe::ImportMode::referenced}) {
        const auto reply = import(scanned, {}, {}, mode, true);
        ASSERT_EQ(reply.action, 0) << reply.errorText();
        const auto assets = result<std::vector<qe::Asset>>(reply);
        ASSERT_EQ(assets.size(), 1u);
        EXPECT_EQ(assets[0].filename, "caf\xc3\xa9.jpg"); // the byte read as its Latin-1 letter
        EXPECT_TRUE(fs::exists(qe::previewPath(lib.path, assets[0].id, qe::PreviewSize::Small)));
        // The stored path still reaches the file.
        EXPECT_TRUE(fs::is_regular_file(qe::absoluteAssetPath(*lib.lib, assets[0])));
        if (mode != qe::ImportMode::referenced)
            continue;
        EXPECT_EQ(assets[0].filePath, (src.path() / "caf\xef\x9f\xa9.jpg").string());
        // Moved into the library, the file is the one on disk, byte for byte, and it leaves
        // its folder; the stored path reaches the copy.
        std::ifstream in(photo, std::ios::binary);
        // Read before the move, because the original is gone afterwards. The extra parentheses
        // keep the compiler from taking the line for a function declaration.
        const std::string before((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        const auto moved = call("moveToManaged", assets[0].id);
        ASSERT_EQ(moved.action, 0) << moved.errorText();
        EXPECT_FALSE(fs::exists(photo));
        const auto after = result<std::optional<qe::Asset>>(call("getAssetById", assets[0].id));
        ASSERT_TRUE(after && after->isManaged);
        // By default dump throws on a string that is not valid UTF-8, so this proves that the
        // stored path is decodable text.
        EXPECT_NO_THROW(json(after->filePath).dump());
        std::ifstream copy(qe::absoluteAssetPath(*lib.lib, *after), std::ios::binary);
        ASSERT_TRUE(copy.good()) << after->filePath;
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(copy)), std::istreambuf_iterator<char>()), before);
        // Put back for the listings below.
        fs::copy_file(qe::absoluteAssetPath(*lib.lib, *after), photo);
    }
    // Every listing stays decodable text.
    const auto all = result<std::vector<qe::Asset>>(call("getAllAssets"));
    // One asset from each mode. Moving the referenced one into the library changed that asset and
    // did not add a third.
    EXPECT_EQ(all.size(), 2u);
    for (const auto &a : all)
        EXPECT_NO_THROW(json(a.filename + a.filePath).dump()) << a.id;

    // The raw bytes themselves as an argument never bring the engine down.
    for (const char *function : {"importAssets", "importAssetsStream"}) {
        harness::Reply r = std::string(function) == "importAssets"
                               ? import({photo.string()})
                               : call(function, std::to_string(harness::openPort()), Texts{photo.string()}, OptText(),
                                      OptText(), qe::ImportMode::managed, true);
        // Either success or an error reply will do; what counts is that a reply comes back at all.
        EXPECT_TRUE(r.action == 0 || r.action == 1) << function;
    }
}

TEST_F(ImportIntegrityTest, DocumentsAndVectorPicturesImportWithAPreview)
{
    // A one-page PDF and an SVG, the smallest of each.
    const std::string pdf = "%PDF-1.4\n"
                            "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                            "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
                            "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R >> endobj\n"
                            "4 0 obj << /Length 36 >> stream\n1 0 0 rg 0 0 100 100 re f 0 0 1 rg\nendstream endobj\n"
                            "trailer << /Root 1 0 R >>\n%%EOF\n";
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is imported.
    std::ofstream(src / "page.pdf", std::ios::binary) << pdf;
    std::ofstream(src / "shape.svg") << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"120\" height=\"60\">"
                                        "<rect width=\"60\" height=\"60\" fill=\"#ff0000\"/></svg>";
    struct Case {
        const char *file;
        const char *mime;
        int width, height;
    };
    // The expected sizes come from the files themselves: the PDF's MediaBox of 0 0 200 100 gives
    // 200 by 100, and the SVG's width and height attributes give 120 by 60.
    for (const Case &c : {Case{"page.pdf", "application/pdf", 200, 100}, Case{"shape.svg", "image/svg+xml", 120, 60}}) {
        const auto reply = import({(src / c.file).string()});
        ASSERT_EQ(reply.action, 0) << c.file << ": " << reply.errorText();
        const auto assets = result<std::vector<qe::Asset>>(reply);
        ASSERT_EQ(assets.size(), 1u) << c.file;
        EXPECT_EQ(assets[0].mimeType, c.mime);
        EXPECT_EQ(assets[0].width, c.width) << c.file;
        EXPECT_EQ(assets[0].height, c.height) << c.file;
        EXPECT_TRUE(assets[0].thumbnailPath.has_value()) << c.file;
        EXPECT_TRUE(fs::exists(qe::previewPath(lib.path, assets[0].id, qe::PreviewSize::Large))) << c.file;
    }
}

} // namespace
