// Folder auto-tags: a folder's own and inherited lists, and their application to its assets.
#include "core/app_state.h"
#include "handlers/folder_auto_tags.h"
#include "store/folder_auto_tag_store.h"

namespace qe {

void registerFolderAutoTagsModule(ModuleHandlers<FolderAutoTagsHandlers> &h, AppState &app)
{
    auto lib = [&app] { return app.library(); };
    h.getFolderAutoTags = [lib](std::string id) { return folderAutoTags(*lib(), id); };
    h.getInheritedAutoTags = [lib](std::string id) { return inheritedAutoTags(*lib(), id); };
    h.setFolderAutoTags = [lib](std::string id, std::vector<std::string> tagIds) { setFolderAutoTags(*lib(), id, tagIds); };
    h.applyAutoTagsToExistingAssets = [lib](std::string id) { return applyAutoTagsToExistingAssets(*lib(), id); };
}

} // namespace qe
