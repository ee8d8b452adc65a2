/*
 * Runs one long-lived mpv player for the detail view: made on demand, set up on its first play,
 * reused for later files and given back on dispose. player() is the one place that creates it, and
 * play() then awaits setup, volume, open, track choice and start in that order. m_disposed makes
 * play() refuse until player() is read again, and m_plays tells a stop under way that a newer play
 * has begun. The service or the player can go away during an await, so the coroutines hold
 * QPointers and test them again afterwards.
 */
#include "detail_player_service.h"

#include "embedded_video_playback_options.h"
#include "features/playback/logic/media_source_uri.h"
#include "global_volume_follower.h"
#include "player_registry.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QtDebug>
#include <chrono>

namespace {

void logLine(const QString &line)
{
    qInfo().noquote() << maskQueryValues(line);
}

QString flagText(bool v)
{
    return v ? QStringLiteral("true") : QStringLiteral("false");
}

// Fire and forget: the failure of a volume write is logged, never thrown.
QCoro::Task<void> applyVolume(QPointer<MpvPlayer> player, double volume)
{
    try {
        if (!player)
            co_return;
        auto write = player->setVolume(volume);
        co_await write;
    } catch (const std::exception &e) {
        logLine(QStringLiteral("⚠️ DetailPlayerService: Failed to set volume on dormant player: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace

// ---- probe

void DetailPlayerDebugProbe::attach(MpvPlayer *player)
{
    // Dropping the old connections first keeps a second attach from logging each message twice;
    // attaching null only detaches.
    dispose();
    if (!player)
        return;
    m_subscriptions.append(connect(player, &MpvPlayer::logMessage, this, [](const QString &level, const QString &prefix, const QString &text) {
        logLine(QStringLiteral("Quonta mpv %1 %2: %3").arg(level, prefix, text.trimmed()));
    }));
    m_subscriptions.append(connect(player, &MpvPlayer::errorOccurred, this, [](const QString &error) {
        logLine(QStringLiteral("Quonta detail player error: ") + error);
    }));
    // The captured raw pointer is also the sender, and Qt drops the connection when the sender is
    // destroyed.
    m_subscriptions.append(connect(player, &MpvPlayer::completedChanged, this, [player] {
        logLine(QStringLiteral("Quonta detail completed=") + flagText(player->completed()));
    }));
}

void DetailPlayerDebugProbe::dispose()
{
    m_subscriptions.disconnectAll();
}

QCoro::Task<void> DetailPlayerDebugProbe::snapshot(MpvPlayer *player, QString label)
{
    QPointer<MpvPlayer> guard(player);
    try {
        co_await QCoro::sleepFor(std::chrono::milliseconds(250));
        // The player can be released during the sleep. The throw ends in the catch below as a log
        // line, so callers may drop the task.
        if (!guard)
            throw MpvError(QStringLiteral("the player is gone"));
        logLine(QStringLiteral("Quonta detail %1 audio=%2 video=%3 audioTracks=%4 videoTracks=%5 duration=%6 size=%7x%8")
                    .arg(label, guard->currentAudioTrack(), guard->currentVideoTrack())
                    .arg(guard->audioTrackCount())
                    .arg(guard->videoTrackCount())
                    .arg(guard->duration())
                    .arg(guard->videoSize().width())
                    .arg(guard->videoSize().height()));
        QStringList values;
        // Each read suspends, so the player is tested before every one. The order of the names
        // fixes the places in the line below: values 0, 1 and 2 are aid, vid and eof.
        for (const char *name : {"aid", "vid", "eof-reached"}) {
            if (!guard)
                throw MpvError(QStringLiteral("the player is gone"));
            auto read = guard->readProperty(QString::fromLatin1(name));
            values.append(co_await read);
        }
        logLine(QStringLiteral("Quonta detail %1 mpv aid=%2 vid=%3 eof=%4").arg(label, values.value(0), values.value(1), values.value(2)));
    } catch (const std::exception &e) {
        logLine(QStringLiteral("Quonta detail snapshot failed at %1: %2").arg(label, QString::fromUtf8(e.what())));
    }
}

// ---- service

MpvPlayer::Configuration DetailPlayerService::startOptions()
{
    MpvPlayer::Configuration c;
    c.logLevel = "info";
    // Both demuxer limits are in bytes: 33554432 is 32 × 1024 × 1024, so 32 MiB ahead and 32 MiB
    // behind. The square brackets quote the protocol list, whose commas would otherwise split the
    // option.
    c.options = {{"demuxer-max-bytes", "33554432"},
                 {"demuxer-max-back-bytes", "33554432"},
                 {"demuxer-lavf-o", "protocol_whitelist=[udp,rtp,tcp,tls,data,file,http,https,crypto]"},
                 // Without a sound device a sound still runs (silently), so its position moves.
                 {"audio-fallback-to-null", "yes"}};
    return c;
}

DetailPlayerService::DetailPlayerService(Dependencies dependencies, QObject *parent)
    : QObject(parent), m_registry(dependencies.registry), m_settings(dependencies.settings), m_probe(new DetailPlayerDebugProbe(this))
{
    qInfo().noquote() << QStringLiteral("🛠️ DetailPlayerService: Service instance built.");
    followVolume();
}

DetailPlayerService::~DetailPlayerService()
{
    qInfo().noquote() << QStringLiteral("🛠️ DetailPlayerService: Provider disposed.");
    // The player is a child of this object, so without this call QObject's own cleanup would
    // delete it without the registry's release.
    dispose();
}

void DetailPlayerService::followVolume()
{
    // A change that comes while there is no player is dropped here; play() reads the current
    // volume itself before it opens a file.
    followGlobalVolume(this, m_settings, [this](double volume) {
        if (m_player)
            applyVolume(m_player, volume);
    });
}

MpvPlayer *DetailPlayerService::player()
{
    m_disposed = false;
    if (m_player)
        return m_player;
    m_player = new MpvPlayer(startOptions(), this);
    qInfo().noquote() << QStringLiteral("🛠️ DetailPlayerService: Player created.");
    // Registration and the probe come before the signal, so whoever reacts to playerChanged finds
    // the player already registered and logged.
    if (m_registry)
        m_registry->registerPlayer(m_player);
    m_probe->attach(m_player);
    emit playerChanged();
    return m_player;
}

VideoOutput *DetailPlayerService::videoController()
{
    // An output keeps the player it was built with, so a different player needs a new output.
    // Calling player() also clears the disposed mark.
    if (!m_output || m_disposed || m_output->player() != m_player) {
        MpvPlayer *p = player();
        delete m_output;
        m_output = new VideoOutput(p, this);
        emit videoOutputChanged();
    }
    return m_output;
}

QCoro::Task<void> DetailPlayerService::initialise(MpvPlayer *player)
{
    QPointer<MpvPlayer> guard(player);
    auto apply = EmbeddedVideoPlaybackOptions::apply(player);
    co_await apply;
    if (!guard)
        throw MpvError(QStringLiteral("The player was disposed"));
    // Both writes are requested before the first await, so the guard is not needed again after it.
    auto loopFile = guard->setProperty(QStringLiteral("loop-file"), QStringLiteral("no"));
    auto loopPlaylist = guard->setProperty(QStringLiteral("loop-playlist"), QStringLiteral("no"));
    co_await loopFile;
    co_await loopPlaylist;
}

QCoro::Task<bool> DetailPlayerService::play(QString pathOrUrl)
{
    // A refused call creates no player and leaves m_lastPlayError as it was.
    if (m_disposed)
        co_return false;
    ++m_plays;
    QPointer<DetailPlayerService> self(this);
    QPointer<MpvPlayer> p = player();
    // Stays at 100 when there are no settings or their value has not arrived yet.
    double volume = 100;
    if (m_settings)
        if (const auto &now = m_settings->peek(); now.hasValue())
            volume = now.value().globalVolume;
    try {
        if (!m_initialised) {
            // dispose() clears this flag, so a player made afterwards gets its options on its
            // first play.
            m_initialised = true;
            auto init = initialise(p);
            co_await init;
        }
        if (!p)
            throw MpvError(QStringLiteral("The player was disposed"));
        auto setVolume = p->setVolume(volume);
        co_await setVolume;
        const QString uri = mediaSourceUri(pathOrUrl);
        logLine(QStringLiteral("Quonta detail play path=") + pathOrUrl);
        if (!p)
            throw MpvError(QStringLiteral("The player was disposed"));
        auto open = p->open(uri, false);
        co_await open;
        // The snapshot is not awaited: playback goes on at once, and its lines appear in the log
        // at least 250 ms later.
        if (self && p)
            self->m_probe->snapshot(p, QStringLiteral("after-open"));
        // With the file open and before play() is requested, "vid" and "aid" go back to "auto", so
        // mpv picks the tracks itself.
        auto tracks = EmbeddedVideoPlaybackOptions::restoreDefaultTracks(p);
        co_await tracks;
        if (self && p)
            self->m_probe->snapshot(p, QStringLiteral("after-tracks-auto"));
        if (!p)
            throw MpvError(QStringLiteral("The player was disposed"));
        auto start = p->play();
        co_await start;
        if (self && p)
            self->m_probe->snapshot(p, QStringLiteral("after-play"));
        if (self)
            self->m_lastPlayError.clear();
        co_return true;
    } catch (const std::exception &e) {
        logLine(QStringLiteral("⚠️ DetailPlayerService: play() failed: ") + QString::fromUtf8(e.what()));
        // The log line above needs no member, but the stored reason does, and the service may be
        // gone by now.
        if (self)
            self->m_lastPlayError = maskQueryValues(QString::fromUtf8(e.what()));
        co_return false;
    }
}

QCoro::Task<void> DetailPlayerService::stop()
{
    QPointer<DetailPlayerService> self(this);
    if (!m_player)
        co_return;
    // If this reads 4 and a play() during the pause raises m_plays to 5, the stop below is skipped
    // and the newer file stays loaded.
    const int plays = m_plays;
    try {
        auto pause = m_player->pause();
        co_await pause;
        if (self && self->m_player && self->m_plays == plays) {
            auto stop = self->m_player->stop();
            co_await stop;
        }
    } catch (const std::exception &) {
        // Stopping is best effort: whatever state the player is in, the viewer moves on.
    }
}

QCoro::Task<void> DetailPlayerService::setOutputSize(int width, int height)
{
    // Going through videoController() means that a size set before any play creates the output and
    // the player too.
    videoController()->setOutputSize(QSize(width, height));
    co_return;
}

void DetailPlayerService::dispose()
{
    m_disposed = true;
    if (m_output) {
        // Deletion waits for the event loop, while the pointer is cleared and announced now, so
        // views can let go of the output first.
        m_output->deleteLater();
        m_output = nullptr;
        emit videoOutputChanged();
    }
    m_probe->dispose();
    if (!m_player)
        return;
    qInfo().noquote() << QStringLiteral("🛠️ DetailPlayerService: Synchronously stopping and disposing Player...");
    MpvPlayer *p = m_player;
    // Cleared and announced before the release, so listeners already read null while the player is
    // being let go. A second dispose() returns above.
    m_player = nullptr;
    m_initialised = false;
    emit playerChanged();
    // The destructor calls dispose(), and an exception leaving a destructor would end the process.
    try {
        PlayerRegistry::release(m_registry, p, QStringLiteral("detail provider dispose"));
    } catch (const std::exception &e) {
        qInfo().noquote() << QStringLiteral("⚠️ DetailPlayerService: Error during disposal: ") + QString::fromUtf8(e.what());
    }
}
