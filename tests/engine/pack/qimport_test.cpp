// Manifests read into real libraries through the engine's dispatch: the tags of one library
// carried into another, a manifest with good and bad entries, and manifests that cannot be used.
#include "engine_harness.h"
#include "media_fixtures.h"
#include "store/asset_store.h"
#include "store/filter_query.h"
#include "store/folder_store.h"
#include "store/smart_folder_store.h"
#include "store/tag_store.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace fs = std::filesystem;
using harness::call;
using nlohmann::json;
using namespace fixtures;

namespace {

// One import as a test sees it: the direct answer to the call, plus what was streamed to its port.
// Each entry of errors is the message of an ImportError that also stays in items, so the two
// overlap.
struct StreamRun {
    harness::Reply reply;
    std::vector<json> items;
    std::vector<std::string> errors;
};

// No library is handed over, so the caller must hold a live TestLibrary for the import to land in.
// Each run opens its own port, which keeps the items of two imports in one test apart.
StreamRun importManifest(const fs::path &manifest, const std::string &mode = "referenced")
{
    const int64_t port = harness::openPort();
    StreamRun run;
    run.reply = call("importQimportFile", std::to_string(port), manifest.string(), mode, true, true, true);
    for (const auto &m : harness::messages(port))
        if (m.action == 0) {
            run.items.push_back(json::parse(m.text));
            // On a non-const json object, [] adds a null under a missing key instead of throwing,
            // so an item without "type" simply doesn't count as an error.
            if (run.items.back()["type"] == "ImportError")
                run.errors.push_back(run.items.back()["message"]);
        }
    return run;
}

void writeText(const fs::path &file, const std::string &text)
{
    // The temporary stream is destroyed at the end of this statement, so the text is flushed and
    // the file closed before an import reads it. Binary mode keeps the bytes as given on every
    // platform.
    std::ofstream(file, std::ios::binary) << text;
}

// Per tag: colour, sorted group names and parent names.
std::map<std::string, std::string> tagSignature(qe::Library &lib)
{
    // Ids differ from library to library, so they are turned into names here; that is what makes
    // the signatures of two libraries comparable.
    std::map<std::string, std::string> groups, names, out;
    for (const auto &g : qe::allTagGroups(lib))
        groups[g.id] = g.name;
    // Names of all tags are gathered before any line is built, because a tag may be listed ahead
    // of its parent.
    const auto tags = qe::allTags(lib);
    for (const auto &t : tags)
        names[t.id] = t.name;
    for (const auto &t : tags) {
        // The set sorts the parts, so the order in which the store returns groups and parents has
        // no effect, and "group ..." comes before "parent ...".
        std::set<std::string> parts;
        for (const auto &g : t.groupIds)
            parts.insert("group " + groups[g]);
        for (const auto &p : t.parentIds)
            parts.insert("parent " + names[p]);
        // A tag without a colour starts with "-". The tag "city" of the round trip test becomes
        // "-|group Places|parent world".
        std::string line = t.color.value_or("-");
        for (const auto &p : parts)
            line += "|" + p;
        // Keyed by name: two tags with the same name would share one entry, so the size of the
        // result counts distinct names.
        out[t.name] = line;
    }
    return out;
}

bool anyContains(const std::vector<std::string> &lines, const std::string &part)
{
    return std::any_of(lines.begin(), lines.end(), [&](const std::string &l) { return l.find(part) != std::string::npos; });
}

} // namespace

// The tags export of one library, imported into an empty one, gives the same tags with their
// colours, groups and parents; importing it a second time adds nothing.
TEST(QimportTest, TagsRoundTrip)
{
    harness::TempDir out;
    std::string exported;
    std::map<std::string, std::string> before;
    {
        // The source library lives only in this block. It is gone before the target is opened, so
        // the calls that follow, which name no library, cannot reach it; the export and the
        // signature are carried out as plain values.
        harness::TestLibrary source;
        qe::Library &lib = *source.lib;
        const qe::TagGroup places = qe::createTagGroup(lib, "Places", std::nullopt, std::nullopt);
        qe::Tag world, city, red;
        world.name = "world";
        world.color = "#112233";
        city.name = "city";
        red.name = "red";
        // The parent has to be created first, since "city" is given its id.
        const std::string worldId = qe::createTag(lib, world, {places.id}, {});
        qe::createTag(lib, city, {places.id}, {worldId});
        qe::createTag(lib, red, {}, {});
        before = tagSignature(lib);
        const auto reply = call("exportTagsToQimport");
        ASSERT_EQ(reply.action, 0) << harness::errorOf(reply);
        exported = harness::result<std::string>(reply);
    }
    // Guards the comparison below: if the source had no tags, an empty target would match it and
    // the test would prove nothing.
    ASSERT_EQ(before.size(), 3u);
    writeText(out / "tags.qimport", exported);

    harness::TestLibrary target;
    for (int round = 0; round < 2; ++round) {
        const StreamRun run = importManifest(out / "tags.qimport");
        ASSERT_EQ(run.reply.action, 0) << harness::errorOf(run.reply);
        // The streamed message is evaluated only when the expectation fails, so front() is never
        // called on an empty list.
        EXPECT_TRUE(run.errors.empty()) << run.errors.front();
        // An ASSERT, because back() on the next line needs at least one item.
        ASSERT_FALSE(run.items.empty());
        EXPECT_EQ(run.items.back()["state"], "done");
        EXPECT_EQ(tagSignature(*target.lib), before) << "round " << round;
        // The signature holds group names only, so a second group also called "Places" would go
        // unnoticed there; the count catches it.
        EXPECT_EQ(qe::allTagGroups(*target.lib).size(), 1u);
    }
}

// Good entries go in with their folders, tags and fields; each bad entry is one error line and
// leaves nothing; unknown keys are ignored; a folder cycle is broken with an error line.
TEST(QimportTest, GoodAndBadEntries)
{
    harness::TempDir files;
    harness::TestLibrary library;
    writeJpeg(files / "a.jpg", 32, 24, {200, 10, 10}, {0, 0, 0});
    // A sound image, so that its entry can be turned down for the rating of 9 and for nothing
    // about the file.
    writeJpeg(files / "b.jpg", 32, 24, {10, 200, 10}, {0, 0, 0});
    fs::create_directory(files / "dir");
    const json manifest = {
        {"version", 1},
        {"someone_elses_key", {{"kept", true}}},
        {"folders",
         json::array({{{"external_id", "f1"}, {"name", "Trips"}, {"colour_of_the_day", "blue"}},
                      {{"external_id", "f2"}, {"name", "2023"}, {"parent_external_id", "f1"}},
                      {{"external_id", "c1"}, {"name", "Loop A"}, {"parent_external_id", "c2"}},
                      {{"external_id", "c2"}, {"name", "Loop B"}, {"parent_external_id", "c1"}},
                      {{"external_id", 7}, {"name", "Bad id"}}})},
        {"tags", json::array({"plain", {{"name", "sun"}, {"group", "Places"}, {"color", "#ffcc00"}}})},
        {"assets",
         json::array({{{"path", (files / "a.jpg").string()},
                       {"title", "Beach"},
                       {"notes", "low tide"},
                       {"rating", 4},
                       {"tags", {"sun", "extra"}},
                       {"folder_external_ids", {"f2", "nowhere"}},
                       {"unknown", 1}},
                      {{"path", "relative/b.jpg"}},
                      {{"path", (files / "missing.jpg").string()}},
                      {{"path", (files / "dir").string()}},
                      {{"path", (files / "b.jpg").string()}, {"rating", 9}},
                      {{"title", "no path"}},
                      "not an object"})},
    };
    writeText(files / "m.qimport", manifest.dump());
    const StreamRun run = importManifest(files / "m.qimport");
    ASSERT_EQ(run.reply.action, 0) << harness::errorOf(run.reply);
    EXPECT_EQ(run.items.back()["state"], "done");

    // Entries are numbered from 1 in the messages: "Asset 7" is the bare string at the end of the
    // assets, "Folder 5" the one whose external_id is a number.
    for (const char *part : {"not absolute", "missing.jpg", "dir", "rating", "\"path\" is missing", "Asset 7", "cycle", "Folder 5"})
        EXPECT_TRUE(anyContains(run.errors, part)) << part;
    // Six bad assets, the folder with the bad id and one line for the whole cycle. The unknown
    // keys and the unknown folder id "nowhere" add no line.
    EXPECT_EQ(run.errors.size(), 8u);

    const auto assets = qe::allAssets(*library.lib);
    ASSERT_EQ(assets.size(), 1u) << "only the good asset goes in";
    const qe::Asset &a = assets.front();
    EXPECT_EQ(a.filename, "a.jpg");
    EXPECT_FALSE(a.isManaged);
    EXPECT_EQ(a.title.value_or(""), "Beach");
    EXPECT_EQ(a.notes.value_or(""), "low tide");
    EXPECT_EQ(a.rating.value_or(0), 4);
    std::set<std::string> tagNames;
    for (const auto &[group, tags] : a.groupedTags)
        for (const auto &t : tags)
            tagNames.insert(t.name);
    EXPECT_EQ(tagNames, (std::set<std::string>{"sun", "extra"}));
    // The entry names two folders, "f2" and "nowhere"; the unknown one is dropped without costing
    // the asset its other folder.
    ASSERT_EQ(a.folders.size(), 1u);
    EXPECT_EQ(a.folders.front().name, "2023");

    std::map<std::string, std::optional<std::string>> parents;
    std::map<std::string, std::string> names;
    for (const auto &f : qe::allFoldersFlat(*library.lib))
        names[f.id] = f.name;
    // A second pass, since a folder's parent may come later in the list. The value is the parent's
    // name, or nullopt at the top level.
    for (const auto &f : qe::allFoldersFlat(*library.lib))
        parents[f.name] = f.parentId ? std::optional(names[*f.parentId]) : std::nullopt;
    EXPECT_EQ(parents.at("2023"), std::optional<std::string>("Trips"));
    EXPECT_EQ(parents.count("Bad id"), 0u);
    // Has to stop the test on failure, because at() below throws for a folder that isn't there.
    ASSERT_EQ(parents.count("Loop A") + parents.count("Loop B"), 2u) << "both folders of the cycle are kept";
    // Which of the two loses its parent is left open; only the cycle itself must be gone.
    EXPECT_TRUE(!parents.at("Loop A") || !parents.at("Loop B")) << "one of them is at the top level";
    EXPECT_EQ(tagSignature(*library.lib).at("sun"), "#ffcc00|group Places");
}

// More entries than one write takes: every distinct file goes in once with its shared tag, the
// same content named again (the same path, or a copy elsewhere) is skipped, and an entry whose
// row the database refuses fails alone, leaving neither its row nor the tags it made.
TEST(QimportTest, ManyEntriesOneBadRow)
{
    harness::TempDir files;
    harness::TestLibrary library;
    constexpr int kFiles = 300;
    json assets = json::array();
    for (int i = 0; i < kFiles; ++i) {
        const fs::path file = files / ("p" + std::to_string(i) + ".jpg");
        // The red value wraps at 256, so p0 and p256 have the same colour and differ only in
        // width, 8 against 264.
        writeJpeg(file, 8 + i, 8, {uint8_t(i % 256), 90, 7}, {0, 0, 0}); // a width of its own: content of its own
        assets.push_back({{"path", file.string()}, {"tags", {"shared"}}});
    }
    // Byte for byte the same as p3.jpg under another path, so only a comparison of content can
    // recognise it.
    fs::copy_file(files / "p3.jpg", files / "copy.jpg");
    writeJpeg(files / "refused.jpg", 8, 8, {1, 2, 250}, {0, 0, 0});
    assets.push_back({{"path", (files / "p3.jpg").string()}});
    assets.push_back({{"path", (files / "copy.jpg").string()}});
    // The refused entry is the first to name "after", which a later entry names too.
    assets[274]["tags"] = {"shared", "after"};
    // Index 270 is the 271st entry, hence "Asset 271" below. The tags were set on index 274 before
    // this insert, so they belong to p274.jpg, which now sits at index 275, after the refused
    // entry.
    assets.insert(assets.begin() + 270, json{{"path", (files / "refused.jpg").string()}, {"tags", {"shared", "after", "lonely"}}});
    writeText(files / "m.qimport", json{{"assets", assets}}.dump());
    // Refused once its row and the tag "after" are written.
    library.lib->db().exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON tags WHEN NEW.name = 'lonely' "
                           "BEGIN SELECT RAISE(ABORT, 'tag refused'); END");

    // A TEMP trigger exists only on the connection that created it, so the import has to write
    // through the library's own connection to meet it. RAISE(ABORT) undoes just the failing
    // statement; the asset row and the tag "after" written before it have to be taken back by the
    // import itself.
    const StreamRun run = importManifest(files / "m.qimport");
    ASSERT_EQ(run.reply.action, 0) << harness::errorOf(run.reply);
    EXPECT_EQ(run.items.back()["state"], "done");
    // Adds up to all 303 entries: 300 files, p3.jpg named again and its copy, and the refused one.
    EXPECT_EQ(run.items.back()["message"], std::to_string(kFiles) + " imported, 2 skipped, 1 failed");
    // The same counts as numbers, which the client words in the user's language.
    EXPECT_EQ(run.items.back()["imported"], kFiles);
    EXPECT_EQ(run.items.back()["skipped"], 2);
    EXPECT_EQ(run.items.back()["failed"], 1);
    ASSERT_EQ(run.errors.size(), 1u) << (run.errors.empty() ? "" : run.errors.back());
    EXPECT_TRUE(anyContains(run.errors, "Asset 271")) << run.errors.front();

    const auto stored = qe::allAssets(*library.lib);
    ASSERT_EQ(stored.size(), size_t(kFiles));
    std::set<std::string> names;
    for (const auto &a : stored) {
        names.insert(a.filename);
        // A multiset, so a tag attached twice to one asset shows up as a difference.
        std::multiset<std::string> tags;
        for (const auto &[group, list] : a.groupedTags)
            for (const auto &t : list)
                tags.insert(t.name);
        // "after" was first created by the entry that failed and went away with it. This asset
        // must still get it, which would break if the import went on using the id of the tag that
        // was undone.
        const std::multiset<std::string> expected =
            a.filename == "p274.jpg" ? std::multiset<std::string>{"after", "shared"} : std::multiset<std::string>{"shared"};
        EXPECT_EQ(tags, expected) << a.filename;
    }
    EXPECT_EQ(names.size(), size_t(kFiles));
    EXPECT_EQ(names.count("copy.jpg") + names.count("refused.jpg"), 0u);
    EXPECT_EQ(tagSignature(*library.lib).count("lonely"), 0u);
    // "shared" and "after" are the only tags left.
    EXPECT_EQ(tagSignature(*library.lib).size(), 2u);
}

// Smart folders come in with their rules, folder rules pointing at the folders this import made,
// nested under an earlier smart folder; bad ones are error lines, and a second import makes
// nothing new.
TEST(QimportTest, SmartFolders)
{
    harness::TempDir files;
    harness::TestLibrary library;
    writeJpeg(files / "a.jpg", 32, 24, {200, 10, 10}, {0, 0, 0});
    writeJpeg(files / "b.jpg", 32, 24, {10, 10, 200}, {0, 0, 0});
    auto rule = [](const char *field, const char *op, json values) {
        return json{{"field", field}, {"operator", op}, {"values", std::move(values)}};
    };
    // Both assets have rating 5 but only a.jpg is in "f1", so the folder rule has something to
    // tell apart. Of the seven smart folders three are kept: "In trips", "Five stars" and
    // "Orphan".
    const json manifest = {
        {"folders", json::array({{{"external_id", "f1"}, {"name", "Trips"}}})},
        {"assets", json::array({{{"path", (files / "a.jpg").string()}, {"folder_external_ids", {"f1"}}, {"rating", 5}},
                                {{"path", (files / "b.jpg").string()}, {"rating", 5}}})},
        {"smart_folders",
         json::array({{{"external_id", "s1"}, {"name", "In trips"}, {"color", 4294901760ll}, {"rules", {rule("folder", "listAny", {"f1", "gone"})}}},
                      {{"name", "Five stars"}, {"parent_external_id", "s1"},
                       {"rules", {rule("rating", "gte", {"5"}), {{"conjunction", "or"}, {"field", "tag"}, {"operator", "listAny"}, {"values", {"a,b", "c"}}}}}},
                      {{"name", "Bad operator"}, {"rules", {rule("rating", "between", {"1"})}}},
                      {{"name", "No folder left"}, {"rules", {rule("folder", "listAny", {"elsewhere"})}}},
                      {{"name", "Orphan"}, {"parent_external_id", "later"}, {"rules", {rule("title", "isEmpty", json::array())}}},
                      {{"name", "Bad colour"}, {"color", "red"}, {"rules", {rule("title", "isEmpty", json::array())}}},
                      "not an object"})},
    };
    writeText(files / "m.qimport", manifest.dump());
    const StreamRun run = importManifest(files / "m.qimport");
    ASSERT_EQ(run.reply.action, 0) << harness::errorOf(run.reply);
    for (const char *part : {"unknown operator \"between\"", "\"No folder left\": none of its rules", "\"Orphan\": its parent", "colour", "Smart folder 7"})
        EXPECT_TRUE(anyContains(run.errors, part)) << part;
    // "Orphan" has an error line and is still created. The unknown id "gone" adds no line, as its
    // rule still has "f1" left.
    EXPECT_EQ(run.errors.size(), 5u);

    std::map<std::string, qe::SmartFolder> byName;
    for (const auto &f : qe::allSmartFolders(*library.lib))
        byName[f.name] = f;
    ASSERT_EQ(byName.size(), 3u);
    const qe::SmartFolder &trips = byName.at("In trips");
    // The value is above 2147483647, so it survives only if the colour is kept in 64 bits all the
    // way.
    EXPECT_EQ(trips.color, std::optional<int64_t>(4294901760ll));
    ASSERT_EQ(trips.query.rules.size(), 1u);
    EXPECT_EQ(trips.query.rules[0].operator_, qe::Operator::listAny);
    // Runs the stored query: it finds a.jpg only if the rule's "f1" was replaced by the id of the
    // folder made in this library.
    const auto inTrips = qe::smartFolderAssets(*library.lib, {trips.query});
    ASSERT_EQ(inTrips.size(), 1u);
    EXPECT_EQ(inTrips.front().filename, "a.jpg");
    const qe::SmartFolder &stars = byName.at("Five stars");
    EXPECT_EQ(stars.parentId, std::optional<std::string>(trips.id));
    ASSERT_EQ(stars.query.rules.size(), 2u);
    EXPECT_EQ(stars.query.rules[1].conjunction, qe::Conjunction::or_);
    // The rule keeps its values as JSON text, so "a,b" with its comma remains one value. Parsing
    // before comparing makes the spacing of that text irrelevant.
    EXPECT_EQ(json::parse(stars.query.rules[1].value), json({"a,b", "c"}));
    // Its parent "later" matches no smart folder, so it ends up at the top level.
    EXPECT_FALSE(byName.at("Orphan").parentId);

    const StreamRun again = importManifest(files / "m.qimport");
    ASSERT_EQ(again.reply.action, 0);
    // Counts the stored rows and not names, so a duplicate with the same name would be seen.
    EXPECT_EQ(qe::allSmartFolders(*library.lib).size(), 3u);
}

// A manifest that cannot be used as a whole fails the call readably and changes nothing.
TEST(QimportTest, UnusableManifestsChangeNothing)
{
    harness::TempDir files;
    harness::TestLibrary library;
    struct Case {
        const char *name;
        // Called inside the loop, so each manifest is written just before its own import.
        std::function<fs::path()> make;
        const char *error;
    };
    const std::vector<Case> cases = {
        {"not JSON", [&] { writeText(files / "x.qimport", "{ not json"); return files / "x.qimport"; }, "not a JSON object"},
        {"a list", [&] { writeText(files / "l.qimport", "[1, 2]"); return files / "l.qimport"; }, "not a JSON object"},
        {"folders not a list",
         [&] { writeText(files / "f.qimport", R"({"folders": {"a": 1}, "tags": ["t"]})"); return files / "f.qimport"; },
         "\"folders\" is not a list"},
        {"too large",
         [&] {
             writeText(files / "big.qimport", "{}");
             // The file must exist before it can be resized. This makes it 67108865 bytes, one
             // more than 64 MiB, without writing them from memory.
             fs::resize_file(files / "big.qimport", (64ull << 20) + 1);
             return files / "big.qimport";
         },
         "too large"},
        {"missing", [&] { return files / "none.qimport"; }, "not a file"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const StreamRun run = importManifest(c.make());
        EXPECT_NE(harness::errorOf(run.reply).find(c.error), std::string::npos) << harness::errorOf(run.reply);
        // The library is shared by all cases, so anything left behind by one would also fail those
        // after it. The "folders" case carries a valid tag "t", which must not go in either.
        EXPECT_TRUE(qe::allTags(*library.lib).empty());
        EXPECT_TRUE(qe::allFoldersFlat(*library.lib).empty());
    }
    // An empty object is a JSON object with no bad list in it, which leaves the mode "copy" as the
    // reason for the failure.
    writeText(files / "ok.qimport", "{}");
    EXPECT_NE(harness::errorOf(call("importQimportFile", std::to_string(harness::openPort()), (files / "ok.qimport").string(),
                                    std::string("copy"), true, true, true))
                  .find("Unknown import mode"),
              std::string::npos);
}
