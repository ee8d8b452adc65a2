// Builds a library of 100,000 synthetic assets with tags and folders, then times the grid page
// (first page and a deep page), a filtered query with a search text and the folder counts
// through the engine's call surface, each next to a bare SQLite query for the same rows.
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
#include "core/util.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>

using namespace qe;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double millis(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Median of `runs` timings of fn, after one warm-up run.
double median(int runs, const std::function<void()> &fn)
{
    fn();
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        fn();
        t.push_back(millis(Clock::now() - start));
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

template<class... A> std::vector<uint8_t> callEngine(int32_t id, const A &...args)
{
    Writer w;
    (Coder<A>::write(w, args), ...);
    auto reply = Runtime::instance().call(id, w.bytes().data(), w.bytes().size());
    if (reply.empty() || reply[0] != 0) {
        std::fprintf(stderr, "engine call %d failed\n", id);
        std::exit(1);
    }
    return reply;
}

int64_t bareRows(Library &lib, const char *sql, const std::vector<std::string> &texts = {}, int64_t a = -1, int64_t b = -1)
{
    auto st = lib.db().prepare(sql);
    int i = 1;
    for (const auto &t : texts)
        st.bind(i++, t);
    if (a >= 0)
        st.bind(i++, a);
    if (b >= 0)
        st.bind(i++, b);
    int64_t n = 0;
    while (st.step()) {
        for (int c = 0; c < 27; ++c)
            (void)st.text(c);
        ++n;
    }
    return n;
}

void report(const char *what, double ours, double bare)
{
    std::printf("%-48s engine %8.2f ms   bare %8.2f ms   ratio %5.2f\n", what, ours, bare, ours / bare);
}

void note(const char *what, double ms)
{
    std::printf("  %-46s %8.2f ms\n", what, ms);
}

constexpr const char *kBareColumns =
    "SELECT seq, id, filename, file_path, file_size, mime_type, file_hash, imported_at, modified_at, description, "
    "reaction, rating, thumbnail_path, width, height, duration, is_animated, is_managed, is_missing, title, notes, "
    "ai_prompt, negative_prompt, links, thumbnail_timestamp, custom_thumbnail_path, deleted_at FROM assets ";

void buildLibrary(Library &lib, int count)
{
    std::printf("Building a library of %d assets...\n", count);
    const auto buildStart = Clock::now();
    static const char *words[] = {"sunset", "harbor", "forest", "portrait", "city", "winter", "studio", "river",
                                  "market", "desert", "garden", "bridge", "mountain", "night", "coffee", "street"};
    std::mt19937 rng(42);
    std::vector<std::string> ids;
    ids.reserve(size_t(count));
    lib.db().transaction([&] {
        for (int i = 0; i < count; ++i) {
            NewAsset a;
            a.filename = "IMG_" + std::to_string(100000 + i) + (i % 10 == 0 ? ".mp4" : ".jpg");
            a.filePath = "/photos/" + a.filename;
            a.isManaged = false;
            a.mimeType = i % 10 == 0 ? "video/mp4" : "image/jpeg";
            a.fileSize = 100000 + int64_t(rng() % 5000000);
            a.fileHash = "h" + std::to_string(i);
            const int64_t t = 1700000000000LL + int64_t(i) * 60000 + int64_t(rng() % 1000);
            a.importedAt = isoFromMillis(t);
            a.width = 1000 + int32_t(rng() % 4000);
            a.height = 1000 + int32_t(rng() % 3000);
            a.title = std::string(words[rng() % 16]) + " " + words[rng() % 16];
            if (i % 3 == 0)
                a.rating = uint8_t(1 + rng() % 5);
            ids.push_back(insertAsset(lib, a));
        }
    });
    std::printf("  assets inserted in %.1f s\n", millis(Clock::now() - buildStart) / 1000.0);
    auto phase = Clock::now();
    std::vector<Folder> folders;
    for (int f = 0; f < 50; ++f)
        folders.push_back(createFolder(lib, "Folder " + std::to_string(f), f < 10 ? std::nullopt : std::optional(folders[size_t(f % 10)].id)));
    std::vector<std::vector<std::string>> inFolder(folders.size());
    for (size_t i = 0; i < ids.size(); ++i)
        inFolder[i % folders.size()].push_back(ids[i]);
    for (size_t f = 0; f < folders.size(); ++f)
        addAssetsToFolder(lib, inFolder[f], folders[f].id);
    std::printf("  folder memberships in %.1f s\n", millis(Clock::now() - phase) / 1000.0);
    phase = Clock::now();
    for (int t = 0; t < 200; ++t) {
        Tag tag;
        tag.name = "tag-" + std::to_string(t);
        const std::string tagId = createTag(lib, tag, {}, {});
        std::vector<std::string> holders;
        for (size_t i = size_t(t); i < ids.size(); i += 67)
            holders.push_back(ids[i]);
        assignTag(lib, holders, tagId, "General");
    }
    std::printf("  tag assignments in %.1f s\n", millis(Clock::now() - phase) / 1000.0);
    std::printf("Built in %.1f s\n\n", millis(Clock::now() - buildStart) / 1000.0);
}

} // namespace

int main(int argc, char **argv)
{
    const int count = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 100000;
    // QUONTA_BENCH_LIBRARY names a library kept by an earlier run (QUONTA_BENCH_KEEP) to time
    // again without building it anew.
    const char *reuse = std::getenv("QUONTA_BENCH_LIBRARY");
    const fs::path root = reuse ? fs::path(reuse).parent_path() : fs::temp_directory_path() / ("quonta-bench-" + uuidV4());
    fs::create_directories(root / "app");
    auto &app = AppState::instance();
    app.setAppDataDir(root / "app");
    if (reuse)
        app.loadLibrary(reuse);
    else
        app.createLibrary(root.string(), "library");
    auto lib = app.library();
    if (!reuse)
        buildLibrary(*lib, count);
    const int total = int(countAssets(*lib, AssetFilter{AssetFilter_All{}}));

    const int runs = 21;
    const AssetFilter all{AssetFilter_All{}};
    Library &l = *lib;

    report("grid page, offset 0, 300 rows",
           median(runs, [&] { callEngine(104, all, uint32_t(0), uint32_t(300)); }), median(runs, [&] {
               bareRows(l, (std::string(kBareColumns) + "WHERE deleted_at IS NULL ORDER BY imported_at DESC, seq DESC "
                                                      "LIMIT ? OFFSET ?").c_str(),
                        {}, 300, 0);
               bareRows(l, "SELECT count(*) FROM assets WHERE deleted_at IS NULL");
           }));
    const std::string pageSql = std::string(kBareColumns) + "WHERE deleted_at IS NULL ORDER BY imported_at DESC, seq DESC LIMIT ? OFFSET ?";
    note("bare rows alone, without the count", median(runs, [&] { bareRows(l, pageSql.c_str(), {}, 300, 0); }));
    {
        // Any write (here: opening an asset) makes the next page count again.
        const auto someId = findAssetIdsByHash(l, "h0");
        if (!someId.empty())
            callEngine(185, someId.front());
        const auto firstStart = Clock::now();
        callEngine(104, all, uint32_t(0), uint32_t(300));
        note("first page right after a change", millis(Clock::now() - firstStart));
    }
    const uint32_t deep = uint32_t(total - total / 10);
    const auto coldStart = Clock::now();
    callEngine(104, all, deep, uint32_t(300));
    const double cold = millis(Clock::now() - coldStart);
    report("grid page, deep offset, 300 rows",
           median(runs, [&] { callEngine(104, all, deep, uint32_t(300)); }), median(runs, [&] {
               bareRows(l, (std::string(kBareColumns) + "WHERE deleted_at IS NULL ORDER BY imported_at DESC, seq DESC "
                                                      "LIMIT ? OFFSET ?").c_str(),
                        {}, 300, deep);
               bareRows(l, "SELECT count(*) FROM assets WHERE deleted_at IS NULL");
           }));
    note("bare rows alone, without the count", median(runs, [&] { bareRows(l, pageSql.c_str(), {}, 300, deep); }));
    std::printf("  (deep offset %u; the first deep page after a change took %.2f ms)\n", deep, cold);

    const std::optional<std::string> query("harbor night");
    const std::optional<std::vector<std::string>> columns;
    int64_t hits = 0;
    report("filtered query, search \"harbor night\"",
           median(runs, [&] { callEngine(122, all, query, columns); }), median(runs, [&] {
               hits = bareRows(l, (std::string(kBareColumns) +
                                   "WHERE deleted_at IS NULL AND (title LIKE ? OR filename LIKE ? OR notes LIKE ?) "
                                   "AND (title LIKE ? OR filename LIKE ? OR notes LIKE ?) "
                                   "ORDER BY imported_at DESC, seq DESC").c_str(),
                               {"%harbor%", "%harbor%", "%harbor%", "%night%", "%night%", "%night%"});
           }));
    std::printf("  (%lld matching assets)\n", static_cast<long long>(hits));

    report("folder asset counts",
           median(runs, [&] { callEngine(124); }), median(runs, [&] {
               auto st = l.db().prepare("SELECT fa.folder_id, count(*) FROM folder_assets fa JOIN assets a ON a.seq = "
                                        "fa.asset_seq WHERE a.deleted_at IS NULL GROUP BY fa.folder_id");
               while (st.step()) {
               }
           }));

    app.closeLibrary();
    lib.reset();
    if (reuse || std::getenv("QUONTA_BENCH_KEEP"))
        std::printf("Library kept at %s\n", reuse ? reuse : (root / "library").c_str());
    else
        fs::remove_all(root);
    return 0;
}
