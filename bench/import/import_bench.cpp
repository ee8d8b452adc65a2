// Import throughput and CPU time against vipsthumbnail over the same photos.
//
//   bench_import [count] [work folder] [mixed|jpeg|small] [rounds]
//
// Makes `count` (200) pictures: "mixed" (the default) of 4000x3000 pixels (JPEG photos, every
// fourth a PNG with alpha, every eighth a GIF), "jpeg" the same size all JPEG, "small" 640x480
// JPEGs. Imports them into a new library (managed copies, content hashes, facts, three preview
// sizes, palettes), then runs vipsthumbnail over the same files once per preview size with the
// import's parallelism (one vipsthumbnail process per worker thread, each over its share of the
// files), `rounds` (1) times alternated. Each phase runs in its own process so its peak memory
// and its CPU time (user and system, its threads and children included) can be read on their
// own. Prints images per second, CPU milliseconds per image and peak memory for both (min and
// median over the rounds), and the previews' total size beside the sources'.
#include "core/app_state.h"
#include "import/importer.h"
#include "media/previews.h"
#include "codecs/vips_support.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <vips/vips.h>

namespace fs = std::filesystem;

namespace {

// Set once in main before generate starts its threads, which then read them without a lock. A
// phase process returns from main before that point and doesn't need them.
int kWidth = 4000, kHeight = 3000;
// True for any kind but "mixed", so "small" is all JPEG as well.
bool kJpegOnly = false;

// Spreads the pictures over one thread per processor. Both the pixels and the file name come from
// the picture's number alone, so the thread count changes neither and no two threads write the
// same file.
void generate(const fs::path &dir, int count)
{
    qe::ensureVips();
    fs::create_directories(dir);
    std::vector<std::thread> workers;
    const int threads = int(std::max(1u, std::thread::hardware_concurrency()));
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            // One buffer per thread, reused for all its pictures: 36,000,000 bytes at 4000x3000,
            // so memory grows with the thread count and not with the picture count.
            std::vector<uint8_t> px(size_t(kWidth) * kHeight * 3);
            // Strided shares need no shared counter: with 8 threads, thread 3 makes pictures 3,
            // 11, 19 and so on.
            for (int i = t; i < count; i += threads) {
                std::mt19937 rng{uint32_t(i)};
                const int cx = int(rng() % kWidth), cy = int(rng() % kHeight);
                // Smooth colour fields with grain: close enough to a photo for the codec.
                for (int y = 0; y < kHeight; ++y)
                    for (int x = 0; x < kWidth; ++x) {
                        uint8_t *p = &px[(size_t(y) * kWidth + x) * 3];
                        const int d = (std::abs(x - cx) + std::abs(y - cy)) / 24;
                        // The low four bits give 0 to 15. The same value goes into all three
                        // channels, so the grain mostly changes brightness rather than hue.
                        const int grain = int(rng() & 15);
                        p[0] = uint8_t((x / 16 + i * 7 + grain) & 255);
                        p[1] = uint8_t((y / 12 + d + grain) & 255);
                        p[2] = uint8_t((d * 3 + i * 13 + grain) & 255);
                    }
                // libvips refers to these pixels without copying them, so px must stay unchanged
                // until the image is released at the end of the pass.
                VipsImage *image =
                    vips_image_new_from_memory(px.data(), px.size(), kWidth, kHeight, 3, VIPS_FORMAT_UCHAR);
                // Starting at 1000 keeps the numbers at four digits up to picture 8999, so sorting
                // by name also sorts by number.
                const std::string stem = "photo_" + std::to_string(1000 + i);
                bool saved = false;
                // The empty branch leaves saved false, which sends the picture to the JPEG save
                // below. The GIF test has to precede the PNG test because 7 and 15 satisfy both: 3
                // and 11 become PNG, 7 and 15 GIF.
                if (kJpegOnly) {
                } else if (i % 8 == 7) {
                    saved = vips_gifsave(image, (dir / (stem + ".gif")).c_str(), nullptr) == 0;
                } else if (i % 4 == 3) {
                    VipsImage *alpha = nullptr;
                    if (vips_bandjoin_const1(image, &alpha, 200.0, nullptr) == 0) {
                        saved = vips_pngsave(alpha, (dir / (stem + ".png")).c_str(), "compression", 1, nullptr) == 0;
                        g_object_unref(alpha);
                    }
                }
                // Reached by ordinary JPEG pictures and also when a GIF or PNG save failed. The
                // JPEG takes the failed picture's place, and clearing the error buffer keeps old
                // messages from piling up.
                if (!saved) {
                    vips_error_clear();
                    vips_jpegsave(image, (dir / (stem + ".jpg")).c_str(), "Q", 90, nullptr);
                }
                g_object_unref(image);
            }
        });
    for (auto &w : workers)
        w.join();
}

// Directory order is unspecified, so the sort gives both phases the same list in the same order.
std::vector<std::string> listPhotos(const fs::path &dir)
{
    std::vector<std::string> files;
    for (const auto &e : fs::directory_iterator(dir))
        if (e.path().extension() == ".jpg" || e.path().extension() == ".png" || e.path().extension() == ".gif")
            files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

// Runs in a process of its own, started by runPhase, with standard output connected to its pipe.
// Creating the library and listing the photos happen before the clock starts, so the time covers
// the import call alone.
int importPhase(const fs::path &photos, const fs::path &work)
{
    // Starts each round with an empty library, also after a run that stopped before its own
    // clean-up.
    fs::remove_all(work / "library-parent");
    fs::create_directories(work / "library-parent");
    qe::AppState::instance().setAppDataDir(work / "app");
    qe::AppState::instance().createLibrary((work / "library-parent").string(), "Bench.quonta");
    const auto files = listPhotos(photos);
    const auto start = std::chrono::steady_clock::now();
    const auto assets = qe::runImport(qe::AppState::instance().library(),
                                      {files, std::nullopt, std::nullopt, qe::ImportMode::managed, true}, {});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // runPhase parses this line as a count followed by seconds; change the two formats together.
    std::printf("%zu %.3f\n", assets.size(), seconds);
    return assets.size() == files.size() ? 0 : 1;
}

// Goes through the preview sizes one after another, starting a group of processes for each and
// waiting for the whole group before the next. Waiting also adds their processor time to what
// runPhase reads for this phase.
int vipsPhase(const fs::path &photos, const fs::path &work)
{
    const auto files = listPhotos(photos);
    // The same parallelism as the import: one process per worker thread, each over its share,
    // each process one thread as each import worker is.
    setenv("VIPS_CONCURRENCY", "1", 1);
    const size_t workers = std::max(1u, std::thread::hardware_concurrency());
    const auto start = std::chrono::steady_clock::now();
    for (qe::PreviewSize size : qe::kAllPreviewSizes) {
        const fs::path out = work / "vipsthumbnail" / qe::previewSizeName(size);
        fs::create_directories(out);
        // The square is a bounding box that keeps proportions: with a side of 400, a 4000x3000
        // photo becomes 400x300, so the side is the long edge.
        const std::string side = std::to_string(qe::previewLongSide(size));
        std::vector<pid_t> children;
        // The second condition avoids a process without input: with 3 files and 8 workers, 3
        // processes start.
        for (size_t w = 0; w < workers && w < files.size(); ++w) {
            // The first entry is the program's own name, as exec expects. vipsthumbnail replaces
            // %s with the input's name without its extension, which is unique per picture.
            std::vector<std::string> args = {"vipsthumbnail", "--size", side + "x" + side, "--output",
                                             (out / "%s.jpg[Q=82,strip]").string()};
            for (size_t i = w; i < files.size(); i += workers)
                args.push_back(files[i]);
            // These pointers lead into the strings of args, so args must not change between here
            // and the exec. The closing null marks the end of the list.
            std::vector<char *> argv;
            for (auto &a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            const pid_t pid = fork();
            if (pid == 0) {
                execvp("vipsthumbnail", argv.data());
                // Reached only if the exec failed. _exit leaves without flushing output buffers
                // inherited from the parent, and 127 makes the wait below count a failure.
                _exit(127);
            }
            children.push_back(pid);
        }
        // Waits for all the children before judging, so a failure leaves none running behind it.
        bool failed = false;
        for (const pid_t pid : children) {
            int status = 0;
            waitpid(pid, &status, 0);
            // The exit code means something only after a normal exit, so WIFEXITED is tested
            // first; a child ended by a signal also counts as failed.
            failed = failed || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
        }
        if (failed) {
            std::fprintf(stderr, "vipsthumbnail failed (is libvips-tools installed?)\n");
            return 1;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Each picture counts once although it was resized for all the sizes, which matches how the
    // import counts. A failure above returns before this line, leaving runPhase with zeros.
    std::printf("%zu %.3f\n", files.size(), seconds);
    return 0;
}

// Zeros for images or seconds mean the phase gave no result; main stops on them before dividing.
struct PhaseResult {
    size_t images = 0;
    double seconds = 0;
    long peakKb = 0;
    double cpuSeconds = 0; // user and system
};

// Starts this program again with the phase's flag, reads its one-line result through a pipe and
// collects its resource use when it ends.
PhaseResult runPhase(const char *self, const char *phase, const fs::path &photos, const fs::path &work)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        execl(self, self, phase, photos.c_str(), work.c_str(), nullptr);
        _exit(127);
    }
    // The parent must drop its own write end, or the read below would never see the end of the
    // pipe if the child died without printing.
    close(fds[1]);
    char buf[256] = {0};
    // Blocks until the phase prints or ends. One byte is held back so that the zeroed buffer stays
    // terminated for sscanf.
    const ssize_t n = read(fds[0], buf, sizeof buf - 1);
    close(fds[0]);
    int status = 0;
    rusage usage{};
    // wait4 gives the usage of this one child, including the descendants it waited for, so earlier
    // phases don't add to the figure.
    wait4(pid, &status, 0, &usage);
    PhaseResult r;
    if (n > 0)
        std::sscanf(buf, "%zu %lf", &r.images, &r.seconds);
    r.peakKb = usage.ru_maxrss;
    const auto secondsOf = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    r.cpuSeconds = secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime);
    return r;
}

// A missing folder counts as 0 bytes, because the error code overload yields an empty walk instead
// of throwing.
uintmax_t bytesUnder(const fs::path &dir)
{
    uintmax_t total = 0;
    std::error_code ec;
    for (const auto &e : fs::recursive_directory_iterator(dir, ec))
        if (e.is_regular_file())
            total += e.file_size();
    return total;
}

// Takes a copy so the caller's order survives the sort. The list must not be empty; for an even
// count it picks the upper middle value, the third smallest of four.
double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    // The two phase calls are recognised before the ordinary arguments are read. runPhase passes
    // exactly a flag and two folders, hence the count of 4.
    if (argc == 4 && std::string(argv[1]) == "--import")
        return importPhase(argv[2], argv[3]);
    if (argc == 4 && std::string(argv[1]) == "--vipsthumbnail")
        return vipsPhase(argv[2], argv[3]);

    const int count = argc > 1 ? std::atoi(argv[1]) : 200;
    const std::string kind = argc > 3 ? argv[3] : "mixed";
    const int rounds = argc > 4 ? std::max(1, std::atoi(argv[4])) : 1;
    if (kind == "small") {
        kWidth = 640;
        kHeight = 480;
    }
    kJpegOnly = kind != "mixed";
    const fs::path work = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / "quonta-import-bench";
    const fs::path photos = work / ("photos-" + kind);
    // The existence test comes first because listing a missing folder throws. Pictures of the same
    // kind and count are reused; otherwise the folder is emptied so no extras remain.
    if (!fs::exists(photos) || listPhotos(photos).size() != size_t(count)) {
        fs::remove_all(photos);
        std::printf("Making %d photos of %dx%d in %s ...\n", count, kWidth, kHeight, photos.c_str());
        std::fflush(stdout);
        generate(photos, count);
    }
    const char *self = "/proc/self/exe";
    char exe[4096] = {0};
    // readlink adds no terminator, so the zeroed buffer keeps its last byte free.
    if (readlink(self, exe, sizeof exe - 1) <= 0)
        return 1;
    struct Side {
        const char *name;
        const char *phase;
        std::vector<double> rate, cpuMs, peakMb;
    };
    // The import must stay first: the size measurement and the final ratio both rely on index 0.
    Side sides[2] = {{"import", "--import", {}, {}, {}}, {"vipsthumbnail", "--vipsthumbnail", {}, {}, {}}};
    uintmax_t previews = 0, thumbnails = 0;
    for (int round = 0; round < rounds; ++round)
        for (Side &side : sides) {
            const PhaseResult r = runPhase(exe, side.phase, photos, work);
            if (r.seconds <= 0 || r.images == 0) {
                std::fprintf(stderr, "a phase failed\n");
                return 1;
            }
            side.rate.push_back(double(r.images) / r.seconds);
            side.cpuMs.push_back(r.cpuSeconds * 1000.0 / double(r.images));
            side.peakMb.push_back(double(r.peakKb) / 1024.0);
            // Measured now because the next round's import deletes the library; the totals printed
            // are those of the last round.
            if (&side == &sides[0])
                previews = bytesUnder(work / "library-parent" / "Bench.quonta" / "cache" / "previews");
            else
                thumbnails = bytesUnder(work / "vipsthumbnail");
        }
    std::printf("%d %s pictures, %d round(s) alternated            min      median\n", count, kind.c_str(), rounds);
    for (const Side &side : sides) {
        const auto least = [](const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); };
        const auto most = [](const std::vector<double> &v) { return *std::max_element(v.begin(), v.end()); };
        std::printf("%-14s images/s          %9.1f %9.1f (best %.1f)\n", side.name, least(side.rate), medianOf(side.rate),
                    most(side.rate));
        std::printf("%-14s CPU ms per image  %9.2f %9.2f\n", side.name, least(side.cpuMs), medianOf(side.cpuMs));
        std::printf("%-14s peak memory MB    %9.0f %9.0f\n", side.name, least(side.peakMb), medianOf(side.peakMb));
    }
    std::printf("CPU per image, import/vipsthumbnail (medians): %.2f\n", medianOf(sides[0].cpuMs) / medianOf(sides[1].cpuMs));
    std::printf("sources %.1f MB, previews %.1f MB (vipsthumbnail's three sizes %.1f MB)\n", double(bytesUnder(photos)) / 1e6,
                double(previews) / 1e6, double(thumbnails) / 1e6);
    // The photos stay, so a later run with the same kind and count can skip making them.
    fs::remove_all(work / "library-parent");
    fs::remove_all(work / "vipsthumbnail");
    return 0;
}
