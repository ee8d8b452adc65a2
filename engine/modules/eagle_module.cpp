// Another application's library converted into a manifest the import reads.
#include "handlers/eagle.h"
#include "import/eagle.h"
#include "store/asset_store.h"

namespace qe {
class AppState;

void registerEagleModule(ModuleHandlers<EagleHandlers> &h, AppState &)
{
    h.generateEagleQimport = [](std::string libraryPath, std::string manifestPath) {
        convertEagleLibrary(pathFromText(libraryPath), pathFromText(manifestPath));
    };
}

} // namespace qe
