// A small player for views that embed a video (a card, a dialog's preview): its own player with
// the embedded preset and hardware decoding, registered with the window's registry while it
// lives, opening `source` and playing it, muted and looping by default. The view draws
// `player` with a VideoSurface (EmbeddedVideo.qml puts the two together).
#pragma once

#include "mpv_player.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

class AppScope;
Q_MOC_INCLUDE("core/providers/app_scope.h")

class PlayerRegistry;

class EmbeddedVideoSession : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // The window's scope, for the player registry; none: the player is not registered.
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    // A path or an address (an encrypted file's loopback URL with its credentials).
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(bool muted READ muted WRITE setMuted NOTIFY mutedChanged)
    Q_PROPERTY(bool loop READ loop WRITE setLoop NOTIFY loopChanged)
    // False: the player opens no audio device at all (a preview that never sounds). Read when
    // the player is made.
    Q_PROPERTY(bool audioOutput READ audioOutput WRITE setAudioOutput NOTIFY audioOutputChanged)
    Q_PROPERTY(MpvPlayer *player READ player NOTIFY playerChanged)
    // The last failure to open `source` (libmpv's words); empty while fine.
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    explicit EmbeddedVideoSession(QObject *parent = nullptr);
    ~EmbeddedVideoSession() override;

    void classBegin() override {}
    void componentComplete() override;

    AppScope *scope() const;
    void setScope(AppScope *scope);
    QString source() const { return m_source; }
    void setSource(const QString &source);
    bool muted() const { return m_muted; }
    void setMuted(bool muted);
    bool loop() const { return m_loop; }
    void setLoop(bool loop);
    bool audioOutput() const { return m_audioOutput; }
    void setAudioOutput(bool audioOutput);
    MpvPlayer *player() const { return m_player; }
    QString error() const { return m_error; }

signals:
    void scopeChanged();
    void sourceChanged();
    void mutedChanged();
    void loopChanged();
    void audioOutputChanged();
    void playerChanged();
    void errorChanged();

private:
    void ensurePlayer();
    QCoro::Task<void> openSource();
    void setError(const QString &error);

    QPointer<AppScope> m_scope;
    QPointer<PlayerRegistry> m_registry;
    QPointer<MpvPlayer> m_player;
    QString m_source;
    bool m_muted = true;
    bool m_loop = true;
    bool m_audioOutput = true;
    bool m_complete = false;
    int m_generation = 0;
    QString m_error;
};
