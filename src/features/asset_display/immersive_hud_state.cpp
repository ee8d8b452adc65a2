/*
 * Derives the bar's sizes from the window width and applies media control steps to the player the
 * caller passes in. The steps keep no playback state here: each reads what it needs from the
 * player or its arguments and writes the result back.
 */
#include "immersive_hud_state.h"

#include "core/providers/app_scope.h"
#include "core/settings/settings_scope.h"
#include "core/settings/view_settings.h"
#include "mpv_player.h"

#include <algorithm>
#include <cmath>

void ImmersiveHudState::setWindowWidth(double width)
{
    if (width == m_width)
        return;
    // Width and metrics are both replaced before the first signal, so handlers read matching
    // values. Going from 790 to 780 emits only windowWidthChanged, as the metrics stay equal.
    const HudMetrics before = m_metrics;
    m_width = width;
    m_metrics = hudMetricsFor(width);
    emit windowWidthChanged();
    if (m_metrics.contentWidth != before.contentWidth)
        emit contentWidthChanged();
    if (m_metrics.compact != before.compact)
        emit compactChanged();
    if (m_metrics.narrow != before.narrow)
        emit narrowChanged();
    if (m_metrics.gap != before.gap)
        emit gapChanged();
    if (m_metrics.iconSize != before.iconSize)
        emit iconSizeChanged();
}

void ImmersiveHudState::cycleSpeed(MpvPlayer *player) const
{
    if (player)
        player->setSpeed(nextPlaybackSpeed(player->speed() > 0 ? player->speed() : 1.0));
}

void ImmersiveHudState::toggleLoop(MpvPlayer *player) const
{
    if (player)
        player->setLooping(!player->looping());
}

void ImmersiveHudState::seekBy(MpvPlayer *player, double seconds) const
{
    if (player)
        player->seek(player->position() + seconds);
}

void ImmersiveHudState::seekToFraction(MpvPlayer *player, double fraction) const
{
    // Rounds the target to whole microseconds: a third of 10 seconds becomes 3.333333. Without a
    // known duration there is nothing to scale.
    if (player && player->duration() > 0)
        player->seek(std::round(player->duration() * std::clamp(fraction, 0.0, 1.0) * 1e6) / 1e6);
}

void ImmersiveHudState::setVolume(MpvPlayer *player, double volume) const
{
    const double v = std::clamp(volume, 0.0, 100.0);
    if (player)
        player->setVolume(v);
    // Stored even when there is no player, as long as a scope is set.
    if (m_scope)
        SettingsScope::of(*m_scope).previewSettingsProvider()->setGlobalVolume(v);
}
