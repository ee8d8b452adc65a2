// The detail player's duration and position in microseconds (0 while it reports nothing), for
// the views under it. Follows the window's detail player service, attaching whenever it makes a
// player, and never creates, seeks or controls one.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class AppScope;
class DetailPlayerService;
class MpvPlayer;

class DetailPlayerTimes : public QObject {
    Q_OBJECT

public:
    // `changed` runs after every change of either time.
    explicit DetailPlayerTimes(std::function<void()> changed, QObject *parent = nullptr);

    void follow(AppScope *scope);
    // Times of a player the test drives itself; following a service again replaces them.
    void setTimes(qint64 durationUs, qint64 positionUs);
    qint64 durationUs() const { return m_durationUs; }
    qint64 positionUs() const { return m_positionUs; }

private:
    void attach(MpvPlayer *player);

    std::function<void()> m_changed;
    QPointer<DetailPlayerService> m_service;
    QPointer<MpvPlayer> m_player;
    QMetaObject::Connection m_serviceWatch, m_durationWatch, m_positionWatch;
    qint64 m_durationUs = 0;
    qint64 m_positionUs = 0;
};
