/*
 * Plays a source on a shared HoverPlayerService and reports when the play call has returned. Until
 * the object is attached, a new scope, a new source and completion of the component lead to
 * start(), so they may come in whatever order. start() attaches once and plays; later sources
 * reuse that attachment, and the destructor gives it up. m_generation ties a pending play to the
 * request that began it, so a late result can be told from a current one.
 */
#include "tag_hover_video.h"

#include "core/providers/app_scope.h"
#include "features/playback/hover_player_service.h"
#include "features/playback/logic/media_source_uri.h"
#include "features/playback/playback_scope.h"

#include <QtDebug>

TagHoverVideoPlayer::TagHoverVideoPlayer(QObject *parent) : QObject(parent) {}

TagHoverVideoPlayer::~TagHoverVideoPlayer()
{
    detach();
}

AppScope *TagHoverVideoPlayer::scope() const { return m_scope; }

void TagHoverVideoPlayer::setScope(AppScope *scope)
{
    if (scope == m_scope)
        return;
    m_scope = scope;
    emit scopeChanged();
    start();
}

void TagHoverVideoPlayer::setSource(const QString &source)
{
    if (source == m_source)
        return;
    m_source = source;
    emit sourceChanged();
    if (m_attached)
        playVideo();
    else
        start();
}

void TagHoverVideoPlayer::setVolume(double volume)
{
    if (volume == m_volume)
        return;
    // Only stored and announced here; playVideo() reads it at the next play.
    m_volume = volume;
    emit volumeChanged();
}

VideoOutput *TagHoverVideoPlayer::videoOutput() const { return m_output; }

HoverPlayerService *TagHoverVideoPlayer::service()
{
    if (!m_service && m_scope)
        m_service = PlaybackScope::of(*m_scope).hoverPlayerServiceProvider();
    return m_service;
}

void TagHoverVideoPlayer::componentComplete()
{
    m_complete = true;
    start();
}

void TagHoverVideoPlayer::start()
{
    if (!m_complete || m_attached || m_source.isEmpty())
        return;
    HoverPlayerService *s = service();
    if (!s)
        return;
    s->attach();
    // Set before the controller is asked for, so that if this throws, detach() still balances the
    // attach() above.
    m_attached = true;
    try {
        m_output = s->videoController();
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("TagHoverVideoPlayer: no player: ") + QString::fromUtf8(e.what());
    }
    emit videoOutputChanged();
    playVideo();
}

void TagHoverVideoPlayer::playVideo()
{
    const quint64 generation = ++m_generation;
    setReady(false);
    HoverPlayerService *s = service();
    if (!s)
        return;
    // The lambda captures nothing: its arguments are copied into the coroutine's frame, whereas
    // captures would die with the temporary closure at the first suspension. The QPointers notice
    // if either object is destroyed meanwhile.
    [](QPointer<TagHoverVideoPlayer> self, QPointer<HoverPlayerService> service, quint64 generation, QString source,
       double volume) -> QCoro::Task<void> {
        try {
            auto playing = service->play(source, true, volume * 100);
            co_await playing;
        } catch (const std::exception &e) {
            // The source may be a credentialed address, so the whole message goes through
            // maskQueryValues() before it is logged.
            qInfo().noquote() << maskQueryValues(QStringLiteral("TagHoverVideoPlayer: play of %1 failed: %2").arg(source, QString::fromUtf8(e.what())));
            co_return;
        }
        // If source A started as generation 1 and B as 2, A's return finds 2 and leaves `ready`
        // alone.
        if (self && self->m_generation == generation && self->m_attached)
            self->setReady(true);
    }(this, s, generation, m_source, m_volume);
}

void TagHoverVideoPlayer::detach()
{
    // Raised even when not attached, so that a play still pending can no longer match.
    ++m_generation;
    if (!m_attached)
        return;
    m_attached = false;
    if (m_service)
        m_service->detach();
}

void TagHoverVideoPlayer::setReady(bool ready)
{
    if (ready == m_ready)
        return;
    m_ready = ready;
    emit readyChanged();
}
