/*
 * Resolves the player service, holds the session on it and routes mute and wheel changes through
 * one volume setter. A derived box calls join() and then follow(), whose callback hands each
 * report to its readPosition().
 */
#include "hover_box_playback.h"

#include "core/providers/app_scope.h"
#include "features/playback/playback_scope.h"
#include "hover_image_overlay_state.h"
#include "hover_volume.h"
#include "logic/hover_video_timeline.h"

HoverBoxPlayback::HoverBoxPlayback(WheelRule wheel, QObject *parent) : QObject(parent), m_wheel(wheel) {}

HoverBoxPlayback::~HoverBoxPlayback()
{
    m_follow.clear();
    // Detaches just when join() attached, so a box that never joined leaves the service's sessions
    // alone.
    if (m_attached && m_service)
        m_service->detach();
}

HoverPlayerService *HoverBoxPlayback::service()
{
    // Looked up on first use and then kept; a service set beforehand wins over the scope's.
    if (!m_service && box() && box()->scope())
        m_service = PlaybackScope::of(*box()->scope()).hoverPlayerServiceProvider();
    return m_service;
}

void HoverBoxPlayback::join(HoverPlayerService &service)
{
    service.attach();
    m_attached = true;
}

void HoverBoxPlayback::follow(HoverPlayer *player)
{
    m_follow.follow(this, player, [this] { readPosition(); });
    // Reads once right away, without waiting for the follower's callback.
    readPosition();
}

double HoverBoxPlayback::volume() const
{
    return hover_volume::current(m_follow.player(), box() ? box()->scope() : nullptr);
}

void HoverBoxPlayback::applyVolume(double volume)
{
    if (!m_follow.player())
        return;
    hover_volume::apply(m_follow.player(), box() ? box()->scope() : nullptr, volume);
}

void HoverBoxPlayback::toggleMute()
{
    applyVolume(HoverTimeline::toggledVolume(volume()));
}

void HoverBoxPlayback::wheelVolume(double deltaY)
{
    applyVolume(m_wheel(volume(), deltaY));
}
