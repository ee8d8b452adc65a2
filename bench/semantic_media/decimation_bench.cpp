// The time line's decimation of 10,000 samples at a width of 2,000 pixels against a bare pass
// that takes each bucket's minimum and maximum over plain doubles.
//
//   bench_semantic_decimation
#include "features/semantic_media/timeline/temporal_signal_timeline.h"
#include "support/timing.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

int main()
{
    QList<TemporalSignalSample> samples;
    std::vector<double> values;
    for (int i = 0; i < 10'000; ++i) {
        // Scattered but repeatable values: 0, 919, 838 and so on. As 7919 and 1000 share no
        // factor, any 1,000 samples in a row hold each value from 0 to 999 once.
        const double v = double((i * 7919) % 1000);
        samples.append(TemporalSignalSample{QStringLiteral("s"), qint64(i) * 1000, v});
        values.push_back(v);
    }
    size_t kept = 0;
    const double ours = bench::timed(101, [&] { kept = size_t(decimateTemporalSignalSamples(samples, 2000).size()); }).median;
    size_t bareKept = 0;
    const double bare = bench::timed(101, [&] {
        // The first and last samples are kept apart from the buckets, so 9,998 remain for 1,999
        // buckets. Bucket 0 covers indexes 1 to 5, bucket 1 covers 6 to 10, and the last ends at
        // 9,998.
        const size_t buckets = 1999;
        const size_t interior = values.size() - 2;
        std::vector<size_t> out{0};
        for (size_t b = 0; b < buckets; ++b) {
            const size_t lo = interior * b / buckets + 1, hi = interior * (b + 1) / buckets;
            // Empty buckets arise only with fewer interior samples than buckets.
            if (hi < lo)
                continue;
            const auto [mn, mx] = std::minmax_element(values.begin() + long(lo), values.begin() + long(hi) + 1);
            out.push_back(size_t(mn - values.begin()));
            out.push_back(size_t(mx - values.begin()));
        }
        out.push_back(values.size() - 1);
        // A maximum may precede its minimum, hence the sort before unique. Here 2 * 1,999 + 2 =
        // 4,000 remain.
        std::sort(out.begin(), out.end());
        bareKept = size_t(std::unique(out.begin(), out.end()) - out.begin());
    }).median;
    std::printf("decimate 10,000 at width 2,000: %.3f ms (%zu kept)  bare min/max %.3f ms (%zu kept)  ratio %.2f\n", ours, kept,
                bare, bareKept, ours / bare);
    return 0;
}
