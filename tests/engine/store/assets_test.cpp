/*
 * Drives the store's asset calls against a real library in a temporary folder and checks both the
 * answers and what is left in the database and on disk. Most steps go through call or callError
 * with a function id, then read the row back with byId, so a test sees the effect of a write and
 * not just its return value. Tests that need real files make them with addFileAsset or by hand,
 * either inside the library or in a folder beside it. Some tests change state that belongs to the
 * whole process, namely PATH, the working folder and the folder sessions, and put it back or clear
 * it before they end.
 */
#include "store_fixture.h"

#include "store/asset_edit.h"
#include "store/asset_store.h"
#include "store/folder_store.h"

#include <chrono>
#include <fstream>
#include <set>
#include <thread>

#include <unistd.h>

namespace qe::test {
namespace {

// Adds two helpers to the store fixture: one reads a row back through the public call, the other
// makes an asset whose file really exists.
class AssetsTest : public StoreTest {
protected:
    // Absent for an unknown id, so tests that dereference the answer directly count on the row
    // being there.
    std::optional<Asset> byId(const std::string &id) { return call<std::optional<Asset>>(kGetAssetById, id); }

    // A real file inside the library (managed) or beside it (referenced).
    std::string addFileAsset(const std::string &name, bool managed, const std::string &hash = "")
    {
        // The two folders are siblings under the test root, so a referenced file can't be taken
        // for one that belongs to the library.
        const fs::path dir = managed ? libraryFolder() / "assets" / "x" : root() / "outside";
        fs::create_directories(dir);
        std::ofstream(dir / name) << "content of " << name;
        NewAsset a;
        a.isManaged = managed;
        // A managed path is stored relative to the library ("assets/x/m.txt"), a referenced one in
        // full. Move, rename and open depend on that difference.
        a.filePath = managed ? (fs::path("assets") / "x" / name).string() : (dir / name).string();
        // The default hash comes from the name, so files with different names don't count as the
        // same content unless a test passes a hash of its own.
        a.fileHash = hash.empty() ? "hash-" + name : hash;
        return addAsset(name, 10, a);
    }
};

TEST_F(AssetsTest, UnknownIdIsAbsentAndKnownIdIsTheFullRecord)
{
    EXPECT_EQ(byId("no-such-asset"), std::nullopt);

    NewAsset n;
    n.width = 640;
    n.height = 480;
    n.fileSize = 1234;
    // The time is given two hours ahead of UTC, so 05:06:07 must come back as 03:06:07, with
    // milliseconds and a Z.
    n.importedAt = "2026-03-04T05:06:07+02:00";
    const std::string id = addAsset("photo.png", 0, n);
    const auto a = byId(id);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->filename, "photo.png");
    EXPECT_EQ(a->importedAt, "2026-03-04T03:06:07.000Z"); // one zone and precision for every time
    EXPECT_EQ(a->width, 640);
    EXPECT_EQ(a->fileSize, 1234);
    EXPECT_FALSE(a->rating);
    EXPECT_FALSE(a->deletedAt);
    EXPECT_FALSE(a->tagNames); // a full row, not a light one
}

TEST_F(AssetsTest, TextFieldsAreReplacedAndAbsentClears)
{
    const std::string id = addAsset("a.png", 0);
    // Pairs an update function with the record member it should change, so one loop can check all
    // the text fields alike.
    struct Case {
        Fn fn;
        std::optional<std::string> Asset::*field;
        std::string value;
    };
    const std::vector<Case> cases = {
        {kUpdateTitle, &Asset::title, "Title"},
        {kUpdateNotes, &Asset::notes, "Some notes"},
        {kUpdatePrompt, &Asset::aiPrompt, "a cat, oil painting"},
        {kUpdateDescription, &Asset::description, "A description"},
        {kUpdateLinks, &Asset::links, R"([{"label":"src","url":"https://example.org","download_url":""}])"},
    };
    for (const auto &c : cases) {
        // The value is set before it is cleared; a clear on a field that was still empty would
        // prove nothing.
        call<Unit>(c.fn, id, OptText(c.value));
        EXPECT_EQ((*byId(id)).*c.field, OptText(c.value));
        call<Unit>(c.fn, id, OptText());
        EXPECT_EQ((*byId(id)).*c.field, std::nullopt);
    }
    // The description is stored exactly as sent, the empty text included.
    call<Unit>(kUpdateDescription, id, OptText(""));
    EXPECT_EQ(byId(id)->description, OptText(""));
    // Links must parse as JSON, unlike the free text of the other fields. Comparing with "(call
    // succeeded)" asks just for a refusal and leaves the wording of the message open.
    EXPECT_NE(callError(kUpdateLinks, id, OptText("not json")), "(call succeeded)");
    EXPECT_EQ(callError(kUpdateTitle, std::string("missing"), OptText("x")), "Asset not found: missing");
}

TEST_F(AssetsTest, RatingsAreOneToFiveOrAbsent)
{
    const std::string a = addAsset("a.png", 0), b = addAsset("b.png", 1);
    call<Unit>(kUpdateRating, a, std::optional<uint8_t>(4));
    EXPECT_EQ(byId(a)->rating, 4);
    // The list form overwrites the 4 that asset a already has and gives b its first rating.
    call<Unit>(kSetRatings, TextList{a, b}, std::optional<uint8_t>(2));
    EXPECT_EQ(byId(a)->rating, 2);
    EXPECT_EQ(byId(b)->rating, 2);
    // An absent value takes the rating away. Zero is no substitute for it: the loop below expects
    // 0 to be refused just like 6.
    call<Unit>(kSetRatings, TextList{a, b}, std::optional<uint8_t>());
    EXPECT_FALSE(byId(a)->rating);
    for (uint8_t bad : {uint8_t(0), uint8_t(6)})
        EXPECT_NE(callError(kUpdateRating, a, std::optional<uint8_t>(bad)), "(call succeeded)");
}

TEST_F(AssetsTest, FavouriteAndAtMostThreeReactions)
{
    const std::string id = addAsset("a.png", 0);
    call<Unit>(kSetFavorite, id, true);
    for (const char *e : {"👍", "🔥", "😂"})
        call<Unit>(kAddReaction, id, std::string(e));
    call<Unit>(kAddReaction, id, std::string("🔥")); // already there: nothing changes
    // The repeated flame did not use up a place, but a fourth different reaction is one too many,
    // and the list read next must be unchanged.
    EXPECT_EQ(callError(kAddReaction, id, std::string("🎉")), "An asset can have at most 3 reactions");

    auto social = call<AssetSocialMetadata>(kGetSocial, id);
    EXPECT_TRUE(social.isFavorite);
    EXPECT_EQ(social.reactions, (TextList{"👍", "🔥", "😂"}));

    // Takes one reaction away and switches the flag off, so that the heart sent next has a visible
    // effect: it must turn the flag on again without showing up in the list.
    call<Unit>(kRemoveReaction, id, std::string("👍"));
    call<Unit>(kSetFavorite, id, false);
    // The heart is the favourite flag and never a reaction.
    call<Unit>(kAddReaction, id, std::string("\u2764\uFE0F"));
    social = call<AssetSocialMetadata>(kGetSocial, id);
    EXPECT_TRUE(social.isFavorite);
    EXPECT_EQ(social.reactions, (TextList{"🔥", "😂"}));
    // The single reaction on the asset row follows the list: with the thumb gone, its first entry
    // is now the flame.
    EXPECT_EQ(byId(id)->reaction, OptText("🔥"));
}

TEST_F(AssetsTest, TrashRestoreAndConflictsBySameContent)
{
    // Two assets with an equal hash are the same content as far as restoring goes; the third has
    // no hash in common with them.
    const std::string original = addAsset("a.png", 0, NewAsset{.fileHash = "same"});
    const std::string copy = addAsset("a-copy.png", 1, NewAsset{.fileHash = "same"});
    const std::string lone = addAsset("b.png", 2);

    call<Unit>(kTrash, TextList{copy, lone});
    EXPECT_TRUE(byId(copy)->deletedAt);
    EXPECT_EQ(ids(call<std::vector<Asset>>(kGetAllAssets)), TextList{original});

    // A conflict pairs a trashed asset with an active one of the same hash. The copy has such a
    // twin in the original; the lone asset has none and is not listed.
    auto conflicts = call<std::vector<RestoreConflict>>(kConflicts, TextList{copy, lone});
    ASSERT_EQ(conflicts.size(), 1u);
    EXPECT_EQ(conflicts[0].trashedAsset.id, copy);
    EXPECT_EQ(conflicts[0].activeAsset.id, original);

    call<Unit>(kRestore, TextList{lone});
    EXPECT_FALSE(byId(lone)->deletedAt);
    // The forced restore brings the copy back although the original with the same hash is active.
    call<Unit>(kForceRestore, copy);
    EXPECT_FALSE(byId(copy)->deletedAt);
    EXPECT_TRUE(call<std::vector<RestoreConflict>>(kConflicts, TextList{copy}).empty()); // not trashed any more

    // Both assets of the pair are in the trash now, and restoring everything must return both
    // despite their equal hash, which makes three active assets again.
    call<Unit>(kTrash, TextList{original, copy});
    call<Unit>(kRestoreAll);
    EXPECT_EQ(call<std::vector<Asset>>(kGetAllAssets).size(), 3u);

    call<Unit>(kTrash, TextList{lone});
    call<Unit>(kWipeTrash);
    // Wiping removes the row itself, not just the trash mark, so the id is unknown afterwards.
    // Active assets stay.
    EXPECT_EQ(byId(lone), std::nullopt);
    EXPECT_TRUE(byId(original));
}

TEST_F(AssetsTest, PermanentDeleteRemovesManagedFilesOnly)
{
    const std::string managed = addFileAsset("m.txt", true);
    const std::string referenced = addFileAsset("r.txt", false);
    // Two calls delete for good, one taking a list and one a single id. Both drop the row, and
    // what happens to the file depends on who owns it: the library's copy goes, the user's own
    // file outside stays.
    call<Unit>(kDeleteForGood, TextList{managed});
    call<Unit>(kDeleteAsset, referenced);
    EXPECT_EQ(byId(managed), std::nullopt);
    EXPECT_EQ(byId(referenced), std::nullopt);
    EXPECT_FALSE(fs::exists(libraryFolder() / "assets" / "x" / "m.txt"));
    EXPECT_TRUE(fs::exists(root() / "outside" / "r.txt"));
}

TEST_F(AssetsTest, RenameFileAcceptsPlainNamesOnly)
{
    const std::string id = addFileAsset("old.txt", true);
    // Each of these is empty, leads to another folder or holds a path separator. The backslash is
    // refused too, although it is an ordinary character in a POSIX file name.
    for (const char *bad : {"", "..", "../escape.txt", "sub/dir.txt", "a\\b.txt"})
        EXPECT_NE(callError(kRenameFile, id, std::string(bad)), "(call succeeded)") << bad;
    EXPECT_TRUE(fs::exists(libraryFolder() / "assets" / "x" / "old.txt"));

    call<Unit>(kRenameFile, id, std::string("new name.txt"));
    const auto a = byId(id);
    EXPECT_EQ(a->filename, "new name.txt");
    // The folder part of the stored path is kept and just the last component changes, so the row
    // and the file on disk still agree.
    EXPECT_EQ(a->filePath, "assets/x/new name.txt");
    EXPECT_TRUE(fs::exists(libraryFolder() / "assets" / "x" / "new name.txt"));
    EXPECT_FALSE(fs::exists(libraryFolder() / "assets" / "x" / "old.txt"));

    // A POSIX rename silently replaces an existing target, so a name that is already in use has to
    // be refused before the file is touched.
    addFileAsset("taken.txt", true);
    EXPECT_NE(callError(kRenameFile, id, std::string("taken.txt")), "(call succeeded)");
    EXPECT_TRUE(fs::exists(libraryFolder() / "assets" / "x" / "taken.txt"));
}

TEST_F(AssetsTest, MoveToManagedCopiesIntoTheLibrary)
{
    const std::string id = addFileAsset("ref.txt", false);
    call<Unit>(kMoveToManaged, id);
    const auto a = byId(id);
    // The row and the file must change together: the flag turns to managed, the path becomes
    // relative to the library, and the content is found at that new path.
    EXPECT_TRUE(a->isManaged);
    EXPECT_TRUE(fs::path(a->filePath).is_relative());
    EXPECT_EQ(readFile(libraryFolder() / a->filePath), "content of ref.txt");
    // The file outside is gone afterwards, so the call moves the asset's file and doesn't leave a
    // second copy behind.
    EXPECT_FALSE(fs::exists(root() / "outside" / "ref.txt"));
}

TEST_F(AssetsTest, VerifyReportsMissingReferencedFiles)
{
    const std::string present = addFileAsset("here.txt", false);
    const std::string gone = addFileAsset("gone.txt", false);
    addFileAsset("managed.txt", true);
    // The file is removed behind the store's back, after its row was written, which is the case
    // the check is there to find.
    fs::remove(root() / "outside" / "gone.txt");
    EXPECT_EQ(call<TextList>(kVerifyReferenced), TextList{gone});
    EXPECT_TRUE(byId(gone)->isMissing);
    EXPECT_FALSE(byId(present)->isMissing);
}

// Past one batch of the check: every missing file is reported once, flags are written only where
// they changed and in one commit (a second check commits nothing), trashed, managed and hidden
// assets are left out.
TEST_F(AssetsTest, VerifyChecksReferencedFilesInBatchesAndWritesOnlyChangedFlags)
{
    fs::create_directories(root() / "outside");
    // All the rows whose file is present share this one path, so a single file on disk serves
    // 1,500 of them.
    const auto present = root() / "outside" / "present.txt";
    std::ofstream(present) << "here";
    std::vector<std::string> gone;
    std::string hiddenGone, trashedGone, found;
    // One transaction around the 4,500 inserts keeps the setup to one commit.
    lib().db().transaction([&] {
        for (int i = 0; i < 4500; ++i) {
            NewAsset a;
            a.filename = "f" + std::to_string(i) + ".txt";
            a.mimeType = "text/plain";
            a.fileHash = "h" + std::to_string(i);
            a.isManaged = false;
            // Every third file is there; the rest point nowhere.
            a.filePath = i % 3 == 0 ? present.string() : (root() / "nowhere" / a.filename).string();
            const std::string id = insertAsset(lib(), a);
            if (i % 3 != 0)
                gone.push_back(id);
        }
    });
    addFileAsset("managed.txt", true);
    const auto folder = createFolder(lib(), "Secret", std::nullopt).id;
    // The ids in gone belong to the numbers not divisible by three, so entries 10 and 11 are files
    // 16 and 17. Both are missing on disk, and yet neither may be reported.
    hiddenGone = gone[10];
    trashedGone = gone[11];
    addAssetsToFolder(lib(), {hiddenGone}, folder);
    setFolderProtection(lib(), folder, "ui_only");
    trashAssets(lib(), {trashedGone});
    // Of 4,500 rows 3,000 are missing, less the hidden and the trashed one: 2,998 are expected. A
    // set is used because the order of the answer is not part of the check.
    std::set<std::string> expected(gone.begin(), gone.end());
    expected.erase(hiddenGone);
    expected.erase(trashedGone);
    auto &db = lib().db();
    const uint32_t unchecked = db.writerDataVersion();
    const auto first = call<TextList>(kVerifyReferenced);
    EXPECT_EQ(std::set<std::string>(first.begin(), first.end()), expected);
    // The set above would swallow an id that was reported twice; comparing the sizes catches it.
    EXPECT_EQ(first.size(), expected.size());
    // The difference between two data versions counts the commits in between, so batching the file
    // checks must not turn into one commit per batch.
    EXPECT_EQ(db.writerDataVersion() - unchecked, 1u) << "the flags of 3,000 files took more than one commit";
    auto scalar = [&](const char *sql) {
        auto st = db.prepare(sql);
        st.step();
        return st.int64(0);
    };
    // The hidden asset's flag is kept too; only the trashed one is not looked at.
    EXPECT_EQ(scalar("SELECT count(*) FROM assets WHERE is_missing = 1"), int64_t(gone.size()) - 1);
    // The flags now match the disk. The second check must give the same answer and leave the
    // version as it is.
    const uint32_t settled = db.writerDataVersion();
    EXPECT_EQ(call<TextList>(kVerifyReferenced).size(), expected.size());
    EXPECT_EQ(db.writerDataVersion(), settled) << "a check with nothing changed wrote";
    // A file coming back clears its flag alone.
    fs::create_directories(root() / "nowhere");
    // File 1 is not divisible by three, so its row points into this folder and was reported
    // before. With the file back, 2,997 remain.
    std::ofstream(root() / "nowhere" / "f1.txt") << "back";
    const uint32_t before = db.writerDataVersion();
    const auto again = call<TextList>(kVerifyReferenced);
    EXPECT_EQ(again.size(), expected.size() - 1);
    // Asks which columns were written between the two versions. A flag change has to be recorded
    // as that one column, not as a write to the whole assets table.
    const auto written = db.tablesWrittenBetween(before, db.writerDataVersion());
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(*written, std::vector<std::string>{"assets.is_missing"});
    // The sessions are a single instance shared by the process, so they are emptied here and
    // nothing from the protected folder carries over into later tests.
    FolderSessions::instance().clear();
}

// The opener may live as long as the application it starts: it must not stay the engine's
// child (a zombie, or a thread blocked reaping it), and a missing opener is the call's error.
TEST_F(AssetsTest, OpeningAFileStartsTheOpenerDetachedFromTheEngine)
{
    addFileAsset("open-me.txt", false);
    const fs::path file = root() / "outside" / "open-me.txt";
    const fs::path bin = root() / "bin", report = root() / "opener-report";
    fs::create_directories(bin);
    // The stand-in opener writes its parent and argument, then keeps running a little.
    {
        // The inner block closes the script, and so writes it out in full, before it is made
        // executable and started.
        std::ofstream script(bin / "xdg-open");
        // The report is written under a temporary name and then moved into place within the same
        // folder, so the loop below can't read half a line. The sleep keeps the opener running
        // after it has reported.
        script << "#!/bin/sh\necho \"$PPID $1\" > \"" << report.string() << ".tmp\"\n"
               << "mv \"" << report.string() << ".tmp\" \"" << report.string() << "\"\nsleep 2\n";
    }
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    // Copied into a string because setenv may invalidate the pointer from getenv. The test's own
    // folder is put in front, so its xdg-open is found before one the system may have.
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);
    call<Unit>(kOpenFileInSystem, file.string());
    std::string line;
    // The call doesn't wait for the opener, so the report is polled: 500 tries of 20 ms give it
    // about ten seconds.
    for (int i = 0; i < 500 && line.empty(); ++i) {
        std::ifstream in(report);
        std::getline(in, line);
        if (line.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_FALSE(line.empty()) << "the opener never ran";
    const auto space = line.find(' ');
    // The script's parent must be some other process than the test itself. The rest of the line
    // after the first space is the path, which may contain spaces of its own.
    EXPECT_NE(std::stol(line.substr(0, space)), long(::getpid()));
    EXPECT_EQ(line.substr(space + 1), file.string());

    ::setenv("PATH", root().string().c_str(), 1); // no opener anywhere
    // PATH now holds just the test root, and the script lies one folder deeper in bin, so no
    // opener is found. Searching backwards from position 0 is a test that the message starts with
    // this text.
    EXPECT_EQ(callError(kOpenFileInSystem, file.string()).rfind("Cannot open " + file.string(), 0), 0u);
    ::setenv("PATH", oldPath.c_str(), 1);
}

// A stored path relative to the library opens the library's file, whatever the working folder;
// an encrypted original (".qrx", in any case) is never handed to the system: it is ciphertext.
TEST_F(AssetsTest, OpeningAFileReadsRelativePathsInTheLibraryAndRefusesEncryptedOnes)
{
    addFileAsset("inside.txt", true);
    const fs::path bin = root() / "bin2", report = root() / "opener-report-2";
    fs::create_directories(bin);
    {
        std::ofstream script(bin / "xdg-open");
        script << "#!/bin/sh\necho \"$1\" > \"" << report.string() << ".tmp\"\nmv \"" << report.string() << ".tmp\" \""
               << report.string() << "\"\n";
    }
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);
    const fs::path elsewhere = root() / "elsewhere";
    fs::create_directories(elsewhere);
    const fs::path cwd = fs::current_path();
    // The call is made from a folder that has no "assets" in it, so a path resolved against the
    // working folder would not find the file. The old folder is restored at once, since it applies
    // to the whole process.
    fs::current_path(elsewhere);
    call<Unit>(kOpenFileInSystem, std::string("assets/x/inside.txt"));
    fs::current_path(cwd);
    std::string line;
    for (int i = 0; i < 500 && line.empty(); ++i) {
        std::ifstream in(report);
        std::getline(in, line);
        if (line.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The opener must have received the full path. If it never ran, the line is still empty and
    // the comparison fails.
    EXPECT_EQ(line, (libraryFolder() / "assets" / "x" / "inside.txt").string());

    for (const std::string encrypted : {"assets/x/photo.jpg.qrx", "assets/x/photo.jpg.QRX"}) {
        fs::create_directories((libraryFolder() / encrypted).parent_path());
        // The file really exists, so the refusal comes from its name and not from a missing file.
        std::ofstream(libraryFolder() / encrypted) << "ciphertext";
        EXPECT_NE(callError(kOpenFileInSystem, encrypted).find("encrypted"), std::string::npos) << encrypted;
    }
    ::setenv("PATH", oldPath.c_str(), 1);
}

TEST_F(AssetsTest, RecentlyViewedFollowsOpensAndClears)
{
    const std::string a = addAsset("a.png", 0), b = addAsset("b.png", 1), c = addAsset("c.png", 2);
    call<Unit>(kMarkOpened, b);
    call<Unit>(kMarkOpened, a);
    const AssetFilter recent{AssetFilter_RecentlyUsed{}};
    // Newest first: a was opened after b. Asset c was not opened and must not appear.
    EXPECT_EQ(ids(call<std::vector<Asset>>(kFilteredAssets, recent, OptText(), std::optional<TextList>())), (TextList{a, b}));
    // Opening b again moves it to the front and doesn't list it twice.
    call<Unit>(kMarkOpened, b);
    EXPECT_EQ(ids(call<std::vector<Asset>>(kFilteredAssets, recent, OptText(), std::optional<TextList>())), (TextList{b, a}));
    call<Unit>(kClearRecent);
    EXPECT_TRUE(call<std::vector<Asset>>(kFilteredAssets, recent, OptText(), std::optional<TextList>()).empty());
    (void)c;
}

TEST_F(AssetsTest, WaveformHasOneByteOfPeakPerBar)
{
    // Two seconds of 16-bit mono: one second of silence, then one second at full scale.
    const int rate = 8000, samples = 2 * rate;
    std::string wav = "RIFF";
    // The two helpers append a number's bytes as they lie in memory; WAV expects them with the
    // lowest byte first.
    auto u32 = [&](uint32_t v) { wav.append(reinterpret_cast<const char *>(&v), 4); };
    auto u16 = [&](uint16_t v) { wav.append(reinterpret_cast<const char *>(&v), 2); };
    // The RIFF size counts what follows this field: 36 bytes of headers and 16,000 samples of two
    // bytes, 32,036 in all.
    u32(36 + samples * 2);
    wav += "WAVEfmt ";
    // A 16-byte format block: PCM, one channel, 8,000 samples a second, hence 16,000 bytes a
    // second, two bytes per sample frame, 16 bits per sample.
    u32(16), u16(1), u16(1), u32(rate), u32(rate * 2), u16(2), u16(16);
    wav += "data";
    u32(samples * 2);
    for (int i = 0; i < samples; ++i)
        u16(i < rate ? 0 : uint16_t(i % 2 ? 32767 : -32767));
    fs::create_directories(root() / "outside");
    std::ofstream(root() / "outside" / "tone.wav", std::ios::binary) << wav;
    // The bars are made when the file comes in; reading them never decodes, so a row that no
    // import made answers none.
    const std::string unread = addAsset("tone.wav", 0, NewAsset{.filePath = (root() / "outside" / "tone.wav").string(),
                                                                .mimeType = "audio/wav"});
    EXPECT_TRUE(call<std::vector<uint8_t>>(harness::functionId("readAudioWaveform"), unread).empty());
    const auto imported = call<std::vector<Asset>>(harness::functionId("importAssets"),
                                                   std::vector<std::string>{(root() / "outside" / "tone.wav").string()},
                                                   std::optional<std::string>(), std::optional<std::string>(), ImportMode::managed, true);
    ASSERT_EQ(imported.size(), 1u);
    const auto bars = call<std::vector<uint8_t>>(harness::functionId("readAudioWaveform"), imported[0].id);
    ASSERT_FALSE(bars.empty());
    // The bars must follow the sound in time: silence at the start, nearly the full 255 at the
    // end. The bar a quarter of the way in stands for half a second and still lies in the silent
    // half.
    EXPECT_EQ(bars.front(), 0);
    EXPECT_GE(bars.back(), 250);
    EXPECT_EQ(bars[bars.size() / 4], 0);
    // An asset that isn't audio answers with no bars, while an unknown id is an error.
    EXPECT_TRUE(call<std::vector<uint8_t>>(harness::functionId("readAudioWaveform"), addAsset("still.png", 1)).empty());
    EXPECT_EQ(callError(harness::functionId("readAudioWaveform"), std::string("missing")), "Asset not found: missing");
}

// A write refused half-way (a duplicate found inside the insert) leaves the next write holding
// the library's write lock from its start, like the first: otherwise it meets another process's
// write as "database is locked" at once.
TEST_F(AssetsTest, AWriteAfterARefusedOneStillTakesTheWriteLock)
{
    auto &db = lib().db();
    // The exception has to leave the transaction unchanged, so the caller learns the reason for
    // the refusal.
    EXPECT_THROW(db.transaction([] { throw Failure("refused"); }), Failure);
    bool held = false;
    // Asked inside the callback, because the transaction is over once the call returns.
    db.transaction([&] { held = db.inWriteTransaction(); });
    EXPECT_TRUE(held);
}

} // namespace
} // namespace qe::test
