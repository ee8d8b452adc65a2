// Opens the library given on the command line and encrypts ("encrypt <level>") or decrypts
// ("decrypt") one folder's files, saying "started" first, so the test can kill it part-way.
#include "core/app_state.h"
#include "engine_harness.h"
#include "import/asset_encryption.h"
#include "import/master_password.h"

#include <cstdio>
#include <string>

int main(int argc, char **argv)
{
    if (argc < 6)
        return 2;
    harness::installPostBox();
    qe::AppState::instance().setAppDataDir(argv[1]);
    qe::AppState::instance().loadLibrary(argv[2]);
    const std::string folder = argv[3], password = argv[4], what = argv[5];
    std::puts("started");
    std::fflush(stdout);
    auto lib = qe::AppState::instance().library();
    if (what == "encrypt" && argc == 7)
        qe::encryptFolderAssets(*lib, folder, password, argv[6]);
    else if (what == "decrypt")
        qe::decryptFolderAssets(*lib, folder, password);
    else if (what == "disable")
        qe::disableMasterPasswordDecrypting(*lib, password);
    else
        return 2;
    return 0;
}
