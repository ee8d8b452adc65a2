// Batch rename and batch text edits on a library of managed assets (10,000 by default, each
// with a file), one run each (the preview's after one untimed run of both sides) beside a bare
// loop doing the same work by hand:
// - a 2,000-asset preview against reading the same rows one by one and a stat of each file;
// - renaming 2,000 files against two bare rename calls per file and one UPDATE transaction (five
//   rounds of each, in turn);
// - appending to 10,000 titles against one bare transaction of the same UPDATEs and index writes.
// Each write side starts from a checkpointed log (settleLog).
//
//   bench_batch_edit [asset count]
#include "bench_library.h"
#include "store/batch_edit.h"
#include "store/store_internal.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace qe;
namespace fs = std::filesystem;

namespace {

struct Row {
    int64_t seq;
    std::string id;
    std::string path;
};

std::vector<Row> rows(Library &lib)
{
    std::vector<Row> out;
    auto q = lib.db().prepare("SELECT seq, id, file_path FROM assets ORDER BY seq");
    while (q.step())
        out.push_back({q.int64(0), q.text(1), q.text(2)});
    return out;
}

template<class Fn> double timed(Fn fn)
{
    const auto start = Clock::now();
    fn();
    return millis(Clock::now() - start);
}

// Writes every page the write-ahead log holds into the database and has the next write start
// the log again from its beginning: each timed write starts from the same log, and none pays
// for a checkpoint of pages another side or the library's making wrote.
void settleLog(Library &lib)
{
    sqlite3_wal_checkpoint_v2(lib.db().handle(), nullptr, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
}

void report(const char *what, double engine, double bare)
{
    std::printf("%-44s engine %8.1f ms   bare %8.1f ms   ratio %.2f\n", what, engine, bare, engine / bare);
}

} // namespace

int main(int argc, char **argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    BenchLibrary bench(count, {});
    Library &lib = bench.lib();
    // Every asset managed, with a file of its own.
    lib.db().exec("UPDATE assets SET is_managed = 1, file_path = 'assets/' || id || '.' || extension");
    fs::create_directories(lib.assetsDir());
    std::vector<Row> all = rows(lib);
    for (const Row &r : all)
        std::fclose(std::fopen((lib.folder() / r.path).c_str(), "w"));
    if (all.size() < 6000) {
        std::fprintf(stderr, "at least 6,000 assets are needed\n");
        return 1;
    }
    auto idsOf = [&](size_t from, size_t n) {
        std::vector<std::string> ids;
        for (size_t i = from; i < from + n; ++i)
            ids.push_back(all[i].id);
        return ids;
    };

    // ---- a 2,000-asset preview
    BatchRenameRequest preview;
    preview.assetIds = idsOf(0, 2000);
    preview.mode = BatchRenameMode::pattern;
    preview.pattern = "{name}-{n}";
    const auto bareReads = [&] {
        auto q = lib.db().prepare("SELECT seq, filename, file_path, is_managed, imported_at, title FROM assets WHERE id = ?");
        struct stat st;
        for (const std::string &id : preview.assetIds) {
            q.bind(1, id);
            if (q.step())
                ::stat((lib.folder() / q.text(2)).c_str(), &st);
            q.reset();
        }
    };
    // Each once to warm the caches, then timed.
    previewBatchRename(lib, preview);
    bareReads();
    const double enginePreview = timed([&] { previewBatchRename(lib, preview); });
    const double barePreview = timed(bareReads);
    report("preview of 2,000", enginePreview, barePreview);

    // ---- renaming 2,000 files (the engine's and the bare loop's on different assets), five
    // rounds of each in turn, so both meet the same load; the median and the least of each
    BatchRenameRequest rename;
    rename.assetIds = idsOf(2000, 2000);
    rename.mode = BatchRenameMode::add;
    rename.text = "-renamed";
    std::vector<double> engineRenames, bareRenames;
    for (int round = 0; round < 5; ++round) {
        settleLog(lib);
        engineRenames.push_back(timed([&] { applyBatchRename(lib, rename); }));
        settleLog(lib);
        bareRenames.push_back(timed([&] {
            const std::string prefix = "bare" + std::to_string(round) + "-";
            for (size_t i = 4000; i < 6000; ++i) {
                const fs::path from = lib.folder() / all[i].path;
                const fs::path temp = from.parent_path() / ("." + all[i].id + ".tmp");
                const fs::path to = from.parent_path() / (prefix + all[i].id + ".jpg");
                fs::rename(from, temp);
                fs::rename(temp, to);
                all[i].path = "assets/" + prefix + all[i].id + ".jpg";
            }
            lib.db().transaction([&] {
                auto up = lib.db().prepare("UPDATE assets SET filename = ?, file_path = ? WHERE seq = ?");
                for (size_t i = 4000; i < 6000; ++i)
                    up.bind(1, prefix + all[i].id + ".jpg").bind(2, all[i].path).bind(3, all[i].seq).run();
            });
        }));
    }
    std::sort(engineRenames.begin(), engineRenames.end());
    std::sort(bareRenames.begin(), bareRenames.end());
    report("rename of 2,000 files, median of 5", engineRenames[2], bareRenames[2]);
    report("  the least of 5", engineRenames[0], bareRenames[0]);

    // ---- appending to every title
    BatchTextRequest append;
    for (const Row &r : all)
        append.assetIds.push_back(r.id);
    append.field = BatchTextField::title;
    append.operation = BatchTextOperation::append;
    append.value = "tail";
    settleLog(lib);
    const double engineText = timed([&] { applyBatchText(lib, append); });
    settleLog(lib);
    const double bareText = timed([&] {
        lib.db().transaction([&] {
            std::vector<int64_t> seqs;
            auto up = lib.db().prepare("UPDATE assets SET title = CASE WHEN title IS NULL OR title = '' THEN ? ELSE title || ' ' || ? END WHERE seq = ?");
            for (const Row &r : all) {
                up.bind(1, std::string("more")).bind(2, std::string("more")).bind(3, r.seq).run();
                seqs.push_back(r.seq);
            }
            detail::reindexAssets(lib, seqs);
        });
    });
    report("append to every title", engineText, bareText);
    return 0;
}
