// What the client benchmarks share: turning the event loop until a state is reached, and the
// median of their runs.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <algorithm>
#include <functional>
#include <vector>

namespace benchsupport {

// Turns the event loop until `done`; false after `timeoutMs`. `sliceMs` is the longest one
// turn waits for events: 1 where the benchmark times the window thread's own ticks.
inline bool waitUntil(const std::function<bool()> &done, int timeoutMs = 600000, int sliceMs = 5)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(sliceMs > 1 ? QEventLoop::WaitForMoreEvents : QEventLoop::AllEvents, sliceMs);
    }
    return true;
}

// The middle value, the mean of the two middle ones for an even count; 0 for none.
inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0);
}

} // namespace benchsupport
