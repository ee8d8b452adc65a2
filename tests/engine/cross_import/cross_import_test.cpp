// Merging another library into the open one and importing chosen assets from it, between two
// real libraries on disk, through the engine's dispatch.
#include "core/app_state.h"
#include "store/asset_edit.h"
#include "store/asset_store.h"
#include "media/content_hash.h"
#include "engine_harness.h"
#include "media_fixtures.h"
#include "store/filter_query.h"
#include "store/folder_store.h"
#include "import/importer.h"
#include "media/previews.h"
#include "store/tag_store.h"
#include "core/util.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <fstream>

namespace fs = std::filesystem;
using harness::call;
using harness::result;
using namespace fixtures;

namespace {

// Text for a failure message only. An action of 0 means the call succeeded, so errorText() is read
// just for the other replies and the message can be built whichever way the call went.
std::string replyError(const harness::Reply &r)
{
    return r.action == 0 ? std::string("(no error)") : r.errorText();
}

// True when at least one text holds the part as a substring. An empty list gives false, so a
// report without errors fails such a check instead of passing it.
bool anyContains(const std::vector<std::string> &texts, const std::string &part)
{
    return std::any_of(texts.begin(), texts.end(), [&](const std::string &t) { return t.find(part) != std::string::npos; });
}

// Runs SQL over a plain SQLite connection and not through the engine, so a test can store rows the
// engine would not write itself. Opening creates the file when it is missing, which is how the
// last test makes its foreign database.
void execSql(const fs::path &db, const std::string &sql)
{
    sqlite3 *h = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
    char *err = nullptr;
    const int rc = sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &err);
    // The message is copied before sqlite3_free releases it, and err stays null on success. The
    // result is checked last, after the close, so a failing statement does not leave the
    // connection open.
    const std::string why = err ? err : "";
    sqlite3_free(err);
    sqlite3_close(h);
    ASSERT_EQ(rc, SQLITE_OK) << why;
}

// The source: managed photos a, b, c (b also lives in the destination already), d inside a
// locked folder, a referenced photo r and a trashed photo t; tags by name and in a group;
// folders Trips/2023, Trips and an empty one.
class CrossImportTest : public ::testing::Test {
protected:
    // Opened before the destination. Later tests reach it either through this handle or through
    // the paths from db() and assetsDir().
    harness::TestLibrary source;
    TempDir files;
    TempDir destParent;
    std::shared_ptr<qe::Library> dest;
    // Records as they were at import, before SetUp assigns tags and folders and trashes t. Use
    // them for ids, hashes and paths, not for tags or folders.
    std::map<std::string, qe::Asset> src; // by file name
    std::string referenced;

    // The order matters: the imports fill src, the tag and folder calls then take their ids from
    // it through id(), and the destination is created last.
    void SetUp() override
    {
        qe::Library &s = *source.lib;
        // Each photo has its own main colour, so the files differ in content. That leaves b.jpg,
        // imported into both libraries from the same file, as the one match by content.
        const std::vector<std::pair<std::string, Rgb>> photos = {
            {"a.jpg", {220, 20, 20}}, {"b.jpg", {20, 220, 20}}, {"c.jpg", {20, 20, 220}},
            {"d.jpg", {220, 220, 20}}, {"t.jpg", {20, 220, 220}}, {"r.jpg", {120, 60, 200}}};
        std::vector<std::string> managed;
        for (const auto &[name, colour] : photos) {
            writeJpeg(files / name, 64, 48, colour, {0, 0, 0});
            // r.jpg stays out of the managed list because the second import below brings it in as
            // a referenced file, which remains where it is.
            if (name != "r.jpg")
                managed.push_back((files / name).string());
        }
        referenced = (files / "r.jpg").string();
        for (auto &a : qe::runImport(source.lib, {managed, std::nullopt, std::nullopt, qe::ImportMode::managed, true}, {}))
            src[a.filename] = a;
        for (auto &a : qe::runImport(source.lib, {{referenced}, std::nullopt, std::nullopt, qe::ImportMode::referenced, true}, {}))
            src[a.filename] = a;
        // Five managed photos and one referenced. Stopping here keeps id() from throwing further
        // down when an import came back short.
        ASSERT_EQ(src.size(), 6u);

        qe::Tag travel;
        travel.name = "Travel";
        travel.color = "#ff8800";
        const std::string travelId = qe::createTag(s, travel, {}, {});
        qe::Tag family;
        family.name = "Family";
        const std::string familyId = qe::createTag(s, family, {}, {});
        // Assigned to no asset. The merge must still bring it over, which shows that tags are
        // copied for themselves and not only along with the assets that carry them.
        qe::Tag unused;
        unused.name = "Unused";
        qe::createTag(s, unused, {}, {});
        const qe::TagGroup people = qe::createTagGroup(s, "People", std::nullopt, std::nullopt);
        qe::assignTag(s, {id("a"), id("b")}, travelId, "Places");
        qe::assignTag(s, {id("c")}, familyId, people.id);

        const qe::Folder trips = qe::createFolder(s, "Trips", std::nullopt);
        const qe::Folder year = qe::createFolder(s, "2023", trips.id);
        qe::createFolder(s, "Empty", std::nullopt);
        // Only Secret gets the protection, while d lies in its child Inner. The tests that expect
        // d to be held back therefore also show that a lock reaches down to subfolders.
        const qe::Folder secret = qe::createFolder(s, "Secret", std::nullopt);
        const qe::Folder inner = qe::createFolder(s, "Inner", secret.id);
        qe::addAssetsToFolder(s, {id("a")}, year.id);
        qe::addAssetsToFolder(s, {id("b")}, trips.id);
        qe::addAssetsToFolder(s, {id("d")}, inner.id);
        qe::setFolderProtection(s, secret.id, "ui_only");
        qe::trashAssets(s, {id("t")});

        // The destination opens last, so it is the engine's library; it already holds b's
        // content, a tag "travel" and a folder "Trips".
        result<std::string>(call("createLibrary", destParent.path().string(), std::string("Dest.quonta")));
        // createLibrary switched the engine to the new library, so library() now gives the
        // destination. The check below makes sure that it is not still the source.
        dest = qe::AppState::instance().library();
        ASSERT_NE(dest.get(), source.lib.get());
        qe::runImport(dest, {{(files / "b.jpg").string()}, std::nullopt, std::nullopt, qe::ImportMode::managed, true}, {});
        qe::Tag lower;
        // Differs from the source's "Travel" only in case, so a merge that compared names exactly
        // would end up with two tags.
        lower.name = "travel";
        qe::createTag(*dest, lower, {}, {});
        qe::createFolder(*dest, "Trips", std::nullopt);
    }

    // at() throws for an unknown stem, so a mistyped name ends the test instead of passing an
    // empty id on to the engine.
    std::string id(const std::string &stem) { return src.at(stem + ".jpg").id; }
    // Built from the stored path and not from source.lib, so this and assetsDir() still work after
    // a test has let go of the source handle.
    std::string db() const { return source.path + "/quonta_library.db"; }
    std::string assetsDir() const { return source.path + "/assets"; }

    // Read afresh at each call, so it shows the state after the last import. Two assets of the
    // same name would fall into one entry; the counts in the tests rely on the names being
    // distinct.
    std::map<std::string, qe::Asset> destAssets()
    {
        std::map<std::string, qe::Asset> out;
        for (auto &a : qe::allAssets(*dest))
            out[a.filename] = a;
        return out;
    }
    // Folder paths ("Trips/2023") of the destination, each once.
    std::vector<std::string> destFolderPaths()
    {
        // Indexed by id first, because a child may come before its parent in the flat list and the
        // walk below needs to find any parent.
        std::map<std::string, qe::Folder> byId;
        for (const auto &f : qe::allFoldersFlat(*dest))
            byId[f.id] = f;
        std::vector<std::string> out;
        for (const auto &[fid, f] : byId) {
            // Climbs from the folder to its root and puts each parent's name in front. For 2023
            // the path starts as "2023", becomes "Trips/2023" at its parent, and the loop ends
            // there because Trips has no parent.
            std::string path = f.name;
            for (auto p = f.parentId; p; p = byId.at(*p).parentId)
                path = byId.at(*p).name + "/" + path;
            out.push_back(path);
        }
        // The map is ordered by folder id, which says nothing about names. Sorting gives the tests
        // a fixed order to compare with.
        std::sort(out.begin(), out.end());
        return out;
    }
    // Flattens the groups into one list and drops which group a tag came from, so the tests
    // compare names only.
    std::vector<std::string> tagNames(const qe::Asset &a)
    {
        std::vector<std::string> out;
        for (const auto &[group, tags] : a.groupedTags)
            for (const auto &t : tags)
                out.push_back(t.name);
        return out;
    }
    // The table name is joined into the text because SQL cannot bind a name as a parameter.
    // COUNT(*) gives one row even for an empty table, so the step needs no check. It needs
    // source.lib to be open still.
    int64_t sourceCount(const std::string &table)
    {
        auto q = source.lib->db().prepare(("SELECT COUNT(*) FROM " + table).c_str());
        q.step();
        return q.int64(0);
    }
};

} // namespace

// Asks for the source by its database path while the destination is the open library, as a user
// choosing assets to import would.
TEST_F(CrossImportTest, ListingShowsTheVisibleAssetsWithTheirTagsAndFolders)
{
    const auto listed = result<std::vector<qe::Asset>>(call("getSourceAssets", db()));
    std::map<std::string, qe::Asset> byName;
    for (const auto &a : listed)
        byName[a.filename] = a;
    // The locked folder's asset and the trashed one are not offered.
    EXPECT_EQ(byName.size(), 4u);
    for (const char *name : {"a.jpg", "b.jpg", "c.jpg", "r.jpg"})
        EXPECT_TRUE(byName.count(name)) << name;
    // The listing shows the source's own spelling "Travel"; it is only on import that the tag
    // turns into the destination's "travel".
    EXPECT_EQ(tagNames(byName.at("a.jpg")), std::vector<std::string>{"Travel"});
    ASSERT_EQ(byName.at("a.jpg").folders.size(), 1u);
    // The folder is the one a lies in directly, 2023, given by its name and not as a path through
    // Trips.
    EXPECT_EQ(byName.at("a.jpg").folders[0].name, "2023");
    EXPECT_FALSE(byName.at("r.jpg").isManaged);
}

// Follows the six source assets through a full merge: a, c and r are new, b is skipped by content,
// d is held back with one error that names its locked folder, and t stays in the source's trash
// without being counted or reported.
TEST_F(CrossImportTest, MergeCopiesAssetsTagsAndFoldersAndReportsWhatItSkipped)
{
    const auto sourceAssetsBefore = sourceCount("assets");
    const auto report = result<qe::CrossImportReport>(call("mergeLibrary", db(), assetsDir()));

    EXPECT_EQ(report.importedCount, 3u); // a, c, r
    EXPECT_EQ(report.skippedCount, 1u);  // b, already there
    ASSERT_EQ(report.errors.size(), 1u);
    EXPECT_NE(report.errors[0].find("Secret"), std::string::npos) << report.errors[0];

    auto assets = destAssets();
    // The b that was there before plus the three imported ones.
    EXPECT_EQ(assets.size(), 4u);
    EXPECT_FALSE(assets.count("d.jpg"));
    EXPECT_FALSE(assets.count("t.jpg"));
    for (const char *name : {"a.jpg", "c.jpg"}) {
        SCOPED_TRACE(name);
        const qe::Asset &a = assets.at(name);
        EXPECT_TRUE(a.isManaged);
        // A managed asset's path is relative to the library folder. It is joined here and then
        // checked to lie in the destination's own assets folder, so a path still leading to the
        // source would fail.
        const fs::path file = dest->folder() / a.filePath;
        EXPECT_TRUE(qe::isInside(dest->assetsDir(), file));
        EXPECT_EQ(qe::sha256File(file), src.at(name).fileHash);
        EXPECT_TRUE(fs::exists(qe::previewPath(dest->folder(), a.id, qe::PreviewSize::Small)));
    }
    // A referenced asset keeps pointing at its file.
    EXPECT_FALSE(assets.at("r.jpg").isManaged);
    // Compared as stored, since nothing is copied for a referenced asset and both libraries name
    // the same file.
    EXPECT_EQ(assets.at("r.jpg").filePath, src.at("r.jpg").filePath);

    // Tags by name: "Travel" joins the existing "travel"; "Family" and the unused tag are made.
    EXPECT_EQ(tagNames(assets.at("a.jpg")), std::vector<std::string>{"travel"});
    EXPECT_EQ(tagNames(assets.at("c.jpg")), std::vector<std::string>{"Family"});
    std::vector<std::string> allTagNames;
    for (const auto &t : qe::allTags(*dest))
        allTagNames.push_back(t.name);
    // The expected order ignores case: "travel" stands before "Unused", whereas a comparison by
    // bytes would put the lower-case name last.
    EXPECT_EQ(allTagNames, (std::vector<std::string>{"Family", "travel", "Unused"}));

    // The folder tree joins the existing "Trips"; the locked folder stays behind.
    EXPECT_EQ(destFolderPaths(), (std::vector<std::string>{"Empty", "Trips", "Trips/2023"}));
    ASSERT_EQ(assets.at("a.jpg").folders.size(), 1u);
    EXPECT_EQ(assets.at("a.jpg").folders[0].name, "2023");

    // The source was only read.
    EXPECT_EQ(sourceCount("assets"), sourceAssetsBefore);

    // Merging again finds everything already there.
    const auto again = result<qe::CrossImportReport>(call("mergeLibrary", db(), assetsDir()));
    // All four visible assets, a, b, c and r, now match by content, so the skipped count rises
    // from 1 to 4. The folder check below shows that no second Trips tree is made either.
    EXPECT_EQ(again.importedCount, 0u);
    EXPECT_EQ(again.skippedCount, 4u);
    EXPECT_EQ(destFolderPaths(), (std::vector<std::string>{"Empty", "Trips", "Trips/2023"}));
}

TEST_F(CrossImportTest, SelectedImportCopiesOnlyThoseAssetsWithTheirTagsAndFolders)
{
    // The list mixes a valid id given twice, an unknown one and one from the locked folder. The
    // repeat of a is neither imported again nor counted as skipped, and the other two give one
    // error each.
    const std::vector<std::string> ids = {id("a"), "no-such-asset", id("a"), id("d")};
    const auto report = result<qe::CrossImportReport>(call("crossLibraryImport", db(), assetsDir(), ids));

    EXPECT_EQ(report.importedCount, 1u);
    EXPECT_EQ(report.skippedCount, 0u);
    EXPECT_EQ(report.errors.size(), 2u);
    EXPECT_TRUE(anyContains(report.errors, "no-such-asset"));
    EXPECT_TRUE(anyContains(report.errors, "d.jpg: lies in a protected folder"));

    const auto assets = destAssets();
    EXPECT_EQ(assets.size(), 2u); // b from before, a now
    ASSERT_TRUE(assets.count("a.jpg"));
    EXPECT_EQ(tagNames(assets.at("a.jpg")), std::vector<std::string>{"travel"});
    // Only the folders on the way to the asset's folder; no tags of other assets.
    EXPECT_EQ(destFolderPaths(), (std::vector<std::string>{"Trips", "Trips/2023"}));
    // Family belongs to c alone, which was not chosen, so it must not appear here although a full
    // merge would create it.
    EXPECT_FALSE(qe::findTagIdByName(*dest, "Family"));
}

TEST_F(CrossImportTest, FilesOutsideTheSourceAssetsFolderAreRefusedAndTheRestGoesOn)
{
    // A crafted source: stored paths that climb out, an absolute path, and a link that leads out.
    source.lib.reset();
    const fs::path outside = files / "private.txt";
    {
        std::ofstream(outside) << "not for copying";
    }
    // By its path the link lies inside the assets folder; only following it shows that it leads
    // out. A check on the path text alone would let it pass.
    fs::create_symlink(outside, fs::path(assetsDir()) / "link.jpg");
    // One case for each asset: a starts with "assets/" and then climbs, with more steps up than
    // needed since ".." at the root stays there; b is absolute; c goes through the link.
    execSql(db(), "UPDATE assets SET file_path = 'assets/../../../../../../../../etc/passwd' WHERE id = '" + id("a") + "';"
                  "UPDATE assets SET file_path = '" + outside.string() + "' WHERE id = '" + id("b") + "';"
                  "UPDATE assets SET file_path = 'assets/link.jpg' WHERE id = '" + id("c") + "';");

    const auto report = result<qe::CrossImportReport>(call("mergeLibrary", db(), assetsDir()));

    // r still comes over because a referenced asset lies outside the assets folder by nature and
    // only its path is taken. b is now reported as an error and not as skipped, although its
    // content is in the destination.
    EXPECT_EQ(report.importedCount, 1u); // r only
    for (const char *name : {"a.jpg: ", "b.jpg: ", "c.jpg: "})
        EXPECT_TRUE(anyContains(report.errors, std::string(name) + "The file lies outside the source library's assets folder"))
            << name;
    // A second check by content: if one of the outside files had been copied in under another
    // name, its hash would give it away.
    const std::string secretHash = qe::sha256File(outside);
    const std::string passwdHash = qe::sha256File("/etc/passwd");
    for (const auto &[name, a] : destAssets()) {
        EXPECT_NE(a.fileHash, secretHash) << name;
        EXPECT_NE(a.fileHash, passwdHash) << name;
    }
}

TEST_F(CrossImportTest, ASourceThatIsNoOtherLibraryGetsAClearError)
{
    // Three folders that fail for different reasons: no database file, a file that is not SQLite,
    // and a valid SQLite database without the library's tables.
    TempDir notLibrary;
    fs::create_directories(notLibrary / "empty");
    fs::create_directories(notLibrary / "text");
    { std::ofstream(notLibrary / "text" / "quonta_library.db") << "hello"; }
    fs::create_directories(notLibrary / "blank");
    execSql(notLibrary / "blank" / "quonta_library.db", "CREATE TABLE t (x)");

    struct Case {
        std::string name;
        std::string dbPath;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"no database", (notLibrary / "empty" / "quonta_library.db").string(), "Not a Quonta library"},
        {"not a database", (notLibrary / "text" / "quonta_library.db").string(), "Not a Quonta library"},
        {"another database", (notLibrary / "blank" / "quonta_library.db").string(), "Not a Quonta library"},
        {"the open library", (dest->folder() / "quonta_library.db").string(), "library open in this window"},
    };
    // The count before the refused calls, compared again at the end, so a call that reports an
    // error but has already copied something would fail.
    const auto before = destAssets().size();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Listing and merging are separate ways in, so both must give the same refusal. The action
        // is asserted first because the error text is read right after.
        const auto listing = call("getSourceAssets", c.dbPath);
        ASSERT_EQ(listing.action, 1);
        EXPECT_NE(listing.errorText().find(c.expected), std::string::npos) << listing.errorText();
        const auto merge = call("mergeLibrary", c.dbPath, fs::path(c.dbPath).parent_path().append("assets").string());
        ASSERT_EQ(merge.action, 1);
        EXPECT_NE(merge.errorText().find(c.expected), std::string::npos) << replyError(merge);
    }
    EXPECT_EQ(destAssets().size(), before);
}
