// What the search for possible duplicates costs an import into a large library.
//
//   bench_duplicate_search [assets] [files per round] [work folder]
//
// Builds a library of `assets` (100000) synthetic assets with bench/store's builder, gives each a
// perceptual hash (as imported assets have), and copies it twice. Then, in three rounds, imports
// the same new photos (1600x1200 JPEGs, a fresh set per round) into one copy with duplicates
// allowed (no search at all) and into the other with duplicates refused at depth deep, in
// alternating order. Prints both rates and the search's share of the import time, then the
// search alone (possibleDuplicates) per file. A work folder given on the command line is kept,
// and its library reused by the next run (building 100,000 assets takes minutes).
#include "core/util.h"
#include "import/duplicate_search.h"
#include "import/importer.h"
#include "library_builder.h"
#include "media/media_probe.h"
#include "codecs/vips_support.h"
#include "store/settings_store.h"
#include "store/similar_assets.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>
#include <vips/vips.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Colour fields with blobs placed by the seed and some grain: photos that look unrelated to
// each other, as a camera's do, though all share one pixel size.
void writePhoto(const fs::path &file, unsigned seed)
{
    constexpr int w = 1600, h = 1200;
    std::mt19937 rng(seed);
    struct Blob {
        int x, y, r2;
        uint8_t c[3];
    };
    std::vector<Blob> blobs;
    for (int i = 0; i < 10; ++i) {
        const int r = 80 + int(rng() % 400);
        blobs.push_back({int(rng() % w), int(rng() % h), r * r, {uint8_t(rng()), uint8_t(rng()), uint8_t(rng())}});
    }
    const int base[3] = {int(rng() % 256), int(rng() % 256), int(rng() % 256)};
    std::vector<uint8_t> px(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t *p = &px[(size_t(y) * w + x) * 3];
            const int grain = int(rng() & 7);
            for (int k = 0; k < 3; ++k)
                p[k] = uint8_t((base[k] * (x + y) / (w + h) + grain) & 255);
            for (const Blob &b : blobs)
                if ((x - b.x) * (x - b.x) + (y - b.y) * (y - b.y) < b.r2)
                    for (int k = 0; k < 3; ++k)
                        p[k] = uint8_t((b.c[k] + grain) & 255);
        }
    VipsImage *image = vips_image_new_from_memory(px.data(), px.size(), w, h, 3, VIPS_FORMAT_UCHAR);
    vips_jpegsave(image, file.c_str(), "Q", 85, nullptr);
    g_object_unref(image);
}

std::vector<std::string> makeRound(const fs::path &dir, int round, int count)
{
    fs::create_directories(dir);
    std::vector<std::string> files(static_cast<size_t>(count));
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < 3; ++t)
        workers.emplace_back([&, t] {
            for (int i = int(t); i < count; i += 3) {
                const fs::path p = dir / ("photo-" + std::to_string(round) + "-" + std::to_string(i) + ".jpg");
                writePhoto(p, unsigned(round * 100000 + i + 1));
                files[size_t(i)] = p.string();
            }
        });
    for (auto &w : workers)
        w.join();
    return files;
}

// The process's processor time (every thread, user and system), in seconds.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Took {
    double wall = 0, cpu = 0;
};

// Wall time and processor time: on a machine others share, the second says more.
Took importInto(const std::shared_ptr<qe::Library> &lib, const std::vector<std::string> &files, bool search)
{
    const auto start = Clock::now();
    const double cpu = cpuSeconds();
    const auto assets = qe::runImport(lib, {files, std::nullopt, std::nullopt, qe::ImportMode::managed, !search}, {});
    const Took took{seconds(Clock::now() - start), cpuSeconds() - cpu};
    if (assets.size() != files.size())
        std::printf("  (only %zu of %zu imported)\n", assets.size(), files.size());
    return took;
}

} // namespace

int main(int argc, char **argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int perRound = argc > 2 ? std::atoi(argv[2]) : 100;
    const fs::path work = argc > 3 ? fs::path(argv[3]) : fs::temp_directory_path() / ("quonta-dup-bench-" + qe::uuidV4());
    const bool keep = argc > 3;
    qe::ensureImportVips();
    const bool reuse = keep && fs::exists(work / "base" / qe::Library::kDatabaseFile);
    if (!reuse) {
        fs::remove_all(work);
        fs::create_directories(work);
    }
    for (const char *copy : {"plain", "deep", "photos"})
        fs::remove_all(work / copy);

    if (!reuse) {
        auto base = qe::Library::create(work / "base");
        buildLibrary(*base, count);
        const auto start = Clock::now();
        std::mt19937_64 rng(7);
        std::vector<std::string> ids;
        auto q = base->db().prepare("SELECT id FROM assets");
        while (q.step())
            ids.push_back(q.text(0));
        q.reset();
        base->db().transaction([&] {
            for (const auto &id : ids)
                qe::setAssetFingerprint(*base, id, rng());
        });
        std::printf("Fingerprints for %zu assets in %.1f s\n", ids.size(), seconds(Clock::now() - start));
        base->db().checkpoint();
    }
    fs::copy(work / "base", work / "plain", fs::copy_options::recursive);
    fs::copy(work / "base", work / "deep", fs::copy_options::recursive);
    auto plain = qe::Library::open(work / "plain");
    auto deep = qe::Library::open(work / "deep");
    qe::setSetting(*deep, qe::kDuplicateDepthKey, "deep");
    qe::setSetting(*deep, qe::kDuplicateThresholdKey, "75");

    double plainTime = 0, deepTime = 0, plainCpu = 0, deepCpu = 0;
    int imported = 0;
    for (int round = 0; round < 3; ++round) {
        const auto files = makeRound(work / "photos" / std::to_string(round), round, perRound);
        Took p, d;
        if (round % 2 == 0) {
            p = importInto(plain, files, false);
            d = importInto(deep, files, true);
        } else {
            d = importInto(deep, files, true);
            p = importInto(plain, files, false);
        }
        std::printf("Round %d: %d files, no search %.2f s (%.2f s processor), deep search %.2f s (%.2f s processor): "
                    "%+.1f %% wall, %+.1f %% processor\n",
                    round, perRound, p.wall, p.cpu, d.wall, d.cpu, 100.0 * (d.wall - p.wall) / p.wall,
                    100.0 * (d.cpu - p.cpu) / p.cpu);
        plainTime += p.wall;
        deepTime += d.wall;
        plainCpu += p.cpu;
        deepCpu += d.cpu;
        imported += perRound;
    }
    std::printf("\nInto %d assets: %.1f files/s without the search, %.1f files/s at depth deep; the search costs %.1f %% "
                "of the import's wall time and %.1f %% of its processor time\n",
                count, imported / plainTime, imported / deepTime, 100.0 * (deepTime - plainTime) / plainTime,
                100.0 * (deepCpu - plainCpu) / plainCpu);

    // The search alone, for new files against the full library (their fingerprints as the
    // import computes them are not needed here: a random one stands in).
    const auto files = makeRound(work / "photos" / "probe", 9, 60);
    std::mt19937_64 rng(11);
    qe::DuplicatePolicy policy{qe::DuplicateDepth::deep, 75};
    double searchTime = 0;
    std::vector<double> each;
    size_t found = 0;
    for (const auto &f : files) {
        qe::IncomingFile in;
        in.filename = fs::path(f).filename().string();
        in.hash = "probe";
        in.facts = qe::probeMedia(f);
        in.fingerprint = rng();
        const auto start = Clock::now();
        found += qe::possibleDuplicates(*deep, in, policy).size();
        each.push_back(seconds(Clock::now() - start));
        searchTime += each.back();
    }
    std::sort(each.begin(), each.end());
    const double perFile = searchTime / double(files.size());
    const double importPerFile = plainCpu / imported; // processor time a file takes without the search
    std::printf("The search alone: %.3f ms a file on average, median %.3f ms, slowest %.3f ms (%zu candidates over %zu "
                "files); the average is %.2f %% of the %.0f ms of processor time an import of one of these files takes\n",
                1000.0 * perFile, 1000.0 * each[each.size() / 2], 1000.0 * each.back(), found, files.size(),
                100.0 * perFile / importPerFile, 1000.0 * importPerFile);
    plain.reset();
    deep.reset();
    if (!keep)
        fs::remove_all(work);
    return 0;
}
