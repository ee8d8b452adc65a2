// Per-library settings and the master password.
#include "core/app_state.h"
#include "handlers/settings.h"
#include "http/mobile_pairing.h"
#include "store/folder_store.h"
#include "store/settings_store.h"
#include "core/failure.h"
#include "abi/runtime.h"
#include "import/master_password.h"

#include <future>

namespace qe {

namespace {
// Runs `work` on a background thread and waits for it, so bulk file work yields to the window's
// thread; inline when the runtime no longer takes jobs.
void onBackground(const std::function<void()> &work)
{
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    const bool started = Runtime::instance().submitBackground([work, done] {
        try {
            work();
            done->set_value();
        } catch (...) {
            done->set_exception(std::current_exception());
        }
    });
    if (!started)
        work();
    else
        finished.get();
}
} // namespace

void registerSettingsModule(ModuleHandlers<SettingsHandlers> &h, AppState &app)
{
    auto lib = [&app] { return app.library(); };
    h.getSetting = [lib](std::string key) { return getSetting(*lib(), key); };
    // Mobile access and its token decide whether the phones' server runs: it follows each write.
    const auto followMobileAccess = [](const std::string &key, const std::shared_ptr<Library> &library) {
        if (key == kMobileAccessEnabledKey || key == kMobileAccessTokenKey)
            syncMobileAccess(library);
    };
    h.setSetting = [lib, followMobileAccess](std::string key, std::string value) {
        const auto library = lib();
        setSetting(*library, key, value);
        followMobileAccess(key, library);
    };
    h.deleteSetting = [lib, followMobileAccess](std::string key) {
        const auto library = lib();
        deleteSetting(*library, key);
        followMobileAccess(key, library);
    };
    h.clearAllSettings = [lib] { clearAllSettings(*lib()); };
    h.setMasterPassword = [lib](std::string password) { setMasterPasswordAlone(*lib(), password); };
    // The two long ones run off the settings' ordered lane (see Runtime::callAsync).
    h.changeMasterPassword = [lib](std::string current, std::string next) {
        auto library = lib();
        onBackground([&] { changeMasterPasswordAlone(*library, current, next); });
    };
    h.disableMasterPassword = [lib](std::string current) {
        auto library = lib();
        onBackground([&] { disableMasterPasswordDecrypting(*library, current); });
    };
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
