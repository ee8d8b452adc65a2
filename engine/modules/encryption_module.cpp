// Encrypting and decrypting the files of protected folders.
#include "core/app_state.h"
#include "handlers/encryption.h"
#include "import/asset_encryption.h"

namespace qe {

// Passes each request on to the asset encryption functions, asking the app for its library at
// every call, so that a request works on the library open at that moment and not on the one open
// at registration.
void registerEncryptionModule(ModuleHandlers<EncryptionHandlers> &h, AppState &app)
{
    auto lib = [&app] { return app.library(); };
    h.encryptFolderAssets = [lib](std::string folderId, std::string password, std::string level) {
        return encryptFolderAssets(*lib(), folderId, password, level);
    };
    h.decryptFolderAssets = [lib](std::string folderId, std::string password) {
        return decryptFolderAssets(*lib(), folderId, password);
    };
    h.decryptAsset = [lib](std::string assetId, std::string password) { return decryptAsset(*lib(), assetId, password); };
}

} // namespace qe
