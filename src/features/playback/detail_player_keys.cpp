/*
 * Turns play, pause, position and seek calls into requests on the detail player that exists at
 * that moment. Every call looks it up again through player(), so a player made or released in
 * between is noticed; without one, queries answer false or 0.
 */
#include "detail_player_keys.h"

#include "detail_player_service.h"
#include "mpv_player.h"
#include "playback_scope.h"
#include "core/providers/app_scope.h"

DetailPlayerKeys::DetailPlayerKeys(DetailPlayerService *service, QObject *parent) : DetailPlayerControl(parent), m_service(service) {}

void DetailPlayerKeys::setScope(AppScope *scope)
{
    if (m_scope == scope)
        return;
    m_scope = scope;
    emit scopeChanged();
}

MpvPlayer *DetailPlayerKeys::player() const
{
    // A service given to the constructor goes before the scope's. existingPlayer() is read because
    // the service's own player() would create one.
    DetailPlayerService *service = m_service ? m_service.data()
                                   : m_scope ? PlaybackScope::of(*m_scope).detailPlayerServiceProvider()
                                             : nullptr;
    return service ? service->existingPlayer() : nullptr;
}

bool DetailPlayerKeys::isPlaying() const
{
    MpvPlayer *p = player();
    return p && p->playing();
}

// The player's requests run in order off the UI thread; the keys do not wait for them.
void DetailPlayerKeys::play()
{
    if (MpvPlayer *p = player())
        p->play();
}

void DetailPlayerKeys::pause()
{
    if (MpvPlayer *p = player())
        p->pause();
}

qint64 DetailPlayerKeys::positionUs() const
{
    MpvPlayer *p = player();
    // Seconds become whole microseconds, so 1.25 s gives 1250000; seekUs() divides by the same
    // factor.
    return p ? qRound64(p->position() * 1'000'000.0) : 0;
}

void DetailPlayerKeys::seekUs(qint64 positionUs)
{
    if (MpvPlayer *p = player())
        p->seek(double(positionUs) / 1'000'000.0);
}

AppScope *DetailPlayerKeys::scope() const { return m_scope; }
