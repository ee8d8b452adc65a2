// The folder tree, memberships, counts and protection.
#include "core/app_state.h"
#include "import/asset_encryption.h"
#include "store/asset_store.h"
#include "store/folder_store.h"
#include "handlers/folders.h"
#include "core/failure.h"

namespace qe {

// Connects the folder requests to the folder store, fetching the open library anew for each
// request that needs one. Adding or moving assets into a folder goes through
// changeMembershipSealing, while removing them calls the store directly. Which folders are
// unlocked is kept in the shared FolderSessions and not in the library, so it has to be cleared
// whenever the library changes.
void registerFoldersModule(ModuleHandlers<FoldersHandlers> &h, AppState &app)
{
    auto lib = [&app] { return app.library(); };

    h.getFolderTree = [lib] { return folderTree(*lib()); };
    h.getFolderAssetCounts = [lib] { return folderAssetCounts(*lib()); };
    h.getFolderLatestThumbnails = [lib] { return folderLatestAssets(*lib()); };
    h.getAssetsInFolder = [lib](std::string id) { return assetsInFolder(*lib(), id); };
    h.getRecursiveAssetCounts = [lib](std::string id) { return recursiveAssetCounts(*lib(), id); };
    h.getRecursiveReferencedAssets = [lib](std::string id) { return recursiveReferencedAssets(*lib(), id); };
    h.createFolder = [lib](std::string name, std::optional<std::string> parent, std::optional<std::string>) {
        return createFolder(*lib(), name, parent);
    };
    h.createFolderWithTree = [lib](std::string name, std::optional<std::string> parent, std::optional<std::string>) {
        // Both steps use the one library held here; a second lib() call could return another
        // library if the user switched in between. The tree is read after the change, so it
        // already shows the new folder.
        auto l = lib();
        Folder created = createFolder(*l, name, parent);
        return std::make_pair(std::move(created), folderTree(*l));
    };
    h.updateFolderWithTree = [lib](std::string id, std::string name, std::optional<std::string> parent) {
        // As in createFolderWithTree, one held library serves both steps, and the tree is read
        // last so that it shows the new name or place.
        auto l = lib();
        Folder changed = renameOrMoveFolder(*l, id, name, parent);
        return std::make_pair(std::move(changed), folderTree(*l));
    };
    h.updateFolderProperties = [lib](std::string id, std::optional<std::string> description,
                                     std::optional<std::string> auxText, std::optional<std::string> status,
                                     std::optional<bool> isPinned, std::optional<bool> isLocked,
                                     std::optional<std::string> securityLevel, std::optional<std::string> viewMode,
                                     std::optional<std::string> sortMode, std::optional<int32_t> sortOrder) {
        // The values are matched by position, so their order must be that of the fields in
        // FolderPropertiesUpdate. Several neighbours have the same type, and a swap of two would
        // compile unnoticed.
        FolderPropertiesUpdate u{description, auxText, status, isPinned, isLocked, securityLevel, viewMode, sortMode, sortOrder};
        return updateFolderProperties(*lib(), id, u);
    };
    h.updateFolderMetadata = [lib](std::string id, std::optional<std::string> icon, std::optional<int64_t> color) {
        return updateFolderStyle(*lib(), id, icon, color);
    };
    h.deleteFolder = [lib](std::string id) { deleteFolder(*lib(), id); };
    h.trashAssetsInFolderRecursive = [lib](std::string id) { return trashFolderSubtreeAssets(*lib(), id); };
    // Files that join an encrypting folder are sealed, as an import into it seals them.
    auto addSealing = [lib](const std::vector<std::string> &ids, const std::string &folderId) {
        // Keeps the library alive for as long as l and the callback refer to it.
        const auto held = lib();
        Library &l = *held;
        // The membership change is handed over as a callback, so that changeMembershipSealing
        // controls when it happens in relation to the sealing.
        changeMembershipSealing(l, ids, folderId, [&] { addAssetsToFolder(l, ids, folderId); });
    };
    h.addAssetToFolder = [addSealing](std::string assetId, std::string folderId) { addSealing({assetId}, folderId); };
    h.addAssetsToFolder = [addSealing](std::vector<std::string> ids, std::string folderId) { addSealing(ids, folderId); };
    h.removeAssetFromFolder = [lib](std::string assetId, std::string folderId) {
        removeAssetsFromFolder(*lib(), {assetId}, folderId);
    };
    h.removeAssetsFromFolder = [lib](std::vector<std::string> ids, std::string folderId) {
        removeAssetsFromFolder(*lib(), ids, folderId);
    };
    h.moveAssetsBetweenFolders = [lib](std::vector<std::string> ids, std::optional<std::string> sourceId,
                                       std::string targetId) {
        const auto held = lib();
        Library &l = *held;
        // Only the target folder is named for the sealing; the source folder matters just to the
        // move itself and may be absent.
        changeMembershipSealing(l, ids, targetId, [&] { moveAssetsBetweenFolders(l, ids, sourceId, targetId); });
    };
    // Despite the name, no password arrives here, only the protection level.
    h.setFolderPassword = [lib](std::string id, std::string level) { setFolderProtection(*lib(), id, level); };
    h.removeFolderPassword = [lib](std::string id) { removeFolderProtection(*lib(), id); };
    h.unlockFolderSession = [lib](std::string id) {
        // An unknown id is refused before it reaches the sessions, so an unlock is recorded only
        // for a folder that was found in the open library.
        if (!findFolder(*lib(), id))
            throw Failure("Folder not found: " + id);
        FolderSessions::instance().unlock(id);
    };
    // Locking never fails, whatever the id: there is nothing left open to leak.
    h.lockFolderSession = [](std::string id) { FolderSessions::instance().lock(id); };

    // An unlock lasts only while its library stays open: closing, switching or reopening
    // (a restore) locks every folder again.
    app.onLibraryChanged([](const std::shared_ptr<Library> &) { FolderSessions::instance().clear(); });
}

} // namespace qe
