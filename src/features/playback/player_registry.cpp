/*
 * Membership is a set of raw player pointers that follows each player's destroyed signal:
 * registering connects to it, and unregistering or disposing drops the connection along with the
 * entry. Disposal is a coroutine that can outlast both the player and the registry, so after it
 * suspends it reaches them only through guarded pointers.
 */
#include "player_registry.h"

#include "mpv_player.h"

#include <QCoroFuture>
#include <QPointer>
#include <QtDebug>

void PlayerRegistry::logCount(const char *what) const
{
    qInfo().noquote() << QStringLiteral("PlayerRegistry: %1 player (Total: %2)").arg(QLatin1String(what)).arg(m_players.size());
}

void PlayerRegistry::registerPlayer(MpvPlayer *player)
{
    if (!player)
        return;
    if (!m_players.contains(player)) {
        m_players.insert(player);
        // A player deleted by its owner without unregistering leaves no stale entry behind.
        connect(player, &QObject::destroyed, this, [this, player] { m_players.remove(player); });
    }
    logCount("Registered");
}

void PlayerRegistry::unregisterPlayer(MpvPlayer *player)
{
    if (m_players.remove(player))
        disconnect(player, &QObject::destroyed, this, nullptr);
    logCount("Unregistered");
}

QCoro::Task<void> PlayerRegistry::disposePlayer(MpvPlayer *player, QString reason)
{
    QPointer<PlayerRegistry> self(this);
    QPointer<MpvPlayer> guard(player);
    // Taken out before the pause can suspend, so count() and contains() already leave out a player
    // that is still shutting down.
    if (m_players.remove(player))
        disconnect(player, &QObject::destroyed, this, nullptr);
    qInfo().noquote() << QStringLiteral("PlayerRegistry: Disposing player (%1)").arg(reason);
    try {
        if (!guard)
            throw MpvError(QStringLiteral("no player"));
        auto paused = guard->pause();
        co_await paused;
        if (guard)
            guard->dispose();
    } catch (const std::exception &e) {
        qInfo().noquote() << QStringLiteral("PlayerRegistry: Error disposing player: ") + QString::fromUtf8(e.what());
        // Also reached when pausing failed, so a player that could not be paused is still
        // released.
        if (guard)
            guard->dispose();
    }
    if (guard)
        guard->deleteLater();
    if (self)
        self->logCount("Unregistered");
}

// `player` must not be null, since both branches dereference it.
void PlayerRegistry::release(PlayerRegistry *registry, MpvPlayer *player, const QString &reason)
{
    if (registry) {
        // The registry deletes it later; it must not go with its owner before that.
        player->setParent(registry);
        // The task is not awaited: it runs here up to its first suspension and finishes from the
        // event loop.
        registry->disposePlayer(player, reason);
    } else {
        player->dispose();
        player->deleteLater();
    }
}
