// Whether this start shows the first-launch onboarding, and the record that it was completed.
#pragma once

#include "core/lifecycle/shared_task.h"
#include "core/providers/provider.h"
#include "core/utils/preferences_store.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

class FirstLaunch : public QObject {
    Q_OBJECT
public:
    using KnownLibraries = std::function<QCoro::Task<QStringList>()>;

    // `preferences` is the app-wide store (required); `knownLibraries` the engine's list.
    FirstLaunch(std::shared_ptr<PreferencesStore> preferences, KnownLibraries knownLibraries, QObject *parent = nullptr);

    // Onboarding is due when "app_initialized" was never written, or when the engine knows no
    // library; when the engine cannot answer, only the preference decides.
    static QCoro::Task<bool> isFirstLaunch(std::shared_ptr<PreferencesStore> preferences, KnownLibraries knownLibraries);

    AsyncProvider<bool> *firstLaunchProvider() const { return m_firstLaunch; }
    // Writes "app_initialized" = true, at most once per process; later calls share the result.
    QCoro::Task<void> markLaunchComplete();

private:
    std::shared_ptr<PreferencesStore> m_preferences;
    AsyncProvider<bool> *m_firstLaunch;
    SharedTask<Done> m_markComplete;
};
