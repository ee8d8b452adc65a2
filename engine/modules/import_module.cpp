// Import, relink and the library path.
#include "core/app_state.h"
#include "import/importer.h"
#include "handlers/import.h"
#include "abi/runtime.h"
#include "modules/automation_runner.h"
#include "engine_codec.h"

namespace qe {

namespace {
std::shared_ptr<Library> openLibraryForImport(AppState &app)
{
    auto lib = app.libraryOrNull();
    if (!lib)
        throw Failure("Database not initialized: no library is open", EngineErrorCode::libraryNotReady);
    return lib;
}

// Once an import's rows are in, the library's onImport rules run over what it stored, on a
// background thread, so the import's reply does not wait for them.
std::vector<Asset> afterImport(const std::shared_ptr<Library> &lib, std::vector<Asset> imported)
{
    std::vector<std::string> ids;
    for (const Asset &a : imported)
        ids.push_back(a.id);
    if (!ids.empty())
        Runtime::instance().submitBackground([lib, ids] { automation::runImportRules(*lib, ids); });
    return imported;
}

// Each item goes to the client as an encoded ImportStreamItem.
ImportEmitter streamTo(const StreamSink &sink)
{
    return [sink](const ImportStreamItem &item) {
        Writer w;
        Coder<ImportStreamItem>::write(w, item);
        sink.addValue(w.take());
    };
}
} // namespace

void registerImportModule(ModuleHandlers<ImportHandlers> &h, AppState &app)
{
    h.importAssetsStream = [&app](StreamSink sink, std::vector<std::string> paths, std::optional<std::string> folderId,
                              std::optional<std::string> folderPassword, ImportMode mode, bool allowDuplicates) {
        ImportRequest request{std::move(paths), std::move(folderId), std::move(folderPassword), mode, allowDuplicates};
        auto lib = openLibraryForImport(app);
        return afterImport(lib, runImport(lib, request, streamTo(sink)));
    };
    h.importAssets = [&app](std::vector<std::string> paths, std::optional<std::string> folderId,
                        std::optional<std::string> folderPassword, ImportMode mode, bool allowDuplicates) {
        ImportRequest request{std::move(paths), std::move(folderId), std::move(folderPassword), mode, allowDuplicates};
        auto lib = openLibraryForImport(app);
        return afterImport(lib, runImport(lib, request, {}));
    };
    h.relinkAssetStream = [&app](StreamSink sink, std::string assetId, std::string newPath) {
        relinkAsset(openLibraryForImport(app), assetId, newPath, streamTo(sink));
    };
    h.cancelCurrentImport = [] { cancelRunningImports(); };
    h.getLibraryPath = [&app] {
        auto lib = app.libraryOrNull();
        if (!lib)
            throw Failure("FileSystem not initialized: no library is open", EngineErrorCode::libraryNotReady);
        return lib->path();
    };

    // What an import interrupted by a crash left in the library goes when the library opens.
    app.onLibraryChanged([](const std::shared_ptr<Library> &lib) {
        if (!lib)
            return;
        const auto opened = std::filesystem::file_time_type::clock::now();
        Runtime::instance().submit([lib, opened] {
            try {
                cleanUpInterruptedImports(*lib, opened);
            } catch (const std::exception &) {
                // Strays only cost disk space; the next opening tries again.
            }
        });
    });
}

} // namespace qe
