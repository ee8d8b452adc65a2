// Engine start-up and library management.
#include "core/app_state.h"
#include "handlers/init.h"
#include "core/failure.h"

namespace qe {

// The handlers keep `app` by reference, so the AppState must outlive the handler table. String
// arguments come in by value, so a handler owns its copies for the whole call, whatever the caller
// does with the originals.
void registerInitModule(ModuleHandlers<InitHandlers> &h, AppState &app)
{
    h.setupAppDataDir = [&app](std::string dir) { app.setAppDataDir(dir); };
    h.initApp = [&app] { app.initApp(); };
    h.loadLibrary = [&app](std::string path) { app.loadLibrary(path); };
    h.createLibrary = [&app](std::string parent, std::string name) { return app.createLibrary(parent, name); };
    h.removeLibrary = [&app](std::string path) { app.removeLibrary(path); };
    h.getKnownLibraries = [&app] { return app.knownLibraries(); };
    h.getCurrentLibrary = [&app] { return app.library()->path(); };
    h.getCurrentLibraryId = [&app] { return app.library()->id(); };
}

} // namespace qe
