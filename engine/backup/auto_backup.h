// Automatic recovery points: hourly and daily ones for the open library, made by a background
// thread, and one when a library whose interval is "on_close" is closed or switched away from.
#pragma once

#include "store/library.h"

#include <condition_variable>
#include <cstdint>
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
    static AutoBackup &instance();

    // Follows the open library (called for every change, with null when it closes).
    void libraryChanged(const std::shared_ptr<Library> &lib);
    // Checks again now, for example after the interval changed.
    void wake();
    // Stops the thread; a library closed afterwards still gets its closing point.
    void stop();

private:
    AutoBackup() = default;
    void ensureStarted();
    void run();
    void checkOpenLibrary();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
    bool m_stopping = false;
    bool m_woken = false;
    std::shared_ptr<Library> m_open;
};

} // namespace qe::backup
