// Asset rows of a library: inserting, looking up and loading them as engine records.
//
// Import, relink, thumbnails and colours go through these functions rather than through
// their own SQL, so the search index, the grid caches and the membership tables stay in step.
// Every function takes the open library; writes run in one transaction each (nested inside
// the caller's transaction when there is one).
#pragma once

#include "engine_types_assets.h"
#include "store/library.h"
#include "core/failure.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qe {

// What import knows about a new asset. Optional facts that are unknown stay absent.
struct NewAsset {
    std::string id;          // empty: a new UUID is chosen
    std::string filename;    // shown name, extension included
    std::string filePath;    // relative to the library folder when managed, absolute otherwise
    int64_t fileSize = 0;
    std::string mimeType;
    std::string fileHash;    // content hash used for duplicate detection
    std::string importedAt;  // ISO-8601 UTC ("YYYY-MM-DDTHH:MM:SS.mmmZ"); empty: now
    std::string modifiedAt;  // same form; empty: importedAt
    bool isManaged = true;
    bool isAnimated = false;
    std::optional<int32_t> width;
    std::optional<int32_t> height;
    std::optional<double> duration;
    std::optional<std::string> thumbnailPath;
    std::optional<std::string> title;
    std::optional<std::string> description;
    std::optional<std::string> notes;
    std::optional<std::string> aiPrompt;
    std::optional<std::string> negativePrompt;
    std::optional<std::string> links;
    std::optional<uint8_t> rating;  // 1..5
    std::vector<std::string> folderIds;         // memberships; unknown folder ids fail the insert
    std::vector<AssetPaletteColor> palette;     // "#RRGGBB" colours with their share in percent
    std::optional<uint64_t> fingerprint;        // perceptual hash of the small preview
    // Refuse the insert (DuplicateAsset) when an untrashed asset has the same content hash. The
    // check runs inside the insert's write transaction, so two imports of the same content,
    // in this process or another, can never both get in.
    bool refuseDuplicate = false;
};

// The insert was refused because these assets (newest first) hold the same content.
struct DuplicateAsset : Failure {
    explicit DuplicateAsset(std::vector<std::string> ids)
        : Failure("This file is already in the library"), existingIds(std::move(ids))
    {
    }
    std::vector<std::string> existingIds;
};

// Inserts the asset with its memberships and palette and indexes it for search.
// Returns the stored id. Fails when the id is taken or a folder does not exist.
std::string insertAsset(Library &lib, const NewAsset &asset);

// The full record (tags by group, folders), whether trashed or not; absent for an unknown id
// and for an asset of a locked folder (what the engine's calls answer).
std::optional<Asset> findAssetById(Library &lib, const std::string &id);
// The same whatever the folder protection, for the engine's own steps after a visible check
// (reading back a row it has just written).
std::optional<Asset> findAssetRecord(Library &lib, const std::string &id);
// Assets with this content hash, newest first; trashed ones only when asked.
std::vector<Asset> findAssetsByHash(Library &lib, const std::string &fileHash, bool includeTrashed = false);
// Ids of the assets with this content hash, newest first (cheap; no records are built).
std::vector<std::string> findAssetIdsByHash(Library &lib, const std::string &fileHash, bool includeTrashed = false);
bool assetExists(Library &lib, const std::string &id);
// Every managed asset that has a file (not a board's item), trashed ones included, in key order,
// with its stored file path (relative to the library folder).
struct ManagedFile {
    std::string assetId;
    std::string filePath;
};
std::vector<ManagedFile> managedFiles(Library &lib);

// File facts after a relink, a move into the library or a re-analysis. Absent members keep
// their value.
struct AssetFileUpdate {
    std::optional<std::string> filename;
    std::optional<std::string> filePath;
    std::optional<int64_t> fileSize;
    std::optional<std::string> mimeType;
    std::optional<std::string> fileHash;
    std::optional<std::string> modifiedAt;
    std::optional<bool> isManaged;
    std::optional<bool> isMissing;
    std::optional<bool> isAnimated;
    std::optional<std::optional<int32_t>> width;
    std::optional<std::optional<int32_t>> height;
    std::optional<std::optional<double>> duration;
};
void updateAssetFile(Library &lib, const std::string &id, const AssetFileUpdate &update);

// Thumbnail facts. Each outer optional that is present replaces the stored value (an inner
// absent clears it).
struct AssetThumbnailUpdate {
    std::optional<std::optional<std::string>> thumbnailPath;
    std::optional<std::optional<std::string>> customThumbnailPath;
    std::optional<std::optional<double>> thumbnailTimestamp;
};
void updateAssetThumbnail(Library &lib, const std::string &id, const AssetThumbnailUpdate &update);

// The stored palette, in stored order; replacing it keeps the colour filters in step.
std::vector<AssetPaletteColor> assetPalette(Library &lib, const std::string &id);
void setAssetPalette(Library &lib, const std::string &id, const std::vector<AssetPaletteColor> &palette);

// Adds memberships (existing ones are kept); unknown ids fail.
void addAssetsToFolder(Library &lib, const std::vector<std::string> &assetIds, const std::string &folderId);

// File names on Linux are bytes, not text. A path becomes text for the engine's calls and
// records with each byte that is not part of valid UTF-8 written as the private-use character
// U+F700 + byte (U+F780..U+F7FF), so the text is valid UTF-8 and still names the file.
std::string pathToText(const std::filesystem::path &path);
// The path a text from pathToText (or any valid path text) names. A text that names an existing
// file as it stands is taken as it stands, so a real name using those characters still works.
std::filesystem::path pathFromText(const std::string &text);
// A name for people: each byte that is not part of valid UTF-8 is read as its Latin-1 letter.
std::string displayName(const std::string &bytes);

// The absolute path of an asset's file (managed paths resolved against the library folder), as
// the bytes that name it on disk.
std::string absoluteAssetPath(const Library &lib, const Asset &asset);

} // namespace qe
