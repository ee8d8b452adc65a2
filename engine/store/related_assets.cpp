/*
 * Finds candidates that share something with one asset, scores them by points per reason and
 * returns the closest. Everything meets in one map from sequence number to Facts: the walks over
 * tags, folders, name keys, sites and kind add entries and count shared groups, then one query
 * fills in the fields and drops trashed assets, and another adds the palettes. Scoring works on
 * that map alone. Full asset records are read last, in ranked batches, until the limit is reached
 * or the candidates run out.
 */
#include "store/related_assets.h"

#include "store/asset_store.h"
#include "store/database.h"
#include "store/folder_store.h"
#include "store/similar_assets.h"
#include "store/sql.h"
#include "store/store_internal.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

namespace fs = std::filesystem;

namespace qe {

using namespace detail;

namespace {

// How many tags and folders of the asset are followed, and how many of their newest members.
constexpr int kMaxGroupsFollowed = 16;
constexpr int kMembersPerGroup = 100;
constexpr int kSameNameCandidates = 50;
constexpr int kSameKindCandidates = 200;
constexpr int kMaxHostsFollowed = 8;
constexpr int kSameHostCandidates = 100;

// The points of each reason; their sum, capped at 100, is the match.
constexpr double kOneTagPoints = 30, kTwoTagsPoints = 45, kManyTagsPoints = 55;
constexpr double kOneFolderPoints = 30, kManyFoldersPoints = 40;
constexpr double kColourPoints = 40; // times the colour score: alike and of one type is a match
constexpr double kSameDomainPoints = 20;
// The two type reasons exclude each other: a candidate with the same MIME type gets these points
// and not the ones for the kind.
constexpr double kSameMimePoints = 15;
constexpr double kSameKindPoints = 8;
constexpr double kNamePoints = 25;
// Palettes this far apart on average score 0; the same colours score 1.
constexpr double kColourReach = 120;
// Below this score a palette gives neither reason nor points. With a reach of 120 it means an
// average distance of at most 60.
constexpr double kSharedColoursScore = 0.5;

// Straight-line distance in RGB between two "#rrggbb" texts, whose channels start at characters 1,
// 3 and 5. "#000000" and "#030400" differ by 3 and 4, which gives 5. A channel the text is too
// short for counts as 0.
double colourDistance(const std::string &a, const std::string &b)
{
    auto channel = [](const std::string &hex, size_t at) {
        int v = 0;
        if (hex.size() >= at + 2)
            std::from_chars(hex.data() + at, hex.data() + at + 2, v, 16);
        return v;
    };
    const double dr = channel(a, 1) - channel(b, 1), dg = channel(a, 3) - channel(b, 3), db = channel(a, 5) - channel(b, 5);
    return std::sqrt(dr * dr + dg * dg + db * db);
}

// Words of a file name that say something: runs of three or more letters, lower-case, without
// the prefixes cameras and screen tools give every file.
std::set<std::string> nameWords(const std::string &filename)
{
    static const std::set<std::string> generic{"img", "dsc", "dscn", "dscf", "pxl", "vid", "mov", "mvi", "screenshot", "image",
                                               "photo", "copy", "scan", "untitled", "file", "new"};
    // The stem leaves out the extension, so two files do not share a word just because both end in
    // ".jpg".
    const std::string stem = fs::path(filename).stem().string();
    std::set<std::string> words;
    std::string word;
    // Ends the current word: it is kept if long enough and not generic, and cleared either way.
    auto flush = [&] {
        if (word.size() >= 3 && !generic.count(word))
            words.insert(word);
        word.clear();
    };
    // The unsigned type matters, as isalpha and tolower are undefined for negative values.
    // "IMG_2041_Beach-sunset.jpg" gives "beach" and "sunset": "img" is generic and the digits only
    // separate.
    for (unsigned char c : stem) {
        if (std::isalpha(c))
            word += char(std::tolower(c));
        else
            flush();
    }
    // A word that runs to the end of the stem has no separator after it, so it is flushed here.
    flush();
    return words;
}

// What is known of one asset while it is scored. The walks set the counters and sameDomain; the
// other fields stay empty until the later queries fill them.
struct Facts {
    int64_t seq = 0;
    std::string id;
    std::string kind;
    std::string mimeType;
    std::string filename;
    std::vector<AssetPaletteColor> palette;
    int sharedTags = 0;
    int sharedFolders = 0;
    bool sameDomain = false;
};

// The keys as one JSON array, bound as a single parameter for json_each, so the SQL text stays the
// same for a pool of any size.
std::string jsonList(const std::map<int64_t, Facts> &pool)
{
    std::vector<int64_t> seqs;
    seqs.reserve(pool.size());
    for (const auto &[seq, facts] : pool)
        seqs.push_back(seq);
    return nlohmann::json(seqs).dump();
}

} // namespace

// The result depends on the order of the arguments, since only the shares of `a` weigh. With 75%
// "#000000" and 25% "#030400" against a lone "#000000" it is (0 * 75 + 5 * 25) / 100 = 1.25.
// Shares need not add up to 100, because the sum is divided by their total; if that total is 0 the
// result is -1, as for an empty palette.
double paletteDistance(const std::vector<AssetPaletteColor> &a, const std::vector<AssetPaletteColor> &b)
{
    if (a.empty() || b.empty())
        return -1;
    double weighted = 0, total = 0;
    for (const auto &ca : a) {
        double nearest = 1e9;
        for (const auto &cb : b)
            nearest = std::min(nearest, colourDistance(ca.hex, cb.hex));
        const double share = std::max(0.0, double(ca.percentage));
        weighted += nearest * share;
        total += share;
    }
    return total > 0 ? weighted / total : -1;
}

std::vector<RelatedAsset> relatedAssetsOf(Library &lib, const std::string &assetId, int limit)
{
    if (limit <= 0)
        return {};
    ReadScope read(lib.db());
    Database &db = lib.db();
    Facts self;
    {
        auto q = db.prepare("SELECT seq, kind, mime_type, filename FROM assets WHERE id = ?");
        q.bind(1, assetId);
        if (!q.step())
            return {};
        self.seq = q.int64(0);
        self.kind = q.text(1);
        self.mimeType = q.text(2);
        self.filename = q.text(3);
    }
    // Keyed by sequence number, so an asset reached by several walks stays one candidate and
    // gathers all its reasons.
    std::map<int64_t, Facts> pool;
    // Follows the groups (tags, folders, sites) the asset is in to their newest members; a
    // counter counts the shared groups, none marks a shared site.
    auto walk = [&](const char *groupsSql, const char *membersSql, int Facts::*counter) {
        std::vector<std::string> groups;
        {
            auto q = db.prepare(groupsSql);
            q.bind(1, self.seq).bind(2, counter ? kMaxGroupsFollowed : kMaxHostsFollowed);
            while (q.step())
                groups.push_back(q.text(0));
        }
        for (const std::string &group : groups) {
            auto q = db.prepare(membersSql);
            // One row more than the cap, because the asset can turn up among the members of its
            // own group and is skipped below.
            q.bind(1, group).bind(2, (counter ? kMembersPerGroup : kSameHostCandidates) + 1);
            while (q.step()) {
                const int64_t seq = q.int64(0);
                if (seq == self.seq)
                    continue;
                // Indexing the map creates the candidate on first sight with zero counters. An
                // asset that shares two followed tags is met once per tag and ends with sharedTags
                // at 2.
                if (counter)
                    ++(pool[seq].*counter);
                else
                    pool[seq].sameDomain = true;
            }
        }
    };
    walk("SELECT tag_id FROM tag_assets WHERE asset_seq = ? ORDER BY tag_id LIMIT ?",
         "SELECT asset_seq FROM tag_assets WHERE tag_id = ? AND live = 1 ORDER BY asset_imported_at DESC, asset_seq DESC LIMIT ?",
         &Facts::sharedTags);
    walk("SELECT folder_id FROM folder_assets WHERE asset_seq = ? ORDER BY folder_id LIMIT ?",
         "SELECT asset_seq FROM folder_assets WHERE folder_id = ? AND live = 1 ORDER BY asset_imported_at DESC, asset_seq DESC LIMIT ?",
         &Facts::sharedFolders);
    // This walk just puts candidates into the pool; the reason itself is found when names are
    // compared during scoring.
    if (const std::string key = fileNameKey(self.filename); !key.empty()) {
        auto q = db.prepare("SELECT asset_seq FROM asset_name_keys WHERE name_key = ? ORDER BY asset_seq DESC LIMIT ?");
        q.bind(1, key).bind(2, kSameNameCandidates);
        while (q.step())
            if (q.int64(0) != self.seq)
                pool[q.int64(0)];
    }
    // Assets from one of the sites this one links to, newest first per site.
    walk("SELECT host FROM asset_link_hosts WHERE asset_seq = ? ORDER BY host LIMIT ?",
         "SELECT h.asset_seq FROM asset_link_hosts h WHERE h.host = ? ORDER BY h.asset_seq DESC LIMIT ?", nullptr);
    // Sharing the kind "other" earns no points below, so it is not used to find candidates either.
    if (self.kind != "other") {
        auto q = db.prepare("SELECT seq FROM assets WHERE kind = ? AND deleted_at IS NULL ORDER BY imported_at DESC, seq DESC LIMIT ?");
        q.bind(1, self.kind).bind(2, kSameKindCandidates + 1);
        while (q.step())
            if (q.int64(0) != self.seq)
                pool[q.int64(0)];
    }
    if (pool.empty())
        return {};

    const std::string list = jsonList(pool);
    {
        auto q = db.prepare("SELECT seq, id, kind, mime_type, filename FROM assets "
                            "WHERE seq IN (SELECT value FROM json_each(?)) AND deleted_at IS NULL");
        q.bind(1, list);
        std::set<int64_t> live;
        while (q.step()) {
            Facts &f = pool[q.int64(0)];
            f.seq = q.int64(0);
            f.id = q.text(1);
            f.kind = q.text(2);
            f.mimeType = q.text(3);
            f.filename = q.text(4);
            live.insert(f.seq);
        }
        // The name and site walks do not filter out trashed assets, so those are dropped here.
        // Left in, they would be scored with an empty id and no fields.
        std::erase_if(pool, [&](const auto &entry) { return !live.count(entry.first); });
    }
    {
        // The asset is not in the pool, so its own palette is asked for separately by the OR and
        // read in the same pass.
        auto q = db.prepare("SELECT asset_seq, hex, percentage FROM asset_colors "
                            "WHERE asset_seq IN (SELECT value FROM json_each(?)) OR asset_seq = ? ORDER BY asset_seq, position");
        q.bind(1, list).bind(2, self.seq);
        while (q.step()) {
            const AssetPaletteColor colour{q.text(1), float(q.real(2))};
            // Uses find rather than indexing: the list was made before trashed candidates were
            // erased, and indexing would bring them back.
            if (q.int64(0) == self.seq)
                self.palette.push_back(colour);
            else if (auto it = pool.find(q.int64(0)); it != pool.end())
                it->second.palette.push_back(colour);
        }
    }

    const std::set<std::string> selfWords = nameWords(self.filename);
    const std::string selfKey = fileNameKey(self.filename);
    // Points into the pool, which must not lose entries from here on.
    struct Scored {
        const Facts *facts;
        RelatedAsset related;
    };
    std::vector<Scored> scored;
    for (const auto &[seq, f] : pool) {
        RelatedAsset r;
        // Steps, not a sum per tag: one shared tag gives 30 points, two give 45, three or more
        // give 55.
        if (f.sharedTags > 0) {
            r.signals.push_back("shared_tags");
            r.score += f.sharedTags == 1 ? kOneTagPoints : f.sharedTags == 2 ? kTwoTagsPoints : kManyTagsPoints;
        }
        if (f.sharedFolders > 0) {
            r.signals.push_back("shared_folders");
            r.score += f.sharedFolders == 1 ? kOneFolderPoints : kManyFoldersPoints;
        }
        // A negative distance means there was nothing to compare, and the colour score stays 0. A
        // distance of 30 scores 0.75 and adds 30 points; a distance of 90 scores 0.25, which is
        // reported but adds no reason.
        if (const double distance = paletteDistance(self.palette, f.palette); distance >= 0) {
            r.colorScore = std::clamp(1.0 - distance / kColourReach, 0.0, 1.0);
            if (r.colorScore >= kSharedColoursScore) {
                r.signals.push_back("shared_colors");
                r.score += kColourPoints * r.colorScore;
            }
        }
        if (f.sameDomain) {
            r.signals.push_back("same_domain");
            r.score += kSameDomainPoints;
        }
        if (!self.mimeType.empty() && f.mimeType == self.mimeType) {
            r.signals.push_back("same_mime_type");
            r.score += kSameMimePoints;
        } else if (f.kind == self.kind && self.kind != "other") {
            r.signals.push_back("same_media_kind");
            r.score += kSameKindPoints;
        }
        // The points are given once, however many words are shared and whether or not the name
        // keys match as well.
        const std::set<std::string> words = nameWords(f.filename);
        const bool sharedWord = std::any_of(words.begin(), words.end(), [&](const std::string &w) { return selfWords.count(w) > 0; });
        if (sharedWord || (!selfKey.empty() && fileNameKey(f.filename) == selfKey)) {
            r.signals.push_back("name_overlap");
            r.score += kNamePoints;
        }
        if (r.signals.empty())
            continue;
        // Rounded to one decimal and capped, while the score keeps its full value. All reasons at
        // their highest make 55 + 40 + 40 + 20 + 15 + 25 = 195 points, shown as 100.
        r.matchPercent = std::min(100.0, std::round(r.score * 10) / 10);
        scored.push_back({&f, std::move(r)});
    }
    // Sorts by the uncapped score, so candidates that both show 100 are still ranked by their
    // points; the higher sequence number breaks ties.
    std::sort(scored.begin(), scored.end(), [](const Scored &a, const Scored &b) {
        if (a.related.score != b.related.score)
            return a.related.score > b.related.score;
        return a.facts->seq > b.facts->seq;
    });
    // The records of the closest, read as many at a time as are still wanted; an asset of a
    // locked folder is left out and the next one read in its place.
    std::vector<RelatedAsset> out;
    // With a limit of 10, the first round reads ten records; if two are locked, the second round
    // reads the next two.
    for (size_t next = 0; next < scored.size() && int(out.size()) < limit;) {
        const size_t end = std::min(scored.size(), next + size_t(limit - int(out.size())));
        std::vector<std::string> ids;
        for (size_t i = next; i < end; ++i)
            ids.push_back(scored[i].facts->id);
        const std::set<std::string> locked = hiddenAssetIds(lib, ids);
        Sql q;
        q << "SELECT " << kAssetColumns << " FROM assets a WHERE a.id IN (SELECT value FROM json_each(";
        q.bind(jsonTextList(ids)) << "))";
        // The query returns records in no promised order, so they are looked up by id while the
        // ranking is followed.
        std::map<std::string, Asset> records;
        for (Asset &a : queryAssets(lib, q, RowDetail::Full))
            records.emplace(a.id, std::move(a));
        for (size_t i = next; i < end; ++i) {
            const auto found = records.find(scored[i].facts->id);
            if (found == records.end() || locked.count(found->first))
                continue;
            scored[i].related.asset = std::move(found->second);
            out.push_back(std::move(scored[i].related));
        }
        // Moves on even when the whole batch was left out, which is what ends the loop.
        next = end;
    }
    return out;
}

} // namespace qe
