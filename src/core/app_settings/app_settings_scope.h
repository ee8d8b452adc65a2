// The application's own settings, shared by every library: the libraries it knows, how it opens
// them, what closing the last window does. Window state, a child of the AppScope.
#pragma once

#include "core/app_settings/settings_providers.h"
#include "core/app_settings/settings_repository.h"

#include <QObject>
#include <memory>

class AppScope;

class AppSettingsScope : public QObject {
    Q_OBJECT

public:
    struct Dependencies {
        // The window service's hook: a changed close policy is handed to it. Without it the
        // policy is only stored.
        ClosePolicySynchronizer synchronizeClosePolicy;
    };

    static AppSettingsScope &of(const AppScope &scope);
    // `preferences` is the app-wide store the composition root made; may be null (see
    // GlobalSettingsRepository).
    AppSettingsScope(AppScope &scope, std::shared_ptr<PreferencesStore> preferences, Dependencies deps = {});

    const GlobalSettingsRepository &globalSettingsRepositoryProvider() const { return m_repository; }
    KnownLibrariesRefreshSignal *knownLibrariesRefreshSignalProvider() const { return &KnownLibrariesRefreshSignal::instance(); }
    // Reads again on a refresh signal and when a switch replaces the library scope.
    AsyncProvider<QStringList> *knownLibrariesProvider() const { return m_knownLibraries; }
    DesktopClosePolicyController *desktopClosePolicyProvider() const { return m_closePolicy; }

private:
    GlobalSettingsRepository m_repository;
    ClosePolicySynchronizer m_closePolicySync;
    AsyncProvider<QStringList> *m_knownLibraries = nullptr;
    DesktopClosePolicyController *m_closePolicy = nullptr;
};
