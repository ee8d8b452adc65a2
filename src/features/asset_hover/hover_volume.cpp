/*
 * Reads the volume from the first source that has one and writes it to both; the player and the
 * scope may each be null.
 */
#include "hover_volume.h"

#include "core/providers/app_scope.h"
#include "core/settings/settings_scope.h"
#include "core/settings/view_settings.h"
#include "features/playback/hover_player.h"

#include <algorithm>

namespace hover_volume {

double current(const HoverPlayer *player, AppScope *scope)
{
    if (player)
        return player->volume();
    // Settings without a value fall through to the default below.
    if (scope)
        if (const auto &settings = SettingsScope::of(*scope).previewSettingsProvider()->peek(); settings.hasValue())
            return settings.value().globalVolume;
    return 100;
}

void apply(HoverPlayer *player, AppScope *scope, double volume)
{
    // Clamped once so that both receive the same number: 130 becomes 100 for each.
    const double v = std::clamp(volume, 0.0, 100.0);
    if (player)
        player->setVolume(v);
    if (scope)
        SettingsScope::of(*scope).previewSettingsProvider()->setGlobalVolume(v);
}

} // namespace hover_volume
