/*
 * Runs imports, relinks, folder scans and icon imports through the engine's named calls, on a
 * library in a temporary folder, with small media files made for each test. An import is judged
 * from several sides that must agree: the reply of the call, the messages on its stream, the rows
 * in the database and the files on disk. Cancelling and killing an import are tested by holding or
 * stopping it at a known point, after which rows and files must still match and a second import
 * must bring in the rest.
 */
#include "core/app_state.h"
#include "core/util.h"
#include "store/asset_store.h"
#include "media/content_hash.h"
#include "engine_harness.h"
#include "media_fixtures.h"
#include "import/import_paths.h"
#include "import/importer.h"
#include "media/previews.h"

#include <algorithm>
#include <condition_variable>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <map>
#include <set>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <thread>

namespace fs = std::filesystem;
using harness::call;
using harness::result;
using nlohmann::json;
using namespace fixtures;

// Handed to posix_spawn below so that the child process gets the same environment as the test.
extern char **environ;

namespace {

// Keeps the undecoded messages beside the decoded items, because the tests also check how a stream
// closes: action 2 ends a successful one and action 1 a failed one, and neither is an item.
struct StreamRun {
    std::vector<json> items;
    std::vector<harness::Message> raw;
    harness::Reply reply;
    // Keeps the order of arrival, which the check that progress never goes back relies on.
    std::vector<json> ofType(const std::string &type) const
    {
        std::vector<json> out;
        for (const auto &j : items)
            if (j.value("type", "") == type)
                out.push_back(j);
        return out;
    }
};

// Blocks until the import has replied and then reads the port, so the run it returns is complete.
// The folder is optional, and a folder that does not exist is one of the ways to make the whole
// stream fail.
StreamRun importStream(const std::vector<std::string> &paths, qe::ImportMode mode, bool allowDuplicates,
                       std::optional<std::string> folderId = std::nullopt)
{
    const int64_t port = harness::openPort();
    StreamRun run;
    run.reply = call("importAssetsStream", std::to_string(port), paths, folderId, std::optional<std::string>(), mode,
                     allowDuplicates);
    run.raw = harness::messages(port);
    for (const auto &m : run.raw)
        if (m.action == 0)
            run.items.push_back(harness::importItem(m));
    return run;
}

// Every test starts with a new library and an empty source folder beside it, so row and file
// counts can be compared with exact numbers.
class ImportTest : public ::testing::Test {
protected:
    harness::TestLibrary lib;
    TempDir src;

    // The extension picks the kind of file that is written. For an extension not listed here
    // nothing is written, yet the path is still returned, so add a branch before using a new kind.
    std::string make(const std::string &name)
    {
        const fs::path p = src / name;
        const std::string ext = p.extension().string();
        if (ext == ".jpg")
            writeJpeg(p, 400, 300, {200, 30, 30}, {30, 30, 200});
        else if (ext == ".png")
            writePngWithAlpha(p, 120, 240);
        else if (ext == ".gif")
            writeAnimatedGif(p, 40, 30, 3);
        else if (ext == ".mp4")
            writeVideo(p, 160, 120, 20, 10);
        else if (ext == ".wav")
            writeWav(p, 1.0);
        return p.string();
    }
    // Counts straight from the database, so that a test can compare the rows with what the reply
    // and the stream claim.
    int64_t assetRows()
    {
        auto q = lib.lib->db().prepare("SELECT COUNT(*) FROM assets");
        q.step();
        return q.int64(0);
    }
};

// A burst of 1,000 imports: each asset is told once on the event feed and once on its import's
// stream, each time with the library's id, so a window matches them to its library without
// asking the engine which one is open.
TEST_F(ImportTest, AThousandImportsTellEachAssetOnceWithItsLibrary)
{
    // The feed is registered before the import starts, since the test expects to hear of every
    // asset from the first one on.
    const int64_t feed = harness::openPort();
    ASSERT_EQ(call("registerEventStream", std::to_string(feed)).action, 0);
    std::vector<std::string> paths;
    for (int i = 0; i < 1000; ++i) {
        const fs::path p = src / ("burst" + std::to_string(i) + ".jpg");
        // All thousand files hold the same tiny picture, so the import below has to allow
        // duplicates; otherwise most of them would come back as questions.
        writeJpeg(p, 8, 8, {5, 5, 5}, {9, 9, 9});
        paths.push_back(p.string());
    }
    StreamRun run = importStream(paths, qe::ImportMode::managed, true);
    ASSERT_EQ(run.reply.action, 0) << run.reply.errorText();
    std::set<std::string> ids;
    for (const auto &a : result<std::vector<qe::Asset>>(run.reply))
        ids.insert(a.id);
    // A set drops repeats, so a size of 1000 also proves that no two assets share an id.
    ASSERT_EQ(ids.size(), 1000u);

    // A multiset keeps repeats. An asset told twice would appear twice and break the comparison,
    // where a plain set would hide it.
    std::multiset<std::string> streamed;
    for (const auto &j : run.ofType("AssetImported")) {
        EXPECT_EQ(j["library_id"], lib.lib->id());
        streamed.insert(j["asset_id"].get<std::string>());
    }
    EXPECT_EQ(streamed, std::multiset<std::string>(ids.begin(), ids.end()));
    std::multiset<std::string> heard;
    // The same check for the event feed, which is separate from the import's own stream and could
    // lose or repeat an event independently.
    for (const auto &e : harness::eventsOf<qe::EngineEvent_AssetImported>(harness::eventsOn(feed))) {
        EXPECT_EQ(e.library_id, lib.lib->id());
        heard.insert(e.asset_id);
    }
    EXPECT_EQ(heard, std::multiset<std::string>(ids.begin(), ids.end()));
}

// Sends one file of each of five kinds through a managed import, then checks the order of the
// stream, the recorded facts, the stored copies and the previews.
TEST_F(ImportTest, ManagedImportCopiesFilesRecordsFactsAndReportsInOrder)
{
    const std::vector<std::string> paths = {make("photo.jpg"), make("alpha.png"), make("anim.gif"), make("clip.mp4"),
                                            make("tone.wav")};
    StreamRun run = importStream(paths, qe::ImportMode::managed, true);
    ASSERT_EQ(run.reply.action, 0) << run.reply.errorText();
    const auto assets = result<std::vector<qe::Asset>>(run.reply);
    ASSERT_EQ(assets.size(), 5u);

    // Items, then one end; progress never goes back and finishes at 1.
    ASSERT_FALSE(run.raw.empty());
    EXPECT_EQ(run.raw.back().action, 2);
    EXPECT_EQ(run.ofType("AssetImported").size(), 5u);
    // Starts below zero so that a first progress of 0 passes. Equal neighbours are allowed; a step
    // back is not.
    double last = -1;
    for (const auto &p : run.ofType("ImportProgress")) {
        EXPECT_GE(p["progress"].get<double>(), last);
        last = p["progress"].get<double>();
        EXPECT_TRUE(p["message"].is_string());
    }
    EXPECT_EQ(last, 1.0);
    // The closing progress item must come after the last asset, so a client that sees "done" has
    // already been told of all five.
    EXPECT_EQ(run.items.back()["type"], "ImportProgress");
    EXPECT_EQ(run.items.back()["state"], "done");
    for (const auto &j : run.items)
        EXPECT_EQ(j["library_id"], lib.lib->id());

    // Looked up by file name, so the test does not depend on the order in which the assets were
    // finished.
    std::map<std::string, qe::Asset> byName;
    for (const auto &a : assets)
        byName[a.filename] = a;
    const auto &photo = byName.at("photo.jpg");
    EXPECT_TRUE(photo.isManaged);
    EXPECT_EQ(photo.mimeType, "image/jpeg");
    EXPECT_EQ(photo.width, 400);
    EXPECT_EQ(photo.height, 300);
    // Compared with a hash taken from the source file by the test itself, so a hash of the wrong
    // file would show.
    EXPECT_EQ(photo.fileHash, qe::sha256File(paths[0]));
    EXPECT_EQ(photo.fileSize, int64_t(fs::file_size(paths[0])));
    EXPECT_TRUE(byName.at("anim.gif").isAnimated);
    EXPECT_FALSE(photo.isAnimated);
    ASSERT_TRUE(byName.at("clip.mp4").duration);
    // The clip is written with 20 and 10 as its last two arguments and should last 2.0 seconds.
    // The tolerance leaves room for the way a container rounds its times.
    EXPECT_NEAR(*byName.at("clip.mp4").duration, 2.0, 0.15);
    EXPECT_EQ(byName.at("clip.mp4").mimeType, "video/mp4");
    EXPECT_EQ(byName.at("tone.wav").mimeType, "audio/wav");

    for (const auto &a : assets) {
        SCOPED_TRACE(a.filename);
        // For a managed asset the stored path is relative to the library folder, so it has to be
        // joined with it. A referenced asset has an absolute path instead.
        const fs::path stored = fs::path(lib.path) / a.filePath;
        ASSERT_TRUE(fs::is_regular_file(stored));
        // Hashes the copy once more, which would reveal one that was cut short or altered on its
        // way into the library.
        EXPECT_EQ(qe::sha256File(stored), a.fileHash);
        // The sound file has no cover picture, so none of the preview sizes may exist for it; the
        // other four files must have all of them.
        const bool previewable = a.filename != "tone.wav";
        for (qe::PreviewSize s : qe::kAllPreviewSizes)
            EXPECT_EQ(fs::exists(qe::previewPath(lib.path, a.id, s)), previewable) << qe::previewSizeName(s);
    }
    const auto colours = result<std::vector<qe::AssetPaletteColor>>(call("getAssetColors", photo.id));
    // The photo is made from a red and a blue, so a palette with a single colour would mean that
    // one of them was lost.
    ASSERT_GE(colours.size(), 2u);
    // Seven characters are the hash sign and six hexadecimal digits.
    EXPECT_EQ(colours[0].hex.size(), 7u);
    // No temporary file is left in the library.
    for (const auto &e : fs::recursive_directory_iterator(lib.path))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

TEST_F(ImportTest, ReferencedImportKeepsTheFileWhereItIs)
{
    const std::string photo = make("photo.jpg");
    const auto assets = result<std::vector<qe::Asset>>(
        call("importAssets", std::vector<std::string>{photo}, std::optional<std::string>(), std::optional<std::string>(),
             qe::ImportMode::referenced, true));
    ASSERT_EQ(assets.size(), 1u);
    EXPECT_FALSE(assets[0].isManaged);
    // The recorded path is the canonical one, with symbolic links resolved. The temporary folder
    // may itself be reached through a link, so comparing with the plain path could fail.
    EXPECT_EQ(assets[0].filePath, fs::canonical(photo).string());
    // No copy may be made, but the preview below still has to be, since previews belong to the
    // library even when the file does not.
    EXPECT_TRUE(fs::is_empty(fs::path(lib.path) / "assets"));
    EXPECT_TRUE(fs::exists(qe::previewPath(lib.path, assets[0].id, qe::PreviewSize::Medium)));
}

// An import into a sub-folder gives each asset the folder's own and inherited auto-tags once,
// under "General", in the same transaction as the asset.
TEST_F(ImportTest, ImportIntoASubFolderGivesItsAutoTagsOnce)
{
    using OptText = std::optional<std::string>;
    const auto top = result<qe::Folder>(call("createFolder", std::string("Top"), OptText(), OptText()));
    const auto sub = result<qe::Folder>(call("createFolder", std::string("Sub"), OptText(top.id), OptText()));
    // Gives back the id from the reply, which is what the folder's list of auto-tags takes.
    auto makeTag = [](const std::string &name) {
        qe::Tag t;
        t.id = qe::uuidV4();
        t.name = name;
        t.createdAt = "2026-05-01T10:00:00.000";
        return result<std::string>(call("createTagWithRelationships", t, std::vector<std::string>{}, std::vector<std::string>{}));
    };
    const std::string red = makeTag("Red"), blue = makeTag("Blue");
    ASSERT_EQ(call("setFolderAutoTags", top.id, std::vector<std::string>{red}).action, 0);
    // Red is on the lists of both folders. The sub-folder gives Blue and Red and the parent gives
    // Red again, so an import that simply joined the lists would end up with three tags instead of
    // two.
    ASSERT_EQ(call("setFolderAutoTags", sub.id, std::vector<std::string>{blue, red}).action, 0);
    const auto assets = result<std::vector<qe::Asset>>(
        call("importAssets", std::vector<std::string>{make("tagged.jpg")}, OptText(sub.id), OptText(), qe::ImportMode::managed, true));
    ASSERT_EQ(assets.size(), 1u);
    // Reads the asset again through its own call, so the tags checked are those stored with it and
    // not merely those in the import's reply.
    const auto stored = result<std::optional<qe::Asset>>(call("getAssetById", assets[0].id));
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->groupedTags.size(), 1u);
    // The set shows which names are there, while the size check in the loop catches a name that
    // was given twice.
    std::set<std::string> names;
    for (const auto &[key, tags] : stored->groupedTags) {
        EXPECT_EQ(key, "General");
        for (const auto &t : tags)
            names.insert(t.name);
        EXPECT_EQ(tags.size(), 2u);
    }
    EXPECT_EQ(names, (std::set<std::string>{"Blue", "Red"}));
}

// Covers both places where a duplicate can be found: among the assets already stored, and earlier
// in the same batch.
TEST_F(ImportTest, DuplicatesAreReportedWithCandidatesAndSkipped)
{
    const std::string first = make("photo.jpg");
    const auto stored = result<std::vector<qe::Asset>>(call("importAssets", std::vector<std::string>{first},
                                                           std::optional<std::string>(), std::optional<std::string>(),
                                                           qe::ImportMode::managed, true));
    ASSERT_EQ(stored.size(), 1u);
    // The copy has another name, so the match must come from the content.
    fs::copy_file(first, src / "same bytes.jpg");
    writeJpeg(src / "other.jpg", 100, 100, {1, 2, 3}, {4, 5, 6});

    // Against the library and inside one batch.
    StreamRun run = importStream({(src / "same bytes.jpg").string(), (src / "other.jpg").string(),
                                  (src / "other.jpg").string()},
                                 qe::ImportMode::managed, false);
    ASSERT_EQ(run.reply.action, 0) << run.reply.errorText();
    EXPECT_EQ(result<std::vector<qe::Asset>>(run.reply).size(), 1u);
    const auto dups = run.ofType("DuplicateDetected");
    // Three paths go in. One is the copy of the stored photo and two are the same new file, so one
    // asset is stored and two questions are asked.
    ASSERT_EQ(dups.size(), 2u);
    // Points into the list of questions, so that list must stay alive and unchanged while the
    // pointer is used. The loop goes by reference for the same reason: the address of a loop copy
    // would be lost.
    const json *againstLibrary = nullptr;
    for (const auto &d : dups)
        if (d["new_file_path"] == (src / "same bytes.jpg").string())
            againstLibrary = &d;
    ASSERT_NE(againstLibrary, nullptr);
    const json &d = *againstLibrary;
    EXPECT_EQ(d["library_id"], lib.lib->id());
    EXPECT_EQ(d["existing_asset_id"], stored[0].id);
    EXPECT_EQ(d["file_hash"], stored[0].fileHash);
    ASSERT_EQ(d["duplicate_candidates"].size(), 1u);
    const json &c = d["duplicate_candidates"][0];
    EXPECT_EQ(c["asset_id"], stored[0].id);
    EXPECT_EQ(c["confidence"], 100.0);
    const auto signals = c["signals"].get<std::vector<std::string>>();
    // Checks that these signals are among those given, not that there are no others, so a new
    // signal does not break the test.
    for (const char *s : {"exact_sha256", "same_file_size", "same_dimensions", "same_mime_family"})
        EXPECT_NE(std::find(signals.begin(), signals.end(), s), signals.end()) << s;
    EXPECT_TRUE(d["requested_folder_ids"].is_array());
    EXPECT_TRUE(d["requested_tag_names"].is_array());
    // The photo and other.jpg: neither of the two questions added a row.
    EXPECT_EQ(assetRows(), 2);

    // Allowed duplicates are simply imported.
    StreamRun again = importStream({first}, qe::ImportMode::managed, true);
    EXPECT_EQ(result<std::vector<qe::Asset>>(again.reply).size(), 1u);
    EXPECT_TRUE(again.ofType("DuplicateDetected").empty());
}

// Mixes one good photo with four paths that cannot be imported: a broken picture, a missing file,
// a folder and a relative path. The good one must still come through, and each of the others needs
// its own error.
TEST_F(ImportTest, UnreadableFilesAreReportedAndTheRestGoesOn)
{
    const std::string good = make("photo.jpg");
    writeBrokenJpeg(src / "broken.jpg");
    fs::create_directory(src / "folder");
    const std::vector<std::string> paths = {(src / "broken.jpg").string(), good, (src / "missing.png").string(),
                                            (src / "folder").string(), "relative/photo.jpg"};
    StreamRun run = importStream(paths, qe::ImportMode::managed, true);
    ASSERT_EQ(run.reply.action, 0) << run.reply.errorText();
    EXPECT_EQ(result<std::vector<qe::Asset>>(run.reply).size(), 1u);
    const auto errors = run.ofType("ImportError");
    ASSERT_EQ(errors.size(), 4u);
    // Keyed by the path in the error, so each code can be matched to the file that caused it
    // whatever the order of the messages.
    std::map<std::string, int> codes;
    for (const auto &e : errors) {
        EXPECT_FALSE(e["message"].get<std::string>().empty());
        codes[e["file_path"].get<std::string>()] = e["code"].get<int>();
    }
    // The client words each reason from its code.
    EXPECT_EQ(codes[(src / "broken.jpg").string()], int(qe::EngineErrorCode::unreadableFile));
    EXPECT_EQ(codes[(src / "missing.png").string()], int(qe::EngineErrorCode::pathNotFound));
    // Errors of single files do not fail the stream: it still closes with action 2 as long as
    // something was imported.
    EXPECT_EQ(run.raw.back().action, 2);
    EXPECT_EQ(assetRows(), 1);
    // One entry in the folder of stored files, so a failed import has not left a partial copy
    // behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(lib.path) / "assets"), fs::directory_iterator()), 1);
}

// Contrast with the test above: here nothing can be imported, once because the sole file is broken
// and once because the target folder does not exist. Then the call itself fails, and so does the
// stream.
TEST_F(ImportTest, AFailedStreamPostsItsErrorBeforeClosing)
{
    writeBrokenJpeg(src / "broken.jpg");
    struct Case {
        std::vector<std::string> paths;
        std::optional<std::string> folder;
    };
    const Case cases[] = {{{(src / "broken.jpg").string()}, std::nullopt},
                          {{make("photo.jpg")}, std::string("no-such-folder")}};
    for (const auto &c : cases) {
        StreamRun run = importStream(c.paths, qe::ImportMode::managed, true, c.folder);
        EXPECT_EQ(run.reply.action, 1);
        ASSERT_FALSE(run.raw.empty());
        // The error is the last message, with no ordinary end after it, so a client that waits for
        // the close learns why it failed.
        EXPECT_EQ(run.raw.back().action, 1);
        EXPECT_FALSE(run.raw.back().text.empty());
    }
    EXPECT_EQ(assetRows(), 0);
}

// Holds the import at its first stored asset, cancels it there, and checks that rows, files,
// messages and reply all give the same number. A second run then completes the set.
TEST_F(ImportTest, CancelStopsBetweenFilesAndLeavesRowsAndFilesInStep)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 24; ++i) {
        const fs::path p = src / ("p" + std::to_string(i) + ".jpg");
        // The colours differ from file to file, with 230 as the largest value. Duplicates are
        // refused in this test, so two equal pictures would spoil the final count of 24.
        writeJpeg(p, 200, 100, {uint8_t(i * 10), 0, 0}, {0, 0, uint8_t(i * 10)});
        paths.push_back(p.string());
    }
    // The first committed asset holds its worker until the cancel has been sent.
    std::mutex m;
    std::condition_variable cv;
    bool firstSeen = false, cancelSent = false;
    const int hook = qe::onAssetImported([&](qe::Library &, const std::string &, const std::optional<std::string> &) {
        std::unique_lock lock(m);
        // The first worker to arrive is the one that is held. Others pass through, because the
        // wait gives the mutex up and the flag is already set.
        if (!firstSeen) {
            firstSeen = true;
            cv.notify_all();
            cv.wait(lock, [&] { return cancelSent; });
        }
    });
    StreamRun run;
    // The import blocks until it ends, so it runs in a thread of its own. Its result is read after
    // the join and not before.
    std::thread importer([&] { run = importStream(paths, qe::ImportMode::managed, false); });
    {
        std::unique_lock lock(m);
        // The flag is tested along with the wait, so it does not matter if the first asset was
        // stored before this thread got here.
        cv.wait(lock, [&] { return firstSeen; });
    }
    // One worker is still held at this point, so the import cannot have finished before the cancel
    // reaches it.
    EXPECT_EQ(call("cancelCurrentImport").action, 0);
    {
        std::lock_guard lock(m);
        cancelSent = true;
    }
    cv.notify_all();
    importer.join();
    // The hook refers to locals of this test, and the second import below must not pass through
    // it.
    qe::removeAssetImportedHook(hook);

    ASSERT_EQ(run.reply.action, 0) << run.reply.errorText();
    const auto assets = result<std::vector<qe::Asset>>(run.reply);
    EXPECT_LT(assets.size(), paths.size());
    EXPECT_EQ(run.items.back()["state"], "cancelled");
    EXPECT_EQ(run.raw.back().action, 2);
    EXPECT_EQ(int64_t(assets.size()), assetRows());
    // Every asset that was kept must also have been announced, even when it was finished after the
    // cancel.
    EXPECT_EQ(run.ofType("AssetImported").size(), assets.size());
    size_t files = 0;
    for (const auto &e : fs::directory_iterator(fs::path(lib.path) / "assets")) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, assets.size());

    // Running the same import again brings in exactly the rest.
    StreamRun rest = importStream(paths, qe::ImportMode::managed, false);
    // What was stored before is refused as a duplicate and the rest comes in. If the first run
    // kept 5, the second must bring 19, which makes 24.
    EXPECT_EQ(result<std::vector<qe::Asset>>(rest.reply).size() + assets.size(), paths.size());
    EXPECT_EQ(assetRows(), int64_t(paths.size()));
}

// Replaces a landscape JPEG by a portrait PNG, so type, size, hash and preview all have to change
// while the id stays the same.
TEST_F(ImportTest, RelinkPointsTheAssetAtTheNewFile)
{
    const std::string photo = make("photo.jpg");
    const auto before = result<std::vector<qe::Asset>>(call("importAssets", std::vector<std::string>{photo},
                                                           std::optional<std::string>(), std::optional<std::string>(),
                                                           qe::ImportMode::managed, true))[0];
    // Worked out before the relink, because the asset's recorded path changes with it and the old
    // file could not be found afterwards.
    const fs::path oldFile = fs::path(lib.path) / before.filePath;
    const std::string replacement = make("alpha.png");

    const int64_t port = harness::openPort();
    const auto reply = call("relinkAssetStream", std::to_string(port), before.id, replacement);
    ASSERT_EQ(reply.action, 0) << reply.errorText();
    const auto msgs = harness::messages(port);
    ASSERT_FALSE(msgs.empty());
    EXPECT_EQ(msgs.back().action, 2);
    bool announced = false;
    // A relink announces itself with the same kind of item as an import, and under the old id, so
    // a client refreshes the asset it already shows.
    for (const auto &m : msgs)
        if (m.action == 0 && harness::importItem(m)["type"] == "AssetImported")
            announced = harness::importItem(m)["asset_id"] == before.id;
    EXPECT_TRUE(announced);

    const auto after = *qe::findAssetById(*lib.lib, before.id);
    EXPECT_EQ(after.mimeType, "image/png");
    EXPECT_EQ(after.width, 120);
    EXPECT_EQ(after.fileHash, qe::sha256File(replacement));
    EXPECT_TRUE(fs::is_regular_file(fs::path(lib.path) / after.filePath));
    // The replaced managed copy must go, or it would stay in the library with no row that names
    // it.
    EXPECT_FALSE(fs::exists(oldFile));
    const Size small = imageSize(qe::previewPath(lib.path, before.id, qe::PreviewSize::Small));
    // The new picture is 120 by 240. Scaled by 0.8 it becomes 96 by 192; the old one was wider
    // than high, so a stale preview would fail here.
    EXPECT_EQ(small.width, 96); // the new file's portrait shape
    EXPECT_EQ(small.height, 192);

    // An unknown asset fails on the stream itself.
    const int64_t port2 = harness::openPort();
    // The reply and the last stream message must both report the failure, since a client may be
    // listening to either.
    EXPECT_EQ(call("relinkAssetStream", std::to_string(port2), std::string("nope"), replacement).action, 1);
    ASSERT_FALSE(harness::messages(port2).empty());
    EXPECT_EQ(harness::messages(port2).back().action, 1);
}

// Builds a tree with importable files at two depths, a hidden folder, a hidden file, a text file
// and a link that leads back to the top.
TEST_F(ImportTest, ScanListsImportableFilesAndSkipsHiddenOnes)
{
    make("a.jpg");
    fs::create_directories(src / "sub" / "deeper");
    fs::create_directories(src / ".hidden");
    writeVideo(src / "sub" / "deeper" / "clip.mp4", 32, 32, 3, 10);
    writeJpeg(src / ".hidden" / "secret.jpg", 8, 8, {0, 0, 0}, {0, 0, 0});
    std::ofstream(src / "notes.txt") << "x";
    std::ofstream(src / ".dot.jpg") << "x";
    // A walk that followed this link would list the same files again under longer and longer
    // paths.
    fs::create_directory_symlink(src.path(), src / "sub" / "loop");
    const auto found = result<qe::FolderScan>(call("scanFolderForAssets", src.path().string()));
    // The list is compared as a whole, so its order counts too: the file at the top comes before
    // the one in the sub-folder. The paths are canonical because the temporary folder may be
    // reached through a link.
    const std::vector<std::string> expected = {(fs::canonical(src.path()) / "a.jpg").string(),
                                               (fs::canonical(src.path()) / "sub" / "deeper" / "clip.mp4").string()};
    EXPECT_EQ(found.files, expected);
    // A kind the import does not take is named with its reason; hidden files are not.
    ASSERT_EQ(found.skipped.size(), 1u);
    EXPECT_EQ(found.skipped[0].filePath, (fs::canonical(src.path()) / "notes.txt").string());
    EXPECT_EQ(found.skipped[0].code, qe::EngineErrorCode::unsupportedFileType);
    // A relative path and a folder that does not exist fail the call; neither is answered with an
    // empty list.
    EXPECT_EQ(call("scanFolderForAssets", std::string("relative")).action, 1);
    EXPECT_EQ(call("scanFolderForAssets", (src / "nope").string()).action, 1);
}

TEST_F(ImportTest, AFolderWalkBringsFontsInAsFonts)
{
    // A font's first bytes (a TrueType and an OpenType outline table), whatever its name's case.
    fs::create_directories(src / "type");
    // The length is given because the bytes contain zeros: without it the string would end at the
    // first zero, which for this font is the very first byte. Binary mode keeps the bytes as they
    // are.
    std::ofstream(src / "type" / "Sans.ttf", std::ios::binary) << std::string("\x00\x01\x00\x00\x00\x0c", 6);
    std::ofstream(src / "type" / "SERIF.OTF", std::ios::binary) << std::string("OTTO\x00\x0c", 6);
    std::ofstream(src / "type" / "web.woff2", std::ios::binary) << std::string("wOF2\x00\x01", 6);
    const auto found = result<qe::FolderScan>(call("scanFolderForAssets", src.path().string())).files;
    ASSERT_EQ(found.size(), 3u);
    // The scan's own list goes into the import, so both steps must agree on what counts as a font.
    const auto assets = result<std::vector<qe::Asset>>(call("importAssets", found, std::optional<std::string>(),
                                                            std::optional<std::string>(), qe::ImportMode::managed, true));
    ASSERT_EQ(assets.size(), 3u);
    // Searching backwards from position 0 can match at the start alone, so this tests for the
    // prefix "font/".
    for (const qe::Asset &a : assets)
        EXPECT_EQ(a.mimeType.rfind("font/", 0), 0u) << a.filename << " is " << a.mimeType;
}

// The same picture is imported twice to force a clash of names. The second gets "-2" before its
// extension, so the first icon stays as it was.
TEST_F(ImportTest, CustomIconsAreStoredUnderAssetsIcons)
{
    writePngWithAlpha(src / "my icon.png", 16, 16);
    std::ofstream(src / "shape.svg") << "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\"/>";
    // The name says picture but the content is plain text, so the import has to look at the
    // content to refuse it.
    std::ofstream(src / "fake.png") << "not a picture";
    const auto first = result<std::string>(call("importCustomIcon", (src / "my icon.png").string()));
    const auto second = result<std::string>(call("importCustomIcon", (src / "my icon.png").string()));
    EXPECT_EQ(first, "assets/icons/my icon.png");
    EXPECT_EQ(second, "assets/icons/my icon-2.png");
    EXPECT_TRUE(fs::is_regular_file(fs::path(lib.path) / first));
    EXPECT_EQ(result<std::string>(call("importCustomIcon", (src / "shape.svg").string())), "assets/icons/shape.svg");
    EXPECT_EQ(call("importCustomIcon", (src / "fake.png").string()).action, 1);
}

TEST(ImportPaths, OutsideNamesCannotLeaveTheirFolder)
{
    // Separators become underscores and leading dots are dropped. "../../etc/passwd" first turns
    // into ".._.._etc_passwd" and then loses its two leading dots. When nothing is left, as with
    // "..", the name becomes "file".
    const struct {
        const char *in, *out;
    } names[] = {{"../../etc/passwd", "_.._etc_passwd"}, {"..", "file"}, {"", "file"}, {"a/b\\c", "a_b_c"},
                 {".hidden", "hidden"},                 {"ok name.jpg", "ok name.jpg"}};
    for (const auto &n : names)
        EXPECT_EQ(qe::safeFileName(n.in), n.out) << n.in;
    // The last extension counts, in lower case: "a.tar.gz" gives ".gz". It comes back empty when
    // the dot belongs to a folder, when it contains a character such as a percent sign, or when it
    // is as long as the twelve letters in the last case.
    const struct {
        const char *in, *out;
    } exts[] = {{"a.JPG", ".jpg"}, {"a.tar.gz", ".gz"}, {"a", ""}, {"a./x", ""}, {"a.j%2fpg", ""}, {"x.abcdefghijkl", ""}};
    for (const auto &e : exts)
        EXPECT_EQ(qe::safeExtension(e.in), e.out) << e.in;
}

// The path must be exactly the one the library was opened with. Once it is closed the call has to
// fail, and since part of the wording is compared, a change to that message has to be made here
// too.
TEST_F(ImportTest, LibraryPathIsExactAndMissingWithoutALibrary)
{
    EXPECT_EQ(result<std::string>(call("getLibraryPath")), lib.path);
    qe::AppState::instance().closeLibrary();
    const auto reply = call("getLibraryPath");
    EXPECT_EQ(reply.action, 1);
    EXPECT_NE(reply.errorText().find("FileSystem not initialized"), std::string::npos);
}

// Lets a separate process run the import and kills it with a signal it cannot catch, so none of
// its own clean-up can run. The library is then opened here, checked and completed.
TEST_F(ImportTest, ImportKilledPartWayLeavesAnIntactLibraryThatCanBeImportedAgain)
{
    // Forty different pictures, with 234 as the largest colour value. The final count of 40
    // depends on this, because the last import refuses duplicates.
    for (int i = 0; i < 40; ++i)
        writeJpeg(src / ("img" + std::to_string(100 + i) + ".jpg"), 600, 400, {uint8_t(i * 6), 90, 10}, {10, 90, uint8_t(i * 6)});
    // Both paths are copied out first, since the library object is let go just below.
    const std::string appData = (lib.dir / "app").string();
    const std::string libPath = lib.path;
    // The library is closed and released in this process before the child starts on it, so the
    // child is the one writing to it.
    qe::AppState::instance().closeLibrary();
    lib.lib.reset();

    pid_t child = 0;
    const char *argv[] = {IMPORT_CRASH_CHILD, appData.c_str(), libPath.c_str(), src.path().c_str(), nullptr};
    // posix_spawn returns an error number directly, with 0 for success. The argument list must end
    // with a null pointer.
    ASSERT_EQ(posix_spawn(&child, IMPORT_CRASH_CHILD, nullptr, nullptr, const_cast<char **>(argv), environ), 0);
    // Wait for a few committed assets, then kill without warning.
    sqlite3 *db = nullptr;
    // Opened read-only, so watching the progress cannot change what is being tested.
    ASSERT_EQ(sqlite3_open_v2((libPath + "/quonta_library.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    // The child is writing at the same time, so a read may meet a lock. It waits up to two seconds
    // for it before giving up.
    sqlite3_busy_timeout(db, 2000);
    int64_t committed = 0;
    // Asks every 10 milliseconds, up to 3000 times, which is about half a minute plus the time of
    // the queries. It stops at five stored assets, with most of the forty still to come.
    for (int tries = 0; tries < 3000 && committed < 5; ++tries) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM assets", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            committed = sqlite3_column_int64(st, 0);
        // Also right when the prepare failed: the statement is then null, and finalizing null does
        // nothing.
        sqlite3_finalize(st);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    sqlite3_close(db);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Checked after the child has been killed and waited for, so a failure here does not leave it
    // running.
    ASSERT_GE(committed, 5);
    // If the child had ended on its own, the import would have been complete and the rest of the
    // test would say nothing about an interruption.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child finished before it was killed";

    ASSERT_EQ(call("loadLibrary", libPath).action, 0);
    auto reopened = qe::AppState::instance().library();
    {
        auto q = reopened->db().prepare("PRAGMA integrity_check");
        ASSERT_TRUE(q.step());
        EXPECT_EQ(q.text(0), "ok");
    }
    // Called without a time, as nothing else is importing now. The checks below expect its work to
    // be done: rows and files have to match in both directions.
    qe::cleanUpInterruptedImports(*reopened);
    std::set<std::string> rows;
    auto q = reopened->db().prepare("SELECT file_path FROM assets");
    while (q.step())
        rows.insert(q.text(0));
    // First direction: no row may name a file that was not completely moved into place.
    for (const auto &p : rows)
        EXPECT_TRUE(fs::is_regular_file(fs::path(libPath) / p)) << p;
    // Second direction: no file may lie in the folder without a row, which a kill between the copy
    // and the commit could cause.
    for (const auto &e : fs::directory_iterator(fs::path(libPath) / "assets"))
        EXPECT_TRUE(rows.count("assets/" + e.path().filename().string())) << "stray " << e.path();

    std::vector<std::string> all;
    for (const auto &e : fs::directory_iterator(src.path()))
        all.push_back(e.path().string());
    // Assets that survived the kill are refused as duplicates and the rest is stored. With 7
    // survivors, 33 more come in, and the total is 40 either way.
    StreamRun again = importStream(all, qe::ImportMode::managed, false);
    ASSERT_EQ(again.reply.action, 0) << again.reply.errorText();
    auto count = reopened->db().prepare("SELECT COUNT(*) FROM assets");
    count.step();
    EXPECT_EQ(count.int64(0), 40);
}

} // namespace
