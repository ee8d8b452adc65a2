// The one media player of every hover preview in the window process (the magnified video, the
// in-card video, the sound preview and the tag card's video). Previews open a session with
// `attach` and close it with `detach`; the player is made on first use, configured once, paused
// 150 ms after the last session closed and released 45 s later unless a session opens first, so
// a preview opened soon after another takes over a warm player. A drag or a grid zoom pauses it
// at once (`pauseForDrag`). Every step after a wait checks the session count and that the player
// is still the one it started with: another preview may have attached, detached or stopped.
#pragma once

#include "detail_player_service.h"
#include "hover_clock.h"
#include "hover_player.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

class PlayerRegistry;
class PreviewSettings;
struct PreviewSettingsState;

class HoverPlayerService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through PlaybackScope")
    // The existing player (reading it never makes one); views follow its replacement.
    Q_PROPERTY(HoverPlayer *player READ existingPlayer NOTIFY playerChanged)
    Q_PROPERTY(VideoOutput *videoOutput READ existingVideoOutput NOTIFY videoOutputChanged)

public:
    struct Dependencies {
        PlayerRegistry *registry = nullptr;
        // The volume and hardware decoding come from it; none (or not loaded): 100 and on.
        PreviewSettings *settings = nullptr;
        // Empty: Qt's timers.
        std::shared_ptr<HoverClock> clock;
        // Empty: libmpv with `startOptions()`.
        std::function<HoverPlayer *(QObject *parent)> makePlayer;
    };
    // Video through libmpv's render API, 32 MiB of demuxer cache both ways, the network and file
    // protocols only, errors alone logged.
    static MpvConfiguration startOptions();
    static constexpr int kIdlePauseMs = 150;
    static constexpr int kIdleReleaseMs = 45000;

    explicit HoverPlayerService(Dependencies dependencies, QObject *parent = nullptr);
    ~HoverPlayerService() override;

    HoverPlayer *existingPlayer() const { return m_player; }
    VideoOutput *existingVideoOutput() const { return m_output; }
    // The player, made, configured and registered when there is none.
    HoverPlayer *player();
    // The video output bound to `player()`, made with it and kept.
    VideoOutput *videoController();
    int attachCount() const { return m_attachCount; }
    bool initialized() const { return m_initialized; }
    const std::shared_ptr<HoverClock> &clock() const { return m_clock; }

    // Opens a session: the idle timers go, the count rises.
    Q_INVOKABLE void attach();
    // Closes one (the count never goes below 0); at 0 the idle pause and release are scheduled.
    QCoro::Task<void> detach();
    // Shows `source` (a path or address), playing unless `autoplay` is off, at `volume` (0..100;
    // none: the global volume). Nothing without a session. The media already first in the
    // playlist is not opened again. Failures of the player reach the caller.
    QCoro::Task<void> play(QString source, bool autoplay = true, std::optional<double> volume = std::nullopt);
    // Forgets every session and releases the player now.
    QCoro::Task<void> stop();
    QCoro::Task<void> setOutputSize(int width, int height);
    // Ends every session, pauses the player at once and schedules its release.
    QCoro::Task<void> pauseForDrag();
    // Releases the player without waiting for anything (the service goes).
    void dispose();

signals:
    void playerChanged();
    void videoOutputChanged();

private:
    QCoro::Task<void> init();
    std::optional<PreviewSettingsState> settings() const;
    double globalVolume() const;
    bool gpuAccelerationEnabled() const;
    void cancelTimers();
    // Forgets the player and its output, clears the initialised mark; the player it was.
    QPointer<HoverPlayer> forgetPlayer();
    void followVolume();
    QCoro::Task<void> pauseIdlePlayer(QPointer<HoverPlayer> player);
    QCoro::Task<void> disposeIdlePlayer(QPointer<HoverPlayer> player, QString reason);
    void scheduleRelease(QPointer<HoverPlayer> player, const QString &reason);

    QPointer<PlayerRegistry> m_registry;
    QPointer<PreviewSettings> m_settings;
    std::shared_ptr<HoverClock> m_clock;
    std::function<HoverPlayer *(QObject *parent)> m_makePlayer;
    QPointer<HoverPlayer> m_player;
    QPointer<VideoOutput> m_output;
    HoverClock::Handle m_idlePause = 0;
    HoverClock::Handle m_idleRelease = 0;
    bool m_initialized = false;
    int m_attachCount = 0;
};

// Waits until the player shows a real frame: with `autoplay`, the first position above 0 that
// differs from the one at the start (at most 3 s), then 32 ms; without it, a known duration (at
// most 2 s), then 120 ms. A time-out ends the wait like a frame.
QCoro::Task<void> waitForHoverVideoFrame(QPointer<HoverPlayer> player, bool autoplay, std::shared_ptr<HoverClock> clock);
