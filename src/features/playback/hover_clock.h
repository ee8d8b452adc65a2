// The time the hover playback waits on: its idle pause and release, the scrubber's seek slots
// and the waits for a first frame. The application's clock is Qt's timers; tests hand in one
// they move by hand, so no test waits on the wall clock.
#pragma once

#include <QCoroTask>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <coroutine>
#include <functional>
#include <memory>

class HoverClock {
public:
    using Handle = quint64; // 0: none
    virtual ~HoverClock() = default;
    // Calls `fire` once, `ms` from now, on the UI thread, unless cancelled first.
    virtual Handle schedule(int ms, std::function<void()> fire) = 0;
    // Forgets a pending call; a handle already fired or 0 is ignored.
    virtual void cancel(Handle handle) = 0;

    // Qt's single-shot timers.
    static std::shared_ptr<HoverClock> system();
};

namespace hover_clock {

// What one wait shares with whoever ends it: the first of its ends resumes the waiter, once.
struct WaitState {
    std::coroutine_handle<> waiter;
    bool done = false;
    std::weak_ptr<HoverClock> clock;
    HoverClock::Handle timer = 0;
    QList<QMetaObject::Connection> connections;
    void finish();
};

struct WaitAwaiter {
    std::shared_ptr<WaitState> state;
    bool await_ready() const noexcept { return state->done; }
    void await_suspend(std::coroutine_handle<> h) noexcept { state->waiter = h; }
    void await_resume() const noexcept {}
};

// Starts the wait's time-out (none below 0).
std::shared_ptr<WaitState> startWait(const std::shared_ptr<HoverClock> &clock, int ms);

} // namespace hover_clock

// Completes `ms` from now on `clock`.
QCoro::Task<void> sleepOn(std::shared_ptr<HoverClock> clock, int ms);

// Completes once `met()` holds after a `signal` of `sender` (at once when it holds already),
// when the sender goes, or after `ms` on the clock, whichever is first. Never fails.
template<class Sender, class Signal>
QCoro::Task<void> waitUntilOr(std::shared_ptr<HoverClock> clock, Sender *sender, Signal signal, std::function<bool()> met, int ms)
{
    if (!sender || met())
        co_return;
    auto state = hover_clock::startWait(clock, ms);
    state->connections << QObject::connect(sender, signal, sender, [state, met] {
        if (met())
            state->finish();
    });
    state->connections << QObject::connect(sender, &QObject::destroyed, [state] { state->finish(); });
    hover_clock::WaitAwaiter awaiter{state};
    co_await awaiter;
}
