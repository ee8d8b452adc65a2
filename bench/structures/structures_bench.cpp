// Deep structures from outside, against the clock.
//
//   bench_structures [tag levels] [folder levels] [work folder]
//
// Imports a manifest whose tags form one parent chain (2,000 by default) into an empty library,
// then one whose folders form a chain (30,000 by default; all but the deepest levels a folder
// can be made at are refused), then reads the folder tree of a library holding a chain of that
// length, written straight into its database as an earlier version could. Prints the seconds of
// each.
#include "core/app_state.h"
#include "import/qimport.h"
#include "store/folder_store.h"
#include "store/tag_store.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

double secondsOf(const std::function<void()> &work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::shared_ptr<qe::Library> freshLibrary(const fs::path &work, const std::string &name)
{
    fs::create_directories(work / name);
    qe::AppState::instance().setAppDataDir(work / ("app-" + name));
    qe::AppState::instance().createLibrary((work / name).string(), "Bench.quonta");
    return qe::AppState::instance().library();
}

} // namespace

int main(int argc, char **argv)
{
    const int tagLevels = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int folderLevels = argc > 2 ? std::atoi(argv[2]) : 30000;
    const fs::path work = argc > 3 ? fs::path(argv[3]) : fs::temp_directory_path() / ("bench-structures-" + std::to_string(::getpid()));
    fs::remove_all(work);
    fs::create_directories(work);

    json tags = json::array();
    for (int i = 0; i < tagLevels; ++i) {
        json t = {{"name", "L" + std::to_string(i)}};
        if (i)
            t["parents"] = {"L" + std::to_string(i - 1)};
        tags.push_back(t);
    }
    std::ofstream(work / "tags.qimport") << json{{"tags", tags}}.dump();
    json folders = json::array();
    for (int i = 0; i < folderLevels; ++i)
        folders.push_back({{"external_id", "f" + std::to_string(i)},
                           {"name", "L" + std::to_string(i)},
                           {"parent_external_id", i ? json("f" + std::to_string(i - 1)) : json(nullptr)}});
    std::ofstream(work / "folders.qimport") << json{{"folders", folders}}.dump();

    auto tagLib = freshLibrary(work, "tags");
    const double tagSeconds = secondsOf([&] { qe::importQimport(tagLib, work / "tags.qimport", {}, {}); });
    std::printf("tag chain of %d levels: %.3f s (%zu tags)\n", tagLevels, tagSeconds, qe::allTags(*tagLib).size());

    auto folderLib = freshLibrary(work, "folders");
    const double folderSeconds = secondsOf([&] { qe::importQimport(folderLib, work / "folders.qimport", {}, {}); });
    std::printf("folder chain of %d levels: %.3f s (%zu folders made)\n", folderLevels, folderSeconds,
                qe::allFoldersFlat(*folderLib).size());

    folderLib->db().exec(("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                          std::to_string(folderLevels - 1) +
                          ") INSERT INTO folders (id, name, parent_id, status, sort_order, created_at, updated_at) "
                          "SELECT 'deep-' || i, 'Level ' || i, CASE WHEN i = 0 THEN NULL ELSE 'deep-' || (i - 1) END, "
                          "'active', 0, 0, 0 FROM n")
                             .c_str());
    size_t roots = 0;
    const double treeSeconds = secondsOf([&] { roots = qe::folderTree(*folderLib).size(); });
    std::printf("tree of a library holding a chain of %d levels: %.3f s (%zu top folders)\n", folderLevels, treeSeconds, roots);

    qe::AppState::instance().closeLibrary();
    fs::remove_all(work);
    return 0;
}
