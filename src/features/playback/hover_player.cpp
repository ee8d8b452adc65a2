/*
 * Puts a libmpv player behind the hover interface by forwarding its signals and calls. Operations
 * that can fail go through live(), which turns a missing or disposed player into an MpvError,
 * while the plain getters answer 0 or false once it is deleted. releaseThrough is the last call:
 * it gives the player up and schedules this object's deletion.
 */
#include "hover_player.h"

#include "player_registry.h"

#include <QCoroFuture>

MpvHoverPlayer::MpvHoverPlayer(const MpvConfiguration &configuration, QObject *parent)
    : HoverPlayer(parent), m_player(new MpvPlayer(configuration, this))
{
    connect(m_player, &MpvPlayer::playingChanged, this, &HoverPlayer::playingChanged);
    connect(m_player, &MpvPlayer::positionChanged, this, &HoverPlayer::positionChanged);
    connect(m_player, &MpvPlayer::durationChanged, this, &HoverPlayer::durationChanged);
    connect(m_player, &MpvPlayer::volumeChanged, this, &HoverPlayer::volumeChanged);
}

// After a release through a registry the player's parent is that registry, so this check fails and
// disposing is left to it.
MpvHoverPlayer::~MpvHoverPlayer()
{
    // Still ours (never handed to a registry): it goes with us.
    if (m_player && m_player->parent() == this)
        m_player->dispose();
}

// Called anew for each operation; inside a coroutine the exception reaches whoever awaits the
// task.
MpvPlayer &MpvHoverPlayer::live()
{
    if (!m_player || m_player->disposed())
        throw MpvError(QStringLiteral("The player was disposed"));
    return *m_player;
}

QCoro::Task<void> MpvHoverPlayer::setProperty(QString name, QString value)
{
    auto write = live().setProperty(name, value);
    co_await write;
}

QCoro::Task<void> MpvHoverPlayer::setVolume(double volume)
{
    auto write = live().setVolume(volume);
    co_await write;
}

QCoro::Task<QString> MpvHoverPlayer::firstPlaylistEntry()
{
    auto count = live().readProperty(QStringLiteral("playlist-count"));
    if ((co_await count).toInt() < 1)
        co_return QString();
    // live() is asked again because the player may have been released while the count was read.
    auto read = live().readProperty(QStringLiteral("playlist/0/filename"));
    co_return co_await read;
}

QCoro::Task<void> MpvHoverPlayer::open(QString uri)
{
    auto load = live().open(uri, false);
    co_await load;
}

QCoro::Task<void> MpvHoverPlayer::play()
{
    auto write = live().play();
    co_await write;
}

QCoro::Task<void> MpvHoverPlayer::pause()
{
    auto write = live().pause();
    co_await write;
}

QCoro::Task<void> MpvHoverPlayer::seek(double seconds)
{
    auto write = live().seek(seconds);
    co_await write;
}

// Unlike pause(), a deleted player is skipped without an error.
void MpvHoverPlayer::pauseWithoutWaiting()
{
    if (m_player)
        m_player->pause();
}

void MpvHoverPlayer::registerWith(PlayerRegistry *registry)
{
    if (registry && m_player)
        registry->registerPlayer(m_player);
}

QCoro::Task<void> MpvHoverPlayer::releaseThrough(PlayerRegistry *registry, QString reason)
{
    // Both can be deleted during the wait below, so neither is touched afterwards without a check.
    QPointer<MpvHoverPlayer> self(this);
    QPointer<MpvPlayer> player = m_player;
    if (player) {
        if (registry) {
            // The registry deletes it once released; it must not go with us before that.
            player->setParent(registry);
            auto disposing = registry->disposePlayer(player, reason);
            co_await disposing;
        } else {
            PlayerRegistry::release(nullptr, player, reason);
        }
    }
    if (self)
        self->deleteLater();
}
