// Another application's library, written by the test in that application's layout, converted
// through the engine's dispatch and imported into a real library; and folders that are no such
// library, or that try to reach outside it.
#include "engine_harness.h"
#include "media_fixtures.h"
#include "store/asset_store.h"
#include "store/filter_query.h"
#include "store/folder_store.h"
#include "store/tag_store.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

namespace fs = std::filesystem;
using harness::call;
using nlohmann::json;
using namespace fixtures;

namespace {

void writeText(const fs::path &file, const std::string &text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

void writeItem(const fs::path &library, const std::string &id, const json &meta)
{
    writeText(library / "images" / (id + ".info") / "metadata.json", meta.dump());
}

// Every path under `root` with its size, to show the library was left as it was.
std::map<std::string, uintmax_t> listing(const fs::path &root)
{
    std::map<std::string, uintmax_t> out;
    for (const auto &e : fs::recursive_directory_iterator(root))
        out[e.path().string()] = e.is_regular_file() && !e.is_symlink() ? e.file_size() : 0;
    return out;
}

harness::Reply convert(const fs::path &library, const fs::path &manifest)
{
    return call("generateEagleQimport", library.string(), manifest.string());
}

std::vector<std::string> importErrors(const fs::path &manifest)
{
    const int64_t port = harness::openPort();
    const auto reply = call("importQimportFile", std::to_string(port), manifest.string(), std::string("referenced"), true, true, true);
    EXPECT_EQ(reply.action, 0) << harness::errorOf(reply);
    std::vector<std::string> errors;
    for (const auto &m : harness::messages(port))
        if (m.action == 0) {
            const json item = json::parse(m.text);
            if (item["type"] == "ImportError")
                errors.push_back(item["message"]);
        }
    return errors;
}

} // namespace

// Nested folders, tag groups, notes, addresses and ratings reach the library; a deleted item,
// a name that would leave its folder, linked files and oversized metadata stay out; a missing file is reported by
// the import; repeated folder ids and an over-deep tree end; the library is never written.
TEST(EagleTest, ALibraryIsImportedWithItsFoldersTagsAndFields)
{
    harness::TempDir files;
    const fs::path lib = files / "Photos.library";
    json deep = json::array();
    for (int level = 100; level >= 1; --level) // a chain deeper than any kept
        deep = json::array({{{"id", "D" + std::to_string(level)}, {"name", "level " + std::to_string(level)}, {"children", deep}}});
    const json metadata = {
        {"folders",
         json::array({{{"id", "F1"},
                       {"name", "Trips"},
                       {"children", json::array({{{"id", "F2"}, {"name", "2023"}, {"children", json::array()}},
                                                 {{"id", "F1"}, {"name", "Again"}, {"children", json::array({{{"id", "F9"}, {"name", "Under again"}}})}}})}},
                      {{"id", "F3"}, {"name", "Work"}, {"children", deep}},
                      "not a folder"})},
        {"tagsGroups", json::array({{{"name", "Places"}, {"tags", {"beach", "city"}}}, 7})},
    };
    writeText(lib / "metadata.json", metadata.dump());
    writeText(lib / "tags.json", json{{"historyTags", {"beach", "sunset", "unused"}}, {"starredTags", {"city"}}}.dump());

    writeItem(lib, "A", {{"id", "A"}, {"name", "Beach day"}, {"ext", "jpg"}, {"tags", {"beach", "sunset"}}, {"folders", {"F2", "nowhere"}},
                         {"annotation", "low tide"}, {"url", "https://example.org/a"}, {"star", 4}, {"isDeleted", false}});
    writeJpeg(lib / "images/A.info/Beach day.jpg", 32, 24, {200, 10, 10}, {0, 0, 0});
    writeItem(lib, "B", {{"id", "B"}, {"name", "été, #1 (copy).v2"}, {"ext", "jpg"}, {"folders", {"F3"}}, {"star", 9}, {"tags", "not a list"}});
    writeJpeg(lib / "images/B.info/été, #1 (copy).v2.jpg", 32, 24, {10, 200, 10}, {0, 0, 0});
    writeItem(lib, "C", {{"id", "C"}, {"name", "gone"}, {"ext", "jpg"}, {"isDeleted", true}});
    writeJpeg(lib / "images/C.info/gone.jpg", 32, 24, {10, 10, 200}, {0, 0, 0});
    writeItem(lib, "D", {{"id", "D"}, {"name", "../../outside"}, {"ext", "jpg"}});
    writeJpeg(files / "outside.jpg", 32, 24, {90, 90, 90}, {0, 0, 0});
    writeItem(lib, "E", {{"id", "E"}, {"name", "linked"}, {"ext", "jpg"}});
    fs::create_symlink(files / "outside.jpg", lib / "images/E.info/linked.jpg");
    fs::create_directories(files / "elsewhere.info");
    writeText(files / "elsewhere.info/metadata.json", json{{"name", "outside"}, {"ext", "jpg"}}.dump());
    fs::create_directory_symlink(files / "elsewhere.info", lib / "images/L.info");
    writeItem(lib, "M", {{"id", "M"}, {"name", "missing"}, {"ext", "png"}});
    writeText(lib / "images/N.info/metadata.json", "{ not json");
    // Valid, but past the size an item's metadata may have.
    writeText(lib / "images/P.info/metadata.json",
              std::string((1u << 20) + 1, ' ') + json{{"id", "P"}, {"name", "padded"}, {"ext", "jpg"}}.dump());
    writeJpeg(lib / "images/P.info/padded.jpg", 32, 24, {50, 50, 50}, {0, 0, 0});
    const auto before = listing(lib);

    const fs::path manifest = files / "out" / "eagle.qimport";
    const auto reply = convert(lib, manifest);
    ASSERT_EQ(reply.action, 0) << harness::errorOf(reply);
    EXPECT_EQ(listing(lib), before) << "the library is only read";

    const json doc = json::parse(std::ifstream(manifest));
    std::set<std::string> paths;
    for (const auto &a : doc["assets"])
        paths.insert(a["path"]);
    EXPECT_EQ(paths, (std::set<std::string>{(lib / "images/A.info/Beach day.jpg").string(), (lib / "images/B.info/été, #1 (copy).v2.jpg").string(),
                                            (lib / "images/M.info/missing.png").string()}));
    std::map<std::string, std::optional<std::string>> parentOf;
    for (const auto &f : doc["folders"])
        parentOf[f["external_id"]] = f["parent_external_id"].is_null() ? std::nullopt : std::optional<std::string>(f["parent_external_id"]);
    EXPECT_EQ(parentOf.count("F9"), 0u) << "what lies under a repeated id is left out";
    EXPECT_EQ(parentOf.at("D63"), std::optional<std::string>("D62"));
    EXPECT_EQ(parentOf.count("D64"), 0u) << "the tree is cut at its depth limit";

    harness::TestLibrary target;
    const auto errors = importErrors(manifest);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors.front().find("missing.png"), std::string::npos) << errors.front();

    std::map<std::string, qe::Asset> byTitle;
    for (const auto &a : qe::allAssets(*target.lib))
        byTitle[a.title.value_or("")] = a;
    ASSERT_EQ(byTitle.size(), 2u);
    const qe::Asset &a = byTitle.at("Beach day");
    EXPECT_EQ(a.notes.value_or(""), "low tide");
    EXPECT_EQ(a.links.value_or(""), "https://example.org/a");
    EXPECT_EQ(a.rating.value_or(0), 4);
    EXPECT_FALSE(a.isManaged);
    ASSERT_EQ(a.folders.size(), 1u);
    EXPECT_EQ(a.folders.front().name, "2023");
    std::set<std::string> tagNames;
    for (const auto &[group, tags] : a.groupedTags)
        for (const auto &t : tags)
            tagNames.insert(t.name);
    EXPECT_EQ(tagNames, (std::set<std::string>{"beach", "sunset"}));
    const qe::Asset &b = byTitle.at("été, #1 (copy).v2");
    EXPECT_EQ(b.rating.value_or(0), 0) << "a rating out of range is dropped";
    ASSERT_EQ(b.folders.size(), 1u);
    EXPECT_EQ(b.folders.front().name, "Work");

    std::map<std::string, std::string> groupNames;
    for (const auto &g : qe::allTagGroups(*target.lib))
        groupNames[g.id] = g.name;
    std::map<std::string, std::set<std::string>> tagGroups;
    for (const auto &t : qe::allTags(*target.lib))
        for (const auto &g : t.groupIds)
            tagGroups[t.name].insert(groupNames[g]);
    EXPECT_EQ(tagGroups["beach"], std::set<std::string>{"Places"});
    EXPECT_EQ(tagGroups["city"], std::set<std::string>{"Places"});
    EXPECT_TRUE(qe::findTagIdByName(*target.lib, "unused").has_value()) << "the library's tag list is carried over";
}

// A folder that is no such library, or a manifest aimed into the library, fails readably and
// writes nothing.
TEST(EagleTest, AnythingElseIsRefused)
{
    harness::TempDir files;
    writeText(files / "plain/readme.txt", "hello");
    writeText(files / "file.txt", "hello");
    writeText(files / "broken.library/metadata.json", "{ not json");
    fs::create_directories(files / "broken.library/images");
    writeText(files / "elsewhere/metadata.json", "{}");
    fs::create_directories(files / "linked.library/images");
    fs::create_symlink(files / "elsewhere/metadata.json", files / "linked.library/metadata.json");
    writeText(files / "good.library/metadata.json", "{}");
    fs::create_directories(files / "good.library/images");
    struct Case {
        const char *name;
        fs::path library, manifest;
        const char *error;
        qe::EngineErrorCode code = qe::EngineErrorCode::unspecified; // what the client tells the user by
    };
    const std::vector<Case> cases = {
        {"a plain folder", files / "plain", files / "m1.qimport", "Not a library", qe::EngineErrorCode::notALibrary},
        {"a file", files / "file.txt", files / "m2.qimport", "Not a folder", qe::EngineErrorCode::pathNotFound},
        {"missing", files / "none.library", files / "m3.qimport", "Not a folder", qe::EngineErrorCode::pathNotFound},
        {"metadata not JSON", files / "broken.library", files / "m4.qimport", "Not a library", qe::EngineErrorCode::notALibrary},
        {"metadata a link", files / "linked.library", files / "m5.qimport", "Not a library", qe::EngineErrorCode::notALibrary},
        {"manifest inside", files / "good.library", files / "good.library/images/m.qimport", "inside the library"},
        {"manifest relative", files / "good.library", "m7.qimport", "absolute"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto reply = convert(c.library, c.manifest);
        EXPECT_NE(harness::errorOf(reply).find(c.error), std::string::npos) << harness::errorOf(reply);
        EXPECT_EQ(reply.errorCode(), c.code);
        EXPECT_FALSE(fs::exists(c.manifest));
    }
    EXPECT_FALSE(fs::exists(files / "good.library/images/m.qimport"));
    ASSERT_EQ(convert(files / "good.library", files / "empty.qimport").action, 0);
    const json empty = json::parse(std::ifstream(files / "empty.qimport"));
    EXPECT_TRUE(empty["assets"].empty());
}
