// The grid's queries right after each kind of write a user makes, through the engine's call
// surface, each beside the best hand-written query for the same rows on a second, read-only
// connection with the engine's pragmas. The library is the builder's realistic one (untagged
// assets, palettes, scattered modified times, referenced assets).
//
// For each write (a title edit, a rating change, a folder move, a tag change, a trash) and each
// query (grid pages at 50 % and 99 %, rating at least 3 at 50 %, every folder but one at 50 %,
// untagged at 50 %, tags any of two at 50 %, folders any of two with one excluded at 50 %, a month
// of modified times at 50 %, one colour's first page, the search "har"'s first page), the min and median of the first call
// after its own write, each alternated with a bare call. The bare side runs the keyset query
// from the page's first key (known beforehand, as a remembered anchor is) and the page's tag
// names; it counts only a search's hits (no counter keeps those), so the other ratios also show
// what the engine's totals cost. After each kind of write the engine's page and total are checked
// against the bare query's rows at that offset; a difference ends the run.
//
// Then what a write itself costs now that it says what it changed: each kind of edit through the
// engine (its change set built, journalled and posted) against the bare statement doing the same
// edit on a connection of its own, a 500-asset folder move against the one bare UPDATE, and how
// long another engine on the same file takes to read the set back from the journal.
//
//   bench_after_write [asset count]     (QUONTA_BENCH_LIBRARY / QUONTA_BENCH_KEEP as bench_library_store;
//                                        QUONTA_BENCH_BUILD_ONLY: build and keep the library, time nothing;
//                                        QUONTA_BENCH_ONLY=text: only the queries whose label holds it)
#include "abi/runtime.h"
#include "core/app_state.h"
#include "core/util.h"
#include "engine_codec.h"
#include "bench_library.h"
#include "store/asset_store.h"
#include "store/change_journal.h"
#include "store/filter_query.h"
#include "store/folder_store.h"
#include "store/tag_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace qe;
namespace fs = std::filesystem;

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double least(const std::vector<double> &v)
{
    return *std::min_element(v.begin(), v.end());
}

AssetGridPage gridPage(const AssetFilter &filter, uint32_t offset)
{
    const auto reply = callEngine(104, filter, offset, uint32_t(300));
    Reader reader(reply.data() + 1, reply.size() - 1);
    return Coder<AssetGridPage>::read(reader);
}

// The second connection: read only, with the engine's page cache and memory map.
class Bare {
public:
    explicit Bare(const fs::path &file)
    {
        if (sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "cannot open %s\n", file.c_str());
            std::exit(1);
        }
        sqlite3_exec(m_db, "PRAGMA cache_size=-65536; PRAGMA mmap_size=268435456; PRAGMA temp_store=MEMORY", nullptr,
                     nullptr, nullptr);
    }
    ~Bare() { sqlite3_close(m_db); }

    // Runs `sql` with text binds, reading every column of every row; returns the first
    // column of each row (the asset keys).
    std::vector<int64_t> rows(const std::string &sql, const std::vector<std::string> &binds, int64_t lastInt = -1)
    {
        sqlite3_stmt *st = prepare(sql, binds);
        if (lastInt >= 0)
            sqlite3_bind_int64(st, int(binds.size() + 1), lastInt);
        std::vector<int64_t> out;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                (void)sqlite3_column_text(st, c);
            out.push_back(sqlite3_column_int64(st, 0));
        }
        sqlite3_finalize(st);
        return out;
    }

    // The ids of the rows `sql` lists, in order.
    std::vector<std::string> ids(const std::string &sql, const std::vector<std::string> &binds)
    {
        sqlite3_stmt *st = prepare(sql, binds);
        std::vector<std::string> out;
        while (sqlite3_step(st) == SQLITE_ROW)
            out.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return out;
    }

    // The stored order key (import time, seq) of an asset.
    std::pair<std::string, int64_t> keyOf(const std::string &id)
    {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(m_db, "SELECT imported_at, seq FROM assets WHERE id = ?", -1, &st, nullptr);
        sqlite3_bind_text(st, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        std::pair<std::string, int64_t> out;
        if (sqlite3_step(st) == SQLITE_ROW)
            out = {reinterpret_cast<const char *>(sqlite3_column_text(st, 0)), sqlite3_column_int64(st, 1)};
        sqlite3_finalize(st);
        return out;
    }

    // A page and its tag names, as the engine reads them for a page.
    void page(const std::string &sql, const std::vector<std::string> &binds, int64_t seq)
    {
        const auto seqs = rows(sql, binds, seq);
        rows("SELECT ta.asset_seq, t.name FROM tag_assets ta JOIN tags t ON t.id = ta.tag_id "
             "WHERE ta.asset_seq IN (SELECT value FROM json_each(?)) "
             "ORDER BY ta.asset_seq, ta.added_at, t.name COLLATE NOCASE, t.id",
             {jsonIntList(seqs)});
    }

private:
    // `sql` with text binds; a statement that does not prepare ends the run.
    sqlite3_stmt *prepare(const std::string &sql, const std::vector<std::string> &binds)
    {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "bare query failed: %s\n%s\n", sqlite3_errmsg(m_db), sql.c_str());
            std::exit(1);
        }
        for (size_t i = 0; i < binds.size(); ++i)
            sqlite3_bind_text(st, int(i + 1), binds[i].c_str(), -1, SQLITE_TRANSIENT);
        return st;
    }

    sqlite3 *m_db = nullptr;
};

constexpr const char *kColumns =
    "a.seq, a.id, a.filename, a.file_path, a.file_size, a.mime_type, a.file_hash, a.imported_at, a.modified_at, "
    "a.description, a.reaction, a.rating, a.thumbnail_path, a.width, a.height, a.duration, a.is_animated, a.is_managed, "
    "a.is_missing, a.title, a.notes, a.ai_prompt, a.negative_prompt, a.links, a.thumbnail_timestamp, "
    "a.custom_thumbnail_path, a.deleted_at";

struct Query {
    std::string label;
    AssetFilter filter;
    double depth;           // share of the result the page starts at
    std::string bareRows;   // from "FROM" (or a whole statement): the page's rows, keyset from (?, ?) after its texts
    std::vector<std::string> texts;
    std::optional<std::string> search;
    std::string wholeRows; // from "FROM": all the rows, for the check; empty: bareRows less its keyset
};

// The members of any of two ids of `table` (in `column`, bound first) from the key bound after
// the query's texts, as a whole statement: each id's walk of its membership index with the
// assets' rows, the second leaving out the first's members, merged, less `except` (a condition
// on m.asset_seq).
std::string mergedMembers(const std::string &table, const std::string &column, int keyAt, const std::string &except)
{
    const std::string key = "(?" + std::to_string(keyAt) + ", ?" + std::to_string(keyAt + 1) + ")";
    const auto walk = [&](int id) {
        return std::string("SELECT ") + kColumns + ", m.asset_imported_at AS k, m.asset_seq AS s FROM " + table +
               " m CROSS JOIN assets a ON a.seq = m.asset_seq WHERE m." + column + " = ?" + std::to_string(id) +
               " AND m.live = 1 AND (m.asset_imported_at, m.asset_seq) <= " + key + except;
    };
    return walk(1) + " UNION ALL " + walk(2) + " AND NOT EXISTS (SELECT 1 FROM " + table +
           " x WHERE x.asset_seq = m.asset_seq AND x." + column + " = ?1) ORDER BY k DESC, s DESC LIMIT 300";
}

// A writable connection of its own for the bare statements.
class BareWriter {
public:
    explicit BareWriter(const fs::path &file)
    {
        sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(m_db, 5000);
        sqlite3_exec(m_db, "PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON", nullptr, nullptr, nullptr);
    }
    ~BareWriter() { sqlite3_close(m_db); }
    void run(const std::string &sql, const std::vector<std::string> &binds)
    {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "bare write failed: %s\n%s\n", sqlite3_errmsg(m_db), sql.c_str());
            std::exit(1);
        }
        for (size_t i = 0; i < binds.size(); ++i)
            sqlite3_bind_text(st, int(i + 1), binds[i].c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW) {
        }
        sqlite3_finalize(st);
    }

private:
    sqlite3 *m_db = nullptr;
};


void changeSetCosts(Library &l, const std::vector<std::string> &ids, const std::string &folder,
                    const std::string &otherFolder, const std::string &tag)
{
    const fs::path file = l.folder() / Library::kDatabaseFile;
    BareWriter bare(file);
    const int runs = 9;
    int round = 0;
    struct Edit {
        const char *label;
        std::function<void()> engine;
        std::function<void()> bare;
    };
    const std::string a = ids.at(10), b = ids.at(11);
    const std::vector<Edit> edits = {
        {"title", [&] { callEngine(268, a, std::optional<std::string>("t" + std::to_string(++round))); },
         [&] { bare.run("UPDATE assets SET title = ? WHERE id = ?", {"b" + std::to_string(++round), a}); }},
        {"rating", [&] { callEngine(266, a, std::optional<uint8_t>(uint8_t(1 + ++round % 5))); },
         [&] { bare.run("UPDATE assets SET rating = ? WHERE id = ?", {std::to_string(1 + ++round % 5), a}); }},
        {"tag add/remove", [&] {
             if (++round % 2)
                 callEngine(8, std::vector<std::string>{b}, tag, std::string("General"));
             else
                 callEngine(221, std::vector<std::string>{b}, tag);
         },
         [&] {
             if (++round % 2)
                 bare.run("INSERT OR IGNORE INTO tag_assets (tag_id, asset_seq, group_key, added_at) "
                          "SELECT ?, seq, 'General', '2026-01-01T00:00:00.000Z' FROM assets WHERE id = ?", {tag, b});
             else
                 bare.run("DELETE FROM tag_assets WHERE tag_id = ? AND asset_seq = (SELECT seq FROM assets WHERE id = ?)", {tag, b});
         }},
        {"trash/restore", [&] { callEngine(++round % 2 ? 190 : 228, std::vector<std::string>{a}); },
         [&] {
             bare.run(++round % 2 ? "UPDATE assets SET deleted_at = '2026-01-01T00:00:00.000Z' WHERE id = ?"
                                  : "UPDATE assets SET deleted_at = NULL WHERE id = ?",
                      {a});
         }},
    };
    std::printf("\n%-34s %10s %10s %8s\n", "write (change set posted)", "engine ms", "bare ms", "ratio");
    for (const auto &e : edits) {
        std::vector<double> engineRuns, bareRuns;
        for (int i = 0; i < runs; ++i) {
            auto start = Clock::now();
            e.engine();
            engineRuns.push_back(millis(Clock::now() - start));
            start = Clock::now();
            e.bare();
            bareRuns.push_back(millis(Clock::now() - start));
        }
        std::printf("%-34s %10.3f %10.3f %8.2f   min %.3f / %.3f\n", e.label, median(engineRuns), median(bareRuns),
                    median(engineRuns) / median(bareRuns), least(engineRuns), least(bareRuns));
    }

    // 500 assets from one folder to another: one engine call, one transaction, one set.
    std::vector<std::string> moved;
    for (const uint32_t offset : {2000u, 2300u})
        for (const auto &asset : gridPage(AssetFilter{AssetFilter_All{}}, offset).assets)
            if (moved.size() < 500)
                moved.push_back(asset.id);
    callEngine(5, moved, folder);
    // The same bare UPDATE once more through another engine's write transaction, which notes
    // the rows, builds the set, journals it and posts it: what saying what changed costs.
    auto other = Library::open(l.folder());
    std::string list = "[";
    for (const auto &id : moved)
        list += (list.size() > 1 ? ",\"" : "\"") + id + "\"";
    list += "]";
    std::vector<double> engineRuns, bareRuns, notedRuns;
    bool there = false;
    for (int i = 0; i < 5; ++i) {
        auto start = Clock::now();
        callEngine(294, moved, std::optional<std::string>(there ? otherFolder : folder), there ? folder : otherFolder);
        engineRuns.push_back(millis(Clock::now() - start));
        there = !there;
        start = Clock::now();
        bare.run("UPDATE folder_assets SET folder_id = ? WHERE folder_id = ? AND asset_seq IN "
                 "(SELECT seq FROM assets WHERE id IN (SELECT value FROM json_each(?)))",
                 {there ? folder : otherFolder, there ? otherFolder : folder, list});
        bareRuns.push_back(millis(Clock::now() - start));
        there = !there;
        start = Clock::now();
        other->db().transaction([&] {
            other->db()
                .prepare("UPDATE folder_assets SET folder_id = ? WHERE folder_id = ? AND asset_seq IN "
                         "(SELECT seq FROM assets WHERE id IN (SELECT value FROM json_each(?)))")
                .bind(1, there ? folder : otherFolder)
                .bind(2, there ? otherFolder : folder)
                .bind(3, list)
                .run();
        });
        notedRuns.push_back(millis(Clock::now() - start));
        there = !there;
    }
    std::printf("%-34s %10.3f %10.3f %8.2f   min %.3f / %.3f\n", "move 500 assets between folders", median(engineRuns),
                median(bareRuns), median(engineRuns) / median(bareRuns), least(engineRuns), least(bareRuns));
    std::printf("%-34s %10.3f %10.3f %8.2f\n", "  the bare UPDATE with its set", median(notedRuns), median(bareRuns),
                median(notedRuns) / median(bareRuns));

    // Another engine on the file writes; this one reads the set back from the journal.
    std::vector<double> catchUps;
    for (int i = 0; i < runs; ++i) {
        {
            // This engine's timer cannot look while its writer is held: the read below is timed whole.
            std::lock_guard held(l.db().writeMutex());
            other->db().transaction([&] {
                other->db().prepare("UPDATE assets SET title = ? WHERE id = ?").bind(1, "o" + std::to_string(i)).bind(2, b).run();
            });
        }
        const auto start = Clock::now();
        l.changes().catchUp();
        catchUps.push_back(millis(Clock::now() - start));
    }
    std::printf("%-34s %10.3f ms (+ at most %d ms until the timer looks)\n", "another process's set read back",
                median(catchUps), ChangeJournal::kPollMs);
}

} // namespace

int main(int argc, char **argv)
{
    const int count = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 100000;
    BenchLibrary bench(count, BuildOptions{.realistic = true});
    Library &l = bench.lib();
    if (std::getenv("QUONTA_BENCH_BUILD_ONLY")) {
        setenv("QUONTA_BENCH_KEEP", "1", 1);
        return 0;
    }
    {
        // The start's checks: the search index, and referenced files (the first run after a
        // build writes every missing flag, a later one finds nothing changed).
        auto timedCall = [](const char *what, const std::function<void()> &fn) {
            const auto start = Clock::now();
            fn();
            std::printf("%-44s %10.2f ms\n", what, millis(Clock::now() - start));
        };
        timedCall("ensureSearchIndex at open", [] { callEngine(81); });
        timedCall("verifyReferencedAssets, first", [] { callEngine(291); });
        timedCall("verifyReferencedAssets, nothing changed", [] { callEngine(291); });
    }
    const auto folders = allFoldersFlat(l);
    const auto tags = allTags(l);
    const std::string folder = folders.at(3).id, otherFolder = folders.at(13).id;
    const std::string tag = tags.at(5).id, otherTag = tags.at(72).id;
    const std::string thirdFolder = folders.at(7).id;
    // A month of modified times, under 2 % of the library.
    const std::string monthStart = "2023-06-01T00:00:00.000Z", monthEnd = "2023-06-30T23:59:59.999Z";
    std::printf("%lld assets\n", (long long)countAssets(l, AssetFilter{AssetFilter_All{}}));

    const std::string live = " FROM assets a WHERE a.deleted_at IS NULL";
    const std::string order = " ORDER BY a.imported_at DESC, a.seq DESC LIMIT 300";
    const std::string from = " AND (a.imported_at, a.seq) <= (?, ?)";
    std::vector<Query> queries = {
        {"grid page at 50 %", {AssetFilter_All{}}, 0.5, live + from + order, {}},
        {"grid page at 99 %", {AssetFilter_All{}}, 0.99, live + from + order, {}},
        {"rating >= 3 at 50 %", {AssetFilter_ByRating{3, RatingMode::min}}, 0.5, live + " AND +a.rating >= 3" + from + order, {}},
        {"every folder but one at 50 %", {AssetFilter_ByFolders{{}, {}, {folder}}}, 0.5,
         live + " AND NOT EXISTS (SELECT 1 FROM folder_assets x WHERE x.asset_seq = a.seq AND x.folder_id = ?)" + from + order,
         {folder}},
        {"untagged at 50 %", {AssetFilter_Untagged{}}, 0.5, live + " AND a.tag_links = 0" + from + order, {}},
        {"tags any of two at 50 %", {AssetFilter_ByTags{{tag, otherTag}, {}, {}}}, 0.5,
         mergedMembers("tag_assets", "tag_id", 3, ""), {tag, otherTag}, std::nullopt,
         live + " AND EXISTS (SELECT 1 FROM tag_assets x WHERE x.asset_seq = a.seq AND x.tag_id IN (?, ?))"},
        {"folders any of two, one out 50 %", {AssetFilter_ByFolders{{folder, thirdFolder}, {}, {otherFolder}}}, 0.5,
         mergedMembers("folder_assets", "folder_id", 4,
                       " AND NOT EXISTS (SELECT 1 FROM folder_assets x WHERE x.asset_seq = m.asset_seq AND x.folder_id = ?3)"),
         {folder, thirdFolder, otherFolder}, std::nullopt,
         live + " AND EXISTS (SELECT 1 FROM folder_assets x WHERE x.asset_seq = a.seq AND x.folder_id IN (?, ?))"
                " AND NOT EXISTS (SELECT 1 FROM folder_assets x WHERE x.asset_seq = a.seq AND x.folder_id = ?)"},
        {"modified month at 50 %", {AssetFilter_ByDateModified{monthStart, monthEnd}}, 0.5,
         " FROM assets a WHERE a.seq IN (SELECT seq FROM assets WHERE deleted_at IS NULL AND modified_at >= ?1 AND "
         "modified_at <= ?2 AND (imported_at, seq) <= (?3, ?4) ORDER BY imported_at DESC, seq DESC LIMIT 300)"
         " ORDER BY a.imported_at DESC, a.seq DESC",
         {monthStart, monthEnd}, std::nullopt, live + " AND a.modified_at >= ? AND a.modified_at <= ?"},
        {"one colour, first page", {AssetFilter_ByColors{{"#c04020"}, ColorFilterMode::any, std::nullopt}}, 0.0,
         live + " AND EXISTS (SELECT 1 FROM asset_colors c WHERE c.asset_seq = a.seq AND (c.red - 192) * (c.red - 192) + "
                "(c.green - 64) * (c.green - 64) + (c.blue - 32) * (c.blue - 32) <= 4389)" + from + order,
         {}},
        {"search \"har\", first page", {AssetFilter_All{}}, 0.0,
         live + " AND +a.seq IN (SELECT rowid FROM asset_search WHERE asset_search MATCH '\"har\"')" + from + order, {},
         std::string("har")},
    };

    const auto ids = [&] {
        std::vector<std::string> out;
        for (const auto &a : gridPage(AssetFilter{AssetFilter_All{}}, 1000).assets)
            out.push_back(a.id);
        return out;
    }();
    int round = 0;
    struct Write {
        const char *label;
        std::function<void()> run;
    };
    const std::vector<Write> writes = {
        {"title edit", [&] { callEngine(268, ids[0], std::optional<std::string>("edited " + std::to_string(++round))); }},
        {"rating change", [&] { callEngine(266, ids[1], std::optional<uint8_t>(uint8_t(1 + ++round % 5))); }},
        {"folder move", [&] {
             const bool there = ++round % 2 == 0;
             callEngine(294, std::vector<std::string>{ids[2]}, std::optional<std::string>(there ? otherFolder : folder),
                        there ? folder : otherFolder);
         }},
        {"tag change", [&] {
             if (++round % 2)
                 callEngine(8, std::vector<std::string>{ids[3]}, otherTag, std::string("General"));
             else
                 callEngine(221, std::vector<std::string>{ids[3]}, otherTag);
         }},
        {"trash", [&] {
             if (++round % 2)
                 callEngine(190, std::vector<std::string>{ids[4]});
             else
                 callEngine(228, std::vector<std::string>{ids[4]});
         }},
    };
    // Put the folder-move asset where the first move expects it.
    callEngine(5, std::vector<std::string>{ids[2]}, folder);

    Bare bare(l.folder() / Library::kDatabaseFile);
    const int runs = 5;
    std::printf("\n%-32s %-14s %8s %8s %8s %8s %7s\n", "query / after", "", "eng min", "eng med", "bare min",
                "bare med", "ratio");
    const char *only = std::getenv("QUONTA_BENCH_ONLY");
    for (const auto &q : queries) {
        if (only && q.label.find(only) == std::string::npos)
            continue;
        const auto page = [&](uint32_t offset) {
            if (!q.search)
                return gridPage(q.filter, offset);
            const auto reply = callEngine(295, q.filter, q.search, std::optional<std::vector<std::string>>(), offset,
                                          uint32_t(300));
            Reader reader(reply.data() + 1, reply.size() - 1);
            return Coder<AssetGridPage>::read(reader);
        };
        const int64_t total = page(0).totalCount;
        const auto offset = uint32_t(double(total) * q.depth);
        // The bare query starts from the page's first key, taken from the engine's answer.
        const auto first = page(offset);
        if (first.assets.empty()) {
            std::printf("%-30s (empty)\n", q.label.c_str());
            continue;
        }
        std::vector<std::string> binds = q.texts;
        const auto [key, seq] = bare.keyOf(first.assets.front().id);
        binds.push_back(key);
        const std::string sql = q.bareRows.rfind("SELECT ", 0) == 0 ? q.bareRows : std::string("SELECT ") + kColumns + q.bareRows;
        // A search's total is the count of its hits, which no counter keeps: the bare side
        // counts them too.
        const auto barePage = [&] {
            if (q.search)
                bare.rows("SELECT count(*) FROM assets a WHERE a.deleted_at IS NULL AND a.seq IN "
                          "(SELECT rowid FROM asset_search WHERE asset_search MATCH '\"" + *q.search + "\"')",
                          {});
            bare.page(sql, binds, seq);
        };
        // The engine's page and total against the bare rows at that offset, read in full.
        const std::string fromRows = !q.wholeRows.empty() ? q.wholeRows
                                                          : q.bareRows.substr(0, q.bareRows.find(" AND (a.imported_at, a.seq) <= (?, ?)"));
        const auto check = [&](const char *after) {
            const auto got = page(offset);
            const auto all = bare.ids("SELECT a.id" + fromRows + " ORDER BY a.imported_at DESC, a.seq DESC", q.texts);
            std::vector<std::string> want(all.begin() + std::min<size_t>(offset, all.size()),
                                          all.begin() + std::min<size_t>(offset + 300, all.size()));
            std::vector<std::string> have;
            for (const auto &a : got.assets)
                have.push_back(a.id);
            if (have != want || got.totalCount != int64_t(all.size())) {
                std::fprintf(stderr, "%s after %s: the engine's page (%zu rows of %lld) differs from the bare rows (%zu of %zu)\n",
                             q.label.c_str(), after, have.size(), (long long)got.totalCount, want.size(), all.size());
                std::exit(1);
            }
        };
        // Each engine call alternated with a bare one, so both meet the same load.
        const auto timed = [&](const std::string &label, const char *after, const std::function<void()> &before) {
            std::vector<double> engine, bareRuns;
            for (int i = 0; i < runs; ++i) {
                if (before)
                    before();
                auto start = Clock::now();
                page(offset);
                engine.push_back(millis(Clock::now() - start));
                start = Clock::now();
                barePage();
                bareRuns.push_back(millis(Clock::now() - start));
            }
            std::printf("%-32s %-14s %8.2f %8.2f %8.2f %8.2f %7.2f\n", label.c_str(), after, least(engine), median(engine),
                        least(bareRuns), median(bareRuns), median(engine) / median(bareRuns));
        };
        barePage();
        check("(warm)");
        timed(q.label, "(warm)", nullptr);
        for (const auto &w : writes) {
            timed("", w.label, w.run);
            w.run();
            check(w.label);
        }
        std::fflush(stdout);
    }

    if (!only || std::string("change sets").find(only) != std::string::npos)
        changeSetCosts(l, ids, folder, otherFolder, otherTag);
    return 0;
}
