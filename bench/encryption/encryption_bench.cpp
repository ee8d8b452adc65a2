// bench_encryption [files=200] [megabytes-per-file=10] [video-megabytes=1024]
//
// 1. A folder of `files` generated files is encrypted (full level) by encryptFolderAssets; the
//    yardstick is a bare secretstream loop that reads the same files and writes sealed copies
//    (64 KiB messages, flushed) beside them on the same disk. Ratio: yardstick / engine.
// 2. A generated video of `video-megabytes` is read whole through /api/assets/<id>/file,
//    encrypted and plain. Ratio: plain / encrypted.
// 3. The master password turned off over the same sealed files (disableMasterPassword decrypts
//    them all); the yardstick is a bare secretstream loop that opens sealed copies of the same
//    files and writes them plain beside them. Ratio: yardstick / engine. Meanwhile getSetting is
//    called again and again through the host's asynchronous path; its p95 is set against the
//    same calls with nothing running.
// Argon2id runs are counted around one unlock.
#include "core/app_state.h"
#include "crypto/qrx.h"
#include "engine_harness.h"
#include "http/api_server.h"
#include "store/library_keys.h"

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <unistd.h>

namespace fs = std::filesystem;
using harness::call;
using harness::result;
using Clock = std::chrono::steady_clock;

namespace {

double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Fills `p` with pseudo-random bytes from `seed`, so the same seed gives the same file in every
// run. The block holds 1 << 17 words of 8 bytes, 1 MiB, and is refilled before each write; a 10
// MiB file takes ten rounds. With `bytes` at 0 the loop is skipped and an empty file is left.
void writeRandom(const fs::path &p, size_t bytes, uint32_t seed)
{
    std::mt19937_64 rng(seed);
    std::vector<uint64_t> block(1 << 17);
    std::ofstream out(p, std::ios::binary);
    for (size_t done = 0; done < bytes;) {
        for (auto &w : block)
            w = rng();
        // The last block is cut to what is left, so the size is exact even when it is not a
        // multiple of 1 MiB.
        const size_t n = std::min(bytes - done, block.size() * 8);
        out.write(reinterpret_cast<const char *>(block.data()), std::streamsize(n));
        done += n;
    }
}

// Asks the kernel to forget the cached pages of each file, so that the timed read after it goes to
// the disk. Offset 0 with length 0 means the whole file. A file that cannot be opened is passed
// over.
void dropCaches(const std::vector<fs::path> &files)
{
    for (const auto &f : files) {
        const int fd = ::open(f.c_str(), O_RDONLY);
        if (fd >= 0) {
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
            ::close(fd);
        }
    }
}

// The yardstick: read, seal in 64 KiB messages, write beside, flush; nothing else.
double bareLoop(const std::vector<fs::path> &files, const unsigned char *key)
{
    const auto start = Clock::now();
    // `sealed` has to be larger than `plain`: secretstream adds 17 bytes to every message.
    std::vector<unsigned char> plain(qe::qrx::kChunk), sealed(qe::qrx::kCipherChunk);
    for (const auto &f : files) {
        const int in = ::open(f.c_str(), O_RDONLY);
        const fs::path outPath = f.string() + ".bare";
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        crypto_secretstream_xchacha20poly1305_state st;
        unsigned char header[crypto_secretstream_xchacha20poly1305_HEADERBYTES];
        crypto_secretstream_xchacha20poly1305_init_push(&st, header, key);
        // The stream header goes first, since without it the messages after it cannot be opened.
        if (::write(out, header, sizeof header) < 0)
            std::abort();
        for (;;) {
            const ssize_t n = ::read(in, plain.data(), plain.size());
            if (n < 0)
                std::abort();
            unsigned long long len = 0;
            // A read shorter than the buffer is taken as the end of the file, and its message
            // carries the FINAL tag. A file that is an exact multiple of 64 KiB therefore ends
            // with an empty message: 10 MiB gives 160 full ones, then a 161st with n = 0.
            crypto_secretstream_xchacha20poly1305_push(&st, sealed.data(), &len, plain.data(), size_t(n), nullptr, 0,
                                                       n < ssize_t(plain.size()) ? crypto_secretstream_xchacha20poly1305_TAG_FINAL : 0);
            if (::write(out, sealed.data(), size_t(len)) < 0)
                std::abort();
            if (n < ssize_t(plain.size()))
                break;
        }
        ::fsync(out);
        ::close(out);
        ::close(in);
        // Removed inside the timed loop, so the figure includes the deletion, and no more than one
        // extra copy is on the disk at a time.
        fs::remove(outPath);
    }
    return seconds(start);
}

// The yardstick of a removal: seals each file in 64 KiB messages (not timed), then reads the sealed
// copy, opens every message and writes the plain bytes beside it, flushed.
double barePull(const std::vector<fs::path> &files, const unsigned char *key)
{
    std::vector<unsigned char> plain(qe::qrx::kChunk), sealed(qe::qrx::kCipherChunk);
    std::vector<fs::path> sealedCopies;
    for (const auto &f : files) {
        std::ifstream in(f, std::ios::binary);
        const fs::path outPath = f.string() + ".bare";
        std::ofstream out(outPath, std::ios::binary);
        crypto_secretstream_xchacha20poly1305_state st;
        unsigned char header[crypto_secretstream_xchacha20poly1305_HEADERBYTES];
        crypto_secretstream_xchacha20poly1305_init_push(&st, header, key);
        out.write(reinterpret_cast<const char *>(header), sizeof header);
        for (;;) {
            in.read(reinterpret_cast<char *>(plain.data()), std::streamsize(plain.size()));
            // At the end of the file read() sets the fail state, but gcount() still tells how many
            // bytes arrived, so the short last piece is sealed too.
            const auto n = size_t(in.gcount());
            unsigned long long len = 0;
            const bool last = n < plain.size();
            crypto_secretstream_xchacha20poly1305_push(&st, sealed.data(), &len, plain.data(), n, nullptr, 0,
                                                       last ? crypto_secretstream_xchacha20poly1305_TAG_FINAL : 0);
            out.write(reinterpret_cast<const char *>(sealed.data()), std::streamsize(len));
            if (last)
                break;
        }
        sealedCopies.push_back(outPath);
    }
    // The output streams were closed at the end of each round, so the copies are complete here.
    // Their pages are dropped before the clock starts, since they have just been written and would
    // otherwise be read from memory.
    dropCaches(sealedCopies);
    const auto start = Clock::now();
    for (const auto &f : sealedCopies) {
        const int in = ::open(f.c_str(), O_RDONLY);
        const fs::path outPath = f.string() + ".plain";
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        crypto_secretstream_xchacha20poly1305_state st;
        unsigned char header[crypto_secretstream_xchacha20poly1305_HEADERBYTES];
        if (::read(in, header, sizeof header) != ssize_t(sizeof header) ||
            crypto_secretstream_xchacha20poly1305_init_pull(&st, header, key) != 0)
            std::abort();
        for (;;) {
            // Reads must fall on message boundaries: a buffer of exactly one sealed message takes
            // each full message whole, and the shorter last one comes as a short read. Another
            // buffer size would make the pull fail.
            const ssize_t n = ::read(in, sealed.data(), sealed.size());
            if (n <= 0)
                break;
            unsigned long long len = 0;
            unsigned char tag = 0;
            // A nonzero result means the message did not authenticate. The state advances with
            // each message, so they have to be opened in the order in which they were sealed.
            if (crypto_secretstream_xchacha20poly1305_pull(&st, plain.data(), &len, &tag, sealed.data(), size_t(n), nullptr, 0) != 0)
                std::abort();
            if (::write(out, plain.data(), size_t(len)) < 0)
                std::abort();
            if (tag == crypto_secretstream_xchacha20poly1305_TAG_FINAL)
                break;
        }
        ::fsync(out);
        ::close(out);
        ::close(in);
        fs::remove(outPath);
    }
    // Taken before the sealed copies are deleted, so that cleanup is not counted; the deletion of
    // each plain file above is.
    const double took = seconds(start);
    for (const auto &f : sealedCopies)
        fs::remove(f);
    return took;
}

// One getSetting through the host's path (the settings' ordered lane), in milliseconds.
double settingRoundTrip()
{
    const auto bytes = harness::encode(std::string("grid.zoom_level"));
    // The arguments are copied to a malloc'd buffer, which this function does not free once
    // callAsync has been given it.
    auto *buffer = static_cast<uint8_t *>(std::malloc(bytes.size()));
    std::memcpy(buffer, bytes.data(), bytes.size());
    // Encoding and opening the port come before the clock starts, so the sample covers the call
    // and its reply.
    const int64_t port = harness::openPort();
    const auto start = Clock::now();
    qe::Runtime::instance().callAsync(harness::functionId("getSetting"), port, buffer, bytes.size());
    // A missing reply is reported but the time waited is still returned, so it counts as a very
    // slow sample in the percentile.
    if (!harness::waitForReply(port))
        std::fprintf(stderr, "getSetting did not answer within a minute\n");
    return seconds(start) * 1000;
}

// Takes the samples by value, so sorting leaves the caller's order alone. For 200 samples the
// index is 200 * 95 / 100 = 190, the 191st smallest. No samples gives 0, which the caller's ratio
// checks for before dividing.
double p95(std::vector<double> samples)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, samples.size() * 95 / 100)];
}

double readWhole(uint16_t port, const std::string &path, const httplib::Headers &headers, uint64_t &bytes)
{
    httplib::Client c("127.0.0.1", port);
    c.set_read_timeout(300);
    bytes = 0;
    const auto start = Clock::now();
    // The receiver counts each piece and lets it go, so a video of a gigabyte is never held in
    // memory; returning true keeps the transfer going. `bytes` was reset above, so a repeated read
    // does not add to the last one.
    auto r = c.Get(path, headers, [&](const char *, size_t n) {
        bytes += n;
        return true;
    });
    if (!r || r->status != 200)
        std::fprintf(stderr, "GET %s failed\n", path.c_str());
    return seconds(start);
}

} // namespace

// Runs the parts in the order 1, 3, 2: turning the password off needs the files part 1 sealed, and
// part 2 needs the password set again. The targets are only printed; missing one does not change
// the exit code.
int main(int argc, char **argv)
{
    // Each figure as soon as it is known, so a run cut short still shows the ones before.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int files = argc > 1 ? std::atoi(argv[1]) : 200;
    // The shift turns megabytes into bytes: 10 << 20 is 10,485,760. The figures printed later use
    // decimal units, so 200 such files show as 2.10 GB.
    const size_t perFile = size_t(argc > 2 ? std::atoi(argv[2]) : 10) << 20;
    const size_t video = size_t(argc > 3 ? std::atoi(argv[3]) : 1024) << 20;
    const std::string password = "benchmark password";
    harness::TestLibrary lib;
    harness::TempDir src;
    result<harness::Unit>(call("setMasterPassword", password));
    auto folder = [&](const char *name) {
        return result<qe::Folder>(call("createFolder", std::string(name), std::optional<std::string>(), std::optional<std::string>())).id;
    };
    const std::string sealedId = folder("Sealed"), videoId = folder("Videos");

    std::vector<std::string> paths;
    for (int i = 0; i < files; ++i) {
        const fs::path p = src / ("file" + std::to_string(i) + ".bin");
        // The index is the seed, so the files differ from each other but are the same in the next
        // run.
        writeRandom(p, perFile, uint32_t(i));
        paths.push_back(p.string());
    }
    result<std::vector<qe::Asset>>(call("importAssets", paths, std::optional<std::string>(sealedId), std::optional<std::string>(),
                                        qe::ImportMode::managed, true));
    std::vector<fs::path> managed;
    for (const auto &e : fs::directory_iterator(lib.lib->assetsDir()))
        managed.push_back(e.path());

    // 1. the folder's files, after the yardstick over the same managed copies
    unsigned char key[crypto_secretstream_xchacha20poly1305_KEYBYTES];
    // A random key for the yardsticks alone; it is not derived from the password, so no password
    // hashing enters their times.
    crypto_secretstream_xchacha20poly1305_keygen(key);
    dropCaches(managed);
    // Has to run before encryptFolderAssets, while the managed copies are still plain. The caches
    // are dropped again afterwards, because this loop has just read the same files.
    const double bare = bareLoop(managed, key);
    dropCaches(managed);
    // Set before the clock starts, so only the encryption itself is timed.
    result<harness::Unit>(call("setFolderPassword", sealedId, std::string("full_encryption")));
    auto start = Clock::now();
    const int32_t changed = result<int32_t>(call("encryptFolderAssets", sealedId, password, std::string("full_encryption")));
    const double engine = seconds(start);
    const double gb = double(files) * double(perFile) / 1e9;
    // `changed` is the engine's own count, while the volume comes from the arguments, so the rates
    // hold when the count equals `files`. A bare loop of 8 s against an engine time of 10 s gives
    // 0.80; higher is better.
    std::printf("encrypt %d files (%.2f GB): engine %.2f s (%.0f MB/s), bare loop %.2f s (%.0f MB/s), ratio %.2f (at least 0.7)\n",
                changed, gb, engine, gb * 1000 / engine, bare, gb * 1000 / bare, bare / engine);

    // 3. the password turned off over the same sealed files, with settings read meanwhile
    {
        // Listed afresh instead of reusing `managed`, so the names are those on disk after the
        // encryption.
        std::vector<fs::path> sealedFiles;
        for (const auto &e : fs::directory_iterator(lib.lib->assetsDir()))
            sealedFiles.push_back(e.path());
        // The yardstick seals its own copies from the generated sources, which are still plain,
        // since the managed files are now encrypted.
        std::vector<fs::path> originals(paths.begin(), paths.end());
        dropCaches(originals);
        const double barePlain = barePull(originals, key);
        // The idle samples must all be taken before the disable is started, or they would not be a
        // baseline.
        std::vector<double> idle, busy;
        for (int i = 0; i < 200; ++i)
            idle.push_back(settingRoundTrip());
        dropCaches(sealedFiles);
        const auto args = harness::encode(password);
        auto *buffer = static_cast<uint8_t *>(std::malloc(args.size()));
        std::memcpy(buffer, args.data(), args.size());
        const int64_t disablePort = harness::openPort();
        start = Clock::now();
        // Sent asynchronously so that this thread can go on timing settings while the files are
        // decrypted. The reply has a port of its own, apart from those of the getSetting calls.
        qe::Runtime::instance().callAsync(harness::functionId("disableMasterPassword"), disablePort, buffer, args.size());
        // The end is noticed only between samples, so the measured time can be longer than the
        // real one by a round trip and the 5 ms pause. If the reply is there at the first check,
        // `busy` stays empty.
        while (harness::messages(disablePort).empty()) {
            busy.push_back(settingRoundTrip());
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const double disable = seconds(start);
        const auto reply = harness::messages(disablePort);
        // A failed disable is reported here, but the figures are still printed, so they mean
        // nothing after this message.
        if (reply.front().action != 0)
            std::fprintf(stderr, "disable failed: %s\n", reply.front().text.c_str());
        std::printf("disable over %d files (%.2f GB): engine %.2f s (%.0f MB/s), bare loop %.2f s (%.0f MB/s), ratio %.2f "
                    "(at least 0.8)\n",
                    files, gb, disable, gb * 1000 / disable, barePlain, gb * 1000 / barePlain, barePlain / disable);
        std::printf("getSetting p95: %.2f ms idle, %.2f ms during the disable (%zu calls), ratio %.2f (at most 2)\n", p95(idle),
                    p95(busy), busy.size(), p95(idle) > 0 ? p95(busy) / p95(idle) : 0.0);
        // Part 2 encrypts another folder with this password, so it has to exist again.
        result<harness::Unit>(call("setMasterPassword", password));
    }

    // 2. a video through /file, plain and encrypted
    writeRandom(src / "plain.bin", video, 77);
    writeRandom(src / "sealed.bin", video, 78);
    // `const auto` copies the asset out of the temporary vector; a reference to its element would
    // dangle after this statement. This video is put in no folder, so encrypting `videoId` leaves
    // it plain.
    const auto plainAsset = result<std::vector<qe::Asset>>(call("importAssets", std::vector<std::string>{(src / "plain.bin").string()},
                                                                std::optional<std::string>(), std::optional<std::string>(),
                                                                qe::ImportMode::managed, true))[0];
    const auto sealedAsset = result<std::vector<qe::Asset>>(call("importAssets", std::vector<std::string>{(src / "sealed.bin").string()},
                                                                 std::optional<std::string>(videoId), std::optional<std::string>(),
                                                                 qe::ImportMode::managed, true))[0];
    result<harness::Unit>(call("setFolderPassword", videoId, std::string("full_encryption")));
    result<int32_t>(call("encryptFolderAssets", videoId, password, std::string("full_encryption")));
    // Port 0 leaves the choice to the system; the port returned is the one the clients below must
    // use.
    const uint16_t port = result<uint16_t>(call("startApiServer", uint16_t(0), std::string("1.0.1"), std::string("linux")));
    const std::string token = result<std::string>(call("desktopLibrarySession", lib.lib->id()));
    const httplib::Headers headers{{"x-quonta-library-id", lib.lib->id()}, {"x-quonta-desktop-session", token}};
    // Read right before the unlock and subtracted right after it, so the hashing done by the
    // earlier password calls is left out.
    const uint64_t runs = qe::qrx::passwordHashRuns();
    {
        httplib::Client c("127.0.0.1", port);
        c.set_read_timeout(60);
        const nlohmann::json body{{"folder_id", videoId}, {"password", password}};
        // Must come before the reads of the encrypted video, and carries the same session headers
        // as they do.
        auto r = c.Post("/api/security/unlock", headers, body.dump(), "application/json");
        if (!r || r->status != 200)
            std::fprintf(stderr, "unlock failed\n");
    }
    const uint64_t argonPerUnlock = qe::qrx::passwordHashRuns() - runs;
    uint64_t plainBytes = 0, sealedBytes = 0;
    readWhole(port, "/api/assets/" + plainAsset.id + "/file", headers, plainBytes); // warm both the same way
    const double plainTime = readWhole(port, "/api/assets/" + plainAsset.id + "/file", headers, plainBytes);
    readWhole(port, "/api/assets/" + sealedAsset.id + "/file", headers, sealedBytes);
    const double sealedTime = readWhole(port, "/api/assets/" + sealedAsset.id + "/file", headers, sealedBytes);
    // Both byte counts should equal the size asked for, 1,073,741,824 at the default of 1024; a
    // smaller one means a read stopped early and its time cannot be compared.
    std::printf("/file of %.2f GB: plain %.2f s (%.0f MB/s), encrypted %.2f s (%.0f MB/s), ratio %.2f (at least 0.5); "
                "bytes %llu / %llu\n",
                double(video) / 1e9, plainTime, double(plainBytes) / 1e6 / plainTime, sealedTime,
                double(sealedBytes) / 1e6 / sealedTime, plainTime / sealedTime, (unsigned long long)plainBytes,
                (unsigned long long)sealedBytes);
    std::printf("Argon2id runs for one unlock: %llu\n", (unsigned long long)argonPerUnlock);
    qe::ApiServer::instance().stop();
    return 0;
}
