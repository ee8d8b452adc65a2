#include "backup/auto_backup.h"

#include "core/app_state.h"
#include "backup/recovery_points.h"
#include "core/util.h"

#include <chrono>
#include <cstdio>

namespace qe::backup {

namespace {
constexpr int64_t kHourMillis = 60LL * 60 * 1000;
constexpr auto kCheckEvery = std::chrono::minutes(1);

void makeAutomaticPoint(const Library &lib)
{
    try {
        createRecoveryPoint(lib, kAutomaticLabel, std::nullopt, kAutomaticKind);
    } catch (const std::exception &e) {
        // Nobody waits for an automatic point; the next occasion tries again.
        std::fprintf(stderr, "[backup] automatic recovery point of %s failed: %s\n", lib.path().c_str(), e.what());
    }
}
} // namespace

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
    // Never destroyed: the thread may still be waiting when the process exits.
    static AutoBackup *instance = new AutoBackup();
    return *instance;
}

void AutoBackup::libraryChanged(const std::shared_ptr<Library> &lib)
{
    std::shared_ptr<Library> previous;
    {
        std::lock_guard lock(m_mutex);
        previous = std::exchange(m_open, lib);
    }
    // Reopening the same folder (after a restore) is no closing.
    if (previous && (!lib || lib->path() != previous->path())) {
        std::string interval;
        try {
            interval = autoInterval(*previous);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "[backup] cannot read the backup interval of %s: %s\n", previous->path().c_str(), e.what());
        }
        if (interval == "on_close")
            makeAutomaticPoint(*previous);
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

void AutoBackup::stop()
{
    std::thread thread;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        thread = std::move(m_thread);
    }
    m_wake.notify_all();
    if (thread.joinable())
        thread.join();
}

void AutoBackup::ensureStarted()
{
    std::lock_guard lock(m_mutex);
    if (m_stopping || m_thread.joinable())
        return;
    m_thread = std::thread([this] { run(); });
}

void AutoBackup::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        m_wake.wait_for(lock, kCheckEvery, [this] { return m_stopping || m_woken; });
        if (m_stopping)
            break;
        m_woken = false;
        lock.unlock();
        checkOpenLibrary();
        lock.lock();
    }
}

void AutoBackup::checkOpenLibrary()
{
    const auto lib = AppState::instance().libraryOrNull();
    if (!lib)
        return;
    try {
        if (isDue(autoInterval(*lib), newestPointMillis(*lib), nowMillis()))
            makeAutomaticPoint(*lib);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "[backup] cannot check the backup schedule of %s: %s\n", lib->path().c_str(), e.what());
    }
}

} // namespace qe::backup
