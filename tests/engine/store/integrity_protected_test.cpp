// Nothing of a locked folder can be read or changed without its password: not through an asset
// id learnt elsewhere, not through a cover picture, not after a library switch.
#include "store_fixture.h"

#include "store/folder_store.h"
#include "store/settings_store.h"

#include <algorithm>
#include <functional>
#include <thread>

namespace qe::test {
namespace {

// Checks that the assets of a password-locked folder answer like assets that do not exist, and
// that they return once the folder is unlocked. The fixture hands each test a folder that is
// already locked, with one asset inside and one outside. Tests then compare the same calls in both
// states, so that a refusal can be put down to the lock and not to a broken call. Which folders
// are open, and how many wrong passwords were tried, is kept in the FolderSessions singleton,
// outside the library itself. The ids here add to those the fixture supplies for call and
// callError.
enum More : int32_t {
    kGetAssetColors = 103, kReadWaveform = 200, kLoadLibrary = 183, kCreateLibrary = 41,
};

class ProtectedTest : public StoreTest {
protected:
    // A locked folder holding `secret`, which is also the cover of a tag and of a tag group.
    void SetUp() override
    {
        StoreTest::SetUp();
        vault = call<Folder>(kCreateFolder, std::string("Vault"), OptText(), OptText()).id;
        secret = addAsset("secret.png", 0);
        plain = addAsset("plain.png", 1);
        // The asset goes in while the folder is still open. The password is set last, and that
        // alone locks the folder, as the first test asserts before doing anything else.
        call<Unit>(kAddToFolder, secret, vault);
        Tag t;
        t.name = "Cats";
        t.coverAssetId = secret;
        tag = call<std::string>(kCreateTag, t, TextList{}, TextList{});
        group = call<TagGroup>(kCreateTagGroup, std::string("Animals"), OptText(), OptText(), OptText(secret)).id;
        call<Unit>(kSetFolderPassword, vault, std::string("ui_only"));
    }

    // This read is subject to the lock, so false can mean hidden or deleted; rows() tells the two
    // apart.
    bool secretReadable() { return call<std::optional<Asset>>(kGetAssetById, secret).has_value(); }
    // Counts straight from the table, past the lock, so hidden and trashed assets are included.
    // The step must come before the column is read.
    int64_t rows()
    {
        auto q = lib().db().prepare("SELECT count(*) FROM assets");
        q.step();
        return q.int64(0);
    }

    std::string vault, secret, plain, tag, group;
};

TEST_F(ProtectedTest, LockedAssetsAreAbsentToEveryCallThatTakesOrNamesAnId)
{
    ASSERT_FALSE(secretReadable());
    // The whole message is compared, since any other wording would reveal that the id exists
    // behind a lock.
    const std::string absent = "Asset not found: " + secret;
    // Each call answers exactly as for an id that does not exist.
    const std::vector<std::pair<const char *, std::function<std::string()>>> reads = {
        {"getAssetColors", [&] { return callError(kGetAssetColors, secret); }},
        {"getAssetSocialMetadata", [&] { return callError(kGetSocial, secret); }},
        {"readAudioWaveform", [&] { return callError(kReadWaveform, secret); }},
        {"updateAssetTitle", [&] { return callError(kUpdateTitle, secret, OptText("x")); }},
        {"setAssetFavorite", [&] { return callError(kSetFavorite, secret, true); }},
        {"addTagToAssets", [&] { return callError(kTagAssets, TextList{secret}, tag, group); }},
        {"removeTagFromAsset", [&] { return callError(kUntagAsset, secret, tag); }},
        {"moveAssetsToTrash", [&] { return callError(kTrash, TextList{plain, secret}); }},
        {"permanentlyDeleteAssets", [&] { return callError(kDeleteForGood, TextList{secret}); }},
        {"markAssetOpened", [&] { return callError(kMarkOpened, secret); }},
        {"removeAssetFromFolder", [&] { return callError(kRemoveFromFolder, secret, vault); }},
    };
    // The list mixes reads with changes, and the trash call also names the open asset: one locked
    // id among several is enough for the call to be refused.
    for (const auto &[name, run] : reads)
        EXPECT_EQ(run(), absent) << name;
    // Both rows must survive the refused permanent deletion, which secretReadable() could not
    // show, as it is false for a deleted asset too.
    EXPECT_EQ(rows(), 2);
    EXPECT_FALSE(secretReadable()); // still in its folder, still hidden

    // Covers: the tag and the group still exist, but do not name the picture.
    auto coverOf = [&](const std::vector<Tag> &tags) {
        for (const auto &t : tags)
            if (t.id == tag)
                return t.coverAssetId;
        // A text instead of null, because null is what the locked checks expect: a tag missing
        // from the list would otherwise pass as one with its cover withheld. The group's lambda
        // does the same.
        return OptText("(tag not listed)");
    };
    auto groupCover = [&] {
        for (const auto &g : call<std::vector<TagGroup>>(kGetAllTagGroups))
            if (g.id == group)
                return g.coverAssetId;
        return OptText("(group not listed)");
    };
    EXPECT_EQ(coverOf(call<std::vector<Tag>>(kGetAllTags)), std::nullopt);
    // "cat" finds the tag "Cats", so the search result has to withhold the cover just as the full
    // list does.
    EXPECT_EQ(coverOf(call<std::vector<Tag>>(kSearchTags, std::string("cat"))), std::nullopt);
    EXPECT_EQ(call<std::optional<Tag>>(kTagDetails, tag)->coverAssetId, std::nullopt);
    EXPECT_EQ(groupCover(), std::nullopt);

    // Unlocked, every one of them works again (so the refusals above are the lock's doing).
    call<Unit>(kUnlockFolder, vault);
    EXPECT_TRUE(secretReadable());
    EXPECT_EQ(coverOf(call<std::vector<Tag>>(kGetAllTags)), OptText(secret));
    EXPECT_EQ(call<std::optional<Tag>>(kTagDetails, tag)->coverAssetId, OptText(secret));
    EXPECT_EQ(groupCover(), OptText(secret));
    call<AssetSocialMetadata>(kGetSocial, secret);
    call<std::vector<AssetPaletteColor>>(kGetAssetColors, secret);
    // Removal comes last because the checks above need the asset in the folder. It was in no
    // other, so its folder list ends up empty.
    call<Unit>(kRemoveFromFolder, secret, vault);
    EXPECT_TRUE(call<std::optional<Asset>>(kGetAssetById, secret)->folders.empty());
}

// Every listing answers while the folder is locked as if its assets did not exist, and each
// probe finds them again once it is unlocked (so a probe that could never see them fails).
TEST_F(ProtectedTest, EveryListingLeavesOutALockedFolder)
{
    const Fn kLatestThumbnails = harness::functionId("getFolderLatestThumbnails");
    const Fn kFilteredAssetPage = harness::functionId("getFilteredAssetPage");
    // While open: the secret is a favourite, rated, titled, viewed, tagged; a second secret with
    // a picture sits in a folder inside the locked one.
    call<Unit>(kUnlockFolder, vault);
    // The nested folder is there to prove that a lock reaches down: inner has no password of its
    // own, yet its asset must vanish with the vault.
    const std::string inner = call<Folder>(kCreateFolder, std::string("Inner"), OptText(vault), OptText()).id;
    NewAsset pictured;
    // In this test only this asset is given a picture, so the thumbnail map must be empty while
    // locked and hold something once unlocked.
    pictured.thumbnailPath = "cache/thumbs/deep.webp";
    const std::string deep = addAsset("deep.png", 2, pictured);
    call<Unit>(kAddToFolder, deep, inner);
    // These changes are made while the folder is open, as they would be refused under the lock.
    // Each puts the secret alone into some listing, so a total other than 0 there can only come
    // from the locked folder.
    call<Unit>(kSetFavorite, secret, true);
    call<Unit>(kUpdateRating, secret, std::optional<uint8_t>(5));
    call<Unit>(kUpdateTitle, secret, OptText("classified"));
    call<Unit>(kMarkOpened, secret);
    call<Unit>(kTagAssets, TextList{secret}, tag, group);

    auto has = [](const std::vector<Asset> &assets, const std::string &id) {
        return std::any_of(assets.begin(), assets.end(), [&](const Asset &a) { return a.id == id; });
    };
    auto anySecret = [&](const std::vector<Asset> &assets) { return has(assets, secret) || has(assets, deep); };
    auto page = [&](AssetFilter f) { return call<AssetGridPage>(kGridPage, f, 0u, 50u); };
    // Entries are picked by position; the one use below takes the first, which holds the count of
    // all assets.
    auto sidebar = [&](size_t at) { return call<std::vector<FilterWithCount>>(kFiltersWithCounts).at(at).count; };
    const AssetFilter all{AssetFilter_All{}};
    // Each row: whether the listing shows anything of the locked folder's assets.
    const std::vector<std::pair<const char *, std::function<bool()>>> listings = {
        {"getAllAssets", [&] { return anySecret(call<std::vector<Asset>>(kGetAllAssets)); }},
        {"getAssetById", [&] { return call<std::optional<Asset>>(kGetAssetById, deep).has_value(); }},
        {"grid page: all", [&] { return anySecret(page(all).assets) || page(all).totalCount != 1; }},
        {"grid page: favourites", [&] { return page(AssetFilter{AssetFilter_Favorites{}}).totalCount != 0; }},
        {"grid page: highly rated", [&] { return page(AssetFilter{AssetFilter_HighlyRated{}}).totalCount != 0; }},
        {"grid page: recently viewed", [&] { return page(AssetFilter{AssetFilter_RecentlyUsed{}}).totalCount != 0; }},
        {"grid page: the tag", [&] { return page(AssetFilter{AssetFilter_ByTagId{tag}}).totalCount != 0; }},
        {"grid page: the inner folder", [&] { return page(AssetFilter{AssetFilter_ByFolderId{inner}}).totalCount != 0; }},
        {"filtered page: searched", [&] {
             return call<AssetGridPage>(kFilteredAssetPage, all, OptText("classified"), std::optional<TextList>(), 0u, 50u).totalCount != 0;
         }},
        {"getFilteredAssets: searched", [&] {
             return !call<std::vector<Asset>>(kFilteredAssets, all, OptText("classified"), std::optional<TextList>()).empty();
         }},
        {"searchLibrary", [&] { return !call<std::vector<Asset>>(kSearchLibrary, std::string("classified"), std::optional<TextList>()).empty(); }},
        {"getAssetsInFolder", [&] { return !call<std::vector<Asset>>(kAssetsInFolder, vault).empty(); }},
        {"searchAssetsByTag", [&] { return !call<std::vector<Asset>>(kAssetsByTag, std::string("Cats")).empty(); }},
        {"getAssetsForTagGroup", [&] {
             return !call<std::vector<Asset>>(kAssetsForTagGroup, group, OptText(), true, std::optional<std::vector<CustomPropertyFilter>>()).empty();
         }},
        {"getFolderAssetCounts", [&] {
             // An entry for the vault with a count of 0 is accepted; only a positive number gives
             // its contents away.
             for (const auto &[id, n] : call<Map<std::string, int64_t>>(kFolderCounts))
                 if (id == vault && n > 0)
                     return true;
             return false;
         }},
        {"getFolderLatestThumbnails", [&] { return !call<Map<std::string, std::string>>(kLatestThumbnails).empty(); }},
        {"getFiltersWithCounts: All", [&] { return sidebar(0) != 1; }},
        {"getRatingCounts", [&] {
             for (const auto &[stars, n] : call<Map<int32_t, int64_t>>(kRatingCounts))
                 if (stars == 5 && n > 0)
                     return true;
             return false;
         }},
        {"smart folder query", [&] { return anySecret(call<std::vector<Asset>>(kExecuteQuery, SmartFolderQuery{})); }},
        {"smart folder count", [&] { return call<int64_t>(kCountSmart, std::vector<SmartFolderQuery>{SmartFolderQuery{}}) != 1; }},
        {"getFolderTree: the inner folder", [&] {
             // The vault has no parent, so looking through the top level is enough. It may itself
             // stay listed while locked, but without its children.
             for (const Folder &f : call<std::vector<Folder>>(kFolderTree))
                 if (f.id == vault)
                     return !f.children.empty();
             return false;
         }},
    };
    // Three assets exist, and plain is the only one outside the vault. Probes over the whole
    // library therefore expect 1 while locked and see 3 once unlocked.
    call<Unit>(kLockFolder, vault);
    for (const auto &[name, shows] : listings)
        EXPECT_FALSE(shows()) << name << " shows the locked folder's assets";
    call<Unit>(kUnlockFolder, vault);
    for (const auto &[name, shows] : listings)
        EXPECT_TRUE(shows()) << name << " never shows them, even unlocked";
}

TEST_F(ProtectedTest, TrashingALockedFolderIsRefusedAndWipingSparesItsAssets)
{
    EXPECT_NE(callError(kTrashFolder, vault), "(call succeeded)");
    // Position 0 means that the message begins with "Unlock", so the refusal tells the user what
    // to do first.
    EXPECT_EQ(callError(kTrashFolder, vault).find("Unlock"), 0u);

    // Trashed while open, then locked again: the trash actions pass it by.
    call<Unit>(kUnlockFolder, vault);
    EXPECT_EQ(call<uint64_t>(kTrashFolder, vault), 1u);
    call<Unit>(kLockFolder, vault);
    // Wiping and restoring everything both run under the lock, and neither may touch the secret.
    // The two rows show that the wipe passed it by, and the deletedAt still set further down shows
    // that the restore did too.
    call<Unit>(kWipeTrash);
    call<Unit>(kRestoreAll);
    EXPECT_EQ(rows(), 2);
    call<Unit>(kUnlockFolder, vault);
    // Reading the asset needs the folder open, so this check has to wait for the unlock.
    EXPECT_TRUE(call<std::optional<Asset>>(kGetAssetById, secret)->deletedAt.has_value());
    // The same wipe with the folder open removes the secret and leaves plain, which proves that it
    // was the lock that spared it before.
    call<Unit>(kWipeTrash);
    EXPECT_EQ(rows(), 1);
}

TEST_F(ProtectedTest, EveryLibraryCloseLocksAgain)
{
    const std::string home = libraryFolder().string();
    call<Unit>(kUnlockFolder, vault);
    ASSERT_TRUE(secretReadable());
    // A to B and back to A.
    call<std::string>(kCreateLibrary, root().string(), std::string("other"));
    // Nothing here locks the folder explicitly, so the secret can only be hidden again because
    // leaving the library dropped the unlock.
    call<Unit>(kLoadLibrary, home);
    EXPECT_FALSE(secretReadable());

    call<Unit>(kUnlockFolder, vault);
    // The second way out closes the library directly, with no other opened in between, and must
    // drop the unlock as well.
    AppState::instance().closeLibrary();
    call<Unit>(kLoadLibrary, home);
    EXPECT_FALSE(secretReadable());
}

TEST_F(ProtectedTest, UnlockingAnUnknownFolderIsAnError)
{
    EXPECT_EQ(callError(kUnlockFolder, std::string("no-such-folder")), "Folder not found: no-such-folder");
    // A failed unlock must not leave the unknown id among the open folders.
    EXPECT_TRUE(FolderSessions::instance().unlocked().empty());
}

TEST_F(ProtectedTest, ParallelWrongPasswordsCannotOutrunTheBackOff)
{
    setMasterPassword(lib(), "right-password");
    // The count of wrong guesses lives in the singleton, so it is cleared to start this test from
    // zero.
    FolderSessions::instance().resetAttempts();
    constexpr int kGuesses = 12;
    // Sized in advance so that each thread writes only its own element; no lock is needed, and the
    // vector must not grow while they run.
    std::vector<FolderSessions::Attempt> outcomes(kGuesses);
    {
        std::vector<std::thread> guessers;
        // The index is captured by value, because the loop goes on changing its variable while the
        // threads run.
        for (int i = 0; i < kGuesses; ++i)
            guessers.emplace_back([&, i] {
                outcomes[i] = FolderSessions::instance().tryPassword(lib(), vault, "guess-" + std::to_string(i), true);
            });
        // Joining makes the outcomes complete before they are counted, and a std::thread destroyed
        // while still joinable would end the program.
        for (auto &t : guessers)
            t.join();
    }
    // Five guesses are heard; the fifth failure starts the wait, which every later one meets.
    EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), FolderSessions::Attempt::Refused), 5);
    // Which guesses get heard depends on scheduling, so only the totals are compared: of 12, 5 are
    // refused and the other 7 blocked.
    EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), FolderSessions::Attempt::Blocked), kGuesses - 5);
    // Even the right password is turned away during the wait, so a guesser cannot learn that it
    // was right.
    EXPECT_EQ(FolderSessions::instance().tryPassword(lib(), vault, "right-password", true), FolderSessions::Attempt::Blocked);
    EXPECT_FALSE(secretReadable());

    FolderSessions::instance().resetAttempts();
    // With the attempts cleared the same password is accepted, so the block before came from the
    // wait and not from a wrong password. Acceptance also opens the folder, as the next line
    // checks.
    EXPECT_EQ(FolderSessions::instance().tryPassword(lib(), vault, "right-password", true), FolderSessions::Attempt::Accepted);
    EXPECT_TRUE(secretReadable());
}

} // namespace
} // namespace qe::test
