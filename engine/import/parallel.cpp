/*
 * Runs the items 0 to n-1 on several threads by letting each thread draw the next number from a
 * shared counter until none is left. Both functions give the same Shared object to the runtime's
 * workers and return only after every item has finished, so fn need not outlive the call. Each
 * task holds the Shared object itself, because a task may start after the caller has gone.
 */
#include "import/parallel.h"

#include "abi/runtime.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace qe {

namespace {
struct Shared {
    Shared(size_t n, const std::function<void(size_t)> &fn) : n(n), fn(&fn) {}

    const size_t n;
    const std::function<void(size_t)> *const fn;
    std::atomic<size_t> next{0};
    std::mutex mutex;
    std::condition_variable done;
    size_t finished = 0;
    std::exception_ptr error; // the first item's exception, rethrown to the caller

    void work()
    {
        for (;;) {
            const size_t i = next.fetch_add(1);
            if (i >= n)
                return;
            std::exception_ptr failure;
            try {
                (*fn)(i);
            } catch (...) {
                failure = std::current_exception();
            }
            std::lock_guard lock(mutex);
            if (failure && !error)
                error = failure;
            // Failed items count too; otherwise the wait for finished == n would never end after
            // an exception.
            if (++finished == n)
                done.notify_all();
        }
    }

    // Waits until every item ran, then hands the first failure to the caller.
    void waitForAll()
    {
        std::unique_lock lock(mutex);
        done.wait(lock, [&] { return finished == n; });
        if (error)
            std::rethrow_exception(error);
    }
};
} // namespace

void parallelFor(size_t n, const std::function<void(size_t)> &fn, unsigned maxThreads)
{
    if (n == 0)
        return;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // The calling thread is one of these: 3 items on 8 cores give 3 threads, so two helpers are
    // submitted.
    const size_t threads = std::min<size_t>(n, maxThreads ? std::min(maxThreads, cores) : cores);
    auto shared = std::make_shared<Shared>(n, fn);
    // Helpers that start after every item is taken leave without touching fn.
    for (size_t t = 1; t < threads; ++t)
        Runtime::instance().submit([shared] { shared->work(); });
    shared->work();
    shared->waitForAll();
}

void parallelForInBackground(size_t n, const std::function<void(size_t)> &fn)
{
    if (n == 0)
        return;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t threads = std::min<size_t>(n, cores);
    auto shared = std::make_shared<Shared>(n, fn);
    bool allStarted = true;
    for (size_t t = 0; t < threads && allStarted; ++t)
        allStarted = Runtime::instance().submitBackground([shared] { shared->work(); });
    // Tasks that did start draw from the same counter, so no item runs twice.
    if (!allStarted)
        shared->work();
    shared->waitForAll();
}

} // namespace qe
