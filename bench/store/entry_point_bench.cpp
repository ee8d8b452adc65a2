// What an asynchronous call costs beyond the work it does: the same grid pages through the
// synchronous entry point and through the asynchronous one (a worker runs the call and posts
// its reply to a port, as the client's calls do), alternated call by call so both see the same
// machine. The host side here only wakes the waiting thread, so what the client adds on top
// (its event loop, the coroutine) is not in these figures.
//
//   bench_entry_point [asset count]     (QUONTA_BENCH_LIBRARY / QUONTA_BENCH_KEEP as bench_library_store;
//                                        QUONTA_BENCH_ROUNDS: calls of each kind per depth, 200 by default)
#include "bench_library.h"
#include "quonta_bridge.h"
#include "store/filter_query.h"
#include "abi/runtime.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>

using namespace qe;

namespace {

// The host's side of the reply port: one reply at a time, waited on by the bench's thread.
struct ReplyBox {
    std::mutex mutex;
    std::condition_variable ready;
    std::optional<std::vector<uint8_t>> bytes;
};
ReplyBox g_box;

bool postReply(int64_t, void *message)
{
    const auto *m = static_cast<const QuontaHostMessage *>(message);
    std::vector<uint8_t> copy(m->bytes, m->bytes + m->length);
    {
        std::lock_guard lock(g_box.mutex);
        g_box.bytes = std::move(copy);
    }
    g_box.ready.notify_one();
    return true;
}

std::vector<uint8_t> encodePage(uint32_t offset)
{
    Writer w;
    Coder<AssetFilter>::write(w, AssetFilter{AssetFilter_All{}});
    Coder<uint32_t>::write(w, offset);
    Coder<uint32_t>::write(w, uint32_t(300));
    return w.take();
}

double syncPage(uint32_t offset)
{
    const std::vector<uint8_t> args = encodePage(offset);
    const auto start = Clock::now();
    const std::vector<uint8_t> reply = Runtime::instance().call(104, args.data(), args.size());
    const double ms = millis(Clock::now() - start);
    if (reply.empty() || reply[0] != 0) {
        std::fprintf(stderr, "the synchronous page failed\n");
        std::exit(1);
    }
    return ms;
}

double asyncPage(uint32_t offset, int64_t port)
{
    const std::vector<uint8_t> args = encodePage(offset);
    const auto start = Clock::now();
    auto *buffer = static_cast<uint8_t *>(std::malloc(args.size()));
    std::memcpy(buffer, args.data(), args.size());
    Runtime::instance().callAsync(104, port, buffer, args.size());
    std::unique_lock lock(g_box.mutex);
    if (!g_box.ready.wait_for(lock, std::chrono::seconds(30), [] { return g_box.bytes.has_value(); })) {
        std::fprintf(stderr, "no reply within 30 s\n");
        std::exit(1);
    }
    const double ms = millis(Clock::now() - start);
    if (g_box.bytes->empty() || (*g_box.bytes)[0] != 0) {
        std::fprintf(stderr, "the asynchronous page failed\n");
        std::exit(1);
    }
    g_box.bytes.reset();
    return ms;
}

double quantile(std::vector<double> v, double q)
{
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * double(v.size())))];
}

} // namespace

int main(int argc, char **argv)
{
    const int count = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 100000;
    const char *roundsText = std::getenv("QUONTA_BENCH_ROUNDS");
    const int rounds = roundsText ? std::max(10, std::atoi(roundsText)) : 200;
    BenchLibrary bench(count, BuildOptions{.realistic = true});
    Runtime::instance().setPost(&postReply);
    const auto total = uint32_t(countAssets(bench.lib(), AssetFilter{AssetFilter_All{}}));
    std::printf("%u assets, %d calls of each kind per depth\n", total, rounds);
    std::printf("%-12s %10s %10s %10s %10s %8s %8s\n", "depth", "sync med", "async med", "sync min", "async min",
                "ratio", "at min");
    int64_t port = 1;
    for (const double depth : {0.0, 0.5, 0.99}) {
        const auto offset = uint32_t(double(total) * depth);
        syncPage(offset);
        asyncPage(offset, port++);
        std::vector<double> sync, async;
        for (int i = 0; i < rounds; ++i) {
            sync.push_back(syncPage(offset));
            async.push_back(asyncPage(offset, port++));
        }
        const double sm = quantile(sync, 0.5), am = quantile(async, 0.5);
        const double s0 = *std::min_element(sync.begin(), sync.end()), a0 = *std::min_element(async.begin(), async.end());
        std::printf("%-12.0f %9.3f  %9.3f  %9.3f  %9.3f  %7.2f  %7.2f\n", depth * 100, sm, am, s0, a0, am / sm, a0 / s0);
    }
    return 0;
}
