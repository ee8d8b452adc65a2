// Auto-tags: tags a folder gives every asset that enters it, its own list and its ancestors'.
#pragma once

#include "engine_types_tags.h"
#include "store/library.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qe {

// The group key auto-tags are assigned under.
inline constexpr const char *kAutoTagGroupKey = "General";

// The folder's own auto-tags in their stored order. Fails for an unknown folder.
std::vector<Tag> folderAutoTags(Library &lib, const std::string &folderId);
// The auto-tags of the folder's ancestors, the top-level folder's first, each tag once.
std::vector<Tag> inheritedAutoTags(Library &lib, const std::string &folderId);
// Replaces the folder's own list in one transaction; a repeated id is kept once, at its first
// place. An unknown folder or tag fails and changes nothing.
void setFolderAutoTags(Library &lib, const std::string &folderId, const std::vector<std::string> &tagIds);
// Gives these assets the folder's own and inherited auto-tags (an assignment the asset already
// has keeps its group key); answers how many assignments it created. Runs inside the caller's
// transaction when there is one; the caller reindexes the assets.
uint64_t applyFolderAutoTags(Library &lib, const std::vector<int64_t> &assetSeqs, const std::string &folderId);
// The same for every asset now in the folder, reindexed.
uint64_t applyAutoTagsToExistingAssets(Library &lib, const std::string &folderId);

} // namespace qe
