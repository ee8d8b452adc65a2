// Derived assets (a region or a clip kept as an asset of its own) as the engine answers for them:
// rows seeded through the store, read through the call surface.
#include "store/derived_asset_store.h"
#include "store_fixture.h"

namespace qe::test {
namespace {

const Fn kGetBacking = harness::functionId("getDerivedAssetBacking");
const Fn kReconcile = harness::functionId("reconcileDerivedAssetBacking");
const Fn kGetSpatial = harness::functionId("getSpatialSelection");
const Fn kGetTemporal = harness::functionId("getTemporalSelection");

class DerivedAssetsTest : public StoreTest {
protected:
    // A source image, a region selection on it and a region asset backed by that selection.
    struct Seeded {
        std::string source;
        std::string region;
        SpatialSelection selection;
    };

    // Writes the source asset first, then the selection on it, then the backing that names both by
    // id. The ids and file names are built from name, so a test that seeds several regions needs a
    // different name for each: "kept" gives kept.png, kept-region.png and sel-kept.
    Seeded seedRegion(const std::string &name)
    {
        Seeded s;
        s.source = addAsset(name + ".png", 1);
        s.region = addAsset(name + "-region.png", 2);
        s.selection.id = "sel-" + name;
        s.selection.assetId = s.source;
        s.selection.geometry = {SpatialSelectionGeometry_Polygon{{{0.1, 0.2}, {0.5, 0.2}, {0.3, 0.9}}}};
        s.selection.authority = SemanticAuthority::manual;
        s.selection.provenance.origin = SemanticProvenanceOrigin::user;
        s.selection.provenance.provider = "editor";
        s.selection.createdAt = "2026-01-01T00:00:00.000Z";
        // The two times differ and the revision is 3, so comparing the whole value later would
        // expose swapped times or a revision reset to 1.
        s.selection.updatedAt = "2026-01-01T00:00:01.000Z";
        s.selection.revision = 3;
        insertSpatialSelection(lib(), s.selection);
        DerivedAssetBacking backing;
        backing.id = s.region;
        backing.kind = DerivedAssetBackingKind::spatial;
        backing.sourceAssetId = s.source;
        backing.selection = {DerivedSelectionReference_Spatial{s.selection.id}};
        backing.signature = "v1:abc";
        // The last argument is the source hash as it stood when the region was made. Reconciling
        // weighs it against the source's present hash, so for "kept" it has to be hash-kept.png or
        // the unchanged source would come out stale.
        insertDerivedAssetBacking(lib(), backing, "hash-" + name + ".png");
        return s;
    }

    // Reads the row back without reconciling, which tells a stored state from one that was merely
    // returned. The optional is dereferenced unchecked, so id must belong to a derived asset.
    DerivedAssetAvailabilityState storedAvailability(const std::string &id)
    {
        return call<std::optional<DerivedAssetBacking>>(kGetBacking, id)->availability;
    }
};

TEST_F(DerivedAssetsTest, AnAssetThatIsNotDerivedHasNoBacking)
{
    const std::string plain = addAsset("plain.png", 1);
    EXPECT_EQ(call<std::optional<DerivedAssetBacking>>(kGetBacking, plain), std::nullopt);
    // Reading treats an unknown id like a plain asset and answers with no value; reconciling a
    // plain asset is an error instead.
    EXPECT_EQ(call<std::optional<DerivedAssetBacking>>(kGetBacking, std::string("no-such-asset")), std::nullopt);
    EXPECT_EQ(callError(kReconcile, plain), "Not a derived asset: " + plain);
}

TEST_F(DerivedAssetsTest, ReconcileFollowsTheSource)
{
    const Seeded kept = seedRegion("kept");
    const auto stored = call<std::optional<DerivedAssetBacking>>(kGetBacking, kept.region);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->sourceAssetId, kept.source);
    EXPECT_EQ(stored->signature, "v1:abc");
    EXPECT_EQ(stored->selection, (DerivedSelectionReference{DerivedSelectionReference_Spatial{kept.selection.id}}));

    // Unchanged source: available.
    EXPECT_EQ(call<DerivedAssetBacking>(kReconcile, kept.region).availability, DerivedAssetAvailabilityState::available);

    // The source's content changed since the region was made: stale, and stored so.
    const Seeded changed = seedRegion("changed");
    // Sets the hash alone. The backing still holds hash-changed.png, and that mismatch is what
    // makes the region stale.
    updateAssetFile(lib(), changed.source, AssetFileUpdate{.fileHash = std::string("hash-new-content")});
    EXPECT_EQ(call<DerivedAssetBacking>(kReconcile, changed.region).availability,
              DerivedAssetAvailabilityState::staleSourceChanged);
    EXPECT_EQ(storedAvailability(changed.region), DerivedAssetAvailabilityState::staleSourceChanged);

    // The source deleted for good: missing, stored so; the selection is still answered.
    const Seeded deleted = seedRegion("deleted");
    call<Unit>(kDeleteForGood, TextList{deleted.source});
    // The backing row has to outlive its source: had it gone too, this call would fail with "Not a
    // derived asset".
    EXPECT_EQ(call<DerivedAssetBacking>(kReconcile, deleted.region).availability,
              DerivedAssetAvailabilityState::sourceMissing);
    EXPECT_EQ(storedAvailability(deleted.region), DerivedAssetAvailabilityState::sourceMissing);
    // Checked last, to show that reconciling the other two regions left this row alone.
    EXPECT_EQ(storedAvailability(kept.region), DerivedAssetAvailabilityState::available);
}

TEST_F(DerivedAssetsTest, SelectionsAreAnsweredAsStoredAndUnknownOnesAreAbsent)
{
    const Seeded seeded = seedRegion("shape");
    auto spatial = call<std::optional<SpatialSelection>>(kGetSpatial, seeded.selection.id);
    ASSERT_TRUE(spatial);
    // Compares every field, the polygon's points and the provenance included.
    EXPECT_EQ(*spatial, seeded.selection);

    TemporalSelection clip{"clip-1", seeded.source, 1'500'000, 4'000'000, "2026-01-02T00:00:00.000Z",
                           "2026-01-02T00:00:00.000Z", 1};
    insertTemporalSelection(lib(), clip);
    EXPECT_EQ(call<std::optional<TemporalSelection>>(kGetTemporal, std::string("clip-1")), clip);

    EXPECT_EQ(call<std::optional<SpatialSelection>>(kGetSpatial, std::string("unknown")), std::nullopt);
    EXPECT_EQ(call<std::optional<TemporalSelection>>(kGetTemporal, std::string("unknown")), std::nullopt);
    // A region's id is not a time range's.
    EXPECT_EQ(call<std::optional<TemporalSelection>>(kGetTemporal, seeded.selection.id), std::nullopt);
}

} // namespace
} // namespace qe::test
