/*
 * Answers whether onboarding is due from a stored preference and the engine's library list, and
 * writes that preference when onboarding ends. Writing it does not refresh the provider's answer.
 */
#include "app/shell/first_launch.h"

#include "core/app_settings/settings_repository.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcFirstLaunch, "quonta.shell.firstlaunch")

FirstLaunch::FirstLaunch(std::shared_ptr<PreferencesStore> preferences, KnownLibraries knownLibraries, QObject *parent)
    : QObject(parent)
    , m_preferences(std::move(preferences))
    , m_firstLaunch(new AsyncProvider<bool>(
          QStringLiteral("firstLaunchProvider"),
          [prefs = m_preferences, knownLibraries]() { return isFirstLaunch(prefs, knownLibraries); }, this))
{
}

QCoro::Task<bool> FirstLaunch::isFirstLaunch(std::shared_ptr<PreferencesStore> preferences, KnownLibraries knownLibraries)
{
    // Only the key's presence counts, not its value. With the key present and no known library the
    // result is still true.
    const bool recorded = preferences->contains(QString::fromLatin1(PreferenceKeys::appInitialized));
    try {
        const QStringList known = co_await knownLibraries();
        co_return !recorded || known.isEmpty();
    } catch (const std::exception &e) {
        qCDebug(lcFirstLaunch) << "Known libraries unavailable:" << e.what();
        co_return !recorded;
    }
}

QCoro::Task<void> FirstLaunch::markLaunchComplete()
{
    if (!m_markComplete.isValid()) {
        // The store is a parameter, not a capture, because captures would die with this temporary
        // lambda.
        m_markComplete = SharedTask<Done>([](std::shared_ptr<PreferencesStore> prefs) -> QCoro::Task<Done> {
            prefs->setBool(QString::fromLatin1(PreferenceKeys::appInitialized), true);
            co_return Done{};
        }(m_preferences));
    }
    // The copy keeps the shared task alive during the wait.
    const SharedTask<Done> run = m_markComplete;
    co_await run;
}
