// Helpers the store files share; not for the modules.
#pragma once

#include "engine_types_assets.h"
#include "store/library.h"
#include "store/sql.h"

#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace qe::detail {

// The asset columns in the order readAssetRow expects, for a query whose assets table is `a`.
extern const char *const kAssetColumns;

struct AssetRow {
    int64_t seq = 0;
    Asset asset;
};
AssetRow readAssetRow(const Statement &st);

enum class RowDetail {
    Full,  // groupedTags and folders filled
    Light, // tagNames and tagCount instead
};
// Runs a query whose columns start with kAssetColumns and builds the records.
std::vector<Asset> queryAssets(Library &lib, const Sql &query, RowDetail detail);
std::vector<Asset> completeAssets(Library &lib, std::vector<AssetRow> rows, RowDetail detail);

std::optional<int64_t> findAssetSeq(Library &lib, const std::string &id);
// Fails with "Asset not found: <id>".
int64_t requireAssetSeq(Library &lib, const std::string &id);
std::vector<int64_t> requireAssetSeqs(Library &lib, const std::vector<std::string> &ids);
// The same for the calls of the engine's surface: an asset of a locked folder is absent there
// ("Asset not found: <id>"), so nothing of it can be read or changed without the password.
int64_t requireVisibleAssetSeq(Library &lib, const std::string &id);
std::vector<int64_t> requireVisibleAssetSeqs(Library &lib, const std::vector<std::string> &ids);

// File-type keyword (image, video, audio, document, source, raw, font, model3d, other) and the
// lower-case extension without the dot.
std::string fileKindOf(const std::string &mimeType, const std::string &filename);
std::string extensionOf(const std::string &filename);

// Tag records by id, with group ids, aliases, parents and visible asset counts. All tags when
// `ids` is null.
std::map<std::string, Tag> loadTags(Library &lib, const std::vector<std::string> *ids);
// Folder records by id (children empty).
std::unordered_map<std::string, Folder> loadFoldersById(Library &lib);
void requireFolder(Library &lib, const std::string &folderId);

// "(SELECT value FROM json_each(?))": the ids as one bound list, for IN.
void appendIdList(Sql &q, const std::vector<std::string> &ids);
// `ids` with each id once, in their first order.
std::vector<std::string> distinctIds(const std::vector<std::string> &ids);
// What an asset the live listings show meets, for a query whose assets table is `a`: out of the
// trash and not hidden from the grid by a child link that targets it.
extern const char *const kListedLive;
// The live listing's order, newest import first, with the asset key breaking ties.
extern const char *const kOrderImported;
// How far back "recent" imports reach.
constexpr int kRecentDays = 7;

// "a.seq NOT IN (...)" for the hidden folders, or nothing when no folder is hidden.
void appendVisibility(Sql &where, Library &lib);

// Puts the visible assets `assetIds` into the folder (refused for a locked one) and returns their
// keys; the assets its auto-tags gave a tag are reindexed (the folder itself is searched through
// the memberships).
std::vector<int64_t> addMemberships(Library &lib, const std::vector<std::string> &assetIds, const std::string &folderId);
// Its two halves, for a write that moves memberships between them: the keys of the visible
// assets `assetIds` once the folder is found to take them, and their entry (those not in it yet
// become members; the auto-tags apply to all).
std::vector<int64_t> assetsEnteringFolder(Library &lib, const std::vector<std::string> &assetIds, const std::string &folderId);
void enterFolder(Library &lib, const std::vector<int64_t> &seqs, const std::string &folderId);

// Keeps the search rows of these assets in step with their data.
void reindexAssets(Library &lib, const std::vector<int64_t> &seqs);
void reindexAssetsWhere(Library &lib, const Sql &seqQuery);
void dropFromIndex(Library &lib, const std::vector<int64_t> &seqs);

// Deletes asset rows (and, for managed assets, their files and previews).
void deleteAssetsForGood(Library &lib, const std::vector<int64_t> &seqs);

// A key that changes with every write and every unlock or lock, for result caches; empty
// while a transaction is open (its changes may still roll back), meaning "do not cache".
std::string storeGeneration(Library &lib);

// Palette matching: " EXISTS (...)" for a stored colour within `tolerance` (0 exact .. 100
// anything) of the colour, by distance in RGB space.
struct Rgb {
    int r = 0, g = 0, b = 0;
};
std::optional<Rgb> parseRgb(const std::string &text);
void appendColorExists(Sql &q, const Rgb &color, int tolerance);
// The condition on a colour row `c` of being within `tolerance` of `color`.
void appendColorNear(Sql &q, const Rgb &color, int tolerance);
// The orientation class of an asset's pixel size: horizontal, vertical, square, panorama.
extern const char *const kShapeExpr;
// The file-type keyword for a name the client uses ("image", "images", "3d", ...).
std::optional<std::string> kindForKeyword(const std::string &keyword);

std::string trimmed(const std::string &s);
std::string lowerAscii(std::string s);

} // namespace qe::detail
