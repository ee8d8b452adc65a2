// Every write says what it changed: each write function of the interface, run on a small library,
// posts LibraryChanged naming at least what a comparison of the library's rows before and after
// finds changed (assets, folders, tags, tag groups, smart folders), and another process's commits
// come back through the change journal.
#include "store_fixture.h"
#include "media_fixtures.h"

#include "engine_types.h"
#include "store/change_journal.h"
#include "store/derived_asset_store.h"
#include "store/filter_query.h"

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <set>
#include <thread>

namespace qe::test {
namespace {

// What the rows of a library name, per kind.
struct Entities {
    std::set<std::string> assets, folders, tags, groups, smartFolders;
    // expectNamed compares with an empty Entities to learn whether a write changed anything at
    // all.
    bool operator==(const Entities &) const = default;
};

// Per table, each row as text with what it names.
struct Snapshot {
    // From table name to row text to the entities that row names. An edited row shows up as one
    // text gone and another one new, so no key column is needed to match rows between two
    // snapshots. Rows with the same text fold into one entry.
    std::map<std::string, std::map<std::string, Entities>> rows;
};

// The test's own reading of which columns name what, written apart from the engine's.
struct TableNames {
    // Asset columns come in two kinds: assetSeqs hold the row number of an asset, which snapshot()
    // turns into an id, and assetIds hold the id itself. The other lists hold ids as they stand.
    const char *table;
    std::vector<const char *> assetSeqs, assetIds, folders, tags, groups, smartFolders;
};
// The entries are filled by position, in the order of the fields above. A tag_assets row, for
// example, names its asset through asset_seq and its tag through tag_id, so tagging must be heard
// for both. A table that is not listed here is not compared, so a new table with rows about these
// entities needs an entry.
const std::vector<TableNames> kTables = {
    {"assets", {}, {"id"}, {}, {}, {}, {}},
    {"folder_assets", {"asset_seq"}, {}, {"folder_id"}, {}, {}, {}},
    {"tag_assets", {"asset_seq"}, {}, {}, {"tag_id"}, {}, {}},
    {"asset_colors", {"asset_seq"}, {}, {}, {}, {}, {}},
    {"asset_reactions", {"asset_seq"}, {}, {}, {}, {}, {}},
    {"recent_views", {"asset_seq"}, {}, {}, {}, {}, {}},
    {"asset_relationships", {"source_seq", "target_seq"}, {}, {}, {}, {}, {}},
    {"spatial_selections", {}, {"asset_id"}, {}, {}, {}, {}},
    {"temporal_selections", {}, {"asset_id"}, {}, {}, {}, {}},
    {"derived_asset_backings", {}, {"asset_id", "source_asset_id"}, {}, {}, {}, {}},
    {"temporal_events", {}, {"asset_id"}, {}, {}, {}, {}},
    {"temporal_landmarks", {}, {"asset_id"}, {}, {}, {}, {}},
    {"temporal_signals", {}, {"asset_id"}, {}, {}, {}, {}},
    {"scoped_tag_assignments", {}, {"asset_id"}, {}, {}, {}, {}},
    {"folders", {}, {}, {"id"}, {}, {}, {}},
    {"folder_auto_tags", {}, {}, {"folder_id"}, {"tag_id"}, {}, {}},
    {"tags", {}, {}, {}, {"id"}, {}, {}},
    {"tag_aliases", {}, {}, {}, {"tag_id"}, {}, {}},
    {"tag_parents", {}, {}, {}, {"child_id", "parent_id"}, {}, {}},
    {"tag_group_members", {}, {}, {}, {"tag_id"}, {"group_id"}, {}},
    {"tag_groups", {}, {}, {}, {}, {"id"}, {}},
    {"smart_folders", {}, {}, {}, {}, {}, {"id"}},
};

// Compares the text, since the name SQLite returns is a different pointer from the literal in
// kTables.
bool named(const std::vector<const char *> &columns, const char *column)
{
    return std::any_of(columns.begin(), columns.end(), [&](const char *c) { return std::strcmp(c, column) == 0; });
}

// Reads the file through a read-only connection of its own, so it sees what was committed and does
// not depend on the engine's own reading. Each SELECT is a separate read, so the caller takes a
// snapshot while no write is running.
Snapshot snapshot(const fs::path &dbFile)
{
    sqlite3 *db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(dbFile.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    Snapshot out;
    // Filled before the other tables are read, because their rows refer to assets by number. The
    // key is text, as the columns below are read as text as well.
    std::map<std::string, std::string> idOfSeq;
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "SELECT seq, id FROM assets", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        idOfSeq[reinterpret_cast<const char *>(sqlite3_column_text(st, 0))] =
            reinterpret_cast<const char *>(sqlite3_column_text(st, 1));
    sqlite3_finalize(st);
    for (const auto &t : kTables) {
        st = nullptr;
        if (sqlite3_prepare_v2(db, ("SELECT * FROM " + std::string(t.table)).c_str(), -1, &st, nullptr) != SQLITE_OK) {
            // A renamed or dropped table is recorded as a failure and the reading goes on, so one
            // run reports all such tables.
            ADD_FAILURE() << "no table " << t.table;
            continue;
        }
        // This makes the table's entry even when it has no rows, which difference() needs, as it
        // looks up each table of one snapshot in the other with at().
        auto &rows = out.rows[t.table];
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::string text;
            Entities names;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                const char *column = sqlite3_column_name(st, i);
                const auto *v = sqlite3_column_text(st, i);
                // A NULL gets a marker of its own, so a column going from NULL to empty text still
                // makes a different row. The text is copied at once because SQLite's pointer does
                // not outlive the next step.
                const std::string value = v ? reinterpret_cast<const char *>(v) : "\x01null";
                // The separator keeps column borders apart: without it the values "ab", "c" and
                // "a", "bc" would give the same row text.
                text += value + '\x1f';
                // A column may be in several lists, so these tests are not exclusive. A number
                // without an asset is kept as "seq:" and the number, which keeps a link to a row
                // that is gone visible in a failure instead of dropping it.
                if (named(t.assetSeqs, column))
                    names.assets.insert(idOfSeq.count(value) ? idOfSeq[value] : "seq:" + value);
                if (named(t.assetIds, column))
                    names.assets.insert(value);
                if (named(t.folders, column))
                    names.folders.insert(value);
                if (named(t.tags, column))
                    names.tags.insert(value);
                if (named(t.groups, column))
                    names.groups.insert(value);
                if (named(t.smartFolders, column))
                    names.smartFolders.insert(value);
            }
            rows.emplace(std::move(text), std::move(names));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

// The entities of every row that is in one snapshot and not the other.
Entities difference(const Snapshot &a, const Snapshot &b)
{
    // For a title edit, the old row text is in the first snapshot alone and the new text in the
    // second alone; both name the same asset, and the set keeps it once. A removed tag link is in
    // the first alone and names its asset and its tag.
    Entities out;
    const auto add = [&](const Entities &e) {
        out.assets.insert(e.assets.begin(), e.assets.end());
        out.folders.insert(e.folders.begin(), e.folders.end());
        out.tags.insert(e.tags.begin(), e.tags.end());
        out.groups.insert(e.groups.begin(), e.groups.end());
        out.smartFolders.insert(e.smartFolders.begin(), e.smartFolders.end());
    };
    for (const auto &[table, rows] : a.rows) {
        // Safe for snapshots made by snapshot() when the tables could be read, since it fills an
        // entry for each; at() throws for a table the other side lacks.
        const auto &other = b.rows.at(table);
        // Rows of the first snapshot without a twin: deleted rows and the old form of edited ones.
        for (const auto &[text, names] : rows)
            if (!other.count(text))
                add(names);
        // Rows of the second snapshot without a twin: inserted rows and the new form of edited
        // ones. Both loops are needed, as an insert leaves no trace in the first.
        for (const auto &[text, names] : other)
            if (!rows.count(text))
                add(names);
    }
    return out;
}

// The change sets heard, merged.
struct Heard {
    // A set with this flag tells the windows to read the library again instead of naming what
    // changed, so a test has to look at it before it compares names.
    bool many = false;
    bool counts = false;
    int sets = 0;
    Entities names;
    std::map<std::string, std::set<AssetField>> fields;
    // Kept apart from the names as well as in them: expectNamed asks whether an asset was
    // mentioned at all, while FieldsAndKinds asks in which way.
    std::set<std::string> added, removed;
};

// Flags are joined with "or" and names by union, so a write that posts several sets is judged by
// what they say together. The number of sets stays in the result for the tests that require a
// single one.
Heard merge(const std::vector<LibraryChanges> &sets)
{
    Heard h;
    for (const auto &c : sets) {
        ++h.sets;
        h.many = h.many || c.many;
        h.counts = h.counts || c.counts;
        for (const auto &a : c.assets_changed) {
            h.names.assets.insert(a.asset_id);
            h.fields[a.asset_id].insert(a.fields.begin(), a.fields.end());
        }
        // An added asset counts as named, so an import passes without listing changed fields for
        // it. It gets no entry in fields.
        for (const auto &id : c.assets_added) {
            h.names.assets.insert(id);
            h.added.insert(id);
        }
        for (const auto &id : c.assets_removed) {
            h.names.assets.insert(id);
            h.removed.insert(id);
        }
        h.names.folders.insert(c.folders_changed.begin(), c.folders_changed.end());
        h.names.tags.insert(c.tags_changed.begin(), c.tags_changed.end());
        h.names.groups.insert(c.tag_groups_changed.begin(), c.tag_groups_changed.end());
        h.names.smartFolders.insert(c.smart_folders_changed.begin(), c.smart_folders_changed.end());
    }
    return h;
}

std::vector<LibraryChanges> heardChanges()
{
    // Gives the whole list since the events were last cleared, in the order posted. heardWithin
    // relies on that: it replaces its list on each poll rather than adding to it.
    std::vector<LibraryChanges> out;
    for (const auto &e : harness::eventsOf<EngineEvent_LibraryChanged>())
        out.push_back(e.changes);
    return out;
}

std::string missing(const std::set<std::string> &expected, const std::set<std::string> &heard)
{
    // Looks in one direction: an id heard but not expected is no error, since a set may name more
    // than the rows show. The result is text so that a failing comparison with "" prints the ids
    // left out.
    std::string out;
    for (const auto &id : expected)
        if (!heard.count(id))
            out += id + " ";
    return out;
}

// Functions whose names start with these only read; the walk asks a row of every other one.
bool readsOnly(std::string_view name)
{
    // These are prefixes, so a new function called "getSomething" is taken as a reader without
    // being listed. A writer whose name starts like this is not asked for a row and must be given
    // one by hand, as resolvePackDuplicate is below.
    static const char *const verbs[] = {"get", "list", "search", "read", "count", "execute", "export", "verify",
                                        "validate", "build", "project", "preview", "check", "scan", "resolve",
                                        "automationRuleApproval"};
    // rfind with position 0 can match at the start alone, so it works as a starts-with test and
    // does not scan the rest of the name.
    return std::any_of(std::begin(verbs), std::end(verbs), [&](const char *v) { return name.rfind(v, 0) == 0; });
}

// Functions that write nothing a window shows of the library's rows: the application's state, the
// library's settings (SETTING_CHANGED tells of those) and password, sessions, recovery points,
// plug-ins, automation rules, export jobs and the search index, each kept apart.
const std::set<std::string> kNoLibraryRows = {
    "setupAppDataDir", "initApp", "loadLibrary", "createLibrary", "removeLibrary", "startApiServer",
    "desktopLibrarySession", "registerEventStream", "handoffLibraryOwnerToUi", "broadcastGlobalQuit",
    "beginProcessRuntimeShutdown", "finishProcessRuntimeShutdown", "setSetting", "deleteSetting", "clearAllSettings",
    "setMasterPassword", "changeMasterPassword", "disableMasterPassword", "cancelCurrentImport", "importCustomIcon",
    "generateEagleQimport", "createBackup", "deleteBackup", "setBackupAutoInterval", "openFileInSystem",
    "lockFolderSession", "unlockFolderSession", "ensureSearchIndex", "rebuildSearchIndex", "prepareExportConversion",
    "cancelExportConversion", "createAutomationRule",
    "deleteAutomationRule", "updateAutomationRule", "grantAutomationRuleApproval", "cancelAutomationScheduledFire",
    "reconcileAutomationSchedules", "processAutomationScheduleWork", "runAutomationRuleManual",
    "denyLocalPluginPermissions", "grantLocalPluginPermissions", "installLocalPluginPackage", "removeLocalPlugin",
    "reviewLocalPluginPackage", "setLocalPluginEnabled", "buildInstalledPluginAction", "handoffLibraryOwnerToUi",
};

using FolderTreeReply = std::pair<Folder, std::vector<Folder>>;

// Each test starts from the same small library and mostly goes through expectNamed, which compares
// the rows of the database file with the change sets posted. The other helpers make what a write
// needs beforehand: media files, a second library, a pack, a protected folder, events and regions.
class ChangeSetsTest : public StoreTest {
protected:
    void SetUp() override
    {
        // The base class opens the library, which the calls in fixture() need.
        StoreTest::SetUp();
        fixture();
    }

    // A small library: four assets, two folders, two tags, a tag group and a smart folder.
    void fixture()
    {
        // The numbers are distinct, so the four assets do not share a value for it, and each name
        // gives a file with content of its own.
        a = fileAsset("a.png", 1);
        b = fileAsset("b.png", 2);
        c = fileAsset("c.png", 3);
        d = fileAsset("d.png", 4);
        f1 = call<Folder>(kCreateFolder, std::string("One"), OptText(), OptText()).id;
        f2 = call<Folder>(kCreateFolder, std::string("Two"), OptText(), OptText()).id;
        t1 = tag("red");
        t2 = tag("blue");
        group = call<TagGroup>(kCreateTagGroup, std::string("Colours"), OptText(), OptText(), OptText()).id;
        // From here on the links are made that the removing rows take away: f1 holds a and b, a
        // and c carry t1, t2 is in the group and has t1 as parent, t1 has the alias crimson, a has
        // a reaction and b was opened. Changing one of these can leave a row below with nothing to
        // remove.
        call<Unit>(kAddManyToFolder, TextList{a, b}, f1);
        call<Unit>(kTagAssets, TextList{a, c}, t1, std::string("General"));
        call<Unit>(kAddTagToGroup, t2, group);
        call<Unit>(kAddAlias, t1, std::string("crimson"));
        call<Unit>(kAddParent, t2, t1);
        call<Unit>(kAddReaction, a, std::string("fire"));
        call<Unit>(kMarkOpened, b);
        call<Unit>(kCreateSmart, smartFolder("sf-1", "Rated"));
    }

    // A referenced asset whose file exists (a rename moves it).
    std::string fileAsset(const std::string &name, int at)
    {
        const fs::path file = root() / "files" / name;
        fs::create_directories(file.parent_path());
        // The stream is a temporary and closes here, so the file is complete before its path is
        // stored.
        std::ofstream(file) << name;
        NewAsset extra;
        extra.filePath = file.string();
        return addAsset(name, at, extra);
    }

    static SmartFolder smartFolder(const std::string &id, const std::string &name)
    {
        // The caller chooses the id, so the rows that update or delete "sf-1" can name it without
        // reading it back first.
        SmartFolder f;
        f.id = id;
        f.name = name;
        f.query.rules.push_back(SmartFolderRule{Conjunction::and_, FieldType::rating, Operator::gte, "3"});
        f.createdAt = 1;
        return f;
    }

    std::string tag(const std::string &name) { return createTagNamed(name); }

    // Real media files imported into the library (managed copies), optionally into a folder.
    std::vector<std::string> imported(const std::vector<fs::path> &files, OptText folder = {})
    {
        TextList paths;
        for (const auto &f : files)
            paths.push_back(f.string());
        // Callers that import one file take front(), so the import has to answer with an asset for
        // it.
        std::vector<std::string> ids;
        for (const auto &asset : call<std::vector<Asset>>(harness::functionId("importAssets"), paths, folder, OptText(),
                                                          ImportMode::managed, true))
            ids.push_back(asset.id);
        return ids;
    }
    fs::path picture(const std::string &name, fixtures::Rgb left = {200, 40, 40})
    {
        const fs::path file = root() / "media" / name;
        fs::create_directories(file.parent_path());
        // The left colour can be chosen so that a cover picture looks different from the picture
        // whose thumbnail it replaces.
        fixtures::writeJpeg(file, 320, 200, left, {40, 40, 200});
        return file;
    }
    fs::path video(const std::string &name)
    {
        const fs::path file = root() / "media" / name;
        fs::create_directories(file.parent_path());
        fixtures::writeVideo(file, 160, 120, 24, 12);
        return file;
    }
    // A folder protected at `level` holding one imported picture, with the master password set.
    std::string protectedPicture(const std::string &level)
    {
        // The order matters: the master password has to exist for the folder's protection, and the
        // picture is imported into f1 while that folder is still open. The lock comes last.
        call<Unit>(harness::functionId("setMasterPassword"), std::string(kMasterPassword));
        const std::string id = imported({picture("secret.jpg")}, OptText(f1)).front();
        call<Unit>(harness::functionId("setFolderPassword"), f1, level);
        return id;
    }
    // A second library holding a tagged picture in a folder of its own, this one open again.
    void otherLibrary()
    {
        // Creating a library also opens it, so the folder, the import and the tag below go into
        // the new one. The last call opens the test's own library again; without it, the write
        // under test would go to the wrong file.
        other = call<std::string>(harness::functionId("createLibrary"), root().string(), std::string("other"));
        const std::string folder = call<Folder>(kCreateFolder, std::string("Elsewhere"), OptText(), OptText()).id;
        // This id belongs to the other library. The rows that merge or import from there use it to
        // say which asset to bring over.
        media = imported({picture("merged.jpg")}, OptText(folder)).front();
        call<Unit>(kTagAssets, TextList{media}, tag("far"), std::string("General"));
        call<Unit>(harness::functionId("loadLibrary"), libraryFolder().string());
    }
    // A pack of a picture in a folder with a tag, made in another library.
    void packFromOther()
    {
        otherLibrary();
        // otherLibrary() has switched back to the test's library, so the other one is opened again
        // for the export, and then the switch back is made a second time.
        call<Unit>(harness::functionId("loadLibrary"), other.string());
        call<Unit>(harness::functionId("exportAsQuontaPack"), TextList{media}, (root() / "in.quontapack").string());
        call<Unit>(harness::functionId("loadLibrary"), libraryFolder().string());
    }
    harness::Reply importPack(int64_t port)
    {
        // The raw reply is handed back, because one caller checks its action and error text while
        // another has to answer a question before the reply arrives.
        return harness::call(harness::functionId("importQuontaPack"), std::to_string(port), (root() / "in.quontapack").string());
    }
    void encrypt()
    {
        // Needs protectedPicture() first, which sets the master password given here and protects
        // f1 at the same level.
        call<int32_t>(harness::functionId("encryptFolderAssets"), f1, std::string(kMasterPassword), std::string("full_encryption"));
    }
    // Shared by the helpers that set it and the rows that encrypt and decrypt, which must all give
    // the same one.
    static constexpr const char *kMasterPassword = "correct horse battery";
    // An event of `c`, a landmark of an event, an assignment of a new tag to an event of `c`.
    std::string newEvent()
    {
        // Each call makes another event, from 0 to 10, and returns its id. The rows that update or
        // delete an event can therefore act on one of their own.
        NewTemporalEventBundle bundle;
        bundle.event = NewTemporalEvent{c, {TemporalExtent_Interval{0, 10}}, "event", {}, {}, {}, SemanticAuthority::manual, {}};
        return call<TemporalEventAggregate>(harness::functionId("createTemporalEventBundle"), bundle).event.id;
    }
    std::string newLandmark(const std::string &eventId)
    {
        return call<TemporalLandmark>(harness::functionId("addTemporalLandmark"),
                                      NewTemporalLandmark{eventId, 5, "marker", {}, 0, {}})
            .id;
    }
    std::string newAssignment()
    {
        // The random part of the tag name keeps repeated calls from asking for the same tag. The
        // call also creates a tag and an event, so the sets heard must name the new tag as well as
        // c.
        const NewScopedTagAssignment assignment{c, tag("scoped-" + uuidV4()), {SemanticScopeRef_TemporalEvent{newEvent()}},
                                                SemanticAuthority::manual, {}};
        return call<ScopedTagAssignment>(harness::functionId("createScopedTagAssignment"), assignment).id;
    }

    // A region of `c`, given a size first.
    std::string newRegion()
    {
        // The rectangle is given in fractions of the source, so the source needs a size. At 400 by
        // 300 it starts at 40, 30 and measures 200 by 150. The id returned is that of the new
        // region's own asset.
        updateAssetFile(lib(), c, AssetFileUpdate{.width = std::optional<int32_t>(400), .height = std::optional<int32_t>(300)});
        const NewSpatialSelection selection{c, SpatialCoordinateSpace::normalizedSource,
                                            {SpatialSelectionGeometry_Rectangle{0.1, 0.1, 0.5, 0.5}}, SemanticAuthority::manual, {}};
        return call<std::string>(harness::functionId("createNamedRegion"), selection, std::string("Corner"), uuidV4(), OptText());
    }

    fs::path dbFile() { return libraryFolder() / Library::kDatabaseFile; }

    // Runs `write`, then checks that the change sets heard name everything the rows say changed.
    Heard expectNamed(const std::string &what, const std::function<void()> &write)
    {
        SCOPED_TRACE(what);
        // The order is what makes the check valid: rows read first, then old events dropped, then
        // the write, then rows read again. Events of a setup therefore do not count as the
        // write's. Nothing here waits, so the sets must have been posted by the time the write
        // returns.
        const Snapshot before = snapshot(dbFile());
        harness::clearEvents();
        write();
        const Entities changed = difference(before, snapshot(dbFile()));
        const Heard heard = merge(heardChanges());
        // A write that leaves the compared rows as they were may stay silent, so a set is demanded
        // just when something differs.
        if (changed != Entities{})
            EXPECT_GE(heard.sets, 1) << "no change set posted";
        // Such a set names nothing in detail, so there is nothing to compare the rows with. A test
        // that does not accept it checks the flag in the result.
        if (heard.many)
            return heard;
        // The sets may name more than the rows show, which passes here; tests that need an exact
        // answer compare the returned Heard themselves.
        EXPECT_EQ(missing(changed.assets, heard.names.assets), "") << "assets not named";
        EXPECT_EQ(missing(changed.folders, heard.names.folders), "") << "folders not named";
        EXPECT_EQ(missing(changed.tags, heard.names.tags), "") << "tags not named";
        EXPECT_EQ(missing(changed.groups, heard.names.groups), "") << "tag groups not named";
        EXPECT_EQ(missing(changed.smartFolders, heard.names.smartFolders), "") << "smart folders not named";
        return heard;
    }

    // fixture() gives these new values for each library it fills. Lambdas that read them through
    // "this" therefore see the ids of the library open when they run, not of the one open when
    // they were written down.
    std::string a, b, c, d, f1, f2, t1, t2, group;
    std::string media; // the imported file a row writes to
    fs::path other;    // the library a merge reads
};

TEST_F(ChangeSetsTest, EveryWriteFunctionPostsWhatItChanged)
{
    const auto u8 = [](int v) { return std::optional<uint8_t>(uint8_t(v)); };
    const auto noBool = std::optional<bool>();
    // A conversion of `media` to WebP that adds its output to the library, read until it ends.
    std::string exportJob;
    // The export calls answer with JSON as text, which is parsed here so that the rows can read
    // single fields.
    const auto exportCall = [&](const char *name, const auto &...args) {
        return nlohmann::json::parse(call<std::string>(harness::functionId(name), args...));
    };
    // Polls at once and then every 25 ms, 1200 times at most, which makes about 30 seconds. The
    // empty object at the start counts as unfinished, and a job that does not end fails the
    // expectation and is printed as last read.
    const auto finished = [&](std::string jobId) {
        nlohmann::json job = nlohmann::json::object();
        for (int i = 0; i < 1200 && !job.value("finished", false); ++i) {
            if (i > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
            job = exportCall("readExportConversion", jobId);
        }
        EXPECT_TRUE(job.value("finished", false)) << job.dump();
        return job;
    };
    const auto convertMedia = [&] {
        const fs::path out = root() / "exported";
        fs::create_directories(out);
        // In a braced list nlohmann makes an object when each element is a pair that starts with a
        // string, and an array otherwise. So {media}, holding a single string, becomes an array of
        // one id.
        const nlohmann::json request = {
            {"asset_ids", {media}},
            {"destination", out.string()},
            {"recipe", {{"format", "webp"}, {"quality", 90}, {"save_to_library", true}}}};
        const auto plan = exportCall("prepareExportConversion", request.dump());
        const auto job = exportCall("startExportConversion", plan["id"].get<std::string>(), false);
        // The id is kept outside the lambda because the retry row needs the job its setup ran; a
        // further conversion replaces it.
        exportJob = job["id"];
        return finished(exportJob);
    };
    // The keys must be the interface's function names letter for letter, as the check on uncovered
    // functions looks them up. The map runs them in alphabetical order, not in the order written
    // here, so a row may not count on the one above it.
    const std::map<std::string, std::function<void()>> rows = {
        {"addAssetReaction", [&] { call<Unit>(kAddReaction, b, std::string("star")); }},
        {"removeAssetReaction", [&] { call<Unit>(kRemoveReaction, a, std::string("fire")); }},
        {"markAssetOpened", [&] { call<Unit>(kMarkOpened, c); }},
        {"clearRecentlyViewed", [&] { call<Unit>(kClearRecent); }},
        {"setAssetFavorite", [&] { call<Unit>(kSetFavorite, a, true); }},
        {"setRatingForAssets", [&] { call<Unit>(kSetRatings, TextList{a, b}, u8(4)); }},
        {"updateAssetRating", [&] { call<Unit>(kUpdateRating, c, u8(2)); }},
        {"updateAssetTitle", [&] { call<Unit>(kUpdateTitle, a, OptText("Sunset")); }},
        // Moments and scoped tags of `c`; each row makes what it acts on, so the walk's order does not matter.
        {"createTemporalEventBundle", [&] { newEvent(); }},
        {"updateTemporalEvent", [&] {
             call<TemporalEvent>(harness::functionId("updateTemporalEvent"),
                                 TemporalEventUpdate{newEvent(), {TemporalExtent_Point{3}}, "event", {}, {}, SemanticAuthority::manual, {}});
         }},
        {"deleteTemporalEvent", [&] { call<bool>(harness::functionId("deleteTemporalEvent"), newEvent()); }},
        {"addTemporalLandmark", [&] { newLandmark(newEvent()); }},
        {"updateTemporalLandmark", [&] {
             call<TemporalLandmark>(harness::functionId("updateTemporalLandmark"),
                                    TemporalLandmarkUpdate{newLandmark(newEvent()), 9, "peak", {}, 1, {}});
         }},
        {"deleteTemporalLandmark", [&] { call<bool>(harness::functionId("deleteTemporalLandmark"), newLandmark(newEvent())); }},
        {"setPreferredSyncLandmark", [&] {
             // The event is kept in a variable because the landmark has to belong to the same
             // event that then prefers it; a second newEvent() would make another.
             const std::string event = newEvent();
             call<TemporalEvent>(harness::functionId("setPreferredSyncLandmark"), event, OptText(newLandmark(event)));
         }},
        {"createScopedTagAssignment", [&] { newAssignment(); }},
        {"deleteScopedTagAssignment", [&] { call<bool>(harness::functionId("deleteScopedTagAssignment"), newAssignment()); }},
        {"deleteSpatialSelection", [&] {
             SpatialSelection s;
             s.id = uuidV4();
             s.assetId = c;
             s.geometry = {SpatialSelectionGeometry_Rectangle{0.1, 0.1, 0.5, 0.5}};
             // Put in by the store's own function with an id chosen here, so the id is known for
             // the call that deletes it.
             insertSpatialSelection(lib(), s);
             call<bool>(harness::functionId("deleteSpatialSelection"), s.id);
         }},
        {"updateAssetDescription", [&] { call<Unit>(kUpdateDescription, a, OptText("warm")); }},
        {"updateAssetNotes", [&] { call<Unit>(kUpdateNotes, a, OptText("n")); }},
        {"updateAssetLinks", [&] { call<Unit>(kUpdateLinks, a, OptText(R"(["https://example.org"])")); }},
        {"updateAssetAiPrompt", [&] { call<Unit>(kUpdatePrompt, a, OptText("p")); }},
        {"renameAssetFile", [&] { call<Unit>(kRenameFile, b, std::string("bee.png")); }},
        {"moveAssetsToTrash", [&] { call<Unit>(kTrash, TextList{a, d}); }},
        {"restoreAssetsFromTrash", [&] {
             call<Unit>(kTrash, TextList{a, d});
             // The rows were read before the trash, yet the trash's own set is dropped here. What
             // still differs afterwards must be named by the restore alone.
             harness::clearEvents();
             call<Unit>(kRestore, TextList{a, d});
         }},
        {"restoreAllFromTrash", [&] {
             // Here the events are not cleared, so the sets of the trash and of the restore are
             // judged together.
             call<Unit>(kTrash, TextList{d});
             call<Unit>(kRestoreAll);
         }},
        {"forceRestoreAsDuplicate", [&] {
             call<Unit>(kTrash, TextList{d});
             call<Unit>(kForceRestore, d);
         }},
        {"permanentlyDeleteAssets", [&] { call<Unit>(kDeleteForGood, TextList{a, d}); }},
        {"deleteAsset", [&] { call<Unit>(kDeleteAsset, a); }},
        {"wipeTrash", [&] {
             call<Unit>(kTrash, TextList{a, b});
             call<Unit>(kWipeTrash);
         }},
        {"addTagToAssetWithGroup", [&] { call<Unit>(kTagAsset, b, t2, std::string("General")); }},
        {"addTagToAssets", [&] { call<Unit>(kTagAssets, TextList{b, d}, t2, std::string("General")); }},
        {"removeTagFromAsset", [&] { call<Unit>(kUntagAsset, a, t1); }},
        {"removeTagFromAssets", [&] { call<Unit>(kUntagAssets, TextList{a, c}, t1); }},
        {"removeAllTagsFromAssets", [&] { call<Unit>(kUntagAll, TextList{a, c}); }},
        {"addAliasToTag", [&] { call<Unit>(kAddAlias, t2, std::string("navy")); }},
        {"removeAliasFromTag", [&] { call<Unit>(kRemoveAlias, t1, std::string("crimson")); }},
        {"addParentToTag", [&] { call<Unit>(kAddParent, t1, tag("warm")); }},
        {"removeParentFromTag", [&] { call<Unit>(kRemoveParent, t2, t1); }},
        {"addTagToGroup", [&] { call<Unit>(kAddTagToGroup, t1, group); }},
        {"removeTagFromGroup", [&] { call<Unit>(kRemoveTagFromGroup, t2, group); }},
        {"createTagGroup", [&] { call<TagGroup>(kCreateTagGroup, std::string("Moods"), OptText(), OptText(), OptText()); }},
        {"createTagWithRelationships", [&] { tag("green"); }},
        {"updateTagBasicInfo", [&] { call<Unit>(kUpdateTag, t1, OptText("scarlet"), OptText(), OptText(), OptText()); }},
        {"updateTagCustomData", [&] { call<Unit>(kUpdateTagData, t1, std::string("{}")); }},
        {"updateTagStarredStatus", [&] { call<Unit>(kStarTag, t1, true); }},
        {"updateTagGroup", [&] {
             call<TagGroup>(kUpdateTagGroup, group, OptText("Hues"), OptText(), noBool, noBool, noBool, OptText(), noBool,
                            noBool, noBool, std::optional<int32_t>(), OptText(), OptText(), OptText());
         }},
        {"deleteTag", [&] { call<Unit>(kDeleteTag, t1); }},
        {"deleteTagGroup", [&] { call<Unit>(kDeleteTagGroup, group); }},
        {"deleteAllTags", [&] { call<Unit>(kDeleteAllTags); }},
        {"createSmartFolder", [&] { call<Unit>(kCreateSmart, smartFolder("sf-2", "Loved")); }},
        {"updateSmartFolder", [&] { call<Unit>(kUpdateSmart, smartFolder("sf-1", "Rated well")); }},
        {"deleteSmartFolder", [&] { call<Unit>(kDeleteSmart, std::string("sf-1")); }},
        {"addAssetToFolder", [&] { call<Unit>(kAddToFolder, c, f2); }},
        {"addAssetsToFolder", [&] { call<Unit>(kAddManyToFolder, TextList{c, d}, f2); }},
        {"removeAssetFromFolder", [&] { call<Unit>(kRemoveFromFolder, a, f1); }},
        {"removeAssetsFromFolder", [&] { call<Unit>(harness::functionId("removeAssetsFromFolder"), TextList{a, b}, f1); }},
        {"moveAssetsBetweenFolders", [&] {
             call<Unit>(harness::functionId("moveAssetsBetweenFolders"), TextList{a, b}, OptText(f1), f2);
         }},
        {"createFolder", [&] { call<Folder>(kCreateFolder, std::string("Three"), OptText(f1), OptText()); }},
        {"createFolderWithTree", [&] {
             call<FolderTreeReply>(kCreateFolderWithTree, std::string("Four"), OptText(), OptText());
         }},
        {"updateFolderWithTree", [&] {
             call<FolderTreeReply>(kUpdateFolderWithTree, f2, std::string("Deux"), OptText(f1));
         }},
        {"updateFolderMetadata", [&] { call<Folder>(kUpdateFolderMetadata, f1, OptText("star"), std::optional<int64_t>(7)); }},
        {"updateFolderProperties", [&] {
             call<Folder>(kUpdateFolderProperties, f1, OptText("about"), OptText(), OptText(), std::optional<bool>(true),
                          noBool, OptText(), OptText(), OptText(), std::optional<int32_t>());
         }},
        {"deleteFolder", [&] { call<Unit>(kDeleteFolder, f1); }},
        {"trashAssetsInFolderRecursive", [&] { call<uint64_t>(kTrashFolder, f1); }},
        {"setFolderAutoTags", [&] { call<Unit>(harness::functionId("setFolderAutoTags"), f2, TextList{t2}); }},
        {"restoreBackup", [&] {
             // The title is edited after the recovery point so that the restore has something to
             // undo. The edit's own set is cleared, which leaves the flag checked below to the
             // restore.
             const auto point = call<RecoveryPoint>(harness::functionId("createBackup"), std::string("Manual Backup"), OptText());
             call<Unit>(kUpdateTitle, a, OptText("after the point"));
             harness::clearEvents();
             call<std::vector<std::string>>(harness::functionId("restoreBackup"), point.id);
             // The file was replaced whole: every window reads the library again.
             EXPECT_TRUE(merge(heardChanges()).many);
         }},
        {"setFolderPassword", [&] {
             call<Unit>(harness::functionId("setFolderPassword"), f1, std::string("ui_only"));
         }},
        {"removeFolderPassword", [&] {
             call<Unit>(harness::functionId("setFolderPassword"), f1, std::string("ui_only"));
             // Locking the folder is preparation; with its set dropped, the unlocking has to name
             // the folder by itself.
             harness::clearEvents();
             call<Unit>(harness::functionId("removeFolderPassword"), f1);
         }},
        {"moveToManaged", [&] { call<Unit>(harness::functionId("moveToManaged"), a); }},
        {"importAssets", [&] {
             call<std::vector<Asset>>(harness::functionId("importAssets"), TextList{picture("new.jpg").string()}, OptText(f2),
                                      OptText(), ImportMode::managed, true);
         }},
        {"regenerateThumbnail", [&] { call<Unit>(harness::functionId("regenerateThumbnail"), media); }},
        {"resetThumbnailToDefault", [&] { call<Unit>(harness::functionId("resetThumbnailToDefault"), media); }},
        {"setThumbnailFromFile", [&] {
             call<Unit>(harness::functionId("setThumbnailFromFile"), media, picture("cover.jpg", {10, 200, 10}).string());
         }},
        {"setThumbnailFromVideoFrame", [&] { call<Unit>(harness::functionId("setThumbnailFromVideoFrame"), media, 1.0); }},
        {"regenerateAssetColors", [&] { call<std::vector<AssetPaletteColor>>(harness::functionId("regenerateAssetColors"), media); }},
        {"encryptFolderAssets", [&] { encrypt(); }},
        {"importAssetsStream", [&] {
             const auto reply = harness::call(harness::functionId("importAssetsStream"), std::to_string(harness::openPort()),
                                              TextList{picture("streamed.jpg").string()}, OptText(f2), OptText(),
                                              ImportMode::managed, true);
             EXPECT_EQ(reply.action, 0) << reply.errorText();
         }},
        {"relinkAssetStream", [&] {
             const auto reply = harness::call(harness::functionId("relinkAssetStream"), std::to_string(harness::openPort()), a,
                                              picture("moved.jpg").string());
             EXPECT_EQ(reply.action, 0) << reply.errorText();
         }},
        {"mergeLibrary", [&] {
             // The other library holds one picture, so exactly one asset is to be imported. Its
             // tag and its folder come into play through the row comparison, not through this
             // count.
             EXPECT_EQ(call<CrossImportReport>(harness::functionId("mergeLibrary"), (other / Library::kDatabaseFile).string(),
                                               (other / "assets").string())
                           .importedCount,
                       1u);
         }},
        {"crossLibraryImport", [&] {
             EXPECT_EQ(call<CrossImportReport>(harness::functionId("crossLibraryImport"),
                                               (other / Library::kDatabaseFile).string(), (other / "assets").string(),
                                               TextList{media})
                           .importedCount,
                       1u);
         }},
        {"decryptFolderAssets", [&] {
             // The setup has already encrypted f1, so the snapshot taken before this call shows
             // the encrypted state.
             call<int32_t>(harness::functionId("decryptFolderAssets"), f1, std::string(kMasterPassword));
         }},
        {"decryptAsset", [&] { call<std::string>(harness::functionId("decryptAsset"), media, std::string(kMasterPassword)); }},
        {"createBoard", [&] { call<EngineBoard>(harness::functionId("createBoard"), lib().id(), std::string("Plan")); }},
        {"saveBoard", [&] {
             auto board = call<EngineBoard>(harness::functionId("createBoard"), lib().id(), std::string("Plan"));
             // Creating the board posts a set that names it as added. With that one dropped, the
             // save must name the board's asset on its own, although the asset was not yet in the
             // first snapshot.
             harness::clearEvents();
             board.title = "Plan B";
             board.items.push_back(EngineBoardItem{"i1", a, 1, 2, 3, 4});
             call<EngineBoard>(harness::functionId("saveBoard"), lib().id(), board);
         }},
        {"migrateLegacyBoards", [&] {
             // The boards table is not among those compared, so this insert does not count as a
             // change itself. What the comparison finds is the asset row that the migration adds
             // for the lost board.
             lib().db().exec("INSERT INTO boards VALUES ('lost', '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z', 1, 0, 0, 1)");
             harness::clearEvents();
             call<Unit>(harness::functionId("migrateLegacyBoards"), lib().id());
         }},
        {"importQuontaPack", [&] {
             // The pack comes from the other library and holds one picture this one lacks, so the
             // library grows by exactly one.
             const size_t before = allAssets(lib()).size();
             const auto reply = importPack(harness::openPort());
             EXPECT_EQ(reply.action, 0) << reply.errorText();
             EXPECT_EQ(allAssets(lib()).size(), before + 1);
         }},
        {"resolvePackDuplicate", [&] {
             // The pack holds a picture this library has: the import asks, and the answer adds it again.
             const int64_t port = harness::openPort();
             // The import does not return until its question is answered, so it runs on another
             // thread while this one reads the port's messages and sends the answer.
             auto running = std::async(std::launch::async, [&] { return importPack(port); });
             std::string request;
             // Up to 1000 looks with 10 ms between them, so about 10 seconds. The loop ends as
             // soon as a message of the right type has given its request id.
             for (int waited = 0; waited < 1000 && request.empty(); ++waited) {
                 for (const auto &m : harness::messages(port))
                     if (m.action == 0 && nlohmann::json::parse(m.text).value("type", "") == "PackDuplicateDetected")
                         request = nlohmann::json::parse(m.text)["request_id"];
                 if (request.empty())
                     std::this_thread::sleep_for(std::chrono::milliseconds(10));
             }
             ASSERT_FALSE(request.empty());
             // Counted while the import is waiting for the answer, so the one asset more that is
             // expected below comes from keeping both.
             const size_t before = allAssets(lib()).size();
             call<Unit>(harness::functionId("resolvePackDuplicate"), request, std::string("keepBoth"), media, false);
             // get() would block without a limit; waiting first turns an import that does not end
             // into a failed check after 60 seconds.
             ASSERT_EQ(running.wait_for(std::chrono::seconds(60)), std::future_status::ready);
             EXPECT_EQ(running.get().action, 0);
             EXPECT_EQ(allAssets(lib()).size(), before + 1);
         }},
        {"importQimportFile", [&] {
             const auto reply = harness::call(harness::functionId("importQimportFile"), std::to_string(harness::openPort()),
                                              (root() / "in.qimport").string(), std::string("referenced"), true, true, true);
             EXPECT_EQ(reply.action, 0) << reply.errorText();
             // The list file was written by the setup. The title is searched among all assets
             // because the call answers with messages on the port and not with the ids it made.
             const auto all = allAssets(lib());
             EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const Asset &x) { return x.title == "From a list"; }));
         }},
        {"createNamedRegion", [&] { newRegion(); }},
        {"updateNamedRegion", [&] {
             const std::string region = newRegion();
             harness::clearEvents();
             call<SpatialSelection>(harness::functionId("updateNamedRegion"), region, c,
                                    SpatialSelectionGeometry{SpatialSelectionGeometry_Rectangle{0.5, 0.5, 0.25, 0.25}},
                                    std::string("Moved"));
         }},
        {"reconcileDerivedAssetBacking", [&] {
             // The setup left a region whose source was deleted for good, hence the missing source
             // in the answer.
             EXPECT_EQ(call<DerivedAssetBacking>(harness::functionId("reconcileDerivedAssetBacking"), media).availability,
                       DerivedAssetAvailabilityState::sourceMissing);
         }},
        {"promoteSelectionToAsset", [&] {
             // The fixture made c as a picture, so it is given a video type before a stretch of
             // time in it is turned into an asset. The selection is stored under the id "range",
             // which is how the call refers to it.
             updateAssetFile(lib(), c, AssetFileUpdate{.mimeType = std::string("video/mp4")});
             insertTemporalSelection(lib(), TemporalSelection{"range", c, 0, 1'000'000, "", "", 1});
             harness::clearEvents();
             call<std::string>(harness::functionId("promoteSelectionToAsset"), c,
                               DerivedSelectionReference{DerivedSelectionReference_Temporal{"range"}}, OptText());
         }},
        {"startExportConversion", [&] { EXPECT_EQ(convertMedia()["items"][0]["save_state"], "saved"); }},
        {"retryExportConversionSave", [&] {
             // exportJob is the setup's second conversion, whose output was found to be a
             // duplicate. The retry answers with a job id of its own, and that job is the one
             // waited for.
             const auto job = exportCall("retryExportConversionSave", exportJob, media, true);
             EXPECT_EQ(finished(job["id"])["items"][0]["save_state"], "saved");
         }},
        {"applyAutoTagsToExistingAssets", [&] {
             // Setting the folder's automatic tags belongs to this row, so its set counts too. The
             // call after it gives t2 to a and b, which were in f1 before the rule existed.
             call<Unit>(harness::functionId("setFolderAutoTags"), f1, TextList{t2});
             call<uint64_t>(harness::functionId("applyAutoTagsToExistingAssets"), f1);
         }},
    };

    // What a row's write needs that is not its own change: done before the library is read.
    const std::map<std::string, std::function<void()>> setups = {
        {"regenerateThumbnail", [&] { media = imported({picture("p.jpg")}).front(); }},
        {"resetThumbnailToDefault", [&] {
             // A thumbnail taken from another picture has to be there first, or the reset would
             // have nothing to put back.
             media = imported({picture("p.jpg")}).front();
             call<Unit>(harness::functionId("setThumbnailFromFile"), media, picture("cover.jpg", {10, 200, 10}).string());
         }},
        {"setThumbnailFromFile", [&] { media = imported({picture("p.jpg")}).front(); }},
        {"startExportConversion", [&] { media = imported({picture("p.jpg")}).front(); }},
        // The second conversion of one picture meets the first's output as a duplicate.
        {"retryExportConversionSave", [&] {
             // The first conversion stores its output in the library, so the second produces a
             // picture the library already has and leaves a save that can be retried.
             media = imported({picture("p.jpg")}).front();
             convertMedia();
             EXPECT_EQ(convertMedia()["items"][0]["save_state"], "duplicate");
         }},
        {"setThumbnailFromVideoFrame", [&] { media = imported({video("clip.mp4")}).front(); }},
        {"regenerateAssetColors", [&] { media = imported({picture("p.jpg")}).front(); }},
        {"encryptFolderAssets", [&] { media = protectedPicture("full_encryption"); }},
        {"reconcileDerivedAssetBacking", [&] {
             // media becomes the region's id, and c, the source of the region, is then deleted for
             // good. The order cannot be turned round, since the region is cut from c.
             media = newRegion();
             call<Unit>(kDeleteForGood, TextList{c});
         }},
        {"mergeLibrary", [&] { otherLibrary(); }},
        {"crossLibraryImport", [&] { otherLibrary(); }},
        {"importQuontaPack", [&] { packFromOther(); }},
        {"resolvePackDuplicate", [&] {
             // The pack is made from this library and the picture stays in it, which is what makes
             // the import meet a duplicate.
             media = imported({picture("p.jpg")}).front();
             call<Unit>(harness::functionId("exportAsQuontaPack"), TextList{media}, (root() / "in.quontapack").string());
         }},
        {"importQimportFile", [&] {
             const fs::path file = picture("listed.jpg");
             // The asset refers to its tag by name and to its folder by external id, so both
             // spellings must match the entries of the two lists before it.
             std::ofstream(root() / "in.qimport")
                 << nlohmann::json{{"version", 1},
                                   {"folders", {{{"external_id", "f"}, {"name", "Listed"}}}},
                                   {"tags", {{{"external_id", "t"}, {"name", "listed"}}}},
                                   {"assets", {{{"path", file.string()}, {"title", "From a list"}, {"tags", {"listed"}}, {"folder_external_ids", {"f"}}}}}}
                        .dump();
         }},
        {"decryptFolderAssets", [&] {
             media = protectedPicture("full_encryption");
             encrypt();
         }},
        {"decryptAsset", [&] {
             media = protectedPicture("full_encryption");
             encrypt();
             // After the encryption f1 is still protected, so it is opened for the session before
             // one of its assets is decrypted.
             call<Unit>(harness::functionId("unlockFolderSession"), f1);
         }},
    };

    // Every function that may write has a row, or is listed with why it is not walked.
    std::vector<std::string> uncovered;
    // A function gets past in one of three ways: a name that says it reads, a row, or a place in
    // kNoLibraryRows. A new writing function therefore fails the test until someone decides which
    // applies.
    for (const auto &f : qe::allFunctions())
        if (!readsOnly(f.name) && !rows.count(f.name) && !kNoLibraryRows.count(f.name))
            uncovered.push_back(f.name);
    EXPECT_TRUE(uncovered.empty()) << "write functions without a row: " << ::testing::PrintToString(uncovered);

    // Each row on a library of its own, so no row depends on what another left.
    for (const auto &[name, row] : rows) {
        // Takes down the library of the row before, or for the first row the one SetUp made. The
        // test framework takes down the last one, so set-ups and tear-downs stay paired.
        TearDown();
        StoreTest::SetUp();
        fixture();
        // An exception is recorded against its row and the walk goes on; without the catch the
        // first one would end the test and hide the rows after it.
        try {
            // Run before expectNamed reads the rows, so what the setup writes is in both snapshots
            // and its events are cleared.
            if (setups.count(name))
                setups.at(name)();
            expectNamed(name, row);
        } catch (const std::exception &e) {
            ADD_FAILURE() << name << ": " << e.what();
        }
    }
}

// The fields a change names and the kind of change, for the edits a card shows.
TEST_F(ChangeSetsTest, FieldsAndKinds)
{
    const auto u8 = [](int v) { return std::optional<uint8_t>(uint8_t(v)); };
    struct Case {
        const char *what;
        std::function<void()> write;
        std::string asset;
        AssetField field;
    };
    // These run in order on one library, unlike the walk above: "restore" needs d to be in the
    // trash, where the case before it has put it.
    const std::vector<Case> cases = {
        {"title", [&] { call<Unit>(kUpdateTitle, a, OptText("Dusk")); }, a, AssetField::title},
        {"rating", [&] { call<Unit>(kUpdateRating, a, u8(5)); }, a, AssetField::rating},
        {"tag added", [&] { call<Unit>(kTagAsset, b, t2, std::string("General")); }, b, AssetField::tags},
        {"tag removed", [&] { call<Unit>(kUntagAsset, a, t1); }, a, AssetField::tags},
        {"folder added", [&] { call<Unit>(kAddToFolder, c, f2); }, c, AssetField::folders},
        {"folder removed", [&] { call<Unit>(kRemoveFromFolder, b, f1); }, b, AssetField::folders},
        {"trash", [&] { call<Unit>(kTrash, TextList{d}); }, d, AssetField::trash},
        {"restore", [&] { call<Unit>(kRestore, TextList{d}); }, d, AssetField::trash},
        {"favourite", [&] { call<Unit>(kSetFavorite, c, true); }, c, AssetField::favorite},
        {"file", [&] { call<Unit>(kRenameFile, c, std::string("sea.png")); }, c, AssetField::file},
    };
    for (const auto &k : cases) {
        Heard h = expectNamed(k.what, k.write);
        EXPECT_FALSE(h.many) << k.what;
        // One user action must reach the windows as one set, so even a write that touches several
        // tables has to be a single transaction.
        EXPECT_EQ(h.sets, 1) << k.what;
        EXPECT_TRUE(h.fields[k.asset].count(k.field)) << k.what;
        // Trashing and restoring count as changes to an asset that stays in the library; neither
        // may be told as a removal or an addition.
        EXPECT_FALSE(h.added.count(k.asset) || h.removed.count(k.asset)) << k.what;
    }
    // A title edit names the title and nothing a listing orders by besides the edit time.
    Heard title = expectNamed("title alone", [&] { call<Unit>(kUpdateTitle, b, OptText("Bee")); });
    // The edit time moves along with the title, so dates is accepted beside it. Any other field
    // would make windows refresh more than the edit touched.
    for (const AssetField f : title.fields[b])
        EXPECT_TRUE(f == AssetField::title || f == AssetField::dates) << int(f);
    EXPECT_FALSE(title.counts);
    // Deleting for good removes the asset and moves the counts.
    const Heard gone = expectNamed("delete for good", [&] { call<Unit>(kDeleteForGood, TextList{a}); });
    EXPECT_TRUE(gone.removed.count(a));
    // The counterpart of the title edit above, which had to leave the counts alone.
    EXPECT_TRUE(gone.counts);
}

// Locking a folder or opening it again hides or shows what it holds (its subfolders' assets
// too), which no field of theirs says: the set names them with a change that decides every view.
TEST_F(ChangeSetsTest, ALockNamesWhatTheFolderHolds)
{
    // f1 holds a and b, and its subfolder holds c, so a lock on f1 has to name all three. d is in
    // no folder and must stay out.
    const std::string inner = call<Folder>(kCreateFolder, std::string("Inner"), OptText(f1), OptText()).id;
    call<Unit>(kAddToFolder, c, inner);
    // The order matters: the second pass opens the folder that the first one locked, and each pass
    // must say the same things by itself.
    for (const char *what : {"lock", "open"}) {
        SCOPED_TRACE(what);
        harness::clearEvents();
        if (std::string(what) == "lock")
            call<Unit>(harness::functionId("setFolderPassword"), f1, std::string("ui_only"));
        else
            call<Unit>(harness::functionId("removeFolderPassword"), f1);
        Heard h = merge(heardChanges());
        EXPECT_FALSE(h.many);
        EXPECT_TRUE(h.counts);
        EXPECT_TRUE(h.names.folders.count(f1));
        for (const auto &id : {a, b, c})
            EXPECT_TRUE(h.fields[id].count(AssetField::other)) << id;
        // Asked with count() because operator[] would add an empty entry for d and so answer that
        // it is there.
        EXPECT_FALSE(h.fields.count(d));
    }
}

// A bulk write is one transaction: one change set that names every asset.
TEST_F(ChangeSetsTest, BulkMoveIsOneSet)
{
    TextList many;
    for (int i = 0; i < 500; ++i)
        many.push_back(addAsset("bulk-" + std::to_string(i) + ".png", 100 + i));
    // The assets are put into f1 before expectNamed starts, so the one set expected belongs to the
    // move and not to this call.
    call<Unit>(kAddManyToFolder, many, f1);
    Heard h = expectNamed("move 500", [&] {
        call<Unit>(harness::functionId("moveAssetsBetweenFolders"), many, OptText(f1), f2);
    });
    EXPECT_EQ(h.sets, 1);
    EXPECT_FALSE(h.many);
    // Checked ahead of the loop, since operator[] there adds an entry for an asset that was not
    // named and would spoil the size.
    EXPECT_EQ(h.fields.size(), 500u);
    for (const auto &id : many)
        EXPECT_TRUE(h.fields[id].count(AssetField::folders));
}

// A move between folders rewrites each membership in place: both folders' counts follow for an
// asset only in the source, one in both, one in neither and one in the trash (and stay right
// when that one comes back), both listings show the move, one set names both folders and every
// moved asset, and the journal hands the same set to another engine.
TEST_F(ChangeSetsTest, AMoveBetweenFoldersKeepsBothCountsAndSaysSoOnce)
{
    // f1 holds a and b; c is in both folders, d in neither, e (in f1) in the trash.
    call<Unit>(kAddManyToFolder, TextList{c}, f1);
    call<Unit>(kAddManyToFolder, TextList{c}, f2);
    const std::string e = fileAsset("e.png", 5);
    call<Unit>(kAddToFolder, e, f1);
    call<Unit>(kTrash, TextList{e});
    // Opened before the move, so this engine starts behind it and has to learn of it from the
    // journal.
    auto other = Library::open(libraryFolder());
    const auto counts = [&] {
        std::map<std::string, int64_t> out;
        for (const auto &[id, n] : call<Map<std::string, int64_t>>(kFolderCounts))
            out[id] = n;
        // operator[] gives 0 for a folder the reply does not mention, so an emptied folder
        // compares as 0 either way.
        return std::make_pair(out[f1], out[f2]);
    };
    // What the triggers keep against the rows themselves.
    const auto keptAgainstRows = [&] {
        // Three numbers that are 0 when the kept counts are right: folders whose asset_count is
        // off, assets whose folder_links is off, and how far the uncategorized counter is from the
        // true count. A folder's count takes live memberships alone, while folder_links takes
        // those of trashed assets too, which is why one subquery asks for live = 1 and the other
        // does not.
        auto q = lib().db().prepare(
            "SELECT (SELECT count(*) FROM folders f WHERE asset_count <> (SELECT count(*) FROM folder_assets m "
            "  WHERE m.folder_id = f.id AND m.live = 1)),"
            " (SELECT count(*) FROM assets a WHERE folder_links <> (SELECT count(*) FROM folder_assets m "
            "  WHERE m.asset_seq = a.seq)),"
            " (SELECT n FROM asset_counters WHERE name = 'uncategorized') - (SELECT count(*) FROM assets a "
            "  WHERE a.deleted_at IS NULL AND a.hiding_links = 0 AND a.folder_links = 0)");
        q.step();
        return std::vector<int64_t>{q.int64(0), q.int64(1), q.int64(2)};
    };
    const auto listing = [&](const std::string &folder) {
        const auto page = call<AssetGridPage>(kGridPage, AssetFilter{AssetFilter_ByFolderId{folder}}, 0u, 10u);
        std::set<std::string> out;
        for (const auto &asset : page.assets)
            out.insert(asset.id);
        // The page holds up to 10 assets and the test makes five, so all fit. Comparing the total
        // with the number of distinct ids also shows an asset that is listed twice or counted but
        // not shown.
        EXPECT_EQ(page.totalCount, int64_t(out.size())) << folder;
        return out;
    };
    // f1 counts a, b and c but not e, which is in the trash; f2 counts c alone.
    ASSERT_EQ(counts(), std::make_pair(int64_t(3), int64_t(1)));
    // The last journal entry before the move, so the entries after it can be counted. coalesce
    // gives 0 when the journal is empty.
    const int64_t journalled = [&] {
        auto q = lib().db().prepare("SELECT coalesce(max(seq), 0) FROM change_journal");
        q.step();
        return q.int64(0);
    }();

    Heard h = expectNamed("move", [&] {
        call<Unit>(harness::functionId("moveAssetsBetweenFolders"), TextList{a, c, d, e}, OptText(f1), f2);
    });
    EXPECT_EQ(h.sets, 1);
    EXPECT_FALSE(h.many);
    EXPECT_TRUE(h.counts);
    EXPECT_EQ(h.names.folders, (std::set<std::string>{f1, f2}));
    // d is named although it was in neither folder, because it gains f2; e is named although it is
    // in the trash. b was not in the list and must not appear.
    for (const auto &id : {a, c, d, e})
        EXPECT_TRUE(h.fields[id].count(AssetField::folders)) << id;
    EXPECT_FALSE(h.fields.count(b));
    // f1 is left with b, so 1. f2 gains a and d to c, which it already held and must not count
    // twice, so 3; e has moved too but does not count while trashed.
    EXPECT_EQ(counts(), std::make_pair(int64_t(1), int64_t(3)));
    EXPECT_EQ(keptAgainstRows(), (std::vector<int64_t>{0, 0, 0}));
    EXPECT_EQ(listing(f1), (std::set<std::string>{b}));
    EXPECT_EQ(listing(f2), (std::set<std::string>{a, c, d}));

    // The journal holds the set posted, once, and another engine reads it back.
    {
        auto q = lib().db().prepare("SELECT count(*) FROM change_journal WHERE seq > ?");
        q.bind(1, journalled);
        q.step();
        EXPECT_EQ(q.int64(0), 1);
    }
    // Drops the set this library posted for the move, so what is heard next comes from the other
    // engine reading the journal. Calling catchUp() directly avoids waiting for its timer.
    harness::clearEvents();
    other->changes().catchUp();
    const auto heard = heardChanges();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(merge(heard).names.folders, (std::set<std::string>{f1, f2}));
    // Compares the fields of each asset as well, so the journal must carry the set in full and not
    // just the ids.
    EXPECT_EQ(merge(heard).fields, h.fields);

    // The asset moved while in the trash counts in its new folder once it comes back.
    call<Unit>(kRestore, TextList{e});
    // f2 goes from 3 to 4 as e becomes live there, while f1 stays at 1. A restore that went by the
    // old folder would raise f1 instead.
    EXPECT_EQ(counts(), std::make_pair(int64_t(1), int64_t(4)));
    EXPECT_EQ(keptAgainstRows(), (std::vector<int64_t>{0, 0, 0}));

    // Without a source the asset leaves every other folder, the target's count taking it once.
    call<Unit>(kAddToFolder, a, f1);
    const std::string f3 = call<Folder>(kCreateFolder, std::string("Three"), OptText(), OptText()).id;
    h = expectNamed("move from everywhere", [&] {
        call<Unit>(harness::functionId("moveAssetsBetweenFolders"), TextList{a, b}, OptText(), f3);
    });
    EXPECT_EQ(h.sets, 1);
    // Before this move f1 held a and b, and f2 held a, c, d and e. Both lose what was moved, which
    // leaves 0 in f1 and 3 in f2.
    EXPECT_EQ(counts(), std::make_pair(int64_t(0), int64_t(3)));
    EXPECT_EQ(listing(f3), (std::set<std::string>{a, b}));
    EXPECT_EQ(keptAgainstRows(), (std::vector<int64_t>{0, 0, 0}));
}

// Another engine's commits on the same file (another process's, as this one hears them) come
// back through the journal; a reader that fell behind the journal's trim hears "many" once.
TEST_F(ChangeSetsTest, AnotherEnginesCommitsComeBackThroughTheJournal)
{
    // A second engine on the same folder within this process stands for another process. Its
    // events land in the same list, so a change it makes can be heard twice.
    auto other = Library::open(libraryFolder());
    // Looks until n sets are there or two seconds have passed and returns what it has, so a set
    // that does not come shows up in the caller's size check instead of hanging the test.
    const auto heardWithin = [&](size_t n) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        std::vector<LibraryChanges> heard = heardChanges();
        while (heard.size() < n && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            heard = heardChanges();
        }
        return heard;
    };
    harness::clearEvents();
    other->db().transaction(
        [&] { other->db().prepare("UPDATE assets SET title = 'From afar' WHERE id = ?").bind(1, a).run(); });
    // The other engine posts its set at once; this library's timer posts the same set again.
    const auto heard = heardWithin(2);
    ASSERT_EQ(heard.size(), 2u);
    // The set read back from the journal must equal the one posted directly, so a window gets the
    // same news by either way.
    EXPECT_EQ(heard[0], heard[1]);
    ASSERT_EQ(heard[1].assets_changed.size(), 1u);
    EXPECT_EQ(heard[1].assets_changed[0].asset_id, a);

    // While this library cannot look (its writer busy), the other one writes more than the
    // journal keeps: the next look says "many", once, and then follows again.
    {
        // Holding the write mutex keeps this library's timer from following the journal step by
        // step. The block ends before catchUp() is called, so the lock is free again by then.
        std::lock_guard busy(lib().db().writeMutex());
        // Each pass is a transaction of its own and so makes its own journal entry, 70 more than
        // are kept. The rating runs from 1 to 5 and starts again, so two passes in a row differ
        // and each update is a real change.
        for (int64_t i = 0; i < ChangeJournal::kKept + 70; ++i)
            other->db().transaction([&] {
                other->db().prepare("UPDATE assets SET rating = ? WHERE id = ?").bind(1, int64_t(1 + i % 5)).bind(2, b).run();
            });
        // Cleared while the mutex is still held: this drops the sets the other engine posted, and
        // this library cannot yet have posted the one that is to be checked.
        harness::clearEvents();
    }
    lib().changes().catchUp();
    auto after = heardChanges();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_TRUE(after[0].many);
    harness::clearEvents();
    other->db().transaction(
        [&] { other->db().prepare("UPDATE assets SET title = 'Again' WHERE id = ?").bind(1, c).run(); });
    after = heardWithin(2);
    ASSERT_EQ(after.size(), 2u);
    // The second set is the one this library's timer read from the journal. Naming c again shows
    // that the reader took up its place after the gap and does not keep answering "many".
    EXPECT_FALSE(after[1].many);
    EXPECT_EQ(after[1].assets_changed.at(0).asset_id, c);
}

} // namespace
} // namespace qe::test
