/*
 * Checks how an asset's thumbnail and palette change, going through the engine's dispatch as a
 * client would. Each test writes media into a temporary folder, imports it, sends requests for
 * that asset and then looks at two things: the stored asset record and the preview files on disk.
 * Reply action 0 means success and 1 an error. The pictures use strongly different colours, so a
 * loose check on one channel (source value 220, limit 150) tells which picture a preview came from
 * in spite of lossy coding.
 */
#include "store/asset_store.h"
#include "engine_harness.h"
#include "media_fixtures.h"
#include "media/previews.h"
#include "codecs/vips_support.h"

#include <array>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <vips/vips.h>

namespace fs = std::filesystem;
using harness::call;
using harness::result;
using namespace fixtures;

namespace {

// The colour at the centre of a preview file.
std::array<int, 3> centreColour(const fs::path &file)
{
    qe::ensureVips();
    VipsImage *image = vips_image_new_from_file(file.c_str(), nullptr);
    EXPECT_NE(image, nullptr);
    double *pixel = nullptr;
    int n = 0;
    vips_getpoint(image, &pixel, &n, vips_image_get_width(image) / 2, vips_image_get_height(image) / 2, nullptr);
    // Missing bands fall back to the first one, so a one-band grey preview gives the same value
    // three times.
    std::array<int, 3> out{int(pixel[0]), int(pixel[n > 1 ? 1 : 0]), int(pixel[n > 2 ? 2 : 0])};
    g_free(pixel);
    g_object_unref(image);
    return out;
}

class ThumbnailOpsTest : public ::testing::Test {
protected:
    harness::TestLibrary lib;
    TempDir src;

    // Imports one file and returns its asset. The harness picks the encoder from each argument's
    // static type, so the empty optionals and the vector must be spelled out in exactly these
    // types and this order. An error reply makes result() throw, which ends the test.
    qe::Asset import(const fs::path &file)
    {
        auto assets = result<std::vector<qe::Asset>>(call("importAssets", std::vector<std::string>{file.string()},
                                                         std::optional<std::string>(), std::optional<std::string>(),
                                                         qe::ImportMode::managed, true));
        EXPECT_EQ(assets.size(), 1u);
        return assets.at(0);
    }
    // Reads the record straight from the store instead of through a call, so it shows what was
    // really saved. The result is dereferenced unchecked: the id must exist.
    qe::Asset reload(const std::string &id) { return *qe::findAssetById(*lib.lib, id); }
    fs::path small(const std::string &id) { return qe::previewPath(lib.path, id, qe::PreviewSize::Small); }
};

TEST_F(ThumbnailOpsTest, CustomThumbnailReplacesAndResetRestoresTheGeneratedOne)
{
    writeJpeg(src / "red.jpg", 300, 200, {220, 0, 0}, {220, 0, 0});
    writeJpeg(src / "blue.png.jpg", 50, 50, {0, 0, 220}, {0, 0, 220});
    const qe::Asset asset = import(src / "red.jpg");
    EXPECT_GT(centreColour(small(asset.id))[0], 150);

    ASSERT_EQ(call("setThumbnailFromFile", asset.id, (src / "blue.png.jpg").string()).action, 0);
    // This copy is taken before the reset because its path is needed afterwards, to check that the
    // custom file itself is gone.
    const qe::Asset custom = reload(asset.id);
    ASSERT_TRUE(custom.customThumbnailPath);
    EXPECT_TRUE(fs::is_regular_file(fs::path(lib.path) / *custom.customThumbnailPath));
    EXPECT_GT(centreColour(small(asset.id))[2], 150);
    // A rebuild keeps the custom picture.
    fs::remove(small(asset.id));
    // The preview was deleted just above, so the blue picture read next can only come from a file
    // this call wrote.
    ASSERT_EQ(call("regenerateThumbnail", asset.id).action, 0);
    EXPECT_GT(centreColour(small(asset.id))[2], 150);

    ASSERT_EQ(call("resetThumbnailToDefault", asset.id).action, 0);
    EXPECT_FALSE(reload(asset.id).customThumbnailPath);
    EXPECT_FALSE(fs::exists(fs::path(lib.path) / *custom.customThumbnailPath));
    EXPECT_GT(centreColour(small(asset.id))[0], 150);
}

TEST_F(ThumbnailOpsTest, ResettingASoundFileBringsBackItsCoverOrNothing)
{
    writeJpeg(src / "red cover.jpg", 200, 200, {220, 0, 0}, {220, 0, 0});
    writeJpeg(src / "blue.jpg", 50, 50, {0, 0, 220}, {0, 0, 220});
    writeMp3(src / "covered.mp3", 0.5, src / "red cover.jpg");
    writeMp3(src / "bare.mp3", 0.5);
    // With a cover, the reset must bring back a red preview; without one, there is nothing to
    // generate from, so both the thumbnail path and the preview file must be gone.
    for (const bool covered : {true, false}) {
        SCOPED_TRACE(covered ? "with cover" : "without cover");
        const qe::Asset asset = import(src / (covered ? "covered.mp3" : "bare.mp3"));
        ASSERT_EQ(call("setThumbnailFromFile", asset.id, (src / "blue.jpg").string()).action, 0);
        EXPECT_GT(centreColour(small(asset.id))[2], 150);
        ASSERT_EQ(call("resetThumbnailToDefault", asset.id).action, 0);
        const qe::Asset reset = reload(asset.id);
        EXPECT_FALSE(reset.customThumbnailPath);
        EXPECT_EQ(reset.thumbnailPath.has_value(), covered);
        EXPECT_EQ(fs::exists(small(asset.id)), covered);
        if (covered)
            EXPECT_GT(centreColour(small(asset.id))[0], 150);
        // Its colours are the cover's.
        const auto colours = result<std::vector<qe::AssetPaletteColor>>(call("regenerateAssetColors", asset.id));
        EXPECT_EQ(colours.empty(), !covered);
    }
}

TEST_F(ThumbnailOpsTest, BadRequestsFailAndChangeNothing)
{
    writeJpeg(src / "red.jpg", 300, 200, {220, 0, 0}, {220, 0, 0});
    writeBrokenJpeg(src / "broken.jpg");
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the engine opens the file.
    std::ofstream(src / "text.png") << "no picture";
    const qe::Asset asset = import(src / "red.jpg");
    EXPECT_EQ(call("setThumbnailFromFile", asset.id, (src / "broken.jpg").string()).action, 1);
    EXPECT_EQ(call("setThumbnailFromFile", asset.id, (src / "text.png").string()).action, 1);
    EXPECT_EQ(call("setThumbnailFromFile", asset.id, std::string("relative.jpg")).action, 1);
    EXPECT_EQ(call("setThumbnailFromVideoFrame", asset.id, 1.0).action, 1); // not a video
    // An id shaped like a path must be answered with an error, just like the plain unknown id
    // below.
    EXPECT_EQ(call("regenerateThumbnail", std::string("../../etc")).action, 1);
    EXPECT_EQ(call("getAssetColors", std::string("unknown")).action, 1);
    EXPECT_FALSE(reload(asset.id).customThumbnailPath);
    EXPECT_GT(centreColour(small(asset.id))[0], 150);
}

TEST_F(ThumbnailOpsTest, VideoFrameBecomesTheThumbnailAndIsKeptOnRebuild)
{
    // Twenty frames at ten per second last two seconds, so 1.5 s lies inside the clip and 50 s far
    // beyond its end.
    writeVideo(src / "ramp.mp4", 64, 48, 20, 10); // frame i is grey level i * 25
    const qe::Asset asset = import(src / "ramp.mp4");
    // Must be read before the next call, which replaces this preview.
    const int before = centreColour(small(asset.id))[0];
    ASSERT_EQ(call("setThumbnailFromVideoFrame", asset.id, 1.5).action, 0);
    EXPECT_EQ(reload(asset.id).thumbnailTimestamp, 1.5);
    // Video luma uses 16 to 235 while the preview uses 0 to 255, so the level is stretched: (125 -
    // 16) * 255 / 219 = 126.9, rounded to 127.
    const int expected = int(std::lround((125 - 16) * 255.0 / 219.0));
    ASSERT_GT(std::abs(before - expected), 20); // the default picture is another frame
    // Thumbnails try the previews first: all three show the frame once the call returned.
    for (const qe::PreviewSize size : {qe::PreviewSize::Small, qe::PreviewSize::Medium, qe::PreviewSize::Large})
        EXPECT_NEAR(centreColour(qe::previewPath(lib.path, asset.id, size))[0], expected, 10);
    ASSERT_EQ(call("regenerateThumbnail", asset.id).action, 0);
    EXPECT_NEAR(centreColour(small(asset.id))[0], expected, 10);
    EXPECT_EQ(call("setThumbnailFromVideoFrame", asset.id, 50.0).action, 1);
    EXPECT_EQ(call("setThumbnailFromVideoFrame", asset.id, -1.0).action, 1);
    // The two refused positions must not overwrite the time saved by the earlier successful call.
    EXPECT_EQ(reload(asset.id).thumbnailTimestamp, 1.5);
}

TEST_F(ThumbnailOpsTest, ColoursAreStoredAndReanalysed)
{
    writeJpeg(src / "two.jpg", 200, 200, {250, 250, 0}, {0, 120, 0});
    const qe::Asset asset = import(src / "two.jpg");
    const auto stored = result<std::vector<qe::AssetPaletteColor>>(call("getAssetColors", asset.id));
    ASSERT_EQ(stored.size(), 2u);
    // Emptying the palette in the store first proves that the next call analyses the picture again
    // instead of handing back the saved colours. The comparison after it covers order as well as
    // values.
    qe::setAssetPalette(*lib.lib, asset.id, {});
    EXPECT_TRUE(result<std::vector<qe::AssetPaletteColor>>(call("getAssetColors", asset.id)).empty());
    const auto again = result<std::vector<qe::AssetPaletteColor>>(call("regenerateAssetColors", asset.id));
    EXPECT_EQ(again, stored);
    EXPECT_EQ(result<std::vector<qe::AssetPaletteColor>>(call("getAssetColors", asset.id)), again);
}

} // namespace
