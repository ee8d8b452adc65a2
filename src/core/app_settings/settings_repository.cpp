/*
 * Moves settings between typed values and two stores. SettingsRepository forwards each call to the
 * engine and rethrows its std::exceptions as AppException. GlobalSettingsRepository reads texts
 * through readString(), which tolerates a missing store, and writes through writable(), which
 * throws without one. Enum values are stored as storageValue() texts and found again by comparing
 * against those same texts.
 */
#include "core/app_settings/settings_repository.h"

#include "api/init.h"
#include "api/settings.h"
#include "core/utils/app_exception.h"

namespace {

QString failed(const char *what, const std::exception &error)
{
    // Both arguments go into one arg() call, so a "%1" inside the error text is not substituted
    // again.
    return QStringLiteral("Failed to %1: %2").arg(QLatin1String(what), errorTextForm(error));
}

} // namespace

// These texts are persisted: rename one and values already stored under the old spelling read back
// as the default.
QString storageValue(LibraryOpenBehavior value)
{
    switch (value) {
    case LibraryOpenBehavior::ask: return QStringLiteral("ask");
    case LibraryOpenBehavior::currentWindow: return QStringLiteral("current_window");
    case LibraryOpenBehavior::newWindow: return QStringLiteral("new_window");
    }
    // Reached only by a value outside the enum. The switch has no default, so compilers that check
    // enum switches can report an enumerator left out.
    return {};
}

QString storageValue(DesktopClosePolicy value)
{
    switch (value) {
    case DesktopClosePolicy::keepRunningInBackground: return QStringLiteral("keep_running_in_background");
    case DesktopClosePolicy::quitWhenFinalWindowCloses: return QStringLiteral("quit_when_final_window_closes");
    }
    return {};
}

QString toString(LibraryOpenBehavior value)
{
    switch (value) {
    case LibraryOpenBehavior::ask: return QStringLiteral("LibraryOpenBehavior.ask");
    case LibraryOpenBehavior::currentWindow: return QStringLiteral("LibraryOpenBehavior.currentWindow");
    case LibraryOpenBehavior::newWindow: return QStringLiteral("LibraryOpenBehavior.newWindow");
    }
    return {};
}

QString toString(DesktopClosePolicy value)
{
    switch (value) {
    case DesktopClosePolicy::keepRunningInBackground: return QStringLiteral("DesktopClosePolicy.keepRunningInBackground");
    case DesktopClosePolicy::quitWhenFinalWindowCloses: return QStringLiteral("DesktopClosePolicy.quitWhenFinalWindowCloses");
    }
    return {};
}

LibraryOpenBehavior libraryOpenBehaviorFromStorage(const std::optional<QString> &text)
{
    // The match is exact and case-sensitive: "new_window" gives newWindow, "New_Window" gives ask.
    // A new enumerator has to join this list too, or its stored text reads as ask.
    for (auto v : {LibraryOpenBehavior::ask, LibraryOpenBehavior::currentWindow, LibraryOpenBehavior::newWindow})
        if (text && *text == storageValue(v))
            return v;
    return LibraryOpenBehavior::ask;
}

DesktopClosePolicy desktopClosePolicyFromStorage(const std::optional<QString> &text)
{
    for (auto v : {DesktopClosePolicy::keepRunningInBackground, DesktopClosePolicy::quitWhenFinalWindowCloses})
        if (text && *text == storageValue(v))
            return v;
    return DesktopClosePolicy::keepRunningInBackground;
}

// ---- SettingsRepository

QCoro::Task<std::optional<QString>> SettingsRepository::getSetting(QString key) const
{
    try {
        // Awaited inside the try, because an engine failure surfaces at the co_await; handing the
        // task on unawaited would carry it past this handler.
        co_return co_await api::getSetting(key);
    } catch (const std::exception &e) {
        throw AppException(failed("get setting", e));
    }
}

QCoro::Task<void> SettingsRepository::setSetting(QString key, QString value) const
{
    try {
        auto call = api::setSetting({.key = key, .value = value});
        co_await call;
    } catch (const std::exception &e) {
        throw AppException(failed("set setting", e));
    }
}

QCoro::Task<void> SettingsRepository::deleteSetting(QString key) const
{
    try {
        co_await api::deleteSetting(key);
    } catch (const std::exception &e) {
        throw AppException(failed("delete setting", e));
    }
}

QCoro::Task<void> SettingsRepository::clearAllSettings() const
{
    try {
        co_await api::clearAllSettings();
    } catch (const std::exception &e) {
        throw AppException(failed("clear all settings", e));
    }
}

// ---- GlobalSettingsRepository

GlobalSettingsRepository::GlobalSettingsRepository(std::shared_ptr<PreferencesStore> store)
    : m_store(std::move(store))
{
}

std::optional<QString> GlobalSettingsRepository::readString(const char *key) const
{
    // Without a store the answer is nullopt, which the getters turn into their default.
    return m_store ? m_store->getString(QString::fromLatin1(key)) : std::nullopt;
}

PreferencesStore &GlobalSettingsRepository::writable() const
{
    // The setters call this inside a coroutine body, so the exception is kept in their task and
    // reaches whoever awaits it.
    if (!m_store)
        throw AppException(QStringLiteral("There are no app-wide preferences to write"));
    return *m_store;
}

QCoro::Task<LibraryOpenBehavior> GlobalSettingsRepository::getLibraryOpenBehavior() const
{
    co_return libraryOpenBehaviorFromStorage(readString(PreferenceKeys::libraryOpenBehavior));
}

QCoro::Task<void> GlobalSettingsRepository::setLibraryOpenBehavior(LibraryOpenBehavior behavior) const
{
    writable().setString(PreferenceKeys::libraryOpenBehavior, storageValue(behavior));
    // Nothing is awaited here; the co_return is what makes this a coroutine, so that a failed
    // write arrives through the task.
    co_return;
}

QCoro::Task<DesktopClosePolicy> GlobalSettingsRepository::getDesktopClosePolicy() const
{
    // Any text under the new key decides, even an unknown one: it gives keepRunningInBackground,
    // and a legacy value of false is not consulted.
    if (auto stored = readString(PreferenceKeys::closePolicy))
        co_return desktopClosePolicyFromStorage(stored);
    const auto legacy = m_store ? m_store->getBool(PreferenceKeys::legacyKeepRunningOnClose) : std::nullopt;
    // The default is returned without being stored. A missing store also leaves here, so m_store
    // is not null below.
    if (!legacy)
        co_return DesktopClosePolicy::keepRunningInBackground;
    // A legacy false becomes quitWhenFinalWindowCloses and is stored as
    // "quit_when_final_window_closes"; the next read then ends at the first branch.
    const auto policy = *legacy ? DesktopClosePolicy::keepRunningInBackground
                                : DesktopClosePolicy::quitWhenFinalWindowCloses;
    // From now on the new key answers; the legacy key stays for older builds.
    m_store->setString(PreferenceKeys::closePolicy, storageValue(policy));
    co_return policy;
}

QCoro::Task<void> GlobalSettingsRepository::setDesktopClosePolicy(DesktopClosePolicy policy) const
{
    writable().setString(PreferenceKeys::closePolicy, storageValue(policy));
    co_return;
}

QCoro::Task<QStringList> GlobalSettingsRepository::getKnownLibraries()
{
    co_return co_await api::getKnownLibraries();
}

QCoro::Task<QString> GlobalSettingsRepository::createLibrary(QString parentDirectory, QString name)
{
    // Name and directory are both QStrings, so a swapped pair would still compile; the field names
    // keep them apart.
    auto call = api::createLibrary({.name = name, .parentDir = parentDirectory});
    co_return co_await call;
}

QCoro::Task<void> GlobalSettingsRepository::removeLibrary(QString path)
{
    // Neither this nor createLibrary() raises KnownLibrariesRefreshSignal itself.
    co_await api::removeLibrary(path);
}
