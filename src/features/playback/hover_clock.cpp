/*
 * Provides timed callbacks over Qt timers and, on top of them, waits that a coroutine can suspend
 * on. startWait creates the shared state and arms the time-out; whichever end comes first calls
 * finish(), which stops the others and resumes the waiter.
 */
#include "hover_clock.h"

#include <QTimer>
#include <unordered_map>

namespace {

class SystemHoverClock final : public HoverClock {
public:
    Handle schedule(int ms, std::function<void()> fire) override
    {
        // Counting starts at 1, since 0 means no timer.
        const Handle handle = ++m_next;
        auto *timer = new QTimer(&m_owner);
        timer->setSingleShot(true);
        // The entry goes before the callback runs, so cancelling this handle from inside it finds
        // nothing. deleteLater is needed because the running callback belongs to that timer.
        QObject::connect(timer, &QTimer::timeout, &m_owner, [this, handle, fire = std::move(fire)] {
            if (auto it = m_timers.find(handle); it != m_timers.end()) {
                it->second->deleteLater();
                m_timers.erase(it);
            }
            fire();
        });
        m_timers.emplace(handle, timer);
        timer->start(std::max(0, ms));
        return handle;
    }
    void cancel(Handle handle) override
    {
        if (auto it = m_timers.find(handle); it != m_timers.end()) {
            it->second->stop();
            it->second->deleteLater();
            m_timers.erase(it);
        }
    }

private:
    QObject m_owner;
    Handle m_next = 0;
    std::unordered_map<Handle, QTimer *> m_timers;
};

} // namespace

std::shared_ptr<HoverClock> HoverClock::system()
{
    return std::make_shared<SystemHoverClock>();
}

namespace hover_clock {

void WaitState::finish()
{
    if (done)
        return;
    // Set before anything else, so a second end arriving meanwhile returns at once.
    done = true;
    for (const auto &c : std::as_const(connections))
        QObject::disconnect(c);
    connections.clear();
    if (auto c = clock.lock(); c && timer)
        c->cancel(timer);
    timer = 0;
    // Last, because the waiter runs right here and may let go of this state.
    if (waiter)
        std::exchange(waiter, {}).resume();
}

std::shared_ptr<WaitState> startWait(const std::shared_ptr<HoverClock> &clock, int ms)
{
    auto state = std::make_shared<WaitState>();
    state->clock = clock;
    if (clock && ms >= 0)
        state->timer = clock->schedule(ms, [weak = std::weak_ptr<WaitState>(state)] {
            if (auto s = weak.lock()) {
                s->timer = 0;
                s->finish();
            }
        });
    return state;
}

} // namespace hover_clock

QCoro::Task<void> sleepOn(std::shared_ptr<HoverClock> clock, int ms)
{
    // A negative time would mean no time-out to startWait, and the sleep would never end.
    auto state = hover_clock::startWait(clock, std::max(0, ms));
    hover_clock::WaitAwaiter awaiter{state};
    co_await awaiter;
}
