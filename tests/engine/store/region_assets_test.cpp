// Region assets and clips made through the engine's calls on a temporary library: what a save of
// the region editor stores, what it refuses, how an edit of a shared selection spreads, and how a
// locked source hides what is cut from it.
#include "store/derived_asset_store.h"
#include "store/folder_store.h"
#include "media_fixtures.h"
#include "store_fixture.h"

#include <cmath>
#include <fstream>
#include <iterator>

namespace qe::test {
namespace {

const Fn kCreateRegion = harness::functionId("createNamedRegion");
const Fn kUpdateRegion = harness::functionId("updateNamedRegion");
const Fn kPromote = harness::functionId("promoteSelectionToAsset");
const Fn kGetBacking = harness::functionId("getDerivedAssetBacking");
const Fn kGetSpatial = harness::functionId("getSpatialSelection");
const Fn kListBackings = harness::functionId("listDerivedAssetBackingsForSource");
const Fn kListSpatial = harness::functionId("listSpatialSelectionsForAsset");
const Fn kGetColors = harness::functionId("getAssetColors");

using Geometry = SpatialSelectionGeometry;
using OptBacking = std::optional<DerivedAssetBacking>;

// Position and size are fractions of the image, from 0 to 1, not pixels.
Geometry rect(double x, double y, double w, double h)
{
    return {SpatialSelectionGeometry_Rectangle{x, y, w, h}};
}

// The points go round the outline in order, and the last one joins back to the first.
Geometry polygon(std::vector<SpatialPoint> points)
{
    return {SpatialSelectionGeometry_Polygon{std::move(points)}};
}

class RegionAssetsTest : public StoreTest {
protected:
    // An image of `w` × `h` pixels.
    std::string image(const std::string &name, int32_t w = 1000, int32_t h = 500)
    {
        // Only a row with a size is stored, with no file behind it. That is enough for the
        // geometry rules, but a region of such an image has no picture to be cut from.
        NewAsset extra;
        extra.width = w;
        extra.height = h;
        return addAsset(name, int(++m_at), extra);
    }
    // What the region editor would send: a shape in fractions of the source, drawn by the user by
    // hand.
    static NewSpatialSelection request(const std::string &source, const Geometry &g)
    {
        SemanticProvenance user;
        user.origin = SemanticProvenanceOrigin::user;
        return NewSpatialSelection{source, SpatialCoordinateSpace::normalizedSource, g, SemanticAuthority::manual, user};
    }
    // Saves a region and returns the new asset's id. The default key is evaluated anew for each
    // call, so two plain calls are two separate saves; pass `key` to repeat one. With `existing`
    // the region is cut from a selection already stored.
    std::string region(const std::string &source, const Geometry &g, const std::string &title = "Face",
                       const std::string &key = uuidV4(), OptText existing = {})
    {
        return call<std::string>(kCreateRegion, request(source, g), title, key, existing);
    }
    // The message of a save that should be refused. Its fresh key keeps it from being taken for a
    // repeat of an earlier save.
    std::string regionError(const std::string &source, const Geometry &g, const std::string &title = "Face")
    {
        return callError(kCreateRegion, request(source, g), title, uuidV4(), OptText());
    }
    // For assets that exist and are visible, as the empty result is not checked. Tests of hidden
    // or deleted assets use `call` directly.
    Asset asset(const std::string &id) { return *call<std::optional<Asset>>(kGetAssetById, id); }
    DerivedAssetBacking backing(const std::string &id) { return *call<OptBacking>(kGetBacking, id); }
    SpatialSelection selectionOf(const std::string &regionId)
    {
        // Throws for a clip, whose selection is a range of time and not a shape.
        const auto ref = std::get<DerivedSelectionReference_Spatial>(backing(regionId).selection.value);
        return *call<std::optional<SpatialSelection>>(kGetSpatial, ref.selectionId);
    }
    TextList listed()
    {
        const AssetFilter all{AssetFilter_All{}};
        return ids(call<std::vector<Asset>>(kFilteredAssets, all, OptText(), std::optional<TextList>()));
    }
    // A real picture of `w` × `h` pixels, red on the left half and blue on the right.
    std::string picture(const std::string &name, const std::string &stored = {}, int32_t w = 100, int32_t h = 50)
    {
        // `stored` lets the row name another path than the file just written, for a source the
        // engine cannot read as a picture.
        const fs::path file = root() / name;
        fixtures::writePng(file, w, h, {255, 0, 0}, {0, 0, 255});
        NewAsset extra;
        extra.width = w;
        extra.height = h;
        extra.filePath = stored.empty() ? file.string() : stored;
        return addAsset(name, int(++m_at), extra);
    }
    fs::path regionsFolder() { return regionRepresentationFolder(lib()); }
    // The pictures kept of a region asset, by file name.
    std::vector<std::string> picturesOf(const std::string &id)
    {
        std::vector<std::string> out;
        // With an error code, a folder that does not exist yet gives an empty list instead of an
        // exception.
        std::error_code ec;
        // The underscore after the id leaves out the sidecar, which is named by the id and
        // ".signature".
        for (const auto &e : fs::directory_iterator(regionsFolder(), ec))
            if (e.path().filename().string().rfind(id + "_", 0) == 0)
                out.push_back(e.path().filename().string());
        return out;
    }
    // The picture the client reads for a backing: named by its signature, beside a sidecar holding it.
    fs::path shownPicture(const DerivedAssetBacking &b)
    {
        // The colon of a signature is replaced in the file name, so one starting "r1:" gives a
        // name part starting "r1_". The sidecar keeps the signature as it is.
        std::string stem = b.signature;
        std::replace(stem.begin(), stem.end(), ':', '_');
        std::ifstream sidecar(regionsFolder() / (b.id + ".signature"), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(sidecar)), std::istreambuf_iterator<char>());
        // A missing sidecar reads as empty text and fails here too. The path is returned even so,
        // and the caller checks that the picture exists.
        EXPECT_EQ(text, b.signature);
        return regionsFolder() / (b.id + "_" + stem + ".png");
    }
    // The first entry of the sidebar is the one for all assets.
    int64_t sidebarAll() { return call<std::vector<FilterWithCount>>(kFiltersWithCounts).front().count; }

private:
    // Counts up with each asset added, so that they get distinct, rising numbers and the grid's
    // order is predictable.
    int m_at = 0;
};

// Follows a save into the records it makes: the asset, its backing and the selection the backing
// points to.
TEST_F(RegionAssetsTest, ASavedRectangleAndPolygonAreAssetsOfTheirOwn)
{
    const std::string source = image("beach.png");
    const std::string box = region(source, rect(0.1, 0.2, 0.5, 0.4), "  Sun hat ");
    const std::string shape = region(source, polygon({{0.1, 0.1}, {0.9, 0.1}, {0.5, 0.7}}), "Sail");

    const Asset a = asset(box);
    // A region has no file of its own, so its path and hash are formed from its id.
    EXPECT_EQ(a.filePath, "quonta://derived/" + box);
    EXPECT_EQ(a.fileHash, "derived:" + box);
    EXPECT_EQ(a.mimeType, "image/png");
    // The spaces around the given name are gone, both in the title and in the file name made from
    // it.
    EXPECT_EQ(a.title, OptText("Sun hat"));
    EXPECT_EQ(a.filename, "Sun hat.png");
    // The size is the share of the 1000 × 500 source: 0.5 of 1000 is 500 and 0.4 of 500 is 200.
    // For the polygon the bounding box counts: x from 0.1 to 0.9 gives 800, y from 0.1 to 0.7
    // gives 300.
    EXPECT_EQ(a.width, std::optional<int32_t>(500));
    EXPECT_EQ(a.height, std::optional<int32_t>(200));
    EXPECT_EQ(asset(shape).width, std::optional<int32_t>(800));
    EXPECT_EQ(asset(shape).height, std::optional<int32_t>(300));

    const DerivedAssetBacking b = backing(box);
    EXPECT_EQ(b.kind, DerivedAssetBackingKind::spatial);
    EXPECT_EQ(b.sourceAssetId, source);
    // The source has no file behind it, so nothing could be cut and the region exists as records
    // alone.
    EXPECT_EQ(b.materialization, DerivedAssetMaterializationState::virtualOnly);
    const SpatialSelection s = selectionOf(box);
    EXPECT_EQ(s.assetId, source);
    EXPECT_EQ(s.geometry, rect(0.1, 0.2, 0.5, 0.4));
    EXPECT_EQ(s.authority, SemanticAuthority::manual);
    EXPECT_EQ(s.revision, 1);
    EXPECT_EQ(b.signature.rfind("r1:", 0), 0u) << b.signature;

    // In the grid beside their image, and listed as the image's regions.
    EXPECT_EQ(listed(), (TextList{shape, box, source}));
    EXPECT_EQ(call<std::vector<DerivedAssetBacking>>(kListBackings, source).size(), 2u);
    EXPECT_EQ(call<std::vector<SpatialSelection>>(kListSpatial, source).size(), 2u);
}

// The key makes a save repeatable: a second save with the same key returns the first asset's id
// and adds nothing.
TEST_F(RegionAssetsTest, ARetriedSaveWithOneKeyMakesOneAsset)
{
    const std::string source = image("cat.png");
    const std::string key = uuidV4();
    const std::string first = region(source, rect(0, 0, 0.5, 0.5), "Ear", key);
    EXPECT_EQ(region(source, rect(0, 0, 0.5, 0.5), "Ear", key), first);
    EXPECT_EQ(call<std::vector<DerivedAssetBacking>>(kListBackings, source).size(), 1u);
    // The same shape and name under a fresh key is a new region, so it is the key that decides and
    // not the content.
    EXPECT_NE(region(source, rect(0, 0, 0.5, 0.5), "Ear"), first);
}

// Limits of a region's shape, tested close to both sides of each where there is one. Sizes are
// judged in pixels of the 1000 × 500 source.
TEST_F(RegionAssetsTest, WhatARegionMayBe)
{
    const std::string source = image("wide.png", 1000, 500);
    std::vector<SpatialPoint> many, tooMany;
    // Points on a circle of radius 0.4 around the centre, so they stay between 0.1 and 0.9, do not
    // repeat and do not cross. Only their number can be the reason for a refusal.
    for (int i = 0; i < 4097; ++i) {
        const double t = 2 * M_PI * i / 4097;
        tooMany.push_back({0.5 + 0.4 * std::cos(t), 0.5 + 0.4 * std::sin(t)});
    }
    for (int i = 0; i < 4096; ++i) {
        const double t = 2 * M_PI * i / 4096;
        many.push_back({0.5 + 0.4 * std::cos(t), 0.5 + 0.4 * std::sin(t)});
    }
    // A triangle of 1 square pixel of the 1000 × 500 image, and one a little smaller.
    const double base = 0.002, heightOne = 1.0 / 500;
    struct Case {
        const char *what;
        Geometry shape;
        std::string error; // empty: saved
    };
    // The right edge at 0.5 + 0.5000000005 is over by 0.0000000005 and accepted; 0.5 + 0.500000002
    // is over by 0.000000002 and refused. A width of 0.001 is 1 pixel and a height of 0.002 is 1
    // pixel, while 0.0009 is only 0.9 wide. The triangle is 2 pixels by 1, halved to an area of 1;
    // with its base times 0.999 it falls to 0.999.
    const std::vector<Case> cases = {
        {"edge within the tolerance", rect(0.5, 0, 0.5000000005, 1), ""},
        {"edge past the tolerance", rect(0.5, 0, 0.500000002, 1), "the rectangle lies outside the image"},
        {"one pixel", rect(0.3, 0.3, 0.001, 0.002), ""},
        {"under a pixel wide", rect(0.3, 0.3, 0.0009, 0.002), "the rectangle covers less than one pixel"},
        {"negative corner", rect(-0.01, 0, 0.5, 0.5), "the rectangle lies outside the image"},
        {"not a number", rect(NAN, 0, 0.5, 0.5), "a rectangle's values must be finite numbers"},
        {"triangle of one pixel", polygon({{0.1, 0.1}, {0.1 + base, 0.1}, {0.1, 0.1 + heightOne}}), ""},
        {"triangle under a pixel", polygon({{0.1, 0.1}, {0.1 + base * 0.999, 0.1}, {0.1, 0.1 + heightOne}}),
         "the polygon covers less than one pixel"},
        {"4096 vertices", polygon(many), ""},
        {"4097 vertices", polygon(tooMany), "a polygon may have at most 4096 vertices"},
        {"2 vertices", polygon({{0.1, 0.1}, {0.5, 0.5}}), "a polygon needs at least 3 vertices"},
        {"bow-tie", polygon({{0.1, 0.1}, {0.9, 0.9}, {0.9, 0.1}, {0.1, 0.9}}), "the polygon's edges cross"},
        {"repeated vertex", polygon({{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.9, 0.1}}), "two vertices are the same point"},
        {"vertex past 1", polygon({{0.1, 0.1}, {1.0000001, 0.1}, {0.5, 0.9}}), "a vertex lies outside the image"},
        {"point", {SpatialSelectionGeometry_Point{0.5, 0.5}}, "a point is not a region"},
    };
    // The trace names the case in a failure, since all of them share the same lines.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.error.empty())
            EXPECT_NO_THROW(region(source, c.shape));
        else
            EXPECT_EQ(regionError(source, c.shape), "Invalid region geometry: " + c.error);
    }
    // A rectangle saved past the edge by the tolerance is stored inside the image.
    const auto edge = std::get<SpatialSelectionGeometry_Rectangle>(selectionOf(region(source, rect(0.5, 0, 0.5000000005, 1))).geometry.value);
    // The accepted excess is trimmed before storing, so code that reads the shape later can count
    // on it ending at 1 at most.
    EXPECT_LE(edge.x + edge.width, 1.0);
}

// Refusals that come from the source or the name; the shape is the same good one throughout.
TEST_F(RegionAssetsTest, WhatARegionMayBeCutFrom)
{
    const std::string picture = image("p.png");
    NewAsset clipRow;
    clipRow.mimeType = "video/mp4";
    clipRow.width = 640;
    clipRow.height = 360;
    const std::string movie = addAsset("m.mp4", 50, clipRow);
    // Added without width and height, so a fraction of it cannot be turned into pixels.
    const std::string unsized = addAsset("unsized.png", 51);
    // Regions go one level deep: this one is made from the image and then refused as a source
    // itself.
    const std::string derived = region(picture, rect(0, 0, 0.5, 0.5));

    EXPECT_EQ(regionError(movie, rect(0, 0, 0.5, 0.5)), "Regions are cut from images only: " + movie + " is video/mp4");
    EXPECT_EQ(regionError(unsized, rect(0, 0, 0.5, 0.5)), "The size of image " + unsized + " is not known");
    EXPECT_EQ(regionError(derived, rect(0, 0, 0.5, 0.5)),
              "A derived asset cannot be cut from another derived asset: " + derived);
    EXPECT_EQ(regionError("nobody", rect(0, 0, 0.5, 0.5)), "Asset not found: nobody");
    // The name is trimmed before it is checked, so spaces alone count as no name.
    EXPECT_EQ(regionError(picture, rect(0, 0, 0.5, 0.5), "   "), "A region needs a name");
    // The one backing left is that of `derived`, made before the refusals.
    EXPECT_EQ(call<std::vector<DerivedAssetBacking>>(kListBackings, picture).size(), 1u) << "a refused save wrote nothing";
}

// Two regions share one selection. Changing the shape through one moves both, while the name
// belongs to the single region.
TEST_F(RegionAssetsTest, AnEditMovesTheSharedSelectionAndRenamesOneRegion)
{
    const std::string source = image("tree.png");
    const std::string first = region(source, rect(0.1, 0.1, 0.2, 0.2), "Leaf");
    const std::string selection = selectionOf(first).id;
    // A second region asset cut from the same selection.
    const std::string second = region(source, rect(0.1, 0.1, 0.2, 0.2), "Same leaf", uuidV4(), OptText(selection));
    EXPECT_EQ(selectionOf(second).id, selection);
    // Kept to show that the second region's signature changes although the edit names only the
    // first.
    const std::string before = backing(second).signature;

    // The selection keeps its id and goes from revision 1 to 2, so the regions pointing to it need
    // no new reference.
    const SpatialSelection moved = call<SpatialSelection>(kUpdateRegion, first, source, rect(0.5, 0.5, 0.4, 0.4), std::string(" Bud "));
    EXPECT_EQ(moved.id, selection);
    EXPECT_EQ(moved.revision, 2);
    EXPECT_EQ(moved.geometry, rect(0.5, 0.5, 0.4, 0.4));
    EXPECT_EQ(asset(first).title, OptText("Bud"));
    EXPECT_EQ(asset(second).title, OptText("Same leaf"));
    // The second region's size follows the new shape without an edit of its own: 0.4 of 1000 is
    // 400.
    EXPECT_EQ(asset(second).width, std::optional<int32_t>(400));
    EXPECT_NE(backing(second).signature, before);
    // The signatures are equal although ids and titles differ, so neither of those goes into them.
    EXPECT_EQ(backing(second).signature, backing(first).signature);

    const std::string other = image("other.png");
    EXPECT_EQ(callError(kUpdateRegion, first, other, rect(0, 0, 0.5, 0.5), std::string("Bud")),
              "Region " + first + " is not cut from " + other);
    EXPECT_EQ(callError(kUpdateRegion, source, source, rect(0, 0, 0.5, 0.5), std::string("Bud")), "Not a region asset: " + source);
    EXPECT_EQ(callError(kUpdateRegion, first, source, rect(0, 0, 2, 0.5), std::string("Bud")),
              "Invalid region geometry: the rectangle lies outside the image");
    // The three refused edits, with a wrong source, an asset that is no region and a shape outside
    // the image, left the revision alone.
    EXPECT_EQ(selectionOf(first).revision, 2) << "a refused edit wrote nothing";
    // A new region may reuse a selection only if it belongs to the same source.
    EXPECT_EQ(callError(kCreateRegion, request(source, rect(0, 0, 0.5, 0.5)), std::string("X"), uuidV4(), OptText(std::string("nope"))),
              "Spatial selection nope is not a selection of " + source);
}

// Promotion takes no key, unlike a region's save, so promoting one range twice makes two clips.
TEST_F(RegionAssetsTest, EachPromotionMakesAClip)
{
    NewAsset row;
    row.mimeType = "video/mp4";
    row.width = 1920;
    row.height = 1080;
    const std::string movie = addAsset("holiday.mp4", 5, row);
    // The range is put into the store directly, and the promotion refers to it by id.
    TemporalSelection range;
    range.id = "range-1";
    range.assetId = movie;
    range.startUs = 2'000'000;
    range.endUs = 5'500'000;
    insertTemporalSelection(lib(), range);
    const DerivedSelectionReference ref{DerivedSelectionReference_Temporal{"range-1"}};

    const std::string one = call<std::string>(kPromote, movie, ref, OptText());
    const std::string two = call<std::string>(kPromote, movie, ref, OptText());
    EXPECT_NE(one, two);
    const Asset clip = asset(one);
    EXPECT_EQ(clip.mimeType, "video/mp4");
    EXPECT_EQ(clip.width, std::optional<int32_t>(1920));
    EXPECT_EQ(clip.height, std::optional<int32_t>(1080));
    ASSERT_TRUE(clip.duration);
    // The range is in microseconds and the duration in seconds: 5,500,000 less 2,000,000 is
    // 3,500,000, or 3.5 seconds.
    EXPECT_DOUBLE_EQ(*clip.duration, 3.5);
    EXPECT_EQ(clip.filePath, "quonta://derived/" + one);
    // With no text passed to the promotion, the clip's name comes from the movie's file name.
    EXPECT_EQ(clip.filename, "holiday (clip).mp4");
    EXPECT_EQ(backing(one).kind, DerivedAssetBackingKind::temporal);

    const std::string picture = image("still.png");
    // The range belongs to the movie, so it cannot be used with another asset, just as with
    // shapes.
    EXPECT_EQ(callError(kPromote, picture, ref, OptText()), "Temporal selection range-1 is not a selection of " + picture);
}

// The lock on a folder reaches regions that are not in it, by way of the image they were cut from.
TEST_F(RegionAssetsTest, ALockedSourceHidesItsRegions)
{
    const std::string source = image("secret.png");
    const std::string open = image("open.png");
    const std::string hiddenRegion = region(source, rect(0, 0, 0.5, 0.5), "Hidden");
    const std::string openRegion = region(open, rect(0, 0, 0.5, 0.5), "Open");
    const auto vault = createFolder(lib(), "Vault", std::nullopt).id;
    // Only the source goes into the folder. Its region is hidden because of where it came from.
    addAssetsToFolder(lib(), {source}, vault);
    setFolderProtection(lib(), vault, "ui_only");

    EXPECT_EQ(listed(), (TextList{openRegion, open}));
    // The counts must leave out the hidden pair as the grid does, or they would show that
    // something is there.
    EXPECT_EQ(sidebarAll(), 2);
    const AssetFilter all{AssetFilter_All{}};
    EXPECT_EQ(call<AssetGridPage>(kGridPage, all, 0u, 10u).totalCount, 2);
    // The getters give an empty result, the same as for an id that does not exist.
    EXPECT_FALSE(call<std::optional<Asset>>(kGetAssetById, hiddenRegion));
    EXPECT_FALSE(call<OptBacking>(kGetBacking, hiddenRegion));
    // Edits, saves and deletions are refused with the messages for an unknown asset, so the lock
    // itself is not mentioned.
    EXPECT_EQ(callError(kUpdateRegion, hiddenRegion, source, rect(0, 0, 0.4, 0.4), std::string("X")), "Not a region asset: " + hiddenRegion);
    EXPECT_EQ(regionError(source, rect(0, 0, 0.5, 0.5)), "Asset not found: " + source);
    EXPECT_EQ(callError(kDeleteAsset, hiddenRegion), "Asset not found: " + hiddenRegion);

    call<Unit>(kUnlockFolder, vault);
    // Unlocking brings back both the source and its region, so the lock had only hidden them.
    EXPECT_EQ(listed().size(), 4u);
    EXPECT_EQ(sidebarAll(), 4);
}

// A selection lives as long as some region is cut from it, and goes with the last one.
TEST_F(RegionAssetsTest, ARegionDeletedForGoodTakesItsUnsharedSelection)
{
    const std::string source = image("dog.png");
    const std::string lone = region(source, rect(0, 0, 0.5, 0.5), "Nose");
    const std::string loneSelection = selectionOf(lone).id;
    const std::string shared = region(source, rect(0.5, 0.5, 0.5, 0.5), "Tail");
    const std::string sharedSelection = selectionOf(shared).id;
    // Shares the selection of `shared`, which must therefore outlive the deletion of that region.
    const std::string twin = region(source, rect(0.5, 0.5, 0.5, 0.5), "Tail too", uuidV4(), OptText(sharedSelection));

    call<Unit>(kDeleteAsset, lone);
    call<Unit>(kDeleteAsset, shared);
    EXPECT_FALSE(call<OptBacking>(kGetBacking, lone));
    EXPECT_FALSE(call<std::optional<SpatialSelection>>(kGetSpatial, loneSelection));
    EXPECT_TRUE(call<std::optional<SpatialSelection>>(kGetSpatial, sharedSelection)) << "still cut from by its twin";
    EXPECT_EQ(selectionOf(twin).id, sharedSelection);
    // Deletion goes from region to selection and stops there; the source image stays.
    EXPECT_TRUE(call<std::optional<Asset>>(kGetAssetById, source));
}

// The source is 100 × 50 with a real file, so saving a region also cuts its picture, and the
// pixels can be checked.
TEST_F(RegionAssetsTest, ARegionIsCutIntoTheCacheAndFollowsItsShape)
{
    const std::string source = picture("flag.png");
    // Across the middle: red on its left, blue on its right.
    const std::string box = region(source, rect(0.4, 0.2, 0.2, 0.6), "Seam");
    DerivedAssetBacking b = backing(box);
    // The picture is ready as soon as the save returns; no further call is needed.
    EXPECT_EQ(b.materialization, DerivedAssetMaterializationState::representationAvailable);
    fs::path shown = shownPicture(b);
    ASSERT_TRUE(fs::exists(shown));
    // 0.2 of 100 is 20 wide and 0.6 of 50 is 30 high. The cut starts at x = 40 and the colours
    // meet at 50, so column 2 is red and column 17 is blue.
    EXPECT_EQ(fixtures::imageSize(shown).width, 20);
    EXPECT_EQ(fixtures::imageSize(shown).height, 30);
    EXPECT_EQ(fixtures::pixelAt(shown, 2, 15).r, 255);
    EXPECT_EQ(fixtures::pixelAt(shown, 17, 15).b, 255);
    EXPECT_EQ(fixtures::alphaAt(shown, 0, 0), 255);
    // Its palette is its own: half red, half blue.
    EXPECT_EQ(call<std::vector<AssetPaletteColor>>(kGetColors, box).size(), 2u);

    // A triangle is transparent outside its outline.
    const std::string corner = region(source, polygon({{0.0, 0.0}, {0.4, 0.0}, {0.0, 0.8}}), "Corner");
    const fs::path triangle = shownPicture(backing(corner));
    ASSERT_TRUE(fs::exists(triangle));
    // The box round the triangle is 40 × 40, and its slanted side runs where x + y is 40. The
    // point (2, 2) adds up to 4 and lies inside; (38, 38) adds up to 76 and lies outside.
    EXPECT_EQ(fixtures::imageSize(triangle).width, 40);
    EXPECT_EQ(fixtures::alphaAt(triangle, 2, 2), 255);
    EXPECT_EQ(fixtures::alphaAt(triangle, 38, 38), 0);
    // The triangle stays in the red half, and the transparent part does not count as a colour of
    // its own.
    EXPECT_EQ(call<std::vector<AssetPaletteColor>>(kGetColors, corner).size(), 1u);

    // A second region asset of the seam's selection; moving the shape cuts both again, the old
    // pictures go and a failed cut would leave nothing stale behind.
    const std::string twin = region(source, rect(0.4, 0.2, 0.2, 0.6), "Twin", uuidV4(), selectionOf(box).id);
    // Both regions have the same signature, but the file name starts with the asset's id, so each
    // has its own copy.
    const fs::path twinBefore = shownPicture(backing(twin));
    // The new shape is 30 × 25 pixels and lies wholly in the red half, so even its last pixel,
    // (29, 24), must be red.
    call<SpatialSelection>(kUpdateRegion, box, source, rect(0.0, 0.0, 0.3, 0.5), std::string("Seam"));
    for (const std::string &id : {box, twin}) {
        b = backing(id);
        EXPECT_EQ(b.materialization, DerivedAssetMaterializationState::representationAvailable);
        shown = shownPicture(b);
        ASSERT_TRUE(fs::exists(shown));
        EXPECT_EQ(fixtures::imageSize(shown).width, 30);
        EXPECT_EQ(fixtures::pixelAt(shown, 29, 24).r, 255);
        // Exactly one picture may remain for each asset. A leftover from the old shape would make
        // this list longer.
        EXPECT_EQ(picturesOf(id), std::vector<std::string>{shown.filename().string()});
    }
    EXPECT_FALSE(fs::exists(twinBefore));

    // Deleted for good, a region asset takes its pictures; the twin keeps its own.
    call<Unit>(harness::functionId("deleteAsset"), box);
    // The selection is still used by the twin, yet the pictures and the sidecar go, since they
    // belong to the deleted asset alone.
    EXPECT_TRUE(picturesOf(box).empty());
    EXPECT_FALSE(fs::exists(regionsFolder() / (box + ".signature")));
    EXPECT_EQ(picturesOf(twin).size(), 1u);
}

// A source that gives no picture does not stop the save: the region is stored and stays virtual.
TEST_F(RegionAssetsTest, ARegionOfAnEncryptedOrUnreadableSourceStaysVirtual)
{
    // The row names a path ending in ".qrx", while the PNG itself is written as sealed.png. The
    // region must not be cut from that readable neighbour.
    const std::string sealed = picture("sealed.png", (root() / "sealed.png.qrx").string());
    const std::string hidden = region(sealed, rect(0.1, 0.1, 0.5, 0.5), "Secret");
    EXPECT_EQ(backing(hidden).materialization, DerivedAssetMaterializationState::virtualOnly);
    // Nothing was left in the cache either, so no picture of the sealed source lies about.
    EXPECT_TRUE(picturesOf(hidden).empty());

    const std::string gone = image("gone.png"); // no file behind it
    const std::string uncut = region(gone, rect(0.1, 0.1, 0.5, 0.5), "Lost");
    EXPECT_EQ(backing(uncut).materialization, DerivedAssetMaterializationState::virtualOnly);
    EXPECT_TRUE(picturesOf(uncut).empty());
}

} // namespace
} // namespace qe::test
