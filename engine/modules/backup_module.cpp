// Recovery points of the open library and their automatic schedule.
#include "core/app_state.h"
#include "backup/auto_backup.h"
#include "core/events.h"
#include "abi/modules.h"
#include "backup/recovery_points.h"
#include "abi/runtime.h"

#include <nlohmann/json.hpp>

namespace qe {

namespace {
std::shared_ptr<Library> openLibrary()
{
    auto lib = AppState::instance().libraryOrNull();
    if (!lib)
        throw Failure("No library is open");
    return lib;
}
} // namespace

void shutdownBackupModule()
{
    backup::AutoBackup::instance().stop();
}

void registerBackupModule(Handlers &h)
{
    h.listRecoveryPoints = [] { return backup::listRecoveryPoints(*openLibrary()); };
    h.createBackup = [](std::string label, std::optional<std::string> description) {
        return backup::createRecoveryPoint(*openLibrary(), label, description);
    };
    h.deleteBackup = [](std::string id) { backup::deleteRecoveryPoint(*openLibrary(), id); };
    h.restoreBackup = [](std::string id) {
        const auto lib = openLibrary();
        backup::restoreRecoveryPoint(*lib, id);
        // A fresh open, so every module and every later call starts from the restored data.
        AppState::instance().loadLibrary(lib->path());
        const auto reopened = AppState::instance().library();
        const auto orphans = backup::findOrphans(*reopened);
        // Every window drops what it shows of the library and loads it again.
        const nlohmann::json event = {{"type", "LIBRARY_RESTORED"},
                                      {"library_id", reopened->id()},
                                      {"payload", {{"library_id", reopened->id()}}}};
        Events::instance().broadcast(event.dump());
        return orphans;
    };
    h.getBackupAutoInterval = [] { return backup::autoInterval(*openLibrary()); };
    h.setBackupAutoInterval = [](std::string interval) {
        backup::setAutoInterval(*openLibrary(), interval);
        backup::AutoBackup::instance().wake();
    };

    AppState::instance().onLibraryChanged(
        [](const std::shared_ptr<Library> &lib) { backup::AutoBackup::instance().libraryChanged(lib); });
}

} // namespace qe
