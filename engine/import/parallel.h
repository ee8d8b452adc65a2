// Spreads independent items over the engine's worker threads.
#pragma once

#include <cstddef>
#include <functional>

namespace qe {

// Calls fn(i) for every i below n, on up to `maxThreads` threads at once (0: the machine's
// cores). The calling thread works too, so this never waits on a busy pool. fn must not throw.
void parallelFor(size_t n, const std::function<void(size_t)> &fn, unsigned maxThreads = 0);

} // namespace qe
