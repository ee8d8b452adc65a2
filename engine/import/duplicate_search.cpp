/*
 * Scores how likely a new file is to repeat something already stored. Identical content is
 * reported at a fixed confidence of 100, while other candidates come from one library query and
 * are scored again here, each fact that holds adding points and naming a signal. Those below the
 * threshold are dropped, the rest sorted and cut to the limit. The query gets the same tolerances
 * the scoring tests with, so the two must stay in step. At the deepest setting the search also
 * writes missing fingerprints back to the library.
 */
#include "import/duplicate_search.h"
#include "core/log.h"

#include "media/perceptual_hash.h"
#include "media/previews.h"
#include "store/settings_store.h"
#include "store/related_assets.h"
#include "store/similar_assets.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace qe {

namespace {

std::string lower(std::string s)
{
    // The cast keeps bytes above 127 from reaching tolower as negative values, for which its
    // behaviour is undefined.
    for (char &c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The part before the slash: "video/mp4" gives "video". A type without a slash comes back whole,
// because substr takes npos as "to the end".
std::string mimeFamily(const std::string &mime)
{
    return mime.substr(0, mime.find('/'));
}

// How many points each shared fact is worth; their sum, capped below certainty, is the
// confidence. A size, a name or a duration alone never reaches the default threshold; a
// look-alike thumbnail with the same pixel size does.
constexpr int kMimeFamilyPoints = 10;
constexpr int kSameSizePoints = 20;
constexpr int kNearSizePoints = 12;
constexpr int kDimensionPoints = 25;
constexpr int kDurationPoints = 25;
constexpr int kNamePoints = 25;
constexpr int kFolderPoints = 5;
constexpr int kPalettePoints = 10;
constexpr int kThumbnailPoints = 55;    // for identical fingerprints,
constexpr int kThumbnailBitPenalty = 3; // less for each differing bit
// At 10 differing bits a thumbnail still earns 55 - 3 * 10 = 25 points; from 11 on it earns none.
// With a limit above 18 the penalty would turn the points negative.
constexpr int kMaxFingerprintDistance = 10;
constexpr double kDurationTolerance = 0.05;
constexpr double kNearSizeShare = 0.01;

// Palettes look alike when every colour of one, by its share, has a close colour in the other.
bool similarPalettes(const std::vector<AssetPaletteColor> &a, const std::vector<AssetPaletteColor> &b)
{
    // A negative distance must not count as likeness, though it lies below the bound.
    const double distance = paletteDistance(a, b);
    return distance >= 0 && distance < 40.0;
}

} // namespace

DuplicatePolicy readDuplicatePolicy(Library &lib)
{
    DuplicatePolicy policy;
    try {
        if (auto depth = getSetting(lib, kDuplicateDepthKey)) {
            const std::string d = lower(*depth);
            policy.depth = d == "balanced" ? DuplicateDepth::balanced : d == "deep" ? DuplicateDepth::deep : DuplicateDepth::fast;
        }
        if (auto threshold = getSetting(lib, kDuplicateThresholdKey)) {
            long long value = 0;
            const char *begin = threshold->data(), *end = begin + threshold->size();
            // from_chars accepts no leading plus sign, so one is stepped over.
            if (begin != end && *begin == '+')
                ++begin;
            // "250" is clamped to 100, and "80%" leaves the default because the parse stops before
            // the end. A number too large for long long ends at 0 or 100 by its sign.
            const auto [ptr, ec] = std::from_chars(begin, end, value);
            if (ec == std::errc() && ptr == end)
                policy.threshold = int(std::clamp<long long>(value, 0, 100));
            else if (ec == std::errc::result_out_of_range)
                policy.threshold = *begin == '-' ? 0 : 100;
        }
    } catch (const std::exception &e) {
        // Settings that cannot be read leave the import at its defaults rather than stop it.
        logWarning(lcImport, "duplicate settings unreadable: ", e.what());
    }
    return policy;
}

// The caller must already know that the contents are equal, as no hash is compared here. The other
// signals only explain the match and never move the confidence.
DuplicateMatch identicalMatch(const Asset &existing, const IncomingFile &in)
{
    DuplicateMatch m;
    m.assetId = existing.id;
    m.confidence = 100;
    m.signals.push_back("exact_sha256");
    if (in.facts) {
        const MediaFacts &f = *in.facts;
        if (existing.fileSize == f.fileSize)
            m.signals.push_back("same_file_size");
        if (f.width && f.height && existing.width == f.width && existing.height == f.height)
            m.signals.push_back("same_dimensions");
        if (f.duration && existing.duration && std::abs(*existing.duration - *f.duration) <= kDurationTolerance)
            m.signals.push_back("same_duration");
        if (mimeFamily(existing.mimeType) == mimeFamily(f.mimeType))
            m.signals.push_back("same_mime_family");
    }
    if (const std::string key = fileNameKey(in.filename); !key.empty() && key == fileNameKey(existing.filename))
        m.signals.push_back("same_normalized_filename");
    if (in.folderId)
        for (const auto &f : existing.folders)
            if (f.id == *in.folderId) {
                m.signals.push_back("matching_requested_folder");
                break;
            }
    return m;
}

// The points decide. At depth deep, a shared media family (10), equal dimensions (25) and
// thumbnails 5 bits apart (55 - 15 = 40) total 75 and just reach the default threshold; at 6 bits
// the total is 72 and the asset is left out unless another fact adds to it.
std::vector<DuplicateMatch> possibleDuplicates(Library &lib, const IncomingFile &in, const DuplicatePolicy &policy,
                                               size_t limit)
{
    if (policy.depth == DuplicateDepth::fast || !in.facts || limit == 0)
        return {};
    const MediaFacts &f = *in.facts;
    const bool deep = policy.depth == DuplicateDepth::deep;
    LikenessQuery query;
    query.mimeType = f.mimeType;
    query.filename = in.filename;
    query.fileSize = f.fileSize;
    query.width = f.width;
    query.height = f.height;
    query.duration = f.duration;
    query.byFacts = true;
    query.nearSizeShare = kNearSizeShare;
    query.durationTolerance = kDurationTolerance;
    if (deep)
        query.fingerprint = in.fingerprint;
    query.maxFingerprintDistance = kMaxFingerprintDistance;
    // No hash is compared below, so the "different_file_hash" signal rests on this exclusion.
    query.excludeHash = in.hash;
    query.folderId = in.folderId;

    struct Scored {
        DuplicateMatch match;
        std::string importedAt;
    };
    std::vector<Scored> scored;
    const std::string family = mimeFamily(f.mimeType);
    const std::string nameKey = fileNameKey(in.filename);
    for (LikelyAsset &a : findLikelyAssets(lib, query)) {
        DuplicateMatch m;
        m.assetId = a.id;
        int points = 0;
        bool specific = false; // something beyond the media type and the folder
        auto add = [&](const char *signal, int p, bool isSpecific) {
            m.signals.push_back(signal);
            points += p;
            specific = specific || isSpecific;
        };
        const bool sameFamily = mimeFamily(a.mimeType) == family;
        // Sizes count only within one media family. The near test takes its share from the larger
        // size: 1,000,000 and 995,000 bytes differ by 5,000, within the allowed 10,000.
        if (sameFamily) {
            add("same_mime_family", kMimeFamilyPoints, false);
            if (a.fileSize == f.fileSize)
                add("same_file_size", kSameSizePoints, true);
            else if (f.fileSize > 0 &&
                     std::abs(double(a.fileSize - f.fileSize)) <= kNearSizeShare * double(std::max(a.fileSize, f.fileSize)))
                add("near_file_size", kNearSizePoints, true);
        }
        if (f.width && f.height && a.width == f.width && a.height == f.height)
            add("same_dimensions", kDimensionPoints, true);
        if (f.duration && a.duration && std::abs(*a.duration - *f.duration) <= kDurationTolerance)
            add("same_duration", kDurationPoints, true);
        if (!nameKey.empty() && fileNameKey(a.filename) == nameKey)
            add("same_normalized_filename", kNamePoints, true);
        if (a.inFolder)
            add("matching_requested_folder", kFolderPoints, false);
        if (deep) {
            if (!a.fingerprint && a.hasPreview) {
                // Assets stored before fingerprints existed get theirs on first need.
                try {
                    // The new hash is also kept on the candidate, so it counts in this very
                    // search. A preview that cannot be hashed costs the asset only its thumbnail
                    // signal.
                    const auto small = previewPath(lib.folder(), a.id, PreviewSize::Small);
                    std::error_code ec;
                    if (std::filesystem::is_regular_file(small, ec)) {
                        a.fingerprint = perceptualHashOfFile(small);
                        setAssetFingerprint(lib, a.id, a.fingerprint);
                    }
                } catch (const std::exception &e) {
                    logWarning(lcImport, "no fingerprint for ", a.id, ": ", e.what());
                }
            }
            if (in.fingerprint && a.fingerprint) {
                const int d = fingerprintDistance(*in.fingerprint, *a.fingerprint);
                if (d <= kMaxFingerprintDistance)
                    add("similar_thumbnail", kThumbnailPoints - kThumbnailBitPenalty * d, true);
            }
            if (similarPalettes(in.palette, a.palette))
                add("similar_color_palette", kPalettePoints, false);
        }
        // Family, folder and palette together make 25 points, which a low threshold would let
        // through for unrelated files, so an asset without a specific fact is dropped whatever the
        // threshold.
        if (!specific)
            continue;
        // The points can add up to 175; the cap keeps 100 for identical content.
        m.confidence = std::min(99, points);
        if (m.confidence < policy.threshold)
            continue;
        m.signals.insert(m.signals.begin(), "different_file_hash");
        scored.push_back({std::move(m), a.importedAt});
    }
    // Among equal confidences the greater import time, compared as text, comes first, and the id
    // settles the rest, so the result does not depend on the order of the query's rows.
    std::sort(scored.begin(), scored.end(), [](const Scored &x, const Scored &y) {
        if (x.match.confidence != y.match.confidence)
            return x.match.confidence > y.match.confidence;
        if (x.importedAt != y.importedAt)
            return x.importedAt > y.importedAt;
        return x.match.assetId < y.match.assetId;
    });
    std::vector<DuplicateMatch> out;
    for (size_t i = 0; i < scored.size() && out.size() < limit; ++i)
        out.push_back(std::move(scored[i].match));
    return out;
}

} // namespace qe
