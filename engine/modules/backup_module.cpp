// Recovery points of the open library and their automatic schedule.
#include "store/change_journal.h"
#include "core/app_state.h"
#include "backup/auto_backup.h"
#include "core/events.h"
#include "engine_types_events.h"
#include "handlers/backup.h"
#include "import/asset_encryption.h"
#include "backup/recovery_points.h"
#include "core/failure.h"
#include "core/log.h"
#include "store/asset_edit.h"
#include "store/folder_store.h"
#include "store/mobile_device_store.h"

#include <cstdio>

namespace qe {

namespace {
std::shared_ptr<Library> openLibrary(AppState &app)
{
    auto lib = app.libraryOrNull();
    if (!lib)
        throw Failure("No library is open");
    return lib;
}
} // namespace

void shutdownBackupModule()
{
    backup::AutoBackup::instance().stop();
}

void registerBackupModule(ModuleHandlers<BackupHandlers> &h, AppState &app)
{
    h.listRecoveryPoints = [&app] { return backup::listRecoveryPoints(*openLibrary(app)); };
    h.createBackup = [&app](std::string label, std::optional<std::string> description) {
        return backup::createRecoveryPoint(*openLibrary(app), label, description);
    };
    h.deleteBackup = [&app](std::string id) { backup::deleteRecoveryPoint(*openLibrary(app), id); };
    h.restoreBackup = [&app](std::string id) {
        const auto lib = openLibrary(app);
        // Older rows may name a file as it was before a later encryption run changed it.
        markEncryptionUnsettled(*lib);
        // The phones paired now stay as they are: a phone revoked since the point was made must
        // not come back with it.
        const auto devices = listMobileDevices(*lib);
        backup::restoreRecoveryPoint(*lib, id);
        // A fresh open, so every module and every later call starts from the restored data.
        app.loadLibrary(lib->path());
        const auto reopened = app.library();
        replaceMobileDevices(*reopened, devices);
        // The restored rows describe the files of their day: each missing flag follows what is
        // on disk now.
        refreshMissingFlags(*reopened);
        auto orphans = backup::findOrphans(*reopened);
        const auto hidden = hiddenAssetIds(*reopened, orphans);
        std::erase_if(orphans, [&](const std::string &id) { return hidden.count(id) != 0; });
        // Every window drops what it shows of the library and loads it again.
        Events::instance().broadcast(EngineEvent{EngineEvent_LIBRARY_RESTORED{reopened->id()}});
        reopened->changes().recordMany();
        return orphans;
    };
    h.getBackupAutoInterval = [&app] { return backup::autoInterval(*openLibrary(app)); };
    h.setBackupAutoInterval = [&app](std::string interval) {
        backup::setAutoInterval(*openLibrary(app), interval);
        backup::AutoBackup::instance().wake();
    };

    app.onLibraryChanged([](const std::shared_ptr<Library> &lib) {
        if (lib) {
            try {
                backup::cleanUpLeftovers(*lib);
            } catch (const std::exception &e) {
                logWarning(lcBackup, "cannot clean the backups folder: ", e.what());
            }
        }
        backup::AutoBackup::instance().libraryChanged(lib);
    });
}

} // namespace qe
