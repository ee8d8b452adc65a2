// Which release-gated workspaces the open library shows: the create workspace with beta
// features, automations and extensions on top of them. Three per-library switches, stored as
// texts where only exactly "true" is on.
#pragma once

#include "core/settings/stored_settings_notifier.h"

struct DesktopReleaseFeatureVisibility {
    bool betaFeaturesEnabled = false;
    bool automationsEnabled = false;
    bool developerModeEnabled = false;

    bool showsCreate() const { return betaFeaturesEnabled; }
    bool showsAutomations() const { return betaFeaturesEnabled && automationsEnabled; }
    bool showsExtensions() const { return betaFeaturesEnabled && developerModeEnabled; }
    friend bool operator==(const DesktopReleaseFeatureVisibility &, const DesktopReleaseFeatureVisibility &) = default;
};

namespace ReleaseFeatureKeys {
inline constexpr auto betaFeatures = "desktop.beta_features.enabled";
inline constexpr auto automations = "desktop.beta_features.automations.enabled";
inline constexpr auto developerMode = "desktop.developer_mode.enabled";
} // namespace ReleaseFeatureKeys

// The three switches of the open library. A library that has never stored the automations
// switch gets it once, from the beta switch as it stands then; afterwards only its setter changes
// it, so turning beta features on later does not bring automations with it.
//
// A setter waits for the value to load and changes its one field of the loaded value: published
// over a value not yet loaded, it would show every other stored switch as off until the next
// load. When the load failed, the setter fails and stores nothing.
class DesktopReleaseFeatureVisibilityNotifier : public StoredSettingsNotifier<DesktopReleaseFeatureVisibility> {
public:
    explicit DesktopReleaseFeatureVisibilityNotifier(std::shared_ptr<SettingsStore> store = librarySettingsStore(),
                                                     QObject *parent = nullptr);

    // Reads the three keys in turn and stores the derived automations key when it is absent.
    static QCoro::Task<DesktopReleaseFeatureVisibility> load(SettingsStore &store);

    QCoro::Task<void> setBetaFeaturesEnabled(bool enabled);
    QCoro::Task<void> setAutomationsEnabled(bool enabled);
    QCoro::Task<void> setDeveloperModeEnabled(bool enabled);

    // The loaded value, or every switch off while nothing is loaded (or the load failed).
    DesktopReleaseFeatureVisibility current() const { return peek().valueOr(DesktopReleaseFeatureVisibility{}); }
};
