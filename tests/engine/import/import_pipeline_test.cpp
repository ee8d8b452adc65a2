// Import as a pipeline of several streams: possible duplicates by the library's depth and
// threshold, cover art of sound files, streams side by side (one content stored once, one
// cancel for all), and the staging folder of temporary copies.
#include "core/app_state.h"
#include "engine_harness.h"
#include "import/duplicate_search.h"
#include "import/importer.h"
#include "media/perceptual_hash.h"
#include "media/previews.h"
#include "media_fixtures.h"
#include "store/asset_store.h"

#include <algorithm>
#include <condition_variable>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <thread>

namespace fs = std::filesystem;
using harness::call;
using harness::result;
using nlohmann::json;
using namespace fixtures;
using OptText = std::optional<std::string>;
using Texts = std::vector<std::string>;

namespace {

// Keeps two accounts of one import apart: the items posted on the stream, decoded to JSON, and the
// reply of the call itself. The tests compare them, since questions and progress arrive on the
// stream while the stored assets come back in the reply.
struct StreamRun {
    std::vector<json> items;
    harness::Reply reply;
    // Gives back copies in order of arrival. An item without a type counts as an empty type, so it
    // is passed over instead of throwing.
    std::vector<json> ofType(const std::string &type) const
    {
        std::vector<json> out;
        for (const auto &j : items)
            if (j.value("type", "") == type)
                out.push_back(j);
        return out;
    }
    // Decodes the reply anew on every call and expects a successful one, so the tests that may
    // meet a failed import check reply.action before they ask for assets.
    std::vector<qe::Asset> assets() const { return result<std::vector<qe::Asset>>(reply); }
};

// Reads the port once the call has returned its reply. Messages whose action is not 0, such as the
// closing one, carry no item and are left out here.
StreamRun collect(int64_t port, harness::Reply reply)
{
    StreamRun run;
    run.reply = std::move(reply);
    for (const auto &m : harness::messages(port))
        if (m.action == 0)
            run.items.push_back(harness::importItem(m));
    return run;
}

// The default port is evaluated at each call, so every stream gets a port of its own unless the
// caller names one. The cancel test does name its ports, because it has to watch their messages
// while this function is still blocked in another thread.
StreamRun importStream(const Texts &paths, bool allowDuplicates, qe::ImportMode mode = qe::ImportMode::managed,
                       int64_t port = harness::openPort())
{
    auto reply = call("importAssetsStream", std::to_string(port), paths, OptText(), OptText(), mode, allowDuplicates);
    return collect(port, std::move(reply));
}

// The candidate must have a "signals" array of strings. A const JSON object cannot add a missing
// key on lookup, so pass only an item whose shape is known.
std::vector<std::string> signalsOf(const json &candidate)
{
    return candidate["signals"].get<std::vector<std::string>>();
}

bool has(const std::vector<std::string> &list, const std::string &s)
{
    return std::find(list.begin(), list.end(), s) != list.end();
}

// The library sits behind a pointer so that a test can replace it half-way, as the table of depths
// and thresholds does. The source files live in a separate temporary folder outside it, so a
// managed import has something to copy from.
class ImportPipelineTest : public ::testing::Test {
protected:
    std::unique_ptr<harness::TestLibrary> lib = std::make_unique<harness::TestLibrary>();
    TempDir src;

    // Imports one file as the starting state of a test. Duplicates are allowed, so look-alikes
    // already in the library cannot turn it into a question. A function that returns a value
    // cannot use ASSERT, hence the EXPECT; at(0) then throws on an empty list instead of reading
    // past its end.
    qe::Asset store(const fs::path &file)
    {
        auto run = importStream({file.string()}, true);
        const auto assets = run.assets();
        EXPECT_EQ(assets.size(), 1u);
        return assets.at(0);
    }
    // Writes the policy through the same call and keys that hold the stored settings, with the
    // threshold as text, so the import has to parse it itself.
    void setPolicy(const std::string &depth, int threshold)
    {
        result<harness::Unit>(call("setSetting", std::string("import.duplicate_detection.depth"), depth));
        result<harness::Unit>(call("setSetting", std::string("import.duplicate_detection.confidence_threshold"),
                                   std::to_string(threshold)));
    }
    // Expects a query that yields one row with a number in its first column. The value is taken
    // before the reset, which ends the statement's hold on that row.
    int64_t count(const std::string &sql)
    {
        auto q = lib->lib->db().prepare(sql.c_str());
        q.step();
        const int64_t n = q.int64(0);
        q.reset();
        return n;
    }
};

// Runs each row of the table against a library that holds sunset.jpg and nothing else, so at most
// one candidate can turn up and its id is known beforehand.
TEST_F(ImportPipelineTest, DuplicateQuestionsFollowTheDepthAndTheThreshold)
{
    // The stored picture, and what may come in after it.
    writePatternJpeg(src / "sunset.jpg", 640, 480, 7, 92);
    // Four kinds of newcomer follow: the same bytes under a name that differs in letter case
    // alone, the same bytes under another name, the same picture at quality 55 instead of 92, and
    // a picture with another seed and size.
    fs::create_directory(src / "again");
    fs::copy_file(src / "sunset.jpg", src / "again" / "Sunset.jpg");
    fs::copy_file(src / "sunset.jpg", src / "holiday.jpg");
    writePatternJpeg(src / "export.jpg", 640, 480, 7, 55);
    writePatternJpeg(src / "forest.jpg", 500, 400, 99, 92);

    enum Expect { None, Exact, Possible };
    struct Case {
        const char *depth;
        int threshold;
        const char *file;
        Expect expect;
        std::vector<std::string> signals; // on the first candidate
        std::vector<std::string> absent;  // never on the first candidate
    };
    // Read the export.jpg rows together. Balanced asks at threshold 30 but not at 75, so its score
    // there lies from 30 to below 75. Deep adds similar_thumbnail and asks at 75 but not at 100.
    // Fast stays silent even at 0, so there the depth decides and not the score. The forest.jpg
    // rows show that threshold 0 does not turn an unrelated picture into a match.
    const std::vector<Case> cases = {
        {"fast", 75, "again/Sunset.jpg", Exact, {"exact_sha256", "same_file_size", "same_dimensions", "same_mime_family", "same_normalized_filename"}, {"different_file_hash"}},
        {"fast", 75, "holiday.jpg", Exact, {"exact_sha256", "same_file_size"}, {"same_normalized_filename"}},
        {"fast", 0, "export.jpg", None, {}, {}},
        {"fast", 0, "forest.jpg", None, {}, {}},
        {"balanced", 75, "holiday.jpg", Exact, {"exact_sha256"}, {}},
        {"balanced", 75, "export.jpg", None, {}, {}},
        {"balanced", 30, "export.jpg", Possible, {"different_file_hash", "same_dimensions", "same_mime_family"}, {"exact_sha256", "similar_thumbnail"}},
        {"balanced", 0, "forest.jpg", None, {}, {}},
        {"deep", 75, "export.jpg", Possible, {"different_file_hash", "same_dimensions", "similar_thumbnail"}, {"exact_sha256"}},
        {"deep", 100, "export.jpg", None, {}, {}},
        {"deep", 100, "again/Sunset.jpg", Exact, {"exact_sha256"}, {}},
        {"deep", 0, "forest.jpg", None, {}, {}},
        {"DEEP", 75, "export.jpg", Possible, {"similar_thumbnail"}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.depth) + " " + std::to_string(c.threshold) + " " + c.file);
        // A new library for each row, because a file accepted by one row would otherwise be a
        // candidate in the next. The new one is built before the assignment destroys the old one,
        // so two exist for a moment.
        lib = std::make_unique<harness::TestLibrary>();
        const qe::Asset original = store(src / "sunset.jpg");
        setPolicy(c.depth, c.threshold);
        StreamRun run = importStream({(src / c.file).string()}, false);
        ASSERT_EQ(run.reply.action, 0) << run.reply.errorText();
        const auto questions = run.ofType("DuplicateDetected");
        // No question has to mean that the file was stored, not that it was dropped. The row ends
        // here because everything below reads the first question.
        if (c.expect == None) {
            EXPECT_TRUE(questions.empty());
            EXPECT_EQ(run.assets().size(), 1u);
            continue;
        }
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_TRUE(run.assets().empty());
        const json &q = questions[0];
        EXPECT_EQ(q["existing_asset_id"], original.id);
        EXPECT_EQ(q["new_file_path"], (src / c.file).string());
        ASSERT_EQ(q["duplicate_candidates"].size(), 1u);
        const json &top = q["duplicate_candidates"][0];
        EXPECT_EQ(top["asset_id"], original.id);
        const double confidence = top["confidence"].get<double>();
        // A score of 100 is kept for identical bytes. A look-alike stops at 99 at the most, so a
        // client can tell the two apart by the number alone.
        if (c.expect == Exact) {
            EXPECT_EQ(confidence, 100.0);
        } else {
            EXPECT_GE(confidence, c.threshold);
            EXPECT_LE(confidence, 99.0);
        }
        for (const auto &s : c.signals)
            EXPECT_TRUE(has(signalsOf(top), s)) << s << " in " << top.dump();
        for (const auto &s : c.absent)
            EXPECT_FALSE(has(signalsOf(top), s)) << s << " in " << top.dump();
        // The file in question must not leave a row behind while it waits for an answer:
        // sunset.jpg is still the one asset.
        EXPECT_EQ(count("SELECT count(*) FROM assets"), 1);
    }
}

// Nine assets are stored before the first question: the original, seven recompressions and one
// unrelated picture. That is more than the list may hold, so both the limit of five and the order
// can be seen.
TEST_F(ImportPipelineTest, CandidatesAreRankedCappedAtFiveAndIdenticalContentComesFirst)
{
    writePatternJpeg(src / "original.jpg", 480, 360, 11, 95);
    const qe::Asset original = store(src / "original.jpg");
    std::vector<std::string> variants;
    // The steps are 40, 48, 56, 64, 72, 80 and 88. All differ from the original's 95, so every
    // variant has the same picture in other bytes.
    for (int q = 40; q <= 88; q += 8) { // seven recompressions of one picture
        const fs::path p = src / ("variant-" + std::to_string(q) + ".jpg");
        writePatternJpeg(p, 480, 360, 11, q);
        variants.push_back(store(p).id);
    }
    writePatternJpeg(src / "unrelated.jpg", 480, 360, 12345, 95);
    store(src / "unrelated.jpg");
    // Threshold 60 is also the lower bound checked for each look-alike below, so change both
    // together.
    setPolicy("deep", 60);

    // A copy of the original: the identical asset first, then four look-alikes.
    fs::copy_file(src / "original.jpg", src / "copy.jpg");
    StreamRun run = importStream({(src / "copy.jpg").string()}, false);
    const auto questions = run.ofType("DuplicateDetected");
    ASSERT_EQ(questions.size(), 1u);
    // Refers into the local list of questions and not into the run, so it stays valid when the run
    // is overwritten further down.
    const json &candidates = questions[0]["duplicate_candidates"];
    ASSERT_EQ(candidates.size(), 5u);
    EXPECT_EQ(candidates[0]["asset_id"], original.id);
    EXPECT_EQ(candidates[0]["confidence"], 100.0);
    // Starts at the score of the identical asset, so the first look-alike may not rank above it.
    // Equal neighbours pass, since the order among ties is not laid down.
    double previous = 100;
    for (size_t i = 1; i < candidates.size(); ++i) {
        SCOPED_TRACE(candidates[i].dump());
        EXPECT_TRUE(has(variants, candidates[i]["asset_id"].get<std::string>()));
        EXPECT_TRUE(has(signalsOf(candidates[i]), "different_file_hash"));
        const double c = candidates[i]["confidence"].get<double>();
        EXPECT_GE(c, 60.0);
        EXPECT_LE(c, previous);
        previous = c;
    }

    // A further recompression: only look-alikes, five of the eight, best first.
    writePatternJpeg(src / "another.jpg", 480, 360, 11, 70);
    // Quality 70 falls between the stored 64 and 72. No stored asset has these bytes, so there is
    // no identical one to lead the list.
    run = importStream({(src / "another.jpg").string()}, false);
    ASSERT_EQ(run.ofType("DuplicateDetected").size(), 1u);
    // This has to be a copy. The list returned by ofType is a temporary, and a reference to its
    // element would dangle after this statement.
    const json q = run.ofType("DuplicateDetected")[0];
    ASSERT_EQ(q["duplicate_candidates"].size(), 5u);
    EXPECT_EQ(q["existing_asset_id"], q["duplicate_candidates"][0]["asset_id"]);
    for (const auto &c : q["duplicate_candidates"])
        EXPECT_LT(c["confidence"].get<double>(), 100.0);

    // Allowed duplicates skip the question.
    run = importStream({(src / "another.jpg").string()}, true);
    EXPECT_TRUE(run.ofType("DuplicateDetected").empty());
    EXPECT_EQ(run.assets().size(), 1u);
}

// Checks how the stored text becomes a policy, including text that is no valid depth or number.
TEST_F(ImportPipelineTest, TheSettingsAreReadAsTheClientWritesThem)
{
    using qe::DuplicateDepth;
    // An empty optional stands for a setting that is absent, which is not the same as one holding
    // unusable text.
    struct Case {
        OptText depth, threshold;
        DuplicateDepth wantDepth;
        int wantThreshold;
    };
    // Numbers outside 0 to 100 are pulled to the nearer end: "150" gives 100 and "-5" gives 0.
    // Text that is no number falls back to 75, yet the twenty-digit number counts as too large and
    // gives 100. Letter case in the depth is ignored, and an unknown word means fast.
    const Case cases[] = {
        {std::nullopt, std::nullopt, DuplicateDepth::fast, 75},
        {"balanced", "40", DuplicateDepth::balanced, 40},
        {"Deep", "150", DuplicateDepth::deep, 100},
        {"thorough", "-5", DuplicateDepth::fast, 0},
        {"BALANCED", "many", DuplicateDepth::balanced, 75},
        {"deep", "99999999999999999999", DuplicateDepth::deep, 100},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.depth.value_or("-") + " " + c.threshold.value_or("-"));
        // The rows share one library, so an absent value is deleted and not merely left unset.
        // Otherwise a row could read what an earlier one wrote, and the result would depend on
        // their order.
        for (const auto &[key, value] : {std::pair{"import.duplicate_detection.depth", c.depth},
                                         std::pair{"import.duplicate_detection.confidence_threshold", c.threshold}}) {
            if (value)
                result<harness::Unit>(call("setSetting", std::string(key), *value));
            else
                result<harness::Unit>(call("deleteSetting", std::string(key)));
        }
        const qe::DuplicatePolicy policy = qe::readDuplicatePolicy(*lib->lib);
        EXPECT_EQ(policy.depth, c.wantDepth);
        EXPECT_EQ(policy.threshold, c.wantThreshold);
    }
}

// The two limits leave a gap on purpose: the same picture must stay within 6 and another must be
// at least 16 away. A change to the fingerprint that lands between them fails the test in either
// case.
TEST(PerceptualHash, LookAlikesAreCloseAndOtherPicturesFar)
{
    TempDir dir;
    writePatternJpeg(dir / "a.jpg", 640, 480, 3, 95);
    struct Case {
        const char *name;
        int width, height;
        unsigned seed;
        int quality;
        bool alike;
    };
    const Case cases[] = {
        {"recompressed", 640, 480, 3, 40, true},
        {"half size", 320, 240, 3, 90, true},
        {"other seed", 640, 480, 4, 95, false},
        {"other seed, other size", 300, 500, 77, 95, false},
    };
    // One fingerprint serves as the reference for all cases. The half-size case shows that the
    // distance must not depend on the pixel dimensions.
    const uint64_t original = qe::perceptualHashOfFile(dir / "a.jpg");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path p = dir / (std::string(c.name) + ".jpg");
        writePatternJpeg(p, c.width, c.height, c.seed, c.quality);
        const int d = qe::fingerprintDistance(original, qe::perceptualHashOfFile(p));
        if (c.alike)
            EXPECT_LE(d, 6);
        else
            EXPECT_GE(d, 16);
    }
}

// Takes the fingerprint and name key away from a stored asset and then imports a recompression of
// it, so the search has to cope with an asset that lacks both.
TEST_F(ImportPipelineTest, AssetsStoredWithoutAFingerprintGetOneOnFirstNeed)
{
    writePatternJpeg(src / "old.jpg", 640, 480, 21, 92);
    const qe::Asset old = store(src / "old.jpg");
    // Confirms that storing does write a fingerprint. Without this check the deletion below might
    // remove nothing and the test would prove little.
    ASSERT_EQ(count("SELECT count(*) FROM asset_fingerprints"), 1);
    // As a library from before fingerprints: no fingerprint and no name key.
    lib->lib->db().exec("DELETE FROM asset_fingerprints; DELETE FROM asset_name_keys;");
    setPolicy("deep", 75);
    writePatternJpeg(src / "old-recompressed.jpg", 640, 480, 21, 50);
    StreamRun run = importStream({(src / "old-recompressed.jpg").string()}, false);
    const auto questions = run.ofType("DuplicateDetected");
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0]["existing_asset_id"], old.id);
    // This signal rests on comparing fingerprints, so seeing it shows that the stored asset had
    // one again by the time of the comparison.
    EXPECT_TRUE(has(signalsOf(questions[0]["duplicate_candidates"][0]), "similar_thumbnail"));
    // One row in each table again, for a library with one asset: the missing rows were written
    // back during the search, and the picture in question did not add a second.
    EXPECT_EQ(count("SELECT count(*) FROM asset_fingerprints"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM asset_name_keys"), 1);
}

// Follows two sound files, one with a picture inside and one without, through an import and then
// through a relink that exchanges their roles.
TEST_F(ImportPipelineTest, CoverArtOfSoundFilesBecomesTheirPreviewsAtImportAndRelink)
{
    writePatternJpeg(src / "cover.jpg", 300, 300, 5, 90);
    writeMp3(src / "with cover.mp3", 1.0, src / "cover.jpg");
    writeMp3(src / "plain.mp3", 1.0);
    const fs::path library = lib->path;

    const qe::Asset covered = store(src / "with cover.mp3");
    const qe::Asset plain = store(src / "plain.mp3");
    EXPECT_EQ(covered.mimeType, "audio/mpeg");
    ASSERT_TRUE(covered.thumbnailPath);
    for (auto size : qe::kAllPreviewSizes)
        EXPECT_TRUE(fs::is_regular_file(qe::previewPath(library, covered.id, size)));
    // The cover is square: so are the previews.
    const Size large = imageSize(qe::previewPath(library, covered.id, qe::PreviewSize::Large));
    // The 300 by 300 cover comes out at the same size in the large preview, neither cropped nor
    // stretched.
    EXPECT_EQ(large.width, 300);
    EXPECT_EQ(large.height, 300);
    EXPECT_FALSE(qe::assetPalette(*lib->lib, covered.id).empty());
    // Without a cover both the recorded path and the preview file must be missing, so nothing
    // points at a picture that does not exist.
    EXPECT_FALSE(plain.thumbnailPath);
    EXPECT_FALSE(fs::exists(qe::previewPath(library, plain.id, qe::PreviewSize::Small)));

    // Relinking swaps: the plain one gains a cover, the covered one loses it.
    auto relink = [&](const std::string &id, const fs::path &to) {
        // A failed ASSERT in here leaves the lambda and not the test, so the checks after it still
        // run and may fail as a consequence.
        const int64_t port = harness::openPort();
        const auto reply = call("relinkAssetStream", std::to_string(port), id, to.string());
        ASSERT_EQ(reply.action, 0) << reply.errorText();
    };
    fs::copy_file(src / "with cover.mp3", src / "covered again.mp3");
    relink(plain.id, src / "covered again.mp3");
    fs::copy_file(src / "plain.mp3", src / "bare.mp3");
    relink(covered.id, src / "bare.mp3");
    // The names tell the state after the swap: nowCovered has the id of the formerly plain asset,
    // and nowBare that of the formerly covered one.
    const auto nowCovered = qe::findAssetById(*lib->lib, plain.id);
    const auto nowBare = qe::findAssetById(*lib->lib, covered.id);
    ASSERT_TRUE(nowCovered && nowBare);
    EXPECT_TRUE(nowCovered->thumbnailPath);
    EXPECT_TRUE(fs::is_regular_file(qe::previewPath(library, plain.id, qe::PreviewSize::Medium)));
    EXPECT_FALSE(nowBare->thumbnailPath);
    // The file is checked as well as the field, because a preview left on disk would go on showing
    // the cover of the sound that was replaced.
    EXPECT_FALSE(fs::exists(qe::previewPath(library, covered.id, qe::PreviewSize::Medium)));
}

// Two streams get the same eight contents at the same time, and one of them also has repeats.
// Which stream stores which file is left to chance, so the checks below use sums over both and not
// the result of either.
TEST_F(ImportPipelineTest, OneContentInTwoStreamsAtOnceIsStoredOnceAndNamedToTheOther)
{
    Texts files;
    for (int i = 0; i < 8; ++i) {
        const fs::path p = src / ("shot" + std::to_string(i) + ".jpg");
        // Eight seeds, 100 to 107, give eight different pictures, so each one should be stored
        // exactly once.
        writePatternJpeg(p, 320, 240, unsigned(100 + i), 90);
        files.push_back(p.string());
    }
    StreamRun runs[2];
    // The second stream goes through the list backwards, so the two approach each other from both
    // ends. It writes to its own slot of the array, which is read after the join.
    std::thread other([&] {
        Texts reversed(files.rbegin(), files.rend());
        runs[1] = importStream(reversed, false);
    });
    Texts withRepeats = files; // the same content twice in one stream, too
    // One repeat comes directly after its first copy, where both may be in work together; the
    // other comes at the end, long after its first.
    withRepeats.insert(withRepeats.begin() + 1, files[0]);
    withRepeats.push_back(files[3]);
    runs[0] = importStream(withRepeats, false);
    other.join();
    size_t imported = 0, questions = 0;
    for (const auto &run : runs) {
        ASSERT_EQ(run.reply.action, 0) << run.reply.errorText();
        imported += run.assets().size();
        for (const auto &q : run.ofType("DuplicateDetected")) {
            ++questions;
            // Named against an asset that exists, never one still on its way.
            EXPECT_TRUE(qe::findAssetById(*lib->lib, q["existing_asset_id"].get<std::string>())) << q.dump();
            EXPECT_EQ(q["duplicate_candidates"][0]["confidence"], 100.0);
        }
    }
    EXPECT_EQ(imported, files.size());
    // There are 10 paths in one stream and 8 in the other, 18 in all. Eight are stored, which
    // leaves 10 questions: the eight files once more and the two repeats.
    EXPECT_EQ(questions, files.size() + 2);
    EXPECT_EQ(count("SELECT count(*) FROM assets"), int64_t(files.size()));
}

// Holds the workers of two streams inside the import hook, cancels once, and then checks that both
// streams ended early and still reported what they had stored.
TEST_F(ImportPipelineTest, CancelStopsEveryStreamThatIsRunning)
{
    Texts first, second;
    for (int i = 0; i < 24; ++i) {
        const fs::path p = src / ("f" + std::to_string(i) + ".jpg");
        // The largest colour value is 23 times 10, or 230, which still fits in a byte, so no two
        // pictures come out alike through wrapping.
        writeJpeg(p, 64, 48, {uint8_t(i * 10), 20, 20}, {20, 20, uint8_t(i * 10)});
        (i % 2 ? second : first).push_back(p.string());
    }
    // Every worker that stores an asset waits here until the test has cancelled, so neither
    // stream can finish first.
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    const int hook = qe::onAssetImported([&](qe::Library &, const std::string &, const std::optional<std::string> &) {
        // Waiting gives the mutex up, so several workers can be held here together. One that
        // arrives after the release finds the flag set and goes straight on. The limit of 30
        // seconds keeps a failed test from hanging for good.
        std::unique_lock lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(30), [&] { return released; });
    });
    const int64_t ports[2] = {harness::openPort(), harness::openPort()};
    StreamRun runs[2];
    std::thread a([&] { runs[0] = importStream(first, true, qe::ImportMode::managed, ports[0]); });
    std::thread b([&] { runs[1] = importStream(second, true, qe::ImportMode::managed, ports[1]); });
    // Both streams have begun (their opening progress item is out).
    for (int waited = 0; waited < 300; ++waited) {
        // Looks up to 300 times at intervals of 20 milliseconds, about six seconds. Cancelling
        // before a stream has begun would not test whether a running one stops.
        if (!harness::messages(ports[0]).empty() && !harness::messages(ports[1]).empty())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_FALSE(harness::messages(ports[0]).empty());
    ASSERT_FALSE(harness::messages(ports[1]).empty());
    // The call names no port and no stream: one cancel has to reach both.
    EXPECT_EQ(call("cancelCurrentImport").action, 0);
    {
        // The flag changes under the mutex, so a worker cannot check it, miss the notification and
        // then go to sleep.
        std::lock_guard lock(mutex);
        released = true;
    }
    changed.notify_all();
    a.join();
    b.join();
    // The hook refers to locals of this test, so it is taken out once both streams have ended and
    // before those locals go.
    qe::removeAssetImportedHook(hook);
    size_t imported = 0;
    for (const auto &run : runs) {
        ASSERT_EQ(run.reply.action, 0) << run.reply.errorText();
        imported += run.assets().size();
        const auto progress = run.ofType("ImportProgress");
        ASSERT_FALSE(progress.empty());
        EXPECT_EQ(progress.back()["state"], "cancelled");
    }
    EXPECT_LT(imported, first.size() + second.size());
    // Assets stored before the cancel took effect stay, and the replies must name them all: a row
    // missing from both would be unknown to the client.
    EXPECT_EQ(count("SELECT count(*) FROM assets"), int64_t(imported));
}

// Follows the staging folder through its uses in turn: an import, a refused duplicate, a relink,
// refused places and the clean-up. Later steps reuse files from earlier ones, so their order
// matters.
TEST_F(ImportPipelineTest, StagedCopiesMoveInAndLeftoversGoWhenTheLibraryOpens)
{
    qe::Library &library = *lib->lib;
    const fs::path staging = library.stagingDir();
    // Made with the library, for this user alone.
    ASSERT_TRUE(fs::is_directory(staging));
    // The mask keeps the read, write and execute bits of owner, group and others. The result must
    // equal the owner's three bits, so nobody else has any.
    EXPECT_EQ(fs::status(staging).permissions() & fs::perms::all, fs::perms::owner_all);
    auto stage = [&](const std::string &name, unsigned seed) {
        const fs::path p = staging / name;
        writePatternJpeg(p, 200, 150, seed, 90);
        return p;
    };

    // A referenced import of a staged copy still ends managed, with the copy moved in.
    const fs::path staged = stage("k2Jd9fQ0xv.jpg", 1);
    StreamRun run = importStream({staged.string()}, true, qe::ImportMode::referenced);
    ASSERT_EQ(run.assets().size(), 1u) << run.reply.errorText();
    const qe::Asset asset = run.assets()[0];
    EXPECT_TRUE(asset.isManaged);
    EXPECT_FALSE(fs::exists(staged));
    EXPECT_TRUE(fs::is_regular_file(fs::path(lib->path) / asset.filePath));

    // A staged copy refused as a duplicate stays for the answer.
    const fs::path again = staging / "Zp81LmQq.jpg";
    // A copy of the library's own file has the same bytes as the stored asset, which makes it an
    // exact duplicate. It is left in place and serves again as an old leftover in the clean-up
    // below.
    fs::copy_file(fs::path(lib->path) / asset.filePath, again);
    run = importStream({again.string()}, false);
    EXPECT_EQ(run.ofType("DuplicateDetected").size(), 1u);
    EXPECT_TRUE(fs::exists(again));

    // Relinking a referenced asset to a staged download makes it managed.
    writePatternJpeg(src / "outside.jpg", 120, 90, 2, 90);
    const qe::Asset referenced = importStream({(src / "outside.jpg").string()}, true, qe::ImportMode::referenced).assets().at(0);
    ASSERT_FALSE(referenced.isManaged);
    const fs::path download = stage("Qm3vX0s1.jpg", 3);
    const int64_t port = harness::openPort();
    ASSERT_EQ(call("relinkAssetStream", std::to_string(port), referenced.id, download.string()).action, 0);
    const auto relinked = qe::findAssetById(library, referenced.id);
    ASSERT_TRUE(relinked);
    EXPECT_TRUE(relinked->isManaged);
    EXPECT_FALSE(fs::exists(download));
    EXPECT_TRUE(fs::is_regular_file(fs::path(lib->path) / relinked->filePath));
    // The file outside belongs to the user. Moving the asset to a managed copy must not delete it.
    EXPECT_TRUE(fs::exists(src / "outside.jpg"));

    // Elsewhere in the library stays refused, staging or not.
    fs::create_directories(staging / "nested");
    // Neither place counts as staging: one file is a folder too deep, the other lies in the cache.
    // Both are refused although the pictures are readable.
    writePatternJpeg(staging / "nested" / "deep.jpg", 50, 50, 4, 90);
    writePatternJpeg(library.cacheDir() / "elsewhere.jpg", 50, 50, 4, 90);
    run = importStream({(staging / "nested" / "deep.jpg").string(), (library.cacheDir() / "elsewhere.jpg").string()}, true);
    EXPECT_EQ(run.ofType("ImportError").size(), 2u);

    // At opening: what was staged before goes, what is staged after stays; so do the half-written
    // previews an import killed mid-way left (their finished neighbours stay).
    const fs::path leftover = stage("old-leftover.jpg", 5);
    const fs::path previews = library.folder() / "cache" / "previews" / "small";
    const fs::path halfPreview = previews / ("." + asset.id + ".jpg.6f1c0a2e-0d4b-4f8e-9a51-3c2b7d9e0f11.tmp");
    const fs::path freshPreview = previews / ("." + asset.id + ".jpg.0b7e5d2c-1a3f-4c6d-8e9f-2a4b6c8d0e1f.tmp");
    // The temporary stream closes at the end of the statement, so its write is finished before the
    // file's time is set below.
    std::ofstream(halfPreview) << "half a preview";
    for (const auto &old : {leftover, again, halfPreview})
        fs::last_write_time(old, fs::file_time_type::clock::now() - std::chrono::hours(1));
    // The cut-off lies between the two groups: the old files are dated an hour back, the opening
    // one minute back, and the fresh ones are written now.
    const auto opened = fs::file_time_type::clock::now() - std::chrono::minutes(1);
    const fs::path fresh = stage("fresh.jpg", 6);
    std::ofstream(freshPreview) << "a preview on its way";
    qe::cleanUpInterruptedImports(library, opened);
    EXPECT_FALSE(fs::exists(leftover));
    EXPECT_FALSE(fs::exists(again));
    EXPECT_FALSE(fs::exists(halfPreview));
    EXPECT_TRUE(fs::exists(freshPreview)) << "a preview being written since the opening stays";
    EXPECT_TRUE(fs::exists(previews / (asset.id + ".jpg")));
    EXPECT_TRUE(fs::exists(fresh));
    EXPECT_TRUE(fs::exists(staging / "nested" / "deep.jpg")); // folders are nobody's copies
    // Without a time of opening, the staged file that was spared a moment ago goes too.
    qe::cleanUpInterruptedImports(library);
    EXPECT_FALSE(fs::exists(fresh));
}

} // namespace
