// The live media players of this window process, so that each one is counted and released
// through one path that pauses it first and never fails. Nothing pauses or releases the players
// together. One per window (PlaybackScope), which is one per process: each window is a process.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>

class MpvPlayer;

class PlayerRegistry : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Adds the player (once) and logs "PlayerRegistry: Registered player (Total: n)".
    void registerPlayer(MpvPlayer *player);
    // Removes it without releasing it; "PlayerRegistry: Unregistered player (Total: n)". An
    // owner that releases its player itself calls this first.
    void unregisterPlayer(MpvPlayer *player);
    // Removes the player, pauses it, releases libmpv and deletes it later; never fails (a failure
    // is logged) and logs the count at its end. The caller drops its reference at once.
    QCoro::Task<void> disposePlayer(MpvPlayer *player, QString reason);

    // An owner letting its player go: through `registry` when there is one (which then owns it
    // until it is deleted), else released and deleted here.
    static void release(PlayerRegistry *registry, MpvPlayer *player, const QString &reason);

    int count() const { return int(m_players.size()); }
    bool contains(MpvPlayer *player) const { return m_players.contains(player); }

private:
    void logCount(const char *what) const;

    QSet<MpvPlayer *> m_players;
};
