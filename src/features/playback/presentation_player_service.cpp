/*
 * Builds one player and the video output bound to it on demand, plays media through them and gives
 * the player up in dispose(). play() creates what it needs, while stop() and setLooping() act only
 * on a player that exists. Disposal resets the state, so a later play() starts over with a new
 * player and applies the options again.
 */
#include "presentation_player_service.h"

#include "core/settings/view_settings.h"
#include "embedded_video_playback_options.h"
#include "features/playback/logic/media_source_uri.h"
#include "player_registry.h"

#include <QCoroFuture>
#include <QtDebug>

PresentationPlayerService::PresentationPlayerService(Dependencies dependencies, QObject *parent)
    : QObject(parent), m_registry(dependencies.registry), m_settings(dependencies.settings)
{
    m_notifier.prime(*this);
}

PresentationPlayerService::~PresentationPlayerService()
{
    dispose();
}

MpvPlayer *PresentationPlayerService::player()
{
    if (m_player)
        return m_player;
    MpvPlayer::Configuration c;
    c.logLevel = "error";
    // 33554432 bytes are 32 MiB (32 * 1024 * 1024), the cap on what the demuxer buffers ahead. The
    // second option lets playback go on without sound when no audio device opens.
    c.options = {{"demuxer-max-bytes", "33554432"}, {"audio-fallback-to-null", "yes"}};
    m_player = new MpvPlayer(c, this);
    if (m_registry)
        m_registry->registerPlayer(m_player);
    publish();
    return m_player;
}

VideoOutput *PresentationPlayerService::controller()
{
    // The last test matters once the player is gone: the output's player and m_player could then
    // both be null and compare equal.
    if (!m_output || m_output->player() != m_player || !m_player) {
        MpvPlayer *p = player();
        delete m_output;
        m_output = new VideoOutput(p, this);
        publish();
    }
    return m_output;
}

QCoro::Task<bool> PresentationPlayerService::play(QString pathOrUrl, bool loop)
{
    QPointer<MpvPlayer> p = player();
    // Without settings, or before they have a value, playback uses volume 100 and GPU decoding.
    // Both values are copied out before the first co_await, so `settings` is not used after a
    // suspension.
    const PreviewSettingsState *settings = m_settings && m_settings->peek().hasValue() ? &m_settings->peek().value() : nullptr;
    const double volume = settings ? settings->globalVolume : 100;
    const bool gpu = !settings || settings->gpuAccelerationEnabled;
    try {
        if (!m_initialised) {
            // Set before the await, so a second play() that starts meanwhile does not apply the
            // options again.
            m_initialised = true;
            auto init = EmbeddedVideoPlaybackOptions::apply(p, gpu);
            co_await init;
        }
        // The player can be deleted during any co_await, which clears `p`. It is therefore tested
        // after each one that another call follows, and the throw ends in the catch below as a
        // false result.
        if (!p)
            throw MpvError(QStringLiteral("The player was disposed"));
        auto setVolume = p->setVolume(volume);
        co_await setVolume;
        if (!p)
            throw MpvError(QStringLiteral("The player was disposed"));
        auto looping = p->setLooping(loop);
        co_await looping;
        if (!p)
            throw MpvError(QStringLiteral("The player was disposed"));
        auto open = p->open(mediaSourceUri(pathOrUrl), true);
        co_await open;
        co_return true;
    } catch (const std::exception &e) {
        qInfo().noquote() << QStringLiteral("⚠️ PresentationPlayerService: play() failed: ") + QString::fromUtf8(e.what());
        co_return false;
    }
}

void PresentationPlayerService::setLooping(bool loop)
{
    if (m_player)
        m_player->setLooping(loop);
}

QCoro::Task<void> PresentationPlayerService::stop()
{
    if (!m_player)
        co_return;
    try {
        auto stop = m_player->stop();
        co_await stop;
    } catch (const std::exception &) {
        // Best effort: the presentation closes whatever the player's state.
    }
}

void PresentationPlayerService::dispose()
{
    if (m_output) {
        m_output->deleteLater();
        m_output = nullptr;
    }
    if (!m_player)
        return;
    // The members are cleared and published before the release, so listeners already read a null
    // player when it is disposed, and a nested dispose() finds nothing left to do.
    MpvPlayer *p = m_player;
    m_player = nullptr;
    m_initialised = false;
    publish();
    try {
        // With a registry the player becomes its child, so the destructor of this service does not
        // delete it while its pause is pending.
        PlayerRegistry::release(m_registry, p, QStringLiteral("presentation provider dispose"));
    } catch (const std::exception &e) {
        qInfo().noquote() << QStringLiteral("⚠️ PresentationPlayerService: Disposal error: ") + QString::fromUtf8(e.what());
    }
}
