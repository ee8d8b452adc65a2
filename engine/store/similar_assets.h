// What import's search for possible duplicates reads from a library: stored assets that share
// a file name, a size, pixel dimensions, a duration or a look with a new file, found through
// indexes so the search costs about the same in a library of a hundred assets or of a million.
#pragma once

#include "engine_types_assets.h"
#include "store/library.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qe {

// A file name reduced to what survives renaming by cameras, browsers and copy dialogs: the
// name without its extension, lower-case letters and digits only. "IMG_0042 (1).JPG" and
// "img0042-1.jpeg" share "img00421".
std::string fileNameKey(const std::string &filename);

struct LikenessQuery {
    std::string mimeType;
    std::string filename;
    int64_t fileSize = 0;
    std::optional<int32_t> width;
    std::optional<int32_t> height;
    std::optional<double> duration;
    // Look up assets by file name, size (within nearSizeShare), dimensions and duration.
    bool byFacts = false;
    double nearSizeShare = 0.01;
    double durationTolerance = 0.05;
    // Look up assets whose stored perceptual hash lies within this many bits.
    std::optional<uint64_t> fingerprint;
    int maxFingerprintDistance = 10;
    // Identical content is reported apart; assets holding it are left out.
    std::string excludeHash;
    // The destination folder of the import: each result says whether it is already in it.
    std::optional<std::string> folderId;
    // Each way of looking up contributes at most this many assets.
    int perLookup = 48;
};

struct LikelyAsset {
    std::string id;
    std::string filename;
    std::string mimeType;
    std::string importedAt;
    int64_t fileSize = 0;
    std::optional<int32_t> width;
    std::optional<int32_t> height;
    std::optional<double> duration;
    std::optional<uint64_t> fingerprint; // absent until one is stored
    bool hasPreview = false;             // a stored thumbnail the fingerprint can be taken from
    bool inFolder = false;
    std::vector<AssetPaletteColor> palette;
};

// Untrashed assets that share at least one looked-up fact with the query, whatever their folder
// protection (the caller decides what may be shown). Fills in name keys older rows lack first.
std::vector<LikelyAsset> findLikelyAssets(Library &lib, const LikenessQuery &query);

// Records the name key of an asset's file name (inside the caller's write transaction).
void setNameKey(Library &lib, int64_t seq, const std::string &filename);
// The same for a file renamed from `before`: nothing written when the key stays, and the row
// changed in place.
void renameNameKey(Library &lib, int64_t seq, const std::string &before, const std::string &filename);

// The stored perceptual hash of an asset, if any.
std::optional<uint64_t> assetFingerprint(Library &lib, const std::string &assetId);
// Stores (or with nullopt forgets) an asset's perceptual hash.
void setAssetFingerprint(Library &lib, const std::string &assetId, std::optional<uint64_t> fingerprint);

} // namespace qe
