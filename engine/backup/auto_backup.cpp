/*
 * Decides when automatic recovery points are due and makes them on one background thread.
 * libraryChanged starts that thread when a library opens and queues a closed one whose interval is
 * on_close; run wakes on a signal or after a minute, takes queued closings first and then asks
 * isDue about the open library. m_mutex covers the queue and the flags but is released during
 * copies, which poll keepCopying on the thread so that stop can cancel them.
 */
#include "backup/auto_backup.h"

#include "core/app_state.h"
#include "backup/recovery_points.h"
#include "core/log.h"
#include "core/util.h"

#include <chrono>

namespace qe::backup {

namespace {
constexpr int64_t kHourMillis = 60LL * 60 * 1000;
constexpr auto kCheckEvery = std::chrono::minutes(1);

void makeAutomaticPoint(const Library &lib, const std::function<bool()> &keepGoing)
{
    try {
        createRecoveryPoint(lib, kAutomaticLabel, std::nullopt, kAutomaticKind, keepGoing);
    } catch (const std::exception &e) {
        // Nobody waits for an automatic point; the next occasion tries again.
        logWarning(lcBackup, "automatic recovery point of ", lib.path(), " failed: ", e.what());
    }
}
} // namespace

// With no point yet, a timed interval is due at once. For hourly, a newest point 3,599,999 ms old
// is not due and one 3,600,000 ms old is. Values other than hourly and daily, on_close among them,
// give false, so the periodic check makes nothing for them.
bool isDue(const std::string &interval, std::optional<int64_t> newestMillis, int64_t nowMillis)
{
    int64_t period = 0;
    if (interval == "hourly")
        period = kHourMillis;
    else if (interval == "daily")
        period = 24 * kHourMillis;
    else
        return false;
    return !newestMillis || nowMillis - *newestMillis >= period;
}

AutoBackup &AutoBackup::instance()
{
    // Never destroyed: the thread may still be winding down when the process exits.
    static AutoBackup *instance = new AutoBackup();
    return *instance;
}

void AutoBackup::libraryChanged(const std::shared_ptr<Library> &lib)
{
    std::shared_ptr<Library> previous;
    {
        std::lock_guard lock(m_mutex);
        // Only the swap needs the mutex; the interval is read from disk further down, which must
        // not hold up stop or the thread.
        previous = std::exchange(m_open, lib);
    }
    // Reopening the same folder (after a restore) is no closing.
    if (previous && (!lib || lib->path() != previous->path())) {
        std::string interval;
        try {
            interval = autoInterval(*previous);
        } catch (const std::exception &e) {
            logWarning(lcBackup, "cannot read the backup interval of ", previous->path(), ": ", e.what());
        }
        if (interval == "on_close") {
            std::unique_lock lock(m_mutex);
            // Tested under the same lock that run holds when it clears the queue and m_running, so
            // a library pushed here is still seen by the thread.
            if (m_running && !m_stopping) {
                m_closing.push_back(previous);
                lock.unlock();
                m_wake.notify_all();
            } else {
                // No thread to hand it to (the process is closing): made here.
                lock.unlock();
                makeAutomaticPoint(*previous, {});
            }
        }
    }
    if (lib) {
        ensureStarted();
        wake();
    }
}

void AutoBackup::wake()
{
    {
        std::lock_guard lock(m_mutex);
        m_woken = true;
    }
    m_wake.notify_all();
}

bool AutoBackup::stop(std::chrono::milliseconds grace)
{
    std::unique_lock lock(m_mutex);
    // Not reset afterwards, so ensureStarted starts no thread from here on.
    m_stopping = true;
    m_cancelScheduled = true;
    m_wake.notify_all();
    auto ended = [this] { return !m_running; };
    if (!m_ended.wait_for(lock, grace, ended)) {
        m_cancelAll = true;
        // A cancelled copy stops at its next check, a few thousand steps on.
        m_ended.wait_for(lock, std::chrono::seconds(5), ended);
    }
    std::thread thread = std::move(m_thread);
    const bool endedInTime = !m_running;
    lock.unlock();
    if (!thread.joinable())
        return true;
    if (endedInTime)
        thread.join();
    else
        thread.detach();
    return endedInTime;
}

bool AutoBackup::stopping() const
{
    std::lock_guard lock(m_mutex);
    return m_stopping;
}

bool AutoBackup::waitForClosingPoints(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    return m_ended.wait_for(lock, timeout, [this] { return m_closing.empty(); });
}

void AutoBackup::setCopyObserver(std::function<void()> observer)
{
    std::lock_guard lock(m_mutex);
    m_observed = bool(observer);
    m_observer = std::move(observer);
}

void AutoBackup::ensureStarted()
{
    std::lock_guard lock(m_mutex);
    if (m_stopping || m_thread.joinable())
        return;
    m_running = true;
    m_thread = std::thread([this] { run(); });
}

bool AutoBackup::keepCopying(bool closing)
{
    // The atomic flag spares the mutex at each check when no observer is set; the observer is
    // copied out and runs unlocked.
    if (m_observed) {
        std::function<void()> observer;
        {
            std::lock_guard lock(m_mutex);
            observer = m_observer;
        }
        if (observer)
            observer();
    }
    return !m_cancelAll && (closing || !m_cancelScheduled);
}

void AutoBackup::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait_for(lock, kCheckEvery, [this] { return m_stopping || m_woken || !m_closing.empty(); });
        // Closing points first: each is made once, and a stop waits a while for them.
        if (!m_closing.empty() && !m_cancelAll) {
            const auto closed = m_closing.front();
            lock.unlock();
            makeAutomaticPoint(*closed, [this] { return keepCopying(true); });
            lock.lock();
            // Taken off only after the copy, so waitForClosingPoints does not see an empty queue
            // while a point is being made.
            m_closing.pop_front();
            m_ended.notify_all();
            continue;
        }
        if (m_stopping)
            break;
        // Cleared before the check: a wake arriving during it sets the flag again and causes
        // another round.
        m_woken = false;
        lock.unlock();
        checkOpenLibrary();
        lock.lock();
    }
    // After m_cancelAll, closings may still be queued; they are dropped so that waiters see an
    // empty queue.
    m_closing.clear();
    m_running = false;
    m_ended.notify_all();
}

void AutoBackup::checkOpenLibrary()
{
    const auto lib = AppState::instance().libraryOrNull();
    if (!lib)
        return;
    try {
        if (isDue(autoInterval(*lib), newestPointMillis(*lib), nowMillis()))
            makeAutomaticPoint(*lib, [this] { return keepCopying(false); });
    } catch (const std::exception &e) {
        logWarning(lcBackup, "cannot check the backup schedule of ", lib->path(), ": ", e.what());
    }
}

} // namespace qe::backup
