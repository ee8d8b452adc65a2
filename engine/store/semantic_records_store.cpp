/*
 * Keeps the timed records of an asset in the library database: events with their landmarks,
 * signals with their samples, and tags assigned to a selection, event or landmark. A change to an
 * event, landmark or tag assignment runs in one transaction that looks up the asset behind the
 * record, requires it to be visible, and only then writes; creations and updates return the row as
 * stored. Reads answer a hidden asset with an empty result, while writes fail. Rows become structs
 * through the `...From` functions, which read columns by position and so depend on the order of
 * the column list constants beside them.
 */
#include "store/semantic_records_store.h"

#include "core/failure.h"
#include "core/util.h"
#include "store/derived_asset_store.h"
#include "store/folder_store.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

namespace qe {

namespace {

Failure assetNotFound(const std::string &assetId)
{
    return Failure("Asset not found: " + assetId);
}

// A hidden asset gets the wording of a missing one, so the message does not reveal that it exists.
// Call it inside the transaction that writes, so the check and the write see the same state.
void requireVisibleAsset(Library &lib, const std::string &assetId)
{
    if (!semanticAssetVisible(lib, assetId))
        throw assetNotFound(assetId);
}

// Empty text counts as blank, since all_of holds for an empty range. Taking unsigned char matters:
// isspace is undefined for the negative values a plain char may have in UTF-8 text.
bool blank(const std::string &text)
{
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
}

// Stored as a kind and two bounds; a point has both at its time.
struct Bounds {
    // `kind` is 0 for a point and 1 for an interval, the numbers eventFrom expects in extent_kind.
    int64_t kind, start, end;
};

// A point at 500 becomes {0, 500, 500}. An interval from 200 to 200 passes and stays an interval,
// because the kind is stored rather than derived from the bounds; one from 300 to 200 fails.
Bounds checkedBounds(const TemporalExtent &extent)
{
    Bounds b{};
    if (const auto *point = std::get_if<TemporalExtent_Point>(&extent.value))
        b = {0, point->atUs, point->atUs};
    else {
        const auto &interval = std::get<TemporalExtent_Interval>(extent.value);
        b = {1, interval.startUs, interval.endUs};
    }
    // With the start at 0 or later and the end not before it, the end needs no sign check of its
    // own.
    if (b.start < 0 || b.end < b.start)
        throw Failure("Invalid temporal extent: it must start at 0 or later and end no earlier than it starts");
    return b;
}

void checkKind(const std::string &kind)
{
    if (blank(kind))
        throw Failure("An event's kind must not be blank");
}

// Zero is the lowest order accepted; equal orders are fine, since the listings break ties by time.
void checkSortOrder(int32_t sortOrder)
{
    if (sortOrder < 0)
        throw Failure("A landmark's sort order must not be negative: " + std::to_string(sortOrder));
}

void checkTimestamp(int64_t timestampUs)
{
    if (timestampUs < 0)
        throw Failure("A landmark's time must not be negative: " + std::to_string(timestampUs));
}

// eventFrom reads these by index, so a column added or moved here needs the same change there.
// Adding at the end leaves the existing indexes alone.
constexpr const char *kEventColumns =
    "id, asset_id, extent_kind, start_us, end_us, kind, label, parent_event_id, preferred_landmark_id, confidence, "
    "authority, provenance, created_at, updated_at, revision";

TemporalEvent eventFrom(Statement &q)
{
    TemporalEvent e;
    e.id = q.text(0);
    e.assetId = q.text(1);
    // A point needs only the start, as checkedBounds stored the same time in both columns. A kind
    // other than 0 is read as an interval.
    if (q.int64(2) == 0)
        e.extent = {TemporalExtent_Point{q.int64(3)}};
    else
        e.extent = {TemporalExtent_Interval{q.int64(3), q.int64(4)}};
    e.kind = q.text(5);
    e.label = q.optText(6);
    e.parentEventId = q.optText(7);
    e.preferredSyncLandmarkId = q.optText(8);
    e.confidence = q.optReal(9);
    // The enum's number itself is what the writers store, so renumbering SemanticAuthority would
    // change the meaning of rows already written.
    e.authority = SemanticAuthority(q.int64(10));
    e.provenance = semanticProvenanceFrom(q.text(11));
    e.createdAt = q.text(12);
    e.updatedAt = q.text(13);
    e.revision = q.int64(14);
    return e;
}

// Positions are tied to landmarkFrom. The table's asset_id is not among them: it serves
// scopeAssetId, and the struct does not carry it.
constexpr const char *kLandmarkColumns =
    "id, event_id, timestamp_us, role, label, sort_order, provenance, created_at, updated_at, revision";

TemporalLandmark landmarkFrom(Statement &q)
{
    TemporalLandmark l;
    l.id = q.text(0);
    l.eventId = q.text(1);
    l.timestampUs = q.int64(2);
    l.role = q.text(3);
    l.label = q.optText(4);
    // The column is bound as 64 bits, but the writers take it from a 32-bit sort order, so
    // narrowing gives back the same number.
    l.sortOrder = int32_t(q.int64(5));
    l.provenance = semanticProvenanceFrom(q.text(6));
    l.createdAt = q.text(7);
    l.updatedAt = q.text(8);
    l.revision = q.int64(9);
    return l;
}

// Runs a query whose only parameter is `key` and converts its first row; later rows are ignored,
// so the callers look up by id. `row` is called while the statement still stands on that row, so
// it must copy out what it needs: the statement ends with this function.
template<class T, class Row> std::optional<T> oneRow(Library &lib, const std::string &sql, const std::string &key, Row row)
{
    auto q = lib.db().prepare(sql.c_str());
    q.bind(1, key);
    if (!q.step())
        return std::nullopt;
    return row(q);
}

// The stored event whatever the folder protection (callers check its asset).
std::optional<TemporalEvent> eventRow(Library &lib, const std::string &eventId)
{
    static const std::string sql = std::string("SELECT ") + kEventColumns + " FROM temporal_events WHERE id = ?1";
    return oneRow<TemporalEvent>(lib, sql, eventId, eventFrom);
}

// Like eventRow, this does not look at visibility. The functions that change a landmark pass its
// event through writableEvent before they write.
std::optional<TemporalLandmark> landmarkRow(Library &lib, const std::string &landmarkId)
{
    static const std::string sql = std::string("SELECT ") + kLandmarkColumns + " FROM temporal_landmarks WHERE id = ?1";
    return oneRow<TemporalLandmark>(lib, sql, landmarkId, landmarkFrom);
}

std::vector<TemporalLandmark> landmarksOf(Library &lib, const std::string &eventId)
{
    // The sort order decides first, so a landmark at 900 with order 0 comes before one at 100 with
    // order 1; time and then rowid settle ties. listTemporalEventAggregates sorts the landmarks
    // within an event the same way, and the two should stay alike.
    static const std::string sql = std::string("SELECT ") + kLandmarkColumns +
                                   " FROM temporal_landmarks WHERE event_id = ?1 ORDER BY sort_order, timestamp_us, rowid";
    return semanticRows<TemporalLandmark>(lib, sql, eventId, landmarkFrom);
}

// A visible event, or the failure a write to it answers: unknown, or its asset hidden.
TemporalEvent writableEvent(Library &lib, const std::string &eventId)
{
    // The event must be loaded first because visibility belongs to its asset. Callers that need
    // only the check drop the returned event.
    auto event = eventRow(lib, eventId);
    if (!event)
        throw Failure("Temporal event not found: " + eventId);
    requireVisibleAsset(lib, event->assetId);
    return *event;
}

// Opens no transaction of its own and checks neither event nor visibility: both callers have done
// that in theirs. `assetId` must be the event's own asset, because scopeAssetId later trusts this
// column without going through the event.
std::string insertLandmark(Library &lib, const std::string &eventId, const std::string &assetId,
                           const NewTemporalLandmarkValue &value)
{
    // Checked here rather than in the callers, so a landmark in a new bundle and one added alone
    // obey the same limits.
    checkTimestamp(value.timestampUs);
    checkSortOrder(value.sortOrder);
    const std::string id = uuidV4();
    // One reading of the clock, bound once and used for both time columns, so a new landmark has
    // equal creation and update times. The revision is not listed and takes the column's default.
    const std::string now = nowIso();
    lib.db()
        .prepare("INSERT INTO temporal_landmarks (id, event_id, asset_id, timestamp_us, role, label, sort_order, provenance, "
                 "created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?9)")
        .bind(1, id)
        .bind(2, eventId)
        .bind(3, assetId)
        .bind(4, value.timestampUs)
        .bind(5, value.role)
        .bind(6, value.label)
        .bind(7, int64_t(value.sortOrder))
        .bind(8, semanticProvenanceText(value.provenance))
        .bind(9, now)
        .run();
    return id;
}

// Which stored record a scope names, and the asset that record belongs to (absent: no record).
std::optional<std::string> scopeAssetId(Library &lib, const SemanticScopeRef &scope)
{
    // Picks the table at compile time from the scope's alternative. The last branch serves
    // landmarks, so a new alternative without a `landmarkId` fails to compile here instead of
    // querying the wrong table.
    return std::visit(
        [&](const auto &s) -> std::optional<std::string> {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, SemanticScopeRef_SpatialSelection>)
                return oneRow<std::string>(lib, "SELECT asset_id FROM spatial_selections WHERE id = ?1", s.selectionId,
                                           [](Statement &q) { return q.text(0); });
            else if constexpr (std::is_same_v<S, SemanticScopeRef_TemporalSelection>)
                return oneRow<std::string>(lib, "SELECT asset_id FROM temporal_selections WHERE id = ?1", s.selectionId,
                                           [](Statement &q) { return q.text(0); });
            else if constexpr (std::is_same_v<S, SemanticScopeRef_TemporalEvent>)
                return oneRow<std::string>(lib, "SELECT asset_id FROM temporal_events WHERE id = ?1", s.eventId,
                                           [](Statement &q) { return q.text(0); });
            else
                return oneRow<std::string>(lib, "SELECT asset_id FROM temporal_landmarks WHERE id = ?1", s.landmarkId,
                                           [](Statement &q) { return q.text(0); });
        },
        scope.value);
}

// The last branch covers both the spatial and the temporal selection, which name their id alike.
// The id alone does not tell them apart, so it is stored and searched together with the scope's
// kind.
std::string scopeId(const SemanticScopeRef &scope)
{
    return std::visit(
        [](const auto &s) -> std::string {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, SemanticScopeRef_TemporalEvent>)
                return s.eventId;
            else if constexpr (std::is_same_v<S, SemanticScopeRef_TemporalLandmark>)
                return s.landmarkId;
            else
                return s.selectionId;
        },
        scope.value);
}

// Turns a stored kind back into a scope. The writers store `scope.value.index()`, so these numbers
// must follow the order of the variant's alternatives; reordering them would make stored
// assignments point at another sort of record. The default takes 3 and also any number outside 0
// to 2.
SemanticScopeRef scopeFrom(int64_t kind, const std::string &id)
{
    switch (kind) {
    case 0:
        return {SemanticScopeRef_SpatialSelection{id}};
    case 1:
        return {SemanticScopeRef_TemporalSelection{id}};
    case 2:
        return {SemanticScopeRef_TemporalEvent{id}};
    default:
        return {SemanticScopeRef_TemporalLandmark{id}};
    }
}

// Read by position in assignmentFrom; scope_kind and scope_id sit side by side there because only
// the pair makes a scope.
constexpr const char *kAssignmentColumns = "id, asset_id, tag_id, scope_kind, scope_id, extra_value, authority, provenance, "
                                           "secondary_provenance, created_at, updated_at";

ScopedTagAssignment assignmentFrom(Statement &q)
{
    ScopedTagAssignment a;
    a.id = q.text(0);
    a.assetId = q.text(1);
    a.tagId = q.text(2);
    a.scope = scopeFrom(q.int64(3), q.text(4));
    a.extraValue = q.int64(5);
    a.authority = SemanticAuthority(q.int64(6));
    a.provenance = semanticProvenanceFrom(q.text(7));
    a.secondaryProvenance = semanticProvenanceFrom(q.text(8));
    a.createdAt = q.text(9);
    a.updatedAt = q.text(10);
    return a;
}

// Read by position in signalFrom, where the label and both extra columns may be null.
constexpr const char *kSignalColumns =
    "id, asset_id, kind, label, extra1, extra2, provenance, created_at, updated_at, revision";

TemporalSignal signalFrom(Statement &q)
{
    TemporalSignal s;
    s.id = q.text(0);
    s.assetId = q.text(1);
    s.kind = q.text(2);
    s.label = q.optText(3);
    s.extra1 = q.optInt64(4);
    s.extra2 = q.optInt64(5);
    s.provenance = semanticProvenanceFrom(q.text(6));
    s.createdAt = q.text(7);
    s.updatedAt = q.text(8);
    s.revision = q.int64(9);
    return s;
}

} // namespace

// Uses two queries however many events there are, instead of one landmark query per event, and
// joins them in memory by event id.
std::vector<TemporalEventAggregate> listTemporalEventAggregates(Library &lib, const std::string &assetId)
{
    // Events and landmarks from one committed state.
    ReadScope read(lib.db());
    if (!semanticAssetVisible(lib, assetId))
        return {};
    // Events that start together come shorter first: 0 to 100, 0 to 50 and 20 to 30 are listed as
    // 0 to 50, 0 to 100, 20 to 30.
    static const std::string eventsSql = std::string("SELECT ") + kEventColumns +
                                         " FROM temporal_events WHERE asset_id = ?1 ORDER BY start_us, end_us, rowid";
    std::vector<TemporalEventAggregate> out;
    // Maps an event's id to its place in `out`. A place stays right while `out` grows, whereas a
    // pointer could dangle after the vector reallocates.
    std::unordered_map<std::string, size_t> byId;
    for (auto &event : semanticRows<TemporalEvent>(lib, eventsSql, assetId, eventFrom)) {
        // Must run before the next line: it reads the id before the event is moved away, and the
        // size before the push is the index the event will get.
        byId.emplace(event.id, out.size());
        out.push_back({std::move(event), {}});
    }
    if (out.empty())
        return out;
    // One walk of the asset's landmarks in event order, each dealt to its event.
    static const std::string landmarksSql =
        std::string("SELECT ") + kLandmarkColumns +
        " FROM temporal_landmarks WHERE event_id IN (SELECT id FROM temporal_events WHERE asset_id = ?1)"
        " ORDER BY event_id, sort_order, timestamp_us, rowid";
    // Sorting by event id only groups the rows; within an event they arrive in display order, and
    // push_back keeps it.
    for (auto &landmark : semanticRows<TemporalLandmark>(lib, landmarksSql, assetId, landmarkFrom)) {
        const auto at = byId.find(landmark.eventId);
        if (at != byId.end())
            out[at->second].landmarks.push_back(std::move(landmark));
    }
    return out;
}

// Unknown and hidden events both give nullopt, so a caller cannot tell them apart. The read scope
// keeps the event and its landmarks from being read on either side of another write.
std::optional<TemporalEventAggregate> findTemporalEventAggregate(Library &lib, const std::string &eventId)
{
    ReadScope read(lib.db());
    auto event = eventRow(lib, eventId);
    if (!event || !semanticAssetVisible(lib, event->assetId))
        return std::nullopt;
    return TemporalEventAggregate{*event, landmarksOf(lib, eventId)};
}

// Writes an event and its landmarks in one transaction. The extent and kind are checked before it
// opens; the landmarks are checked one by one as they are inserted.
TemporalEventAggregate createTemporalEventBundle(Library &lib, const NewTemporalEventBundle &bundle)
{
    const NewTemporalEvent &e = bundle.event;
    const Bounds bounds = checkedBounds(e.extent);
    checkKind(e.kind);
    // Made outside the transaction because the read at the end needs it too.
    const std::string id = uuidV4();
    lib.db().transaction([&] {
        requireVisibleAsset(lib, e.assetId);
        const std::string now = nowIso();
        // The preferred landmark is not set here: landmark ids are only made during the inserts
        // below, so a caller picks one afterwards with setPreferredSyncLandmark.
        lib.db()
            .prepare("INSERT INTO temporal_events (id, asset_id, extent_kind, start_us, end_us, kind, label, parent_event_id, "
                     "confidence, authority, provenance, created_at, updated_at) "
                     "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?12)")
            .bind(1, id)
            .bind(2, e.assetId)
            .bind(3, bounds.kind)
            .bind(4, bounds.start)
            .bind(5, bounds.end)
            .bind(6, e.kind)
            .bind(7, e.label)
            .bind(8, e.parentEventId)
            .bind(9, e.confidence)
            .bind(10, int64_t(e.authority))
            .bind(11, semanticProvenanceText(e.provenance))
            .bind(12, now)
            .run();
        // The event's row goes in first, so that the landmarks refer to one that exists.
        for (const auto &landmark : bundle.landmarks)
            insertLandmark(lib, id, e.assetId, landmark);
    });
    // Read back instead of assembled from the input, so the result carries values the database
    // filled in, such as the revision, and has its landmarks in listing order.
    return *findTemporalEventAggregate(lib, id);
}

// Replaces the listed fields as a whole rather than merging, so a caller must pass the label and
// confidence it wants to keep. The asset, parent event, preferred landmark and creation time stay
// as they are, and the revision goes up by one.
TemporalEvent updateTemporalEvent(Library &lib, const TemporalEventUpdate &u)
{
    const Bounds bounds = checkedBounds(u.extent);
    checkKind(u.kind);
    lib.db().transaction([&] {
        writableEvent(lib, u.id);
        lib.db()
            .prepare("UPDATE temporal_events SET extent_kind = ?1, start_us = ?2, end_us = ?3, kind = ?4, label = ?5, "
                     "confidence = ?6, authority = ?7, provenance = ?8, updated_at = ?9, revision = revision + 1 WHERE id = ?10")
            .bind(1, bounds.kind)
            .bind(2, bounds.start)
            .bind(3, bounds.end)
            .bind(4, u.kind)
            .bind(5, u.label)
            .bind(6, u.confidence)
            .bind(7, int64_t(u.authority))
            .bind(8, semanticProvenanceText(u.provenance))
            .bind(9, nowIso())
            .bind(10, u.id)
            .run();
    });
    return *eventRow(lib, u.id);
}

// An unknown event gives false, but an event on a hidden asset throws.
bool deleteTemporalEvent(Library &lib, const std::string &eventId)
{
    bool deleted = false;
    lib.db().transaction([&] {
        const auto event = eventRow(lib, eventId);
        // Leaves only the lambda; `deleted` is still false, which is the answer.
        if (!event)
            return;
        requireVisibleAsset(lib, event->assetId);
        lib.db().prepare("DELETE FROM temporal_events WHERE id = ?1").bind(1, eventId).run();
        // Has to follow the DELETE directly, since the count belongs to the latest statement that
        // changed rows.
        deleted = lib.db().changes() > 0;
    });
    return deleted;
}

TemporalLandmark addTemporalLandmark(Library &lib, const NewTemporalLandmark &l)
{
    std::string id;
    lib.db().transaction([&] {
        // The new landmark's asset comes from the stored event, not from the caller, which keeps
        // the two rows' asset ids in agreement.
        const TemporalEvent event = writableEvent(lib, l.eventId);
        id = insertLandmark(lib, l.eventId, event.assetId,
                            NewTemporalLandmarkValue{l.timestampUs, l.role, l.label, l.sortOrder, l.provenance});
    });
    return *landmarkRow(lib, id);
}

// The landmark stays with its event and asset; only its own revision rises, not the event's.
TemporalLandmark updateTemporalLandmark(Library &lib, const TemporalLandmarkUpdate &u)
{
    checkTimestamp(u.timestampUs);
    checkSortOrder(u.sortOrder);
    lib.db().transaction([&] {
        const auto landmark = landmarkRow(lib, u.id);
        if (!landmark)
            throw Failure("Temporal landmark not found: " + u.id);
        // A landmark is judged by its event's asset, so the event is loaded for the visibility
        // check even though its row is not changed.
        writableEvent(lib, landmark->eventId);
        lib.db()
            .prepare("UPDATE temporal_landmarks SET timestamp_us = ?1, role = ?2, label = ?3, sort_order = ?4, provenance = ?5, "
                     "updated_at = ?6, revision = revision + 1 WHERE id = ?7")
            .bind(1, u.timestampUs)
            .bind(2, u.role)
            .bind(3, u.label)
            .bind(4, int64_t(u.sortOrder))
            .bind(5, semanticProvenanceText(u.provenance))
            .bind(6, nowIso())
            .bind(7, u.id)
            .run();
    });
    return *landmarkRow(lib, u.id);
}

// Follows deleteTemporalEvent: false for an unknown landmark, a failure for one on a hidden asset.
bool deleteTemporalLandmark(Library &lib, const std::string &landmarkId)
{
    bool deleted = false;
    lib.db().transaction([&] {
        const auto landmark = landmarkRow(lib, landmarkId);
        if (!landmark)
            return;
        writableEvent(lib, landmark->eventId);
        lib.db().prepare("DELETE FROM temporal_landmarks WHERE id = ?1").bind(1, landmarkId).run();
        deleted = lib.db().changes() > 0;
    });
    return deleted;
}

// Passing nullopt clears the choice. The preference lives in the event's row, so the event's
// revision and update time change and the landmark's do not.
TemporalEvent setPreferredSyncLandmark(Library &lib, const std::string &eventId, const std::optional<std::string> &landmarkId)
{
    lib.db().transaction([&] {
        writableEvent(lib, eventId);
        if (landmarkId) {
            // Existing is not enough: a landmark of event B offered for event A is refused, or A
            // would be synchronised by a time from another event.
            const auto landmark = landmarkRow(lib, *landmarkId);
            if (!landmark || landmark->eventId != eventId)
                throw Failure("Landmark " + *landmarkId + " is not a landmark of event " + eventId);
        }
        lib.db()
            .prepare("UPDATE temporal_events SET preferred_landmark_id = ?1, updated_at = ?2, revision = revision + 1 "
                     "WHERE id = ?3")
            .bind(1, landmarkId)
            .bind(2, nowIso())
            .bind(3, eventId)
            .run();
    });
    return *eventRow(lib, eventId);
}

std::vector<TemporalSignal> listTemporalSignals(Library &lib, const std::string &assetId)
{
    if (!semanticAssetVisible(lib, assetId))
        return {};
    static const std::string sql =
        std::string("SELECT ") + kSignalColumns + " FROM temporal_signals WHERE asset_id = ?1 ORDER BY rowid";
    return semanticRows<TemporalSignal>(lib, sql, assetId, signalFrom);
}

// Returns at most `maxSamples` samples between the two times, both included, in time order. It
// counts the matching rows first, then walks them once and keeps those at evenly spaced row
// numbers; the spacing is by row, not by time, so dense stretches keep more samples.
std::vector<TemporalSignalSample> listTemporalSignalSamples(Library &lib, const std::string &signalId, int64_t startUs,
                                                            int64_t endUs, uint32_t maxSamples)
{
    // The count and the rows it thins from one committed state.
    ReadScope read(lib.db());
    const auto assetId = oneRow<std::string>(lib, "SELECT asset_id FROM temporal_signals WHERE id = ?1", signalId,
                                             [](Statement &q) { return q.text(0); });
    // Also guards the arithmetic below: with zero samples allowed, `m` would be 0 and `m - 1`
    // would wrap around to a huge unsigned number.
    if (!assetId || !semanticAssetVisible(lib, *assetId) || maxSamples == 0 || endUs < startUs)
        return {};
    // The condition must match that of the row query below, because `n` decides which row numbers
    // are picked there.
    auto count = lib.db().prepare(
        "SELECT count(*) FROM temporal_signal_samples WHERE signal_id = ?1 AND time_us BETWEEN ?2 AND ?3");
    count.bind(1, signalId).bind(2, startUs).bind(3, endUs);
    count.step();
    const uint64_t n = uint64_t(count.int64(0));
    count.reset();
    if (n == 0)
        return {};
    auto q = lib.db().prepare("SELECT time_us, value FROM temporal_signal_samples WHERE signal_id = ?1 "
                              "AND time_us BETWEEN ?2 AND ?3 ORDER BY time_us");
    q.bind(1, signalId).bind(2, startUs).bind(3, endUs);
    std::vector<TemporalSignalSample> out;
    out.reserve(size_t(std::min<uint64_t>(n, maxSamples)));
    // Sample k of the kept ones is row round(k (n - 1) / (m - 1)): evenly over the rows, the
    // first and the last among them. A single kept sample is the first.
    const uint64_t m = std::min<uint64_t>(n, maxSamples);
    // The number of samples kept so far, and so the index of the next one to keep.
    uint64_t k = 0;
    auto nextRow = [&]() -> uint64_t {
        // Nothing to thin: sample k is row k.
        if (m == n)
            return k;
        // Avoids dividing by zero in the formula below.
        if (m == 1)
            return 0;
        // Integer rounding to the nearest row, halves upward, by doubling both sides and adding
        // half the divisor. With n = 6 and m = 3 the rows are 0, (10 + 2) / 4 = 3 and (20 + 2) / 4
        // = 5. Here m < n, so the step is over one row and the results strictly increase, which
        // lets a single forward walk meet each of them.
        return (k * (n - 1) * 2 + (m - 1)) / ((m - 1) * 2);
    };
    uint64_t want = nextRow();
    // Testing k first stops the walk once the last wanted sample is kept, without stepping through
    // the remaining rows.
    for (uint64_t row = 0; k < m && q.step(); ++row) {
        if (row != want)
            continue;
        out.push_back(TemporalSignalSample{signalId, q.int64(0), q.real(1)});
        ++k;
        // After the last sample this value has no use, as the loop ends on k == m.
        want = nextRow();
    }
    return out;
}

// Unlike the event and landmark writers, it stores the id, revision and times the signal already
// carries, so an existing record keeps its identity and history. Only an empty time is replaced by
// the present one.
void insertTemporalSignal(Library &lib, const TemporalSignal &s)
{
    lib.db().transaction([&] {
        lib.db()
            .prepare("INSERT INTO temporal_signals (id, asset_id, kind, label, extra1, extra2, provenance, created_at, "
                     "updated_at, revision) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)")
            .bind(1, s.id)
            .bind(2, s.assetId)
            .bind(3, s.kind)
            .bind(4, s.label)
            .bind(5, s.extra1)
            .bind(6, s.extra2)
            .bind(7, semanticProvenanceText(s.provenance))
            .bind(8, s.createdAt.empty() ? nowIso() : s.createdAt)
            .bind(9, s.updatedAt.empty() ? nowIso() : s.updatedAt)
            .bind(10, s.revision)
            .run();
    });
}

// One transaction covers the batch, and one prepared statement is bound again for each sample,
// which spares a commit and a parse per row. An empty list writes nothing.
void insertTemporalSignalSamples(Library &lib, const std::string &signalId, const std::vector<TemporalSignalSample> &samples)
{
    lib.db().transaction([&] {
        auto q = lib.db().prepare("INSERT INTO temporal_signal_samples (signal_id, time_us, value) VALUES (?1, ?2, ?3)");
        for (const auto &sample : samples) {
            // Rows go under the `signalId` argument; the id inside each sample is not consulted.
            q.bind(1, signalId).bind(2, sample.timeUs).bind(3, sample.value);
            q.run();
        }
    });
}

// Assigning the same tag to the same scope twice gives back the first assignment unchanged: the
// second call's authority and provenance are not written.
ScopedTagAssignment createScopedTagAssignment(Library &lib, const NewScopedTagAssignment &a)
{
    const int64_t kind = int64_t(a.scope.value.index());
    const std::string id = scopeId(a.scope);
    static const std::string existingSql = std::string("SELECT ") + kAssignmentColumns +
                                           " FROM scoped_tag_assignments WHERE scope_kind = ?1 AND scope_id = ?2 AND tag_id = ?3";
    // Filled inside the lambda on both ways it can return normally, the existing row and the new
    // one; other ways out throw, so the dereference at the end has a value.
    std::optional<ScopedTagAssignment> result;
    lib.db().transaction([&] {
        requireVisibleAsset(lib, a.assetId);
        // Ties the scope to the asset whose visibility was just checked. Without it, a caller
        // could name a visible asset and tag a record on a hidden one; listScopedTagAssignments
        // relies on this agreement as well.
        const auto owner = scopeAssetId(lib, a.scope);
        if (!owner || *owner != a.assetId)
            throw Failure("The scope " + id + " is not on asset " + a.assetId);
        {
            auto q = lib.db().prepare("SELECT 1 FROM tags WHERE id = ?1");
            q.bind(1, a.tagId);
            if (!q.step())
                throw Failure("Tag not found: " + a.tagId);
        }
        {
            auto q = lib.db().prepare(existingSql.c_str());
            q.bind(1, kind).bind(2, id).bind(3, a.tagId);
            if (q.step()) {
                result = assignmentFrom(q);
                // Returns from the lambda, not the function, so the insert is skipped and the
                // found row is returned below.
                return;
            }
        }
        const std::string now = nowIso();
        const std::string newId = uuidV4();
        // Both provenance columns start with the same text. extra_value is not listed, so it takes
        // the column's default, and the row is read again below to pick that up.
        lib.db()
            .prepare("INSERT INTO scoped_tag_assignments (id, asset_id, tag_id, scope_kind, scope_id, authority, provenance, "
                     "secondary_provenance, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?9)")
            .bind(1, newId)
            .bind(2, a.assetId)
            .bind(3, a.tagId)
            .bind(4, kind)
            .bind(5, id)
            .bind(6, int64_t(a.authority))
            .bind(7, semanticProvenanceText(a.provenance))
            .bind(8, semanticProvenanceText(a.provenance))
            .bind(9, now)
            .run();
        auto q = lib.db().prepare(existingSql.c_str());
        q.bind(1, kind).bind(2, id).bind(3, a.tagId);
        q.step();
        result = assignmentFrom(q);
    });
    return *result;
}

// Works from the asset id kept in the assignment's own row, so it does not need the scoped record
// to be found. False means there was no such assignment.
bool deleteScopedTagAssignment(Library &lib, const std::string &assignmentId)
{
    bool deleted = false;
    lib.db().transaction([&] {
        const auto assetId = oneRow<std::string>(lib, "SELECT asset_id FROM scoped_tag_assignments WHERE id = ?1",
                                                 assignmentId, [](Statement &q) { return q.text(0); });
        if (!assetId)
            return;
        requireVisibleAsset(lib, *assetId);
        lib.db().prepare("DELETE FROM scoped_tag_assignments WHERE id = ?1").bind(1, assignmentId).run();
        deleted = lib.db().changes() > 0;
    });
    return deleted;
}

// The kind and id are matched together, in the form createScopedTagAssignment wrote them. A scope
// without assignments gives an empty list, as does one on a hidden asset.
std::vector<ScopedTagAssignment> listScopedTagAssignments(Library &lib, const SemanticScopeRef &scope)
{
    static const std::string sql = std::string("SELECT ") + kAssignmentColumns +
                                   " FROM scoped_tag_assignments WHERE scope_kind = ?1 AND scope_id = ?2 ORDER BY rowid";
    auto q = lib.db().prepare(sql.c_str());
    q.bind(1, int64_t(scope.value.index())).bind(2, scopeId(scope));
    std::vector<ScopedTagAssignment> out;
    while (q.step())
        out.push_back(assignmentFrom(q));
    q.reset();
    // Checking the first row is enough for the whole list: a scope belongs to one asset, and
    // creation refuses an assignment whose asset differs from it.
    if (!out.empty() && !semanticAssetVisible(lib, out.front().assetId))
        return {};
    return out;
}

} // namespace qe
