/*
 * Carries play, pause, toggle and seek requests from a controller to its attached player, and the
 * player's snapshots back to whoever listens to snapshotChanged. Controllers come from a family
 * kept under the library object and keyed by scope id, so a player and a control asking for the
 * same id meet at one controller. The watch holds such a controller for QML and looks it up again
 * when its scope, its id or the open library changes.
 */
#include "animated_raster_playback.h"

#include "animated_raster_player_state.h"
#include "core/library/library_scope.h"
#include "core/providers/app_scope.h"

#include <algorithm>

double AnimatedRasterPlaybackSnapshot::progress() const
{
    if (duration.count() < 1)
        return 0;
    // Position 250 of 1000 gives 0.25; a position past the end, such as 1200 of 1000, gives 1.0.
    return std::clamp(double(position.count()) / double(duration.count()), 0.0, 1.0);
}

AnimatedRasterPlaybackController::AnimatedRasterPlaybackController(QString scopeId, QObject *parent)
    : QObject(parent), m_scopeId(std::move(scopeId))
{
}

void AnimatedRasterPlaybackController::setSnapshot(const AnimatedRasterPlaybackSnapshot &snapshot)
{
    // Players publish often, so an equal snapshot is dropped here and does not wake the watchers.
    if (snapshot == m_snapshot)
        return;
    m_snapshot = snapshot;
    emit snapshotChanged();
}

void AnimatedRasterPlaybackController::play()
{
    if (m_player)
        m_player->play();
}

void AnimatedRasterPlaybackController::pause()
{
    if (m_player)
        m_player->pause();
}

void AnimatedRasterPlaybackController::toggle()
{
    if (m_player)
        m_player->toggle();
}

void AnimatedRasterPlaybackController::seekToProgress(double fraction)
{
    if (m_player)
        m_player->seekToProgress(fraction);
}

void AnimatedRasterPlaybackController::attach(AnimatedRasterPlayerState *player)
{
    m_player = player;
}

void AnimatedRasterPlaybackController::detach(AnimatedRasterPlayerState *player)
{
    // When player B has replaced A, a late detach from A must not cut off B.
    if (m_player == player)
        m_player = nullptr;
}

AnimatedRasterPlayerState *AnimatedRasterPlaybackController::attachedPlayer() const
{
    return m_player;
}

AnimatedRasterPlayback &AnimatedRasterPlayback::of(AppScope &scope)
{
    QObject *library = scope.library();
    if (auto *existing = library->findChild<AnimatedRasterPlayback *>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    // The library object owns it, so the controllers' family is deleted with that library and the
    // next one starts with its own.
    return *new AnimatedRasterPlayback(library);
}

AnimatedRasterPlayback::AnimatedRasterPlayback(QObject *library) : QObject(library)
{
    setObjectName(QStringLiteral("animatedRasterPlayback"));
    m_controllers = std::make_unique<ProviderFamily<QString, AnimatedRasterPlaybackController>>(
        QStringLiteral("animatedRasterPlaybackProvider"),
        [](const QString &scopeId) { return new AnimatedRasterPlaybackController(scopeId); },
        FamilyLifetime::AutoDispose, this);
}

AnimatedRasterPlayback::~AnimatedRasterPlayback() = default;

AnimatedRasterPlaybackWatch::AnimatedRasterPlaybackWatch(QObject *parent) : QObject(parent)
{
    m_notifier.prime(*this);
}

AnimatedRasterPlaybackWatch::~AnimatedRasterPlaybackWatch() = default;

void AnimatedRasterPlaybackWatch::setScope(AppScope *scope)
{
    if (scope == m_scope)
        return;
    // The old scope must stop calling follow() before the new one is connected; a default
    // connection is harmless to disconnect.
    disconnect(m_switch);
    m_scope = scope;
    if (m_scope)
        m_switch = connect(m_scope, &AppScope::librarySwitched, this, &AnimatedRasterPlaybackWatch::follow);
    publish();
    // Runs after the scope's own change is published; follow() publishes again only if the
    // controller turns out different.
    follow();
}

void AnimatedRasterPlaybackWatch::setPlaybackScopeId(const QString &id)
{
    if (id == m_scopeId)
        return;
    m_scopeId = id;
    publish();
    follow();
}

void AnimatedRasterPlaybackWatch::follow()
{
    std::shared_ptr<AnimatedRasterPlaybackController> next;
    // Without a scope or an id, next stays null, which releases the held controller and lets its
    // auto-dispose entry end.
    if (m_scope && !m_scopeId.isEmpty())
        next = AnimatedRasterPlayback::of(*m_scope).animatedRasterPlaybackProvider().get(m_scopeId);
    if (next == m_controller)
        return;
    m_controller = std::move(next);
    publish();
}

AppScope *AnimatedRasterPlaybackWatch::scope() const { return m_scope; }
