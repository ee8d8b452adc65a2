// Builds a library of synthetic assets (100,000 by default, with tags, folders and palettes) and
// times a smart folder of five rules (tag any of two, rating at least 3, imported on or after a
// day, size under 10 MB, name containing "img"), counted and listed, once as one query and once
// as a chain of three folders, each beside the same conditions written by hand as one SQLite
// query (bound values, the same visibility, the same record building for the listing). Then
// the recount of 50 sidebar counts after one edit of a folder.
//
//   bench_smart_folder [asset count]
#include "bench_library.h"
#include "store/smart_folder_store.h"
#include "store/store_internal.h"
#include "store/time_text.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <time.h>
#include <vector>

using namespace qe;

namespace {

constexpr int kRuns = 15;
const char *const kDay = "2023-12-15";
constexpr int64_t kTenMegabytes = 10LL * 1024 * 1024;

double threadCpuMillis()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

// The median processor time of this thread (the store runs on it) over the runs, after one
// warm-up run: on a loaded machine the wall time also counts waiting for a core.
double median(int runs, const std::function<void()> &fn)
{
    fn();
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        const double start = threadCpuMillis();
        fn();
        t.push_back(threadCpuMillis() - start);
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

SmartFolderRule rule(FieldType field, Operator op, std::string value)
{
    SmartFolderRule r;
    r.conjunction = Conjunction::and_;
    r.field = field;
    r.operator_ = op;
    r.value = std::move(value);
    return r;
}

// The same conditions as the five rules, the way one would write them by hand.
Sql handWhere(Library &lib)
{
    Sql where(" WHERE a.deleted_at IS NULL AND a.seq IN (SELECT m.asset_seq FROM tag_assets m JOIN tags n ON n.id = m.tag_id "
              "WHERE n.name COLLATE NOCASE IN (");
    where.bind("tag-1") << ", ";
    where.bind("tag-2") << ")) AND coalesce(a.rating, 0) >= ";
    where.bind(int64_t(3)) << " AND a.imported_at >= ";
    where.bind(isoFromMillis(*parseIsoMillis(kDay, false))) << " AND a.file_size < ";
    where.bind(kTenMegabytes) << " AND instr(lower(a.filename), lower(";
    where.bind("img") << ")) > 0";
    detail::appendVisibility(where, lib);
    return where;
}

void row(const char *what, double engine, double hand, int64_t n)
{
    std::printf("  %-34s engine %8.2f ms cpu   by hand %8.2f ms cpu   ratio %5.2f   (%lld assets)\n", what, engine, hand,
                hand > 0 ? engine / hand : 0.0, static_cast<long long>(n));
}

} // namespace

int main(int argc, char **argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    std::printf("Smart folder over %d assets (median processor time of %d runs; the sidebar of 3)\n", count, kRuns);
    BenchLibrary bench(count, BuildOptions{.realistic = true});
    Library &lib = bench.lib();

    const SmartFolderRule tags = rule(FieldType::tag, Operator::listAny, R"(["tag-1","tag-2"])");
    const SmartFolderRule rating = rule(FieldType::rating, Operator::gte, "3");
    const SmartFolderRule date = rule(FieldType::dateImported, Operator::gte, kDay);
    const SmartFolderRule size = rule(FieldType::fileSize, Operator::lt, std::to_string(kTenMegabytes));
    const SmartFolderRule name = rule(FieldType::filename, Operator::contains, "img");
    const std::vector<SmartFolderQuery> single{SmartFolderQuery{{tags, rating, date, size, name}}};
    const std::vector<SmartFolderQuery> chain{SmartFolderQuery{{tags}}, SmartFolderQuery{{rating, date}},
                                              SmartFolderQuery{{size, name}}};

    int64_t handCount = 0;
    const double handCounting = median(kRuns, [&] {
        Sql q("SELECT count(*) FROM assets a");
        q << handWhere(lib);
        auto st = q.prepare(lib.db());
        st.step();
        handCount = st.int64(0);
    });
    size_t handListed = 0;
    const double handListing = median(kRuns, [&] {
        Sql q("SELECT ");
        q << detail::kAssetColumns << " FROM assets a" << handWhere(lib) << " ORDER BY a.imported_at DESC, a.seq DESC";
        handListed = detail::queryAssets(lib, q, detail::RowDetail::Full).size();
    });

    for (const auto &[label, queries] : {std::pair{"five rules", &single}, std::pair{"three-deep chain", &chain}}) {
        int64_t n = 0;
        const double counting = median(kRuns, [&] { n = countSmartFolderAssets(lib, *queries); });
        if (n != handCount) {
            std::fprintf(stderr, "%s counts %lld, the hand query %lld\n", label, static_cast<long long>(n), static_cast<long long>(handCount));
            return 1;
        }
        std::printf("%s\n", label);
        row("count", counting, handCounting, n);
        size_t listed = 0;
        const double listing = median(kRuns, [&] { listed = smartFolderAssets(lib, *queries).size(); });
        if (listed != handListed) {
            std::fprintf(stderr, "%s lists %zu, the hand query %zu\n", label, listed, handListed);
            return 1;
        }
        row("execute (records built)", listing, handListing, int64_t(listed));
    }

    // The sidebar: 50 folders of one to three rules; an edit of one recounts every folder.
    std::vector<SmartFolder> folders;
    for (int i = 0; i < 50; ++i) {
        SmartFolder f;
        f.id = "bench-" + std::to_string(i);
        f.name = "Folder " + std::to_string(i);
        f.createdAt = i;
        f.query.rules.push_back(rule(FieldType::tag, Operator::listAny, "[\"tag-" + std::to_string(i) + "\"]"));
        if (i % 2 == 0)
            f.query.rules.push_back(rule(FieldType::rating, Operator::gte, std::to_string(1 + i % 5)));
        if (i % 3 == 0)
            f.query.rules.push_back(rule(FieldType::fileSize, Operator::lt, std::to_string(kTenMegabytes / (1 + i % 4))));
        createSmartFolder(lib, f);
        folders.push_back(f);
    }
    int edits = 0;
    const double recount = median(3, [&] {
        SmartFolder edited = folders[0];
        edited.name = "Edited " + std::to_string(++edits);
        updateSmartFolder(lib, edited);
        int64_t total = 0;
        for (const SmartFolder &f : allSmartFolders(lib))
            if (f.id.rfind("bench-", 0) == 0)
                total += countSmartFolderAssets(lib, {f.query});
        if (total < 0)
            std::exit(1);
    });
    std::printf("sidebar\n  %-34s %8.2f ms cpu\n", "one edit, then 50 counts", recount);
    return 0;
}
