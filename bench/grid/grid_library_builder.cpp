// bench_grid_library <folder> <count>: the engine's data folder <folder>/app and a library in
// <folder> filled by the shared builder; prints the library's path on its last line.
#include "core/app_state.h"
#include "library_builder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_grid_library <folder> <count>\n");
        return 2;
    }
    const std::filesystem::path root(argv[1]);
    std::filesystem::create_directories(root / "app");
    auto &app = qe::AppState::instance();
    app.setAppDataDir(root / "app");
    app.createLibrary(root.string(), "grid");
    const std::string path = app.library()->path();
    buildLibrary(*app.library(), std::max(1000, std::atoi(argv[2])));
    app.closeLibrary();
    std::printf("%s\n", path.c_str());
    return 0;
}
