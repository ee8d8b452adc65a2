/*
 * Thins out scrub requests to what the player can follow. request stores the newest target and
 * starts a seek slot and an end timer; flush pauses once, sends the target and opens another slot
 * if a newer one arrived meanwhile. Once no target is left and the end was requested,
 * finishSession resumes a player that had been playing. m_busy is held across the awaited
 * callbacks, so pause, seek and play never overlap.
 */
#include "hover_video_scrubber.h"

#include "core/utils/app_exception.h"

#include <QPointer>

HoverVideoScrubber::HoverVideoScrubber(Callbacks callbacks, std::shared_ptr<HoverClock> clock, QObject *parent)
    : QObject(parent), m_callbacks(std::move(callbacks)), m_clock(clock ? std::move(clock) : HoverClock::system())
{
}

HoverVideoScrubber::~HoverVideoScrubber()
{
    dispose();
}

void HoverVideoScrubber::request(double seconds)
{
    if (m_disposed)
        return;
    if (!m_active) {
        m_active = true;
        // Read only when a session starts; later on the answer would reflect the pause made by
        // flush.
        m_wasPlaying = m_callbacks.isPlaying && m_callbacks.isPlaying();
    }
    m_endRequested = false;
    m_pendingTarget = seconds;
    scheduleSeek();
    if (m_sessionTimer)
        m_clock->cancel(m_sessionTimer);
    QPointer<HoverVideoScrubber> self(this);
    m_sessionTimer = m_clock->schedule(kSessionEndMs, [self] {
        if (!self)
            return;
        self->m_sessionTimer = 0;
        self->end();
    });
}

void HoverVideoScrubber::scheduleSeek()
{
    // Requests for 1.0, 1.5 and 2.0 s within one slot only replace the target, giving a single
    // seek to 2.0.
    if (m_seekTimer || m_busy || m_disposed)
        return;
    QPointer<HoverVideoScrubber> self(this);
    m_seekTimer = m_clock->schedule(kSeekSlotMs, [self] {
        if (!self)
            return;
        self->m_seekTimer = 0;
        self->flush();
    });
}

QCoro::Task<void> HoverVideoScrubber::flush()
{
    if (m_busy || m_disposed)
        co_return;
    QPointer<HoverVideoScrubber> self(this);
    m_busy = true;
    try {
        if (!m_pausedForScrub && m_wasPlaying) {
            auto pausing = m_callbacks.pause();
            co_await pausing;
            if (!self)
                co_return;
            m_pausedForScrub = true;
        }
        if (m_disposed) {
            m_busy = false;
            co_return;
        }
        // Emptied before the wait, so a request made during the seek shows up as a new target
        // afterwards.
        if (const std::optional<double> target = std::exchange(m_pendingTarget, std::nullopt)) {
            auto seeking = m_callbacks.seek(*target);
            co_await seeking;
            if (!self)
                co_return;
        }
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        if (m_callbacks.onError)
            m_callbacks.onError(errorText(e));
        // Without a target the code below goes to finishSession instead of trying the next
        // position.
        m_pendingTarget.reset();
        m_endRequested = true;
    }
    m_busy = false;
    if (m_disposed)
        co_return;
    if (m_pendingTarget)
        scheduleSeek();
    else if (m_endRequested)
        finishSession();
}

void HoverVideoScrubber::end()
{
    if (m_sessionTimer)
        m_clock->cancel(std::exchange(m_sessionTimer, 0));
    m_endRequested = true;
    // Otherwise flush finishes the session after its last seek.
    if (!m_busy && !m_pendingTarget)
        finishSession();
}

QCoro::Task<void> HoverVideoScrubber::finishSession()
{
    if (m_disposed || !m_active || m_busy)
        co_return;
    const bool wasPlaying = m_wasPlaying;
    // Cleared before the wait, so a request during the resume opens a new session; its seek, held
    // back by m_busy, is scheduled at the end.
    m_active = false;
    m_wasPlaying = false;
    m_pausedForScrub = false;
    if (!wasPlaying)
        co_return;
    QPointer<HoverVideoScrubber> self(this);
    m_busy = true;
    try {
        auto resuming = m_callbacks.play();
        co_await resuming;
    } catch (const std::exception &e) {
        if (self && m_callbacks.onError)
            m_callbacks.onError(errorText(e));
    }
    if (!self)
        co_return;
    m_busy = false;
    if (m_pendingTarget && !m_disposed)
        scheduleSeek();
}

void HoverVideoScrubber::dispose()
{
    m_disposed = true;
    m_pendingTarget.reset();
    if (m_seekTimer)
        m_clock->cancel(std::exchange(m_seekTimer, 0));
    if (m_sessionTimer)
        m_clock->cancel(std::exchange(m_sessionTimer, 0));
}
