/*
 * Turns what the window's detail player reports in seconds into a pair of whole microsecond values
 * and tells its owner when the pair changes. follow() watches the service for a new player,
 * attach() moves the watches to that player, and its signals feed setTimes(), which stores the
 * pair and runs the callback.
 */
#include "detail_player_times.h"

#include "core/providers/app_scope.h"
#include "features/playback/detail_player_service.h"
#include "features/playback/playback_scope.h"

#include <cmath>

namespace {

qint64 secondsToUs(double seconds)
{
    // NaN, infinite, zero and negative input gives 0; 1.2345678 s gives 1234568.
    if (!std::isfinite(seconds) || seconds <= 0)
        return 0;
    return qint64(std::llround(seconds * 1'000'000.0));
}

} // namespace

DetailPlayerTimes::DetailPlayerTimes(std::function<void()> changed, QObject *parent) : QObject(parent), m_changed(std::move(changed)) {}

void DetailPlayerTimes::follow(AppScope *scope)
{
    disconnect(m_serviceWatch);
    m_service = scope ? PlaybackScope::of(*scope).detailPlayerServiceProvider() : nullptr;
    if (m_service)
        m_serviceWatch = connect(m_service, &DetailPlayerService::playerChanged, this,
                                 [this] { attach(m_service ? m_service->existingPlayer() : nullptr); });
    // The service may already have a player, for which playerChanged would not come again.
    attach(m_service ? m_service->existingPlayer() : nullptr);
}

void DetailPlayerTimes::setTimes(qint64 durationUs, qint64 positionUs)
{
    // Both times are stored before the callback runs, so it never sees a half-updated pair.
    if (m_durationUs == durationUs && m_positionUs == positionUs)
        return;
    m_durationUs = durationUs;
    m_positionUs = positionUs;
    if (m_changed)
        m_changed();
}

void DetailPlayerTimes::attach(MpvPlayer *player)
{
    disconnect(m_durationWatch);
    disconnect(m_positionWatch);
    m_player = player;
    const auto read = [this] {
        if (m_player)
            setTimes(secondsToUs(m_player->duration()), secondsToUs(m_player->position()));
        else
            setTimes(0, 0);
    };
    if (m_player) {
        m_durationWatch = connect(m_player, &MpvPlayer::durationChanged, this, read);
        m_positionWatch = connect(m_player, &MpvPlayer::positionChanged, this, read);
    }
    read();
}
