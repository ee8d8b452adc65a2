// Tags, tag groups, their relations and the tag assignments of assets.
#pragma once

#include "engine_types_assets.h"
#include "store/library.h"

#include <optional>
#include <string>
#include <vector>

namespace qe {

// Ordered by name. Asset counts cover visible, untrashed assets.
std::vector<Tag> allTags(Library &lib);
std::vector<Tag> starredTags(Library &lib);
std::vector<Tag> uncategorizedTags(Library &lib);
std::vector<Tag> tagsInGroup(Library &lib, const std::string &groupId);
std::optional<Tag> tagDetails(Library &lib, const std::string &tagId);
// Tags whose name or an alias contains the query (ignoring case); exact and prefix matches first.
std::vector<Tag> searchTags(Library &lib, const std::string &query);
std::optional<std::string> findTagIdByName(Library &lib, const std::string &name);

// Stores the tag and returns the stored id: the id of an existing tag of the same name
// (ignoring case), else the sent id when it is free, else a new one.
std::string createTag(Library &lib, const Tag &tag, const std::vector<std::string> &groupIds,
                      const std::vector<std::string> &parentIds);
void deleteTag(Library &lib, const std::string &tagId);
void deleteAllTags(Library &lib);

// Empty texts clear colour and cover; absent clears colour, description and cover too.
void updateTagBasicInfo(Library &lib, const std::string &tagId, const std::optional<std::string> &name,
                        const std::optional<std::string> &color, const std::optional<std::string> &description,
                        const std::optional<std::string> &coverAssetId);
void updateTagCustomData(Library &lib, const std::string &tagId, const std::string &customData);
void setTagStarred(Library &lib, const std::string &tagId, bool starred);
void addTagAlias(Library &lib, const std::string &tagId, const std::string &alias);
void removeTagAlias(Library &lib, const std::string &tagId, const std::string &alias);
void addTagParent(Library &lib, const std::string &childId, const std::string &parentId);
// Many (child, parent) links in one transaction, each checked against the library's links as
// they stand and those added before it, so a long chain costs its length, not its square.
enum class TagParentLink { added, present, cycle };
std::vector<TagParentLink> addTagParents(Library &lib, const std::vector<std::pair<std::string, std::string>> &links);
void removeTagParent(Library &lib, const std::string &childId, const std::string &parentId);
void addTagToGroup(Library &lib, const std::string &tagId, const std::string &groupId);
void removeTagFromGroup(Library &lib, const std::string &tagId, const std::string &groupId);

// Assigns the tag under `groupKey` (a group id or a fallback label); a second assignment
// moves the tag to the new key.
void assignTag(Library &lib, const std::vector<std::string> &assetIds, const std::string &tagId, const std::string &groupKey);
void unassignTag(Library &lib, const std::vector<std::string> &assetIds, const std::string &tagId);
void unassignAllTags(Library &lib, const std::vector<std::string> &assetIds);

std::vector<TagGroup> allTagGroups(Library &lib);
TagGroup createTagGroup(Library &lib, const std::string &name, const std::optional<std::string> &color,
                        const std::optional<std::string> &coverAssetId);
struct TagGroupUpdate {
    std::optional<std::string> name;
    std::optional<std::string> color;
    std::optional<bool> showInLibrary;
    std::optional<bool> showInDetails;
    std::optional<bool> alwaysShowInDetails;
    std::optional<std::string> webKey;  // absent clears
    std::optional<bool> mandatoryImage;
    std::optional<bool> mandatoryDescription;
    std::optional<bool> mandatoryLinks;
    std::optional<int32_t> displayOrder;
    std::optional<std::string> icon;
    std::optional<std::string> customFieldsSchema;
    std::optional<std::string> coverAssetId;  // absent keeps
};
TagGroup updateTagGroup(Library &lib, const std::string &groupId, const TagGroupUpdate &update);
void deleteTagGroup(Library &lib, const std::string &groupId);

// Assets carrying a tag of that name (ignoring case), visible and untrashed, full rows.
std::vector<Asset> assetsByTagName(Library &lib, const std::string &tagName);
// Assets carrying a tag of the group (by membership or assigned under its key).
std::vector<Asset> assetsForTagGroup(Library &lib, const std::string &groupId, const std::optional<std::string> &sortBy,
                                     bool ascending, const std::optional<std::vector<CustomPropertyFilter>> &filters);

} // namespace qe
