// Manifests: a ".qimport" file read into the open library.
#include "core/app_state.h"
#include "core/failure.h"
#include "handlers/qimport.h"
#include "import/qimport.h"
#include "store/asset_store.h"

namespace qe {

// Binds the manifest import to the open library, checking the library and the mode text before any
// reading starts.
void registerQimportModule(ModuleHandlers<QimportHandlers> &h, AppState &app)
{
    h.importQimportFile = [&app](StreamSink sink, std::string path, std::string mode, bool folders, bool tags, bool assets) {
        auto lib = app.libraryOrNull();
        if (!lib)
            throw Failure("Database not initialized: no library is open", EngineErrorCode::libraryNotReady);
        if (mode != "managed" && mode != "referenced")
            throw Failure("Unknown import mode: " + mode);
        // The check above leaves two possible texts, so whatever is not "managed" here is
        // "referenced".
        const QimportOptions options{mode == "managed" ? ImportMode::managed : ImportMode::referenced, folders, tags, assets};
        // The callback holds its own copy of the sink and forwards each reported item to it.
        return importQimport(lib, pathFromText(path), options, [sink](const std::string &item) { sink.add(item); });
    };
}

} // namespace qe
