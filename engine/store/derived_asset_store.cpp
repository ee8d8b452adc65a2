/*
 * Keeps the selections made on assets, shapes on pictures and time ranges in media, and the
 * derived assets cut from them. A derived asset is an asset row without a file of its own, plus a
 * backing row that names its source, its selection and a signature of revision, shape and source
 * content. Creating or changing a region checks the input and writes the rows in one transaction;
 * its PNG is cut into the cache folder after that. The signature joins the two halves: a picture
 * is recorded as available if the row still carries the signature it was cut for.
 */
#include "store/derived_asset_store.h"

#include "core/failure.h"
#include "core/log.h"
#include "crypto/qrx.h"
#include "media/codec_functions.h"
#include "core/util.h"
#include "store/asset_edit.h"
#include "store/asset_store.h"
#include "store/folder_store.h"
#include "store/virtual_assets.h"

#include <system_error>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

namespace qe {

namespace {

using nlohmann::json;

// An unset value is written as JSON null, so its key stays in the text; optionalTextOf reads that
// null back as nullopt.
json optionalText(const std::optional<std::string> &v)
{
    return v ? json(*v) : json(nullptr);
}

// A missing key, a null and a value of another type all read as nullopt instead of throwing. The
// key is looked up with contains first because operator[] on a const json must not be given an
// absent key.
std::optional<std::string> optionalTextOf(const json &j, const char *key)
{
    if (!j.contains(key) || !j[key].is_string())
        return std::nullopt;
    return j[key].get<std::string>();
}

// The single key names the shape and the numbers follow in a fixed order, which geometryFrom
// relies on: a rectangle at 0.25, 0.5 of size 0.5 by 0.25 becomes
// {"rectangle":[0.25,0.5,0.5,0.25]}. The same text is also hashed into a region's signature, so a
// change of format changes the signatures made from then on.
std::string geometryText(const SpatialSelectionGeometry &geometry)
{
    return std::visit(
        [](const auto &g) -> std::string {
            using G = std::decay_t<decltype(g)>;
            if constexpr (std::is_same_v<G, SpatialSelectionGeometry_Rectangle>)
                return json{{"rectangle", {g.x, g.y, g.width, g.height}}}.dump();
            else if constexpr (std::is_same_v<G, SpatialSelectionGeometry_Polygon>) {
                // Made an array from the start, so that a polygon without points is written as []
                // and not as null.
                json points = json::array();
                for (const auto &p : g.points)
                    points.push_back({p.x, p.y});
                return json{{"polygon", points}}.dump();
            } else
                return json{{"point", {g.x, g.y}}}.dump();
        },
        geometry.value);
}

// Reads what geometryText wrote. Text that is not JSON, a list that is too short and a text with
// none of the three keys all throw a JSON exception; there is no default shape.
SpatialSelectionGeometry geometryFrom(const std::string &text)
{
    const json j = json::parse(text);
    if (j.contains("rectangle")) {
        const auto &r = j["rectangle"];
        return {SpatialSelectionGeometry_Rectangle{r.at(0).get<double>(), r.at(1).get<double>(), r.at(2).get<double>(),
                                                   r.at(3).get<double>()}};
    }
    if (j.contains("polygon")) {
        SpatialSelectionGeometry_Polygon polygon;
        for (const auto &p : j["polygon"])
            polygon.points.push_back(SpatialPoint{p.at(0).get<double>(), p.at(1).get<double>()});
        return {polygon};
    }
    const auto &p = j.at("point");
    return {SpatialSelectionGeometry_Point{p.at(0).get<double>(), p.at(1).get<double>()}};
}

} // namespace

// The json type keeps its keys sorted, and unset fields are written as null, so equal provenances
// give equal texts. That is what lets semanticProvenanceFrom recognise a repeated value by
// comparing text.
std::string semanticProvenanceText(const SemanticProvenance &p)
{
    return json{{"origin", int(p.origin)},           {"provider", optionalText(p.provider)},
                {"capability", optionalText(p.capability)}, {"extra1", optionalText(p.extra1)},
                {"extra2", optionalText(p.extra2)},  {"extra3", optionalText(p.extra3)}}
        .dump();
}

// A text without "origin" reads as origin 0, and other missing keys as unset. The remembered pair
// belongs to the thread, so no lock is needed.
SemanticProvenance semanticProvenanceFrom(const std::string &text)
{
    // The rows of one listing mostly carry the same provenance: read a text once per run of it.
    thread_local std::string lastText;
    thread_local SemanticProvenance lastValue;
    // An empty lastText means nothing has been remembered yet. Without that test an empty text
    // would match it and return a default value; this way it reaches the parser, which throws.
    if (!lastText.empty() && text == lastText)
        return lastValue;
    const json j = json::parse(text);
    SemanticProvenance p;
    p.origin = SemanticProvenanceOrigin(j.value("origin", 0));
    p.provider = optionalTextOf(j, "provider");
    p.capability = optionalTextOf(j, "capability");
    p.extra1 = optionalTextOf(j, "extra1");
    p.extra2 = optionalTextOf(j, "extra2");
    p.extra3 = optionalTextOf(j, "extra3");
    // Remembered only once the whole text has been read, so a text that fails to parse leaves the
    // former pair in use.
    lastText = text;
    lastValue = p;
    return p;
}

// The list functions answer an asset that fails either test with an empty list, while
// deleteSpatialSelection throws for it.
bool semanticAssetVisible(Library &lib, const std::string &assetId)
{
    return assetExists(lib, assetId) && assetVisible(lib, assetId);
}

namespace {

// A record of an asset in a locked folder is answered as absent, like the asset itself.
bool visibleAsset(Library &lib, const std::string &assetId)
{
    return assetVisible(lib, assetId);
}

// backingFrom reads these columns by position, so the order here and the indexes there change
// together. listDerivedAssetBackings also depends on the separator being a comma and one space.
// The source_content_hash column is left out because DerivedAssetBacking has no field for it;
// reconcileDerivedAssetBacking reads it by itself.
constexpr const char *kBackingColumns =
    "asset_id, kind, source_asset_id, selection_kind, selection_id, detail, extra_value1, extra_value2, signature, "
    "availability, materialization, created_at, updated_at";

// Expects a statement standing on a row with the columns of kBackingColumns. The enums are stored
// as their numbers and cast back without a range check, so renumbering an enum changes the meaning
// of existing rows.
DerivedAssetBacking backingFrom(Statement &q)
{
    DerivedAssetBacking b;
    b.id = q.text(0);
    b.kind = DerivedAssetBackingKind(q.int64(1));
    b.sourceAssetId = q.text(2);
    // Kind 0 is a spatial selection and everything else a temporal one, matching the 0 and 1 that
    // insertDerivedAssetBacking writes.
    if (q.int64(3) == 0)
        b.selection = {DerivedSelectionReference_Spatial{q.text(4)}};
    else
        b.selection = {DerivedSelectionReference_Temporal{q.text(4)}};
    b.detail = q.optText(5);
    b.extraValue1 = q.int64(6);
    b.extraValue2 = q.int64(7);
    b.signature = q.text(8);
    b.availability = DerivedAssetAvailabilityState(q.int64(9));
    b.materialization = DerivedAssetMaterializationState(q.int64(10));
    b.createdAt = q.text(11);
    b.updatedAt = q.text(12);
    return b;
}

// Looks at the backing table alone, with no question of whether the asset is visible.
// findDerivedAssetBacking adds that question for callers outside; the rendering code needs the
// answer without it.
std::optional<DerivedAssetBacking> readBacking(Library &lib, const std::string &derivedAssetId)
{
    static const std::string sql = std::string("SELECT ") + kBackingColumns + " FROM derived_asset_backings WHERE asset_id = ?1";
    auto q = lib.db().prepare(sql.c_str());
    q.bind(1, derivedAssetId);
    if (!q.step())
        return std::nullopt;
    return backingFrom(q);
}

} // namespace

// The shape is stored as given: checking and clamping are done by the caller, as createNamedRegion
// does. Empty timestamps are filled with the current time. createNamedRegion calls this inside its
// own transaction, so the one opened here has to work nested.
void insertSpatialSelection(Library &lib, const SpatialSelection &s)
{
    lib.db().transaction([&] {
        lib.db()
            .prepare("INSERT INTO spatial_selections (id, asset_id, geometry, authority, provenance, created_at, updated_at, "
                     "revision) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)")
            .bind(1, s.id)
            .bind(2, s.assetId)
            .bind(3, geometryText(s.geometry))
            .bind(4, int64_t(s.authority))
            .bind(5, semanticProvenanceText(s.provenance))
            .bind(6, s.createdAt.empty() ? nowIso() : s.createdAt)
            .bind(7, s.updatedAt.empty() ? nowIso() : s.updatedAt)
            .bind(8, s.revision)
            .run();
    });
}

// Stores the range in microseconds as given, without checking that the end follows the start.
// Empty timestamps become the current time, as for spatial selections.
void insertTemporalSelection(Library &lib, const TemporalSelection &s)
{
    lib.db().transaction([&] {
        lib.db()
            .prepare("INSERT INTO temporal_selections (id, asset_id, start_us, end_us, created_at, updated_at, revision) "
                     "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)")
            .bind(1, s.id)
            .bind(2, s.assetId)
            .bind(3, s.startUs)
            .bind(4, s.endUs)
            .bind(5, s.createdAt.empty() ? nowIso() : s.createdAt)
            .bind(6, s.updatedAt.empty() ? nowIso() : s.updatedAt)
            .bind(7, s.revision)
            .run();
    });
}

// The hash of the source's content is passed separately because the backing struct does not carry
// it. It records what the asset was cut from, and reconcileDerivedAssetBacking later compares it
// with the source's present hash.
void insertDerivedAssetBacking(Library &lib, const DerivedAssetBacking &b, const std::string &sourceContentHash)
{
    // The kind is stored as 0 for spatial and 1 for temporal. The queries that look for regions
    // filter on selection_kind = 0, so these numbers are fixed by the rows already written.
    const bool spatial = std::holds_alternative<DerivedSelectionReference_Spatial>(b.selection.value);
    const std::string selectionId = spatial ? std::get<DerivedSelectionReference_Spatial>(b.selection.value).selectionId
                                            : std::get<DerivedSelectionReference_Temporal>(b.selection.value).selectionId;
    lib.db().transaction([&] {
        lib.db()
            .prepare("INSERT INTO derived_asset_backings (asset_id, kind, source_asset_id, selection_kind, selection_id, "
                     "detail, extra_value1, extra_value2, signature, availability, materialization, source_content_hash, "
                     "created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)")
            .bind(1, b.id)
            .bind(2, int64_t(b.kind))
            .bind(3, b.sourceAssetId)
            .bind(4, int64_t(spatial ? 0 : 1))
            .bind(5, selectionId)
            .bind(6, b.detail)
            .bind(7, b.extraValue1)
            .bind(8, b.extraValue2)
            .bind(9, b.signature)
            .bind(10, int64_t(b.availability))
            .bind(11, int64_t(b.materialization))
            .bind(12, sourceContentHash)
            .bind(13, b.createdAt.empty() ? nowIso() : b.createdAt)
            .bind(14, b.updatedAt.empty() ? nowIso() : b.updatedAt)
            .run();
    });
}

namespace {

// spatialFrom reads these by position; a new column belongs at the end, or the indexes there must
// move with it.
constexpr const char *kSpatialColumns = "id, asset_id, geometry, authority, provenance, created_at, updated_at, revision";
// The order is also that of TemporalSelection's fields, which temporalFrom fills in one
// initializer.
constexpr const char *kTemporalColumns = "id, asset_id, start_us, end_us, created_at, updated_at, revision";

// Throws a JSON exception when the geometry or the provenance of the row cannot be parsed.
SpatialSelection spatialFrom(Statement &q)
{
    SpatialSelection s;
    s.id = q.text(0);
    s.assetId = q.text(1);
    // None of the columns read holds the coordinate space: stored shapes are fractions of the
    // source's width and height, so each row gets this one value.
    s.coordinateSpace = SpatialCoordinateSpace::normalizedSource;
    s.geometry = geometryFrom(q.text(2));
    s.authority = SemanticAuthority(q.int64(3));
    s.provenance = semanticProvenanceFrom(q.text(4));
    s.createdAt = q.text(5);
    s.updatedAt = q.text(6);
    s.revision = q.int64(7);
    return s;
}

// The fields are filled by position, so the struct, kTemporalColumns and the indexes must keep the
// same order. The two integers side by side, start and end, would be swapped without a compile
// error.
TemporalSelection temporalFrom(Statement &q)
{
    return TemporalSelection{q.text(0), q.text(1), q.int64(2), q.int64(3), q.text(4), q.text(5), q.int64(6)};
}

} // namespace

// The row is read first because only it tells which asset the selection is on. A selection on a
// hidden asset is then answered exactly like an unknown id, so the caller cannot tell the two
// apart.
std::optional<SpatialSelection> findSpatialSelection(Library &lib, const std::string &selectionId)
{
    static const std::string sql = std::string("SELECT ") + kSpatialColumns + " FROM spatial_selections WHERE id = ?1";
    auto found = semanticRows<SpatialSelection>(lib, sql, selectionId, spatialFrom);
    if (found.empty() || !visibleAsset(lib, found.front().assetId))
        return std::nullopt;
    return found.front();
}

// Works like findSpatialSelection: a range on a hidden asset counts as not found.
std::optional<TemporalSelection> findTemporalSelection(Library &lib, const std::string &selectionId)
{
    static const std::string sql = std::string("SELECT ") + kTemporalColumns + " FROM temporal_selections WHERE id = ?1";
    auto found = semanticRows<TemporalSelection>(lib, sql, selectionId, temporalFrom);
    if (found.empty() || !visibleAsset(lib, found.front().assetId))
        return std::nullopt;
    return found.front();
}

// The newest selection first: the one just drawn is the one a list shows on top.
std::vector<SpatialSelection> listSpatialSelections(Library &lib, const std::string &assetId)
{
    static const std::string sql =
        std::string("SELECT ") + kSpatialColumns + " FROM spatial_selections WHERE asset_id = ?1 ORDER BY rowid DESC";
    // Asked before the query, so that the selections of a hidden asset are not even read.
    if (!semanticAssetVisible(lib, assetId))
        return {};
    return semanticRows<SpatialSelection>(lib, sql, assetId, spatialFrom);
}

// Newest first by rowid, as for the spatial list.
std::vector<TemporalSelection> listTemporalSelections(Library &lib, const std::string &assetId)
{
    static const std::string sql =
        std::string("SELECT ") + kTemporalColumns + " FROM temporal_selections WHERE asset_id = ?1 ORDER BY rowid DESC";
    if (!semanticAssetVisible(lib, assetId))
        return {};
    return semanticRows<TemporalSelection>(lib, sql, assetId, temporalFrom);
}

std::vector<DerivedAssetBacking> listDerivedAssetBackings(Library &lib, const std::string &sourceAssetId)
{
    // Puts "b." before each name in kBackingColumns, turning "asset_id, kind" into "b.asset_id,
    // b.kind". The join brings in a second table, and a bare name that both tables have would be
    // ambiguous to SQLite. Built once, on the first call.
    static const std::string sql = [] {
        std::string columns;
        for (const char *c = kBackingColumns; *c; ++c) {
            // A name starts at the beginning of the list or after a comma and a space. The order
            // of the tests keeps the reads inside the string: at the first character neither
            // earlier one is read, and at the second the test for a space fails before c[-2] is
            // looked at.
            if (c == kBackingColumns || (c[-1] == ' ' && c[-2] == ','))
                columns += "b.";
            columns += *c;
        }
        // The join drops derived assets marked as deleted. Unlike the selection lists this one
        // runs in order of rowid, oldest first.
        return "SELECT " + columns +
               " FROM derived_asset_backings b JOIN assets a ON a.id = b.asset_id"
               " WHERE b.source_asset_id = ?1 AND a.deleted_at IS NULL ORDER BY b.rowid";
    }();
    if (!semanticAssetVisible(lib, sourceAssetId))
        return {};
    auto all = semanticRows<DerivedAssetBacking>(lib, sql, sourceAssetId, backingFrom);
    // A visible source may have derived assets that sit in a locked folder themselves, so each one
    // is asked about separately.
    std::erase_if(all, [&](const DerivedAssetBacking &b) { return !visibleAsset(lib, b.id); });
    return all;
}

// Returns false for an unknown id and throws when the asset is hidden or the selection still has a
// derived asset. The checks and the delete share a transaction, so no backing can be added between
// them.
bool deleteSpatialSelection(Library &lib, const std::string &selectionId)
{
    bool deleted = false;
    lib.db().transaction([&] {
        std::string assetId;
        {
            auto q = lib.db().prepare("SELECT asset_id FROM spatial_selections WHERE id = ?1");
            q.bind(1, selectionId);
            // Leaves only the lambda: `deleted` is still false and the function returns that.
            if (!q.step())
                return;
            assetId = q.text(0);
        }
        if (!semanticAssetVisible(lib, assetId))
            throw Failure("Asset not found: " + assetId);
        {
            // Asks the backing table without regard to locks or deleted_at, so a backing whose
            // asset is hidden or marked as deleted still holds its selection.
            auto q = lib.db().prepare("SELECT 1 FROM derived_asset_backings WHERE selection_kind = 0 AND selection_id = ?1");
            q.bind(1, selectionId);
            if (q.step())
                throw Failure("Spatial selection " + selectionId + " is still used by a derived asset");
        }
        lib.db().prepare("DELETE FROM spatial_selections WHERE id = ?1").bind(1, selectionId).run();
        deleted = lib.db().changes() > 0;
    });
    return deleted;
}

// nullopt covers three cases: no such asset, a hidden one, and an asset that is not derived.
std::optional<DerivedAssetBacking> findDerivedAssetBacking(Library &lib, const std::string &derivedAssetId)
{
    if (!assetExists(lib, derivedAssetId) || !visibleAsset(lib, derivedAssetId))
        return std::nullopt;
    return readBacking(lib, derivedAssetId);
}

// Works out the availability anew from the source as it is now and returns the backing as stored
// afterwards. A source cut at hash A and now at hash B gives staleSourceChanged; if it returns to
// A, the next call makes the asset available again.
DerivedAssetBacking reconcileDerivedAssetBacking(Library &lib, const std::string &derivedAssetId)
{
    auto &db = lib.db();
    DerivedAssetBacking result;
    db.transaction([&] {
        auto current = findDerivedAssetBacking(lib, derivedAssetId);
        if (!current)
            throw Failure("Not a derived asset: " + derivedAssetId);
        std::string madeFrom;
        {
            auto q = db.prepare("SELECT source_content_hash FROM derived_asset_backings WHERE asset_id = ?1");
            q.bind(1, derivedAssetId);
            if (q.step())
                madeFrom = q.text(0);
        }
        DerivedAssetAvailabilityState state = DerivedAssetAvailabilityState::available;
        const std::optional<Asset> source = findAssetById(lib, current->sourceAssetId);
        if (!source)
            state = DerivedAssetAvailabilityState::sourceMissing;
        else if (source->fileHash != madeFrom)
            state = DerivedAssetAvailabilityState::staleSourceChanged;
        // Written only on a change, so that a call that finds nothing new leaves updated_at alone.
        if (state != current->availability) {
            db.prepare("UPDATE derived_asset_backings SET availability = ?1, updated_at = ?2 WHERE asset_id = ?3")
                .bind(1, int64_t(state))
                .bind(2, nowIso())
                .bind(3, derivedAssetId)
                .run();
        }
        // Read again so the result carries the new state and time. The row was found at the top of
        // this same transaction, so the optional has a value.
        result = *readBacking(lib, derivedAssetId);
    });
    return result;
}

namespace {

// Twice the signed area of the triangle o, a, b. It is zero when the three lie on one line, and
// its sign tells on which side of the line o–a the point b lies: for o (0,0) and a (1,0), b (0,1)
// gives 1 and b (0,-1) gives -1.
double cross(const SpatialPoint &o, const SpatialPoint &a, const SpatialPoint &b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// c on the segment a–b, within the collinearity tolerance the client's editor uses.
bool onSegment(const SpatialPoint &a, const SpatialPoint &b, const SpatialPoint &c)
{
    // The cross product alone would accept a point on the line beyond either end; the comparisons
    // of x and y confine c to the box around the segment.
    return std::abs(cross(a, b, c)) < 1e-12 && std::min(a.x, b.x) <= c.x && c.x <= std::max(a.x, b.x) &&
           std::min(a.y, b.y) <= c.y && c.y <= std::max(a.y, b.y);
}

// Two edges cross when the ends of each lie on opposite sides of the other, which makes both
// products negative. For (0,0)–(1,1) and (0,1)–(1,0) the values are 1, -1, -1 and 1, so they
// cross. An end that just touches the other edge, or edges lying on one line, give zeros, and the
// onSegment tests find those.
bool edgesMeet(const SpatialPoint &p1, const SpatialPoint &p2, const SpatialPoint &p3, const SpatialPoint &p4)
{
    const double d1 = cross(p1, p2, p3), d2 = cross(p1, p2, p4), d3 = cross(p3, p4, p1), d4 = cross(p3, p4, p2);
    if (d1 * d2 < 0 && d3 * d4 < 0)
        return true;
    return onSegment(p1, p2, p3) || onSegment(p1, p2, p4) || onSegment(p3, p4, p1) || onSegment(p3, p4, p2);
}

// Gives the reason for a refusal, or an empty string when the rectangle can be used. The sizes are
// those of the source in pixels; the rectangle is in fractions of them.
std::string rectangleProblem(const SpatialSelectionGeometry_Rectangle &r, double width, double height)
{
    // Must come first: comparisons with NaN are false, so a NaN would pass each test below and be
    // accepted.
    if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.width) || !std::isfinite(r.height))
        return "a rectangle's values must be finite numbers";
    // Adding position and size may come out slightly above 1 through rounding, so the far edges
    // get a tolerance and clampedToImage cuts off the excess before the shape is stored. The near
    // edges get none.
    const double limit = 1 + kRegionEdgeTolerance;
    if (r.x < 0 || r.y < 0 || r.x + r.width > limit || r.y + r.height > limit)
        return "the rectangle lies outside the image";
    // Each side must span a pixel: 0.001 of a 500 pixel width is 0.5 and is refused. This also
    // refuses a zero or negative width or height, which the bounds above let through.
    if (r.width * width < 1 || r.height * height < 1)
        return "the rectangle covers less than one pixel";
    return {};
}

// Same answers as rectangleProblem. The cheap tests run first, and the later ones count on them:
// comparing edges needs distinct points, and the set needs numbers that can be ordered.
std::string polygonProblem(const std::vector<SpatialPoint> &v, double width, double height)
{
    const size_t n = v.size();
    if (n < 3)
        return "a polygon needs at least 3 vertices";
    // Limits the comparison of edge pairs below, whose cost grows with the square of the count:
    // 4096 vertices already make over eight million pairs.
    if (n > 4096)
        return "a polygon may have at most 4096 vertices";
    std::set<std::pair<double, double>> distinct;
    for (const auto &p : v) {
        // No tolerance here, unlike the rectangle's far edges, so an accepted polygon needs no
        // clamping before it is stored.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || p.x < 0 || p.x > 1 || p.y < 0 || p.y > 1)
            return "a vertex lies outside the image";
        distinct.emplace(p.x, p.y);
    }
    // Only exactly equal coordinates count as the same point. Repeating the first vertex to close
    // the shape is refused as well; the last edge is implied.
    if (distinct.size() != n)
        return "two vertices are the same point";
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j) {
            // Neighbouring edges share a vertex and would always be reported as meeting; the last
            // edge and the first are neighbours too. With four vertices that leaves the pairs 0
            // and 2, and 1 and 3; a triangle has none to test.
            if (j == i + 1 || (i == 0 && j == n - 1))
                continue;
            if (edgesMeet(v[i], v[(i + 1) % n], v[j], v[(j + 1) % n]))
                return "the polygon's edges cross";
        }
    // The shoelace sum, twice the polygon's area as a fraction of the image. Its sign depends on
    // the direction of drawing, hence the abs. The triangle (0,0), (1,0), (0,1) sums to 1, which
    // in a 10 by 10 image is 50 pixels.
    double sum = 0;
    for (size_t i = 0; i < n; ++i)
        sum += v[i].x * v[(i + 1) % n].y - v[(i + 1) % n].x * v[i].y;
    if (std::abs(sum) * width * height / 2 < 1)
        return "the polygon covers less than one pixel";
    return {};
}

// A stored shape lies inside [0, 1]: a rectangle that passed the edge tolerance is brought back.
SpatialSelectionGeometry clampedToImage(const SpatialSelectionGeometry &geometry)
{
    if (const auto *r = std::get_if<SpatialSelectionGeometry_Rectangle>(&geometry.value)) {
        const double x = std::clamp(r->x, 0.0, 1.0), y = std::clamp(r->y, 0.0, 1.0);
        // The position is clamped before the size because the room left depends on it: with x at
        // 0.75, a width of 0.2500001 becomes 0.25.
        return {SpatialSelectionGeometry_Rectangle{x, y, std::min(r->width, 1 - x), std::min(r->height, 1 - y)}};
    }
    // Polygons and points are returned as they are. regionCutOf therefore clamps a polygon's
    // vertices itself.
    return geometry;
}

// The region's bounding box in source pixels, at least one on each axis.
std::pair<int32_t, int32_t> regionPixelSize(const SpatialSelectionGeometry &geometry, int32_t width, int32_t height)
{
    // A point or an empty polygon keeps these zeros and ends up as 1 by 1 through the lower limit
    // at the end.
    double w = 0, h = 0;
    if (const auto *r = std::get_if<SpatialSelectionGeometry_Rectangle>(&geometry.value)) {
        w = r->width;
        h = r->height;
    } else if (const auto *p = std::get_if<SpatialSelectionGeometry_Polygon>(&geometry.value); p && !p->points.empty()) {
        // Each minimum starts at the largest coordinate and each maximum at the smallest, so the
        // first vertex replaces all four. This holds for coordinates within [0, 1].
        double minX = 1, maxX = 0, minY = 1, maxY = 0;
        for (const auto &v : p->points) {
            minX = std::min(minX, v.x);
            maxX = std::max(maxX, v.x);
            minY = std::min(minY, v.y);
            maxY = std::max(maxY, v.y);
        }
        w = maxX - minX;
        h = maxY - minY;
    }
    // Rounded to the nearest pixel: a quarter of 1001 pixels is 250.25 and gives 250. A result of
    // 0 is raised to 1.
    return {std::max<int32_t>(1, int32_t(std::lround(w * width))), std::max<int32_t>(1, int32_t(std::lround(h * height)))};
}

// Follows the selection's revision and what it is cut from: the shape or range, and the source's content.
std::string derivedSignature(int64_t revision, const std::string &shape, const std::string &sourceContentHash)
{
    uint64_t h = 1469598103934665603ull;
    for (const std::string *part : {&shape, &sourceContentHash}) {
        for (unsigned char c : *part)
            h = (h ^ c) * 1099511628211ull;
        // An end mark after each part, a byte that UTF-8 text cannot contain. Without it the parts
        // "ab" and "c" would hash like "a" and "bc".
        h = (h ^ 0xff) * 1099511628211ull;
    }
    // Sixteen hex digits and the terminating zero.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    // The revision stands in front, so moving a region away and back gives a new signature though
    // the shape's hash is the same again.
    return "r" + std::to_string(revision) + ":" + hex;
}

std::string trimmed(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    // Text of nothing but blanks has no first character to keep; the substring below is computed
    // only when both ends exist. For "  Face\n" they are 2 and 5, which keeps 4 characters.
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// A shown name only (the row has no file), kept to one path component.
std::string derivedFileName(std::string stem, const std::string &ending)
{
    std::replace(stem.begin(), stem.end(), '/', '_');
    std::replace(stem.begin(), stem.end(), '\\', '_');
    return stem + ending;
}

// Returns the trimmed title, which callers store in place of the one given. A title of blanks
// counts as missing and throws.
std::string requireTitle(const std::string &title)
{
    std::string name = trimmed(title);
    if (name.empty())
        throw Failure("A region needs a name");
    return name;
}

// The source a derived asset is cut from: visible and not derived itself.
Asset requireSource(Library &lib, const std::string &sourceAssetId)
{
    auto source = findAssetById(lib, sourceAssetId);
    if (!source)
        throw Failure("Asset not found: " + sourceAssetId);
    // A derived asset has no file of its own to cut from, so derivation stays one level deep. The
    // backing table decides this, not the asset's type or path.
    if (readBacking(lib, sourceAssetId))
        throw Failure("A derived asset cannot be cut from another derived asset: " + sourceAssetId);
    return *source;
}

// Has to run before requireRegionGeometry and insertRegionAsset, which dereference the source's
// width and height without looking.
void requireImageOfKnownSize(const Asset &source)
{
    if (source.mimeType.rfind("image/", 0) != 0)
        throw Failure("Regions are cut from images only: " + source.id + " is " + source.mimeType);
    if (!source.width || !source.height || *source.width <= 0 || *source.height <= 0)
        throw Failure("The size of image " + source.id + " is not known");
}

void requireRegionGeometry(const SpatialSelectionGeometry &geometry, const Asset &source)
{
    if (const std::string why = regionGeometryProblem(geometry, *source.width, *source.height); !why.empty())
        throw Failure("Invalid region geometry: " + why);
}

// Cuts at the last dot, so "a.tar.gz" gives "a.tar". A leading dot does not start an ending:
// ".notes" stays whole.
std::string stemOf(const std::string &filename)
{
    const auto dot = filename.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? filename : filename.substr(0, dot);
}

// The derived asset's own row and its backing, in the caller's transaction.
std::string insertDerivedAsset(Library &lib, NewAsset row, const Asset &source, const DerivedSelectionReference &selection,
                               const std::string &signature)
{
    // One id serves the asset row, its path, its hash and its backing, so each can be found from
    // the others.
    const std::string id = uuidV4();
    const std::string now = nowIso();
    row.id = id;
    row.filePath = std::string(kVirtualAssetScheme) + "derived/" + id;
    // Not a hash of content, since there is none. Built from the id, it differs between two cuts
    // of the same region.
    row.fileHash = "derived:" + id;
    row.importedAt = now;
    row.modifiedAt = now;
    row.isManaged = true;
    insertAsset(lib, row);
    DerivedAssetBacking backing;
    backing.id = id;
    backing.kind = std::holds_alternative<DerivedSelectionReference_Spatial>(selection.value) ? DerivedAssetBackingKind::spatial
                                                                                            : DerivedAssetBackingKind::temporal;
    backing.sourceAssetId = source.id;
    backing.selection = selection;
    backing.signature = signature;
    // Nothing is rendered into the cache yet: a view draws the region from its source's picture.
    backing.materialization = DerivedAssetMaterializationState::virtualOnly;
    backing.createdAt = now;
    backing.updatedAt = now;
    // The source's hash at this moment is what later decides whether the asset has gone stale.
    insertDerivedAssetBacking(lib, backing, source.fileHash);
    return id;
}

// The asset is a PNG whatever the source's format, because that is what the rendering writes. Its
// size is entered from the bounding box before a picture exists.
std::string insertRegionAsset(Library &lib, const Asset &source, const SpatialSelection &selection, const std::string &name)
{
    NewAsset row;
    row.filename = derivedFileName(name, ".png");
    row.mimeType = "image/png";
    const auto [w, h] = regionPixelSize(selection.geometry, *source.width, *source.height);
    row.width = w;
    row.height = h;
    row.title = name;
    return insertDerivedAsset(lib, row, source, {DerivedSelectionReference_Spatial{selection.id}},
                              derivedSignature(selection.revision, geometryText(selection.geometry), source.fileHash));
}

// An unknown selection, a hidden one and one on another asset get the same message, so an id
// cannot be used to cut from a source it does not belong to.
SpatialSelection requireSelectionOf(Library &lib, const std::string &selectionId, const std::string &sourceAssetId)
{
    auto selection = findSpatialSelection(lib, selectionId);
    if (!selection || selection->assetId != sourceAssetId)
        throw Failure("Spatial selection " + selectionId + " is not a selection of " + sourceAssetId);
    return *selection;
}

} // namespace

// An empty string means that the geometry can be cut. A point can be stored as a selection but has
// no area, so it is refused here.
std::string regionGeometryProblem(const SpatialSelectionGeometry &geometry, double width, double height)
{
    if (const auto *r = std::get_if<SpatialSelectionGeometry_Rectangle>(&geometry.value))
        return rectangleProblem(*r, width, height);
    if (const auto *p = std::get_if<SpatialSelectionGeometry_Polygon>(&geometry.value))
        return polygonProblem(p->points, width, height);
    return "a point is not a region";
}

// Makes the selection, the derived asset and the record of the request together or not at all, and
// then cuts the picture. With an existing selection the region is cut from the shape stored there,
// and the request's geometry is only checked.
std::string createNamedRegion(Library &lib, const NewSpatialSelection &request, const std::string &title,
                              const std::string &clientKey, const std::optional<std::string> &existingSelectionId)
{
    std::string id;
    lib.db().transaction([&] {
        // A key seen before returns the asset made then, without looking at the rest of the
        // request, so a client may repeat a call whose answer was lost. An empty key turns this
        // off. The lookup shares the transaction with the insert below, so the two act as one
        // step.
        if (!clientKey.empty()) {
            auto q = lib.db().prepare("SELECT asset_id FROM derived_asset_requests WHERE request_key = ?1");
            q.bind(1, clientKey);
            if (q.step()) {
                id = q.text(0);
                // Leaves only the lambda; the check for a missing picture after the transaction
                // still runs for a repeated request.
                return;
            }
        }
        const Asset source = requireSource(lib, request.assetId);
        requireImageOfKnownSize(source);
        requireRegionGeometry(request.geometry, source);
        const std::string name = requireTitle(title);
        SpatialSelection selection;
        if (existingSelectionId) {
            selection = requireSelectionOf(lib, *existingSelectionId, source.id);
        } else {
            selection.id = uuidV4();
            selection.assetId = source.id;
            selection.coordinateSpace = request.coordinateSpace;
            selection.geometry = clampedToImage(request.geometry);
            selection.authority = request.authority;
            selection.provenance = request.provenance;
            // updateNamedRegion counts up from here, and the number becomes the start of the
            // signature.
            selection.revision = 1;
            insertSpatialSelection(lib, selection);
        }
        id = insertRegionAsset(lib, source, selection, name);
        // Recorded in the same transaction as the asset: if anything above throws, the key stays
        // unused and a retry starts afresh.
        if (!clientKey.empty())
            lib.db()
                .prepare("INSERT INTO derived_asset_requests (request_key, asset_id) VALUES (?1, ?2)")
                .bind(1, clientKey)
                .bind(2, id)
                .run();
    });
    // A retry whose first attempt rendered finds its picture there.
    if (const auto backing = findDerivedAssetBacking(lib, id);
        backing && backing->materialization == DerivedAssetMaterializationState::virtualOnly)
        renderRegionRepresentations(lib, {id});
    // Returned even when the picture could not be cut: such a failure is logged and leaves the
    // asset virtual.
    return id;
}

// Moves or reshapes the selection behind a region and renames that region. Other regions cut from
// the same selection get the new shape, size and signature, but keep their names. The caller names
// the source as well, and a mismatch throws before anything is written.
SpatialSelection updateNamedRegion(Library &lib, const std::string &regionAssetId, const std::string &sourceAssetId,
                                   const SpatialSelectionGeometry &geometry, const std::string &title)
{
    std::string selectionId;
    std::vector<std::string> recut;
    lib.db().transaction([&] {
        const auto backing = findDerivedAssetBacking(lib, regionAssetId);
        // Points into `backing`, which stays alive to the end of the lambda.
        const auto *spatial = backing ? std::get_if<DerivedSelectionReference_Spatial>(&backing->selection.value) : nullptr;
        if (!spatial)
            throw Failure("Not a region asset: " + regionAssetId);
        if (backing->sourceAssetId != sourceAssetId)
            throw Failure("Region " + regionAssetId + " is not cut from " + sourceAssetId);
        const Asset source = requireSource(lib, sourceAssetId);
        requireImageOfKnownSize(source);
        requireRegionGeometry(geometry, source);
        const std::string name = requireTitle(title);
        selectionId = spatial->selectionId;
        // The clamped shape is used for the row, the pixel size and the signature alike, so the
        // three describe the same region.
        const SpatialSelectionGeometry stored = clampedToImage(geometry);
        lib.db()
            .prepare("UPDATE spatial_selections SET geometry = ?1, revision = revision + 1, updated_at = ?2 WHERE id = ?3")
            .bind(1, geometryText(stored))
            .bind(2, nowIso())
            .bind(3, selectionId)
            .run();
        // Read back to learn the revision that the update has just raised, which the signature
        // needs.
        const SpatialSelection moved = requireSelectionOf(lib, selectionId, sourceAssetId);
        // Every region asset cut from the selection follows its new shape; only this one is renamed.
        const auto [w, h] = regionPixelSize(stored, *source.width, *source.height);
        const std::string signature = derivedSignature(moved.revision, geometryText(stored), source.fileHash);
        // The ids are collected before the loop because it updates the very table they are read
        // from.
        std::vector<std::string> regions;
        {
            auto q = lib.db().prepare("SELECT asset_id FROM derived_asset_backings WHERE selection_kind = 0 AND selection_id = ?1");
            q.bind(1, selectionId);
            while (q.step())
                regions.push_back(q.text(0));
        }
        for (const auto &region : regions) {
            // Its picture is of the old shape until it is cut again.
            lib.db()
                .prepare("UPDATE derived_asset_backings SET signature = ?1, source_content_hash = ?2, availability = ?3, "
                         "updated_at = ?4, materialization = ?6 WHERE asset_id = ?5")
                .bind(1, signature)
                .bind(2, source.fileHash)
                .bind(3, int64_t(DerivedAssetAvailabilityState::available))
                .bind(4, nowIso())
                .bind(5, region)
                .bind(6, int64_t(DerivedAssetMaterializationState::virtualOnly))
                .run();
            AssetFileUpdate update;
            update.width = std::optional<int32_t>(w);
            update.height = std::optional<int32_t>(h);
            if (region == regionAssetId)
                update.filename = derivedFileName(name, ".png");
            updateAssetFile(lib, region, update);
        }
        setAssetText(lib, regionAssetId, AssetTextField::Title, name);
        // Handed out of the transaction so that the pictures are cut after it has ended. Reading
        // and encoding images then does not prolong the write, and the rendering sees the new
        // rows.
        recut = regions;
    });
    renderRegionRepresentations(lib, recut);
    return *findSpatialSelection(lib, selectionId);
}

// Made by the first rendering that writes to it, so it may not exist when pictures are to be
// removed.
std::filesystem::path regionRepresentationFolder(const Library &lib)
{
    return lib.cacheDir() / "regions";
}

namespace {

// A colon is not allowed in file names on some systems: "r3:" followed by the digits becomes "r3_"
// followed by the digits.
std::string signatureFileStem(std::string signature)
{
    std::replace(signature.begin(), signature.end(), ':', '_');
    return signature;
}

// The pictures of `assetId` in the folder other than `keep` (empty: all of them).
void removeRegionPictures(const std::filesystem::path &folder, const std::string &assetId, const std::string &keep)
{
    // Collects errors instead of throwing. A folder that does not exist gives an empty listing,
    // and a picture that cannot be removed is passed over.
    std::error_code ec;
    // The underscore ends the id, so an id that begins another one does not match that one's
    // pictures. It also leaves out the ".signature" file, which follows the id with a dot.
    const std::string prefix = assetId + "_";
    for (const auto &entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0 && name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0 && name != keep)
            std::filesystem::remove(entry.path(), ec);
    }
}

// The region's cut: its bounds and, for a polygon, its outline.
RegionCut regionCutOf(const SpatialSelectionGeometry &geometry)
{
    RegionCut cut;
    // Clamped here too, because insertSpatialSelection stores whatever shape it is given.
    const SpatialSelectionGeometry clamped = clampedToImage(geometry);
    if (const auto *r = std::get_if<SpatialSelectionGeometry_Rectangle>(&clamped.value)) {
        cut.left = r->x;
        cut.top = r->y;
        cut.right = r->x + r->width;
        cut.bottom = r->y + r->height;
    } else if (const auto *p = std::get_if<SpatialSelectionGeometry_Polygon>(&clamped.value)) {
        // Inverted bounds that the first vertex replaces, as in regionPixelSize.
        cut.left = cut.top = 1;
        cut.right = cut.bottom = 0;
        for (const auto &v : p->points) {
            const double x = std::clamp(v.x, 0.0, 1.0), y = std::clamp(v.y, 0.0, 1.0);
            cut.outline.emplace_back(x, y);
            cut.left = std::min(cut.left, x);
            cut.top = std::min(cut.top, y);
            cut.right = std::max(cut.right, x);
            cut.bottom = std::max(cut.bottom, y);
        }
    }
    return cut;
}

// Cuts one region's picture from its source and records it. Failures to cut or to write are logged
// and end the work early, with the row and the older pictures left as they were. An asset that is
// not a region is ignored.
void renderRegionRepresentation(Library &lib, const std::string &regionAssetId)
{
    // Read whatever locks hide: a source sealed while its folder is locked loses its pictures too.
    const auto backing = readBacking(lib, regionAssetId);
    const auto *spatial = backing ? std::get_if<DerivedSelectionReference_Spatial>(&backing->selection.value) : nullptr;
    if (!spatial)
        return;
    static const std::string selectionSql = std::string("SELECT ") + kSpatialColumns + " FROM spatial_selections WHERE id = ?1";
    // Queried directly, because findSpatialSelection would answer a selection on a hidden asset as
    // absent.
    const auto selections = semanticRows<SpatialSelection>(lib, selectionSql, spatial->selectionId, spatialFrom);
    const std::optional<SpatialSelection> selection = selections.empty() ? std::nullopt : std::optional(selections.front());
    const auto source = findAssetRecord(lib, backing->sourceAssetId);
    const std::filesystem::path folder = regionRepresentationFolder(lib);
    // A sealed source's region is never written out in clear.
    if (!selection || !source || qrx::isEncryptedPath(source->filePath)) {
        // The row stops promising a picture before the files go. The condition on materialization
        // spares a write when it is virtual already.
        lib.db().transaction([&] {
            lib.db()
                .prepare("UPDATE derived_asset_backings SET materialization = ?1 WHERE asset_id = ?2 AND materialization <> ?1")
                .bind(1, int64_t(DerivedAssetMaterializationState::virtualOnly))
                .bind(2, regionAssetId)
                .run();
        });
        removeRegionPictures(folder, regionAssetId, {});
        return;
    }
    RegionCut cut = regionCutOf(selection->geometry);
    cut.file = absoluteAssetPath(lib, *source);
    cut.mimeType = source->mimeType;
    RegionRender render;
    try {
        render = codecFunctions().renderRegion(cut);
    } catch (const Failure &e) {
        logWarning(lcStore, "The region ", regionAssetId, " stays uncut: ", e.what());
        return;
    }
    // The signature in the name gives each shape its own file, so writing a new picture does not
    // overwrite the one of an older shape.
    const std::string picture = regionAssetId + "_" + signatureFileStem(backing->signature) + ".png";
    try {
        std::filesystem::create_directories(folder);
        writeBytesAtomically(folder / picture, render.png.data(), render.png.size(), false);
        // Written after the picture, so a signature file does not announce a picture that failed
        // to be written.
        writeBytesAtomically(folder / (regionAssetId + ".signature"), backing->signature.data(), backing->signature.size(), false);
    } catch (const std::exception &e) {
        logWarning(lcStore, "The region ", regionAssetId, " could not be written: ", e.what());
        return;
    }
    lib.db().transaction([&] {
        // Only the shape the picture was cut from: a move since then leaves it virtual.
        auto update = lib.db().prepare("UPDATE derived_asset_backings SET materialization = ?1 WHERE asset_id = ?2 AND signature = ?3");
        update.bind(1, int64_t(DerivedAssetMaterializationState::representationAvailable))
            .bind(2, regionAssetId)
            .bind(3, backing->signature)
            .run();
        // No row changed means that the signature has moved on while the picture was being cut;
        // its colours would then describe the wrong shape.
        if (lib.db().changes() > 0)
            setAssetPalette(lib, regionAssetId, render.palette);
    });
    // Done last, so that the early returns above keep the older pictures.
    removeRegionPictures(folder, regionAssetId, picture);
}

} // namespace

// Removes files only and leaves the backing row alone; a row that still says a picture is
// available has to be handled by the caller. Files that are already gone are no error.
void removeRegionRepresentations(const Library &lib, const std::string &regionAssetId)
{
    const std::filesystem::path folder = regionRepresentationFolder(lib);
    removeRegionPictures(folder, regionAssetId, {});
    std::error_code ec;
    std::filesystem::remove(folder / (regionAssetId + ".signature"), ec);
}

// One region after another, each with its own transaction. A region that cannot be cut or written
// is logged there and does not stop the ones after it.
void renderRegionRepresentations(Library &lib, const std::vector<std::string> &regionAssetIds)
{
    for (const auto &id : regionAssetIds)
        renderRegionRepresentation(lib, id);
}

// Cuts the regions of one source again, for instance when its file has changed or been sealed.
// Signatures and stored source hashes stay as they are, so a new picture takes the same name, and
// availability is still for reconcileDerivedAssetBacking to settle. Clips are left out by the
// kind.
void refreshRegionRepresentationsOf(Library &lib, const std::string &sourceAssetId)
{
    std::vector<std::string> regions;
    {
        auto q = lib.db().prepare("SELECT asset_id FROM derived_asset_backings WHERE source_asset_id = ?1 AND selection_kind = 0");
        q.bind(1, sourceAssetId);
        while (q.step())
            regions.push_back(q.text(0));
    }
    renderRegionRepresentations(lib, regions);
}

// Turns an existing selection into a derived asset, a region for a shape and a clip for a time
// range. There is no request key here, so calling it twice makes two assets.
std::string promoteSelectionToAsset(Library &lib, const std::string &sourceAssetId, const DerivedSelectionReference &selection,
                                    const std::optional<std::string> &title)
{
    std::string id;
    bool cutRegion = false;
    lib.db().transaction([&] {
        const Asset source = requireSource(lib, sourceAssetId);
        // A title of blanks is treated like none: a region is then called "Region", and a clip
        // gets no title.
        const std::optional<std::string> given = title ? std::optional(trimmed(*title)) : std::nullopt;
        if (const auto *spatial = std::get_if<DerivedSelectionReference_Spatial>(&selection.value)) {
            requireImageOfKnownSize(source);
            const SpatialSelection region = requireSelectionOf(lib, spatial->selectionId, source.id);
            id = insertRegionAsset(lib, source, region, given && !given->empty() ? *given : "Region");
            cutRegion = true;
            return;
        }
        const auto &temporal = std::get<DerivedSelectionReference_Temporal>(selection.value);
        const auto range = findTemporalSelection(lib, temporal.selectionId);
        if (!range || range->assetId != source.id)
            throw Failure("Temporal selection " + temporal.selectionId + " is not a selection of " + source.id);
        if (source.mimeType.rfind("video/", 0) != 0 && source.mimeType.rfind("audio/", 0) != 0)
            throw Failure("Clips are cut from video or audio only: " + source.id + " is " + source.mimeType);
        NewAsset row;
        // Whatever follows the stem, dot included: "trip.mp4" gives ".mp4" and the clip is named
        // "trip (clip).mp4". A name without a dot gives an empty ending.
        const std::string ending = source.filename.substr(stemOf(source.filename).size());
        row.filename = derivedFileName(stemOf(source.filename) + " (clip)", ending);
        row.mimeType = source.mimeType;
        row.fileSize = source.fileSize;
        row.width = source.width;
        row.height = source.height;
        // Microseconds to seconds: a range from 1500000 to 4000000 lasts 2.5.
        row.duration = double(range->endUs - range->startUs) / 1e6;
        if (given && !given->empty())
            row.title = *given;
        // The range as text takes the place of a shape in the signature, such as
        // "1500000-4000000".
        const std::string span = std::to_string(range->startUs) + "-" + std::to_string(range->endUs);
        id = insertDerivedAsset(lib, row, source, selection, derivedSignature(range->revision, span, source.fileHash));
    });
    // Clips have no picture to cut, and a region's is cut only after its rows are committed.
    if (cutRegion)
        renderRegionRepresentations(lib, {id});
    return id;
}

} // namespace qe
