// Directed, typed links between two assets of one library, with an optional role. A link goes
// with either of its assets: deleting one end deletes it.
#pragma once

#include "engine_types_assets.h"
#include "store/library.h"

#include <optional>
#include <string>
#include <vector>

namespace qe {

struct StoredRelationship {
    std::string id;
    std::string sourceAssetId;
    std::string targetAssetId;
    std::string relationshipType = "child";
    std::optional<std::string> role;
    bool isPrimary = false;
    bool showTargetInGrid = false;
    int64_t sortOrder = 0;
};

// Stores a new link between two assets of the library (its id made when empty); answers the id.
std::string addRelationship(Library &lib, StoredRelationship relationship);

struct RelationshipEnd {
    StoredRelationship relationship;
    Asset asset; // the far end
};
// The links that end at the asset (incoming) or start from it, in their order; links whose far
// end lies in a locked folder or in the Trash are left out.
std::vector<RelationshipEnd> relationshipsOf(Library &lib, const std::string &assetId, bool incoming);

// The link `relationshipId` that starts from `sourceAssetId`: none when there is no such link
// from that asset or its target lies in a locked folder.
std::optional<StoredRelationship> listedRelationship(Library &lib, const std::string &sourceAssetId, const std::string &relationshipId);
// Deletes that link; false when it is not there (as above).
bool deleteRelationship(Library &lib, const std::string &sourceAssetId, const std::string &relationshipId);
// Sets whether the link's target shows in the main grid; false when it is not there (as above).
bool setRelationshipTargetInGrid(Library &lib, const std::string &sourceAssetId, const std::string &relationshipId, bool show);

// Why a link asked for from outside was not made.
enum class LinkRefusal {
    none,
    sourceMissing, // no such asset
    sourceLocked,  // in a locked folder
    targetMissing, // no such asset, or one in a locked folder
    trashed,       // either end is in the Trash
    sameAsset,
    duplicate, // a link with the same ends, type and role is there
};
struct LinkOutcome {
    std::string id; // the new link's, when made
    LinkRefusal refusal = LinkRefusal::none;
};
// Stores a link between two visible assets outside the Trash exactly as given (its id made
// here), or says why not; checked and written in one transaction.
LinkOutcome linkVisibleAssets(Library &lib, StoredRelationship relationship);

// Replaces the role of the link `relationshipId` that starts from `sourceAssetId` (found as
// `listedRelationship` finds it); its type and ends stay. Refuses (duplicate) a role another
// link with the same ends and type already has.
LinkRefusal setRelationshipRole(Library &lib, const std::string &sourceAssetId, const std::string &relationshipId,
                                const std::string &role, bool &found);

} // namespace qe
