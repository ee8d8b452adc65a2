// The missing-file check and opening a file in the default application.
#include "core/app_state.h"
#include "store/asset_edit.h"
#include "handlers/helpers.h"
#include "handlers/verification.h"
#include "core/failure.h"
#include "crypto/qrx.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace qe {

namespace {
void openWithDefaultApplication(AppState &app, const std::string &storedPath)
{
    namespace fs = std::filesystem;
    // An encrypted original is ciphertext on disk: the system's application would get noise.
    if (qrx::isEncryptedPath(storedPath))
        throw Failure("An encrypted file cannot be opened in another application: " + storedPath);
    // A stored path relative to the library is read against the open library, never against
    // the process's working folder.
    fs::path path(storedPath);
    if (!storedPath.empty() && path.is_relative()) {
        const auto lib = app.library();
        if (!lib)
            throw Failure("NoLibraryConfigured", EngineErrorCode::noLibraryConfigured);
        path = lib->folder() / path;
    }
    std::error_code ec;
    if (storedPath.empty() || !fs::exists(path, ec))
        throw Failure("File not found: " + storedPath);
    // An absolute path never reads as an option, and the argument list goes to the program
    // directly, without a shell.
    const std::string target = fs::absolute(path, ec).string();
    std::string program = "xdg-open";
    char *argv[] = {program.data(), const_cast<char *>(target.c_str()), nullptr};
    // The opener may run as long as the application it starts. A go-between process starts it
    // and exits at once, so the opener is never our child: nothing here waits for it, and the
    // system reaps it. The go-between's exit status is the start's error number.
    const pid_t between = ::fork();
    if (between < 0)
        throw systemFailure("Cannot open " + target, errno);
    if (between == 0) {
        pid_t opener = 0;
        ::_exit(posix_spawnp(&opener, "xdg-open", nullptr, nullptr, argv, environ));
    }
    int status = 0;
    while (::waitpid(between, &status, 0) < 0 && errno == EINTR) {
    }
    const int rc = WIFEXITED(status) ? WEXITSTATUS(status) : ECHILD;
    if (rc != 0)
        throw systemFailure("Cannot open " + target, rc);
}
} // namespace

void registerVerificationModule(ModuleHandlers<HelpersHandlers, VerificationHandlers> &h, AppState &app)
{
    h.verifyReferencedAssets = [&app] { return verifyReferencedFiles(*app.library()); };
    h.openFileInSystem = [&app](std::string path) { openWithDefaultApplication(app, path); };
}

} // namespace qe
