// Which stored assets a new file may duplicate, and how sure we are: identical content always,
// then, as deep as the library's settings ask, assets that share its facts or its look.
#pragma once

#include "engine_types_assets.h"
#include "media/media_probe.h"
#include "store/library.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qe {

inline constexpr const char *kDuplicateDepthKey = "import.duplicate_detection.depth";
inline constexpr const char *kDuplicateThresholdKey = "import.duplicate_detection.confidence_threshold";

enum class DuplicateDepth {
    fast,     // identical content only
    balanced, // and assets sharing file facts: size, dimensions, duration, name
    deep,     // and assets that look the same (perceptual hash of the small preview, palette)
};

struct DuplicatePolicy {
    DuplicateDepth depth = DuplicateDepth::fast;
    int threshold = 75; // lowest confidence (percent) of a listed possible duplicate
};

// The library's settings as the client writes them: the depth by name in any case ("fast"
// for anything else), the threshold as decimal digits clamped to 0..100 (75 when unreadable).
DuplicatePolicy readDuplicatePolicy(Library &lib);

// What is known of the incoming file.
struct IncomingFile {
    std::string filename;
    std::string hash;
    std::optional<MediaFacts> facts;
    std::optional<uint64_t> fingerprint;
    std::vector<AssetPaletteColor> palette;
    std::optional<std::string> folderId;
};

struct DuplicateMatch {
    std::string assetId;
    double confidence = 0; // 100 for identical content, 0..99 otherwise
    std::vector<std::string> signals;
};

// The most a duplicate question lists.
inline constexpr size_t kMaxDuplicateMatches = 5;

// An asset with the same content: confidence 100, "exact_sha256" and the cheap signals that hold.
DuplicateMatch identicalMatch(const Asset &existing, const IncomingFile &incoming);

// Stored assets with other content that reach the policy's threshold, most likely first, at most
// `limit`; none at depth fast. At depth deep, candidates stored without a perceptual hash get
// one from their small preview on the way.
std::vector<DuplicateMatch> possibleDuplicates(Library &lib, const IncomingFile &incoming, const DuplicatePolicy &policy,
                                               size_t limit = kMaxDuplicateMatches);

} // namespace qe
