// The clock of the benchmarks that time one call over and over: the median and the least of a
// number of runs, so a run disturbed by the rest of the machine does not decide the figure.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace bench {

struct Timing {
    double median, least;
};

inline Timing timed(int runs, const std::function<void()> &work)
{
    std::vector<double> spent;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        spent.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(spent.begin(), spent.end());
    return {spent[spent.size() / 2], spent.front()};
}

inline void report(const char *what, Timing engine, Timing bare)
{
    std::printf("%-44s engine %8.3f ms (least %8.3f)  bare %8.3f ms (least %8.3f)  ratio %.2f\n", what, engine.median,
                engine.least, bare.median, bare.least, engine.median / bare.median);
}

} // namespace bench
