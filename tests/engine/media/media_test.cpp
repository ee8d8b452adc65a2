/*
 * Runs the media code on small files made on the spot and compares the outcome with values worked
 * out by hand. Sources are written by the fixtures into a temporary folder, go through probing,
 * preview making, palette reading or frame grabbing, and the results are read back from the
 * returned structs or from the preview files on disk. Previews land under a library folder inside
 * the same temporary folder, at a path derived from an id and a size, so source and result never
 * share a name. The last two tests need no media: one checks how preview paths are built, the
 * other how a codec library is refused.
 */
#include "media/av_media.h"
#include "media/codec_functions.h"
#include "media_fixtures.h"
#include "media/media_probe.h"
#include "media/previews.h"
#include "abi/runtime.h"

#include <algorithm>
#include <cmath>
#include <dlfcn.h>
#include <fstream>
#include <gtest/gtest.h>
#include <set>

namespace fs = std::filesystem;
using namespace fixtures;

namespace {

class MediaTest : public ::testing::Test {
protected:
    // The test framework builds a new fixture object for each test, so every test starts with an
    // empty folder and file names such as clip.mp4 can be reused between tests.
    TempDir dir;
};

TEST_F(MediaTest, ProbeReadsFactsOfEachKind)
{
    writeJpeg(dir / "photo.jpg", 640, 480, {255, 0, 0}, {0, 0, 255});
    writePngWithAlpha(dir / "alpha.png", 300, 200);
    writeAnimatedGif(dir / "anim.gif", 40, 30, 3);
    writeVideo(dir / "clip.mp4", 320, 240, 20, 10);
    writeWav(dir / "tone.wav", 1.0);
    std::ofstream(dir / "notes.txt") << "plain text";
    // A picture with the wrong extension is still a picture.
    writeJpeg(dir / "renamed.jpg", 64, 32, {0, 0, 0}, {255, 255, 255});
    // Renamed after writing because the encoder should see a .jpg name. The row for it below
    // expects image/jpeg, so the type has to come from the content and not from the extension.
    fs::rename(dir / "renamed.jpg", dir / "renamed.png");

    struct Case {
        const char *name;
        qe::MediaKind kind;
        const char *mime;
        // Empty optionals are part of the expectation: a sound file or a text that reports a width
        // fails, because the optionals themselves are compared.
        std::optional<int> width, height;
        std::optional<double> duration;
        bool animated;
    };
    const Case cases[] = {
        {"photo.jpg", qe::MediaKind::Image, "image/jpeg", 640, 480, std::nullopt, false},
        {"alpha.png", qe::MediaKind::Image, "image/png", 300, 200, std::nullopt, false},
        {"anim.gif", qe::MediaKind::Image, "image/gif", 40, 30, 0.3, true},
        {"clip.mp4", qe::MediaKind::Video, "video/mp4", 320, 240, 2.0, false},
        {"tone.wav", qe::MediaKind::Audio, "audio/wav", std::nullopt, std::nullopt, 1.0, false},
        {"notes.txt", qe::MediaKind::Other, "text/plain", std::nullopt, std::nullopt, std::nullopt, false},
        {"renamed.png", qe::MediaKind::Image, "image/jpeg", 64, 32, std::nullopt, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const qe::MediaFacts f = qe::probeMedia(dir / c.name);
        EXPECT_EQ(f.kind, c.kind);
        EXPECT_EQ(f.mimeType, c.mime);
        EXPECT_EQ(f.fileSize, int64_t(fs::file_size(dir / c.name)));
        EXPECT_EQ(f.width, c.width);
        EXPECT_EQ(f.height, c.height);
        EXPECT_EQ(f.isAnimated, c.animated);
        // Stops here on a mismatch, because the next step dereferences both values. The duration
        // may be off by 0.15 s, as containers round their times; the clip has 20 frames at 10 per
        // second, which gives 2.0 s.
        ASSERT_EQ(f.duration.has_value(), c.duration.has_value());
        if (c.duration)
            EXPECT_NEAR(*f.duration, *c.duration, 0.15);
    }
}

TEST_F(MediaTest, ProbeRefusesUnreadableFilesWithTheirName)
{
    writeBrokenJpeg(dir / "broken.jpg");
    std::ofstream(dir / "broken.mp4") << "not a movie at all";
    // A folder with a picture's name and a file that was never made cover failures that come
    // before any decoding. All four cases must throw the same exception type, with the file name
    // in its text.
    fs::create_directory(dir / "folder.jpg");
    for (const char *name : {"broken.jpg", "broken.mp4", "folder.jpg", "missing.jpg"}) {
        SCOPED_TRACE(name);
        try {
            qe::probeMedia(dir / name);
            ADD_FAILURE() << "no error";
        } catch (const qe::Failure &e) {
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
        }
    }
}

TEST_F(MediaTest, PreviewsHaveTheirLongSidesAndNeverUpscale)
{
    writeJpeg(dir / "wide.jpg", 2000, 1000, {10, 200, 10}, {200, 10, 10});
    writeJpeg(dir / "tiny.jpg", 100, 50, {10, 200, 10}, {200, 10, 10});
    writeVideo(dir / "clip.mp4", 320, 240, 20, 10);
    const fs::path lib = dir / "lib";
    struct Case {
        const char *file, *mime, *id;
        // In the order of kAllPreviewSizes, with long sides of 192, 384 and 768. The 320x240 clip
        // gives 192x144 for the first, since 240 * 192 / 320 = 144, and keeps 320x240 for the
        // other two, which are larger than the clip.
        Size expected[3];
    };
    const Case cases[] = {
        {"wide.jpg", "image/jpeg", "wide", {{192, 96}, {384, 192}, {768, 384}}},
        {"tiny.jpg", "image/jpeg", "tiny", {{100, 50}, {100, 50}, {100, 50}}},
        {"clip.mp4", "video/mp4", "clip", {{192, 144}, {320, 240}, {320, 240}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        qe::makePreviews({dir / c.file, c.mime, std::nullopt}, lib, c.id);
        int i = 0;
        for (qe::PreviewSize s : qe::kAllPreviewSizes) {
            const Size got = imageSize(qe::previewPath(lib, c.id, s));
            EXPECT_EQ(got.width, c.expected[i].width) << qe::previewSizeName(s);
            EXPECT_EQ(got.height, c.expected[i].height) << qe::previewSizeName(s);
            ++i;
        }
    }
    // Only finished files remain: every temporary was renamed into place.
    for (const auto &e : fs::recursive_directory_iterator(lib))
        if (e.is_regular_file())
            EXPECT_EQ(e.path().extension(), ".jpg") << e.path();
}

// A JPEG no larger than a preview size is that preview itself, less its metadata, unless its
// re-encode is smaller: no preview is larger than its source. Larger sizes of it are made as ever.
TEST_F(MediaTest, PreviewsOfASmallJpegAreItsOwnBytesLessMetadata)
{
    const auto read = [](const fs::path &file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // A comment segment right after the start marker stands for the metadata a camera writes.
    const std::string comment = "taken at 51.5N 0.1W";
    // Rewrites the file with the segment inserted at offset 2, just behind the two-byte start
    // marker, and returns the new bytes for later comparison. The segment's length field counts
    // itself as well as the text: 19 characters plus 2 make 21, stored high byte first as 00 15.
    const auto withComment = [&](const fs::path &file) {
        std::string bytes = read(file);
        const size_t length = comment.size() + 2;
        bytes.insert(2, std::string{char(0xFF), char(0xFE), char(length >> 8), char(length & 0xFF)} + comment);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        return bytes;
    };
    // Stored at a quality below the previews' own, so their re-encode would be the larger; the
    // one stored at the highest quality is re-encoded smaller.
    writePatternJpeg(dir / "tiny.jpg", 160, 120, 7, 60);
    writePatternJpeg(dir / "mid.jpg", 600, 400, 8, 60);
    writePatternJpeg(dir / "fine.jpg", 160, 120, 9, 100);
    const std::string tiny = withComment(dir / "tiny.jpg");
    const std::string mid = withComment(dir / "mid.jpg");
    const std::string fine = withComment(dir / "fine.jpg");
    const fs::path lib = dir / "lib";
    struct Case {
        const char *id;
        const std::string &source;
        // Whether the preview must hold the source's coded pixels unchanged. The 600x400 picture
        // is scaled for 192 and 384, and fits whole within 768, so just its last entry is true.
        bool asStored[3]; // small, medium, large
        Size expected[3];
    };
    const Case cases[] = {
        {"tiny", tiny, {true, true, true}, {{160, 120}, {160, 120}, {160, 120}}},
        {"mid", mid, {false, false, true}, {{192, 128}, {384, 256}, {600, 400}}},
        {"fine", fine, {false, false, false}, {{160, 120}, {160, 120}, {160, 120}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        qe::makePreviews({dir / (std::string(c.id) + ".jpg"), "image/jpeg", std::nullopt}, lib, c.id);
        // The coded pixels: from the start of the scan on.
        const auto scan = [](const std::string &jpeg) { return jpeg.substr(std::min(jpeg.find("\xFF\xDA"), jpeg.size())); };
        for (size_t i = 0; i < 3; ++i) {
            const fs::path file = qe::previewPath(lib, c.id, qe::kAllPreviewSizes[i]);
            const std::string bytes = read(file);
            EXPECT_EQ(bytes.find(comment), std::string::npos) << i;
            EXPECT_EQ(bytes.find("Exif"), std::string::npos) << i;
            // The source size includes the inserted comment, so a preview that keeps the pixels
            // and drops the comment is smaller than its source.
            EXPECT_LE(bytes.size(), c.source.size()) << i;
            // Whole files can't be compared, as the headers differ once metadata is gone. From the
            // scan marker on, equal bytes mean that the pixels were not encoded again.
            EXPECT_EQ(scan(bytes) == scan(c.source), c.asStored[i]) << i;
            EXPECT_EQ(imageSize(file).width, c.expected[i].width) << i;
            EXPECT_EQ(imageSize(file).height, c.expected[i].height) << i;
        }
    }
}

TEST_F(MediaTest, FailedPreviewLeavesNoFileBehind)
{
    writeBrokenJpeg(dir / "broken.jpg");
    const fs::path lib = dir / "lib";
    EXPECT_THROW(qe::makePreviews({dir / "broken.jpg", "image/jpeg", std::nullopt}, lib, "x"), qe::Failure);
    // Passes when the cache was never created, or when it exists with an empty small folder.
    // Existence is tested first because is_empty throws on a path that isn't there.
    EXPECT_FALSE(fs::exists(lib / "cache" / "previews") && !fs::is_empty(lib / "cache" / "previews" / "small"));
}

// A light picture on transparency would vanish on white: its previews put it on a dark backdrop,
// while its palette and its fingerprint still read it on white, as they did when it was first
// imported. Other pictures keep the white backdrop.
TEST_F(MediaTest, LightPicturesOnTransparencyStandOnADarkBackdrop)
{
    struct Case {
        const char *name;
        Rgb logo;
        bool darkBackdrop;
    };
    const Case cases[] = {
        {"white", {255, 255, 255}, true},
        {"pale-grey", {205, 205, 205}, true},
        {"green", {0, 200, 0}, false},
        {"black", {0, 0, 0}, false},
    };
    const fs::path lib = dir / "lib";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = std::string("logo-") + c.name;
        writePngWithAlpha(dir / (id + ".png"), 400, 200, c.logo);
        // The reference picture: the same logo with real white where the other is transparent.
        // Reading both must give the same palette and fingerprint, whatever backdrop the previews
        // get.
        writePng(dir / (id + "-on-white.png"), 400, 200, c.logo, {255, 255, 255});
        std::vector<qe::AssetPaletteColor> palette, paletteOnWhite;
        // The two start out different, so a call that left both untouched would fail the
        // comparison below.
        uint64_t fingerprint = 0, fingerprintOnWhite = 1;
        qe::makePreviews({dir / (id + ".png"), "image/png", std::nullopt}, lib, id, &palette, &fingerprint);
        qe::makePreviews({dir / (id + "-on-white.png"), "image/png", std::nullopt}, lib, id + "-w", &paletteOnWhite,
                         &fingerprintOnWhite);
        EXPECT_EQ(fingerprint, fingerprintOnWhite);
        ASSERT_EQ(palette.size(), paletteOnWhite.size());
        for (size_t i = 0; i < palette.size(); ++i)
            EXPECT_EQ(palette[i].hex, paletteOnWhite[i].hex);
        for (qe::PreviewSize s : qe::kAllPreviewSizes) {
            const fs::path preview = qe::previewPath(lib, id, s);
            const Size size = imageSize(preview);
            // Samples the middle of each half, well away from the seam where JPEG blurs the
            // colours. In the 192x96 preview the logo is read at x = 48 and the backdrop at x =
            // 144, both at y = 48.
            const Rgb logo = pixelAt(preview, size.width / 4, size.height / 2);
            const Rgb backdrop = pixelAt(preview, size.width * 3 / 4, size.height / 2);
            EXPECT_NEAR(logo.g, c.logo.g, 6) << qe::previewSizeName(s);
            // Testing the brightest channel for a dark backdrop and the darkest one for a white
            // backdrop bounds all three channels at once.
            if (c.darkBackdrop)
                EXPECT_LT(std::max({backdrop.r, backdrop.g, backdrop.b}), 90) << qe::previewSizeName(s);
            else
                EXPECT_GT(std::min({backdrop.r, backdrop.g, backdrop.b}), 245) << qe::previewSizeName(s);
        }
    }
}

TEST_F(MediaTest, TransparencyIsFlattenedOntoWhiteAndPaletteFollowsThePicture)
{
    writePngWithAlpha(dir / "alpha.png", 400, 200);
    std::vector<qe::AssetPaletteColor> palette;
    qe::makePreviews({dir / "alpha.png", "image/png", std::nullopt}, dir / "lib", "a", &palette);
    ASSERT_EQ(palette.size(), 2u);
    // Green and the white that replaced transparency, half each.
    std::set<std::string> hexes{palette[0].hex, palette[1].hex};
    // The fixture's default green is {0, 200, 0}, and 200 is C8 in hex. The colours are looked up
    // in a set because two equal halves may come in either order.
    EXPECT_TRUE(hexes.count("#00C800")) << palette[0].hex << " " << palette[1].hex;
    EXPECT_TRUE(hexes.count("#FFFFFF"));
    for (const auto &c : palette)
        EXPECT_NEAR(c.percentage, 50.0, 3.0);

    writeJpeg(dir / "rb.jpg", 300, 300, {255, 0, 0}, {0, 0, 255});
    auto twoTone = qe::paletteOfSource({dir / "rb.jpg", "image/jpeg", std::nullopt});
    // At least two and not exactly two, since lossy coding may blend red and blue along the seam
    // into further colours.
    ASSERT_GE(twoTone.size(), 2u);
    float total = 0;
    for (const auto &c : twoTone)
        total += c.percentage;
    EXPECT_NEAR(total, 100.0, 1.5);
    EXPECT_GE(twoTone[0].percentage, twoTone[1].percentage);
}

TEST_F(MediaTest, VideoFrameComesFromTheRequestedTime)
{
    writeVideo(dir / "ramp.mp4", 64, 48, 20, 10); // frame i has grey level i * 25
    // At 10 frames per second, 0.5 s is frame 5 and 1.2 s is frame 12. A time far past the end
    // gives the last frame, 19, and no error.
    const struct {
        double seconds;
        int frame;
    } cases[] = {{0.0, 0}, {0.5, 5}, {1.2, 12}, {99.0, 19}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.seconds);
        const qe::RgbFrame f = qe::grabVideoFrame(dir / "ramp.mp4", c.seconds, 768);
        ASSERT_EQ(f.width, 64);
        ASSERT_EQ(f.height, 48);
        // Frames hold video-range luma; RGB stretches 16..235 to 0..255.
        const int luma = (c.frame * 25) % 256;
        // Frame 12 has level 300 % 256 = 44, which becomes 28 * 255 / 219 = 33 after rounding.
        // Frame 0 would come out negative and is clamped to 0.
        const int expected = std::clamp(int(std::lround((luma - 16) * 255.0 / 219.0)), 0, 255);
        // The red byte of the centre pixel: row 24, column 32, three bytes per pixel and no
        // padding between rows.
        EXPECT_NEAR(f.pixels[(24 * 64 + 32) * 3], expected, 6);
    }
}

// Widths whose RGB rows are no multiple of the scaler's block: its vector code wrote past the end
// of a tight buffer and corrupted the heap (seen on imports of such clips).
TEST_F(MediaTest, VideoFramesOfAnyWidthKeepInsideTheirBuffer)
{
    // At 162 pixels a row takes 486 bytes, 6 more than a multiple of 16; none of the other widths
    // gives a multiple of 16 either.
    for (const int width : {162, 166, 170, 178, 202}) {
        SCOPED_TRACE(width);
        const fs::path clip = dir / ("odd" + std::to_string(width) + ".mp4");
        writeVideo(clip, width, 120, 4, 10);
        const qe::RgbFrame f = qe::grabVideoFrame(clip, 0.1, 768);
        ASSERT_EQ(f.width, width);
        ASSERT_EQ(f.height, 120);
        // The returned pixels must be tightly packed, so any room the scaler needs at the end of a
        // row may not show up in the size.
        ASSERT_EQ(f.pixels.size(), size_t(width) * 120 * 3);
        qe::makePreviews({.file = clip, .mimeType = "video/mp4"}, dir / "lib", "clip" + std::to_string(width));
        EXPECT_TRUE(fs::exists(qe::previewPath(dir / "lib", "clip" + std::to_string(width), qe::PreviewSize::Small)));
    }
}

TEST(PreviewPaths, IdsThatCouldLeaveTheFolderAreRefused)
{
    // Empty ids, separators of either kind, dots and percent signs are all refused. The id
    // accepted below shows that digits, letters of both cases, hyphen and underscore pass
    // unchanged.
    for (const char *bad : {"", "../x", "a/b", "..", "a.b", "x\\y", "x%2f"})
        EXPECT_THROW(qe::previewPath("/lib", bad, qe::PreviewSize::Small), qe::Failure) << bad;
    EXPECT_EQ(qe::previewPath("/lib", "0a-b_C", qe::PreviewSize::Large), fs::path("/lib/cache/previews/large/0a-b_C.jpg"));
}

} // namespace

TEST(CodecLibrary, AMissingOrBrokenLibraryIsAClearErrorNotACrash)
{
    TempDir empty;
    TempDir broken;
    std::ofstream(broken / "libbridge_codecs.so") << "not a shared library";
    TempDir stale;
    // Unlike the text file above, this one is a real library that loads and has the entry point,
    // so it is the version number in its table that must get it refused.
    fs::copy_file(STALE_CODEC_LIBRARY, stale / "libbridge_codecs.so");
    for (const fs::path &folder : {empty.path(), broken.path(), stale.path()}) {
        SCOPED_TRACE(folder.string());
        const fs::path file = folder / "libbridge_codecs.so";
        std::string error;
        EXPECT_EQ(qe::loadCodecFunctions(folder, error), nullptr);
        EXPECT_NE(error.find(file.string()), std::string::npos) << error;
        // A library that is refused does not stay loaded.
        EXPECT_EQ(dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
    }
}
