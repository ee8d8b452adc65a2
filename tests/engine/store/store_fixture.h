// A fresh library in a temporary folder, driven through the engine's call surface.
#pragma once

#include "core/app_state.h"
#include "store/asset_store.h"
#include "engine_codec.h"
#include "abi/runtime.h"
#include "core/util.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace qe::test {

namespace fs = std::filesystem;

// An error reply of an engine function.
struct CallError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Unit {};

// Event texts posted to the test's event stream port.
class EventLog {
public:
    static EventLog &instance()
    {
        static EventLog *log = new EventLog();
        return *log;
    }
    static constexpr int64_t kPort = 4242;
    void attach()
    {
        static std::once_flag once;
        std::call_once(once, [] {
            Runtime::instance().setPost(&EventLog::post);
            Writer w;
            Coder<std::string>::write(w, std::to_string(kPort));
            Runtime::instance().call(208, w.bytes().data(), w.bytes().size());
        });
        std::lock_guard lock(m_mutex);
        m_items.clear();
    }
    std::vector<std::string> items()
    {
        std::lock_guard lock(m_mutex);
        return m_items;
    }

private:
    static bool post(int64_t port, void *message)
    {
        const auto *m = static_cast<const QuontaHostMessage *>(message);
        if (port != kPort || m->length < 1 || m->bytes[0] != 0)
            return true;
        Reader r(m->bytes + 1, size_t(m->length - 1));
        auto &log = instance();
        std::lock_guard lock(log.m_mutex);
        log.m_items.push_back(Coder<std::string>::read(r));
        return true;
    }
    std::mutex m_mutex;
    std::vector<std::string> m_items;
};

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root = fs::temp_directory_path() / ("quonta-store-" + uuidV4());
        fs::create_directories(m_root / "app");
        call<Unit>(254, (m_root / "app").string());
        m_library = call<std::string>(41, m_root.string(), std::string("library"));
    }
    void TearDown() override
    {
        AppState::instance().closeLibrary();
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }

    // Calls engine function `id` with the arguments in wire order.
    template<class R, class... A> R call(int32_t id, const A &...args)
    {
        Writer w;
        (Coder<A>::write(w, args), ...);
        const auto reply = Runtime::instance().call(id, w.bytes().data(), w.bytes().size());
        Reader r(reply.data(), reply.size());
        const uint8_t code = r.getU8();
        if (code != 0)
            throw CallError(Coder<std::string>::read(r));
        if constexpr (std::is_same_v<R, Unit>) {
            r.expectEnd();
            return Unit{};
        } else {
            R value = Coder<R>::read(r);
            r.expectEnd();
            return value;
        }
    }
    // The error text of a call that must fail.
    template<class... A> std::string callError(int32_t id, const A &...args)
    {
        try {
            call<Unit>(id, args...);
        } catch (const CallError &e) {
            return e.what();
        } catch (const WireError &) {
            return "(call succeeded)";
        }
        return "(call succeeded)";
    }

    Library &lib() { return *AppState::instance().library(); }
    const fs::path &root() const { return m_root; }
    fs::path libraryFolder() const { return m_library; }

    // A referenced asset row; `at` orders assets in time ("2026-01-01T00:00:00.000Z" + at seconds).
    std::string addAsset(const std::string &name, int at, NewAsset extra = {})
    {
        extra.filename = name;
        if (extra.filePath.empty())
            extra.filePath = "/nonexistent/" + name;
        if (extra.mimeType.empty())
            extra.mimeType = "image/png";
        if (extra.fileHash.empty())
            extra.fileHash = "hash-" + name;
        if (extra.importedAt.empty()) {
            char buf[40];
            std::snprintf(buf, sizeof buf, "2026-01-01T%02d:%02d:%02d.000Z", at / 3600, (at / 60) % 60, at % 60);
            extra.importedAt = buf;
        }
        if (!extra.isManaged || extra.filePath.rfind("/", 0) == 0)
            extra.isManaged = false;
        return insertAsset(lib(), extra);
    }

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

// Function ids of the calls the tests use.
enum Fn : int32_t {
    kGetSetting = 139, kSetSetting = 250, kDeleteSetting = 65, kClearAllSettings = 29, kSetMasterPassword = 247,
    kChangeMasterPassword = 26, kDisableMasterPassword = 76, kVerifyMasterPassword = 290,
    kGetAllAssets = 97, kGetAssetById = 102, kGetSocial = 106, kSearchLibrary = 239, kAssetsForTagGroup = 107,
    kGridPage = 104, kFilteredAssets = 122, kDateCounts = 119, kFiltersWithCounts = 123, kRatingCounts = 134,
    kAddReaction = 3, kClearRecent = 31, kDeleteAsset = 58, kEnsureIndex = 81, kForceRestore = 94, kConflicts = 96,
    kMarkOpened = 185, kTrash = 190, kMoveToManaged = 191, kDeleteForGood = 193, kRebuildIndex = 202,
    kRemoveReaction = 215, kRenameFile = 223, kRestoreAll = 227, kRestore = 228, kSetFavorite = 241,
    kSetRatings = 249, kUpdatePrompt = 261, kUpdateDescription = 262, kUpdateLinks = 264, kUpdateNotes = 265,
    kUpdateRating = 266, kUpdateTitle = 268, kWipeTrash = 292,
    kGetAllTagGroups = 99, kGetAllTags = 100, kStarredTags = 143, kTagDetails = 144, kTagsInGroup = 145,
    kUncategorizedTags = 151, kAssetsByTag = 238, kSearchTags = 240, kAddAlias = 2, kAddParent = 6,
    kTagAsset = 7, kTagAssets = 8, kAddTagToGroup = 9, kCreateTagGroup = 47, kCreateTag = 48, kDeleteAllTags = 57,
    kDeleteTag = 68, kDeleteTagGroup = 69, kRemoveAlias = 211, kUntagAll = 213, kRemoveParent = 219,
    kUntagAsset = 220, kUntagAssets = 221, kRemoveTagFromGroup = 222, kUpdateTag = 278, kUpdateTagData = 279,
    kUpdateTagGroup = 280, kStarTag = 281,
    kCountSmart = 33, kCreateSmart = 44, kDeleteSmart = 66, kExecuteChain = 82, kExecuteQuery = 83,
    kAllSmart = 98, kUpdateSmart = 276,
    kAddToFolder = 4, kAddManyToFolder = 5, kCreateFolder = 39, kCreateFolderWithTree = 40, kDeleteFolder = 63,
    kAssetsInFolder = 108, kFolderCounts = 124, kFolderLatest = 126, kFolderTree = 127, kRecursiveCounts = 135,
    kRecursiveReferenced = 136, kLockFolder = 184, kRemoveFromFolder = 214, kRemoveFolderPassword = 216,
    kSetFolderPassword = 245, kTrashFolder = 259, kUnlockFolder = 260, kUpdateFolderMetadata = 271,
    kUpdateFolderProperties = 272, kUpdateFolderWithTree = 273,
    kVerifyReferenced = 291,
};

using OptText = std::optional<std::string>;
using TextList = std::vector<std::string>;

} // namespace qe::test
