// Exports to disk through the engine's dispatch on a temporary library: every conversion rule is
// read back from the written files.
#include "core/app_state.h"
#include "engine_harness.h"
#include "import/export_conversion.h"
#include "import/export_files.h"
#include "media_fixtures.h"
#include "store/folder_store.h"

#include <gtest/gtest.h>
#include <vips/vips.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

// posix_spawnp takes the child's environment as an argument. Passing the test's own lets ffmpeg
// and ffprobe run with the same settings the test was started with.
extern char **environ;

namespace fs = std::filesystem;
using harness::call;
using harness::errorOf;
using harness::result;
using nlohmann::json;
using namespace fixtures;

namespace {

using TextList = std::vector<std::string>;

// Pictures the fixtures do not make, written through libvips itself.
void writeVips(const fs::path &file, VipsImage *image, const char *options = "")
{
    // libvips reads save options from the text that follows the file name, so the options are
    // joined to the path, and the trailing nullptr ends its variable argument list. ASSERT_EQ
    // returns from this helper alone, which is why it must be void; the calling test carries on
    // after a failure.
    ASSERT_EQ(vips_image_write_to_file(image, (file.string() + options).c_str(), nullptr), 0) << vips_error_buffer();
}

// Builds a single-colour 8-bit image by adding the value to a black one. The linear step yields
// floats and the cast clips them to 0..255, so a value of 40000 becomes 255. The caller owns the
// returned image and must unref it.
VipsImage *flat(int width, int height, int bands, double value)
{
    VipsImage *black = nullptr;
    vips_black(&black, width, height, "bands", bands, nullptr);
    VipsImage *out = nullptr;
    vips_linear1(black, &out, 1.0, value, nullptr);
    // Each operation holds its own reference to its input, so the local one can be dropped as soon
    // as the next image exists.
    g_object_unref(black);
    VipsImage *cast = nullptr;
    vips_cast(out, &cast, VIPS_FORMAT_UCHAR, nullptr);
    g_object_unref(out);
    return cast;
}

// Looks a metadata field up by its libvips name; a type of 0 means the field is absent. A file
// that cannot be opened also gives false.
bool hasField(const fs::path &file, const char *field)
{
    VipsImage *image = vips_image_new_from_file(file.c_str(), nullptr);
    if (!image)
        return false;
    const bool has = vips_image_get_typeof(image, field) != 0;
    g_object_unref(image);
    return has;
}

// Returns 0 for a file that cannot be opened, a count no real image has, so a comparison with an
// expected band count fails instead of crashing.
int bandsOf(const fs::path &file)
{
    VipsImage *image = vips_image_new_from_file(file.c_str(), nullptr);
    const int bands = image ? vips_image_get_bands(image) : 0;
    if (image)
        g_object_unref(image);
    return bands;
}

// Collects the entries, at any depth, whose name contains the export's temporary marker. Tests
// expect an empty list once a job has ended, whether it succeeded, was cancelled or was
// interrupted.
std::vector<fs::path> temporaries(const fs::path &folder)
{
    std::vector<fs::path> out;
    for (const auto &e : fs::recursive_directory_iterator(folder))
        if (e.path().filename().string().find(".export.tmp") != std::string::npos)
            out.push_back(e.path());
    return out;
}

// Runs a tool (ffmpeg, ffprobe) without a shell; its output, or nothing when it failed or ran
// past a minute.
std::optional<std::string> runTool(const std::vector<std::string> &args)
{
    TempDir scratch;
    // Standard output goes to a file and not a pipe, so a tool that prints a lot cannot block on a
    // full pipe while the loop below merely polls for its exit.
    const fs::path output = scratch / "out.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // With an empty standard input the tool cannot wait for keys or take input meant for the
    // test's terminal. Standard error is left as it is, so its messages appear in the test log.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The pointers refer to the strings in args, which outlive the spawn call. The list must end
    // with a null pointer, and the const_cast is there because the interface asks for non-const
    // char pointers.
    std::vector<char *> argv;
    for (const auto &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp looks the tool up in PATH and returns an error number directly, without setting
    // errno.
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return std::nullopt;
    int status = 0;
    // 1200 rounds of 50 ms make the one-minute limit. With WNOHANG, waitpid returns 0 while the
    // tool is still running and its pid once it has ended.
    for (int i = 0; i < 1200; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                return std::nullopt;
            std::ifstream in(output);
            return std::string(std::istreambuf_iterator<char>(in), {});
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGKILL);
    // A killed child still has to be reaped, or it would stay as a zombie for the rest of the test
    // run. This wait may block because SIGKILL cannot be ignored.
    waitpid(pid, &status, 0);
    return std::nullopt;
}

// A clip made by ffmpeg from its test pattern and a tone: `inputs` are ffmpeg's arguments
// between its options and the output file.
void writeClip(const fs::path &file, std::vector<std::string> inputs)
{
    // With -y ffmpeg overwrites an existing file and does not stop to ask.
    std::vector<std::string> args{"ffmpeg", "-hide_banner", "-loglevel", "error", "-y"};
    args.insert(args.end(), inputs.begin(), inputs.end());
    args.push_back(file.string());
    ASSERT_TRUE(runTool(args)) << "ffmpeg could not write " << file;
}

// The picture is ffmpeg input 0 and the tone, when wanted, input 1. Callers that append inputs
// count on from there in their -map arguments: after a pattern with a tone the next input is
// number 2.
std::vector<std::string> pattern(const std::string &size, double seconds, bool tone = true)
{
    std::vector<std::string> a{"-f", "lavfi", "-i", "testsrc2=size=" + size + ":rate=25:duration=" + std::to_string(seconds)};
    if (tone)
        a.insert(a.end(), {"-f", "lavfi", "-i", "sine=frequency=440:duration=" + std::to_string(seconds)});
    return a;
}

// What ffprobe reads from a file: its format, streams and chapters.
json probe(const fs::path &file)
{
    const auto text = runTool({"ffprobe", "-v", "error", "-show_format", "-show_streams", "-show_chapters", "-of", "json", file.string()});
    return text ? json::parse(*text) : json();
}

// Builds a complete request recipe from defaults, then lets the keys in extra replace them:
// recipe("jpeg", {{"quality", 1}}) changes the quality and keeps the white background. The default
// for extra is an empty object and not null, because update throws on anything but an object.
json recipe(const std::string &format, json extra = json::object())
{
    // The json library turns a braced list into an object when each element is a pair starting
    // with a string, and into an array otherwise. That is why the background becomes an array of
    // three numbers inside an object.
    json r = {{"format", format},     {"fit", nullptr},        {"longest_edge", nullptr}, {"scale_percent", nullptr},
              {"quality", 90},        {"target_bytes", nullptr}, {"background", {255, 255, 255}},
              {"save_to_library", false}, {"folder_id", nullptr}};
    r.update(extra);
    return r;
}

// Gives each test its own library, a source folder and an export destination. The helpers follow
// the engine's protocol: import files to get ids, prepare a plan, start a job from the plan's id,
// then poll the job by its own id until it is finished.
class ExportTest : public ::testing::Test {
protected:
    harness::TestLibrary lib;
    TempDir src;
    TempDir out;

    // Returns the new ids by file name, so the files in one call need distinct names; two alike
    // would share one entry. Looking up a name that was not imported yields an empty id, and some
    // tests therefore assert the map's size first.
    std::map<std::string, std::string> importFiles(const std::vector<fs::path> &files,
                                                   std::optional<std::string> folder = std::nullopt)
    {
        TextList paths;
        for (const auto &f : files)
            paths.push_back(f.string());
        auto imported = result<std::vector<qe::Asset>>(
            call("importAssets", paths, folder, std::optional<std::string>(), qe::ImportMode::managed, true));
        // The engine's reply is matched by name and not by position, so no test depends on the
        // order in which assets come back.
        std::map<std::string, std::string> ids; // file name -> id
        for (const auto &a : imported)
            ids[a.filename] = a.id;
        return ids;
    }

    // Returns the raw reply, so that a test can expect either a plan or a refusal. The overrides
    // key is left out of the request, not sent as null, when there are none.
    harness::Reply prepare(const TextList &ids, const json &r, const fs::path &destination, json overrides = nullptr)
    {
        json request = {{"asset_ids", ids}, {"destination", destination.string()}, {"recipe", r}};
        if (!overrides.is_null())
            request["resize_overrides"] = overrides;
        return call("prepareExportConversion", request.dump());
    }

    // The variant for requests expected to succeed: it exports to the fixture's folder and unpacks
    // the plan, whose id is what starts a job.
    json plan(const TextList &ids, const json &r, json overrides = nullptr)
    {
        return json::parse(result<std::string>(prepare(ids, r, out.path(), overrides)));
    }

    // Polls every 50 ms, 1200 times, so it gives up after a minute of waiting. ADD_FAILURE does
    // not stop the test: the last state is still returned, and the caller's checks run against an
    // unfinished job.
    json waitFinished(const std::string &jobId)
    {
        json job;
        for (int i = 0; i < 1200; ++i) {
            job = json::parse(result<std::string>(call("readExportConversion", jobId)));
            if (job["finished"].get<bool>())
                return job;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ADD_FAILURE() << "the export did not finish: " << job.dump();
        return job;
    }

    // Runs plan, start and wait in one go. Starting takes the plan's id and answers with a
    // separate job id, which is the one to poll. With allowExcluded false the engine refuses a
    // plan that has excluded items.
    json exportAll(const TextList &ids, const json &r, bool allowExcluded = false, json overrides = nullptr)
    {
        const json p = plan(ids, r, overrides);
        const json started = json::parse(result<std::string>(call("startExportConversion", p["id"].get<std::string>(), allowExcluded)));
        return waitFinished(started["id"].get<std::string>());
    }
};

// Checks the pure rules directly, without a library or files, so this test does not need the
// fixture.
TEST(ExportRulesTest, OutputSizesNamesAndNumbers)
{
    // As the cases show, the rule's four numbers are the width and height of a box, a longest edge
    // and a percentage, with 0 for a limit that is not set.
    struct SizeCase {
        qe::ExportResize rule;
        int w, h;
        bool video;
        std::pair<int, int> expected;
    };
    // Fitting 4000x3000 into 1920x1080 takes the smaller of 0.48 and 0.36, giving 1440x1080. A
    // scale of 150 percent leaves 800x600 as it is. Video sides are rounded down to even, 1001x601
    // to 1000x600, but not below 2, while an image side stays at least 1. An unknown size of 0x0
    // stays 0x0.
    for (const auto &c : std::vector<SizeCase>{
             {{1920, 1080, 0, 0}, 4000, 3000, false, {1440, 1080}},
             {{0, 0, 1920, 0}, 4000, 3000, false, {1920, 1440}},
             {{0, 0, 0, 150}, 800, 600, false, {800, 600}},
             {{0, 0, 0, 100}, 1001, 601, true, {1000, 600}},
             {{}, 0, 0, false, {0, 0}},
             {{0, 0, 0, 1}, 1, 1, false, {1, 1}},
             {{0, 0, 0, 1}, 1, 1, true, {2, 2}},
         }) {
        EXPECT_EQ(qe::exportOutputSize(c.rule, c.w, c.h, c.video), c.expected) << c.w << "x" << c.h;
    }
    // Separators and control characters, DEL included, become underscores, so a name cannot lead
    // into another folder: "../x" turns into the plain name ".._x". Names that would be empty or
    // mean a directory fall back to "export".
    for (const auto &[in, safe] : std::vector<std::pair<std::string, std::string>>{
             {"a.jpg", "a.jpg"}, {"../x", ".._x"}, {"a/b\\c", "a_b_c"}, {"..", "export"}, {".", "export"}, {"", "export"},
             {std::string("a\nb\x7f"), "a_b_"}}) {
        EXPECT_EQ(qe::safeExportName(in), safe) << in;
    }
    // The number goes before the extension. A leading dot does not start an extension, so
    // ".hidden" is numbered at its end like a name without a dot.
    EXPECT_EQ(qe::numberedName("a.jpg", 2), "a (2).jpg");
    EXPECT_EQ(qe::numberedName(".hidden", 3), ".hidden (3)");
    EXPECT_EQ(qe::numberedName("plain", 2), "plain (2)");
}

// Builds one source for each rule: metadata, transparency, 16-bit depth, CMYK and animation. It
// checks the exclusions in a plan first, then exports the convertible ones and reads the files
// back.
TEST_F(ExportTest, ImagesAreConvertedAsTheRulesSay)
{
    writeJpeg(src / "photo.jpg", 4000, 3000, {200, 30, 30}, {30, 30, 200});
    // EXIF with a GPS position and a comment: none of it may reach the output.
    {
        VipsImage *image = vips_image_new_from_file((src / "photo.jpg").c_str(), nullptr);
        VipsImage *copy = nullptr;
        // Metadata is set on a copy, because libvips may share an opened image between users and
        // it must not be changed in place.
        vips_copy(image, &copy, nullptr);
        vips_image_set_string(copy, "exif-ifd3-GPSLatitudeRef", "N");
        vips_image_set_string(copy, "exif-ifd0-ImageDescription", "secret place");
        writeVips(src / "gps.jpg", copy);
        g_object_unref(copy);
        g_object_unref(image);
    }
    writePngWithAlpha(src / "alpha.png", 200, 100);
    VipsImage *sixteen = nullptr;
    {
        // flat clips 40000 to 255. Multiplying by 200 after the cast to 16 bits gives 51000, a
        // value that does not fit in 8 bits.
        VipsImage *base = flat(64, 64, 3, 40000);
        vips_cast(base, &sixteen, VIPS_FORMAT_USHORT, nullptr);
        g_object_unref(base);
        VipsImage *wide = nullptr;
        vips_linear1(sixteen, &wide, 200.0, 0.0, nullptr);
        // The scaled image keeps its own reference to its source, so the variable can be released
        // here and reused for the final cast.
        g_object_unref(sixteen);
        vips_cast(wide, &sixteen, VIPS_FORMAT_USHORT, nullptr);
        g_object_unref(wide);
        VipsImage *tagged = nullptr;
        // The copy changes how the pixels are labelled, not their values; the label tells libvips
        // that these are 16-bit RGB.
        vips_copy(sixteen, &tagged, "interpretation", VIPS_INTERPRETATION_RGB16, nullptr);
        writeVips(src / "deep.png", tagged);
        g_object_unref(tagged);
        g_object_unref(sixteen);
    }
    {
        VipsImage *cmyk = flat(32, 32, 4, 100);
        VipsImage *tagged = nullptr;
        // Four plain bands would not by themselves mean CMYK; the interpretation makes the JPEG a
        // CMYK file.
        vips_copy(cmyk, &tagged, "interpretation", VIPS_INTERPRETATION_CMYK, nullptr);
        writeVips(src / "cmyk.jpg", tagged);
        g_object_unref(tagged);
        g_object_unref(cmyk);
    }
    writeAnimatedGif(src / "moving.gif", 40, 40, 3);
    {
        // An n of -1 loads all frames as one tall image that carries the page height, so saving it
        // as WebP writes an animation. Without it the first frame alone would be loaded.
        VipsImage *gif = vips_image_new_from_file((src / "moving.gif").c_str(), "n", -1, nullptr);
        writeVips(src / "moving.webp", gif);
        g_object_unref(gif);
    }
    auto ids = importFiles({src / "photo.jpg", src / "gps.jpg", src / "alpha.png", src / "deep.png", src / "cmyk.jpg",
                            src / "moving.webp"});
    // Makes sure that every lookup below finds a real id and not an empty string.
    ASSERT_EQ(ids.size(), 6u);

    // The plan answers in request order; what cannot be converted says why.
    const TextList order{ids["gps.jpg"], "no-such-asset", ids["deep.png"], ids["cmyk.jpg"], ids["moving.webp"], ids["alpha.png"]};
    const json p = plan(order, recipe("jpeg", {{"longest_edge", 1920}}));
    ASSERT_EQ(p["items"].size(), 6u);
    EXPECT_TRUE(p["items"][0]["exclusion"].is_null());
    EXPECT_EQ(p["items"][1]["exclusion"], "missingSource");
    // An id the library does not know still takes its place in the plan, with an empty name, so
    // that indexes match the request.
    EXPECT_EQ(p["items"][1]["source"]["name"], "");
    EXPECT_EQ(p["items"][2]["exclusion"], "Only 8-bit images can be converted.");
    // Checks that a reason is given without fixing its wording.
    EXPECT_FALSE(p["items"][3]["exclusion"].is_null());
    EXPECT_EQ(p["items"][4]["exclusion"], "animatedUnsupported");
    EXPECT_TRUE(p["items"][5]["has_alpha"].get<bool>());
    // The longest edge goes from 4000 to 1920, a factor of 0.48, and 3000 times 0.48 is 1440.
    EXPECT_EQ(p["items"][0]["dimensions"], json::array({1920, 1440}));
    // Some excluded: refused until the excluded items are allowed.
    EXPECT_NE(errorOf(call("startExportConversion", p["id"].get<std::string>(), false)), "(call succeeded)");

    const json job = exportAll({ids["gps.jpg"], ids["alpha.png"]}, recipe("jpeg", {{"longest_edge", 1920}, {"background", {0, 0, 0}}}));
    ASSERT_EQ(job["items"].size(), 2u);
    for (const auto &item : job["items"])
        ASSERT_EQ(item["state"], "succeeded") << item.dump();
    const fs::path gps = job["items"][0]["output_path"].get<std::string>();
    EXPECT_EQ(gps, out / "gps.jpg");
    EXPECT_EQ(imageSize(gps).width, 1920);
    EXPECT_EQ(imageSize(gps).height, 1440);
    EXPECT_FALSE(hasField(gps, VIPS_META_EXIF_NAME));
    EXPECT_EQ(job["items"][0]["output_bytes"].get<int64_t>(), int64_t(fs::file_size(gps)));
    // Never enlarged; the transparent half flattened on the chosen black.
    const fs::path alpha = job["items"][1]["output_path"].get<std::string>();
    EXPECT_EQ(imageSize(alpha).width, 200);
    const Rgb right = pixelAt(alpha, 190, 50);
    // JPEG is lossy, so the black is tested as a channel sum below 30 and not as exactly 0.
    EXPECT_LT(int(right.r) + right.g + right.b, 30);
    EXPECT_EQ(job["stage"], "finished");

    // PNG and WebP keep transparency, losslessly.
    for (const std::string format : {"png", "webp"}) {
        // The recipe keeps its default quality of 90, so the exact pixel value below also shows
        // that this number does not make the WebP lossy.
        const json j = exportAll({ids["alpha.png"]}, recipe(format));
        ASSERT_EQ(j["items"][0]["state"], "succeeded") << j.dump();
        const fs::path file = j["items"][0]["output_path"].get<std::string>();
        EXPECT_EQ(file.extension(), "." + format);
        // Three colour bands and the alpha band.
        EXPECT_EQ(bandsOf(file), 4) << format;
        const Rgb left = pixelAt(file, 10, 50);
        EXPECT_EQ(int(left.g), 200) << format;
    }
}

// Makes several exports of one picture into the same folder, so their order matters: the file
// names expected below follow from which export ran first.
TEST_F(ExportTest, TargetSizeCollisionsAndDestinations)
{
    writePatternJpeg(src / "big.jpg", 1600, 1200, 7, 95);
    auto ids = importFiles({src / "big.jpg"});
    const std::string id = ids["big.jpg"];
    // A target that can be met is met; one that cannot ends at quality 1 (the smallest file).
    const json met = exportAll({id}, recipe("jpeg", {{"target_bytes", 120000}}));
    ASSERT_EQ(met["items"][0]["state"], "succeeded");
    EXPECT_LE(met["items"][0]["output_bytes"].get<int64_t>(), 120000);
    const json missed = exportAll({id}, recipe("jpeg", {{"target_bytes", 10}}));
    ASSERT_EQ(missed["items"][0]["state"], "succeeded");
    // A reference run at quality 1. Equal sizes show that the search for an impossible 10 bytes
    // ended at the same setting.
    const json lowest = exportAll({id}, recipe("jpeg", {{"quality", 1}}));
    EXPECT_EQ(missed["items"][0]["output_bytes"], lowest["items"][0]["output_bytes"]);
    // Each took a free name, numbered after the first.
    EXPECT_EQ(fs::path(met["items"][0]["output_path"].get<std::string>()).filename(), "big.jpg");
    EXPECT_EQ(fs::path(missed["items"][0]["output_path"].get<std::string>()).filename(), "big (2).jpg");
    EXPECT_EQ(fs::path(lowest["items"][0]["output_path"].get<std::string>()).filename(), "big (3).jpg");
    // Originals are copied byte for byte, and never over a file that is there.
    std::ofstream(out / "big (4).jpg") << "keep me";
    // The stream above is a temporary that closes at the end of its statement, so its seven bytes
    // are on disk before the export looks for a free name. With numbers up to 4 taken, the copy
    // becomes number 5.
    const json copy = exportAll({id}, recipe("original"));
    EXPECT_EQ(fs::path(copy["items"][0]["output_path"].get<std::string>()).filename(), "big (5).jpg");
    EXPECT_EQ(fs::file_size(out / "big (5).jpg"), fs::file_size(src / "big.jpg"));
    EXPECT_EQ(fs::file_size(out / "big (4).jpg"), 7u);

    struct Bad {
        const char *what;
        harness::Reply reply;
    };
    const TextList one{id};
    // The replies are collected while the list is built, so all seven requests have been made
    // before the first check runs.
    for (const auto &b : std::vector<Bad>{
             {"inside the library", prepare(one, recipe("jpeg"), fs::path(lib.path) / "assets")},
             {"relative", prepare(one, recipe("jpeg"), "relative/folder")},
             {"missing", prepare(one, recipe("jpeg"), out / "nowhere")},
             {"twice", prepare({id, id}, recipe("jpeg"), out.path())},
             {"bad format", prepare(one, recipe("tiff"), out.path())},
             {"bad quality", prepare(one, recipe("jpeg", {{"quality", 0}}), out.path())},
             {"not json", call("prepareExportConversion", std::string("[1"))},
         }) {
        EXPECT_NE(errorOf(b.reply), "(call succeeded)") << b.what;
    }
    EXPECT_TRUE(temporaries(out.path()).empty());
}

// Stops a running job in two ways and checks that they are told apart: a request to cancel marks
// the remaining items "cancelled", and loading another library marks them "interrupted".
TEST_F(ExportTest, CancelAndClosingTheLibraryStopTheJob)
{
    // Twelve large pictures written as PNG give the job enough work to be still running when the
    // stop arrives. The checks for more than zero stopped items depend on that.
    std::vector<fs::path> files;
    for (int i = 0; i < 12; ++i) {
        files.push_back(src / ("p" + std::to_string(i) + ".jpg"));
        writePatternJpeg(files.back(), 2400, 1800, unsigned(i));
    }
    auto ids = importFiles(files);
    // The map yields ids in name order, p0, p1, p10, p11, p2 and so on. That does no harm here
    // because the item states are counted and not matched to files.
    TextList all;
    for (const auto &[name, id] : ids)
        all.push_back(id);
    // Cancelled: what was written stays, the rest is "cancelled", no temporary file is left.
    {
        const json p = plan(all, recipe("png"));
        const json job = json::parse(result<std::string>(call("startExportConversion", p["id"].get<std::string>(), false)));
        const std::string jobId = job["id"];
        // The reply shows that the request was noted, not that the job has ended, so the test
        // still waits before it looks at the items.
        const json cancelled = json::parse(result<std::string>(call("cancelExportConversion", jobId)));
        EXPECT_TRUE(cancelled["cancel_requested"].get<bool>());
        const json done = waitFinished(jobId);
        int stopped = 0;
        for (const auto &item : done["items"]) {
            EXPECT_TRUE(item["state"] == "succeeded" || item["state"] == "cancelled") << item.dump();
            stopped += item["state"] == "cancelled";
        }
        EXPECT_GT(stopped, 0);
        EXPECT_TRUE(temporaries(out.path()).empty());
        // A plan starts one job only.
        EXPECT_NE(errorOf(call("startExportConversion", p["id"].get<std::string>(), false)), "(call succeeded)");
    }
    // The library closes mid-job: the job stops, its items "interrupted", and it saves nowhere.
    {
        // A second destination keeps the files from the cancelled job out of the check for
        // leftovers.
        TempDir out2;
        const json p = json::parse(result<std::string>(prepare(all, recipe("png", {{"save_to_library", true}}), out2.path())));
        const json job = json::parse(result<std::string>(call("startExportConversion", p["id"].get<std::string>(), false)));
        TempDir other;
        const std::string otherLib = result<std::string>(call("createLibrary", other.path().string(), std::string("other")));
        // Loading another library closes the current one. The job can still be read by its id
        // afterwards, which lets the test see how it ended.
        ASSERT_EQ(call("loadLibrary", otherLib).action, 0);
        const json done = waitFinished(job["id"].get<std::string>());
        int interrupted = 0;
        for (const auto &item : done["items"])
            interrupted += item["state"] == "interrupted";
        EXPECT_GT(interrupted, 0) << done.dump();
        EXPECT_TRUE(temporaries(out2.path()).empty());
        // The query now goes to the other library. Its being empty shows that the running job did
        // not save its outputs into whichever library happened to be open.
        EXPECT_TRUE(result<std::vector<qe::Asset>>(call("getAllAssets")).empty());
        // The fixture's library is loaded again before the other one's folder goes out of scope.
        ASSERT_EQ(call("loadLibrary", lib.path).action, 0);
    }
}

// Exports the same picture twice with saving switched on, then saves the refused copy by an
// explicit retry.
TEST_F(ExportTest, LibrarySavesRefuseDuplicatesUntilRetried)
{
    writePng(src / "card.png", 120, 80, {10, 120, 200}, {240, 240, 10});
    auto ids = importFiles({src / "card.png"});
    const std::string id = ids["card.png"];
    const json first = exportAll({id}, recipe("webp", {{"save_to_library", true}}));
    ASSERT_EQ(first["items"][0]["save_state"], "saved") << first.dump();
    EXPECT_TRUE(first["items"][0]["saved_asset_id"].is_string());
    // The same output again is a duplicate of the first save.
    const json second = exportAll({id}, recipe("webp", {{"save_to_library", true}}));
    // The second file is written under the next free name, so the match with the first save does
    // not rest on the file name.
    ASSERT_EQ(second["items"][0]["save_state"], "duplicate") << second.dump();
    EXPECT_EQ(second["items"][0]["duplicate_asset_id"], first["items"][0]["saved_asset_id"]);
    // The retry names the job and the source asset. With true as the last argument the output is
    // saved although it is a duplicate.
    const json retried = json::parse(result<std::string>(call("retryExportConversionSave", second["id"].get<std::string>(), id, true)));
    EXPECT_EQ(retried["items"][0]["save_state"], "saved");
    // The three are the imported picture, the first save and the retried one; the refused save
    // added nothing.
    EXPECT_EQ(result<std::vector<qe::Asset>>(call("getAllAssets")).size(), 3u);
    // Nothing left to retry.
    EXPECT_NE(errorOf(call("retryExportConversionSave", second["id"].get<std::string>(), id, true)), "(call succeeded)");
}

// Copies a tree three folders deep with one file missing and the target name taken, then locks the
// middle folder and checks that both ways of exporting respect it.
TEST_F(ExportTest, LockedAssetsAreExcludedAndFoldersCopyTheirTree)
{
    auto folder = [&](const std::string &name, std::optional<std::string> parent) {
        return result<qe::Folder>(call("createFolder", name, parent, std::optional<std::string>())).id;
    };
    const std::string top = folder("Trip", std::nullopt);
    // The slash belongs to the folder's name in the library. On disk it must become "Day_1" and
    // not two nested folders.
    const std::string middle = folder("Day/1", top);
    const std::string bottom = folder("Beach", middle);
    writeJpeg(src / "a.jpg", 64, 48, {1, 2, 3}, {4, 5, 6});
    writeJpeg(src / "b.jpg", 64, 48, {9, 2, 3}, {4, 5, 9});
    writeJpeg(src / "c.jpg", 64, 48, {9, 9, 3}, {4, 9, 9});
    importFiles({src / "a.jpg"}, top);
    auto bIds = importFiles({src / "b.jpg"}, middle);
    importFiles({src / "c.jpg"}, bottom);
    // A file gone from the library folder fails alone; the rest is copied.
    auto assets = result<std::vector<qe::Asset>>(call("getAllAssets"));
    for (const auto &a : assets)
        if (a.filename == "c.jpg")
            fs::remove(fs::path(lib.path) / a.filePath);
    std::ofstream(out / "Trip") << "a file, not merged";
    // The call reports an error although the other files were copied, so the message and the
    // written tree are both checked.
    const std::string reply = errorOf(call("exportFolderToDisk", top, out.path().string()));
    EXPECT_NE(reply.find("1 file could not be exported"), std::string::npos) << reply;
    EXPECT_EQ(fs::file_size(out / "Trip (2)" / "a.jpg"), fs::file_size(src / "a.jpg"));
    EXPECT_TRUE(fs::exists(out / "Trip (2)" / "Day_1" / "b.jpg"));
    // The folder is created even though its one file could not be copied.
    EXPECT_TRUE(fs::is_directory(out / "Trip (2)" / "Day_1" / "Beach"));
    EXPECT_FALSE(fs::exists(out / "Trip (2)" / "Day_1" / "Beach" / "c.jpg"));
    EXPECT_TRUE(temporaries(out.path()).empty());

    // Locked: the folder copy is refused, and its assets are absent from a conversion's plan.
    ASSERT_EQ(call("setMasterPassword", std::string("correct horse")).action, 0);
    ASSERT_EQ(call("setFolderPassword", middle, std::string("ui_only")).action, 0);
    // Locks the folder through the sessions object directly, so that what follows runs as if it
    // had not been opened.
    qe::FolderSessions::instance().lock(middle);
    EXPECT_NE(errorOf(call("exportFolderToDisk", middle, out.path().string())), "(call succeeded)");
    const json p = plan({bIds["b.jpg"]}, recipe("original"));
    // A locked asset gets the same reason as an id that does not exist.
    EXPECT_EQ(p["items"][0]["exclusion"], "missingSource");
}

// Converts one clip to every container in the table and reads the results with ffprobe, then
// compares file sizes at two qualities.
TEST_F(ExportTest, VideosAreReencodedAsTheRulesSay)
{
    // A Matroska source with a sound, subtitles, a chapter and a title: only the picture (scaled,
    // even sides) and the sound may reach an output.
    std::ofstream(src / "words.srt") << "1\n00:00:00,000 --> 00:00:01,000\nhello\n";
    std::ofstream(src / "meta.txt") << ";FFMETADATA1\ntitle=Secret trip\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1000\ntitle=Opening\n";
    // The pattern supplies inputs 0 and 1, so the subtitles become input 2 and the metadata file
    // input 3. The -map, -map_metadata and -map_chapters arguments rely on this order.
    auto args = pattern("330x250", 2);
    args.insert(args.end(), {"-i", (src / "words.srt").string(), "-i", (src / "meta.txt").string(), "-map", "0:v", "-map", "1:a",
                             "-map", "2:s", "-map_metadata", "3", "-map_chapters", "3", "-c:v", "libx264", "-pix_fmt", "yuv420p",
                             "-c:a", "aac", "-c:s", "srt"});
    writeClip(src / "trip.mkv", args);
    // Without a chapter in the source, the later check that the outputs have none would prove
    // nothing.
    ASSERT_FALSE(probe(src / "trip.mkv")["chapters"].empty());
    auto ids = importFiles({src / "trip.mkv"});
    ASSERT_EQ(ids.size(), 1u);
    const std::string id = ids["trip.mkv"];

    struct Case {
        std::string format, container, video, audio;
    };
    // ffprobe reports a list of names for a family of containers, and WebM is read by the Matroska
    // reader. The container is therefore searched for in the name and not compared with it.
    for (const auto &c : std::vector<Case>{{"mp4", "mp4", "h264", "aac"},
                                           {"mov", "mov", "h264", "aac"},
                                           {"mkv", "matroska", "h264", "aac"},
                                           {"webm", "matroska", "vp9", "opus"},
                                           {"avi", "avi", "mpeg4", "mp3"}}) {
        SCOPED_TRACE(c.format);
        const json job = exportAll({id}, recipe(c.format, {{"scale_percent", 50}}));
        ASSERT_EQ(job["items"][0]["state"], "succeeded") << job.dump();
        // Half of 330x250 is 165x125, and both odd sides are rounded down to even.
        EXPECT_EQ(job["items"][0]["dimensions"], json::array({164, 124}));
        EXPECT_TRUE(job["items"][0]["save_state"].is_null()); // videos are never added to the library
        const fs::path file = job["items"][0]["output_path"].get<std::string>();
        EXPECT_EQ(file.filename(), "trip." + c.format);
        const json facts = probe(file);
        // Indexing a const null value is not allowed, so a failed probe has to end the test here.
        ASSERT_TRUE(facts.is_object());
        EXPECT_NE(facts["format"]["format_name"].get<std::string>().find(c.container), std::string::npos) << facts["format"].dump();
        ASSERT_EQ(facts["streams"].size(), 2u) << facts["streams"].dump();
        EXPECT_EQ(facts["streams"][0]["codec_name"], c.video);
        EXPECT_EQ(facts["streams"][0]["width"], 164);
        EXPECT_EQ(facts["streams"][0]["height"], 124);
        EXPECT_EQ(facts["streams"][0]["pix_fmt"], "yuv420p");
        EXPECT_EQ(facts["streams"][1]["codec_name"], c.audio);
        EXPECT_TRUE(facts["chapters"].empty());
        // The tags object may be absent altogether, so value supplies an empty one to search.
        EXPECT_FALSE(facts["format"].value("tags", json::object()).contains("title")) << facts["format"].dump();
        // The source lasts two seconds; the margin allows for small differences in how codecs and
        // containers count the end.
        EXPECT_GT(std::stod(facts["format"]["duration"].get<std::string>()), 1.8);
        EXPECT_TRUE(temporaries(out.path()).empty());
    }
    // The quality reaches the encoders: the best makes a larger file than the worst.
    for (const std::string format : {"mp4", "webm", "avi"}) {
        const json worst = exportAll({id}, recipe(format, {{"quality", 5}}));
        const json best = exportAll({id}, recipe(format, {{"quality", 100}}));
        EXPECT_LT(worst["items"][0]["output_bytes"].get<int64_t>(), best["items"][0]["output_bytes"].get<int64_t>()) << format;
    }
}

// Makes one plain clip and variants that differ from it in a single respect, so that each
// exclusion can be traced to its cause.
TEST_F(ExportTest, VideosTheConversionCannotKeepAreExcluded)
{
    const auto plainArgs = [] {
        auto a = pattern("320x240", 1, false);
        a.insert(a.end(), {"-c:v", "libx264", "-pix_fmt", "yuv420p"});
        return a;
    };
    writeClip(src / "plain.mp4", plainArgs());
    // The streams are copied, so this clip has the same coded pictures as the plain one and
    // differs by its rotation tag. It needs plain.mp4 to be written first.
    writeClip(src / "turned.mp4", {"-i", (src / "plain.mp4").string(), "-c", "copy", "-metadata:s:v:0", "rotate=90"});
    auto interlaced = plainArgs();
    interlaced.insert(interlaced.end(), {"-flags", "+ildct+ilme", "-x264opts", "interlaced=1"});
    writeClip(src / "fields.mp4", interlaced);
    // The pattern's own tone is input 1 and the added one input 2. Mapping all three inputs gives
    // one picture with two sound tracks.
    auto twoTracks = pattern("320x240", 1);
    twoTracks.insert(twoTracks.end(), {"-f", "lavfi", "-i", "sine=frequency=880:duration=1", "-map", "0", "-map", "1", "-map", "2",
                                       "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac"});
    writeClip(src / "tracks.mp4", twoTracks);
    // Ten-bit pixels with the PQ transfer curve and BT.2020 colours mark the clip as HDR.
    auto hdr = pattern("320x240", 1, false);
    hdr.insert(hdr.end(), {"-c:v", "libx264", "-pix_fmt", "yuv420p10le", "-color_trc", "smpte2084", "-color_primaries", "bt2020",
                           "-colorspace", "bt2020nc"});
    writeClip(src / "bright.mp4", hdr);
    writeJpeg(src / "still.jpg", 64, 48, {1, 2, 3}, {4, 5, 6});
    auto ids = importFiles({src / "plain.mp4", src / "turned.mp4", src / "fields.mp4", src / "tracks.mp4", src / "bright.mp4",
                            src / "still.jpg"});
    ASSERT_EQ(ids.size(), 6u);

    // A null reason means the clip can be converted. The list also sets the request order, so
    // index i of the plan and of the job belongs to entry i here.
    const std::vector<std::pair<std::string, json>> expected{{"plain.mp4", nullptr},
                                                             {"turned.mp4", "videoRotationUnsupported"},
                                                             {"fields.mp4", "videoInterlacedUnsupported"},
                                                             {"tracks.mp4", "videoExtraStreamsUnsupported"},
                                                             {"bright.mp4", "videoHdrUnsupported"},
                                                             {"still.jpg", "notConvertible"}};
    TextList order;
    for (const auto &[name, reason] : expected)
        order.push_back(ids[name]);
    // In a 101x101 box the factor for 320x240 is 101/320, which makes the height 75.75, rounded to
    // 76.
    const json p = plan(order, recipe("webm", {{"fit", {101, 101}}}));
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(p["items"][i]["exclusion"], expected[i].second) << expected[i].first;
    EXPECT_EQ(p["items"][0]["dimensions"], json::array({100, 76})); // 101 × 76, its odd side rounded down

    // With the excluded ones allowed, the one that can be converted is, and the rest are named.
    const json started = json::parse(result<std::string>(call("startExportConversion", p["id"].get<std::string>(), true)));
    const json job = waitFinished(started["id"].get<std::string>());
    EXPECT_EQ(job["items"][0]["state"], "succeeded") << job.dump();
    // Excluded items keep their places in the job, so the indexes still match the list.
    for (size_t i = 1; i < expected.size(); ++i)
        EXPECT_EQ(job["items"][i]["state"], "unavailable");
}

// Stops a single video while it is being encoded, so the partly written output itself must go,
// unlike a batch where finished files stay.
TEST_F(ExportTest, CancellingOrClosingStopsAVideoMidway)
{
    // Eight seconds at 25 frames per second are 200 frames. The fast preset shortens the making of
    // the source, while the VP9 conversion has enough to do to be caught midway.
    auto args = pattern("1280x720", 8);
    args.insert(args.end(), {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac"});
    writeClip(src / "long.mp4", args);
    const std::string id = importFiles({src / "long.mp4"})["long.mp4"];
    // Started, then stopped once it reports some progress: no output and no temporary file stay.
    const auto startAndWaitForProgress = [&](const fs::path &destination) {
        const json p = json::parse(result<std::string>(prepare({id}, recipe("webm"), destination)));
        const std::string jobId =
            json::parse(result<std::string>(call("startExportConversion", p["id"].get<std::string>(), false)))["id"];
        // Waits up to 24 seconds, 1200 rounds of 20 ms. It also stops when the job has finished,
        // so an early failure shows at once, and it checks for a number because the progress may
        // not be set yet.
        for (int i = 0; i < 1200; ++i) {
            const json job = json::parse(result<std::string>(call("readExportConversion", jobId)));
            if (job["finished"].get<bool>() || (job["processing_progress"].is_number() && job["processing_progress"].get<double>() > 0))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return jobId;
    };
    // The text after the check is evaluated when the check fails, so the first entry is read from
    // a folder that has one.
    const auto leftNothing = [](const fs::path &folder) {
        EXPECT_TRUE(fs::is_empty(folder)) << fs::begin(fs::directory_iterator(folder))->path();
    };
    {
        const std::string jobId = startAndWaitForProgress(out.path());
        // Reads the job again because the helper returns on a finished job too. Cancelling after
        // the end would test nothing.
        const json midway = json::parse(result<std::string>(call("readExportConversion", jobId)));
        ASSERT_FALSE(midway["finished"].get<bool>()) << "the conversion ended before it could be cancelled";
        EXPECT_LT(midway["processing_progress"].get<double>(), 1.0);
        call("cancelExportConversion", jobId);
        const json done = waitFinished(jobId);
        EXPECT_EQ(done["items"][0]["state"], "cancelled") << done.dump();
        leftNothing(out.path());
    }
    {
        TempDir out2;
        const std::string jobId = startAndWaitForProgress(out2.path());
        TempDir other;
        const std::string otherLib = result<std::string>(call("createLibrary", other.path().string(), std::string("other")));
        ASSERT_EQ(call("loadLibrary", otherLib).action, 0);
        const json done = waitFinished(jobId);
        // The same stop as above but caused by the library change, so the state must not read
        // "cancelled".
        EXPECT_EQ(done["items"][0]["state"], "interrupted") << done.dump();
        leftNothing(out2.path());
        ASSERT_EQ(call("loadLibrary", lib.path).action, 0);
    }
}

// Encrypts an imported clip in its folder, opens the folder with the password and converts the
// clip. Reading real streams back shows that the encoder was given decrypted bytes.
TEST_F(ExportTest, AnEncryptedVideoIsConvertedFromItsDecryptedBytes)
{
    auto args = pattern("160x120", 1);
    args.insert(args.end(), {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac"});
    writeClip(src / "sealed.mp4", args);
    ASSERT_EQ(call("setMasterPassword", std::string("correct horse")).action, 0);
    const std::string folder = result<qe::Folder>(call("createFolder", std::string("Vault"), std::optional<std::string>(),
                                                       std::optional<std::string>()))
                                   .id;
    const std::string id = importFiles({src / "sealed.mp4"}, folder)["sealed.mp4"];
    ASSERT_EQ(call("setFolderPassword", folder, std::string("full_encryption")).action, 0);
    // The clip was imported before the encryption, and the reply of 1 confirms that this one asset
    // was encrypted; otherwise the export would read a plain file.
    ASSERT_EQ(result<int32_t>(call("encryptFolderAssets", folder, std::string("correct horse"), std::string("full_encryption"))), 1);
    // Opens the folder for this session. As the locked folder test shows, a locked asset would be
    // excluded from the plan.
    qe::FolderSessions::instance().tryPassword(*qe::AppState::instance().library(), folder, "correct horse", true, nullptr);
    const json job = exportAll({id}, recipe("mkv"));
    ASSERT_EQ(job["items"][0]["state"], "succeeded") << job.dump();
    const json facts = probe(job["items"][0]["output_path"].get<std::string>());
    ASSERT_EQ(facts["streams"].size(), 2u) << facts.dump();
    EXPECT_EQ(facts["streams"][0]["width"], 160);
    EXPECT_TRUE(temporaries(out.path()).empty());
    // The sessions object is shared by the whole process, so the folder is locked again and not
    // left open for the tests that follow.
    qe::FolderSessions::instance().lock(folder);
}

} // namespace
