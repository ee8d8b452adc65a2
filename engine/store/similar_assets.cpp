/*
 * Looks for stored assets that resemble a new file by name, size, pixel dimensions, duration or
 * perceptual hash. findLikelyAssets pours the sequence numbers from its lookups into one set, then
 * reads the matching rows and their palettes in two queries. Facts are looked up through SQL,
 * while fingerprints are scanned in a cache kept per library, which catchUp brings level with the
 * table under the cache's mutex. The name keys and fingerprints searched here are written by the
 * setters at the end, and fillMissingNameKeys has to run before the name lookup so that older rows
 * can be found too.
 */
#include "store/similar_assets.h"

#include "store/database.h"
#include "store/store_internal.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <atomic>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <unordered_map>

namespace fs = std::filesystem;

namespace qe {

using namespace detail;

// Every stored fingerprint by asset, caught up with the table by its change counter before each
// search: a scan of a hundred thousand numbers in memory takes well under a millisecond, where
// reading them from the table each time would not. Entries of deleted or trashed assets may
// linger; every hit is read back from the rows.
struct Library::LikenessCache {
    // Guards rev, hashes, seqs and at; a search holds it from catching up until its scan is done.
    std::mutex mutex;
    // Goes from false to true once and stays there, so later searches skip the counting without
    // taking a lock.
    std::atomic<bool> nameKeysComplete{false};
    // Separate from mutex, so a long fill of name keys does not hold up a search by fingerprint
    // alone.
    std::mutex fillMutex;
    // The highest change counter taken in so far; 0 makes catchUp read the table from its start.
    int64_t rev = 0;
    // Flat, so a scan is a pass over contiguous numbers.
    std::vector<uint64_t> hashes;
    // seqs[i] is the asset of hashes[i], and at maps an asset to that same i. The three must
    // change together, or a hit names the wrong asset.
    std::vector<int64_t> seqs;
    std::unordered_map<int64_t, size_t> at;
};

Library::LikenessCache &Library::likenessCache()
{
    // Searches may start on several threads at once; call_once makes them share one cache, and
    // with it one set of locks.
    std::call_once(m_likenessMade, [this] { m_likeness = std::make_shared<LikenessCache>(); });
    return *m_likeness;
}

std::string fileNameKey(const std::string &filename)
{
    // Just the last extension goes: "a.tar.gz" leaves "a.tar" and so the key "atar".
    const std::string stem = fs::path(filename).stem().string();
    std::string out;
    // Read as unsigned char because isalnum and tolower are undefined for negative values, which
    // bytes above 127 become where char is signed. A name without a letter or digit gives an empty
    // key.
    for (unsigned char c : stem)
        if (std::isalnum(c))
            out += char(std::tolower(c));
    return out;
}

namespace {

std::string jsonList(const std::set<int64_t> &seqs)
{
    // Lets a query take a set of any size as a single bound parameter, opened again in SQL with
    // json_each.
    return nlohmann::json(std::vector<int64_t>(seqs.begin(), seqs.end())).dump();
}

// Rows written before name keys existed get theirs once, in batches, on the first search that
// needs them; every later insert and rename writes its own (and deletes take theirs along), so
// equal counts mean nothing is missing. One thread does it while the others of an import wait.
void fillMissingNameKeys(Library &lib)
{
    auto &cache = lib.likenessCache();
    if (cache.nameKeysComplete.load())
        return;
    std::lock_guard filling(cache.fillMutex);
    // Asked again under the lock: a thread that waited here finds the work done by the one before
    // it.
    if (cache.nameKeysComplete.load())
        return;
    auto &db = lib.db();
    auto countOf = [&](const char *sql) {
        auto q = db.prepare(sql);
        q.step();
        const int64_t n = q.int64(0);
        q.reset();
        return n;
    };
    if (countOf("SELECT count(*) FROM assets") != countOf("SELECT count(*) FROM asset_name_keys")) {
        constexpr const char *kMissing = "SELECT a.seq, a.filename FROM assets a WHERE NOT EXISTS "
                                         "(SELECT 1 FROM asset_name_keys k WHERE k.asset_seq = a.seq) LIMIT 2000";
        for (bool more = true; more;) {
            // One transaction per batch keeps the finished batches if a later one fails. With 4500
            // keys missing, three run: 2000, 2000 and 500.
            db.transaction([&] {
                std::vector<std::pair<int64_t, std::string>> batch;
                auto q = db.prepare(kMissing);
                while (q.step())
                    batch.emplace_back(q.int64(0), q.text(1));
                // The rows are copied out and the statement reset before any key is written,
                // because the writes change the very table its NOT EXISTS looks at.
                q.reset();
                for (const auto &[seq, name] : batch)
                    setNameKey(lib, seq, name);
                // A full batch may have left rows behind; a shorter one, even an empty one, is the
                // last. The number must equal the LIMIT in kMissing.
                more = batch.size() == 2000;
            });
        }
    }
    // Reached only if no batch threw, so a failed fill is tried again by the next search.
    cache.nameKeysComplete = true;
}

// The caller must hold cache.mutex. Only rows with a counter above cache.rev are read, so with the
// cache at 40 and the table at 43 the rest of the table is left alone.
void catchUp(Library &lib, Library::LikenessCache &cache)
{
    auto &db = lib.db();
    auto top = db.prepare("SELECT coalesce(max(rev), 0) FROM asset_fingerprints");
    top.step();
    const int64_t newest = top.int64(0);
    top.reset();
    if (newest < cache.rev) {
        // The table went back (a restored library): read it again whole.
        cache.hashes.clear();
        cache.seqs.clear();
        cache.at.clear();
        cache.rev = 0;
    }
    if (newest == cache.rev)
        return;
    // In counter order, so if reading breaks off midway, cache.rev stands at the last row taken in
    // and the next call goes on from there.
    auto q = db.prepare("SELECT asset_seq, phash, rev FROM asset_fingerprints WHERE rev > ? ORDER BY rev");
    q.bind(1, cache.rev);
    while (q.step()) {
        const int64_t seq = q.int64(0);
        // SQLite integers are signed, so a hash with its top bit set is stored as a negative
        // number; the cast keeps the bits as they are.
        const uint64_t hash = std::bit_cast<uint64_t>(q.int64(1));
        // A changed hash overwrites its old slot, which keeps a single entry per asset.
        if (auto it = cache.at.find(seq); it != cache.at.end()) {
            cache.hashes[it->second] = hash;
        } else {
            cache.at.emplace(seq, cache.seqs.size());
            cache.seqs.push_back(seq);
            cache.hashes.push_back(hash);
        }
        cache.rev = std::max(cache.rev, q.int64(2));
    }
    q.reset();
}

// Set bits of a word without a call: the build targets processors without a popcount
// instruction, where std::popcount becomes a library call, and the scan runs it per asset.
inline int bitCount(uint64_t x)
{
    // Adds up neighbouring counts in ever wider groups: pairs, then fours, then bytes. For 0xFF
    // the steps give 0xAA, 0x44 and 0x08; the multiplication then sums all bytes into the top one,
    // which yields 8. The largest sum, 64, fits a byte.
    x = x - ((x >> 1) & 0x5555555555555555ULL);
    x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return int((x * 0x0101010101010101ULL) >> 56);
}

void collect(Statement &&q, std::set<int64_t> &into)
{
    while (q.step())
        into.insert(q.int64(0));
    q.reset();
}

} // namespace

// Returns the union of up to five lookups, so at most 240 assets with the default limit of 48. The
// rows come back in no order of likeness; a caller that wants the best first has to rank them.
std::vector<LikelyAsset> findLikelyAssets(Library &lib, const LikenessQuery &query)
{
    // Writes to the database, so it comes before the read scope is opened.
    if (query.byFacts)
        fillMissingNameKeys(lib);
    auto &db = lib.db();
    std::set<int64_t> seqs;
    ReadScope read(db);
    // SQLite takes a negative LIMIT as no limit at all, hence the floor of 1.
    const int limit = std::max(1, query.perLookup);
    if (query.byFacts) {
        // An empty key would match all other names that hold no letter or digit, so it is not
        // looked up.
        if (const std::string key = fileNameKey(query.filename); !key.empty())
            collect(std::move(db.prepare("SELECT k.asset_seq FROM asset_name_keys k JOIN assets a ON a.seq = k.asset_seq "
                                         "WHERE k.name_key = ? AND a.deleted_at IS NULL ORDER BY k.asset_seq DESC LIMIT ?")
                                  .bind(1, key)
                                  .bind(2, limit)),
                    seqs);
        if (query.fileSize > 0) {
            // Rounded outwards, so small files keep some leeway: 50 bytes at a share of 0.01 gives
            // 49 to 51.
            const auto low = int64_t(std::floor(double(query.fileSize) * (1.0 - query.nearSizeShare)));
            const auto high = int64_t(std::ceil(double(query.fileSize) * (1.0 + query.nearSizeShare)));
            // Nearest sizes come first, so the limit cuts off the least similar ones.
            collect(std::move(db.prepare("SELECT seq FROM assets WHERE kind = ? AND file_size BETWEEN ? AND ? "
                                         "AND deleted_at IS NULL ORDER BY abs(file_size - ?) LIMIT ?")
                                  .bind(1, fileKindOf(query.mimeType, query.filename))
                                  .bind(2, low)
                                  .bind(3, high)
                                  .bind(4, query.fileSize)
                                  .bind(5, limit)),
                    seqs);
        }
        if (query.width && query.height && *query.width > 0 && *query.height > 0)
            collect(std::move(db.prepare("SELECT seq FROM assets WHERE width = ? AND height = ? AND deleted_at IS NULL "
                                         "ORDER BY seq DESC LIMIT ?")
                                  .bind(1, int64_t(*query.width))
                                  .bind(2, int64_t(*query.height))
                                  .bind(3, limit)),
                    seqs);
        if (query.duration && *query.duration > 0)
            collect(std::move(db.prepare("SELECT seq FROM assets WHERE duration BETWEEN ? AND ? AND deleted_at IS NULL "
                                         "ORDER BY abs(duration - ?) LIMIT ?")
                                  .bind(1, *query.duration - query.durationTolerance)
                                  .bind(2, *query.duration + query.durationTolerance)
                                  .bind(3, *query.duration)
                                  .bind(4, limit)),
                    seqs);
    }
    if (query.fingerprint) {
        auto &cache = lib.likenessCache();
        std::lock_guard guard(cache.mutex);
        catchUp(lib, cache);
        std::vector<std::pair<int, int64_t>> near;
        const uint64_t wanted = *query.fingerprint;
        for (size_t i = 0; i < cache.hashes.size(); ++i) {
            // XOR leaves a one wherever the hashes differ: 1011 against 1110 gives 0101, a
            // distance of 2.
            const int d = bitCount(cache.hashes[i] ^ wanted);
            if (d <= query.maxFingerprintDistance)
                near.emplace_back(d, cache.seqs[i]);
        }
        // Pairs sort by distance, then by sequence number, so the limit keeps the closest and ties
        // fall the same way each time.
        std::sort(near.begin(), near.end());
        for (size_t i = 0; i < near.size() && i < size_t(limit); ++i)
            seqs.insert(near[i].second);
    }
    if (seqs.empty())
        return {};

    const std::string list = jsonList(seqs);
    // Trashed assets and those with the excluded hash drop out here, after the limits were
    // applied, so a lookup may contribute fewer assets than its limit.
    auto rows = db.prepare(
        "SELECT a.seq, a.id, a.filename, a.mime_type, a.imported_at, a.file_size, a.width, a.height, a.duration, "
        "f.phash, a.thumbnail_path IS NOT NULL, "
        "coalesce((SELECT 1 FROM folder_assets fa WHERE fa.folder_id = ? AND fa.asset_seq = a.seq), 0) "
        "FROM assets a LEFT JOIN asset_fingerprints f ON f.asset_seq = a.seq "
        "WHERE a.seq IN (SELECT value FROM json_each(?)) AND a.deleted_at IS NULL AND a.file_hash <> ?");
    rows.bind(1, query.folderId.value_or(std::string())).bind(2, list).bind(3, query.excludeHash);
    std::vector<LikelyAsset> out;
    std::map<int64_t, size_t> index;
    while (rows.step()) {
        LikelyAsset a;
        a.id = rows.text(1);
        a.filename = rows.text(2);
        a.mimeType = rows.text(3);
        a.importedAt = rows.text(4);
        a.fileSize = rows.int64(5);
        if (auto w = rows.optInt64(6))
            a.width = int32_t(*w);
        if (auto h = rows.optInt64(7))
            a.height = int32_t(*h);
        a.duration = rows.optReal(8);
        if (auto p = rows.optInt64(9))
            a.fingerprint = std::bit_cast<uint64_t>(*p);
        a.hasPreview = rows.int64(10) != 0;
        // Without a folder in the query the flag stays false, whatever the subquery found.
        a.inFolder = query.folderId && rows.int64(11) != 0;
        index[rows.int64(0)] = out.size();
        out.push_back(std::move(a));
    }
    rows.reset();
    auto colours = db.prepare("SELECT asset_seq, hex, percentage FROM asset_colors "
                              "WHERE asset_seq IN (SELECT value FROM json_each(?)) ORDER BY asset_seq, position");
    colours.bind(1, list);
    // The list still names assets the row query dropped; they have no entry in index and their
    // colours are passed over.
    while (colours.step())
        if (auto it = index.find(colours.int64(0)); it != index.end())
            out[it->second].palette.push_back({colours.text(1), float(colours.real(2))});
    colours.reset();
    return out;
}

void setNameKey(Library &lib, int64_t seq, const std::string &filename)
{
    lib.db()
        .prepare("INSERT OR REPLACE INTO asset_name_keys (asset_seq, name_key) VALUES (?, ?)")
        .bind(1, seq)
        .bind(2, fileNameKey(filename))
        .run();
}

void renameNameKey(Library &lib, int64_t seq, const std::string &before, const std::string &filename)
{
    const std::string key = fileNameKey(filename);
    // "photo 1.jpg" renamed to "Photo-1.png" keeps the key "photo1", so there is nothing to write.
    if (key == fileNameKey(before))
        return;
    auto up = lib.db().prepare("UPDATE asset_name_keys SET name_key = ? WHERE asset_seq = ?");
    up.bind(1, key).bind(2, seq).run();
    // No row changed means the asset had no key yet, so one is inserted. The count belongs to the
    // latest statement and must be read before another write.
    if (lib.db().changes() == 0)
        setNameKey(lib, seq, filename);
}

std::optional<uint64_t> assetFingerprint(Library &lib, const std::string &assetId)
{
    auto q = lib.db().prepare("SELECT f.phash FROM asset_fingerprints f JOIN assets a ON a.seq = f.asset_seq WHERE a.id = ?");
    q.bind(1, assetId);
    std::optional<uint64_t> out;
    // An unknown asset and one without a stored hash both come back as nullopt.
    if (q.step())
        out = std::bit_cast<uint64_t>(q.int64(0));
    q.reset();
    return out;
}

void setAssetFingerprint(Library &lib, const std::string &assetId, std::optional<uint64_t> fingerprint)
{
    auto &db = lib.db();
    db.transaction([&] {
        const int64_t seq = requireAssetSeq(lib, assetId);
        if (!fingerprint) {
            db.prepare("DELETE FROM asset_fingerprints WHERE asset_seq = ?").bind(1, seq).run();
            return;
        }
        // A replaced hash takes a new counter too, one above the table's highest. With 7 as the
        // highest the row gets 8, and a cache standing at 7 reads just this row.
        db.prepare("INSERT OR REPLACE INTO asset_fingerprints (asset_seq, phash, rev) "
                   "VALUES (?, ?, (SELECT coalesce(max(rev), 0) + 1 FROM asset_fingerprints))")
            .bind(1, seq)
            .bind(2, std::bit_cast<int64_t>(*fingerprint))
            .run();
    });
}

} // namespace qe
