// Tags, tag groups and tag assignments.
#include "core/app_state.h"
#include "handlers/tags_read.h"
#include "handlers/tags_write.h"
#include "import/qimport.h"
#include "store/tag_store.h"

namespace qe {

// Binds the reading and writing tag calls to the tag store, with the qimport export among the
// reads. Every handler copies one small lambda that fetches the library when the call arrives, so
// nothing here holds a library between calls. Calls for one asset and for several meet in the same
// store functions, so both follow the same assignment rules. Apart from that wrapping and the
// packing of a group's update, arguments pass through unchanged.
void registerTagsModule(ModuleHandlers<TagsReadHandlers, TagsWriteHandlers> &h, AppState &app)
{
    // Returns the handle by value. In a call such as allTags(*lib()) that temporary lives until
    // the full expression ends, so the library cannot go away while the store function runs.
    auto lib = [&app] { return app.library(); };

    // tags/read
    h.getAllTagGroups = [lib] { return allTagGroups(*lib()); };
    h.getAllTags = [lib] { return allTags(*lib()); };
    h.getStarredTags = [lib] { return starredTags(*lib()); };
    h.getTagDetails = [lib](std::string id) { return tagDetails(*lib(), id); };
    h.getTagsInGroup = [lib](std::string groupId) { return tagsInGroup(*lib(), groupId); };
    h.getUncategorizedTags = [lib] { return uncategorizedTags(*lib()); };
    // This one takes the tag's name, unlike the other reads for a single tag or group, which take
    // an id.
    h.searchAssetsByTag = [lib](std::string name) { return assetsByTagName(*lib(), name); };
    h.searchTags = [lib](std::string query) { return searchTags(*lib(), query); };
    h.exportTagsToQimport = [lib] { return exportTagsAsQimport(*lib()); };

    // tags/write
    h.addAliasToTag = [lib](std::string tagId, std::string alias) { addTagAlias(*lib(), tagId, alias); };
    h.removeAliasFromTag = [lib](std::string tagId, std::string alias) { removeTagAlias(*lib(), tagId, alias); };
    // The child comes first, here and in the removal below. Both are plain strings, so a swapped
    // pair would compile and turn the relation round.
    h.addParentToTag = [lib](std::string child, std::string parent) { addTagParent(*lib(), child, parent); };
    h.removeParentFromTag = [lib](std::string child, std::string parent) { removeTagParent(*lib(), child, parent); };
    // The asset id becomes a list of one, so this is the bulk assignment below with a single
    // entry.
    h.addTagToAssetWithGroup = [lib](std::string assetId, std::string tagId, std::string group) {
        assignTag(*lib(), {assetId}, tagId, group);
    };
    h.addTagToAssets = [lib](std::vector<std::string> ids, std::string tagId, std::string group) {
        assignTag(*lib(), ids, tagId, group);
    };
    h.removeTagFromAsset = [lib](std::string assetId, std::string tagId) { unassignTag(*lib(), {assetId}, tagId); };
    h.removeTagFromAssets = [lib](std::vector<std::string> ids, std::string tagId) { unassignTag(*lib(), ids, tagId); };
    h.removeAllTagsFromAssets = [lib](std::vector<std::string> ids) { unassignAllTags(*lib(), ids); };
    h.addTagToGroup = [lib](std::string tagId, std::string groupId) { addTagToGroup(*lib(), tagId, groupId); };
    h.removeTagFromGroup = [lib](std::string tagId, std::string groupId) { removeTagFromGroup(*lib(), tagId, groupId); };
    h.createTagGroup = [lib](std::string name, std::optional<std::string> color, std::optional<std::string>,
                             std::optional<std::string> cover) { return createTagGroup(*lib(), name, color, cover); };
    // Groups and parents travel with the new tag in one store call, so the caller need not link
    // them afterwards.
    h.createTagWithRelationships = [lib](Tag tag, std::vector<std::string> groups, std::vector<std::string> parents) {
        return createTag(*lib(), tag, groups, parents);
    };
    h.deleteAllTags = [lib] { deleteAllTags(*lib()); };
    h.deleteTag = [lib](std::string id) { deleteTag(*lib(), id); };
    h.deleteTagGroup = [lib](std::string id) { deleteTagGroup(*lib(), id); };
    // Absent fields stay absent on the way down, which keeps "not given" distinct from an empty
    // text.
    h.updateTagBasicInfo = [lib](std::string id, std::optional<std::string> name, std::optional<std::string> color,
                                 std::optional<std::string> description, std::optional<std::string> cover) {
        updateTagBasicInfo(*lib(), id, name, color, description, cover);
    };
    h.updateTagCustomData = [lib](std::string id, std::string data) { updateTagCustomData(*lib(), id, data); };
    h.updateTagStarredStatus = [lib](std::string id, bool starred) { setTagStarred(*lib(), id, starred); };
    h.updateTagGroup = [lib](std::string id, std::optional<std::string> name, std::optional<std::string> color,
                             std::optional<bool> showInLibrary, std::optional<bool> showInDetails,
                             std::optional<bool> alwaysShowInDetails, std::optional<std::string> webKey,
                             std::optional<bool> mandatoryImage, std::optional<bool> mandatoryDescription,
                             std::optional<bool> mandatoryLinks, std::optional<int32_t> displayOrder,
                             std::optional<std::string> icon, std::optional<std::string> schema,
                             std::optional<std::string> cover) {
        // The fields are filled by position, so this order must match the declaration of
        // TagGroupUpdate. Several neighbours share a type: swapping showInLibrary and
        // showInDetails, for example, would compile and store each flag under the other.
        TagGroupUpdate u{name,           color,          showInLibrary,        showInDetails, alwaysShowInDetails,
                         webKey,         mandatoryImage, mandatoryDescription, mandatoryLinks, displayOrder,
                         icon,           schema,         cover};
        return updateTagGroup(*lib(), id, u);
    };
}

} // namespace qe
