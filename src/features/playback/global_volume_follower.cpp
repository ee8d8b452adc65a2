/*
 * Passes on volume changes from the settings for as long as both the context and the settings
 * live.
 */
#include "global_volume_follower.h"

#include "core/settings/view_settings.h"

#include <memory>
#include <optional>

void followGlobalVolume(QObject *context, PreviewSettings *settings, std::function<void(double volume)> changed)
{
    if (!settings)
        return;
    auto last = std::make_shared<std::optional<double>>();
    if (const auto &now = settings->peek(); now.hasValue())
        *last = now.value().globalVolume;
    QObject::connect(settings, &AsyncProviderBase::stateChanged, context, [settings, last, changed = std::move(changed)] {
        const auto &now = settings->peek();
        if (!now.hasValue())
            return;
        const double volume = now.value().globalVolume;
        // Stores the new value before comparing: after 40, another 40 is silent, and 55 is passed
        // on once.
        if (std::exchange(*last, volume) != volume)
            changed(volume);
    });
}
