// Edits of existing assets: metadata, rating, favourite and reactions, file name, trash,
// deletion, moving into the library, the recently viewed history and the missing-file check.
#pragma once

#include "engine_types_transfer.h"
#include "store/library.h"

#include <optional>
#include <string>
#include <vector>

namespace qe {

enum class AssetTextField { Title, Notes, AiPrompt, Description, Links };
// Replaces one text field; absent clears it. Links must be a JSON array when present.
void setAssetText(Library &lib, const std::string &id, AssetTextField field, const std::optional<std::string> &value);
// 1..5, or absent to clear.
void setAssetRating(Library &lib, const std::vector<std::string> &ids, const std::optional<uint8_t> &rating);

void setAssetFavorite(Library &lib, const std::string &id, bool favorite);
AssetSocialMetadata assetSocialMetadata(Library &lib, const std::string &id);
// At most three reactions; the heart is the favourite flag, never a reaction.
void addAssetReaction(Library &lib, const std::string &id, const std::string &emoji);
void removeAssetReaction(Library &lib, const std::string &id, const std::string &emoji);

// Renames the asset's file in its folder; the name must be a plain file name.
void renameAssetFile(Library &lib, const std::string &id, const std::string &newName);
// Copies a referenced file into the library, then drops the original.
void moveAssetToManaged(Library &lib, const std::string &id);

void trashAssets(Library &lib, const std::vector<std::string> &ids);
void restoreAssets(Library &lib, const std::vector<std::string> &ids);
void restoreAllAssets(Library &lib);
void wipeTrash(Library &lib);
// One conflict per trashed asset that has an untrashed asset with the same content hash.
std::vector<RestoreConflict> restoreConflicts(Library &lib, const std::vector<std::string> &ids);
void deleteAssets(Library &lib, const std::vector<std::string> &ids);

void markAssetOpened(Library &lib, const std::string &id);
void clearRecentlyViewed(Library &lib);

// Checks the files of untrashed referenced assets, records the result and returns the ids of
// those whose files are gone (leaving out assets of locked folders).
std::vector<std::string> verifyReferencedFiles(Library &lib);
// Sets every asset's missing flag (managed and referenced, trashed or not) from whether its
// file is on disk; for data brought back from elsewhere, such as a restored recovery point.
void refreshMissingFlags(Library &lib);

} // namespace qe
