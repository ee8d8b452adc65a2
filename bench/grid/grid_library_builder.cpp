// bench_grid_library <folder> <count> [realistic]: the engine's data folder <folder>/app and a
// library in <folder> filled by the shared builder (untagged, palettes, scattered times and some
// referenced assets when "realistic" is given); prints the library's path on its last line.
#include "core/app_state.h"
#include "library_builder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_grid_library <folder> <count> [realistic]\n");
        return 2;
    }
    const std::filesystem::path root(argv[1]);
    std::filesystem::create_directories(root / "app");
    auto &app = qe::AppState::instance();
    app.setAppDataDir(root / "app");
    app.createLibrary(root.string(), "grid");
    const std::string path = app.library()->path();
    BuildOptions options;
    options.realistic = argc > 3 && std::string_view(argv[3]) == "realistic";
    buildLibrary(*app.library(), std::max(1000, std::atoi(argv[2])), options);
    app.closeLibrary();
    std::printf("%s\n", path.c_str());
    return 0;
}
