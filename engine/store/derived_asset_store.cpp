#include "store/derived_asset_store.h"

#include "core/failure.h"
#include "core/util.h"
#include "store/asset_store.h"
#include "store/folder_store.h"

#include <nlohmann/json.hpp>

namespace qe {

namespace {

using nlohmann::json;

json optionalText(const std::optional<std::string> &v)
{
    return v ? json(*v) : json(nullptr);
}

std::optional<std::string> optionalTextOf(const json &j, const char *key)
{
    if (!j.contains(key) || !j[key].is_string())
        return std::nullopt;
    return j[key].get<std::string>();
}

std::string geometryText(const SpatialSelectionGeometry &geometry)
{
    return std::visit(
        [](const auto &g) -> std::string {
            using G = std::decay_t<decltype(g)>;
            if constexpr (std::is_same_v<G, SpatialSelectionGeometry_Rectangle>)
                return json{{"rectangle", {g.x, g.y, g.width, g.height}}}.dump();
            else if constexpr (std::is_same_v<G, SpatialSelectionGeometry_Polygon>) {
                json points = json::array();
                for (const auto &p : g.points)
                    points.push_back({p.x, p.y});
                return json{{"polygon", points}}.dump();
            } else
                return json{{"point", {g.x, g.y}}}.dump();
        },
        geometry.value);
}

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

std::string semanticProvenanceText(const SemanticProvenance &p)
{
    return json{{"origin", int(p.origin)},           {"provider", optionalText(p.provider)},
                {"capability", optionalText(p.capability)}, {"extra1", optionalText(p.extra1)},
                {"extra2", optionalText(p.extra2)},  {"extra3", optionalText(p.extra3)}}
        .dump();
}

SemanticProvenance semanticProvenanceFrom(const std::string &text)
{
    // The rows of one listing mostly carry the same provenance: read a text once per run of it.
    thread_local std::string lastText;
    thread_local SemanticProvenance lastValue;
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
    lastText = text;
    lastValue = p;
    return p;
}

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

constexpr const char *kBackingColumns =
    "asset_id, kind, source_asset_id, selection_kind, selection_id, detail, extra_value1, extra_value2, signature, "
    "availability, materialization, created_at, updated_at";

DerivedAssetBacking backingFrom(Statement &q)
{
    DerivedAssetBacking b;
    b.id = q.text(0);
    b.kind = DerivedAssetBackingKind(q.int64(1));
    b.sourceAssetId = q.text(2);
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

void insertDerivedAssetBacking(Library &lib, const DerivedAssetBacking &b, const std::string &sourceContentHash)
{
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

constexpr const char *kSpatialColumns = "id, asset_id, geometry, authority, provenance, created_at, updated_at, revision";
constexpr const char *kTemporalColumns = "id, asset_id, start_us, end_us, created_at, updated_at, revision";

SpatialSelection spatialFrom(Statement &q)
{
    SpatialSelection s;
    s.id = q.text(0);
    s.assetId = q.text(1);
    s.coordinateSpace = SpatialCoordinateSpace::normalizedSource;
    s.geometry = geometryFrom(q.text(2));
    s.authority = SemanticAuthority(q.int64(3));
    s.provenance = semanticProvenanceFrom(q.text(4));
    s.createdAt = q.text(5);
    s.updatedAt = q.text(6);
    s.revision = q.int64(7);
    return s;
}

TemporalSelection temporalFrom(Statement &q)
{
    return TemporalSelection{q.text(0), q.text(1), q.int64(2), q.int64(3), q.text(4), q.text(5), q.int64(6)};
}

} // namespace

std::optional<SpatialSelection> findSpatialSelection(Library &lib, const std::string &selectionId)
{
    static const std::string sql = std::string("SELECT ") + kSpatialColumns + " FROM spatial_selections WHERE id = ?1";
    auto found = semanticRows<SpatialSelection>(lib, sql, selectionId, spatialFrom);
    if (found.empty() || !visibleAsset(lib, found.front().assetId))
        return std::nullopt;
    return found.front();
}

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
    if (!semanticAssetVisible(lib, assetId))
        return {};
    return semanticRows<SpatialSelection>(lib, sql, assetId, spatialFrom);
}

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
    static const std::string sql = [] {
        std::string columns;
        for (const char *c = kBackingColumns; *c; ++c) {
            if (c == kBackingColumns || (c[-1] == ' ' && c[-2] == ','))
                columns += "b.";
            columns += *c;
        }
        return "SELECT " + columns +
               " FROM derived_asset_backings b JOIN assets a ON a.id = b.asset_id"
               " WHERE b.source_asset_id = ?1 AND a.deleted_at IS NULL ORDER BY b.rowid";
    }();
    if (!semanticAssetVisible(lib, sourceAssetId))
        return {};
    auto all = semanticRows<DerivedAssetBacking>(lib, sql, sourceAssetId, backingFrom);
    std::erase_if(all, [&](const DerivedAssetBacking &b) { return !visibleAsset(lib, b.id); });
    return all;
}

bool deleteSpatialSelection(Library &lib, const std::string &selectionId)
{
    bool deleted = false;
    lib.db().transaction([&] {
        std::string assetId;
        {
            auto q = lib.db().prepare("SELECT asset_id FROM spatial_selections WHERE id = ?1");
            q.bind(1, selectionId);
            if (!q.step())
                return;
            assetId = q.text(0);
        }
        if (!semanticAssetVisible(lib, assetId))
            throw Failure("Asset not found: " + assetId);
        {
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

std::optional<DerivedAssetBacking> findDerivedAssetBacking(Library &lib, const std::string &derivedAssetId)
{
    if (!assetExists(lib, derivedAssetId) || !visibleAsset(lib, derivedAssetId))
        return std::nullopt;
    return readBacking(lib, derivedAssetId);
}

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
        if (state != current->availability) {
            db.prepare("UPDATE derived_asset_backings SET availability = ?1, updated_at = ?2 WHERE asset_id = ?3")
                .bind(1, int64_t(state))
                .bind(2, nowIso())
                .bind(3, derivedAssetId)
                .run();
        }
        result = *readBacking(lib, derivedAssetId);
    });
    return result;
}

} // namespace qe
