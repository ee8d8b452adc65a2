// Per-library settings and the master password.
#include "core/app_state.h"
#include "handlers/settings.h"
#include "store/folder_store.h"
#include "store/settings_store.h"
#include "core/failure.h"

namespace qe {

void registerSettingsModule(ModuleHandlers<SettingsHandlers> &h)
{
    auto lib = [] { return AppState::instance().library(); };
    h.getSetting = [lib](std::string key) { return getSetting(*lib(), key); };
    h.setSetting = [lib](std::string key, std::string value) { setSetting(*lib(), key, value); };
    h.deleteSetting = [lib](std::string key) { deleteSetting(*lib(), key); };
    h.clearAllSettings = [lib] { clearAllSettings(*lib()); };
    h.setMasterPassword = [lib](std::string password) { setMasterPassword(*lib(), password); };
    h.changeMasterPassword = [lib](std::string current, std::string next) { changeMasterPassword(*lib(), current, next); };
    h.disableMasterPassword = [lib](std::string current) { disableMasterPassword(*lib(), current); };
    // The unlock's count and wait after failures hold for a bare check too.
    h.verifyMasterPassword = [lib](std::string password) {
        switch (FolderSessions::instance().tryMasterPassword(*lib(), password)) {
        case FolderSessions::Attempt::Blocked:
            throw Failure("Too many attempts; wait a moment and try again", EngineErrorCode::tooManyAttempts);
        case FolderSessions::Attempt::Refused:
            return false;
        case FolderSessions::Attempt::Accepted:
            break;
        }
        return true;
    };
}

} // namespace qe
