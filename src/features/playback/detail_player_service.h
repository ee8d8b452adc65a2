// The detail viewer's one media player per window process: created on first use, kept for every
// video and audio asset (moving between assets only stops it), released when the service goes.
// Its volume follows the "preview.global_volume" setting.
#pragma once

#include "mpv_player.h"
#include "player_registry.h"

#include "core/settings/view_settings.h"
#include "core/utils/connection_list.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QtQml/qqmlregistration.h>
#include <optional>


// The diagnostic logger attached to the detail player. Every line it writes has the query values
// of addresses masked.
class DetailPlayerDebugProbe : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Forgets earlier subscriptions, then logs the player's libmpv messages ("Quonta mpv "),
    // errors ("Quonta detail player error: ") and completion ("Quonta detail completed=").
    void attach(MpvPlayer *player);
    // 250 ms later, one line of the player's state and one of its "aid", "vid", "eof-reached".
    QCoro::Task<void> snapshot(MpvPlayer *player, QString label);
    void dispose();

private:
    ConnectionList m_subscriptions;
};

// A video output bound to one player: what a VideoSurface shows and at what texture size.
class VideoOutput : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the player's service")
    Q_PROPERTY(MpvPlayer *player READ player CONSTANT)
    Q_PROPERTY(QSize outputSize READ outputSize NOTIFY outputSizeChanged)
public:
    explicit VideoOutput(MpvPlayer *player, QObject *parent = nullptr) : QObject(parent), m_player(player) {}
    MpvPlayer *player() const { return m_player; }
    QSize outputSize() const { return m_outputSize; }
    void setOutputSize(QSize size)
    {
        if (size == m_outputSize)
            return;
        m_outputSize = size;
        emit outputSizeChanged();
    }
signals:
    void outputSizeChanged();

private:
    QPointer<MpvPlayer> m_player;
    QSize m_outputSize;
};

class DetailPlayerService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through PlaybackScope")
    // The existing player (never creates one); views following it attach when it appears.
    Q_PROPERTY(MpvPlayer *player READ existingPlayer NOTIFY playerChanged)
    Q_PROPERTY(VideoOutput *videoOutput READ existingVideoOutput NOTIFY videoOutputChanged)

public:
    struct Dependencies {
        PlayerRegistry *registry = nullptr;
        // The preview settings whose global volume the player follows; none: volume 100.
        PreviewSettings *settings = nullptr;
    };
    // The player's start options (libmpv renders into the view, so the "gpu" output is ours).
    static MpvPlayer::Configuration startOptions();

    explicit DetailPlayerService(Dependencies dependencies, QObject *parent = nullptr);
    ~DetailPlayerService() override;

    MpvPlayer *existingPlayer() const { return m_player; }
    VideoOutput *existingVideoOutput() const { return m_output; }
    // The player, created (registered, probe attached) when there is none; clears the
    // disposed mark.
    MpvPlayer *player();
    // The video output bound to `player()`, made when missing or after dispose.
    VideoOutput *videoController();
    DetailPlayerDebugProbe *debugProbe() const { return m_probe; }
    bool isDisposed() const { return m_disposed; }

    // Opens and starts `pathOrUrl` (a path or the loopback URL of an encrypted file). True when
    // playback started; a failure is logged ("⚠️ DetailPlayerService: play() failed: ") and
    // answered false. Nothing happens after dispose until `player()` is read again.
    QCoro::Task<bool> play(QString pathOrUrl);
    // Why the last `play` that failed did not start (libmpv's reason); empty after a start.
    QString lastPlayError() const { return m_lastPlayError; }
    // Pauses, then stops the player there is; never fails.
    QCoro::Task<void> stop();
    QCoro::Task<void> setOutputSize(int width, int height);
    // Releases the player through the registry ("detail provider dispose").
    void dispose();

signals:
    void playerChanged();
    void videoOutputChanged();

private:
    QCoro::Task<void> initialise(MpvPlayer *player);
    void followVolume();

    QPointer<PlayerRegistry> m_registry;
    QPointer<PreviewSettings> m_settings;
    QPointer<MpvPlayer> m_player;
    QPointer<VideoOutput> m_output;
    DetailPlayerDebugProbe *m_probe;
    bool m_initialised = false;
    // Bumped by every play, so that a stop still under way leaves a newer file alone.
    int m_plays = 0;
    bool m_disposed = false;
    QString m_lastPlayError;
};
