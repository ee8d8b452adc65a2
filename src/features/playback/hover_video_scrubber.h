// Turns a stream of scrub positions into at most one seek per 100 ms, always to the latest
// position asked for and never two at once. A player that was playing is paused once before the
// first seek and resumed once the scrub ended (200 ms after the last request, or after the last
// seek if that is later); a paused one stays paused. Failures go to `onError` and end the scrub.
#pragma once

#include "hover_clock.h"

#include <QCoroTask>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

class HoverVideoScrubber : public QObject {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<bool()> isPlaying;
        std::function<QCoro::Task<void>()> pause;
        std::function<QCoro::Task<void>()> play;
        std::function<QCoro::Task<void>(double seconds)> seek;
        std::function<void(const QString &error)> onError;
    };
    static constexpr int kSeekSlotMs = 100;
    static constexpr int kSessionEndMs = 200;

    HoverVideoScrubber(Callbacks callbacks, std::shared_ptr<HoverClock> clock, QObject *parent = nullptr);
    ~HoverVideoScrubber() override;

    // Return at once.
    void request(double seconds);
    void end();
    // The user chose to play or pause while a scrub runs: its end resumes only after a play.
    void setResumeWhenDone(bool resume)
    {
        if (m_active)
            m_wasPlaying = resume;
    }
    // Ignores every later call and never resumes the player.
    void dispose();

    bool active() const { return m_active; }
    bool disposed() const { return m_disposed; }

private:
    void scheduleSeek();
    QCoro::Task<void> flush();
    QCoro::Task<void> finishSession();

    Callbacks m_callbacks;
    std::shared_ptr<HoverClock> m_clock;
    HoverClock::Handle m_seekTimer = 0;
    HoverClock::Handle m_sessionTimer = 0;
    std::optional<double> m_pendingTarget;
    bool m_busy = false;
    bool m_active = false;
    bool m_wasPlaying = false;
    bool m_pausedForScrub = false;
    bool m_endRequested = false;
    bool m_disposed = false;
};
