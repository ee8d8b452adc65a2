// Builds a library of synthetic assets (100,000 by default) with tags and folders, then times
// through the engine's call surface: grid pages at three depths (warm and right after a write),
// a page while the sidebar counts run, the sidebar, folder, rating and date counts, and first
// pages of filters and of a search. Each page stands next to the best hand-written query for
// the same rows, timed the same way: a keyset query from the page's first key plus the
// page's tag names (the engine's own per-page work), nothing added to one side only. Last, with
// 10,000 links seeded and one asset in ten linking to one of twenty sites, the media context
// rail's suggestions through the loopback route against a bare query of the assets sharing a
// tag or folder with the asset, on the same file (median and p95 over many assets); grid pages
// and counts with those links' targets hidden from the grid against none hidden, and a hide or
// a show through the route against a title edit.
//
//   bench_library_store [asset count]
#include "core/app_state.h"
#include "store/asset_store.h"
#include "engine_codec.h"
#include "store/folder_store.h"
#include "abi/runtime.h"
#include "store/tag_store.h"
#include "store/time_text.h"
#include "store/filter_query.h"
#include "store/related_assets.h"
#include "store/relationship_store.h"
#include "core/util.h"
#include "bench_library.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <httplib.h>
#include <atomic>
#include <random>
#include <thread>
#include <time.h>

using namespace qe;
namespace fs = std::filesystem;

namespace {

double threadCpuMillis()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

// Wall time and this thread's processor time (engine calls run on the calling thread): on a
// loaded machine the wall time also counts waiting for a core, the processor time does not.
struct Timing {
    double wall = 0, cpu = 0;
};

// One timed run of fn.
Timing timed(const std::function<void()> &fn)
{
    const auto start = Clock::now();
    const double cpuStart = threadCpuMillis();
    fn();
    return {millis(Clock::now() - start), threadCpuMillis() - cpuStart};
}

// Medians of wall and processor time over the runs, each median taken on its own.
Timing medianOf(std::vector<Timing> t)
{
    Timing out;
    std::sort(t.begin(), t.end(), [](const Timing &a, const Timing &b) { return a.wall < b.wall; });
    out.wall = t[t.size() / 2].wall;
    std::sort(t.begin(), t.end(), [](const Timing &a, const Timing &b) { return a.cpu < b.cpu; });
    out.cpu = t[t.size() / 2].cpu;
    return out;
}

// Median of `runs` timings of fn, after one warm-up run.
Timing median(int runs, const std::function<void()> &fn)
{
    fn();
    std::vector<Timing> t;
    for (int i = 0; i < runs; ++i)
        t.push_back(timed(fn));
    return medianOf(std::move(t));
}

void note(const char *what, Timing t)
{
    std::printf("  %-58s %9.2f ms wall %9.2f ms cpu\n", what, t.wall, t.cpu);
}

constexpr const char *kBareColumns =
    "SELECT seq, id, filename, file_path, file_size, mime_type, file_hash, imported_at, modified_at, description, "
    "reaction, rating, thumbnail_path, width, height, duration, is_animated, is_managed, is_missing, title, notes, "
    "ai_prompt, negative_prompt, links, thumbnail_timestamp, custom_thumbnail_path, deleted_at FROM assets ";

} // namespace

namespace {

// The bare yardstick for a grid page: the keyset query for the same rows, started from the
// key of the page's first row (known beforehand, as a remembered anchor is), plus the same
// tag-name query the engine runs for the page.
struct Yardstick {
    std::string sql;           // rows; binds: texts then the key
    std::vector<std::string> texts;
    std::string key;
    int64_t seq = 0;
};

int64_t bareTagNames(Library &lib, const std::vector<int64_t> &seqs)
{
    auto q = lib.db().prepare("SELECT ta.asset_seq, t.name FROM tag_assets ta JOIN tags t ON t.id = ta.tag_id "
                              "WHERE ta.asset_seq IN (SELECT value FROM json_each(?)) "
                              "ORDER BY ta.asset_seq, ta.added_at, t.name COLLATE NOCASE, t.id");
    q.bind(1, jsonIntList(seqs));
    int64_t n = 0;
    while (q.step())
        n += int64_t(q.text(1).size());
    return n;
}

int64_t barePage(Library &lib, const Yardstick &y)
{
    auto st = lib.db().prepare(y.sql.c_str());
    int i = 1;
    for (const auto &t : y.texts)
        st.bind(i++, t);
    st.bind(i++, y.key).bind(i++, y.seq);
    std::vector<int64_t> seqs;
    seqs.reserve(300);
    while (st.step()) {
        for (int c = 0; c < 27; ++c)
            (void)st.text(c);
        seqs.push_back(st.int64(0));
    }
    bareTagNames(lib, seqs);
    return int64_t(seqs.size());
}

// The key (import time, seq) of row `offset` of a keyed listing.
std::pair<std::string, int64_t> keyAt(Library &lib, const std::string &keySql, const std::vector<std::string> &texts, int64_t offset)
{
    auto st = lib.db().prepare(keySql.c_str());
    int i = 1;
    for (const auto &t : texts)
        st.bind(i++, t);
    st.bind(i, offset);
    if (!st.step())
        return {"9999", INT64_MAX};
    return {st.text(0), st.int64(1)};
}

void row(const std::string &what, Timing ours, Timing bare)
{
    std::printf("%-56s engine %8.2f / %8.2f ms   bare %8.2f / %8.2f ms   ratio %6.2f / %6.2f (wall / cpu)\n",
                what.c_str(), ours.wall, ours.cpu, bare.wall, bare.cpu, ours.wall / bare.wall, ours.cpu / bare.cpu);
}

} // namespace

int main(int argc, char **argv)
{
    const int count = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 100000;
    BenchLibrary bench(count, BuildOptions{}, [](const std::function<void()> &open) { note("open the library", timed(open)); });
    Library &l = bench.lib();
    note("ensureSearchIndex (check only)", timed([] { callEngine(81); }));
    const int total = int(countAssets(l, AssetFilter{AssetFilter_All{}}));
    std::printf("%d assets\n\n", total);
    const int runs = 11;
    const auto someId = findAssetIdsByHash(l, "h0");
    auto write = [&] {
        if (!someId.empty())
            callEngine(185, someId.front());
    };
    // Median of the first call after a write, each run preceded by its own write.
    auto afterWrite = [&](const std::function<void()> &fn) {
        std::vector<Timing> t;
        for (int i = 0; i < runs; ++i) {
            write();
            t.push_back(timed(fn));
        }
        return medianOf(std::move(t));
    };

    const std::string liveKeys = "SELECT imported_at, seq FROM assets WHERE deleted_at IS NULL "
                                 "ORDER BY imported_at DESC, seq DESC LIMIT 1 OFFSET ?";
    const std::string livePage = std::string(kBareColumns) + "WHERE deleted_at IS NULL AND (imported_at, seq) <= (?, ?) "
                                                             "ORDER BY imported_at DESC, seq DESC LIMIT 300";
    const AssetFilter all{AssetFilter_All{}};
    for (const auto &[label, fraction] : std::vector<std::pair<const char *, double>>{{"0", 0.0}, {"50 %", 0.5}, {"99 %", 0.99}}) {
        const uint32_t offset = uint32_t(double(total) * fraction);
        const auto [key, seq] = keyAt(l, liveKeys, {}, offset);
        const Yardstick y{livePage, {}, key, seq};
        const Timing bare = median(runs, [&] { barePage(l, y); });
        row(std::string("grid page, offset ") + label + ", warm", median(runs, [&] { callEngine(104, all, offset, uint32_t(300)); }), bare);
        row(std::string("grid page, offset ") + label + ", right after a write",
            afterWrite([&] { callEngine(104, all, offset, uint32_t(300)); }), bare);
    }
    {
        // A page while the sidebar counts run on another thread, against the page alone.
        const Timing alone = median(runs, [&] { callEngine(104, all, uint32_t(0), uint32_t(300)); });
        std::atomic<bool> stop{false};
        std::thread counts([&] {
            while (!stop)
                callEngine(123);
        });
        const Timing during = median(runs, [&] { callEngine(104, all, uint32_t(0), uint32_t(300)); });
        stop = true;
        counts.join();
        row("grid page while getFiltersWithCounts runs (bare: alone)", during, alone);
    }
    std::printf("\n");
    note("getFiltersWithCounts", median(runs, [&] { callEngine(123); }));
    note("getFiltersWithCounts right after a write", afterWrite([&] { callEngine(123); }));
    note("getFolderAssetCounts", median(runs, [&] { callEngine(124); }));
    note("getRatingCounts", median(runs, [&] { callEngine(134); }));
    const std::string today = isoFromMillis(nowMillis()).substr(0, 10);
    note("getDateFilterCounts (DateAdded)", median(runs, [&] {
             callEngine(119, std::string("DateAdded"), today + "T00:00:00.000Z", today + "T23:59:59.999Z");
         }));
    std::printf("\n");

    // First pages of filters against the best hand-written indexed query for the same rows.
    const auto folders = allFoldersFlat(l);
    const auto tags = allTags(l);
    struct FilterCase {
        std::string label;
        AssetFilter filter;
        std::string keys, page;
        std::vector<std::string> texts;
    };
    std::vector<FilterCase> filters;
    const std::string memberCols = "a.seq, a.id, a.filename, a.file_path, a.file_size, a.mime_type, a.file_hash, "
                                   "a.imported_at, a.modified_at, a.description, a.reaction, a.rating, a.thumbnail_path, "
                                   "a.width, a.height, a.duration, a.is_animated, a.is_managed, a.is_missing, a.title, "
                                   "a.notes, a.ai_prompt, a.negative_prompt, a.links, a.thumbnail_timestamp, "
                                   "a.custom_thumbnail_path, a.deleted_at ";
    // A folder's or a tag's members in their membership table's own import order.
    auto memberCase = [&](const std::string &label, AssetFilter filter, const std::string &table,
                          const std::string &column, const std::string &id) {
        filters.push_back({label, std::move(filter),
                           "SELECT asset_imported_at, asset_seq FROM " + table + " WHERE " + column +
                               " = ? AND live = 1 ORDER BY asset_imported_at DESC, asset_seq DESC LIMIT 1 OFFSET ?",
                           "SELECT " + memberCols + "FROM " + table + " m CROSS JOIN assets a ON a.seq = m.asset_seq "
                               "WHERE m." + column + " = ? AND m.live = 1 AND (m.asset_imported_at, m.asset_seq) <= (?, ?) "
                               "ORDER BY m.asset_imported_at DESC, m.asset_seq DESC LIMIT 300",
                           {id}});
    };
    if (folders.size() > 3)
        memberCase("first page, folder filter", AssetFilter{AssetFilter_ByFolderId{folders[3].id}}, "folder_assets",
                   "folder_id", folders[3].id);
    if (tags.size() > 5)
        memberCase("first page, tag filter", AssetFilter{AssetFilter_ByTagId{tags[5].id}}, "tag_assets", "tag_id",
                   tags[5].id);
    filters.push_back({"first page, videos", AssetFilter{AssetFilter_Videos{}},
                       "SELECT imported_at, seq FROM assets WHERE deleted_at IS NULL AND kind = ? "
                       "ORDER BY imported_at DESC, seq DESC LIMIT 1 OFFSET ?",
                       std::string(kBareColumns) + "WHERE deleted_at IS NULL AND kind = ? AND (imported_at, seq) <= (?, ?) "
                                                   "ORDER BY imported_at DESC, seq DESC LIMIT 300",
                       {"video"}});
    filters.push_back({"first page, rating >= 4", AssetFilter{AssetFilter_ByRating{4, RatingMode::min}},
                       "SELECT imported_at, seq FROM assets WHERE deleted_at IS NULL AND +rating >= 4 "
                       "ORDER BY imported_at DESC, seq DESC LIMIT 1 OFFSET ?",
                       std::string(kBareColumns) + "WHERE deleted_at IS NULL AND +rating >= 4 AND (imported_at, seq) <= (?, ?) "
                                                   "ORDER BY imported_at DESC, seq DESC LIMIT 300",
                       {}});
    filters.push_back({"first page, search \"harbor night\"", AssetFilter{AssetFilter_Search{"harbor night", {}}},
                       "SELECT imported_at, seq FROM assets WHERE deleted_at IS NULL AND seq IN (SELECT rowid FROM "
                       "asset_search WHERE asset_search MATCH ?) ORDER BY imported_at DESC, seq DESC LIMIT 1 OFFSET ?",
                       std::string(kBareColumns) + "WHERE deleted_at IS NULL AND seq IN (SELECT rowid FROM asset_search "
                                                   "WHERE asset_search MATCH ?) AND (imported_at, seq) <= (?, ?) "
                                                   "ORDER BY imported_at DESC, seq DESC LIMIT 300",
                       {"\"harbor\" AND \"night\""}});
    for (const auto &f : filters) {
        const auto [key, seq] = keyAt(l, f.keys, f.texts, 0);
        const Yardstick y{f.page, f.texts, key, seq};
        row(f.label + ", warm", median(runs, [&] { callEngine(104, f.filter, uint32_t(0), uint32_t(300)); }),
            median(runs, [&] { barePage(l, y); }));
        row(f.label + ", after a write", afterWrite([&] { callEngine(104, f.filter, uint32_t(0), uint32_t(300)); }),
            median(runs, [&] { barePage(l, y); }));
    }
    {
        // The first page of every filter variant. Its yardstick is the bare live-order page of
        // the same size with its tag names, which reads the fewest rows any first page can:
        // a filter's own best query can only cost more, so this ratio is an upper bound of
        // the ratio to it. Sparse filters show what a walk in import order costs when the
        // matches are few (the builder sets no favourites, reactions, colours or notes).
        std::printf("\nfirst page of every filter variant (medians of 3)\n");
        const auto [key, seq] = keyAt(l, liveKeys, {}, 0);
        const Yardstick live{livePage, {}, key, seq};
        const Timing bare = median(runs, [&] { barePage(l, live); });
        const std::string folderId = folders.size() > 3 ? folders[3].id : std::string("x");
        const std::string otherFolder = folders.size() > 13 ? folders[13].id : std::string("x");
        const std::string tagId = tags.size() > 5 ? tags[5].id : std::string("x");
        const std::string otherTag = tags.size() > 72 ? tags[72].id : std::string("x");
        // Modified times of the oldest assets, from 5 % to 10 % of the library up: a range that
        // lies deep in the import order at every size.
        auto modifiedAt = [&](int64_t rank) {
            auto st = l.db().prepare("SELECT modified_at FROM assets WHERE deleted_at IS NULL ORDER BY modified_at LIMIT 1 OFFSET ?");
            st.bind(1, rank);
            return st.step() ? st.text(0) : std::string("2024-01-01");
        };
        const std::string oldFrom = modifiedAt(total / 20), oldTo = modifiedAt(total / 10);
        const std::vector<std::pair<const char *, AssetFilter>> variants = {
            {"All", {AssetFilter_All{}}},
            {"Images", {AssetFilter_Images{}}},
            {"Videos", {AssetFilter_Videos{}}},
            {"Audios (none)", {AssetFilter_Audios{}}},
            {"Documents (none)", {AssetFilter_Documents{}}},
            {"Sources (none)", {AssetFilter_Sources{}}},
            {"RawPhotos (none)", {AssetFilter_RawPhotos{}}},
            {"Fonts (none)", {AssetFilter_Fonts{}}},
            {"Model3d (none)", {AssetFilter_Model3d{}}},
            {"Others (none)", {AssetFilter_Others{}}},
            {"Uncategorized (none)", {AssetFilter_Uncategorized{}}},
            {"Untagged", {AssetFilter_Untagged{}}},
            {"RecentlyUsed", {AssetFilter_RecentlyUsed{}}},
            {"Random", {AssetFilter_Random{}}},
            {"AllTags", {AssetFilter_AllTags{}}},
            {"Trash (none)", {AssetFilter_Trash{}}},
            {"Automations", {AssetFilter_Automations{}}},
            {"ByFolderId", {AssetFilter_ByFolderId{folderId}}},
            {"ByTagId", {AssetFilter_ByTagId{tagId}}},
            {"Favorites (none)", {AssetFilter_Favorites{}}},
            {"ByReactions (none)", {AssetFilter_ByReactions{{"\u2764\ufe0f"}}}},
            {"ByReactions none", {AssetFilter_ByReactions{{"none"}}}},
            {"AnyReaction (none)", {AssetFilter_AnyReaction{}}},
            {"Recent (none)", {AssetFilter_Recent{}}},
            {"ByFileType video", {AssetFilter_ByFileType{"video"}}},
            {"HighlyRated", {AssetFilter_HighlyRated{}}},
            {"Search \"harbor night\"", {AssetFilter_Search{"harbor night", {}}}},
            {"ByColors (none)", {AssetFilter_ByColors{{"#ff0000"}, ColorFilterMode::any, std::nullopt}}},
            {"ByTags any of two", {AssetFilter_ByTags{{tagId, otherTag}, {}, {}}}},
            {"ByTags all of two", {AssetFilter_ByTags{{}, {tagId, otherTag}, {}}}},
            {"ByFolders any, excluding one", {AssetFilter_ByFolders{{folderId, otherFolder}, {}, {otherFolder}}}},
            {"ByShapes landscape", {AssetFilter_ByShapes{{"landscape"}, {}, {}}}},
            {"ByDimensions", {AssetFilter_ByDimensions{2000, 5000, 1000, 3000}}},
            {"ByDuration (none)", {AssetFilter_ByDuration{1.0, 100.0}}},
            {"ByFileSize", {AssetFilter_ByFileSize{1000000, 3000000}}},
            {"ByDateAdded", {AssetFilter_ByDateAdded{"2024-01-01", "2024-02-01"}}},
            {"ByDateModified", {AssetFilter_ByDateModified{"2024-01-01", "2024-02-01"}}},
            {"ByDateModified one day", {AssetFilter_ByDateModified{"2024-01-10", "2024-01-10"}}},
            {"ByDateModified oldest 5-10 %", {AssetFilter_ByDateModified{oldFrom, oldTo}}},
            {"ByDescription (none)", {AssetFilter_ByDescription{"sea", false}}},
            {"ByNote (none)", {AssetFilter_ByNote{"sea", true}}},
            {"ByUrl (none)", {AssetFilter_ByUrl{"https://example.org", true}}},
            {"ByRating >= 4", {AssetFilter_ByRating{4, RatingMode::min}}},
            {"ByRating = 5", {AssetFilter_ByRating{5, RatingMode::exact}}},
            {"ByRating none", {AssetFilter_ByRating{0, RatingMode::exact}}},
            {"ByMimeTypes image/*", {AssetFilter_ByMimeTypes{{"image/*"}, {"image/gif"}}}},
        };
        std::vector<std::pair<std::string, AssetGridPage>> totals;
        for (const auto &[label, filter] : variants) {
            const auto reply = callEngine(104, filter, uint32_t(0), uint32_t(300));
            Reader reader(reply.data() + 1, reply.size() - 1);
            const auto page = Coder<AssetGridPage>::read(reader);
            totals.emplace_back(label, page);
            row(std::string("  ") + label + " (" + std::to_string(page.totalCount) + ")",
                median(3, [&] { callEngine(104, filter, uint32_t(0), uint32_t(300)); }), bare);
        }
        // Half way down the filters that merge member walks or seek an index: the first call
        // builds the page anchors, the later ones start from them.
        std::printf("\nhalf way down (first call, then median of 3)\n");
        for (const auto &[label, filter] : variants) {
            const std::string name = label;
            if (name.rfind("ByTags any", 0) != 0 && name.rfind("ByFolders", 0) != 0 && name.rfind("ByDateModified", 0) != 0)
                continue;
            const auto it = std::find_if(totals.begin(), totals.end(), [&](const auto &t) { return t.first == name; });
            const uint32_t offset = uint32_t(it->second.totalCount / 2);
            const Timing first = timed([&] { callEngine(104, filter, offset, uint32_t(300)); });
            note(("  " + name + ", offset " + std::to_string(offset) + ", first call").c_str(), first);
            row("  " + name + ", offset " + std::to_string(offset),
                median(3, [&] { callEngine(104, filter, offset, uint32_t(300)); }), bare);
        }
        std::printf("\n");
    }
    {
        const std::optional<std::vector<std::string>> columns;
        // A narrow search (two words, about one asset in 128) and a wide one (one word in eight).
        for (const char *text : {"harbor night", "sunset"}) {
            const std::optional<std::string> query(text);
            const auto reply = callEngine(122, all, query, columns);
            Reader reader(reply.data() + 1, reply.size() - 1);
            const size_t hits = Coder<std::vector<Asset>>::read(reader).size();
            note(("getFilteredAssets, search \"" + std::string(text) + "\" (" + std::to_string(hits) +
                  " full records)").c_str(),
                 median(5, [&] { callEngine(122, all, query, columns); }));
        }
    }

    {
        // The search as the title bar sends it: the grid's first page of a three-letter text
        // with every scope, with three scopes and with none, plus the size of the whole result.
        // The bare yardstick asks the same of the same full-text index: the MATCH's count, and
        // the first 300 rows in the grid's order with their tag names by the best query for a
        // text this common (walking the order index and probing the hits).
        const std::optional<std::string> query(std::string("har"));
        const auto bareSearch = [&](const char *match) {
            auto count = l.db().prepare("SELECT count(*) FROM assets WHERE deleted_at IS NULL AND seq IN "
                                        "(SELECT rowid FROM asset_search WHERE asset_search MATCH ?)");
            count.bind(1, match);
            count.step();
            const int64_t hits = count.int64(0);
            auto st = l.db().prepare((std::string(kBareColumns) +
                                      "WHERE deleted_at IS NULL AND +seq IN (SELECT rowid FROM asset_search "
                                      "WHERE asset_search MATCH ?) ORDER BY imported_at DESC, seq DESC LIMIT 300").c_str());
            st.bind(1, match);
            std::vector<int64_t> seqs;
            while (st.step()) {
                for (int c = 0; c < 27; ++c)
                    (void)st.text(c);
                seqs.push_back(st.int64(0));
            }
            bareTagNames(l, seqs);
            return hits;
        };
        struct Case {
            const char *what;
            std::optional<std::vector<std::string>> columns;
            const char *match; // the bare query's MATCH text
        };
        const std::vector<Case> cases = {
            {"title bar search \"har\", all scopes", std::vector<std::string>{}, "\"har\""},
            {"title bar search \"har\", three scopes", std::vector<std::string>{"title", "filename", "tags"},
             "{title filename tags} : \"har\""},
            {"title bar search \"har\", none (bare: all)", std::vector<std::string>{"none"}, "\"har\""},
        };
        const auto searchPage = [&](const Case &c, uint32_t offset) {
            return callEngine(295, all, query, c.columns, offset, uint32_t(300));
        };
        for (const Case &c : cases) {
            const auto reply = searchPage(c, 0);
            Reader reader(reply.data() + 1, reply.size() - 1);
            const auto hits = Coder<AssetGridPage>::read(reader).totalCount;
            const Timing bare = median(runs, [&] { bareSearch(c.match); });
            row(std::string(c.what) + " (" + std::to_string(hits) + ")", median(runs, [&] { searchPage(c, 0); }), bare);
            row(std::string(c.what) + ", after a write", afterWrite([&] { searchPage(c, 0); }), bare);
            // An edit the search reads (a title) makes the engine count the hits again.
            std::vector<Timing> edited;
            for (int i = 0; i < runs; ++i) {
                callEngine(268, someId.front(), std::optional<std::string>("title " + std::to_string(i)));
                edited.push_back(timed([&] { searchPage(c, 0); }));
            }
            row(std::string(c.what) + ", after an edit", medianOf(std::move(edited)), bare);
            // The next page as a scroll asks for it (the total is remembered by then).
            row(std::string(c.what) + ", second page", median(runs, [&] { searchPage(c, 300); }), bare);
            note((std::string("  ") + c.what + ", whole result (getFilteredAssets)").c_str(),
                 median(5, [&] { callEngine(122, all, query, c.columns); }));
        }
        for (const char *text : {"harbor night", "sunset"}) {
            const std::optional<std::string> words(text);
            const std::optional<std::vector<std::string>> every;
            note(("first search page \"" + std::string(text) + "\"").c_str(),
                 median(runs, [&] { callEngine(295, all, words, every, uint32_t(0), uint32_t(300)); }));
        }
    }

    {
        // The rail's suggestions, through the route as the rail asks for them.
        l.db().transaction([&] {
            l.db().exec("INSERT OR IGNORE INTO asset_relationships (id, source_seq, target_seq, relationship_type, role, "
                        "show_target_in_grid, sort_order, created_at) SELECT 'bench-' || seq, seq, seq + 1, 'child', 'version', 1, 0, "
                        "'2026-01-01T00:00:00.000Z' FROM assets WHERE seq % 10 = 3 AND seq + 1 IN (SELECT seq FROM assets) LIMIT 10000");
            l.db().exec("UPDATE assets SET links = json_array(json_object('label', 'Source', 'url', "
                        "'https://www.site' || (seq % 20) || '.example/page/' || seq)) WHERE seq % 10 = 0");
        });
        const auto portReply = callEngine(255, uint16_t(0), std::string("1.0.1"), std::string("linux"));
        Reader portReader(portReply.data() + 1, portReply.size() - 1);
        const uint16_t port = Coder<uint16_t>::read(portReader);
        const auto sessionReply = callEngine(75, l.id());
        Reader sessionReader(sessionReply.data() + 1, sessionReply.size() - 1);
        const std::string session = Coder<std::string>::read(sessionReader);
        httplib::Client client("127.0.0.1", port);
        client.set_keep_alive(true);
        // A request's head and body are two writes: without this the body waits for the server's
        // delayed acknowledgement of the head.
        client.set_tcp_nodelay(true);
        const httplib::Headers headers{{"x-quonta-library-id", l.id()}, {"x-quonta-desktop-session", session}};
        std::vector<std::pair<std::string, int64_t>> probes;
        {
            auto q = l.db().prepare("SELECT id, seq FROM assets WHERE deleted_at IS NULL AND seq % 997 = 0 LIMIT 100");
            while (q.step())
                probes.emplace_back(q.text(0), q.int64(1));
        }
        auto bareRelated = [&](int64_t seq) {
            const std::string sql = std::string(kBareColumns) +
                                    "WHERE deleted_at IS NULL AND seq <> ?1 AND seq IN ("
                                    "SELECT m.asset_seq FROM tag_assets m WHERE m.tag_id IN (SELECT tag_id FROM tag_assets WHERE asset_seq = ?1) "
                                    "UNION SELECT m.asset_seq FROM folder_assets m WHERE m.folder_id IN "
                                    "(SELECT folder_id FROM folder_assets WHERE asset_seq = ?1)) LIMIT 50";
            auto q = l.db().prepare(sql.c_str());
            q.bind(1, seq);
            int64_t n = 0;
            while (q.step()) {
                for (int c = 0; c < 27; ++c)
                    (void)q.text(c);
                ++n;
            }
            return n;
        };
        std::vector<double> ours, bare, store;
        size_t suggested = 0;
        for (const auto &[id, seq] : probes) {
            const std::string path = "/api/assets/" + id + "/related?limit=50";
            client.Get(path, headers); // warm
            const auto start = Clock::now();
            const auto res = client.Get(path, headers);
            ours.push_back(millis(Clock::now() - start));
            if (res && res->status == 200)
                suggested += res->body.size();
            bareRelated(seq);
            bare.push_back(timed([&] { bareRelated(seq); }).wall);
            store.push_back(timed([&] { relatedAssetsOf(l, id, 50); }).wall);
        }
        auto at = [](std::vector<double> v, double q) {
            std::sort(v.begin(), v.end());
            return v.empty() ? 0.0 : v[std::min(v.size() - 1, size_t(q * double(v.size())))];
        };
        std::printf("\n/related?limit=50 over %zu assets (%zu bytes answered): route median %.2f ms p95 %.2f ms   bare median %.2f ms "
                    "p95 %.2f ms   ratio p95 %.2f\n",
                    probes.size(), suggested, at(ours, 0.5), at(ours, 0.95), at(bare, 0.5), at(bare, 0.95), at(ours, 0.95) / at(bare, 0.95));
        std::printf("  of which relatedAssetsOf alone: median %.2f ms p95 %.2f ms\n", at(store, 0.5), at(store, 0.95));

        // Grid pages and counts with one asset in ten a child hidden from the grid, against the
        // same with none hidden; then a hide and a show through the route against a title edit.
        const uint32_t deep = uint32_t(total / 2);
        const auto listings = [&](const char *state) {
            std::printf("\ngrid with %s\n", state);
            const Timing first = median(runs, [&] { callEngine(104, all, uint32_t(0), uint32_t(300)); });
            const Timing middle = median(runs, [&] { callEngine(104, all, deep, uint32_t(300)); });
            const Timing counts = median(runs, [&] { callEngine(123); });
            const Timing folder = median(runs, [&] { callEngine(124); });
            note("grid page, offset 0", first);
            note("grid page, offset 50 %", middle);
            note("sidebar counts", counts);
            note("folder counts", folder);
            return std::vector<Timing>{first, middle, counts, folder};
        };
        const auto shown = listings("no child hidden");
        l.db().exec("UPDATE asset_relationships SET show_target_in_grid = 0 WHERE id LIKE 'bench-%'");
        const auto hidden = listings("one asset in ten a hidden child");
        const char *names[] = {"grid page, offset 0", "grid page, offset 50 %", "sidebar counts", "folder counts"};
        for (size_t i = 0; i < shown.size(); ++i)
            std::printf("  %-40s hidden / none %.2f (wall)\n", names[i], hidden[i].wall / shown[i].wall);
        std::string source, link;
        {
            auto q = l.db().prepare("SELECT s.id, r.id FROM asset_relationships r JOIN assets s ON s.seq = r.source_seq "
                                    "WHERE r.id LIKE 'bench-%' LIMIT 1");
            if (q.step()) {
                source = q.text(0);
                link = q.text(1);
            }
        }
        const std::string route = "/api/assets/" + source + "/relationships/" + link;
        bool show = true;
        // Writes of well under a millisecond: many more runs than the pages, so that a median
        // taken on a busy machine holds still.
        const int writes = 101;
        const Timing flag = median(writes, [&] {
            client.Patch(route, headers, show ? R"({"show_target_in_grid": true})" : R"({"show_target_in_grid": false})",
                         "application/json");
            show = !show;
        });
        int edit = 0;
        const Timing title = median(writes, [&] {
            callEngine(268, source, std::optional<std::string>("title " + std::to_string(++edit)));
        });
        const Timing stored = median(writes, [&] {
            setRelationshipTargetInGrid(l, source, link, show);
            show = !show;
        });
        std::printf("\nhide or show through PATCH median %.2f ms (the store's write alone %.2f ms)   title edit median %.2f ms   "
                    "ratio %.2f\n",
                    flag.wall, stored.wall, title.wall, flag.wall / title.wall);
    }

    return 0;
}
