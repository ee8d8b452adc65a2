// Automatic recovery points: hourly and daily ones for the open library, made by a background
// thread, and one when a library whose interval is "on_close" is closed or switched away from.
// A switch never waits for a copy: the closing point is made on the same thread.
#pragma once

#include "store/library.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace qe::backup {

inline constexpr const char *kAutomaticLabel = "Automatic Backup";

// Whether a timed interval calls for a new point, given the newest existing one.
bool isDue(const std::string &interval, std::optional<int64_t> newestMillis, int64_t nowMillis);

class AutoBackup {
public:
    // How long a stop lets a closing point under way finish before it is cancelled.
    static constexpr std::chrono::milliseconds kClosingGrace{20000};

    // The process's one. Others (in tests) may be destroyed once stop() returned true.
    static AutoBackup &instance();
    AutoBackup() = default;
    ~AutoBackup() { stop(std::chrono::milliseconds(0)); }
    AutoBackup(const AutoBackup &) = delete;
    AutoBackup &operator=(const AutoBackup &) = delete;

    // Follows the open library (called for every change, with null when it closes).
    void libraryChanged(const std::shared_ptr<Library> &lib);
    // Checks again now, for example after the interval changed.
    void wake();
    // Stops the thread within a bound: a scheduled point under way is cancelled at once, a
    // closing one (and those queued) gets `grace` to finish and is cancelled after it. A
    // cancelled copy leaves nothing behind. True when the thread ended in time; otherwise it is
    // left to end on its own. A library closed afterwards still gets its closing point, made
    // by the caller.
    bool stop(std::chrono::milliseconds grace = kClosingGrace);
    bool stopping() const;
    // Waits until no closing point is queued or being made; false when `timeout` passed first.
    bool waitForClosingPoints(std::chrono::milliseconds timeout);
    // Called at every check of a copy made on the thread.
    void setCopyObserver(std::function<void()> observer);

private:
    void ensureStarted();
    void run();
    void checkOpenLibrary();
    bool keepCopying(bool closing);

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_ended; // the thread ended, or a closing point was made
    std::thread m_thread;
    bool m_running = false;
    bool m_stopping = false;
    bool m_woken = false;
    std::atomic<bool> m_cancelScheduled{false};
    std::atomic<bool> m_cancelAll{false};
    // Closed libraries whose closing point is still to be made, oldest first.
    std::deque<std::shared_ptr<Library>> m_closing;
    std::shared_ptr<Library> m_open;
    std::function<void()> m_observer;
    std::atomic<bool> m_observed{false};
};

} // namespace qe::backup
