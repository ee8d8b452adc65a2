// A hover clock moved by hand: `advance` fires what falls due, in time order, so tests of the
// hover timers never wait on the wall clock.
#pragma once

#include "features/playback/hover_clock.h"

#include <QCoreApplication>
#include <functional>
#include <map>

namespace quonta_test {

class ManualHoverClock final : public HoverClock {
public:
    Handle schedule(int ms, std::function<void()> fire) override
    {
        const Handle handle = ++m_next;
        m_timers.emplace(handle, Timer{m_now + std::max(0, ms), std::move(fire)});
        return handle;
    }
    void cancel(Handle handle) override { m_timers.erase(handle); }

    // Moves the time on by `ms`, firing every call due on the way (also those scheduled by a
    // call it fired), and lets queued work run after each.
    void advance(qint64 ms)
    {
        const qint64 target = m_now + ms;
        for (;;) {
            auto next = m_timers.end();
            for (auto it = m_timers.begin(); it != m_timers.end(); ++it)
                if (it->second.due <= target && (next == m_timers.end() || it->second.due < next->second.due))
                    next = it;
            if (next == m_timers.end())
                break;
            m_now = next->second.due;
            auto fire = std::move(next->second.fire);
            m_timers.erase(next);
            fire();
            QCoreApplication::processEvents();
        }
        m_now = target;
        QCoreApplication::processEvents();
    }
    qint64 now() const { return m_now; }
    int pending() const { return int(m_timers.size()); }

private:
    struct Timer {
        qint64 due;
        std::function<void()> fire;
    };
    qint64 m_now = 0;
    Handle m_next = 0;
    std::map<Handle, Timer> m_timers;
};

} // namespace quonta_test
