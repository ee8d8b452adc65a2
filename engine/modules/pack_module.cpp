// Packs: the library, a selection or a folder subtree written as one file, and a pack read
// back into the open library with its duplicate questions.
#include "core/app_state.h"
#include "core/failure.h"
#include "handlers/assets_export.h"
#include "handlers/assets_export_folder_pack.h"
#include "handlers/assets_import_pack.h"
#include "import/pack.h"
#include "store/asset_store.h"

namespace qe {

namespace {
// Turns a missing library into a libraryNotReady failure. The shared pointer it returns keeps the
// library alive until the caller's export or import call has ended, even if the app lets go of it
// meanwhile.
std::shared_ptr<Library> openLibrary(AppState &app)
{
    auto lib = app.libraryOrNull();
    if (!lib)
        throw Failure("Database not initialized: no library is open", EngineErrorCode::libraryNotReady);
    return lib;
}
} // namespace

void registerPackModule(ModuleHandlers<AssetsExportHandlers, AssetsExportFolderPackHandlers, AssetsImportPackHandlers> &h, AppState &app)
{
    h.exportAsQuontaPack = [&app](std::vector<std::string> assetIds, std::string outputPath) {
        PackSelection selection;
        // An empty id list leaves the selection at its default, so it is not passed on as a
        // selection of zero assets.
        if (!assetIds.empty())
            selection.assetIds = std::move(assetIds);
        exportPack(*openLibrary(app), selection, pathFromText(outputPath));
    };
    h.exportFolderAsQuontaPack = [&app](std::string folderId, std::string destinationPath) {
        exportPack(*openLibrary(app), PackSelection{std::nullopt, std::move(folderId)}, pathFromText(destinationPath));
    };
    h.importQuontaPack = [&app](StreamSink sink, std::string packPath) {
        // The progress callback holds its own copy of the sink, and importPack gets the shared
        // pointer itself, not just a reference.
        return importPack(openLibrary(app), pathFromText(packPath), [sink](const std::string &item) { sink.add(item); });
    };
    // Captures nothing: the waiting question is identified by requestId alone.
    h.resolvePackDuplicate = [](std::string requestId, std::string resolution, std::string selectedAssetId, bool mergeTags) {
        answerPackDuplicate(requestId, resolution, selectedAssetId, mergeTags);
    };
}

} // namespace qe
