// Smart folders: storage and query evaluation.
#include "core/app_state.h"
#include "handlers/smart_folders.h"
#include "store/smart_folder_store.h"

namespace qe {

// Binds the smart folder calls to the store, fetching the library afresh for each one; running and
// counting queries share the same chain form.
void registerSmartFoldersModule(ModuleHandlers<SmartFoldersHandlers> &h, AppState &app)
{
    auto lib = [&app] { return app.library(); };
    h.getAllSmartFolders = [lib] { return allSmartFolders(*lib()); };
    h.createSmartFolder = [lib](SmartFolder f) { createSmartFolder(*lib(), f); };
    h.updateSmartFolder = [lib](SmartFolder f) { updateSmartFolder(*lib(), f); };
    h.deleteSmartFolder = [lib](std::string id) { deleteSmartFolder(*lib(), id); };
    // A single query is wrapped as a chain of one, so it takes the same evaluation path as the
    // longer chains below.
    h.executeSmartFolderQuery = [lib](SmartFolderQuery q) { return smartFolderAssets(*lib(), {q}); };
    h.executeSmartFolderQueries = [lib](std::vector<SmartFolderQuery> chain) { return smartFolderAssets(*lib(), chain); };
    h.countSmartFolderQueries = [lib](std::vector<SmartFolderQuery> chain) { return countSmartFolderAssets(*lib(), chain); };
}

} // namespace qe
