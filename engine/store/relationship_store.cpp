/*
 * Stores directed links from a source asset to a target asset. Callers name assets by id, while
 * the link rows hold sequence numbers, so writes translate ids first and reads join the assets
 * table twice to get them back. Changes to an existing link first go through listedRelationship,
 * which requires the right source and a visible target. New links either come straight in through
 * addRelationship or pass the checks of linkVisibleAssets, which then calls it.
 */
#include "store/relationship_store.h"

#include "core/failure.h"
#include "core/util.h"
#include "store/asset_store.h"
#include "store/folder_store.h"

namespace qe {

namespace {

// Trashed assets are found too, as the query does not look at their state. An unknown id throws,
// which leaves the caller's transaction block before it writes.
int64_t seqOf(Library &lib, const std::string &assetId)
{
    auto q = lib.db().prepare("SELECT seq FROM assets WHERE id = ?");
    q.bind(1, assetId);
    if (!q.step())
        throw Failure("Asset not found: " + assetId);
    return q.int64(0);
}

// The columns every read of a link selects, in this order, and the link they make.
constexpr const char *kLinkColumns = "r.id, s.id, t.id, r.relationship_type, r.role, r.is_primary, r.show_target_in_grid, r.sort_order "
                                     "FROM asset_relationships r JOIN assets s ON s.seq = r.source_seq "
                                     "JOIN assets t ON t.seq = r.target_seq";

// Reads by position, so the indexes must follow the order of kLinkColumns; a column added there in
// the middle shifts those after it.
StoredRelationship linkOfRow(const Statement &q)
{
    StoredRelationship r;
    r.id = q.text(0);
    r.sourceAssetId = q.text(1);
    r.targetAssetId = q.text(2);
    r.relationshipType = q.text(3);
    r.role = q.optText(4);
    r.isPrimary = q.int64(5) != 0;
    r.showTargetInGrid = q.int64(6) != 0;
    r.sortOrder = q.int64(7);
    return r;
}

} // namespace

// Checks neither visibility nor duplicates. An id given by the caller is kept, an empty one is
// replaced, and the one used is returned.
std::string addRelationship(Library &lib, StoredRelationship r)
{
    if (r.id.empty())
        r.id = uuidV4();
    lib.db().transaction([&] {
        // Both ends are resolved before the insert, so a missing asset throws and no row is
        // written.
        const int64_t source = seqOf(lib, r.sourceAssetId);
        const int64_t target = seqOf(lib, r.targetAssetId);
        lib.db()
            .prepare("INSERT INTO asset_relationships (id, source_seq, target_seq, relationship_type, role, is_primary, "
                     "show_target_in_grid, sort_order, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .bind(1, r.id)
            .bind(2, source)
            .bind(3, target)
            .bind(4, r.relationshipType)
            .bind(5, r.role)
            .bind(6, r.isPrimary)
            .bind(7, r.showTargetInGrid)
            .bind(8, r.sortOrder)
            .bind(9, nowIso())
            .run();
    });
    return r.id;
}

// With `incoming` the asset is the target and the far end is the source; otherwise the other way
// round. Links to a trashed or hidden far end are left out of the result, but their rows stay.
std::vector<RelationshipEnd> relationshipsOf(Library &lib, const std::string &assetId, bool incoming)
{
    const std::string sql = std::string("SELECT ") + kLinkColumns + " WHERE " + (incoming ? "t.id = ?" : "s.id = ?") +
                            " ORDER BY r.sort_order, r.created_at, r.id";
    // The links are read out first, so this statement is finished before an asset is looked up for
    // each of them.
    std::vector<StoredRelationship> links;
    {
        auto q = lib.db().prepare(sql.c_str());
        q.bind(1, assetId);
        while (q.step())
            links.push_back(linkOfRow(q));
    }
    std::vector<RelationshipEnd> out;
    for (auto &r : links) {
        const std::string &far = incoming ? r.sourceAssetId : r.targetAssetId;
        auto asset = findAssetById(lib, far); // none for an asset of a locked folder
        if (asset && !asset->deletedAt)
            out.push_back({std::move(r), std::move(*asset)});
    }
    return out;
}

// Both ids must match: a link that exists under another source counts as not found.
std::optional<StoredRelationship> listedRelationship(Library &lib, const std::string &sourceAssetId, const std::string &relationshipId)
{
    const std::string sql = std::string("SELECT ") + kLinkColumns + " WHERE r.id = ? AND s.id = ?";
    auto q = lib.db().prepare(sql.c_str());
    q.bind(1, relationshipId).bind(2, sourceAssetId);
    if (!q.step())
        return std::nullopt;
    const StoredRelationship r = linkOfRow(q);
    // The row has been copied into `r` by now, as its columns cannot be read after the reset.
    q.reset();
    if (!assetVisible(lib, r.targetAssetId)) // a locked target is not there for this caller
        return std::nullopt;
    return r;
}

// False when the link is not listed for this source. Check and delete share one transaction, so
// the link cannot change in between; the early return leaves just the lambda.
bool deleteRelationship(Library &lib, const std::string &sourceAssetId, const std::string &relationshipId)
{
    bool deleted = false;
    lib.db().transaction([&] {
        if (!listedRelationship(lib, sourceAssetId, relationshipId))
            return;
        lib.db().prepare("DELETE FROM asset_relationships WHERE id = ?").bind(1, relationshipId).run();
        deleted = true;
    });
    return deleted;
}

// True means the link was found, even if the flag already had this value.
bool setRelationshipTargetInGrid(Library &lib, const std::string &sourceAssetId, const std::string &relationshipId, bool show)
{
    bool updated = false;
    lib.db().transaction([&] {
        if (!listedRelationship(lib, sourceAssetId, relationshipId))
            return;
        lib.db().prepare("UPDATE asset_relationships SET show_target_in_grid = ? WHERE id = ?").bind(1, show).bind(2, relationshipId).run();
        updated = true;
    });
    return updated;
}

namespace {

// Looks in one direction, so a link from target back to source is not a match. A link without a
// role is not one either, since NULL equals nothing in SQL. `exceptId` keeps a link from being
// counted as its own duplicate.
bool sameLinkThere(Library &lib, int64_t source, int64_t target, const std::string &type, const std::string &role,
                   const std::string &exceptId = {})
{
    auto q = lib.db().prepare("SELECT 1 FROM asset_relationships WHERE source_seq = ? AND target_seq = ? AND "
                              "relationship_type = ? AND role = ? AND id <> ?");
    q.bind(1, source).bind(2, target).bind(3, type).bind(4, role).bind(5, exceptId);
    return q.step();
}

} // namespace

// The first check that fails decides the refusal, so their order matters; the link is added in the
// same transaction as the checks.
LinkOutcome linkVisibleAssets(Library &lib, StoredRelationship r)
{
    LinkOutcome outcome;
    lib.db().transaction([&] {
        const auto source = findAssetRecord(lib, r.sourceAssetId);
        if (!source) {
            outcome.refusal = LinkRefusal::sourceMissing;
            return;
        }
        if (!assetVisible(lib, r.sourceAssetId)) {
            outcome.refusal = LinkRefusal::sourceLocked;
            return;
        }
        const auto target = findAssetRecord(lib, r.targetAssetId);
        // A locked target is reported as missing, unlike a locked source, so the answer does not
        // reveal that it exists.
        if (!target || !assetVisible(lib, r.targetAssetId)) {
            outcome.refusal = LinkRefusal::targetMissing;
            return;
        }
        if (source->deletedAt || target->deletedAt) {
            outcome.refusal = LinkRefusal::trashed;
            return;
        }
        if (source->id == target->id) {
            outcome.refusal = LinkRefusal::sameAsset;
            return;
        }
        // Links without a role skip this check, so several of one type may join the same two
        // assets.
        if (r.role && sameLinkThere(lib, seqOf(lib, r.sourceAssetId), seqOf(lib, r.targetAssetId), r.relationshipType, *r.role)) {
            outcome.refusal = LinkRefusal::duplicate;
            return;
        }
        // Drops an id set by the caller, so that addRelationship makes a new one.
        r.id.clear();
        outcome.id = addRelationship(lib, r);
    });
    return outcome;
}

// The result is also `none` when there is no such link, so callers must look at `found` before
// taking it as success.
LinkRefusal setRelationshipRole(Library &lib, const std::string &sourceAssetId, const std::string &relationshipId,
                                const std::string &role, bool &found)
{
    LinkRefusal refusal = LinkRefusal::none;
    found = false;
    lib.db().transaction([&] {
        const auto link = listedRelationship(lib, sourceAssetId, relationshipId);
        if (!link)
            return;
        found = true;
        // Setting the role a link already has passes, as the link itself is excepted. Another link
        // of the same type between the same assets that holds this role makes it a duplicate.
        if (sameLinkThere(lib, seqOf(lib, link->sourceAssetId), seqOf(lib, link->targetAssetId), link->relationshipType, role,
                          relationshipId)) {
            refusal = LinkRefusal::duplicate;
            return;
        }
        lib.db().prepare("UPDATE asset_relationships SET role = ? WHERE id = ?").bind(1, role).bind(2, relationshipId).run();
    });
    return refusal;
}

} // namespace qe
