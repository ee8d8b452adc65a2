// Per-library settings and the master password.
#include "core/app_state.h"
#include "handlers/settings.h"
#include "store/settings_store.h"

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
    h.verifyMasterPassword = [lib](std::string password) { return verifyMasterPassword(*lib(), password); };
}

} // namespace qe
