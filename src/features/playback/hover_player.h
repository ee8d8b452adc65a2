// The shared hover player as its service and the hover views use it: libmpv's player behind a
// small surface, so the service's rules run the same over a scripted player in tests.
#pragma once

#include "mpv_player.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class PlayerRegistry;

class HoverPlayer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the hover player service")
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
    // Seconds.
    Q_PROPERTY(double position READ position NOTIFY positionChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
    // 0..100.
    Q_PROPERTY(double volume READ volume NOTIFY volumeChanged)
    // The libmpv player a VideoSurface draws; none for a scripted one.
    Q_PROPERTY(MpvPlayer *mpv READ mpv CONSTANT)

public:
    using QObject::QObject;

    virtual bool playing() const = 0;
    virtual double position() const = 0;
    virtual double duration() const = 0;
    virtual double volume() const = 0;
    virtual MpvPlayer *mpv() const { return nullptr; }

    // Each fails (MpvError) when the player refuses or was released under it.
    virtual QCoro::Task<void> setProperty(QString name, QString value) = 0;
    virtual QCoro::Task<void> setVolume(double volume) = 0;
    // The address of the playlist's first entry; empty when the playlist is empty.
    virtual QCoro::Task<QString> firstPlaylistEntry() = 0;
    // Opens the address in place of what was open, without starting it; done once it loaded.
    virtual QCoro::Task<void> open(QString uri) = 0;
    virtual QCoro::Task<void> play() = 0;
    virtual QCoro::Task<void> pause() = 0;
    virtual QCoro::Task<void> seek(double seconds) = 0;
    // Sets "pause" to "yes" without waiting for the answer.
    virtual void pauseWithoutWaiting() = 0;

    // Counted by the window's registry, and released through it; a released player is deleted
    // later and must not be touched again.
    virtual void registerWith(PlayerRegistry *registry) = 0;
    virtual QCoro::Task<void> releaseThrough(PlayerRegistry *registry, QString reason) = 0;

signals:
    void playingChanged();
    void positionChanged();
    void durationChanged();
    void volumeChanged();
};

// The hover player over libmpv.
class MpvHoverPlayer final : public HoverPlayer {
    Q_OBJECT
public:
    explicit MpvHoverPlayer(const MpvConfiguration &configuration, QObject *parent = nullptr);
    ~MpvHoverPlayer() override;

    bool playing() const override { return m_player && m_player->playing(); }
    double position() const override { return m_player ? m_player->position() : 0; }
    double duration() const override { return m_player ? m_player->duration() : 0; }
    double volume() const override { return m_player ? m_player->volume() : 0; }
    MpvPlayer *mpv() const override { return m_player; }

    QCoro::Task<void> setProperty(QString name, QString value) override;
    QCoro::Task<void> setVolume(double volume) override;
    QCoro::Task<QString> firstPlaylistEntry() override;
    QCoro::Task<void> open(QString uri) override;
    QCoro::Task<void> play() override;
    QCoro::Task<void> pause() override;
    QCoro::Task<void> seek(double seconds) override;
    void pauseWithoutWaiting() override;
    void registerWith(PlayerRegistry *registry) override;
    QCoro::Task<void> releaseThrough(PlayerRegistry *registry, QString reason) override;

private:
    MpvPlayer &live();
    QPointer<MpvPlayer> m_player;
};
