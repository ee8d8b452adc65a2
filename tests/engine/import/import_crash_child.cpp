// Opens the library given on the command line and imports every file of a folder, slowly
// enough that the test can kill it part-way; or, with "together" after the folder, all of them
// in one import at full speed once told to start, exiting with 3 when any file failed (its
// message on stderr).
#include "engine_harness.h"

#include "core/app_state.h"
#include "import/importer.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

int main(int argc, char **argv)
{
    if (argc != 4 && argc != 5)
        return 2;
    harness::installPostBox();
    qe::AppState::instance().setAppDataDir(argv[1]);
    qe::AppState::instance().loadLibrary(argv[2]);
    std::vector<std::string> files;
    for (const auto &e : std::filesystem::directory_iterator(argv[3]))
        files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    if (argc == 5 && std::string(argv[4]) == "together") {
        // Says when the library is open, then waits for the word to start.
        std::puts("opened");
        std::fflush(stdout);
        std::getchar();
        bool failed = false;
        qe::runImport(qe::AppState::instance().library(), {files, std::nullopt, std::nullopt, qe::ImportMode::managed, false},
                      [&](const qe::ImportStreamItem &item) {
                          if (const auto *error = std::get_if<qe::ImportStreamItem_ImportError>(&item.value)) {
                              failed = true;
                              std::fprintf(stderr, "%s\n", error->message.c_str());
                          }
                      });
        return failed ? 3 : 0;
    }
    // One file at a time, with a pause after each commit, so the kill lands mid-import.
    qe::onAssetImported([](qe::Library &, const std::string &, const std::optional<std::string> &) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    });
    for (const auto &f : files)
        qe::runImport(qe::AppState::instance().library(), {{f}, std::nullopt, std::nullopt, qe::ImportMode::managed, false}, {});
    return 0;
}
