// The 3D gallery's looping video backdrop: one player per set-up, made when the backdrop's type
// or source changes (colour and overlay alone never reopen it). Set-ups can overlap while a
// source opens; each carries a generation, and only the newest one keeps its player: every
// other player, older or superseded, is disposed, so no stale video keeps looping unseen.
#pragma once

#include "core/utils/property_notifier.h"
#include "features/playback/mpv_player.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

class AppScope;
Q_MOC_INCLUDE("core/providers/app_scope.h")

class PlayerRegistry;

class Scatter3DBackgroundVideo : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    // True for a video backdrop; with an empty source nothing plays either.
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    // A path (relative ones are read from the open library's folder) or an http(s) address.
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    // The player of the newest set-up (shown while its source opens); none after a failure.
    Q_PROPERTY(MpvPlayer *player READ player NOTIFY playerChanged)
    // The newest set-up's source has opened: the video is ready to show.
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    // Players made here and not yet disposed (the shown one and set-ups still opening).
    Q_PROPERTY(int livePlayers READ livePlayers NOTIFY livePlayersChanged)
    // Set-ups started so far; a test waits on it.
    Q_PROPERTY(int setups READ setups NOTIFY setupsChanged)

public:
    explicit Scatter3DBackgroundVideo(QObject *parent = nullptr);
    ~Scatter3DBackgroundVideo() override;

    void classBegin() override {}
    void componentComplete() override;

    AppScope *scope() const;
    void setScope(AppScope *scope);
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    QString source() const { return m_source; }
    void setSource(const QString &source);
    MpvPlayer *player() const { return m_player; }
    bool ready() const { return m_ready && m_player; }
    int livePlayers() const { return int(m_live.size()); }
    int setups() const { return int(m_generation); }

    // The location a player opens for `source` in the library at `libraryPath`.
    static QString resolvedSource(const QString &source, const QString &libraryPath);

signals:
    void scopeChanged();
    void enabledChanged();
    void sourceChanged();
    void playerChanged();
    void readyChanged();
    void livePlayersChanged();
    void setupsChanged();

private:
    // Emits the NOTIFY of each property whose value changed since the last publish.
    void publish() { m_notifier.publish(*this); }
    void setUpIfNeeded();
    QCoro::Task<void> setUp(quint64 generation, QString location);
    void disposePlayer(MpvPlayer *player);
    void setPlayer(MpvPlayer *player);

    QPointer<AppScope> m_scope;
    bool m_enabled = false;
    QString m_source;
    bool m_complete = false;
    quint64 m_generation = 0;
    bool m_ready = false;
    QPointer<MpvPlayer> m_player;
    QList<QPointer<MpvPlayer>> m_live;
    PropertyNotifier m_notifier;
};
