// Packs between real libraries on disk, through the engine's dispatch: round trips into an empty
// library, each answer to a duplicate question, and packs built by hand to do harm.
#include "core/app_state.h"
#include "engine_harness.h"
#include "media_fixtures.h"
#include "import/importer.h"
#include "store/asset_store.h"
#include "store/filter_query.h"
#include "store/folder_store.h"
#include "store/tag_store.h"

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <set>
#include <thread>

namespace fs = std::filesystem;
using harness::call;
using harness::result;
using nlohmann::json;
using namespace fixtures;

namespace {

using TextList = std::vector<std::string>;

struct StreamRun {
    harness::Reply reply;
    std::vector<json> items;
};

StreamRun importPack(const fs::path &pack, int64_t port = harness::openPort())
{
    StreamRun run;
    run.reply = call("importQuontaPack", std::to_string(port), pack.string());
    for (const auto &m : harness::messages(port))
        if (m.action == 0)
            run.items.push_back(json::parse(m.text));
    return run;
}

// What a user sees of a library: per file name its title, notes, rating, "group/tag" names and
// folder paths.
std::map<std::string, std::string> signature(qe::Library &lib)
{
    std::map<std::string, std::string> groupNames{{"General", "General"}};
    for (const auto &g : qe::allTagGroups(lib))
        groupNames[g.id] = g.name;
    std::map<std::string, qe::Folder> folders;
    for (const auto &f : qe::allFoldersFlat(lib))
        folders[f.id] = f;
    auto pathOf = [&](std::string id) {
        std::string out;
        for (auto it = folders.find(id); it != folders.end(); it = it->second.parentId ? folders.find(*it->second.parentId) : folders.end())
            out = "/" + it->second.name + out;
        return out;
    };
    std::map<std::string, std::string> out;
    for (const auto &a : qe::allAssets(lib)) {
        std::set<std::string> parts;
        for (const auto &[key, tags] : a.groupedTags)
            for (const auto &t : tags)
                parts.insert("tag " + groupNames[key] + "/" + t.name);
        for (const auto &f : a.folders)
            parts.insert("in " + pathOf(f.id));
        std::string line = a.title.value_or("-") + "|" + a.notes.value_or("-") + "|" + std::to_string(a.rating.value_or(0));
        for (const auto &p : parts)
            line += "|" + p;
        out[a.filename] += line;
    }
    return out;
}

// A tar member header, by hand, so a test can write whatever a hostile pack would.
void tarMember(std::string &out, const std::string &name, char type, uint64_t declared, const std::string &data,
               const std::string &link = {})
{
    std::string h(512, '\0');
    std::copy(name.begin(), name.begin() + std::min<size_t>(name.size(), 99), h.begin());
    auto octal = [&](size_t at, size_t width, uint64_t v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%0*llo", int(width - 1), static_cast<unsigned long long>(v));
        std::copy(buf, buf + width - 1, h.begin() + long(at));
    };
    octal(100, 8, 0644);
    octal(108, 8, 0);
    octal(116, 8, 0);
    octal(124, 12, declared);
    octal(136, 12, 0);
    h[156] = type;
    std::copy(link.begin(), link.end(), h.begin() + 157);
    std::copy_n("ustar\0" "00", 8, h.begin() + 257);
    std::fill(h.begin() + 148, h.begin() + 156, ' ');
    unsigned sum = 0;
    for (unsigned char c : h)
        sum += c;
    char buf[8];
    std::snprintf(buf, sizeof buf, "%06o", sum);
    std::copy(buf, buf + 7, h.begin() + 148);
    out += h;
    out += data;
    out.append((512 - data.size() % 512) % 512, '\0');
}

std::string manifest(const std::string &extraFolders = "[]", const std::string &filename = "x.jpg", size_t size = 3)
{
    return R"({"format":"quontapack","version":1,"folders":)" + extraFolders +
           R"(,"tags":[],"groups":[],"assets":[{"n":0,"filename":")" + filename + R"(","file_size":)" + std::to_string(size) + "}]}";
}

void writeFile(const fs::path &p, const std::string &bytes)
{
    std::ofstream(p, std::ios::binary) << bytes;
}

class PackTest : public ::testing::Test {
protected:
    TempDir files;
    TempDir out;
    std::map<std::string, qe::Asset> byName;
    std::string tripsId;

    // Photos a, b, c, d; a in Trips/2023 with "sun" (group Places) and "red"; b titled, rated
    // and with notes; c only in Trips; d in a locked folder, which a pack leaves out.
    void fill(harness::TestLibrary &source)
    {
        qe::Library &lib = *source.lib;
        const std::vector<std::pair<std::string, Rgb>> photos = {
            {"a.jpg", {220, 20, 20}}, {"b.jpg", {20, 220, 20}}, {"c.jpg", {20, 20, 220}}, {"d.jpg", {220, 220, 20}}};
        TextList paths;
        for (const auto &[name, colour] : photos) {
            writeJpeg(files / name, 64, 48, colour, {0, 0, 0});
            paths.push_back((files / name).string());
        }
        for (auto &a : qe::runImport(source.lib, {paths, std::nullopt, std::nullopt, qe::ImportMode::managed, true}, {}))
            byName[a.filename] = a;
        const qe::Folder trips = qe::createFolder(lib, "Trips", std::nullopt);
        const qe::Folder year = qe::createFolder(lib, "2023", trips.id);
        const qe::Folder vault = qe::createFolder(lib, "Vault", std::nullopt);
        qe::addAssetsToFolder(lib, {byName["a.jpg"].id}, year.id);
        qe::addAssetsToFolder(lib, {byName["c.jpg"].id}, trips.id);
        qe::addAssetsToFolder(lib, {byName["d.jpg"].id}, vault.id);
        const qe::TagGroup places = qe::createTagGroup(lib, "Places", std::nullopt, std::nullopt);
        qe::Tag sun, red;
        sun.name = "sun";
        red.name = "red";
        qe::assignTag(lib, {byName["a.jpg"].id}, qe::createTag(lib, sun, {places.id}, {}), places.id);
        qe::assignTag(lib, {byName["a.jpg"].id}, qe::createTag(lib, red, {}, {}), "General");
        ASSERT_EQ(call("updateAssetTitle", byName["b.jpg"].id, std::optional<std::string>("Beach")).action, 0);
        ASSERT_EQ(call("updateAssetNotes", byName["b.jpg"].id, std::optional<std::string>("low tide")).action, 0);
        ASSERT_EQ(call("updateAssetRating", byName["b.jpg"].id, std::optional<uint8_t>(4)).action, 0);
        qe::setFolderProtection(lib, vault.id, "ui_only");
        qe::updateFolderProperties(lib, vault.id, qe::FolderPropertiesUpdate{.isLocked = true});
        tripsId = trips.id;
    }
};

// The library, a folder and a selection, each into an empty library: what arrives is what the
// source shows of the same assets, and the locked folder's asset stays out.
TEST_F(PackTest, RoundTripsIntoAnEmptyLibrary)
{
    struct Case {
        const char *name;
        std::function<harness::Reply(const fs::path &)> exportTo;
        std::set<std::string> expected;
    };
    harness::TestLibrary source;
    fill(source);
    const auto whole = signature(*source.lib);
    ASSERT_EQ(whole.count("d.jpg"), 0u) << "a locked folder's asset is not listed";
    const std::string a = byName["a.jpg"].id, b = byName["b.jpg"].id, d = byName["d.jpg"].id;
    const std::vector<Case> cases = {
        {"library", [](const fs::path &p) { return call("exportAsQuontaPack", TextList{}, p.string()); }, {"a.jpg", "b.jpg", "c.jpg"}},
        {"folder", [&](const fs::path &p) { return call("exportFolderAsQuontaPack", tripsId, p.string()); }, {"a.jpg", "c.jpg"}},
        {"selection", [&](const fs::path &p) { return call("exportAsQuontaPack", TextList{a, b, d}, p.string()); }, {"a.jpg", "b.jpg"}},
    };
    std::vector<fs::path> packs;
    for (const auto &c : cases) {
        packs.push_back(out / (std::string(c.name) + ".quontapack"));
        const auto reply = c.exportTo(packs.back());
        ASSERT_EQ(reply.action, 0) << c.name << ": " << harness::errorOf(reply);
        EXPECT_TRUE(fs::is_regular_file(packs.back()));
    }
    std::set<std::string> leftovers;
    for (const auto &e : fs::directory_iterator(out.path()))
        leftovers.insert(e.path().filename().string());
    EXPECT_EQ(leftovers.size(), cases.size()) << "no temporary file stays beside the packs";

    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        harness::TestLibrary empty;
        const StreamRun run = importPack(packs[i]);
        ASSERT_EQ(run.reply.action, 0) << harness::errorOf(run.reply);
        ASSERT_FALSE(run.items.empty());
        EXPECT_EQ(run.items.back()["state"], "done");
        // The counts as numbers, for the client's own wording.
        EXPECT_EQ(run.items.back()["imported"], cases[i].expected.size());
        EXPECT_EQ(run.items.back()["skipped"], 0);
        EXPECT_EQ(run.items.back()["failed"], 0);
        std::map<std::string, std::string> expected;
        for (const auto &name : cases[i].expected)
            expected[name] = whole.at(name);
        // A folder's pack starts at that folder; the selection keeps the folders' ancestors.
        EXPECT_EQ(signature(*empty.lib), expected);
    }
}

// The same pack into the library it came from: each answer does what it says, and a question
// takes one answer only.
TEST_F(PackTest, DuplicateAnswers)
{
    harness::TestLibrary library;
    fill(library);
    const fs::path pack = out / "one.quontapack";
    const std::string a = byName["a.jpg"].id;
    ASSERT_EQ(call("exportAsQuontaPack", TextList{a}, pack.string()).action, 0);
    qe::Library &lib = *library.lib;
    const qe::Folder other = qe::createFolder(lib, "Other", std::nullopt);
    qe::removeAssetsFromFolder(lib, {a}, qe::allFoldersFlat(lib).front().id);

    struct Case {
        const char *resolution;
        bool merge;
        int gained; // visible, untrashed assets
        bool originalKept;
    };
    const std::vector<Case> cases = {
        {"cancel", false, 0, true}, {"useExisting", true, 0, true}, {"keepBoth", false, 1, true}, {"replaceExisting", false, 0, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.resolution);
        const size_t before = qe::allAssets(lib).size();
        const int64_t port = harness::openPort();
        auto running = std::async(std::launch::async, [&] { return importPack(pack, port); });
        std::string requestId;
        for (int waited = 0; waited < 500 && requestId.empty(); ++waited) {
            for (const auto &m : harness::messages(port))
                if (m.action == 0 && json::parse(m.text)["type"] == "PackDuplicateDetected")
                    requestId = json::parse(m.text)["request_id"];
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_FALSE(requestId.empty());
        ASSERT_EQ(call("resolvePackDuplicate", requestId, std::string(c.resolution), a, c.merge).action, 0);
        EXPECT_EQ(call("resolvePackDuplicate", requestId, std::string("keepBoth"), a, false).action, 1) << "a second answer";
        ASSERT_EQ(running.wait_for(std::chrono::seconds(60)), std::future_status::ready);
        const StreamRun run = running.get();
        ASSERT_EQ(run.reply.action, 0) << harness::errorOf(run.reply);
        EXPECT_EQ(int(qe::allAssets(lib).size()) - int(before), c.gained);
        const auto original = qe::findAssetById(lib, a);
        ASSERT_TRUE(original);
        EXPECT_EQ(!original->deletedAt, c.originalKept);
        if (std::string(c.resolution) == "useExisting") {
            // The merge gave the existing asset the pack's folders back.
            EXPECT_EQ(original->folders.size(), 1u);
        }
        if (!c.originalKept)
            break;
    }
    EXPECT_EQ(call("resolvePackDuplicate", std::string("no-such-request"), std::string("cancel"), a, false).action, 1);
    (void)other;
}

// Packs made to do harm: each is refused with a clear error before anything is written, nothing
// lands outside the library, and the library is as it was.
TEST_F(PackTest, HostilePacksChangeNothing)
{
    harness::TestLibrary library;
    fill(library);
    const auto before = signature(*library.lib);
    const size_t foldersBefore = qe::allFoldersFlat(*library.lib).size();
    const std::string json1 = manifest();
    std::string valid;
    tarMember(valid, "pack.json", '0', json1.size(), json1);
    tarMember(valid, "files/0", '0', 3, "abc");
    valid += std::string(1024, '\0');
    const std::string cycle = manifest(R"([{"id":"p","name":"P","parent_id":"q"},{"id":"q","name":"Q","parent_id":"p"}])");

    struct Case {
        const char *name;
        std::string bytes;
        const char *error;
    };
    std::vector<Case> cases;
    auto packWith = [&](const std::string &name, char type, uint64_t declared, const std::string &data, const std::string &link = {}) {
        std::string t;
        tarMember(t, "pack.json", '0', json1.size(), json1);
        tarMember(t, name, type, declared, data, link);
        return t + std::string(1024, '\0');
    };
    const fs::path escaped = out / "escaped";
    cases.push_back({"parent path", packWith("files/../../../" + escaped.filename().string(), '0', 3, "abc"), "unexpected member"});
    cases.push_back({"absolute", packWith(escaped.string(), '0', 3, "abc"), "unexpected member"});
    cases.push_back({"link", packWith("files/0", '2', 0, "", "/etc/passwd"), "not a plain file"});
    cases.push_back({"device", packWith("files/0", '3', 0, ""), "not a plain file"});
    {
        std::string t;
        tarMember(t, "pack.json", '0', json1.size(), json1);
        tarMember(t, "files/0", '0', 2ull << 30, "abc");
        cases.push_back({"2 GiB declared", t, "cut short"});
    }
    cases.push_back({"truncated", valid.substr(0, 512 + 512 + 512 + 1), "cut short"});
    {
        std::string t;
        tarMember(t, "pack.json", '0', 9, "{not json");
        cases.push_back({"bad JSON", t + std::string(1024, '\0'), "not a JSON object"});
    }
    {
        std::string t;
        tarMember(t, "pack.json", '0', cycle.size(), cycle);
        tarMember(t, "files/0", '0', 3, "abc");
        cases.push_back({"cycle", t + std::string(1024, '\0'), "form a cycle"});
    }
    cases.push_back({"not a tar", std::string(4096, 'z'), "not a tar archive"});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path pack = out / "hostile.quontapack";
        writeFile(pack, c.bytes);
        const StreamRun run = importPack(pack);
        EXPECT_EQ(run.reply.action, 1);
        EXPECT_NE(harness::errorOf(run.reply).find(c.error), std::string::npos) << harness::errorOf(run.reply);
        EXPECT_FALSE(fs::exists(escaped));
        EXPECT_FALSE(fs::exists(library.lib->folder().parent_path() / escaped.filename()));
        EXPECT_EQ(signature(*library.lib), before);
        EXPECT_EQ(qe::allFoldersFlat(*library.lib).size(), foldersBefore);
        EXPECT_TRUE(fs::is_empty(library.lib->stagingDir()) || !fs::exists(library.lib->stagingDir()));
    }
}

// Manifests and packs made to hurt the library's structure, each with what the engine must do:
// a folder chain deeper than folders can be made goes in down to that depth (with one error
// line; the memberships below are left out and counted) and the tree still answers; a long tag
// chain goes in whole; files of the kernel's own file systems are refused; a membership in a
// folder a pack does not hold is left out and counted instead of refusing the pack.
TEST_F(PackTest, HostileManifestsAndPacks)
{
    const size_t cap = qe::kMaxFolderDepth;
    auto folderChain = [](size_t levels, bool forPack) {
        json list = json::array();
        for (size_t i = 0; i < levels; ++i) {
            const std::string id = "f" + std::to_string(i), parent = i ? "f" + std::to_string(i - 1) : "";
            if (forPack)
                list.push_back({{"id", id}, {"name", "L" + std::to_string(i)}, {"parent_id", i ? json(parent) : json(nullptr)}});
            else
                list.push_back({{"external_id", id}, {"name", "L" + std::to_string(i)}, {"parent_external_id", i ? json(parent) : json(nullptr)}});
        }
        return list;
    };
    auto packOf = [&](const json &folders, const json &assetFolders) {
        const json doc = {{"format", "quontapack"}, {"version", 1}, {"folders", folders}, {"tags", json::array()},
                          {"groups", json::array()},
                          {"assets", json::array({{{"n", 0}, {"filename", "x.txt"}, {"file_size", 3}, {"folders", assetFolders}}})}};
        const std::string text = doc.dump();
        std::string t;
        tarMember(t, "pack.json", '0', text.size(), text);
        tarMember(t, "files/0", '0', 3, "abc");
        const fs::path pack = out / "hostile.quontapack";
        writeFile(pack, t + std::string(1024, '\0'));
        return pack;
    };
    auto manifestOf = [&](const json &doc) {
        const fs::path manifest = out / "hostile.qimport";
        writeFile(manifest, doc.dump());
        return manifest;
    };
    writeJpeg(files / "m.jpg", 16, 16, {9, 9, 9}, {0, 0, 0});

    struct Case {
        const char *name;
        std::function<fs::path()> make;
        size_t folders, assets, membershipsLeftOut;
        const char *error; // a part of the one error line; none when empty
        std::string mode = "referenced";
    };
    auto deepManifest = [&](size_t levels) {
        return [&, levels] {
            return manifestOf({{"folders", folderChain(levels, false)},
                               {"assets", json::array({{{"path", (files / "m.jpg").string()},
                                                        {"folder_external_ids", {"f0", "f" + std::to_string(levels - 1)}}}})}});
        };
    };
    auto deepPack = [&](size_t levels) {
        return [&, levels] { return packOf(folderChain(levels, true), {"f0", "f" + std::to_string(levels - 1)}); };
    };
    std::vector<Case> cases = {
        {"manifest, 30,000 levels", deepManifest(30000), cap, 1, 0, "deeper than 64 levels"},
        {"manifest, 100,000 levels", deepManifest(100000), cap, 1, 0, "deeper than 64 levels"},
        {"pack, 30,000 levels", deepPack(30000), cap, 1, 1, "deeper than 64 levels"},
        {"pack, 100,000 levels", deepPack(100000), cap, 1, 1, "deeper than 64 levels"},
        {"pack, a folder it does not hold", [&] { return packOf(folderChain(2, true), {"f1", "elsewhere"}); }, 2, 1, 1, ""},
        {"manifest, /proc and /sys files",
         [&] {
             json assets = json::array();
             for (const char *p : {"/proc/self/environ", "/proc/self/maps", "/sys/kernel/uevent_seqnum"})
                 assets.push_back({{"path", p}});
             return manifestOf({{"assets", assets}});
         },
         0, 0, 0, "belongs to the system", "managed"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        harness::TestLibrary library;
        const fs::path input = c.make();
        const bool isPack = input.extension() == ".quontapack";
        const int64_t port = harness::openPort();
        const harness::Reply reply = isPack ? call("importQuontaPack", std::to_string(port), input.string())
                                            : call("importQimportFile", std::to_string(port), input.string(), c.mode, true, true, true);
        ASSERT_EQ(reply.action, 0) << harness::errorOf(reply);
        std::vector<std::string> errors;
        json done;
        for (const auto &m : harness::messages(port))
            if (m.action == 0) {
                const json item = json::parse(m.text);
                if (item["type"] == "ImportError" || item.value("state", "") == "error")
                    errors.push_back(item["message"]);
                if (item.value("state", "") == "done")
                    done = item;
            }
        if (*c.error) {
            ASSERT_FALSE(errors.empty());
            for (const auto &e : errors)
                EXPECT_NE(e.find(c.error), std::string::npos) << e;
            if (!isPack)
                EXPECT_EQ(errors.size(), std::string(c.name).find("/proc") != std::string::npos ? 3u : 1u);
        } else {
            EXPECT_TRUE(errors.empty()) << errors.front();
        }
        if (isPack) {
            EXPECT_EQ(done.value("memberships_left_out", -1), int(c.membershipsLeftOut));
            const auto summary = harness::result<qe::ImportPackSummary>(reply).summaryText;
            EXPECT_EQ(summary.find("memberships left out") != std::string::npos, c.membershipsLeftOut > 0) << summary;
        }
        EXPECT_EQ(qe::allFoldersFlat(*library.lib).size(), c.folders);
        const auto assets = qe::allAssets(*library.lib);
        ASSERT_EQ(assets.size(), c.assets);
        if (c.assets)
            EXPECT_EQ(assets.front().folders.size(), std::min<size_t>(c.folders, 1u)) << "only the membership it can keep";
        // The tree answers through the call table, and what the library holds shows in it.
        const auto tree = harness::result<std::vector<qe::Folder>>(call("getFolderTree"));
        EXPECT_EQ(tree.size(), c.folders ? 1u : 0u);
        if (!isPack && c.mode == "managed")
            EXPECT_TRUE(fs::is_empty(library.lib->assetsDir())) << "nothing of the system's files is copied";
    }
}

// A long tag chain (each tag the parent of the next) goes in whole, each link once.
TEST_F(PackTest, LongTagChainManifest)
{
    constexpr int kLevels = 2000;
    harness::TestLibrary library;
    json tags = json::array();
    for (int i = 0; i < kLevels; ++i) {
        json t = {{"name", "L" + std::to_string(i)}};
        if (i)
            t["parents"] = {"L" + std::to_string(i - 1)};
        tags.push_back(t);
    }
    writeFile(out / "tags.qimport", json{{"tags", tags}}.dump());
    const int64_t port = harness::openPort();
    const auto reply = call("importQimportFile", std::to_string(port), (out / "tags.qimport").string(), std::string("referenced"), true, true, true);
    ASSERT_EQ(reply.action, 0) << harness::errorOf(reply);
    for (const auto &m : harness::messages(port))
        if (m.action == 0)
            EXPECT_NE(json::parse(m.text)["type"], "ImportError") << m.text;
    std::map<std::string, std::string> names;
    const auto all = qe::allTags(*library.lib);
    for (const auto &t : all)
        names[t.id] = t.name;
    ASSERT_EQ(all.size(), size_t(kLevels));
    for (const auto &t : all) {
        const int level = std::stoi(t.name.substr(1));
        if (level == 0)
            EXPECT_TRUE(t.parentIds.empty());
        else
            EXPECT_EQ(t.parentIds, std::vector<std::string>{[&] {
                          for (const auto &[id, name] : names)
                              if (name == "L" + std::to_string(level - 1))
                                  return id;
                          return std::string();
                      }()}) << t.name;
    }
}

// A folder exported from a library where one of its assets is also in a folder outside it: the
// pack names only the folders it holds, and goes into another library whole.
TEST_F(PackTest, FolderPackOfAssetsAlsoElsewhere)
{
    harness::TestLibrary source;
    fill(source);
    const qe::Folder elsewhere = qe::createFolder(*source.lib, "Elsewhere", std::nullopt);
    qe::addAssetsToFolder(*source.lib, {byName["a.jpg"].id, byName["c.jpg"].id}, elsewhere.id);
    const fs::path pack = out / "trips.quontapack";
    const auto exported = call("exportFolderAsQuontaPack", tripsId, pack.string());
    ASSERT_EQ(exported.action, 0) << harness::errorOf(exported);

    harness::TestLibrary target;
    const StreamRun run = importPack(pack);
    ASSERT_EQ(run.reply.action, 0) << harness::errorOf(run.reply);
    EXPECT_EQ(run.items.back()["imported"], 2);
    EXPECT_EQ(run.items.back()["memberships_left_out"], 0);
    const auto got = signature(*target.lib);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NE(got.at("a.jpg").find("in /Trips/2023"), std::string::npos);
    EXPECT_EQ(got.at("a.jpg").find("Elsewhere"), std::string::npos);
    EXPECT_NE(got.at("c.jpg").find("in /Trips"), std::string::npos);
}

} // namespace
