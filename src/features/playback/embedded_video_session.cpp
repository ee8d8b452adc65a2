/*
 * Plays one source for a view. The player is made on the first open and then gets the preset, the
 * mute and loop state, the media and the default tracks, in that order. A source set before
 * componentComplete is only stored and announced; later ones open at once, while mute and loop go
 * straight to a player that exists. An open spans several waits, so it follows the session and the
 * player through QPointers and numbers its runs to settle which one may report.
 */
#include "embedded_video_session.h"

#include "embedded_video_playback_options.h"
#include "features/playback/logic/media_source_uri.h"
#include "playback_scope.h"
#include "player_registry.h"

#include "core/providers/app_scope.h"

#include <QCoroFuture>
#include <QtDebug>

EmbeddedVideoSession::EmbeddedVideoSession(QObject *parent) : QObject(parent) {}

EmbeddedVideoSession::~EmbeddedVideoSession()
{
    if (!m_player)
        return;
    // This owner releases its player itself: out of the registry first.
    if (m_registry)
        m_registry->unregisterPlayer(m_player);
    m_player->dispose();
}

void EmbeddedVideoSession::componentComplete()
{
    // QML may set scope, audioOutput and source in whatever order. Opening only from here on lets
    // ensurePlayer see them all.
    m_complete = true;
    if (!m_source.isEmpty())
        openSource();
}

void EmbeddedVideoSession::setScope(AppScope *scope)
{
    if (scope == m_scope)
        return;
    m_scope = scope;
    // The scope may arrive after the player was made. A registry already holding the player is
    // kept while it lives, because the destructor must unregister from the same one.
    if (m_player && scope && !m_registry) {
        m_registry = PlaybackScope::of(*scope).playerRegistry();
        m_registry->registerPlayer(m_player);
    }
    emit scopeChanged();
}

void EmbeddedVideoSession::setSource(const QString &source)
{
    if (source == m_source)
        return;
    m_source = source;
    emit sourceChanged();
    if (m_complete)
        openSource();
}

void EmbeddedVideoSession::setMuted(bool muted)
{
    if (muted == m_muted)
        return;
    m_muted = muted;
    if (m_player)
        m_player->setMuted(muted);
    emit mutedChanged();
}

void EmbeddedVideoSession::setLoop(bool loop)
{
    if (loop == m_loop)
        return;
    m_loop = loop;
    if (m_player)
        m_player->setLooping(loop);
    emit loopChanged();
}

void EmbeddedVideoSession::setAudioOutput(bool audioOutput)
{
    if (audioOutput == m_audioOutput)
        return;
    m_audioOutput = audioOutput;
    emit audioOutputChanged();
}

void EmbeddedVideoSession::setError(const QString &error)
{
    if (error == m_error)
        return;
    m_error = error;
    emit errorChanged();
}

void EmbeddedVideoSession::ensurePlayer()
{
    if (m_player)
        return;
    try {
        MpvConfiguration configuration;
        if (!m_audioOutput)
            configuration.options.append({QByteArray("ao"), QByteArray("null")});
        m_player = new MpvPlayer(configuration, this);
    } catch (const std::exception &e) {
        setError(QString::fromUtf8(e.what()));
        return;
    }
    if (m_scope) {
        m_registry = PlaybackScope::of(*m_scope).playerRegistry();
        m_registry->registerPlayer(m_player);
    }
    emit playerChanged();
}

QCoro::Task<void> EmbeddedVideoSession::openSource()
{
    ensurePlayer();
    QPointer<EmbeddedVideoSession> self(this);
    QPointer<MpvPlayer> player = m_player;
    // Each run takes a new number. With runs 1 and 2 under way, a late failure of run 1 finds 2
    // here and leaves the error alone.
    const int generation = ++m_generation;
    if (!player)
        co_return;
    try {
        auto preset = EmbeddedVideoPlaybackOptions::apply(player, true);
        co_await preset;
        if (!self || !player)
            co_return;
        // Mute, loop and source are read after the preset's wait, so a change made during that
        // wait is what gets applied and opened.
        player->setMuted(m_muted);
        player->setLooping(m_loop);
        if (m_source.trimmed().isEmpty()) {
            player->stop();
            co_return;
        }
        auto open = player->open(mediaSourceUri(m_source), true);
        co_await open;
        if (!self || !player)
            co_return;
        auto tracks = EmbeddedVideoPlaybackOptions::restoreDefaultTracks(player);
        co_await tracks;
        if (self && generation == self->m_generation)
            self->setError({});
    } catch (const std::exception &e) {
        if (self && generation == self->m_generation) {
            qInfo().noquote() << maskQueryValues(QStringLiteral("EmbeddedVideo: cannot play %1: %2").arg(self->m_source, QString::fromUtf8(e.what())));
            self->setError(QString::fromUtf8(e.what()));
        }
    }
}

AppScope *EmbeddedVideoSession::scope() const { return m_scope; }
