// Awaiting a signal from a coroutine that may wait on it again and again.
//
// QCoro's signal awaiter delivers through a queued connection: when the signal fires twice before
// the first delivery runs, the second delivery reaches an awaiter that the resumed coroutine has
// already left, and resumes a frame that may be gone. Here a direct connection marks the wait done
// once, drops both connections, and posts the resume, so the coroutine never runs inside the emit
// and is resumed exactly once. A sender destroyed meanwhile leaves the coroutine suspended for
// good, as QCoro's awaiter does: code that ends with its sender (a window's scope at shutdown)
// never runs on half torn down.
#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <coroutine>
#include <functional>
#include <memory>

namespace quonta {

template<class Sender, class Signal>
class SignalWait {
public:
    // `settled` is asked before suspending and on every emission; without one, any emission ends
    // the wait.
    SignalWait(Sender *sender, Signal signal, std::function<bool()> settled = {})
        : m_sender(sender), m_signal(signal), m_settled(std::move(settled))
    {
    }

    bool await_ready() const { return !m_sender || (m_settled && m_settled()); }

    void await_suspend(std::coroutine_handle<> waiting)
    {
        struct State {
            QMetaObject::Connection fired;
            bool resumed = false;
        };
        auto state = std::make_shared<State>();
        // The connection's context is the sender, so it goes with the sender.
        state->fired = QObject::connect(m_sender.data(), m_signal, m_sender.data(),
                                        [state, waiting, settled = m_settled](auto &&...) {
                                            if (state->resumed || (settled && !settled()))
                                                return;
                                            state->resumed = true;
                                            QObject::disconnect(state->fired);
                                            QMetaObject::invokeMethod(
                                                QCoreApplication::instance(), [waiting] { waiting.resume(); },
                                                Qt::QueuedConnection);
                                        });
    }

    void await_resume() const noexcept {}

private:
    QPointer<Sender> m_sender;
    Signal m_signal;
    std::function<bool()> m_settled;
};

// The next emission of `signal` (or the sender's end).
template<class Sender, class Signal>
SignalWait<Sender, Signal> nextSignal(Sender *sender, Signal signal)
{
    return SignalWait<Sender, Signal>(sender, signal);
}

// The first emission after which `settled` holds; no wait when it holds already.
template<class Sender, class Signal>
SignalWait<Sender, Signal> signalUntil(Sender *sender, Signal signal, std::function<bool()> settled)
{
    return SignalWait<Sender, Signal>(sender, signal, std::move(settled));
}

} // namespace quonta
