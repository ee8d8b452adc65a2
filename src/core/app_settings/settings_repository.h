// The one path to the per-library settings in the engine and to the app-wide preferences.
#pragma once

#include "core/utils/preferences_store.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// What opening another library from a library window does.
enum class LibraryOpenBehavior { ask, currentWindow, newWindow };
// What happens when the last window of the process closes.
enum class DesktopClosePolicy { keepRunningInBackground, quitWhenFinalWindowCloses };

QString storageValue(LibraryOpenBehavior value);
QString storageValue(DesktopClosePolicy value);
QString toString(LibraryOpenBehavior value); // "LibraryOpenBehavior.ask"
QString toString(DesktopClosePolicy value);
// An unknown or absent text gives the first value.
LibraryOpenBehavior libraryOpenBehaviorFromStorage(const std::optional<QString> &text);
DesktopClosePolicy desktopClosePolicyFromStorage(const std::optional<QString> &text);

// Per-library settings: texts under dotted keys, in the library the engine has open. Holds no
// state and caches nothing; every failure is thrown as AppException with a "Failed to …" text.
class SettingsRepository {
public:
    QCoro::Task<std::optional<QString>> getSetting(QString key) const;
    QCoro::Task<void> setSetting(QString key, QString value) const;
    QCoro::Task<void> deleteSetting(QString key) const;
    QCoro::Task<void> clearAllSettings() const;
};

namespace PreferenceKeys {
inline constexpr auto libraryOpenBehavior = "desktop.library.open_behavior";
inline constexpr auto closePolicy = "desktop.lifecycle.close_policy";
inline constexpr auto legacyKeepRunningOnClose = "lifecycle.keep_running_on_close";
inline constexpr auto appInitialized = "app_initialized";
} // namespace PreferenceKeys

// App-wide preferences and the engine's list of known libraries. Preference and engine errors
// reach the caller unchanged. Opening or switching a library is LibraryController's alone.
class GlobalSettingsRepository {
public:
    // Reads and writes `store`, the one the window's composition root made. Without one (tests
    // that never touch the app-wide keys) every read gives the default and every write fails.
    explicit GlobalSettingsRepository(std::shared_ptr<PreferencesStore> store);

    // The preferences store itself, for the owners of the other app-wide keys; may be null.
    std::shared_ptr<PreferencesStore> preferences() const { return m_store; }

    QCoro::Task<LibraryOpenBehavior> getLibraryOpenBehavior() const;
    QCoro::Task<void> setLibraryOpenBehavior(LibraryOpenBehavior behavior) const;
    QCoro::Task<DesktopClosePolicy> getDesktopClosePolicy() const;
    QCoro::Task<void> setDesktopClosePolicy(DesktopClosePolicy policy) const;

    // The engine's list; no preference is read.
    static QCoro::Task<QStringList> getKnownLibraries();
    static QCoro::Task<QString> createLibrary(QString parentDirectory, QString name);
    static QCoro::Task<void> removeLibrary(QString path);

private:
    std::optional<QString> readString(const char *key) const;
    PreferencesStore &writable() const;

    std::shared_ptr<PreferencesStore> m_store;
};
