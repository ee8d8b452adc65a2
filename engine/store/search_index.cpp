#include "store/search_index.h"

#include "core/failure.h"
#include "store/store_internal.h"

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <map>
#include <mutex>

namespace qe {

using namespace detail;

void rethrowSearchFailure(const std::exception &e)
{
    // SQLite's own words for a query it cannot run ("Expression tree is too large",
    // "unterminated string", ...) mean nothing to the person searching.
    static const char *const kSqliteTexts[] = {"fts5", "Expression tree is too large", "unterminated string",
                                               "malformed MATCH", "parser stack overflow", "too many SQL variables",
                                               "pattern too complex", "string or blob too big", "too many terms"};
    const std::string what = e.what();
    for (const char *text : kSqliteTexts)
        if (what.find(text) != std::string::npos)
            throw Failure("The search text could not be used; try fewer or shorter words");
    throw;
}

namespace {
// One row of index text per asset, in column order: the texts of asset `a`.
constexpr const char *kIndexTexts = R"SQL(
  coalesce(a.title, ''),
  coalesce(a.description, ''),
  CASE WHEN a.links IS NULL THEN ''
       WHEN json_valid(a.links) AND json_type(a.links) = 'array' THEN coalesce((
         SELECT group_concat(CASE j.type WHEN 'object' THEN
             coalesce(json_extract(j.value, '$.label'), '') || ' ' || coalesce(json_extract(j.value, '$.url'), '') ||
             ' ' || coalesce(json_extract(j.value, '$.download_url'), '')
           ELSE coalesce(j.atom, '') END, ' ')
         FROM json_each(a.links) j), '')
       ELSE a.links END,
  trim(coalesce(a.ai_prompt, '') || ' ' || coalesce(a.negative_prompt, '')),
  '',
  coalesce((SELECT group_concat(g.name, ' ') FROM tag_groups g
            WHERE g.id IN (SELECT ta.group_key FROM tag_assets ta WHERE ta.asset_seq = a.seq)
               OR g.id IN (SELECT m.group_id FROM tag_assets ta JOIN tag_group_members m ON m.tag_id = ta.tag_id
                           WHERE ta.asset_seq = a.seq)), ''),
  coalesce((SELECT group_concat(emoji, ' ') FROM asset_reactions WHERE asset_seq = a.seq), ''),
  coalesce(CAST(a.rating AS TEXT), ''),
  CASE WHEN a.width IS NOT NULL AND a.height IS NOT NULL THEN a.width || 'x' || a.height ELSE '' END,
  CAST(a.file_size AS TEXT),
  a.imported_at || ' ' || a.modified_at,
  coalesce(CAST(a.duration AS TEXT), ''),
  '',
  coalesce((SELECT group_concat(t.name, ' ') FROM tag_assets ta JOIN tags t ON t.id = ta.tag_id
            WHERE ta.asset_seq = a.seq), ''),
  coalesce((SELECT group_concat(al.alias, ' ') FROM tag_assets ta JOIN tag_aliases al ON al.tag_id = ta.tag_id
            WHERE ta.asset_seq = a.seq), ''),
  '',
  trim(coalesce(a.notes, '') || ' ' || coalesce(a.description, '')),
  coalesce((SELECT group_concat(t.description, ' ') FROM tag_assets ta JOIN tags t ON t.id = ta.tag_id
            WHERE ta.asset_seq = a.seq AND t.description IS NOT NULL), ''),
  a.mime_type || ' ' || a.kind
)SQL";
// Made on first use: writes may run from other units' static initialisers.
const char *indexSelect()
{
    static const std::string sql = std::string("SELECT a.seq, ") + kIndexTexts + " FROM assets a";
    return sql.c_str();
}

// File names are indexed on their own (`asset_search_names`), so a rename rewrites a short row,
// and folders' names and descriptions once per folder (`asset_search_folders`, met through
// folder_assets), so a move rewrites none; the main index keeps empty columns in their place
// (written by older engines; never read).
constexpr const char *kNameInsert = "INSERT INTO asset_search_names (rowid, filename) SELECT a.seq, a.filename FROM assets a";

constexpr const char *kFolderInsert = "INSERT INTO asset_search_folders (folder_id, folders, folder_descriptions) "
                                      "SELECT id, name, coalesce(description, '') FROM folders";

#define QE_INDEX_COLUMNS                                                                                            \
    "title, description, url, prompts, folder_descriptions, groups, reactions, rating, dimensions, file_size, "     \
    "dates, duration, filename, tags, aliases, folders, notes, tag_descriptions, metadata"
constexpr const char *kIndexInsert = "INSERT INTO asset_search (rowid, " QE_INDEX_COLUMNS ") ";

// An indexed asset's row given again in place. FTS5 writes out what it holds at the start of
// every statement that may write several rows (INSERT ... SELECT) and at every savepoint's end:
// a deletion followed by an insertion made two segments per edit, and the merges that follow.
// One UPDATE keeps the row's old and new words in one segment, written once at the commit.
const char *indexUpdate()
{
    static const std::string sql = std::string("UPDATE asset_search SET (" QE_INDEX_COLUMNS ") = (SELECT ") +
                                   kIndexTexts + " FROM assets a WHERE a.seq = ?1) WHERE rowid = ?1";
    return sql.c_str();
}
// Only a name that changed is written again (an edit of a title or a tag leaves it).
constexpr const char *kNameUpdate =
    "UPDATE asset_search_names SET filename = (SELECT filename FROM assets WHERE seq = ?1) "
    "WHERE rowid = ?1 AND filename IS NOT (SELECT filename FROM assets WHERE seq = ?1)";

size_t utf8Length(const std::string &s)
{
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

std::vector<std::string> words(const std::string &query)
{
    std::vector<std::string> out;
    std::string cur;
    for (char c : query) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!cur.empty())
                out.push_back(std::move(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty())
        out.push_back(std::move(cur));
    return out;
}

std::string likePattern(const std::string &word)
{
    std::string out = "%";
    for (char c : word) {
        if (c == '%' || c == '_' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "%";
}
} // namespace

const std::vector<const char *> &searchScopeColumns()
{
    static const std::vector<const char *> columns = {
        "title",    "description", "url",      "prompts",  "folder_descriptions", "groups", "reactions",
        "rating",   "dimensions",  "file_size", "dates",   "duration",            "filename", "tags",
        "aliases",  "folders",     "notes",    "tag_descriptions", "metadata"};
    return columns;
}

std::vector<const char *> resolveSearchScopes(const std::optional<std::vector<std::string>> &scopes)
{
    const auto &all = searchScopeColumns();
    if (!scopes || scopes->empty())
        return all;
    std::vector<const char *> out;
    for (const auto &s : *scopes) {
        if (s == "none")
            continue;
        const char *match = nullptr;
        for (const char *c : all)
            if (s == c)
                match = c;
        if (!match)
            throw Failure("Unknown search scope: " + s);
        if (std::find(out.begin(), out.end(), match) == out.end())
            out.push_back(match);
    }
    return out;
}

namespace {
constexpr const char *kRowTable = "asset_search";
constexpr const char *kNameTable = "asset_search_names";
constexpr const char *kNameColumn = "filename";
constexpr const char *kFolderTable = "asset_search_folders";

bool isFolderColumn(std::string_view column)
{
    return column == "folders" || column == "folder_descriptions";
}

// " AND <table> MATCH ... AND (... LIKE ...)": every word in one of `columns` of that index.
// Words of three characters or more go through the trigram index as quoted phrases; shorter
// ones are matched with LIKE over the same columns.
void appendWordsCondition(Sql &where, const char *table, const std::vector<const char *> &columns, const std::vector<std::string> &terms)
{
    std::string match;
    std::vector<std::string> shortWords;
    for (const auto &t : terms) {
        if (utf8Length(t) < 3) {
            shortWords.push_back(t);
            continue;
        }
        std::string phrase = "\"";
        for (char c : t) {
            if (c == '"')
                phrase += '"';
            phrase += c;
        }
        phrase += '"';
        if (!match.empty())
            match += " AND ";
        match += "{";
        for (size_t i = 0; i < columns.size(); ++i) {
            if (i)
                match += ' ';
            match += columns[i];
        }
        match += "} : " + phrase;
    }
    if (!match.empty()) {
        where << " AND " << table << " MATCH ";
        where.bind(match);
    }
    for (const auto &w : shortWords) {
        where << " AND (0";
        for (const char *c : columns) {
            where << " OR " << table << "." << c << " LIKE ";
            where.bind(likePattern(w)) << " ESCAPE '\\'";
        }
        where << ")";
    }
}

// "folder_assets WHERE folder_id IN (...)": the memberships of the folders holding `word` in
// one of `columns`.
void appendFolderHits(Sql &where, const std::vector<const char *> &columns, const std::string &word)
{
    where << "folder_assets WHERE folder_id IN (SELECT folder_id FROM " << kFolderTable << " WHERE 1";
    appendWordsCondition(where, kFolderTable, columns, {word});
    where << ")";
}

} // namespace

void appendSearchCondition(Sql &where, const std::string &query, const std::vector<const char *> &columns,
                           SearchProbe probe)
{
    // Every word costs a pass over the index, and a long text one lookup per three characters:
    // a pasted page of text would hold the library for seconds.
    if (utf8Length(query) > kMaxSearchCharacters)
        throw Failure("The search text is too long (at most " + std::to_string(kMaxSearchCharacters) + " characters)");
    const auto terms = words(query);
    if (terms.size() > kMaxSearchWords)
        throw Failure("The search text has too many words (at most " + std::to_string(kMaxSearchWords) + ")");
    if (terms.empty())
        return;
    if (columns.empty()) {
        where << " AND 0";
        return;
    }
    // File names and folders have indexes of their own (a rename or a move rewrites none of the
    // main index's rows): the words go to the main index's columns, to the names', to the
    // folders' or to any of them word by word.
    std::vector<const char *> rowColumns, folderColumns;
    bool names = false;
    for (const char *c : columns) {
        if (std::string_view(c) == kNameColumn)
            names = true;
        else if (isFolderColumn(c))
            folderColumns.push_back(c);
        else
            rowColumns.push_back(c);
    }
    const char *in = probe == SearchProbe::alongOrder ? " AND +a.seq IN" : " AND a.seq IN";
    if (folderColumns.empty() && (!names || rowColumns.empty())) {
        const char *table = names ? kNameTable : kRowTable;
        where << in << " (SELECT rowid FROM " << table << " WHERE 1";
        appendWordsCondition(where, table, names ? std::vector<const char *>{kNameColumn} : rowColumns, terms);
        where << ")";
        return;
    }
    // Every word in the main row, as one query of that index; or, for the assets whose name or
    // one of whose folders holds one of the words, each word in the name, in one of the folders
    // (each word may sit in a different one) or in the main row.
    where << in << " (";
    if (!rowColumns.empty()) {
        where << "SELECT rowid FROM " << kRowTable << " WHERE 1";
        appendWordsCondition(where, kRowTable, rowColumns, terms);
        where << " UNION ALL ";
    }
    where << "SELECT c.r FROM (";
    bool first = true;
    for (const auto &t : terms) {
        if (names) {
            where << (first ? "" : " UNION ") << "SELECT rowid AS r FROM " << kNameTable << " WHERE 1";
            appendWordsCondition(where, kNameTable, {kNameColumn}, {t});
            first = false;
        }
        if (!folderColumns.empty()) {
            where << (first ? "" : " UNION ") << "SELECT asset_seq AS r FROM ";
            appendFolderHits(where, folderColumns, t);
            first = false;
        }
    }
    where << ") c WHERE 1";
    // One word: every candidate holds it.
    if (terms.size() > 1)
        for (const auto &t : terms) {
            // The folders' hits are gathered once per statement; the rows' are looked up by key.
            where << " AND (0";
            if (!folderColumns.empty()) {
                where << " OR c.r IN (SELECT asset_seq FROM ";
                appendFolderHits(where, folderColumns, t);
                where << ")";
            }
            if (names) {
                where << " OR EXISTS (SELECT 1 FROM " << kNameTable << " WHERE " << kNameTable << ".rowid = c.r";
                appendWordsCondition(where, kNameTable, {kNameColumn}, {t});
                where << ")";
            }
            if (!rowColumns.empty()) {
                where << " OR EXISTS (SELECT 1 FROM " << kRowTable << " WHERE " << kRowTable << ".rowid = c.r";
                appendWordsCondition(where, kRowTable, rowColumns, {t});
                where << ")";
            }
            where << ")";
        }
    where << ")";
}

namespace {
// The number of rows in the index, kept in the same transaction as every write to it, so the
// check at start compares two kept numbers instead of counting the index. Absent in a library
// indexed before it was kept: the first check counts once and keeps it.
constexpr const char *kIndexedRowsKey = "search_index_rows";

void addIndexedRows(Database &db, int64_t n)
{
    if (n == 0)
        return;
    db.prepare("UPDATE meta SET value = CAST(value AS INTEGER) + ? WHERE key = ?").bind(1, n).bind(2, kIndexedRowsKey).run();
}

void setIndexedRows(Database &db, const char *countSql)
{
    Sql q("INSERT OR REPLACE INTO meta (key, value) SELECT ");
    q.bind(std::string(kIndexedRowsKey)) << ", (" << countSql << ")";
    q.prepare(db).run();
}
} // namespace

namespace {
// A full-text index takes its rows in ascending keys: a key below the last one written flushes
// what it holds as a segment of its own, so a selection in any other order (by id, by the
// user's clicks) would write one small segment per step down, and merge them all after.
std::vector<int64_t> ascending(std::vector<int64_t> seqs)
{
    std::sort(seqs.begin(), seqs.end());
    return seqs;
}
} // namespace

namespace detail {

void dropFromIndex(Library &lib, const std::vector<int64_t> &unordered)
{
    if (unordered.empty())
        return;
    const std::vector<int64_t> seqs = ascending(unordered);
    // One row at a time: the index looks rows up by an equal rowid, but not by a list of them.
    auto del = lib.db().prepare("DELETE FROM asset_search WHERE rowid = ?");
    auto delName = lib.db().prepare("DELETE FROM asset_search_names WHERE rowid = ?");
    int64_t dropped = 0;
    for (const int64_t seq : seqs) {
        del.bind(1, seq);
        del.run();
        dropped += lib.db().changes();
        delName.bind(1, seq);
        delName.run();
    }
    addIndexedRows(lib.db(), -dropped);
}

void reindexAssets(Library &lib, const std::vector<int64_t> &unordered)
{
    if (unordered.empty())
        return;
    const std::vector<int64_t> seqs = ascending(unordered);
    // A few rows (an edit) are given again in place; many (a bulk edit, an import) are dropped
    // and inserted by one statement, which costs less per row.
    constexpr size_t kMostInPlace = 16;
    if (seqs.size() <= kMostInPlace) {
        lib.db().transaction([&] {
            auto &db = lib.db();
            std::vector<int64_t> missing;
            auto update = db.prepare(indexUpdate());
            for (const int64_t seq : seqs) {
                update.bind(1, seq);
                update.run();
                if (db.changes() == 0)
                    missing.push_back(seq);
            }
            auto names = db.prepare(kNameUpdate);
            for (const int64_t seq : seqs) {
                names.bind(1, seq);
                names.run();
            }
            if (missing.empty())
                return;
            // Assets the index does not hold yet (a new one, or one an interrupted rebuild left out).
            const std::string list = jsonIntList(missing);
            Sql rows(kIndexInsert);
            rows << indexSelect() << " WHERE a.seq IN (SELECT value FROM json_each(";
            rows.bind(list) << "))";
            rows.prepare(db).run();
            addIndexedRows(db, db.changes());
            Sql missingNames(kNameInsert);
            missingNames << " WHERE a.seq IN (SELECT value FROM json_each(";
            missingNames.bind(list) << ")) AND NOT EXISTS (SELECT 1 FROM asset_search_names s WHERE s.rowid = a.seq)";
            missingNames.prepare(db).run();
        });
        return;
    }
    lib.db().transaction([&] {
        dropFromIndex(lib, seqs);
        Sql q(kIndexInsert);
        q << indexSelect() << " WHERE a.seq IN (SELECT value FROM json_each(";
        const std::string list = jsonIntList(seqs);
        q.bind(list) << "))";
        q.prepare(lib.db()).run();
        addIndexedRows(lib.db(), lib.db().changes());
        Sql names(kNameInsert);
        names << " WHERE a.seq IN (SELECT value FROM json_each(";
        names.bind(list) << "))";
        names.prepare(lib.db()).run();
    });
}

} // namespace detail

void reindexFileNames(Library &lib, const std::vector<std::pair<int64_t, std::string>> &unordered)
{
    std::vector<std::pair<int64_t, std::string>> names = unordered;
    std::sort(names.begin(), names.end());
    auto up = lib.db().prepare("UPDATE asset_search_names SET filename = ? WHERE rowid = ?");
    auto add = lib.db().prepare("INSERT INTO asset_search_names (rowid, filename) VALUES (?, ?)");
    for (const auto &[seq, name] : names) {
        up.bind(1, name).bind(2, seq).run();
        if (lib.db().changes() == 0)
            add.bind(1, seq).bind(2, name).run();
    }
}

namespace detail {

void reindexAssetsWhere(Library &lib, const Sql &seqQuery)
{
    std::vector<int64_t> seqs;
    auto st = seqQuery.prepare(lib.db());
    while (st.step())
        seqs.push_back(st.int64(0));
    reindexAssets(lib, seqs);
}

} // namespace detail

namespace {

// Rebuilds of one library, numbered in the order they start. A caller needs a rebuild that
// starts after it arrived; callers that arrive while one runs share the next, so a burst of
// Refresh clicks costs at most two rebuilds and they never run side by side.
struct RebuildGate {
    std::mutex mutex;
    std::condition_variable settled;
    uint64_t started = 0;
    uint64_t finished = 0;
    bool running = false;
    std::map<uint64_t, std::exception_ptr> failures; // of recent runs, by number
};

RebuildGate &rebuildGate(const std::string &libraryId)
{
    static std::mutex gatesMutex;
    static std::map<std::string, std::unique_ptr<RebuildGate>> gates;
    std::lock_guard lock(gatesMutex);
    auto &gate = gates[libraryId];
    if (!gate)
        gate = std::make_unique<RebuildGate>();
    return *gate;
}

void rebuildSearchIndexNow(Library &lib)
{
    rebuildSearchIndexIn(lib.db());
}

} // namespace

void rebuildSearchIndexIn(Database &db)
{
    db.transaction([&] {
        db.exec("DELETE FROM asset_search");
        db.exec("DELETE FROM asset_search_names");
        db.exec("DELETE FROM asset_search_folders");
        Sql all(kIndexInsert);
        all << indexSelect();
        all.prepare(db).run();
        db.exec(kNameInsert);
        db.exec(kFolderInsert);
        setIndexedRows(db, "SELECT count(*) FROM assets");
    });
    db.exec("INSERT INTO asset_search (asset_search) VALUES ('optimize')");
    db.exec("INSERT INTO asset_search_names (asset_search_names) VALUES ('optimize')");
    db.exec("INSERT INTO asset_search_folders (asset_search_folders) VALUES ('optimize')");
}

void rebuildSearchIndex(Library &lib)
{
    RebuildGate &gate = rebuildGate(lib.id());
    std::unique_lock lock(gate.mutex);
    const uint64_t need = gate.started + 1;
    while (gate.finished < need) {
        if (gate.running) {
            gate.settled.wait(lock);
            continue;
        }
        gate.running = true;
        const uint64_t run = ++gate.started;
        lock.unlock();
        std::exception_ptr failure;
        try {
            rebuildSearchIndexNow(lib);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        gate.running = false;
        gate.finished = run;
        if (failure)
            gate.failures[run] = failure;
        // The failures of the last eight runs are kept for their waiters.
        while (!gate.failures.empty() && gate.failures.begin()->first + 8 < run)
            gate.failures.erase(gate.failures.begin());
        gate.settled.notify_all();
    }
    if (const auto it = gate.failures.find(need); it != gate.failures.end())
        std::rethrow_exception(it->second);
}

namespace {
// The asset total from the counters and the index's kept row count (nullopt: not kept yet).
std::pair<int64_t, std::optional<int64_t>> indexedRows(Library &lib)
{
    auto q = lib.db().prepare("SELECT (SELECT coalesce(sum(n), 0) FROM asset_counters WHERE name IN ('live', 'trash', 'hidden')), "
                              "(SELECT CAST(value AS INTEGER) FROM meta WHERE key = ?)");
    q.bind(1, kIndexedRowsKey);
    q.step();
    return {q.int64(0), q.isNull(1) ? std::nullopt : std::optional<int64_t>(q.int64(1))};
}
} // namespace

bool searchIndexComplete(Library &lib)
{
    // On a read connection, outside any write lock.
    ReadScope read(lib.db());
    const auto [assets, kept] = indexedRows(lib);
    if (kept)
        return *kept == assets;
    // Not kept yet: the index's own per-row size table is far smaller than its text.
    auto q = lib.db().prepare("SELECT count(*) FROM asset_search_docsize");
    q.step();
    return q.int64(0) == assets;
}

void ensureSearchIndex(Library &lib)
{
    if (searchIndexComplete(lib) && indexedRows(lib).second)
        return;
    lib.db().transaction([&] {
        auto q = lib.db().prepare("SELECT (SELECT count(*) FROM assets), (SELECT count(*) FROM asset_search_docsize), "
                                  "(SELECT count(*) FROM asset_search_names_docsize)");
        q.step();
        const bool complete = q.int64(0) == q.int64(1);
        const bool namesComplete = q.int64(0) == q.int64(2);
        q.reset();
        if (!complete) {
            lib.db().exec("DELETE FROM asset_search WHERE rowid NOT IN (SELECT seq FROM assets)");
            Sql missing(kIndexInsert);
            missing << indexSelect() << " WHERE a.seq NOT IN (SELECT rowid FROM asset_search)";
            missing.prepare(lib.db()).run();
        }
        if (!namesComplete) {
            lib.db().exec("DELETE FROM asset_search_names WHERE rowid NOT IN (SELECT seq FROM assets)");
            Sql missing(kNameInsert);
            missing << " WHERE a.seq NOT IN (SELECT rowid FROM asset_search_names)";
            missing.prepare(lib.db()).run();
        }
        // From here the index holds one row per asset, and the count is kept.
        setIndexedRows(lib.db(), "SELECT count(*) FROM assets");
    });
}

} // namespace qe
