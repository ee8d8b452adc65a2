/*
 * Reads and writes the asset rows of a library through SQLite and turns them into full records.
 * Reading runs in two stages: a query selecting kAssetColumns is read by position into AssetRow
 * values, then completeAssets adds tags and folders for the whole batch. Internal work uses the
 * integer seq, so writers first turn a text id into a seq and then change rows inside a
 * transaction. Changes to file facts and new tags end with a reindex, placed last so that it sees
 * the final rows. The end of the code converts between file names as raw bytes and valid UTF-8
 * text.
 */
#include "store/asset_store.h"
#include "store/derived_asset_store.h"
#include "store/virtual_assets.h"
#include "media/previews.h"
#include "store/folder_auto_tag_store.h"
#include "store/similar_assets.h"

#include "store/folder_store.h"
#include "core/failure.h"
#include "store/store_internal.h"
#include "store/time_text.h"
#include "core/utf8.h"
#include "core/util.h"

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <set>

namespace fs = std::filesystem;

namespace qe {

// Bytes that are not valid UTF-8 are replaced in the output; with the default error handler dump
// would throw on them. An empty list gives "[]".
std::string jsonTextList(const std::vector<std::string> &items)
{
    return nlohmann::json(items).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The result is bound as one parameter and unpacked with json_each(?), so one statement text
// serves a list of any length. An empty list gives "[]", which matches no row.
std::string jsonIntList(const std::vector<int64_t> &items)
{
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i) {
        if (i)
            out += ',';
        out += std::to_string(items[i]);
    }
    return out + "]";
}

namespace detail {

// The order here is a contract with readAssetRow, which reads columns 0 to 26 by number: a column
// added or moved here must be added or moved there too. A query using this list has to name the
// assets table "a".
const char *const kAssetColumns =
    "a.seq, a.id, a.filename, a.file_path, a.file_size, a.mime_type, a.file_hash, a.imported_at, a.modified_at, "
    "a.description, a.reaction, a.rating, a.thumbnail_path, a.width, a.height, a.duration, a.is_animated, "
    "a.is_managed, a.is_missing, a.title, a.notes, a.ai_prompt, a.negative_prompt, a.links, a.thumbnail_timestamp, "
    "a.custom_thumbnail_path, a.deleted_at";

// Text made only of spaces gives an empty string, because b runs up to e first. The casts matter:
// std::isspace is undefined for a negative char, which a byte above 127 can be.
std::string trimmed(const std::string &s)
{
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

std::string lowerAscii(std::string s)
{
    for (auto &c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Fills only what the assets row itself holds; tags and folders stay empty until completeAssets.
// The opt readers keep a NULL column absent, so an unknown width differs from a width of 0.
AssetRow readAssetRow(const Statement &st)
{
    AssetRow row;
    row.seq = st.int64(0);
    Asset &a = row.asset;
    a.id = st.text(1);
    a.filename = st.text(2);
    a.filePath = st.text(3);
    a.fileSize = st.int64(4);
    a.mimeType = st.text(5);
    a.fileHash = st.text(6);
    a.importedAt = st.text(7);
    a.modifiedAt = st.text(8);
    a.description = st.optText(9);
    a.reaction = st.optText(10);
    if (auto r = st.optInt64(11))
        a.rating = uint8_t(*r);
    a.thumbnailPath = st.optText(12);
    if (auto w = st.optInt64(13))
        a.width = int32_t(*w);
    if (auto h = st.optInt64(14))
        a.height = int32_t(*h);
    a.duration = st.optReal(15);
    a.isAnimated = st.int64(16) != 0;
    a.isManaged = st.int64(17) != 0;
    a.isMissing = st.int64(18) != 0;
    a.title = st.optText(19);
    a.notes = st.optText(20);
    a.aiPrompt = st.optText(21);
    a.negativePrompt = st.optText(22);
    a.links = st.optText(23);
    a.thumbnailTimestamp = st.optReal(24);
    a.customThumbnailPath = st.optText(25);
    a.deletedAt = st.optText(26);
    return row;
}

namespace {
// SQLite's NOCASE order: bytes compared with ASCII letters folded, then the shorter first.
int compareNoCase(const std::string &a, const std::string &b)
{
    // Walks the common length first. "cat" and "Cats" agree over three bytes, so the length
    // decides and "cat" comes first. Comparing as unsigned places bytes above 127 after ASCII,
    // where a signed char would place them before it.
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(a[i] >= 'A' && a[i] <= 'Z' ? a[i] + 32 : a[i]);
        const auto y = static_cast<unsigned char>(b[i] >= 'A' && b[i] <= 'Z' ? b[i] + 32 : b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}
} // namespace

// Adds tags and folders with a few queries for the whole batch instead of some per asset, and
// returns the assets in the order of the given rows. RowDetail::Light loads tag names and a count
// only; otherwise grouped tag records and folder records are loaded.
std::vector<Asset> completeAssets(Library &lib, std::vector<AssetRow> rows, RowDetail detail)
{
    std::vector<Asset> out;
    if (rows.empty())
        return out;
    auto &db = lib.db();
    std::unordered_map<int64_t, size_t> index;
    index.reserve(rows.size());
    std::vector<int64_t> seqs;
    seqs.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        // Maps a seq to its place in rows. emplace keeps the first entry, so if a seq came twice
        // only its first row would get tags and folders; queries should return each asset once.
        index.emplace(rows[i].seq, i);
        seqs.push_back(rows[i].seq);
    }
    const std::string seqList = jsonIntList(seqs);

    if (detail == RowDetail::Light) {
        for (auto &r : rows) {
            // Set before the query so that an untagged asset, for which no row comes back, has an
            // empty list and a count of 0 rather than absent values.
            r.asset.tagNames = std::vector<std::string>();
            r.asset.tagCount = 0;
        }
        // The order within one asset is assignment time, then name, then id, the same as the full
        // branch below builds in memory. Keep the two in step, or the same asset lists its tags
        // differently in the two forms.
        auto q = db.prepare("SELECT ta.asset_seq, t.name FROM tag_assets ta JOIN tags t ON t.id = ta.tag_id "
                            "WHERE ta.asset_seq IN (SELECT value FROM json_each(?)) "
                            "ORDER BY ta.asset_seq, ta.added_at, t.name COLLATE NOCASE, t.id");
        q.bind(1, seqList);
        while (q.step()) {
            auto it = index.find(q.int64(0));
            if (it == index.end())
                continue;
            Asset &a = rows[it->second].asset;
            a.tagNames->push_back(q.text(1));
            a.tagCount = uint32_t(a.tagNames->size());
        }
    } else {
        // Tags, keyed by the group under which each was assigned, in assignment order (ties by
        // name without regard to ASCII case, then id). The links come from the index on
        // (asset_seq, added_at, group_key) alone, and are ordered here by the tag records
        // loaded anyway: joining the tags table and sorting in SQL cost a key search per link.
        struct Link {
            int64_t seq = 0;
            std::string addedAt, group, tagId;
            const Tag *tag = nullptr;
        };
        std::vector<Link> links;
        std::set<std::string> tagIds;
        {
            auto q = db.prepare("SELECT asset_seq, added_at, group_key, tag_id FROM tag_assets "
                                "WHERE asset_seq IN (SELECT value FROM json_each(?))");
            q.bind(1, seqList);
            while (q.step()) {
                links.push_back({q.int64(0), q.text(1), q.text(2), q.text(3)});
                // A set, because many assets share the same tags: each tag id is then asked for
                // once, however many links use it.
                tagIds.insert(links.back().tagId);
            }
        }
        if (!links.empty()) {
            const std::vector<std::string> ids(tagIds.begin(), tagIds.end());
            const auto tags = loadTags(lib, &ids);
            // The links point into the tags map instead of copying records. That holds because the
            // map is const and outlives the uses of links below.
            for (auto &l : links)
                if (auto t = tags.find(l.tagId); t != tags.end())
                    l.tag = &t->second;
            // Has to run before the sort, whose comparison reads a.tag->name and would follow a
            // null pointer for a link whose tag was not loaded.
            std::erase_if(links, [](const Link &l) { return !l.tag; });
            // Two links with the same time and the names "beach" and "Art" come out as "Art",
            // "beach", since case is folded; the id settles names that are equal apart from case,
            // which keeps the order the same from run to run.
            std::sort(links.begin(), links.end(), [](const Link &a, const Link &b) {
                if (a.seq != b.seq)
                    return a.seq < b.seq;
                if (const int c = a.addedAt.compare(b.addedAt))
                    return c < 0;
                if (const int c = compareNoCase(a.tag->name, b.tag->name))
                    return c < 0;
                return a.tag->id < b.tag->id;
            });
            for (const auto &l : links) {
                auto it = index.find(l.seq);
                if (it == index.end())
                    continue;
                // Groups appear in the order of their earliest tag, and tags keep the sorted order
                // inside each group. Links t1, t2, t3 with groups g1, g2, g1 give g1: t1, t3 and
                // then g2: t2.
                auto &grouped = rows[it->second].asset.groupedTags;
                auto g = std::find_if(grouped.begin(), grouped.end(), [&](const auto &p) { return p.first == l.group; });
                if (g == grouped.end()) {
                    grouped.emplace_back(l.group, std::vector<Tag>{});
                    // The iterator is taken again because emplace_back may have moved the vector's
                    // storage.
                    g = std::prev(grouped.end());
                }
                g->second.push_back(*l.tag);
            }
        }
        std::vector<std::pair<int64_t, std::string>> memberships;
        {
            // Only the pairs are read here, already in display order; the folder records are
            // loaded once afterwards and shared by all assets of the batch.
            auto q = db.prepare("SELECT fa.asset_seq, fa.folder_id FROM folder_assets fa JOIN folders f ON f.id = fa.folder_id "
                                "WHERE fa.asset_seq IN (SELECT value FROM json_each(?)) "
                                "ORDER BY fa.asset_seq, f.sort_order, f.name COLLATE NOCASE, f.id");
            q.bind(1, seqList);
            while (q.step())
                memberships.emplace_back(q.int64(0), q.text(1));
        }
        if (!memberships.empty()) {
            const auto folders = loadFoldersById(lib);
            for (const auto &[seq, folderId] : memberships) {
                auto f = folders.find(folderId);
                auto it = index.find(seq);
                // A pair whose folder record is not in the loaded map is skipped, so an asset can
                // list fewer folders than it has membership rows.
                if (f != folders.end() && it != index.end())
                    rows[it->second].asset.folders.push_back(f->second);
            }
        }
    }
    out.reserve(rows.size());
    for (auto &r : rows)
        out.push_back(std::move(r.asset));
    return out;
}

// The query must select exactly kAssetColumns from assets a. All rows are collected before
// completeAssets runs, which is what lets it work on the batch as a whole.
std::vector<Asset> queryAssets(Library &lib, const Sql &query, RowDetail detail)
{
    std::vector<AssetRow> rows;
    auto st = query.prepare(lib.db());
    while (st.step())
        rows.push_back(readAssetRow(st));
    return completeAssets(lib, std::move(rows), detail);
}

// Answers for trashed assets and for assets of locked folders as well; callers that must respect
// folder protection use requireVisibleAssetSeq.
std::optional<int64_t> findAssetSeq(Library &lib, const std::string &id)
{
    auto q = lib.db().prepare("SELECT seq FROM assets WHERE id = ?");
    q.bind(1, id);
    if (q.step())
        return q.int64(0);
    return std::nullopt;
}

int64_t requireAssetSeq(Library &lib, const std::string &id)
{
    if (auto seq = findAssetSeq(lib, id))
        return *seq;
    throw Failure("Asset not found: " + id);
}

// Keeps the order of first appearance and drops repeats, so the result can be shorter than ids and
// must not be matched to it by position. Ids with seqs 7, 3, 7 give 7, 3. The first unknown id
// ends the call with a Failure.
std::vector<int64_t> requireAssetSeqs(Library &lib, const std::vector<std::string> &ids)
{
    std::vector<int64_t> out;
    out.reserve(ids.size());
    for (const auto &id : ids) {
        const int64_t seq = requireAssetSeq(lib, id);
        if (std::find(out.begin(), out.end(), seq) == out.end())
            out.push_back(seq);
    }
    return out;
}

int64_t requireVisibleAssetSeq(Library &lib, const std::string &id)
{
    const int64_t seq = requireAssetSeq(lib, id);
    // The message is the same as for an unknown id, so the answer does not reveal that a hidden
    // asset exists.
    if (!assetVisible(lib, id))
        throw Failure("Asset not found: " + id);
    return seq;
}

std::vector<int64_t> requireVisibleAssetSeqs(Library &lib, const std::vector<std::string> &ids)
{
    // Unknown ids fail here, before visibility is looked at. One hidden id is enough to refuse the
    // whole list; no partial result is returned.
    auto seqs = requireAssetSeqs(lib, ids);
    if (const auto hidden = hiddenAssetIds(lib, ids); !hidden.empty())
        throw Failure("Asset not found: " + *hidden.begin());
    return seqs;
}

// Cuts at the last slash of either kind first, so a dot in a folder name does not count.
// "photos/Cat.JPG" gives "jpg" and "a.tar.gz" gives "gz"; ".profile" and "name." give an empty
// string, as nothing stands before or after the dot.
std::string extensionOf(const std::string &filename)
{
    const auto slash = filename.find_last_of("/\\");
    const std::string base = slash == std::string::npos ? filename : filename.substr(slash + 1);
    const auto dot = base.find_last_of('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == base.size())
        return {};
    return lowerAscii(base.substr(dot + 1));
}

// The first match wins, so the order of the tests is part of the result. "shot.dng" is "raw" even
// with an image/ type, and "page.html" with text/html is "source" because that list is tried
// before the text/ test for documents. Whatever matches nothing is "other".
std::string fileKindOf(const std::string &mimeType, const std::string &filename)
{
    static const std::set<std::string> raw = {"cr2", "cr3", "crw", "nef", "nrw", "arw", "srf", "sr2", "dng", "orf",
                                              "rw2", "raf", "srw", "pef", "x3f", "3fr", "erf", "kdc", "mrw", "rwl",
                                              "iiq", "mef", "mos"};
    static const std::set<std::string> source = {
        "psd", "psb", "ai", "sketch", "fig", "xd", "kra", "procreate", "aep", "prproj", "indd", "afdesign",
        "afphoto", "clip", "c", "cc", "cpp", "h", "hpp", "py", "js", "ts", "jsx", "tsx", "java", "kt", "rs", "go",
        "rb", "php", "swift", "cs", "css", "scss", "html", "htm", "xml", "yaml", "yml", "toml", "sh", "sql", "lua",
        "dart", "glsl", "hlsl", "shader"};
    static const std::set<std::string> font = {"ttf", "otf", "woff", "woff2", "ttc", "fon", "pfb", "eot"};
    static const std::set<std::string> model = {"obj", "fbx", "gltf", "glb", "stl", "blend", "3ds", "dae", "ply",
                                                "usd", "usdz", "usda", "usdc", "abc", "max", "ma", "mb", "c4d"};
    static const std::set<std::string> document = {"pdf", "doc", "docx", "xls", "xlsx", "ppt", "pptx", "odt", "ods",
                                                   "odp", "txt", "md", "rtf", "epub", "csv", "pages", "numbers", "key"};
    const std::string ext = extensionOf(filename);
    const std::string mime = lowerAscii(mimeType);
    // rfind with position 0 can match only at the start, so this is a prefix test that does not
    // search the rest of the string.
    auto starts = [&](const char *p) { return mime.rfind(p, 0) == 0; };
    if (raw.count(ext))
        return "raw";
    if (source.count(ext))
        return "source";
    if (font.count(ext) || starts("font/") || starts("application/font") || starts("application/x-font"))
        return "font";
    if (model.count(ext) || starts("model/"))
        return "model3d";
    if (starts("image/"))
        return "image";
    if (starts("video/"))
        return "video";
    if (starts("audio/"))
        return "audio";
    if (document.count(ext) || starts("text/") || mime == "application/pdf" || starts("application/msword") ||
        starts("application/vnd.openxmlformats") || starts("application/vnd.oasis.opendocument") ||
        starts("application/vnd.ms-"))
        return "document";
    return "other";
}

// Gives a text that differs once something counted in it has changed: this connection's row
// changes, the database file's version, which also moves when another connection commits, or the
// folder sessions. It is meant for comparing for equality, not for order.
std::string storeGeneration(Library &lib)
{
    sqlite3 *db = lib.db().handle();
    // Autocommit is off inside a transaction, whose changes may still be rolled back, so no
    // generation is given. Two empty results therefore say nothing about whether the store
    // changed.
    if (!sqlite3_get_autocommit(db))
        return {};
    int dataVersion = 0;
    sqlite3_file_control(db, "main", SQLITE_FCNTL_DATA_VERSION, &dataVersion);
    return std::to_string(lib.db().serial()) + ":" + std::to_string(sqlite3_total_changes64(db)) + ":" +
           std::to_string(dataVersion) + ":" + std::to_string(FolderSessions::instance().generation());
}

// Works in two steps: one transaction removes the search entries and rows, then the files are
// deleted from the list gathered before. Unknown seqs are simply not found, and an empty list does
// nothing.
void deleteAssetsForGood(Library &lib, const std::vector<int64_t> &seqs)
{
    if (seqs.empty())
        return;
    struct Victim {
        std::string id;
        std::string path;
        bool managed;
    };
    std::vector<Victim> victims;
    auto &db = lib.db();
    db.transaction([&] {
        const std::string list = jsonIntList(seqs);
        // Read before the DELETE, since the ids and paths needed for the file step exist only in
        // these rows.
        auto q = db.prepare("SELECT id, file_path, is_managed FROM assets WHERE seq IN (SELECT value FROM json_each(?))");
        q.bind(1, list);
        while (q.step())
            victims.push_back({q.text(0), q.text(1), q.int64(2) != 0});
        dropFromIndex(lib, seqs);
        db.prepare("DELETE FROM assets WHERE seq IN (SELECT value FROM json_each(?))").bind(1, list).run();
    });
    // Files go after the rows are gone, so a failure here leaves a stray file, never a row
    // without its file. Only paths inside the library's own folders are ever removed.
    for (const auto &v : victims) {
        // With an error code, remove reports a failure without throwing, so one file that cannot
        // be deleted does not stop the cleanup of the others.
        std::error_code ec;
        if (v.managed) {
            // Joining with an absolute path drops the library folder, and ".." could climb out of
            // it, so the joined path is tested before removal. For an unmanaged asset the original
            // file is left alone and only its previews go.
            const fs::path file = lib.folder() / fs::path(v.path);
            if (isInside(lib.assetsDir(), file))
                fs::remove(file, ec);
        }
        for (const char *size : {"small", "medium", "large"}) {
            const fs::path preview = lib.cacheDir() / "previews" / size / (v.id + ".jpg");
            if (isInside(lib.cacheDir(), preview))
                fs::remove(preview, ec);
        }
        // The id is checked before it is handed on. Only assets whose path starts with the scheme
        // followed by "derived/" have this extra data to remove.
        if (v.path.rfind(std::string(kVirtualAssetScheme) + "derived/", 0) == 0 && isSafeAssetId(v.id))
            removeRegionRepresentations(lib, v.id);
    }
}

} // namespace detail

using namespace detail;

namespace {
// An empty text takes the fallback unchanged, so the fallback must already be in the stored form.
// Text that cannot be parsed throws instead of being stored, because the queries sort times as
// text: 12:00 at +02:00 has to sort as 10:00 UTC.
std::string storedTime(const std::string &text, const std::string &fallback)
{
    if (text.empty())
        return fallback;
    // Any zone or precision in, one form out, so text order stays time order.
    if (auto ms = parseIsoMillis(text))
        return isoFromMillis(*ms);
    throw Failure("Invalid date-time: " + text);
}

// Replaces the whole palette; an empty one just clears it. It opens no transaction itself: the
// callers hold one, so a bad colour halfway through also undoes the DELETE.
void writePalette(Database &db, int64_t seq, const std::vector<AssetPaletteColor> &palette)
{
    db.prepare("DELETE FROM asset_colors WHERE asset_seq = ?").bind(1, seq).run();
    auto ins = db.prepare("INSERT INTO asset_colors (asset_seq, position, hex, percentage, red, green, blue) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?)");
    int position = 0;
    for (const auto &c : palette) {
        const auto rgb = parseRgb(c.hex);
        if (!rgb)
            throw Failure("Invalid palette colour: " + c.hex);
        // The position counts from 0 in list order, and assetPalette sorts by it. The colour text
        // is kept as given, with its three channels stored beside it.
        ins.bind(1, seq).bind(2, position++).bind(3, c.hex).bind(4, double(c.percentage));
        ins.bind(5, rgb->r).bind(6, rgb->g).bind(7, rgb->b);
        ins.run();
    }
}

// Whether the folder's auto-tags gave any of the assets a tag.
bool insertMemberships(Library &lib, const std::vector<int64_t> &seqs, const std::string &folderId)
{
    // Checked first, so an unknown folder fails before anything is written.
    requireFolder(lib, folderId);
    // OR IGNORE keeps an existing membership with its old added_at. The live flag and import time
    // are copied from the asset row: a trashed asset, or one whose hiding_links is not 0, enters
    // with live = 0. A seq without a row selects nothing and inserts nothing.
    auto ins = lib.db().prepare("INSERT OR IGNORE INTO folder_assets (folder_id, asset_seq, added_at, live, asset_imported_at) "
                                "SELECT ?, seq, ?, deleted_at IS NULL AND hiding_links = 0, imported_at FROM assets WHERE seq = ?");
    // Taken once, so all assets added in one call share the same added_at.
    const std::string now = nowIso();
    for (const int64_t seq : seqs) {
        ins.bind(1, folderId).bind(2, now).bind(3, seq);
        ins.run();
    }
    // Every way into a folder passes here, so its auto-tags come in the same transaction.
    return applyFolderAutoTags(lib, seqs, folderId) > 0;
}
} // namespace

// Checks and time conversion come first, then everything is written in one transaction: a taken
// id, an unknown folder or a bad colour leaves no part of the asset behind.
std::string insertAsset(Library &lib, const NewAsset &n)
{
    // Trimming serves only this blank test. The path is stored as given, since spaces at either
    // end can belong to a real file name.
    if (trimmed(n.filePath).empty())
        throw Failure("The asset has no file path");
    if (n.rating && (*n.rating < 1 || *n.rating > 5))
        throw Failure("A rating must be between 1 and 5");
    const std::string id = n.id.empty() ? uuidV4() : n.id;
    const std::string imported = storedTime(n.importedAt, nowIso());
    const std::string modified = storedTime(n.modifiedAt, imported);
    auto &db = lib.db();
    db.transaction([&] {
        if (findAssetSeq(lib, id))
            throw Failure("An asset with this id already exists: " + id);
        // An asset without a hash skips the test, otherwise all unhashed assets would count as
        // copies of each other. Trashed assets are not searched, so content that sits only in the
        // trash can be imported again.
        if (n.refuseDuplicate && !n.fileHash.empty()) {
            auto existing = findAssetIdsByHash(lib, n.fileHash);
            if (!existing.empty())
                throw DuplicateAsset(std::move(existing));
        }
        auto ins = db.prepare(
            "INSERT INTO assets (id, filename, file_path, file_size, mime_type, file_hash, imported_at, modified_at, "
            "description, rating, thumbnail_path, width, height, duration, is_animated, is_managed, title, notes, "
            "ai_prompt, negative_prompt, links, kind, extension) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        ins.bind(1, id).bind(2, n.filename).bind(3, n.filePath).bind(4, n.fileSize).bind(5, n.mimeType);
        ins.bind(6, n.fileHash).bind(7, imported).bind(8, modified).bind(9, n.description);
        if (n.rating)
            ins.bind(10, int64_t(*n.rating));
        else
            ins.bindNull(10);
        ins.bind(11, n.thumbnailPath);
        if (n.width)
            ins.bind(12, int64_t(*n.width));
        else
            ins.bindNull(12);
        if (n.height)
            ins.bind(13, int64_t(*n.height));
        else
            ins.bindNull(13);
        ins.bind(14, n.duration).bind(15, n.isAnimated).bind(16, n.isManaged).bind(17, n.title).bind(18, n.notes);
        ins.bind(19, n.aiPrompt).bind(20, n.negativePrompt).bind(21, n.links);
        // Kind and extension are derived from the type and name and stored. updateAssetFile
        // computes them again when either input changes, so both places must use the same
        // functions.
        ins.bind(22, fileKindOf(n.mimeType, n.filename)).bind(23, extensionOf(n.filename));
        ins.run();
        // Has to be read right after the insert, because the membership and palette inserts below
        // would change the last row id.
        const int64_t seq = db.lastInsertRowId();
        setNameKey(lib, seq, n.filename);
        // The result is ignored here: whether or not a folder's auto-tags added anything, the new
        // asset is indexed at the end.
        for (const auto &folderId : n.folderIds)
            insertMemberships(lib, {seq}, folderId);
        writePalette(db, seq, n.palette);
        if (n.fingerprint)
            setAssetFingerprint(lib, id, n.fingerprint);
        // Comes after the memberships so that tags given by the folders are in place when the
        // search row is built.
        reindexAssets(lib, {seq});
    });
    return id;
}

// Tests visibility first, so a hidden asset and an unknown id both give an absent result.
std::optional<Asset> findAssetById(Library &lib, const std::string &id)
{
    if (!assetVisible(lib, id))
        return std::nullopt;
    return findAssetRecord(lib, id);
}

std::optional<Asset> findAssetRecord(Library &lib, const std::string &id)
{
    Sql q;
    q << "SELECT " << kAssetColumns << " FROM assets a WHERE a.id = ";
    q.bind(id);
    auto rows = queryAssets(lib, q, RowDetail::Full);
    if (rows.empty())
        return std::nullopt;
    // front() returns a reference, so without the move the whole record would be copied.
    return std::move(rows.front());
}

std::vector<Asset> findAssetsByHash(Library &lib, const std::string &fileHash, bool includeTrashed)
{
    Sql q;
    q << "SELECT " << kAssetColumns << " FROM assets a WHERE a.file_hash = ";
    q.bind(fileHash);
    if (!includeTrashed)
        q << " AND a.deleted_at IS NULL";
    // Assets imported at the same time are ordered by seq: with equal times, seq 12 comes before
    // seq 10. findAssetIdsByHash uses the same order, so both list the same content alike.
    q << " ORDER BY a.imported_at DESC, a.seq DESC";
    return queryAssets(lib, q, RowDetail::Full);
}

std::vector<std::string> findAssetIdsByHash(Library &lib, const std::string &fileHash, bool includeTrashed)
{
    auto q = lib.db().prepare(includeTrashed
                                  ? "SELECT id FROM assets WHERE file_hash = ? ORDER BY imported_at DESC, seq DESC"
                                  : "SELECT id FROM assets WHERE file_hash = ? AND deleted_at IS NULL "
                                    "ORDER BY imported_at DESC, seq DESC");
    q.bind(1, fileHash);
    std::vector<std::string> out;
    while (q.step())
        out.push_back(q.text(0));
    return out;
}

std::vector<ManagedFile> managedFiles(Library &lib)
{
    std::vector<ManagedFile> files;
    auto q = lib.db().prepare("SELECT id, file_path FROM assets WHERE is_managed = 1 AND file_path NOT LIKE 'quonta://%' ORDER BY seq");
    // The list is complete before it is returned, so a caller can change asset rows while going
    // through it.
    while (q.step())
        files.push_back({q.text(0), q.text(1)});
    return files;
}

bool assetExists(Library &lib, const std::string &id)
{
    return findAssetSeq(lib, id).has_value();
}

// Each present member gets its own UPDATE, all in one transaction, so a failure partway restores
// every column. The derived columns and the search row follow at the end, once the new facts are
// in.
void updateAssetFile(Library &lib, const std::string &id, const AssetFileUpdate &u)
{
    auto &db = lib.db();
    db.transaction([&] {
        const int64_t seq = requireAssetSeq(lib, id);
        auto setText = [&](const char *sql, const std::optional<std::string> &v) {
            if (v)
                db.prepare(sql).bind(1, *v).bind(2, seq).run();
        };
        setText("UPDATE assets SET filename = ? WHERE seq = ?", u.filename);
        setText("UPDATE assets SET file_path = ? WHERE seq = ?", u.filePath);
        setText("UPDATE assets SET mime_type = ? WHERE seq = ?", u.mimeType);
        setText("UPDATE assets SET file_hash = ? WHERE seq = ?", u.fileHash);
        // A present but empty time means now, through the fallback of storedTime; an absent one
        // leaves the column alone.
        if (u.modifiedAt)
            setText("UPDATE assets SET modified_at = ? WHERE seq = ?", storedTime(*u.modifiedAt, nowIso()));
        if (u.fileSize)
            db.prepare("UPDATE assets SET file_size = ? WHERE seq = ?").bind(1, *u.fileSize).bind(2, seq).run();
        if (u.isManaged)
            db.prepare("UPDATE assets SET is_managed = ? WHERE seq = ?").bind(1, *u.isManaged).bind(2, seq).run();
        if (u.isMissing)
            db.prepare("UPDATE assets SET is_missing = ? WHERE seq = ?").bind(1, *u.isMissing).bind(2, seq).run();
        if (u.isAnimated)
            db.prepare("UPDATE assets SET is_animated = ? WHERE seq = ?").bind(1, *u.isAnimated).bind(2, seq).run();
        // The outer optional says whether to touch the column, the inner one what to write: absent
        // changes nothing, present with an empty inner value stores NULL, and present with 800
        // stores 800.
        auto setInt = [&](const char *sql, const std::optional<std::optional<int32_t>> &v) {
            if (!v)
                return;
            auto st = db.prepare(sql);
            if (*v)
                st.bind(1, int64_t(**v));
            else
                st.bindNull(1);
            st.bind(2, seq).run();
        };
        setInt("UPDATE assets SET width = ? WHERE seq = ?", u.width);
        setInt("UPDATE assets SET height = ? WHERE seq = ?", u.height);
        if (u.duration)
            db.prepare("UPDATE assets SET duration = ? WHERE seq = ?").bind(1, *u.duration).bind(2, seq).run();
        if (u.filename || u.mimeType) {
            // Read back from the row because only one of the two may have been given: a rename
            // alone still needs the stored type. The row is known to exist, as requireAssetSeq
            // found it in this transaction.
            auto q = db.prepare("SELECT mime_type, filename FROM assets WHERE seq = ?");
            q.bind(1, seq);
            q.step();
            const std::string mime = q.text(0), name = q.text(1);
            // Ends the read before the same row is updated; the texts were copied into strings
            // above.
            q.reset();
            db.prepare("UPDATE assets SET kind = ?, extension = ? WHERE seq = ?")
                .bind(1, fileKindOf(mime, name))
                .bind(2, extensionOf(name))
                .bind(3, seq)
                .run();
            setNameKey(lib, seq, name);
        }
        reindexAssets(lib, {seq});
    });
}

// Writes only the thumbnail columns, so unlike updateAssetFile it needs no new kind, name key or
// search row. A present outer value with an empty inner one stores NULL.
void updateAssetThumbnail(Library &lib, const std::string &id, const AssetThumbnailUpdate &u)
{
    auto &db = lib.db();
    db.transaction([&] {
        const int64_t seq = requireAssetSeq(lib, id);
        if (u.thumbnailPath)
            db.prepare("UPDATE assets SET thumbnail_path = ? WHERE seq = ?").bind(1, *u.thumbnailPath).bind(2, seq).run();
        if (u.customThumbnailPath)
            db.prepare("UPDATE assets SET custom_thumbnail_path = ? WHERE seq = ?")
                .bind(1, *u.customThumbnailPath)
                .bind(2, seq)
                .run();
        if (u.thumbnailTimestamp)
            db.prepare("UPDATE assets SET thumbnail_timestamp = ? WHERE seq = ?")
                .bind(1, *u.thumbnailTimestamp)
                .bind(2, seq)
                .run();
    });
}

// An unknown id throws, while a known asset without colours gives an empty list.
std::vector<AssetPaletteColor> assetPalette(Library &lib, const std::string &id)
{
    const int64_t seq = requireAssetSeq(lib, id);
    auto q = lib.db().prepare("SELECT hex, percentage FROM asset_colors WHERE asset_seq = ? ORDER BY position");
    q.bind(1, seq);
    std::vector<AssetPaletteColor> out;
    while (q.step())
        out.push_back({q.text(0), float(q.real(1))});
    return out;
}

void setAssetPalette(Library &lib, const std::string &id, const std::vector<AssetPaletteColor> &palette)
{
    // The id is resolved inside the transaction and before writePalette starts, so an unknown id
    // fails with the old colours untouched.
    lib.db().transaction([&] { writePalette(lib.db(), requireAssetSeq(lib, id), palette); });
}

// Checks only and writes nothing: the folder must be unlocked and exist, and every asset must be
// visible. The seqs it returns, without repeats, are what enterFolder expects.
std::vector<int64_t> detail::assetsEnteringFolder(Library &lib, const std::vector<std::string> &assetIds,
                                                  const std::string &folderId)
{
    // Like an import into it: a locked folder takes assets only once its password opened it.
    const auto hidden = hiddenFolderIds(lib);
    if (std::find(hidden.begin(), hidden.end(), folderId) != hidden.end())
        throw Failure("The folder is locked: enter its password to add assets to it", EngineErrorCode::folderLocked);
    auto seqs = requireVisibleAssetSeqs(lib, assetIds);
    requireFolder(lib, folderId);
    return seqs;
}

// Does not repeat the checks of assetsEnteringFolder and opens no transaction for the steps
// together, so the caller should have done the first and hold the second.
void detail::enterFolder(Library &lib, const std::vector<int64_t> &seqs, const std::string &folderId)
{
    // The folder itself is searched through the memberships; only new tags change a search row.
    if (insertMemberships(lib, seqs, folderId))
        reindexAssets(lib, seqs);
}

std::vector<int64_t> detail::addMemberships(Library &lib, const std::vector<std::string> &assetIds, const std::string &folderId)
{
    auto seqs = assetsEnteringFolder(lib, assetIds, folderId);
    enterFolder(lib, seqs, folderId);
    return seqs;
}

void addAssetsToFolder(Library &lib, const std::vector<std::string> &assetIds, const std::string &folderId)
{
    lib.db().transaction([&] { addMemberships(lib, assetIds, folderId); });
}

namespace {
// Valid UTF-8 copied through; each other byte handed to `replace`.
template<class Replace> std::string mapInvalidBytes(const std::string &in, Replace replace)
{
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size();) {
        // A length of 0 means no valid sequence starts here. Then a single byte is replaced and
        // the search resumes at the next one, so text after a broken sequence is still recognised.
        if (const size_t n = utf8SequenceAt(in, i)) {
            out.append(in, i, n);
            i += n;
        } else {
            replace(out, static_cast<unsigned char>(in[i]));
            ++i;
        }
    }
    return out;
}
} // namespace

std::string pathToText(const fs::path &path)
{
    // ASCII bytes are valid UTF-8, so b is at least 0x80 here. Byte 0xE9 becomes U+F7E9, written
    // as EF 9F A9; pathFromText turns those three bytes back into E9.
    return mapInvalidBytes(path.native(), [](std::string &out, unsigned char b) {
        const unsigned cp = 0xF700 + b; // three bytes: EF 9C/9D/9E/9F xx
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    });
}

fs::path pathFromText(const std::string &text)
{
    std::error_code ec;
    // U+F780 to U+F7FF start with EF 9E or EF 9F in UTF-8. Text with neither pair holds no mark
    // and skips the disk lookup below.
    if (text.find("\xEF\x9E") == std::string::npos && text.find("\xEF\x9F") == std::string::npos)
        return fs::path(text);
    // symlink_status does not follow links, so a link whose target is gone still counts as an
    // existing name. An error counts as not existing, and the marks are then decoded.
    if (fs::exists(fs::symlink_status(fs::path(text), ec)))
        return fs::path(text);
    std::string bytes;
    bytes.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        // The length test keeps the two following bytes inside the text. EF 9F A9 decodes to
        // 0xF7E9, which lies in the range and gives back E9; another character starting with EF
        // falls outside it and is copied unchanged.
        if (b0 == 0xEF && i + 2 < text.size()) {
            const unsigned cp = ((b0 & 0x0F) << 12) | ((static_cast<unsigned char>(text[i + 1]) & 0x3F) << 6) |
                                (static_cast<unsigned char>(text[i + 2]) & 0x3F);
            if (cp >= 0xF780 && cp <= 0xF7FF) {
                bytes += char(cp - 0xF700);
                i += 3;
                continue;
            }
        }
        bytes += text[i++];
    }
    return fs::path(bytes);
}

// For showing only: the result does not tell which bytes were replaced, so it cannot be turned
// back into the file's path. pathToText is the form that can.
std::string displayName(const std::string &bytes)
{
    // A name that is not UTF-8 was most likely written in Latin-1, where every byte is a letter.
    return mapInvalidBytes(bytes, [](std::string &out, unsigned char b) {
        // Two bytes are enough for 0x80 to 0xFF. Byte 0xE9 gives C3 and A9, the UTF-8 form of é.
        out += char(0xC0 | (b >> 6));
        out += char(0x80 | (b & 0x3F));
    });
}

// The stored text is decoded first, so the result may hold bytes that are not UTF-8: use it to
// open the file, and pathToText to turn it into text again. A managed path that is already
// absolute is returned without joining.
std::string absoluteAssetPath(const Library &lib, const Asset &asset)
{
    const fs::path p = pathFromText(asset.filePath);
    if (asset.isManaged && p.is_relative())
        return (lib.folder() / p).lexically_normal().string();
    return p.string();
}

} // namespace qe
