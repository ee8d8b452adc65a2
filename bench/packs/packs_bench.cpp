// Pack export and import against their baselines.
//
//   bench_packs [count] [work folder] [manifest entries]
//
// Makes `count` (1,000) JPEG pictures of about 2 MB, imports them into a new library (managed
// copies, hashes, facts, previews, palettes), writes that library as a pack, writes the same
// files as a bare tar through the same archive library (once left in the page cache, once
// flushed to disk with one fsync as the pack is), and imports the pack into an empty library. Each phase runs in a process of its own so its peak memory is its own. Prints each
// phase's seconds and peak memory, and the pack phases' speed as a share of their baselines.
// Then a manifest naming 10,000 small pictures where they lie is imported referenced, beside a
// referenced import of the same paths. Pictures already in the work folder are used again.
#include "codecs/vips_support.h"
#include "core/app_state.h"
#include "import/importer.h"
#include "import/pack.h"
#include "import/qimport.h"

#include <nlohmann/json.hpp>

#include <archive.h>
#include <archive_entry.h>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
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

constexpr int kWidth = 1600, kHeight = 1200;

void generate(const fs::path &dir, int count, int width = kWidth, int height = kHeight)
{
    qe::ensureVips();
    fs::create_directories(dir);
    std::vector<std::thread> workers;
    const int threads = int(std::max(1u, std::thread::hardware_concurrency() / 2));
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            std::vector<uint8_t> px(size_t(width) * height * 3);
            for (int i = t; i < count; i += threads) {
                std::mt19937 rng{uint32_t(i)};
                // Grain makes a JPEG of about 2 MB at this size and quality.
                for (size_t p = 0; p < px.size(); ++p)
                    px[p] = uint8_t((p / 3 % width) / 8 + (i * 7) + (rng() & 63));
                VipsImage *image = vips_image_new_from_memory(px.data(), px.size(), width, height, 3, VIPS_FORMAT_UCHAR);
                const std::string file = (dir / ("photo_" + std::to_string(i) + ".jpg")).string();
                vips_jpegsave(image, file.c_str(), "Q", 92, nullptr);
                g_object_unref(image);
            }
        });
    for (auto &w : workers)
        w.join();
}

std::vector<std::string> listFiles(const fs::path &dir)
{
    std::vector<std::string> files;
    for (const auto &e : fs::directory_iterator(dir))
        files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

double seconds(const std::function<void()> &fn)
{
    const auto start = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void openNewLibrary(const fs::path &work, const std::string &name)
{
    fs::remove_all(work / name);
    fs::create_directories(work / name);
    qe::AppState::instance().setAppDataDir(work / ("app-" + name));
    qe::AppState::instance().createLibrary((work / name).string(), "Bench.quonta");
}

// The same files as a plain tar, through the same archive library and block size; `durable`
// ends it with one fsync, as the pack's export does.
void bareWrite(const std::vector<std::string> &files, const fs::path &target, bool durable)
{
    archive *a = archive_write_new();
    archive_write_set_format_pax_restricted(a);
    archive_write_open_filename(a, target.c_str());
    std::vector<char> buffer(1 << 20);
    int n = 0;
    for (const auto &f : files) {
        archive_entry *e = archive_entry_new();
        archive_entry_set_pathname(e, ("files/" + std::to_string(n++)).c_str());
        archive_entry_set_size(e, int64_t(fs::file_size(f)));
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_perm(e, 0644);
        archive_write_header(a, e);
        std::ifstream in(f, std::ios::binary);
        while (in) {
            in.read(buffer.data(), std::streamsize(buffer.size()));
            if (in.gcount() > 0)
                archive_write_data(a, buffer.data(), size_t(in.gcount()));
        }
        archive_entry_free(e);
    }
    archive_write_close(a);
    archive_write_free(a);
    if (durable) {
        const int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }
}

// Runs `phase` in a child process; its seconds (what it prints) and its peak memory in MB.
std::pair<double, double> inChild(const std::function<double()> &phase)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        std::exit(1);
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        const double s = phase();
        if (write(pipeFds[1], &s, sizeof s) != sizeof s)
            _exit(1);
        _exit(0);
    }
    close(pipeFds[1]);
    double s = -1;
    if (read(pipeFds[0], &s, sizeof s) != sizeof s)
        s = -1;
    close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (s < 0) {
        if (WIFSIGNALED(status))
            std::fprintf(stderr, "a phase's process ended by signal %d\n", WTERMSIG(status));
        else
            std::fprintf(stderr, "a phase's process exited with %d\n", WEXITSTATUS(status));
    }
    return {s, double(usage.ru_maxrss) / 1024.0};
}

} // namespace

int main(int argc, char **argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 1000;
    const fs::path work = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / ("quonta-bench-packs-" + std::to_string(getpid()));
    const fs::path photos = work / "photos";
    fs::create_directories(work);
    // Every phase, the pictures' making too, runs in a child: the parent starts no thread, so
    // no child inherits a lock another thread held at the fork.
    if (!fs::exists(photos) || listFiles(photos).size() != size_t(count)) {
        fs::remove_all(photos);
        inChild([&] {
            generate(photos, count);
            return 0.0;
        });
    }
    const auto files = listFiles(photos);
    uint64_t bytes = 0;
    for (const auto &f : files)
        bytes += fs::file_size(f);
    std::printf("%zu files, %.1f MB\n", files.size(), double(bytes) / 1048576.0);

    const auto [importS, importMb] = inChild([&] {
        openNewLibrary(work, "source");
        return seconds([&] {
            qe::runImport(qe::AppState::instance().library(), {files, std::nullopt, std::nullopt, qe::ImportMode::managed, true}, {});
        });
    });
    const fs::path pack = work / "library.quontapack";
    const auto [exportS, exportMb] = inChild([&] {
        qe::AppState::instance().setAppDataDir(work / "app-source");
        qe::AppState::instance().loadLibrary((work / "source" / "Bench.quonta").string());
        return seconds([&] { qe::exportPack(*qe::AppState::instance().library(), {}, pack); });
    });
    const auto [bareS, bareMb] = inChild([&] { return seconds([&] { bareWrite(files, work / "bare.tar", false); }); });
    fs::remove(work / "bare.tar");
    const auto [durableS, durableMb] = inChild([&] { return seconds([&] { bareWrite(files, work / "bare.tar", true); }); });
    const auto [packImportS, packImportMb] = inChild([&] {
        openNewLibrary(work, "target");
        return seconds([&] { qe::importPack(qe::AppState::instance().library(), pack, {}); });
    });

    std::printf("%-34s %8.2f s  peak %6.0f MB\n", "managed import of the files", importS, importMb);
    std::printf("%-34s %8.2f s  peak %6.0f MB\n", "pack export of the library", exportS, exportMb);
    std::printf("%-34s %8.2f s  peak %6.0f MB\n", "bare tar write of the files", bareS, bareMb);
    std::printf("%-34s %8.2f s  peak %6.0f MB\n", "the same, flushed with one fsync", durableS, durableMb);
    std::printf("%-34s %8.2f s  peak %6.0f MB\n", "pack import into an empty library", packImportS, packImportMb);
    std::printf("pack export speed / bare write: %.2f (target 0.8)\n", bareS / exportS);
    std::printf("pack export speed / flushed bare write: %.2f\n", durableS / exportS);
    std::printf("pack import speed / managed import: %.2f (target 0.8)\n", importS / packImportS);

    // A referenced manifest beside the referenced import of the same paths.
    const int kManifestEntries = argc > 3 ? std::atoi(argv[3]) : 10000;
    const fs::path small = work / "small";
    if (!fs::exists(small) || listFiles(small).size() != size_t(kManifestEntries)) {
        fs::remove_all(small);
        inChild([&] {
            generate(small, kManifestEntries, 320, 240);
            return 0.0;
        });
    }
    const auto smallFiles = listFiles(small);
    nlohmann::json assets = nlohmann::json::array();
    for (const auto &f : smallFiles)
        assets.push_back({{"path", f}});
    const fs::path manifest = work / "referenced.qimport";
    std::ofstream(manifest) << nlohmann::json{{"assets", assets}}.dump();
    const auto [refS, refMb] = inChild([&] {
        openNewLibrary(work, "referenced");
        return seconds([&] {
            qe::runImport(qe::AppState::instance().library(), {smallFiles, std::nullopt, std::nullopt, qe::ImportMode::referenced, true}, {});
        });
    });
    const auto [manifestS, manifestMb] = inChild([&] {
        openNewLibrary(work, "manifest");
        return seconds([&] { qe::importQimport(qe::AppState::instance().library(), manifest, {}, {}); });
    });
    std::printf("%-34s %8.2f s  peak %6.0f MB\n", ("referenced import of " + std::to_string(smallFiles.size()) + " paths").c_str(), refS, refMb);
    std::printf("%-34s %8.2f s  peak %6.0f MB\n", "manifest of the same paths", manifestS, manifestMb);
    std::printf("manifest import speed / referenced import: %.2f (target 0.8)\n", refS / manifestS);

    fs::remove_all(work / "source");
    fs::remove_all(work / "target");
    fs::remove_all(work / "referenced");
    fs::remove_all(work / "manifest");
    fs::remove(manifest);
    fs::remove(pack);
    fs::remove(work / "bare.tar");
    return 0;
}
