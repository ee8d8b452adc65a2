// What the open video and sound boxes share about the shared hover player: the service (the
// scope's, unless a test gives one), the session they hold from when they are made until they go,
// the player they follow, and the volume their controls show and set. Without a player the
// controls show nothing and set nothing.
#pragma once

#include "features/playback/hover_player_service.h"
#include "hover_player_follow.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

class HoverImageOverlayState;

class HoverBoxPlayback : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ANONYMOUS
    // 0..100: the player's, else the global preview volume, else 100.
    Q_PROPERTY(double volume READ volume NOTIFY volumeChanged)
    Q_PROPERTY(bool hasPlayer READ hasPlayer NOTIFY hasPlayerChanged)

public:
    ~HoverBoxPlayback() override;

    // The service to use instead of the scope's (tests).
    void setService(HoverPlayerService *service) { m_service = service; }

    double volume() const;
    bool hasPlayer() const { return m_follow.player() != nullptr; }

    void classBegin() override {}

    // The player's volume and the global preview volume later previews start with, neither
    // awaited.
    Q_INVOKABLE void applyVolume(double volume);
    Q_INVOKABLE void toggleMute();
    // A scroll of `deltaY` (up negative) over the box's volume.
    Q_INVOKABLE void wheelVolume(double deltaY);

signals:
    void volumeChanged();
    void hasPlayerChanged();

protected:
    using WheelRule = double (*)(double volume, double deltaY);
    HoverBoxPlayback(WheelRule wheel, QObject *parent);

    // The box's overlay, whose scope gives the service and the settings.
    virtual HoverImageOverlayState *box() const = 0;
    // Reads what the followed player says into the box's state.
    virtual void readPosition() = 0;

    HoverPlayerService *service();
    // Holds a session on the service until the box goes.
    void join(HoverPlayerService &service);
    void follow(HoverPlayer *player);

    QPointer<HoverPlayerService> m_service;
    HoverPlayerFollow m_follow;

private:
    WheelRule m_wheel;
    bool m_attached = false;
};
