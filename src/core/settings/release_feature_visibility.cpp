/*
 * Loads three stored switches into one value and writes them back one at a time. The base class
 * gets load as its loader; the setters pass a field, its key and its text to storeThenPublish and
 * ask it to wait for the load.
 */
#include "core/settings/release_feature_visibility.h"

using State = DesktopReleaseFeatureVisibility;

DesktopReleaseFeatureVisibilityNotifier::DesktopReleaseFeatureVisibilityNotifier(std::shared_ptr<SettingsStore> store,
                                                                                 QObject *parent)
    : StoredSettingsNotifier<State>(QStringLiteral("desktopReleaseFeatureVisibilityProvider"), std::move(store), &load, parent)
{
}

QCoro::Task<State> DesktopReleaseFeatureVisibilityNotifier::load(SettingsStore &store)
{
    const std::optional<QString> beta = co_await store.getSetting(QString::fromLatin1(ReleaseFeatureKeys::betaFeatures));
    std::optional<QString> automations = co_await store.getSetting(QString::fromLatin1(ReleaseFeatureKeys::automations));
    const std::optional<QString> developer = co_await store.getSetting(QString::fromLatin1(ReleaseFeatureKeys::developerMode));
    // With beta "true" and no automations key, "true" is stored and automations are on. With beta
    // absent, "false" is stored, and the key's presence keeps later loads from deriving it again.
    // A failed write fails the load.
    if (!automations) {
        automations = StoredValue::fromBool(StoredValue::toBool(beta, false));
        co_await store.setSetting(QString::fromLatin1(ReleaseFeatureKeys::automations), *automations);
    }
    State state;
    state.betaFeaturesEnabled = StoredValue::toBool(beta, false);
    state.automationsEnabled = StoredValue::toBool(automations, false);
    state.developerModeEnabled = StoredValue::toBool(developer, false);
    co_return state;
}

QCoro::Task<void> DesktopReleaseFeatureVisibilityNotifier::setBetaFeaturesEnabled(bool enabled)
{
    // Field and key must name the same switch, paired as in load, or the next load would show the
    // change on another switch.
    return storeThenPublish(&State::betaFeaturesEnabled, QString::fromLatin1(ReleaseFeatureKeys::betaFeatures), enabled,
                            StoredValue::fromBool(enabled), Wait::ForLoad);
}

QCoro::Task<void> DesktopReleaseFeatureVisibilityNotifier::setAutomationsEnabled(bool enabled)
{
    return storeThenPublish(&State::automationsEnabled, QString::fromLatin1(ReleaseFeatureKeys::automations), enabled,
                            StoredValue::fromBool(enabled), Wait::ForLoad);
}

QCoro::Task<void> DesktopReleaseFeatureVisibilityNotifier::setDeveloperModeEnabled(bool enabled)
{
    return storeThenPublish(&State::developerModeEnabled, QString::fromLatin1(ReleaseFeatureKeys::developerMode), enabled,
                            StoredValue::fromBool(enabled), Wait::ForLoad);
}
