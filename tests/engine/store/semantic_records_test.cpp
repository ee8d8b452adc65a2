// Moments, landmarks, analysis curves, selections and scoped tags of assets, through the call
// surface of a real library.
#include "store/derived_asset_store.h"
#include "store/semantic_records_store.h"
#include "store_fixture.h"

namespace qe::test {
namespace {

// Calls go out by function id, and each id here is looked up from the function's name. Other ids
// used below, such as kDeleteTag, kTrash and kDeleteForGood, are not declared here and come from
// the included headers.
const Fn kCreateBundle = harness::functionId("createTemporalEventBundle");
const Fn kGetAggregate = harness::functionId("getTemporalEventAggregate");
const Fn kListAggregates = harness::functionId("listTemporalEventAggregatesForAsset");
const Fn kUpdateEvent = harness::functionId("updateTemporalEvent");
const Fn kDeleteEvent = harness::functionId("deleteTemporalEvent");
const Fn kAddLandmark = harness::functionId("addTemporalLandmark");
const Fn kUpdateLandmark = harness::functionId("updateTemporalLandmark");
const Fn kDeleteLandmark = harness::functionId("deleteTemporalLandmark");
const Fn kSetPreferred = harness::functionId("setPreferredSyncLandmark");
const Fn kCreateScoped = harness::functionId("createScopedTagAssignment");
const Fn kDeleteScoped = harness::functionId("deleteScopedTagAssignment");
const Fn kListScoped = harness::functionId("listScopedTagAssignmentsForScope");
const Fn kListSignals = harness::functionId("listTemporalSignalsForAsset");
const Fn kListSamples = harness::functionId("listTemporalSignalSamples");
const Fn kListSpatial = harness::functionId("listSpatialSelectionsForAsset");
const Fn kListTemporal = harness::functionId("listTemporalSelectionsForAsset");
const Fn kListBackings = harness::functionId("listDerivedAssetBackingsForSource");
const Fn kDeleteSpatial = harness::functionId("deleteSpatialSelection");

using Aggregates = std::vector<TemporalEventAggregate>;
using Assignments = std::vector<ScopedTagAssignment>;

// Sets the origin and leaves the other five members empty. The initialiser is positional, so it
// depends on the order of the members in SemanticProvenance.
SemanticProvenance byUser()
{
    return SemanticProvenance{SemanticProvenanceOrigin::user, {}, {}, {}, {}, {}};
}

// Gives each test a library holding one video asset. Most helpers write through call and so pass
// the engine's own checks. addSelection hands its record straight to the store function, and
// rowsOf reads the tables directly, which lets a test see rows that the calls do not answer.
class SemanticRecordsTest : public StoreTest {
protected:
    // The base set-up has to run first, since adding the asset relies on the fixture being ready.
    void SetUp() override
    {
        StoreTest::SetUp();
        video = addAsset("clip.mp4", 1, NewAsset{.mimeType = "video/mp4"});
    }

    // Event and landmarks travel in one bundle call, and the answer is the stored aggregate, so
    // tests take ids and revisions from it. The label is fixed to "Goal"; a test that cares about
    // labels changes it through an update. A failed call is not what this helper is for: the
    // refusal tests build their bundles by hand and use callError.
    TemporalEventAggregate createEvent(const std::string &assetId, TemporalExtent extent, const std::string &kind = "event",
                                       std::vector<NewTemporalLandmarkValue> landmarks = {})
    {
        NewTemporalEventBundle bundle;
        bundle.event = NewTemporalEvent{assetId, extent, kind, std::string("Goal"), {}, {}, SemanticAuthority::manual, byUser()};
        bundle.landmarks = std::move(landmarks);
        return call<TemporalEventAggregate>(kCreateBundle, bundle);
    }
    static TemporalExtent interval(int64_t start, int64_t end) { return {TemporalExtent_Interval{start, end}}; }

    // Role and label are fixed, so landmarks made here differ by time and sort order. The time is
    // in microseconds and the event must already exist.
    TemporalLandmark addLandmark(const std::string &eventId, int64_t at, int32_t order)
    {
        return call<TemporalLandmark>(kAddLandmark,
                                      NewTemporalLandmark{eventId, at, "marker", std::string("L"), order, byUser()});
    }

    // The caller picks the id, which lets later assertions name the selection literally. What
    // comes back is the local struct, not a row read back from the library.
    SpatialSelection addSelection(const std::string &assetId, const std::string &id)
    {
        SpatialSelection s;
        s.id = id;
        s.assetId = assetId;
        s.geometry = {SpatialSelectionGeometry_Rectangle{0.1, 0.1, 0.5, 0.5}};
        s.authority = SemanticAuthority::manual;
        s.provenance = byUser();
        s.revision = 1;
        insertSpatialSelection(lib(), s);
        return s;
    }

    // Asking twice for the same scope and tag gives back the first assignment, so this helper
    // cannot be used to build duplicates.
    ScopedTagAssignment tagScope(const std::string &assetId, const SemanticScopeRef &scope, const std::string &tagId)
    {
        return call<ScopedTagAssignment>(
            kCreateScoped, NewScopedTagAssignment{assetId, tagId, scope, SemanticAuthority::manual, byUser()});
    }

    // Counts the whole table, whichever asset the rows belong to, so expecting 0 also requires
    // that no other asset in the test has such rows. The table name is joined into the text
    // because SQL parameters cannot stand for identifiers; pass literals only. count(*) yields one
    // row even for an empty table, so the result of step needs no check.
    int64_t rowsOf(const std::string &table)
    {
        auto q = lib().db().prepare(("SELECT count(*) FROM " + table).c_str());
        q.step();
        return q.int64(0);
    }

    // Id of the video asset that SetUp adds anew for each test.
    std::string video;
};

TEST_F(SemanticRecordsTest, EventsAndLandmarksKeepTheirOrdersAndRaiseRevisions)
{
    // Created first but starting later, at 5 s against 1 s, so a list in order of creation would
    // fail the checks below.
    const auto late = createEvent(video, interval(5'000'000, 6'000'000));
    // The landmarks go in as b, a, c and must come out as c, a, b. c has sort order 0 and leads
    // although its time, 900, is the latest; a and b share sort order 1, so their times, 100 and
    // 300, decide.
    const auto early = createEvent(video, {TemporalExtent_Point{1'000'000}}, "cut",
                                   {{300, "b", std::nullopt, 1, byUser()}, {100, "a", std::nullopt, 1, byUser()},
                                    {900, "c", std::nullopt, 0, byUser()}});
    EXPECT_EQ(early.event.revision, 1);
    ASSERT_EQ(early.landmarks.size(), 3u);

    // Events by start; landmarks by sort order, then time.
    const auto listed = call<Aggregates>(kListAggregates, video);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].event.id, early.event.id);
    EXPECT_EQ(listed[1].event.id, late.event.id);
    std::vector<std::string> roles;
    for (const auto &l : listed[0].landmarks)
        roles.push_back(l.role);
    EXPECT_EQ(roles, (TextList{"c", "a", "b"}));
    // The single read and the list must build the same aggregate, landmark order included.
    EXPECT_EQ(call<std::optional<TemporalEventAggregate>>(kGetAggregate, early.event.id), listed[0]);

    // The update carries the full set of editable values, not a difference, and raises the
    // revision from 1 to 2. The confidence 0.5 has an exact binary form, so comparing it with
    // plain equality is sound.
    const auto updated = call<TemporalEvent>(
        kUpdateEvent, TemporalEventUpdate{late.event.id, interval(0, 10), "event", std::string("Renamed"), 0.5,
                                          SemanticAuthority::confirmed, byUser()});
    EXPECT_EQ(updated.revision, 2);
    EXPECT_EQ(updated.label, std::string("Renamed"));
    EXPECT_EQ(updated.confidence, 0.5);

    // Time 5 lies inside the extent 0 to 10 that the update above has just given this event.
    const auto landmark = addLandmark(late.event.id, 5, 0);
    // Passing no label clears the "L" that addLandmark stored; an absent value does not mean "keep
    // the old one". The revision is compared with the landmark's own earlier one and rises by
    // exactly one.
    const auto moved = call<TemporalLandmark>(
        kUpdateLandmark, TemporalLandmarkUpdate{landmark.id, 7, "peak", std::nullopt, 2, byUser()});
    EXPECT_EQ(moved.revision, landmark.revision + 1);
    EXPECT_EQ(moved.timestampUs, 7);
    EXPECT_EQ(moved.label, std::nullopt);
}

// Every write tells the windows which asset's regions and moments changed.
TEST_F(SemanticRecordsTest, WritesPostTheirAssetsRegionsChanged)
{
    const std::string tag = createTagNamed("Goal");
    // Adding the asset and creating the tag are writes too. Clearing after them leaves just the
    // events of the four writes that follow.
    harness::clearEvents();
    const auto event = createEvent(video, interval(0, 100));
    const auto landmark = addLandmark(event.event.id, 5, 0);
    tagScope(video, {SemanticScopeRef_TemporalEvent{event.event.id}}, tag);
    call<bool>(kDeleteLandmark, landmark.id);
    // Creating the event, adding the landmark, tagging and deleting the landmark give four events,
    // one per write. They are neither merged nor doubled, and deletion is announced like the rest.
    const auto heard = harness::eventsOf<EngineEvent_LibraryChanged>();
    ASSERT_EQ(heard.size(), 4u);
    for (const auto &e : heard) {
        // The size is asserted before the element is read, because indexing an empty list would be
        // undefined behaviour.
        ASSERT_EQ(e.changes.assets_changed.size(), 1u);
        EXPECT_EQ(e.changes.assets_changed[0].asset_id, video);
        EXPECT_EQ(e.changes.assets_changed[0].fields, std::vector<AssetField>{AssetField::regions});
    }
}

TEST_F(SemanticRecordsTest, RequestsOutsideTheRulesAreRefused)
{
    const auto event = createEvent(video, interval(0, 100));
    // The failing call is stored as a function so that it runs inside the loop, under the trace
    // that names its case. The expected text is only the beginning of the message, which leaves
    // room for ids made during the run.
    struct Case {
        const char *what;
        std::function<std::string()> error;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"negative start", [&] { return callError(kCreateBundle, NewTemporalEventBundle{{video, interval(-1, 5), "event", {}, {}, {}, SemanticAuthority::manual, byUser()}, {}, {}}); },
         "Invalid temporal extent"},
        {"end before start", [&] { return callError(kCreateBundle, NewTemporalEventBundle{{video, interval(9, 5), "event", {}, {}, {}, SemanticAuthority::manual, byUser()}, {}, {}}); },
         "Invalid temporal extent"},
        {"blank kind", [&] { return callError(kCreateBundle, NewTemporalEventBundle{{video, interval(0, 5), "  ", {}, {}, {}, SemanticAuthority::manual, byUser()}, {}, {}}); },
         "An event's kind must not be blank"},
        {"unknown asset", [&] { return callError(kCreateBundle, NewTemporalEventBundle{{"nope", interval(0, 5), "event", {}, {}, {}, SemanticAuthority::manual, byUser()}, {}, {}}); },
         "Asset not found: nope"},
        {"negative sort order", [&] { return callError(kAddLandmark, NewTemporalLandmark{event.event.id, 1, "r", {}, -1, byUser()}); },
         "A landmark's sort order must not be negative"},
        {"landmark of another event", [&] {
             // The landmark is real but belongs to a different event, so this is refused for its
             // owner and not for being unknown. The extra event stays on the video afterwards.
             const auto other = createEvent(video, interval(0, 1));
             const auto foreign = addLandmark(other.event.id, 0, 0);
             return callError(kSetPreferred, event.event.id, OptText(foreign.id));
         },
         "Landmark "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // rfind with position 0 can match only at the start, which makes this a prefix test. The
        // message after << is evaluated only on failure, and then it makes the call a second time.
        EXPECT_EQ(c.error().rfind(c.expected, 0), 0u) << c.error();
    }
    // The one transaction of a bundle: a bad landmark leaves no event behind.
    const auto before = call<Aggregates>(kListAggregates, video).size();
    // The event itself is valid here and only its landmark, with sort order -3, breaks a rule. The
    // count is compared with one taken just before, not with a fixed number, because the case with
    // the foreign landmark has already left a second event on the video.
    EXPECT_FALSE(callError(kCreateBundle, NewTemporalEventBundle{{video, interval(0, 5), "event", {}, {}, {}, SemanticAuthority::manual, byUser()},
                                                                 {{1, "r", {}, -3, byUser()}}, {}})
                     .empty());
    EXPECT_EQ(call<Aggregates>(kListAggregates, video).size(), before);
}

TEST_F(SemanticRecordsTest, PreferredLandmarkIsSetAndClearedWhenItGoes)
{
    const auto event = createEvent(video, interval(0, 100));
    const auto landmark = addLandmark(event.event.id, 10, 0);
    // The event was created at revision 1 and is at 2 now, so adding the landmark in between did
    // not raise it, while choosing the preferred one does.
    const auto preferring = call<TemporalEvent>(kSetPreferred, event.event.id, OptText(landmark.id));
    EXPECT_EQ(preferring.preferredSyncLandmarkId, landmark.id);
    EXPECT_EQ(preferring.revision, 2);
    // An id that names no landmark gets the same kind of refusal as a landmark of another event.
    EXPECT_EQ(callError(kSetPreferred, event.event.id, OptText("elsewhere")),
              "Landmark elsewhere is not a landmark of event " + event.event.id);

    // Deleting the landmark also changes the event: its preference is cleared, so no dangling id
    // remains, and its revision rises. The check asks only for a higher revision, not for an exact
    // number.
    EXPECT_TRUE(call<bool>(kDeleteLandmark, landmark.id));
    const auto after = call<std::optional<TemporalEventAggregate>>(kGetAggregate, event.event.id);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->event.preferredSyncLandmarkId, std::nullopt);
    EXPECT_GT(after->event.revision, preferring.revision);
    EXPECT_TRUE(after->landmarks.empty());

    // Unknown ids are answered false, not as errors.
    EXPECT_FALSE(call<bool>(kDeleteLandmark, landmark.id));
    EXPECT_FALSE(call<bool>(kDeleteEvent, std::string("no-such-event")));
    EXPECT_FALSE(call<bool>(kDeleteScoped, std::string("no-such-assignment")));
    EXPECT_FALSE(call<bool>(kDeleteSpatial, std::string("no-such-selection")));
}

TEST_F(SemanticRecordsTest, OneAssignmentPerScopeAndTagAndTheyGoWithWhatTheyScope)
{
    const std::string tag = createTagNamed("Goal");
    const auto event = createEvent(video, interval(0, 100));
    const auto landmark = addLandmark(event.event.id, 10, 0);
    // The scopes are kept as values because they are used again below to query after the event and
    // landmark are gone.
    const SemanticScopeRef eventScope{SemanticScopeRef_TemporalEvent{event.event.id}};
    const SemanticScopeRef landmarkScope{SemanticScopeRef_TemporalLandmark{landmark.id}};

    // The second request is not an error. It answers an assignment equal to the first in all
    // compared members, and the list for the scope still holds one entry.
    const auto first = tagScope(video, eventScope, tag);
    const auto second = tagScope(video, eventScope, tag);
    EXPECT_EQ(first, second);
    EXPECT_EQ(call<Assignments>(kListScoped, eventScope), Assignments{first});
    tagScope(video, landmarkScope, tag);

    // A scope on another asset, or an unknown tag, is refused.
    const std::string other = addAsset("other.mp4", 2, NewAsset{.mimeType = "video/mp4"});
    // The tag and the scope both exist, so the refusal rests only on the scope belonging to the
    // video and not to the asset named in the request.
    EXPECT_EQ(callError(kCreateScoped, NewScopedTagAssignment{other, tag, eventScope, SemanticAuthority::manual, byUser()}),
              "The scope " + event.event.id + " is not on asset " + other);
    EXPECT_EQ(callError(kCreateScoped, NewScopedTagAssignment{video, "no-tag", eventScope, SemanticAuthority::manual, byUser()}),
              "Tag not found: no-tag");

    // The event takes its landmark and both assignments with it.
    EXPECT_TRUE(call<bool>(kDeleteEvent, event.event.id));
    EXPECT_TRUE(call<Assignments>(kListScoped, eventScope).empty());
    EXPECT_TRUE(call<Assignments>(kListScoped, landmarkScope).empty());
    // An empty answer for a scope that no longer exists would not prove that its rows are gone, so
    // the tables are counted as well.
    EXPECT_EQ(rowsOf("temporal_landmarks"), 0);
    EXPECT_EQ(rowsOf("scoped_tag_assignments"), 0);

    // A tag deleted takes its assignments.
    const auto again = createEvent(video, interval(0, 5));
    const SemanticScopeRef againScope{SemanticScopeRef_TemporalEvent{again.event.id}};
    tagScope(video, againScope, tag);
    call<Unit>(kDeleteTag, tag);
    EXPECT_TRUE(call<Assignments>(kListScoped, againScope).empty());
}

TEST_F(SemanticRecordsTest, ASelectionADerivedAssetIsCutFromIsNotDeleted)
{
    const std::string picture = addAsset("picture.png", 3);
    // Two selections on one picture: "named" will be referred to by a derived asset, "loose" only
    // carries a tag. Only the first kind of use blocks deletion.
    const auto named = addSelection(picture, "named");
    const auto loose = addSelection(picture, "loose");
    const std::string tag = createTagNamed("Face");
    tagScope(picture, {SemanticScopeRef_SpatialSelection{loose.id}}, tag);

    const std::string region = addAsset("region.png", 4);
    // The backing shares its id with the derived asset, region, and points back to the picture as
    // its source and to the selection it was cut from.
    DerivedAssetBacking backing;
    backing.id = region;
    backing.kind = DerivedAssetBackingKind::spatial;
    backing.sourceAssetId = picture;
    backing.selection = {DerivedSelectionReference_Spatial{named.id}};
    backing.signature = "s";
    insertDerivedAssetBacking(lib(), backing, "hash-picture.png");

    // The newest selection first.
    const auto listed = call<std::vector<SpatialSelection>>(kListSpatial, picture);
    ASSERT_EQ(listed.size(), 2u);
    // "loose" was inserted after "named", so it comes first.
    EXPECT_EQ(listed[0].id, "loose");
    EXPECT_EQ(call<std::vector<DerivedAssetBacking>>(kListBackings, picture).size(), 1u);

    EXPECT_EQ(callError(kDeleteSpatial, named.id), "Spatial selection named is still used by a derived asset");
    // A tag does not hold a selection in place; its assignment is removed along with the
    // selection.
    EXPECT_TRUE(call<bool>(kDeleteSpatial, loose.id));
    EXPECT_TRUE(call<Assignments>(kListScoped, SemanticScopeRef{SemanticScopeRef_SpatialSelection{loose.id}}).empty());

    // A trashed region asset is no longer listed by its source.
    call<Unit>(kTrash, TextList{region});
    EXPECT_TRUE(call<std::vector<DerivedAssetBacking>>(kListBackings, picture).empty());
    call<Unit>(kRestore, TextList{region});
    EXPECT_EQ(call<std::vector<DerivedAssetBacking>>(kListBackings, picture).size(), 1u);

    // Deleted for good, the region asset takes its backing and the selection nobody else names.
    addSelection(picture, "kept");
    call<Unit>(kDeleteForGood, TextList{region});
    EXPECT_EQ(rowsOf("derived_asset_backings"), 0);
    EXPECT_EQ(call<std::optional<SpatialSelection>>(harness::functionId("getSpatialSelection"), named.id), std::nullopt);
    // The one row left is "kept": "loose" was deleted earlier and "named" went with the region
    // asset.
    EXPECT_EQ(rowsOf("spatial_selections"), 1);
}

TEST_F(SemanticRecordsTest, ASourceDeletedForGoodTakesItsRecords)
{
    const std::string tag = createTagNamed("Kick");
    // The test gives the video at least one row in each table checked at the end, so a count of 0
    // there means that something was removed. A new kind of record needs both a row here and its
    // table in that list.
    const auto event = createEvent(video, interval(0, 100));
    addLandmark(event.event.id, 1, 0);
    tagScope(video, {SemanticScopeRef_TemporalEvent{event.event.id}}, tag);
    insertTemporalSignal(lib(), TemporalSignal{"sig", video, "loudness", {}, {}, {}, byUser(), "", "", 1});
    insertTemporalSignalSamples(lib(), "sig", {{"sig", 0, 1.0}, {"sig", 10, 2.0}});
    insertTemporalSelection(lib(), TemporalSelection{"clip", video, 0, 50, "", "", 1});

    call<Unit>(kDeleteForGood, TextList{video});
    // The counts cover whole tables, which works because the video is the only asset in this test.
    // The table name is added to the message to tell which one kept rows.
    for (const char *table : {"temporal_events", "temporal_landmarks", "temporal_signals", "temporal_signal_samples",
                              "scoped_tag_assignments", "temporal_selections"})
        EXPECT_EQ(rowsOf(table), 0) << table;
}

TEST_F(SemanticRecordsTest, SamplesAreThinnedEvenlyKeepingTheEnds)
{
    insertTemporalSignal(lib(), TemporalSignal{"sig", video, "loudness", std::string("Loudness"), {}, {}, byUser(), "", "", 1});
    std::vector<TemporalSignalSample> samples;
    // 101 samples at times 0, 10, up to 1000. The odd count leaves 100 equal steps, which divide
    // evenly into the four gaps of the five-sample case.
    for (int i = 0; i < 101; ++i)
        samples.push_back({"sig", int64_t(i) * 10, double(i)});
    insertTemporalSignalSamples(lib(), "sig", samples);
    EXPECT_EQ(call<std::vector<TemporalSignal>>(kListSignals, video, OptText()).size(), 1u);

    // Returns only the times, since these alone show which samples were kept.
    auto times = [&](int64_t start, int64_t end, uint32_t max) {
        std::vector<int64_t> out;
        for (const auto &s : call<std::vector<TemporalSignalSample>>(kListSamples, std::string("sig"), start, end, max))
            out.push_back(s.timeUs);
        return out;
    };
    struct Case {
        int64_t start, end;
        uint32_t max;
        std::vector<int64_t> expected;
    };
    // With a maximum of 5, the 101 samples are taken at indexes 0, 25, 50, 75 and 100, giving
    // times 0, 250, 500, 750 and 1000. A maximum of 1 keeps the first sample and 0 keeps none. The
    // window 105 to 109 falls between two samples, and a window that ends before it starts is
    // answered with an empty list, not an error.
    const std::vector<Case> cases = {
        {0, 1000, 5, {0, 250, 500, 750, 1000}},
        {0, 1000, 2, {0, 1000}},
        {0, 1000, 1, {0}},
        {0, 1000, 0, {}},
        {100, 130, 100, {100, 110, 120, 130}}, // the window's bounds are inside it
        {105, 109, 10, {}},
        {50, 10, 10, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.end) + " max " + std::to_string(c.max));
        EXPECT_EQ(times(c.start, c.end, c.max), c.expected);
    }
    // A maximum above the number of samples returns each once, without padding.
    EXPECT_EQ(times(0, 1000, 1000).size(), 101u);
    // An unknown signal reads as empty. The casts give the arguments the same types that the
    // lambda above passes.
    EXPECT_TRUE(call<std::vector<TemporalSignalSample>>(kListSamples, std::string("unknown"), int64_t(0), int64_t(10), 10u).empty());
}

TEST_F(SemanticRecordsTest, ALockedAssetHidesItsRecordsAndRefusesWrites)
{
    const std::string tag = createTagNamed("Secret");
    // The records have to be made before the folder gets its password, because afterwards writes
    // to this asset are refused.
    const auto event = createEvent(video, interval(0, 100));
    const auto landmark = addLandmark(event.event.id, 1, 0);
    const SemanticScopeRef scope{SemanticScopeRef_TemporalEvent{event.event.id}};
    const auto assignment = tagScope(video, scope, tag);
    insertTemporalSignal(lib(), TemporalSignal{"sig", video, "loudness", {}, {}, {}, byUser(), "", "", 1});
    insertTemporalSignalSamples(lib(), "sig", {{"sig", 0, 1.0}});
    insertTemporalSelection(lib(), TemporalSelection{"clip", video, 0, 50, "", "", 1});
    addSelection(video, "box");

    const std::string vault = call<Folder>(kCreateFolder, std::string("Vault"), OptText(), OptText()).id;
    // The lock reaches the asset through its folder: the video is put in the vault first, and the
    // password set on that folder then covers it.
    call<Unit>(kAddToFolder, video, vault);
    call<Unit>(kSetFolderPassword, vault, std::string("ui_only"));

    // Reads of a locked asset answer as if there were nothing: empty lists or no value, but no
    // error. That holds even when the caller asks by an event, scope or signal id and not by the
    // asset's own.
    EXPECT_TRUE(call<Aggregates>(kListAggregates, video).empty());
    EXPECT_EQ(call<std::optional<TemporalEventAggregate>>(kGetAggregate, event.event.id), std::nullopt);
    EXPECT_TRUE(call<Assignments>(kListScoped, scope).empty());
    EXPECT_TRUE(call<std::vector<TemporalSignal>>(kListSignals, video, OptText()).empty());
    EXPECT_TRUE(call<std::vector<TemporalSignalSample>>(kListSamples, std::string("sig"), int64_t(0), int64_t(10), 10u).empty());
    EXPECT_TRUE(call<std::vector<TemporalSelection>>(kListTemporal, video).empty());
    EXPECT_TRUE(call<std::vector<SpatialSelection>>(kListSpatial, video).empty());

    // Writes are refused with the same words an unknown asset gets, so the message does not tell
    // that a locked asset exists.
    const std::string notFound = "Asset not found: " + video;
    EXPECT_EQ(callError(kDeleteEvent, event.event.id), notFound);
    EXPECT_EQ(callError(kDeleteLandmark, landmark.id), notFound);
    EXPECT_EQ(callError(kDeleteScoped, assignment.id), notFound);
    EXPECT_EQ(callError(kDeleteSpatial, std::string("box")), notFound);
    EXPECT_EQ(callError(kAddLandmark, NewTemporalLandmark{event.event.id, 1, "r", {}, 0, byUser()}), notFound);
    // Clearing the preference is a write as well, so it is refused even though no landmark is
    // named.
    EXPECT_EQ(callError(kSetPreferred, event.event.id, OptText()), notFound);
    // The table is read directly, past the lock: the event is still stored, so it was only hidden
    // and the refused deletion removed nothing.
    EXPECT_EQ(rowsOf("temporal_events"), 1);
}

} // namespace
} // namespace qe::test
