// What the window benchmarks share: the longest stop of the window thread (the gap between ticks
// of a 1 ms timer), typing into a field at a user's pace, and waiting for the next frame.
#pragma once

#include "event_loop_waits.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <vector>

namespace benchsupport {

// The longest gap between ticks of a 1 ms timer from start() to stop().
class TickWatch {
public:
    TickWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
    }
    void start()
    {
        m_longest = 0;
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    // In milliseconds.
    double stop()
    {
        m_timer.stop();
        return double(m_longest) / 1e6;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// Turns the event loop for `ms`, a millisecond at most per turn.
inline void runFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

// Types `text` into `field`, 80 ms between keys; the longest tick gap meanwhile.
inline double typeInto(QQuickWindow *window, QQuickItem *field, const char *text, TickWatch &ticks)
{
    field->forceActiveFocus();
    QCoreApplication::processEvents();
    ticks.start();
    for (const char *c = text; *c; ++c) {
        QTest::keyClick(window, *c);
        runFor(80);
    }
    return ticks.stop();
}

// Waits (at most 5 s) for the next frame the window puts on screen.
inline bool nextFrame(QQuickWindow *window)
{
    bool swapped = false;
    const auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, [&] { swapped = true; });
    window->update();
    const bool ok = waitUntil([&] { return swapped; }, 5000, 1);
    QObject::disconnect(connection);
    return ok;
}

// The time from `act` to the next frame the window shows, in milliseconds (at most 2 s).
inline double toFrame(QQuickWindow &w, const std::function<void()> &act)
{
    bool swapped = false;
    const auto c = QObject::connect(&w, &QQuickWindow::frameSwapped, [&] { swapped = true; });
    QElapsedTimer clock;
    clock.start();
    act();
    w.requestUpdate();
    while (!swapped && clock.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    QObject::disconnect(c);
    return double(clock.nsecsElapsed()) / 1e6;
}

// The median, 95th percentile and most of a run of frame times.
struct FrameFigures {
    double median, p95, most;
};

inline FrameFigures frameFigures(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v[std::min(v.size() - 1, size_t(double(v.size()) * 0.95))], v.back()};
}

} // namespace benchsupport
