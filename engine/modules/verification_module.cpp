// The missing-file check and opening a file in the default application.
#include "core/app_state.h"
#include "store/asset_edit.h"
#include "handlers/helpers.h"
#include "handlers/verification.h"
#include "core/failure.h"

#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char **environ;

namespace qe {

namespace {
void openWithDefaultApplication(const std::string &path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (path.empty() || !fs::exists(path, ec))
        throw Failure("File not found: " + path);
    // An absolute path never reads as an option, and the argument list goes to the program
    // directly, without a shell.
    const std::string target = fs::absolute(path, ec).string();
    std::string program = "xdg-open";
    char *argv[] = {program.data(), const_cast<char *>(target.c_str()), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    if (rc != 0)
        throw Failure("Cannot open " + target + ": " + std::strerror(rc));
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
}
} // namespace

void registerVerificationModule(ModuleHandlers<HelpersHandlers, VerificationHandlers> &h)
{
    h.verifyReferencedAssets = [] { return verifyReferencedFiles(*AppState::instance().library()); };
    h.openFileInSystem = [](std::string path) { openWithDefaultApplication(path); };
}

} // namespace qe
