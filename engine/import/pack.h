// Packs: one tar file that carries assets between libraries with their folders, tags, tag groups
// and previews. The layout is "pack.json" first (format version, folders, tags, groups and one
// record per asset), then per asset "previews/<n>.jpg" (when it has one) and "files/<n>".
//
// A pack comes from elsewhere: it is checked whole (member names, kinds, sizes, the JSON and its
// references) before anything is written, and each asset then goes in its own transaction.
#pragma once

#include "engine_types_transfer.h"
#include "store/library.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qe {

struct PackSelection {
    // Absent with no folder: the whole library.
    std::optional<std::vector<std::string>> assetIds;
    // The folder and its subfolders.
    std::optional<std::string> folderId;
};

struct PackExportResult {
    int exported = 0;
    // Assets of locked or encrypting folders, encrypted or missing files: a pack is a plain copy.
    int skipped = 0;
};

// Streams the pack into a temporary file beside `target`, then renames it into place. Throws
// Failure; nothing is left at `target` on failure.
PackExportResult exportPack(Library &lib, const PackSelection &selection, const std::filesystem::path &target);

// Limits a pack is held to before anything is written.
struct PackLimits {
    uint64_t maxJsonBytes = 64ull << 20;
    uint64_t maxEntryBytes = 1ull << 36;  // 64 GiB
    uint64_t maxTotalBytes = 1ull << 40;  // 1 TiB, and never more than the free space
};

// Receives each stream item (a JSON object text) in order.
using PackEmitter = std::function<void(const std::string &json)>;

// Imports the pack into `lib`. A possible duplicate posts "PackDuplicateDetected" and waits for
// answerPackDuplicate; a cancel, a closed library or a switched one answers "cancel".
ImportPackSummary importPack(const std::shared_ptr<Library> &lib, const std::filesystem::path &pack, const PackEmitter &emit,
                             const PackLimits &limits = {});

// The one answer to a waiting question. Throws Failure for an unknown or answered request and
// for an unknown resolution.
void answerPackDuplicate(const std::string &requestId, const std::string &resolution, const std::string &selectedAssetId,
                         bool mergeTags);

} // namespace qe
