// Spreads independent items over the engine's worker threads.
#pragma once

#include <cstddef>
#include <functional>

namespace qe {

// Calls fn(i) for every i below n, on up to `maxThreads` threads at once (0: the machine's
// cores). The calling thread works too, so this never waits on a busy pool. Every item runs
// even when one throws; the first failure is then rethrown to the caller.
void parallelFor(size_t n, const std::function<void(size_t)> &fn, unsigned maxThreads = 0);

// Calls fn(i) for every i below n on the runtime's background threads (as many as the cores,
// at a lower priority than the process's other threads) while the calling thread only waits;
// bulk file work, so that it never takes a processor from the window's thread. Once the runtime
// is shutting down the calling thread does the work itself. Failures are handed on as by
// parallelFor. Never call it from a background thread: with all of them waiting on items queued
// behind themselves, nothing would run.
void parallelForInBackground(size_t n, const std::function<void(size_t)> &fn);

} // namespace qe
