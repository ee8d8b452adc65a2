// Folders: the tree, memberships, protection and the session unlock state.
#pragma once

#include "engine_types_assets.h"
#include "crypto/qrx.h"
#include "store/library.h"

#include <chrono>
#include <functional>
#include <memory>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qe {

// Folders unlocked in this process. One state for the in-process calls and the loopback API,
// so both always agree on what is open. It lasts until the folder is locked or its library is
// closed (every close, switch or reopen locks everything again).
class FolderSessions {
public:
    static FolderSessions &instance();
    void unlock(const std::string &folderId);
    void lock(const std::string &folderId);
    // Locks every folder.
    void clear();
    bool isUnlocked(const std::string &folderId) const;
    std::set<std::string> unlocked() const;
    // Raised by every change, so cached results that depend on visibility go stale.
    uint64_t generation() const;

    enum class Attempt { Accepted, Refused, Blocked };
    // Checks the master password for a protected folder of `lib` (or a folder inside one) and,
    // when `unlock`, unlocks the folder. The wait after repeated failures is checked, the
    // password verified and the outcome recorded as one step per library (every protected
    // folder shares the one password, so each library has one count), so guesses sent in
    // parallel queue behind each other instead of slipping past the count.
    // An unlock with the password also holds the library key (KeyVault) until the last folder
    // unlocked that way is locked; `key`, when given, receives it on acceptance.
    Attempt tryPassword(Library &lib, const std::string &folderId, const std::string &password, bool unlock,
                        std::shared_ptr<const qrx::SecretKey> *key = nullptr);
    // The same count and wait for a bare check of the master password (verifyMasterPassword,
    // encryption calls), so no call can be used to guess faster than the unlock.
    Attempt tryMasterPassword(Library &lib, const std::string &password,
                              std::shared_ptr<const qrx::SecretKey> *key = nullptr);
    // Forgets the failures counted so far (tests), those the libraries keep included.
    void resetAttempts();

private:
    static constexpr std::chrono::seconds kLongestPasswordWait{300};
    struct Failures {
        int count = 0;
        std::chrono::steady_clock::time_point blockedUntil{};
    };
    Failures storedFailures(Library &lib) const;
    static bool storeFailures(Library &lib, const Failures &failures);
    mutable std::mutex m_mutex;
    Attempt attempt(Library &lib, const std::string &password, const std::function<bool()> &eligible,
                    const std::function<void(const std::shared_ptr<const qrx::SecretKey> &)> &accepted);
    std::set<std::string> m_unlocked;
    std::set<std::string> m_keyed; // unlocked with the password, so holding the key
    uint64_t m_generation = 0;
    std::mutex m_attemptMutex; // held across a whole attempt
    std::map<std::string, Failures> m_failures; // counts a library could not keep
    int64_t m_forgottenBefore = 0;
};

// Protected folders that are not unlocked, with all their subfolders: their assets stay out of
// every listing and count.
std::vector<std::string> hiddenFolderIds(Library &lib);
// False when the asset sits in a hidden folder.
bool assetVisible(Library &lib, const std::string &assetId);
// Ids among `assetIds` of assets that sit in a hidden folder.
std::set<std::string> hiddenAssetIds(Library &lib, const std::vector<std::string> &assetIds);

std::optional<Folder> findFolder(Library &lib, const std::string &id);

// The deepest level a folder can be made at (a top folder is level 1), by hand, by a move or by
// an import; the tree nests no deeper.
constexpr size_t kMaxFolderDepth = 64;

struct FolderProtection {
    bool exists = false;
    bool isLocked = false;
    std::optional<std::string> securityLevel;
    // "fast_header" and "full_encryption" keep the folder's files encrypted on disk.
    bool encryptsFiles() const { return securityLevel && *securityLevel != "none" && *securityLevel != "ui_only"; }
};
FolderProtection folderProtection(Library &lib, const std::string &folderId);
// Every folder without children, ordered by sort order then name.
std::vector<Folder> allFoldersFlat(Library &lib);
// Top-level folders with their subtrees; a hidden folder is listed without its subfolders.
std::vector<Folder> folderTree(Library &lib);
// The folder and every folder below it.
std::vector<std::string> subtreeIds(Library &lib, const std::string &folderId);

Folder createFolder(Library &lib, const std::string &name, const std::optional<std::string> &parentId);
// A changed name renames in place; an unchanged name moves the folder under `newParentId`
// (absent: to the top level).
Folder renameOrMoveFolder(Library &lib, const std::string &id, const std::string &name,
                          const std::optional<std::string> &newParentId);

struct FolderPropertiesUpdate {
    std::optional<std::string> description;
    std::optional<std::string> auxText;
    std::optional<std::string> status;
    std::optional<bool> isPinned;
    std::optional<bool> isLocked;
    std::optional<std::string> securityLevel;
    std::optional<std::string> defaultViewMode;
    std::optional<std::string> defaultSortMode;
    std::optional<int32_t> sortOrder;
};
Folder updateFolderProperties(Library &lib, const std::string &id, const FolderPropertiesUpdate &update);
Folder updateFolderStyle(Library &lib, const std::string &id, const std::optional<std::string> &icon,
                         const std::optional<int64_t> &color);
void deleteFolder(Library &lib, const std::string &id);

void setFolderProtection(Library &lib, const std::string &id, const std::string &securityLevel);
void removeFolderProtection(Library &lib, const std::string &id);

// Assets of a locked folder count as absent ("Asset not found").
void removeAssetsFromFolder(Library &lib, const std::vector<std::string> &assetIds, const std::string &folderId);
// Adds to the target before removing from the source, in one transaction, so an asset is never
// left in neither folder and a refusal (an unknown folder, an asset absent or locked away)
// changes nothing. Without a source each asset leaves every other folder it is in.
void moveAssetsBetweenFolders(Library &lib, const std::vector<std::string> &assetIds,
                              const std::optional<std::string> &fromFolderId, const std::string &toFolderId);

// Direct visible, untrashed members per visible folder; folders without any are left out.
Map<std::string, int64_t> folderAssetCounts(Library &lib);
// The newest visible, untrashed direct member per visible folder.
Map<std::string, std::string> folderLatestAssets(Library &lib);
FolderAssetCounts recursiveAssetCounts(Library &lib, const std::string &folderId);
std::vector<Asset> recursiveReferencedAssets(Library &lib, const std::string &folderId);
std::vector<Asset> assetsInFolder(Library &lib, const std::string &folderId);
// Moves every untrashed asset of the subtree to the trash; returns how many moved. Refused while
// the folder or a folder below it is locked.
uint64_t trashFolderSubtreeAssets(Library &lib, const std::string &folderId);

} // namespace qe
