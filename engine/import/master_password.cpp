#include "import/master_password.h"

#include "core/failure.h"
#include "import/asset_encryption.h"
#include "store/library_keys.h"
#include "store/settings_store.h"

#include <atomic>
#include <mutex>

namespace qe {

namespace {
std::mutex g_masterPasswordCall;
std::atomic<bool> g_running{false};

// Holds the one master-password call's turn.
class Alone {
public:
    Alone() : m_lock(g_masterPasswordCall, std::try_to_lock)
    {
        if (!m_lock.owns_lock())
            throw Failure("Another master password change is still running", EngineErrorCode::masterPasswordBusy);
        g_running = true;
    }
    ~Alone() { g_running = false; }
    Alone(const Alone &) = delete;
    Alone &operator=(const Alone &) = delete;

private:
    std::unique_lock<std::mutex> m_lock;
};

// A second master-password call while one runs is refused (Alone): two changes at once would
// race on which sealed key stays, and a change during a removal would seal the key again.
} // namespace

bool masterPasswordCallRunning() { return g_running; }

void setMasterPasswordAlone(Library &lib, const std::string &newPassword)
{
    const Alone alone;
    setMasterPassword(lib, newPassword);
}

void changeMasterPasswordAlone(Library &lib, const std::string &currentPassword, const std::string &newPassword)
{
    const Alone alone;
    changeMasterPassword(lib, currentPassword, newPassword);
}

void disableMasterPasswordDecrypting(Library &lib, const std::string &currentPassword)
{
    const Alone alone;
    const MasterPasswordCheck check = requireMasterPassword(lib, currentPassword);
    if (encryptedAssetCount(lib) > 0) {
        // Files are sealed only with the library key, so a password without one sealed nothing.
        if (!check.key)
            throw Failure("The library key is missing, so its encrypted files cannot be opened");
        decryptEveryAsset(lib, check.key);
    }
    removeMasterPassword(lib);
}

} // namespace qe
