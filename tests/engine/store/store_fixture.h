// A fresh library in a temporary folder, driven through the engine's call surface.
#pragma once

#include "core/app_state.h"
#include "store/asset_store.h"
#include "core/util.h"
#include "engine_harness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace qe::test {

namespace fs = std::filesystem;

using harness::CallError;
using harness::Unit;

// Events the engine broadcast since the last attach().
class EventLog {
public:
    // The object holds no events of its own. Both methods pass on to the harness, so every user of
    // the log sees and clears the same list.
    static EventLog &instance()
    {
        // Built on first use and kept until the program ends, so the reference stays valid across
        // tests.
        static EventLog log;
        return log;
    }
    // Drops what was recorded so far. Call it right before the step under test, or events from the
    // set-up calls will be among the items.
    void attach() { harness::clearEvents(); }
    std::vector<qe::EngineEvent> items() { return harness::events(); }
};

// The functions the tests call, by their names in the interface description.
using Fn = int32_t;
// Each id is looked up by name once, while the program's globals are initialised and so before any
// SetUp runs. Being inline, the constants are shared by all the test files that include this
// header.
inline const Fn kGetSetting = harness::functionId("getSetting");
inline const Fn kSetSetting = harness::functionId("setSetting");
inline const Fn kDeleteSetting = harness::functionId("deleteSetting");
inline const Fn kClearAllSettings = harness::functionId("clearAllSettings");
inline const Fn kSetMasterPassword = harness::functionId("setMasterPassword");
inline const Fn kChangeMasterPassword = harness::functionId("changeMasterPassword");
inline const Fn kDisableMasterPassword = harness::functionId("disableMasterPassword");
inline const Fn kVerifyMasterPassword = harness::functionId("verifyMasterPassword");
inline const Fn kGetAllAssets = harness::functionId("getAllAssets");
inline const Fn kGetAssetById = harness::functionId("getAssetById");
inline const Fn kGetSocial = harness::functionId("getAssetSocialMetadata");
inline const Fn kSearchLibrary = harness::functionId("searchLibrary");
// Takes the group id, the field to sort by, the ascending flag and an optional list of custom
// field filters.
inline const Fn kAssetsForTagGroup = harness::functionId("getAssetsForTagGroup");
inline const Fn kGridPage = harness::functionId("getAssetGridPage");
inline const Fn kFilteredAssets = harness::functionId("getFilteredAssets");
inline const Fn kFilteredPage = harness::functionId("getFilteredAssetPage");
inline const Fn kDateCounts = harness::functionId("getDateFilterCounts");
inline const Fn kFiltersWithCounts = harness::functionId("getFiltersWithCounts");
inline const Fn kRatingCounts = harness::functionId("getRatingCounts");
inline const Fn kAddReaction = harness::functionId("addAssetReaction");
inline const Fn kClearRecent = harness::functionId("clearRecentlyViewed");
inline const Fn kDeleteAsset = harness::functionId("deleteAsset");
inline const Fn kEnsureIndex = harness::functionId("ensureSearchIndex");
inline const Fn kForceRestore = harness::functionId("forceRestoreAsDuplicate");
inline const Fn kConflicts = harness::functionId("getActiveConflictsForTrashed");
inline const Fn kMarkOpened = harness::functionId("markAssetOpened");
inline const Fn kTrash = harness::functionId("moveAssetsToTrash");
inline const Fn kMoveToManaged = harness::functionId("moveToManaged");
inline const Fn kDeleteForGood = harness::functionId("permanentlyDeleteAssets");
inline const Fn kRebuildIndex = harness::functionId("rebuildSearchIndex");
inline const Fn kRemoveReaction = harness::functionId("removeAssetReaction");
inline const Fn kRenameFile = harness::functionId("renameAssetFile");
inline const Fn kRestoreAll = harness::functionId("restoreAllFromTrash");
inline const Fn kRestore = harness::functionId("restoreAssetsFromTrash");
inline const Fn kSetFavorite = harness::functionId("setAssetFavorite");
inline const Fn kSetRatings = harness::functionId("setRatingForAssets");
inline const Fn kUpdatePrompt = harness::functionId("updateAssetAiPrompt");
inline const Fn kUpdateDescription = harness::functionId("updateAssetDescription");
inline const Fn kUpdateLinks = harness::functionId("updateAssetLinks");
inline const Fn kUpdateNotes = harness::functionId("updateAssetNotes");
inline const Fn kUpdateRating = harness::functionId("updateAssetRating");
inline const Fn kUpdateTitle = harness::functionId("updateAssetTitle");
inline const Fn kWipeTrash = harness::functionId("wipeTrash");
inline const Fn kGetAllTagGroups = harness::functionId("getAllTagGroups");
inline const Fn kGetAllTags = harness::functionId("getAllTags");
inline const Fn kStarredTags = harness::functionId("getStarredTags");
inline const Fn kTagDetails = harness::functionId("getTagDetails");
inline const Fn kTagsInGroup = harness::functionId("getTagsInGroup");
inline const Fn kUncategorizedTags = harness::functionId("getUncategorizedTags");
inline const Fn kAssetsByTag = harness::functionId("searchAssetsByTag");
inline const Fn kSearchTags = harness::functionId("searchTags");
inline const Fn kAddAlias = harness::functionId("addAliasToTag");
// The child comes first and the parent second. Both are plain strings, so swapped arguments
// compile and build the link the wrong way round.
inline const Fn kAddParent = harness::functionId("addParentToTag");
// Takes one asset, the tag and the group key under which the assignment is filed; kTagAssets takes
// a list of assets in the first place.
inline const Fn kTagAsset = harness::functionId("addTagToAssetWithGroup");
inline const Fn kTagAssets = harness::functionId("addTagToAssets");
// Takes the tag and then the group. This makes the tag a member of the group and is separate from
// the group key given when an asset is tagged.
inline const Fn kAddTagToGroup = harness::functionId("addTagToGroup");
inline const Fn kCreateTagGroup = harness::functionId("createTagGroup");
// The reply is the id under which the tag is stored. It may differ from the id sent, so tests have
// to go on with the returned one.
inline const Fn kCreateTag = harness::functionId("createTagWithRelationships");
inline const Fn kDeleteAllTags = harness::functionId("deleteAllTags");
inline const Fn kDeleteTag = harness::functionId("deleteTag");
inline const Fn kDeleteTagGroup = harness::functionId("deleteTagGroup");
inline const Fn kRemoveAlias = harness::functionId("removeAliasFromTag");
inline const Fn kUntagAll = harness::functionId("removeAllTagsFromAssets");
inline const Fn kRemoveParent = harness::functionId("removeParentFromTag");
inline const Fn kUntagAsset = harness::functionId("removeTagFromAsset");
inline const Fn kUntagAssets = harness::functionId("removeTagFromAssets");
inline const Fn kRemoveTagFromGroup = harness::functionId("removeTagFromGroup");
inline const Fn kUpdateTag = harness::functionId("updateTagBasicInfo");
inline const Fn kUpdateTagData = harness::functionId("updateTagCustomData");
inline const Fn kUpdateTagGroup = harness::functionId("updateTagGroup");
inline const Fn kStarTag = harness::functionId("updateTagStarredStatus");
// Takes a list of queries, as kExecuteChain does, while kExecuteQuery takes a single one.
inline const Fn kCountSmart = harness::functionId("countSmartFolderQueries");
inline const Fn kCreateSmart = harness::functionId("createSmartFolder");
inline const Fn kDeleteSmart = harness::functionId("deleteSmartFolder");
inline const Fn kExecuteChain = harness::functionId("executeSmartFolderQueries");
inline const Fn kExecuteQuery = harness::functionId("executeSmartFolderQuery");
inline const Fn kAllSmart = harness::functionId("getAllSmartFolders");
inline const Fn kUpdateSmart = harness::functionId("updateSmartFolder");
inline const Fn kAddToFolder = harness::functionId("addAssetToFolder");
inline const Fn kAddManyToFolder = harness::functionId("addAssetsToFolder");
inline const Fn kCreateFolder = harness::functionId("createFolder");
inline const Fn kCreateFolderWithTree = harness::functionId("createFolderWithTree");
inline const Fn kDeleteFolder = harness::functionId("deleteFolder");
inline const Fn kAssetsInFolder = harness::functionId("getAssetsInFolder");
inline const Fn kFolderCounts = harness::functionId("getFolderAssetCounts");
inline const Fn kFolderLatest = harness::functionId("getFolderLatestThumbnails");
inline const Fn kFolderTree = harness::functionId("getFolderTree");
inline const Fn kRecursiveCounts = harness::functionId("getRecursiveAssetCounts");
inline const Fn kRecursiveReferenced = harness::functionId("getRecursiveReferencedAssets");
inline const Fn kLockFolder = harness::functionId("lockFolderSession");
inline const Fn kRemoveFromFolder = harness::functionId("removeAssetFromFolder");
inline const Fn kRemoveFolderPassword = harness::functionId("removeFolderPassword");
inline const Fn kSetFolderPassword = harness::functionId("setFolderPassword");
inline const Fn kTrashFolder = harness::functionId("trashAssetsInFolderRecursive");
inline const Fn kUnlockFolder = harness::functionId("unlockFolderSession");
inline const Fn kUpdateFolderMetadata = harness::functionId("updateFolderMetadata");
inline const Fn kUpdateFolderProperties = harness::functionId("updateFolderProperties");
inline const Fn kUpdateFolderWithTree = harness::functionId("updateFolderWithTree");
inline const Fn kVerifyReferenced = harness::functionId("verifyReferencedAssets");
inline const Fn kOpenFileInSystem = harness::functionId("openFileInSystem");

// Each test gets its own library, built in SetUp and removed in TearDown, so no test depends on
// what another one stored or on the order they run in.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The random part keeps test programs that run at the same time, or a folder left by an
        // aborted run, from getting in each other's way.
        m_root = fs::temp_directory_path() / ("quonta-store-" + uuidV4());
        // Creates the root as well as "app", so both paths handed to the engine below exist.
        fs::create_directories(m_root / "app");
        harness::installPostBox();
        call<Unit>(harness::functionId("setupAppDataDir"), (m_root / "app").string());
        // The engine answers with the library's folder. It is kept because a test that closes the
        // library needs the path to load it again.
        m_library = call<std::string>(harness::functionId("createLibrary"), m_root.string(), std::string("library"));
    }
    void TearDown() override
    {
        // The library has to be closed before its folder goes; on some platforms an open database
        // file cannot be deleted.
        AppState::instance().closeLibrary();
        // With an error code remove_all reports a failure without throwing, so a leftover
        // temporary file does not fail a test that passed.
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }

    // Calls engine function `id` with the arguments in wire order; CallError on an error reply.
    template<class R, class... A> R call(int32_t id, const A &...args) { return harness::result<R>(harness::call(id, args...)); }
    // The error text of a call that must fail.
    template<class... A> std::string callError(int32_t id, const A &...args) { return harness::errorOf(harness::call(id, args...)); }

    // Valid only while a library is open. After a close and reload call it again, because a
    // reference taken earlier may point to the library that was closed.
    Library &lib() { return *AppState::instance().library(); }
    const fs::path &root() const { return m_root; }
    fs::path libraryFolder() const { return m_library; }

    // A referenced asset row; `at` orders assets in time ("2026-01-01T00:00:00.000Z" + at seconds).
    std::string addAsset(const std::string &name, int at, NewAsset extra = {})
    {
        // The name argument wins over a filename set in extra. The other fields below are filled
        // in only when the caller left them empty.
        extra.filename = name;
        if (extra.filePath.empty())
            extra.filePath = "/nonexistent/" + name;
        if (extra.mimeType.empty())
            extra.mimeType = "image/png";
        // The hash follows from the name, so assets with different names do not look like
        // duplicates. Two assets added under the same name share a hash unless the caller sets
        // one.
        if (extra.fileHash.empty())
            extra.fileHash = "hash-" + name;
        if (extra.importedAt.empty()) {
            char buf[40];
            // Splits the seconds into a time of day: 3725 becomes 01:02:05. The value must stay
            // from 0 to 86399, because nothing carries over into the date.
            std::snprintf(buf, sizeof buf, "2026-01-01T%02d:%02d:%02d.000Z", at / 3600, (at / 60) % 60, at % 60);
            extra.importedAt = buf;
        }
        // An asset stays managed only if the caller asked for it and gave a relative path. The
        // default path begins with a slash, so setting isManaged alone still yields a referenced
        // asset.
        if (!extra.isManaged || extra.filePath.rfind("/", 0) == 0)
            extra.isManaged = false;
        // Writes the row through the store function, not through an engine call, so no file has to
        // exist. The id returned is the one the tests pass on.
        return insertAsset(lib(), extra);
    }

    // A tag made through the engine, with the fixed creation time the tests compare.
    std::string createTagNamed(const std::string &name)
    {
        Tag t;
        t.id = uuidV4();
        t.name = name;
        t.createdAt = "2026-05-01T10:00:00.000";
        // Returns the stored id and not t.id, since a name that already exists answers with the id
        // of the earlier tag.
        return call<std::string>(kCreateTag, t, std::vector<std::string>{}, std::vector<std::string>{});
    }

    // Keeps the order of the assets, so tests can check sorting by comparing lists.
    static std::vector<std::string> ids(const std::vector<Asset> &assets)
    {
        std::vector<std::string> out;
        for (const auto &a : assets)
            out.push_back(a.id);
        return out;
    }

private:
    fs::path m_root;
    std::string m_library;
};

using OptText = std::optional<std::string>;
using TextList = std::vector<std::string>;

} // namespace qe::test
