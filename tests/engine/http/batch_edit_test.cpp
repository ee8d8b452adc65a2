// Batch rename and batch text edits through the loopback API of the real engine, on a
// temporary library: the rules, the checks of every resulting name, the all-or-nothing rename
// on disk and in the rows, and the requests the routes refuse.
#include "core/app_state.h"
#include "core/util.h"
#include "crypto/qrx.h"
#include "engine_harness.h"
#include "http/api_server.h"
#include "http/api_routes.h"
#include "media_fixtures.h"
#include "store/asset_edit.h"
#include "store/asset_store.h"
#include "store/batch_edit.h"
#include "store/filter_query.h"
#include "store/folder_store.h"
#include "store/settings_store.h"
#include "store/time_text.h"
#include "store/library.h"

#include <fstream>
#include <map>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

// Runs batch renames and text edits from request to disk: each test makes small pictures, imports
// them into its library, sends requests, and compares the replies with the rows and the files. A
// shared fixture starts the server and holds the port and session token that the requests need.
// Request bodies start out complete and valid, and a test replaces just the keys it is about.
// Failures come from hooks that throw inside the engine, or from a second process killed at a
// named step, after which the library is opened again and must have recovered.
extern char **environ;

namespace fs = std::filesystem;
using harness::call;
using harness::result;
using nlohmann::json;
using namespace fixtures;

namespace {

const std::string kPassword = "correct horse battery";

// GoogleTest builds a new fixture for each test, so library, source folder, port and token are not
// carried from one test to the next. The engine's hooks and the server are process-wide, which is
// why SetUp and TearDown handle them explicitly.
class BatchEditTest : public ::testing::Test {
protected:
    harness::TestLibrary lib;
    // Holds the source pictures. A referenced asset's file stays here, so renaming it changes this
    // folder; a managed import leaves its source here under the old name, which matters wherever a
    // test counts the files.
    TempDir src;
    uint16_t port = 0;
    std::string token;

    void SetUp() override
    {
        qe::resetUnlockAttempts();
        // Port 0 lets the system pick a free port, and the call returns the real one. The session
        // token is asked for afterwards, for this library's id, and `post` sends both.
        port = result<uint16_t>(call("startApiServer", uint16_t(0), std::string("1.0.1"), std::string("linux")));
        token = result<std::string>(call("desktopLibrarySession", lib.lib->id()));
    }
    void TearDown() override
    {
        // Both hooks are global and may capture locals of the test body by reference, as the move
        // counter in the midway failure test does. Those locals are gone by now, so the hooks must
        // be emptied before another rename can run.
        qe::setBatchRenameMoveHookForTests({});
        qe::setBatchRenameStepHookForTests({});
        qe::ApiServer::instance().stop();
    }

    // Pictures of their own under these names, in `dir` (the source folder when empty).
    std::vector<qe::Asset> importPictures(const std::vector<std::string> &names, qe::ImportMode mode,
                                          std::optional<std::string> folderId = std::nullopt)
    {
        std::vector<std::string> paths;
        // The tone moves by 23 for each picture (10, 33, 56 and so on), so files made in one call
        // differ in content and a swapped file can be told from its neighbour. It starts at 10
        // again on the next call, so first pictures of two calls have the same colours.
        uint8_t tone = 10;
        for (const std::string &name : names) {
            // The encoder picks its format by the ending: a name without one is written as a .jpg first.
            writeJpeg(src / (name + ".jpg"), 24, 24, {tone, uint8_t(200 - tone), 40}, {40, tone, uint8_t(220 - tone)});
            // The name on disk gets its final form only now: "plain" was written as "plain.jpg",
            // and "scan.final.png" as "scan.final.png.jpg". A .png here therefore still holds JPEG
            // data.
            fs::rename(src / (name + ".jpg"), src / name);
            tone = uint8_t(tone + 23);
            paths.push_back((src / name).string());
        }
        auto assets = result<std::vector<qe::Asset>>(call("importAssets", paths, folderId, std::optional<std::string>(), mode, true));
        // The import's order is its own: give them back in the names' order.
        std::vector<qe::Asset> ordered;
        // Matches by file name, so the names passed in must be distinct: a name listed twice would
        // match two assets twice and fail the size check. Callers index the result by position and
        // depend on this order.
        for (const std::string &name : names)
            for (const qe::Asset &a : assets)
                if (a.filename == name)
                    ordered.push_back(a);
        EXPECT_EQ(ordered.size(), names.size());
        return ordered;
    }

    // Posts JSON and returns the status with the parsed reply. With `session` false the library id
    // is still sent and just the session token is left out, so a refusal can be put down to the
    // missing token.
    std::pair<int, json> post(const std::string &path, const json &body, bool session = true)
    {
        httplib::Client c("127.0.0.1", port);
        c.set_read_timeout(60);
        const httplib::Headers headers = session ? httplib::Headers{{"x-quonta-library-id", lib.lib->id()}, {"x-quonta-desktop-session", token}}
                                                 : httplib::Headers{{"x-quonta-library-id", lib.lib->id()}};
        auto res = c.Post(path, headers, body.dump(), "application/json; charset=utf-8");
        // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros return void and cannot
        // stand in a function that returns a value. A request without a response is recorded as a
        // failure and comes back as status 0.
        EXPECT_TRUE(res) << path;
        if (!res)
            return {0, json()};
        // With exceptions turned off, a reply that is not JSON gives a discarded value instead of
        // throwing, so the caller can still check the status.
        return {res->status, json::parse(res->body, nullptr, false)};
    }

    // Builds a rename body with all the keys the route demands, then lets `settings` overwrite
    // some of them. The defaults add an empty text after the stem, number from 1 with padding 1
    // and leave the case alone, so on their own they change no name.
    static json rename(std::vector<std::string> ids, json settings)
    {
        json body{{"asset_ids", ids},  {"mode", "add"}, {"text", ""},     {"placement", "after"}, {"find", ""},
                  {"replace_with", ""}, {"pattern", ""}, {"start_number", 1}, {"padding", 1},       {"letter_case", "none"}};
        // A caller passing `{}` gets a null json here, not an empty object, and `update` throws on
        // null. The check makes `{}` mean "defaults only".
        if (settings.is_object())
            body.update(settings);
        return body;
    }

    std::vector<std::string> newNames(const json &preview)
    {
        std::vector<std::string> out;
        for (const json &item : preview["items"])
            out.push_back(item["new_filename"].get<std::string>());
        return out;
    }
    // One entry per item in the preview's order, with a null error turned into an empty string, so
    // a whole preview can be compared with a list such as {kTaken, ""}.
    std::vector<std::string> errors(const json &preview)
    {
        std::vector<std::string> out;
        for (const json &item : preview["items"])
            out.push_back(item["error"].is_null() ? "" : item["error"].get<std::string>());
        return out;
    }

    // A second process renames (`rest`: the arguments engine_rename_child takes after the step)
    // and is killed at the step; then the library opens again.
    void renameKilledAt(const char *step, size_t index, const std::vector<std::string> &rest)
    {
        // The child's arguments are its own path, the library path, the step, the index and then
        // `rest`. `argv` points into these strings, so `args` must not be changed once the
        // pointers are taken.
        std::vector<std::string> args{RENAME_CHILD, lib.path, step, std::to_string(index)};
        args.insert(args.end(), rest.begin(), rest.end());
        std::vector<char *> argv;
        for (auto &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t child = 0;
        // The child receives this process's environment through `environ`. It works on the same
        // library folder, so what it leaves on disk when it dies is what the reopening below has
        // to deal with.
        EXPECT_EQ(::posix_spawn(&child, RENAME_CHILD, nullptr, nullptr, argv.data(), environ), 0);
        // Its end, for at most a minute.
        const int ended = int(::syscall(SYS_pidfd_open, child, 0));
        // A pidfd becomes readable when its process ends, which lets `poll` wait with a time
        // limit; `waitpid` alone could block for good if the child hung.
        pollfd waiting{ended, POLLIN, 0};
        if (ended < 0 || ::poll(&waiting, 1, 60000) != 1) {
            ::kill(child, SIGKILL);
            // The failure must be recorded here: the SIGKILL just sent would otherwise satisfy the
            // signal check below and make a hung child look like one that was killed at its step.
            ADD_FAILURE() << "the renaming process did not stop";
        }
        if (ended >= 0)
            ::close(ended);
        int status = 0;
        ::waitpid(child, &status, 0);
        // Ending by SIGKILL shows that the child got as far as the requested step. One that
        // finished the rename, or exited early with an error, ends without that signal and fails
        // here.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << step << " " << index;
        // Opening the library is what triggers the recovery, so it must come before a caller looks
        // at rows or files.
        const auto reopened = call("loadLibrary", lib.path);
        EXPECT_EQ(reopened.action, 0) << reopened.errorText();
    }

    // Reads the row anew on each call, so checks after a rename see the stored state and not the
    // copy returned by the import. The id must exist, since the result is dereferenced unchecked.
    qe::Asset record(const std::string &id) { return *qe::findAssetRecord(*lib.lib, id); }
    fs::path fileOf(const std::string &id) { return qe::absoluteAssetPath(*lib.lib, record(id)); }
};

std::vector<std::string> idsOf(const std::vector<qe::Asset> &assets)
{
    std::vector<std::string> ids;
    for (const auto &a : assets)
        ids.push_back(a.id);
    return ids;
}

TEST_F(BatchEditTest, EachModeAndCaseBuildsTheStemAndKeepsTheExtension)
{
    const auto assets = importPictures({"holiday.jpg", "l'été-2024.JPG", "scan.final.png"}, qe::ImportMode::managed);
    const auto ids = idsOf(assets);
    qe::setAssetText(*lib.lib, assets[0].id, qe::AssetTextField::Title, std::string("Beach day"));
    // The expected {date} comes from the stored import time, not from the clock: milliseconds are
    // divided by 1000 and formatted as a local calendar day. A UTC day would differ near midnight
    // in most time zones.
    const std::string date = [&] {
        const auto ms = qe::parseIsoMillis(record(assets[1].id).importedAt);
        std::time_t s = std::time_t(*ms / 1000);
        std::tm local{};
        localtime_r(&s, &local);
        char text[16];
        std::strftime(text, sizeof text, "%Y-%m-%d", &local);
        return std::string(text);
    }();

    struct Case {
        const char *why;
        json settings;
        std::vector<std::string> names;
    };
    // Points the table pins down: letter case is applied after the text is added ("holiday" +
    // "ÉTÉ" gives "holidayété") and leaves the extension alone; padding counts digits without the
    // sign (-3 with padding 3 gives "-003") and does not cut longer numbers (9, 10, 11 with
    // padding 2 give 09, 10, 11); title case does not start a new word after an apostrophe or a
    // dot.
    const Case cases[] = {
        {"after", {{"text", " v2"}}, {"holiday v2.jpg", "l'été-2024 v2.JPG", "scan.final v2.png"}},
        {"before", {{"text", "x_"}, {"placement", "before"}}, {"x_holiday.jpg", "x_l'été-2024.JPG", "x_scan.final.png"}},
        {"every find, case-sensitive", {{"mode", "replace"}, {"find", "a"}, {"replace_with", "4"}},
         {"holid4y.jpg", "l'été-2024.JPG", "sc4n.fin4l.png"}},
        {"spaces as find text", {{"mode", "replace"}, {"find", " "}, {"replace_with", "_"}},
         {"holiday.jpg", "l'été-2024.JPG", "scan.final.png"}},
        {"pattern with padding", {{"mode", "pattern"}, {"pattern", "{name}-{n}"}, {"start_number", 9}, {"padding", 2}},
         {"holiday-09.jpg", "l'été-2024-10.JPG", "scan.final-11.png"}},
        {"negative start", {{"mode", "pattern"}, {"pattern", "{n}"}, {"start_number", -3}, {"padding", 3}},
         {"-003.jpg", "-002.JPG", "-001.png"}},
        {"date and title", {{"mode", "pattern"}, {"pattern", "{title} {date}"}},
         {"Beach day " + date, "l'été-2024 " + date, "scan.final " + date + ".png"}},
        {"lower", {{"letter_case", "lower"}, {"text", "ÉTÉ"}}, {"holidayété.jpg", "l'été-2024été.JPG", "scan.finalété.png"}},
        {"upper", {{"letter_case", "upper"}}, {"HOLIDAY.jpg", "L'ÉTÉ-2024.JPG", "SCAN.FINAL.png"}},
        {"title by word breaks", {{"letter_case", "title"}}, {"Holiday.jpg", "L'été-2024.JPG", "Scan.final.png"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const auto [status, preview] = post("/api/assets/batch/rename/preview", rename(ids, c.settings));
        ASSERT_EQ(status, 200) << preview.dump();
        // A copy, because the date row lists its first two names without their extensions and they
        // are added below. The second and third assets have no title, so {title} falls back to
        // their stems.
        std::vector<std::string> expected = c.names;
        if (std::string(c.why) == "date and title") // the first asset's title stands for its name
            expected[0] += ".jpg", expected[1] += ".JPG";
        EXPECT_EQ(newNames(preview), expected);
        EXPECT_FALSE(preview["has_errors"].get<bool>()) << preview.dump();
        // `changed` counts names that really differ, not the assets asked for: replacing "a" by
        // "4" changes two of the three, as "l'été-2024" has no "a", and the find text " " changes
        // none.
        int changed = 0;
        for (size_t i = 0; i < expected.size(); ++i)
            changed += expected[i] != assets[i].filename;
        EXPECT_EQ(preview["changed"], changed);
    }
    // A preview renames nothing.
    for (const auto &a : assets)
        EXPECT_EQ(record(a.id).filename, a.filename);

    // The rename itself: the files on disk and the rows, the extension kept.
    const auto [status, reply] = post("/api/assets/batch/rename", rename(ids, {{"mode", "pattern"}, {"pattern", "trip-{n}"}}));
    ASSERT_EQ(status, 200) << reply.dump();
    EXPECT_EQ(reply["changed"], 3);
    const std::vector<std::string> renamed{"trip-1.jpg", "trip-2.JPG", "trip-3.png"};
    // These assets are managed, and a managed file is stored under a name made from its id until
    // it is first renamed. Afterwards the file on disk carries the shown name too, which the
    // second check proves.
    for (size_t i = 0; i < assets.size(); ++i) {
        EXPECT_EQ(record(assets[i].id).filename, renamed[i]);
        EXPECT_EQ(fileOf(assets[i].id).filename(), renamed[i]);
        EXPECT_TRUE(fs::is_regular_file(fileOf(assets[i].id)));
    }
    // The search finds them by their new names only.
    auto found = [&](const std::string &text) {
        std::vector<std::string> out;
        for (const qe::Asset &a : result<std::vector<qe::Asset>>(call("searchLibrary", text, std::optional<std::vector<std::string>>())))
            out.push_back(a.id);
        return out;
    };
    EXPECT_EQ(found("trip-2"), std::vector<std::string>{ids[1]});
    EXPECT_TRUE(found("holiday").empty());
}

TEST_F(BatchEditTest, CollisionsSwapsAndRefusedNames)
{
    // Referenced files, so their names on disk are the names shown.
    const auto assets = importPictures({"a.jpg", "b.jpg", "c.jpg", "plain"}, qe::ImportMode::referenced);
    const std::string a = assets[0].id, b = assets[1].id, c = assets[2].id, plain = assets[3].id;
    // No row knows this file, so a clash with it can be found only by looking at the folder
    // itself.
    writeJpeg(src / "taken.jpg", 8, 8, {1, 2, 3}, {4, 5, 6}); // no asset's, not selected

    // Two alike in one folder: both refused.
    auto [status, preview] = post("/api/assets/batch/rename/preview", rename({a, b}, {{"mode", "pattern"}, {"pattern", "same"}}));
    ASSERT_EQ(status, 200);
    // Both stems become "same" and both extensions are .jpg, so each clashes with the other and
    // neither is favoured for coming first.
    EXPECT_EQ(errors(preview), (std::vector<std::string>{qe::batch_errors::kTaken, qe::batch_errors::kTaken}));
    EXPECT_TRUE(preview["has_errors"].get<bool>());
    // A file of the folder this request does not move away.
    std::tie(status, preview) = post("/api/assets/batch/rename/preview", rename({a}, {{"mode", "pattern"}, {"pattern", "taken"}}));
    EXPECT_EQ(errors(preview), (std::vector<std::string>{qe::batch_errors::kTaken}));
    // Another asset's name that it keeps.
    std::tie(status, preview) = post("/api/assets/batch/rename/preview", rename({a, c}, {{"mode", "replace"}, {"find", "a"}, {"replace_with", "c"}}));
    // Replacing "a" by "c" turns a.jpg into c.jpg, while the stem "c" has no "a" and stays. Being
    // selected does not free c.jpg, since its owner does not move; that owner has no error because
    // its name is unchanged.
    EXPECT_EQ(errors(preview), (std::vector<std::string>{qe::batch_errors::kTaken, ""}));
    // A 409 names why and renames nothing.
    std::tie(status, preview) = post("/api/assets/batch/rename", rename({a, b}, {{"mode", "pattern"}, {"pattern", "same"}}));
    EXPECT_EQ(status, 409);
    EXPECT_TRUE(preview["message"].is_string());
    EXPECT_TRUE(fs::exists(src / "a.jpg"));
    EXPECT_TRUE(fs::exists(src / "b.jpg"));

    // A and B swapped (each takes the other's name, through their titles).
    qe::setAssetText(*lib.lib, a, qe::AssetTextField::Title, std::string("b"));
    qe::setAssetText(*lib.lib, b, qe::AssetTextField::Title, std::string("a"));
    const std::string bytesOfA = [&] { std::ifstream f(src / "a.jpg", std::ios::binary); return std::string(std::istreambuf_iterator<char>(f), {}); }();
    std::tie(status, preview) = post("/api/assets/batch/rename", rename({a, b}, {{"mode", "pattern"}, {"pattern", "{title}"}}));
    ASSERT_EQ(status, 200) << preview.dump();
    EXPECT_EQ(preview["changed"], 2);
    EXPECT_EQ(fileOf(a), src / "b.jpg");
    EXPECT_EQ(fileOf(b), src / "a.jpg");
    // The two pictures differ in colour, so equal bytes show that the content moved with its asset
    // and that not merely the rows were exchanged.
    const std::string nowB = [&] { std::ifstream f(src / "b.jpg", std::ios::binary); return std::string(std::istreambuf_iterator<char>(f), {}); }();
    EXPECT_EQ(nowB, bytesOfA);

    // Names no file may take, and the texts that give none.
    struct Refused {
        const char *why;
        json settings;
        const char *error;
    };
    // All rows rename "plain", which has five bytes and no extension, so the built stem is the
    // whole name. Adding 256 - 5 = 251 bytes therefore gives 256, and replacing "plain" by nothing
    // gives an empty name. The preview still answers 200: a bad name is an error of its item, not
    // of the request.
    const Refused refused[] = {
        {"slash", {{"text", "/x"}}, qe::batch_errors::kRefused},
        {"dot dot", {{"mode", "pattern"}, {"pattern", ".."}}, qe::batch_errors::kRefused},
        {"control character", {{"text", "x\x01"}}, qe::batch_errors::kRefused},
        {"256 bytes", {{"text", std::string(256 - 5, 'x')}}, qe::batch_errors::kTooLong},
        {"sealed ending", {{"text", ".qrx"}}, qe::batch_errors::kSealedEnding},
        {"empty result", {{"mode", "replace"}, {"find", "plain"}}, qe::batch_errors::kEmpty},
        {"no find text", {{"mode", "replace"}}, qe::batch_errors::kNoFind},
        {"blank pattern", {{"mode", "pattern"}, {"pattern", "  "}}, qe::batch_errors::kNoPattern},
        {"unknown token", {{"mode", "pattern"}, {"pattern", "{name}-{size}"}}, qe::batch_errors::kUnknownToken},
    };
    for (const Refused &r : refused) {
        SCOPED_TRACE(r.why);
        std::tie(status, preview) = post("/api/assets/batch/rename/preview", rename({plain}, r.settings));
        ASSERT_EQ(status, 200);
        EXPECT_EQ(errors(preview), (std::vector<std::string>{r.error})) << preview.dump();
    }
    // 255 bytes is a name.
    std::tie(status, preview) = post("/api/assets/batch/rename/preview", rename({plain}, {{"text", std::string(255 - 5, 'x')}}));
    // 250 added bytes and the five of "plain" make 255, the longest name accepted; together with
    // the 256-byte row this fixes the limit from both sides.
    EXPECT_EQ(errors(preview), (std::vector<std::string>{""}));

    // A missing file, an unknown id, an asset of a locked folder.
    fs::remove(src / "c.jpg");
    // The picture goes in before the folder is protected, and nothing unlocks the folder
    // afterwards, so the request meets it locked.
    const qe::Folder vault = qe::createFolder(*lib.lib, "Vault", std::nullopt);
    const auto hidden = importPictures({"hidden.jpg"}, qe::ImportMode::managed, vault.id);
    qe::setMasterPassword(*lib.lib, kPassword);
    qe::setFolderProtection(*lib.lib, vault.id, "ui_only");
    std::tie(status, preview) = post("/api/assets/batch/rename/preview", rename({c, "no-such-id", hidden[0].id}, {{"text", "-x"}}));
    // The row of c still exists but its file is gone, so it is reported as missing. The asset in
    // the locked folder gets the same answer as an id that does not exist, so the reply does not
    // reveal that it is there.
    EXPECT_EQ(errors(preview), (std::vector<std::string>{qe::batch_errors::kMissing, qe::batch_errors::kNotFound, qe::batch_errors::kNotFound}));
}

TEST_F(BatchEditTest, AnEncryptedFileKeepsItsSealedEnding)
{
    ASSERT_EQ(call("setMasterPassword", kPassword).action, 0);
    const std::string folderId = qe::createFolder(*lib.lib, "Secret", std::nullopt).id;
    const auto assets = importPictures({"secret.jpg", "open.jpg"}, qe::ImportMode::managed, folderId);
    ASSERT_EQ(call("setFolderPassword", folderId, std::string("full_encryption")).action, 0);
    // The result is the number of files encrypted, here both. The folder is then unlocked, because
    // assets of a locked folder are answered as not found and the rename would not reach them.
    ASSERT_EQ(result<int32_t>(call("encryptFolderAssets", folderId, kPassword, std::string("full_encryption"))), 2);
    qe::FolderSessions::instance().unlock(folderId);
    ASSERT_TRUE(qe::qrx::isEncryptedPath(fileOf(assets[0].id).string()));

    const auto [status, reply] = post("/api/assets/batch/rename", rename(idsOf(assets), {{"text", "-renamed"}}));
    ASSERT_EQ(status, 200) << reply.dump();
    // The row keeps the plain name while the file on disk has ".qrx" after it. The rename must put
    // that ending back itself, since a requested name ending in it is refused.
    EXPECT_EQ(record(assets[0].id).filename, "secret-renamed.jpg");
    EXPECT_EQ(fileOf(assets[0].id).filename(), "secret-renamed.jpg.qrx");
    EXPECT_TRUE(fs::is_regular_file(fileOf(assets[0].id)));
    EXPECT_TRUE(fs::is_regular_file(fileOf(assets[1].id)));
    // The one-asset rename keeps it too.
    qe::renameAssetFile(*lib.lib, assets[0].id, "again.jpg");
    EXPECT_EQ(fileOf(assets[0].id).filename(), "again.jpg.qrx");
}

TEST_F(BatchEditTest, AFailureMidwayLeavesEveryFileAndRowAsBefore)
{
    const auto assets = importPictures({"one.jpg", "two.jpg", "three.jpg"}, qe::ImportMode::referenced);
    int moves = 0;
    qe::setBatchRenameMoveHookForTests([&](const fs::path &, const fs::path &) {
        // Equality makes the hook throw once: the first file has already moved and must be taken
        // back, and later calls to the hook pass, so it cannot disturb the undoing.
        if (++moves == 2) // the second file's
            throw std::runtime_error("disk went away");
    });
    const auto [status, reply] = post("/api/assets/batch/rename", rename(idsOf(assets), {{"text", "-x"}}));
    EXPECT_EQ(status, 500);
    EXPECT_TRUE(reply["message"].is_string());
    for (const auto &a : assets) {
        EXPECT_EQ(record(a.id).filename, a.filename);
        EXPECT_TRUE(fs::is_regular_file(src / a.filename)) << a.filename;
    }
    size_t files = 0;
    for (const auto &entry : fs::directory_iterator(src.path()))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 3u); // no temporary name left behind
}

// A rename stopped at each of its steps, by a failure there (the request fails) and by its
// process dying there (the next opening of the library recovers): every file and row as before,
// or, once the rows were committed, the whole rename; never a temporary name or a journal left.
// The files are a chain of three in one folder (each takes the next one's name) and a managed one.
TEST_F(BatchEditTest, ARenameStoppedAtAnyStepLeavesNoTemporaryNameNorStaleRow)
{
    const auto chain = importPictures({"1.jpg", "2.jpg", "3.jpg"}, qe::ImportMode::referenced);
    // Unlike the chain, this file lies in the library's own folder, so one rename has to be undone
    // across two directories.
    const auto managed = importPictures({"m.jpg"}, qe::ImportMode::managed);
    // In this order "{n}" makes 2 → 1, 3 → 2, 1 → 3 and m → 4.
    const std::vector<qe::Asset> order{chain[1], chain[2], chain[0], managed[0]};
    std::map<std::string, std::string> bytes; // each asset's file content
    // Read before any rename and keyed by asset id, so the content can be compared whatever name
    // the file has by then.
    for (const auto &a : order)
        bytes[a.id] = qe::readFile(fileOf(a.id));
    const fs::path journals = lib.lib->cacheDir() / "rename-journal";

    // Names shown and on disk (the managed file is named by its id until it is renamed), each
    // file with its own content, and nothing else in its folder.
    const std::string managedFile = fileOf(managed[0].id).filename().string();
    auto expectNames = [&](const std::vector<std::string> &names) {
        for (size_t i = 0; i < order.size(); ++i) {
            EXPECT_EQ(record(order[i].id).filename, names[i]);
            // "m.jpg" stands for the not yet renamed state, in which the file still has its stored
            // name. After the rename the row says "4.jpg" and the file must be called that too.
            EXPECT_EQ(fileOf(order[i].id).filename(), names[i] == "m.jpg" ? managedFile : names[i]);
            EXPECT_EQ(qe::readFile(fileOf(order[i].id)), bytes[order[i].id]) << names[i];
        }
        for (const fs::path &dir : {src.path(), lib.lib->assetsDir()})
            for (const auto &entry : fs::directory_iterator(dir))
                EXPECT_FALSE(entry.path().filename().string().ends_with(".rename.tmp")) << entry.path();
        size_t files = 0;
        for (const auto &entry : fs::directory_iterator(src.path()))
            files += entry.is_regular_file();
        EXPECT_EQ(files, 4u); // the chain and the managed file's source
        // The folder for journals may be absent or empty; a journal left in it would mean that a
        // rename was neither finished nor undone.
        EXPECT_TRUE(!fs::exists(journals) || fs::is_empty(journals));
    };
    const std::vector<std::string> before{"2.jpg", "3.jpg", "1.jpg", "m.jpg"};
    const std::vector<std::string> after{"1.jpg", "2.jpg", "3.jpg", "4.jpg"};

    struct Step {
        qe::BatchRenameStep step;
        const char *name; // as the child process takes it
        size_t index;
    };
    // The cycle goes through one temporary name; every file then takes its new one.
    std::vector<Step> steps{{qe::BatchRenameStep::journalWritten, "journal", 0}, {qe::BatchRenameStep::movedAside, "aside", 0}};
    for (size_t i = 0; i < order.size(); ++i)
        steps.push_back({qe::BatchRenameStep::movedIntoPlace, "into-place", i});
    // At this step the rows are written but not yet committed, so stopping here must still bring
    // back the old names in both rows and files.
    steps.push_back({qe::BatchRenameStep::rowsWritten, "rows", 0});

    qe::BatchRenameRequest request;
    request.assetIds = idsOf(order);
    request.mode = qe::BatchRenameMode::pattern;
    request.pattern = "{n}";

    auto killedAt = [&](const char *step, size_t index) {
        // The child takes the pattern first and then the ids in the order of `order`; the numbers
        // given by "{n}" depend on that order.
        std::vector<std::string> args{"{n}"};
        for (const auto &a : order)
            args.push_back(a.id);
        renameKilledAt(step, index, args);
    };

    // Each step is tried twice, first with an exception and then with a killed process. Both must
    // end in the starting state, which is also what lets the next step begin from the same names.
    for (const Step &s : steps) {
        SCOPED_TRACE(std::string(s.name) + " " + std::to_string(s.index));
        qe::setBatchRenameStepHookForTests([&](qe::BatchRenameStep reached, size_t at) {
            if (reached == s.step && at == s.index)
                throw std::runtime_error("the disk went away");
        });
        // Calls the engine directly instead of the route, so the hook's exception itself is seen
        // rather than a status 500.
        EXPECT_THROW(qe::applyBatchRename(*lib.lib, request), std::runtime_error);
        qe::setBatchRenameStepHookForTests({});
        expectNames(before);

        killedAt(s.name, s.index);
        expectNames(before);
    }
    // Killed once the rows were committed: the rename stands.
    killedAt("committed", 0);
    expectNames(after);
}

// The one-file rename is journaled the same way: killed after its move, the next opening puts
// the file back under the name its row gives; killed once the row was committed, it stands.
TEST_F(BatchEditTest, AOneFileRenameKilledMidwayLeavesNoStaleRow)
{
    const auto solo = importPictures({"solo.jpg"}, qe::ImportMode::referenced)[0];
    const fs::path journals = lib.lib->cacheDir() / "rename-journal";
    // Checks row, path and file together. The count of one catches both a leftover under the other
    // name and a stray temporary file.
    auto expectName = [&](const std::string &name) {
        EXPECT_EQ(record(solo.id).filename, name);
        EXPECT_EQ(fileOf(solo.id), src / name);
        EXPECT_TRUE(fs::is_regular_file(src / name));
        size_t files = 0;
        for (const auto &entry : fs::directory_iterator(src.path()))
            files += entry.is_regular_file();
        EXPECT_EQ(files, 1u);
        EXPECT_TRUE(!fs::exists(journals) || fs::is_empty(journals));
    };
    for (const char *step : {"journal", "into-place"}) {
        SCOPED_TRACE(step);
        // "--one" in place of a pattern makes the child rename a single asset to the full name
        // that follows. Both stops leave solo.jpg, so the runs can follow one another on the same
        // asset.
        renameKilledAt(step, 0, {"--one", "duo.jpg", solo.id});
        expectName("solo.jpg");
    }
    renameKilledAt("committed", 0, {"--one", "duo.jpg", solo.id});
    expectName("duo.jpg");
}

TEST_F(BatchEditTest, TextOperationsAndRefusedRequests)
{
    const auto assets = importPictures({"p.jpg", "q.jpg"}, qe::ImportMode::managed);
    const auto ids = idsOf(assets);
    qe::setAssetText(*lib.lib, assets[1].id, qe::AssetTextField::Description, std::string("a cat, a cat"));
    // Merges a row's keys into a valid append request, so a refusal comes from the key the row
    // changes. `find` may be null here because append does not use it.
    auto edit = [&](const json &settings) {
        json body{{"asset_ids", ids}, {"field", "description"}, {"operation", "append"}, {"value", "x"}, {"separator", " "}, {"find", nullptr}};
        body.update(settings);
        return post("/api/assets/batch/text", body);
    };
    auto descriptions = [&] {
        std::vector<std::optional<std::string>> out;
        for (const auto &a : assets)
            out.push_back(record(a.id).description);
        return out;
    };
    using V = std::vector<std::optional<std::string>>;
    struct Step {
        const char *why;
        json settings;
        int changed;
        V after;
    };
    // The steps build on each other, so their order matters. "dog" gets no separator because its
    // field was empty; "cat" to "fox" counts 1 because "big dog" has no match; writing " same "
    // again counts 0. Clearing takes a null value and leaves the field unset, not an empty string.
    const Step steps[] = {
        {"append: an empty field takes the value alone", {{"value", "dog"}, {"separator", "\n\n"}}, 2, {"dog", "a cat, a cat\n\ndog"}},
        {"prepend", {{"operation", "prepend"}, {"value", "big"}, {"separator", " "}}, 2, {"big dog", "big a cat, a cat\n\ndog"}},
        {"every occurrence", {{"operation", "replace_text"}, {"find", "cat"}, {"value", "fox"}}, 1, {"big dog", "big a fox, a fox\n\ndog"}},
        {"untrimmed", {{"operation", "replace"}, {"value", " same "}}, 2, {" same ", " same "}},
        {"no change counts nothing", {{"operation", "replace"}, {"value", " same "}}, 0, {" same ", " same "}},
        {"clear", {{"operation", "clear"}, {"value", nullptr}}, 2, {std::nullopt, std::nullopt}},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.why);
        const auto [status, reply] = edit(s.settings);
        ASSERT_EQ(status, 200) << reply.dump();
        EXPECT_EQ(reply["changed"], s.changed);
        EXPECT_EQ(descriptions(), s.after);
    }
    // Titles are searchable at once.
    auto [status, reply] = post("/api/assets/batch/text", json{{"asset_ids", ids}, {"field", "title"}, {"operation", "replace"},
                                                               {"value", "zebra crossing"}, {"separator", " "}, {"find", nullptr}});
    ASSERT_EQ(status, 200);
    EXPECT_EQ(qe::searchLibrary(*lib.lib, "zebra", std::nullopt).size(), 2u);

    struct Refused {
        const char *why;
        json settings;
        int status;
    };
    // These fail the request as a whole with 400, unlike bad names in a rename preview. An empty
    // find text is refused here, whereas the rename preview answers 200 and puts the error on each
    // item. Null is refused as the value for append, though clear takes it.
    const Refused refused[] = {
        {"another field", {{"field", "notes; DROP"}}, 400},
        {"file name field", {{"field", "filename"}}, 400},
        {"unknown operation", {{"operation", "shout"}}, 400},
        {"value missing", {{"value", nullptr}}, 400},
        {"empty find", {{"operation", "replace_text"}, {"find", ""}}, 400},
        {"ids not texts", {{"asset_ids", json::array({1, 2})}}, 400},
    };
    for (const Refused &r : refused) {
        SCOPED_TRACE(r.why);
        std::tie(status, reply) = edit(r.settings);
        EXPECT_EQ(status, r.status);
        EXPECT_TRUE(reply["message"].is_string());
    }
    // The last accepted step cleared both fields, so unset values here show that no refused
    // request wrote anything.
    EXPECT_EQ(descriptions(), (V{std::nullopt, std::nullopt}));
    // The rename's keys are checked the same way.
    for (const json &bad : {json{{"padding", 4}}, json{{"padding", 0}}, json{{"letter_case", "camel"}}, json{{"placement", "middle"}},
                            json{{"mode", "shuffle"}}, json{{"start_number", "1"}}, json{{"text", nullptr}}}) {
        // Padding 0 and 4 lie just outside the accepted values 1 to 3. A number sent as text and a
        // null text are refused rather than converted.
        std::tie(status, reply) = post("/api/assets/batch/rename/preview", rename(ids, bad));
        EXPECT_EQ(status, 400) << bad.dump();
    }
    json extra = rename(ids, {});
    // The set of keys must match exactly: one too many is refused, and so is one too few, even if
    // its value would be the default.
    extra["extra"] = 1;
    EXPECT_EQ(post("/api/assets/batch/rename/preview", extra).first, 400);
    json lacking = rename(ids, {});
    lacking.erase("letter_case");
    EXPECT_EQ(post("/api/assets/batch/rename/preview", lacking).first, 400);
}

TEST_F(BatchEditTest, TheSessionIsRequiredAndLargeSelectionsAreRead)
{
    const auto assets = importPictures({"s.jpg"}, qe::ImportMode::managed);
    for (const char *path : {"/api/assets/batch/rename/preview", "/api/assets/batch/rename", "/api/assets/batch/text"}) {
        // The text route is sent a rename body, whose keys do not fit it. Answering 401 and not
        // 400 shows that the session is checked before the body.
        const auto [status, reply] = post(path, rename({assets[0].id}, {{"text", "x"}}), false);
        EXPECT_EQ(status, 401) << path;
        EXPECT_TRUE(reply["message"].is_string()) << path;
    }
    EXPECT_EQ(record(assets[0].id).filename, "s.jpg");

    // 20,000 ids: well past the small body limit.
    std::vector<std::string> many{assets[0].id};
    // The last group is always twelve digits (100000000000 + i), so these are distinct ids of
    // normal length that belong to no asset. At about 39 bytes each in JSON, the list comes to
    // some 780 KB.
    for (int i = 1; i < 20000; ++i)
        many.push_back("00000000-0000-4000-8000-" + std::to_string(100000000000 + i));
    auto [status, preview] = post("/api/assets/batch/rename/preview", rename(many, {{"text", "-big"}}));
    ASSERT_EQ(status, 200);
    // Unknown ids keep their place in the preview with an error of their own, so items can be
    // matched to the request by position, from the first to the last.
    ASSERT_EQ(preview["items"].size(), 20000u);
    EXPECT_EQ(preview["items"][0]["new_filename"], "s-big.jpg");
    EXPECT_EQ(preview["items"][19999]["error"], qe::batch_errors::kNotFound);
    std::tie(status, preview) = post("/api/assets/batch/text", json{{"asset_ids", many}, {"field", "notes"}, {"operation", "append"},
                                                                    {"value", "n"}, {"separator", " "}, {"find", nullptr}});
    ASSERT_EQ(status, 200);
    EXPECT_EQ(preview["changed"], 1); // unknown ids skipped
}

} // namespace
