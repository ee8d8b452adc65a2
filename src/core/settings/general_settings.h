// A small cache of the per-library settings that code reads without waiting for a load each
// time: the interface language, the library's icon and colour, and the import defaults.
#pragma once

#include "core/providers/provider.h"
#include "core/settings/settings_store.h"
#include "engine_enums.h"

#include <QColor>
#include <QHash>
#include <QLocale>
#include <QObject>
#include <QProperty>

enum class DuplicateDetectionDepthPreference { fast, balanced, deep };

struct SettingsState {
    QHash<QString, QString> values;
    std::optional<QString> getSetting(const QString &key) const
    {
        const auto it = values.constFind(key);
        return it == values.constEnd() ? std::nullopt : std::optional<QString>(*it);
    }
    bool operator==(const SettingsState &) const = default;
};

// Getters never throw: a failure is logged and answered like an absent value.
class Settings : public QObject {
    Q_OBJECT

public:
    explicit Settings(std::shared_ptr<SettingsStore> store = librarySettingsStore(), QObject *parent = nullptr);

    const SettingsState &state() const { return m_state; }
    // Empties the cache (settings reset, library switch); reads in flight cache nothing.
    void invalidate();

    QCoro::Task<std::optional<QLocale>> getAppLocale();
    QCoro::Task<std::optional<QString>> getLibraryIcon();
    QCoro::Task<std::optional<QColor>> getLibraryIconColor();
    QCoro::Task<std::optional<ImportMode>> getDefaultImportMode();
    QCoro::Task<std::optional<bool>> getDefaultCreateFolder();
    QCoro::Task<DuplicateDetectionDepthPreference> getDuplicateDetectionDepth();
    QCoro::Task<int> getDuplicateConfidenceThreshold();

    DuplicateDetectionDepthPreference getCachedDuplicateDetectionDepth() const;
    int getCachedDuplicateConfidenceThreshold() const;

    QCoro::Task<void> setAppLocale(std::optional<QLocale> locale);
    QCoro::Task<void> setLibraryIcon(std::optional<QString> iconId, std::optional<QColor> color);
    QCoro::Task<void> setDefaultImportMode(ImportMode mode);
    QCoro::Task<void> clearDefaultImportMode();
    QCoro::Task<void> setDefaultCreateFolder(bool value);
    QCoro::Task<void> setDuplicateDetectionDepth(DuplicateDetectionDepthPreference value);
    QCoro::Task<void> setDuplicateConfidenceThreshold(int value);

    QCoro::Task<void> preloadLibrarySettings();

signals:
    void stateChanged();

private:
    // The cached text, or the store's (cached when present). Store failures are thrown.
    QCoro::Task<std::optional<QString>> cachedRead(QString key);
    // Writes (or deletes, for no value) one key, then caches it.
    QCoro::Task<void> write(QString key, std::optional<QString> value);
    void publish(QHash<QString, QString> values);

    std::shared_ptr<SettingsStore> m_store;
    SettingsState m_state;
    quint64 m_generation = 0;
};

// Fills the cache for the library menu and the language as soon as a library path is known.
class LibrarySettingsPreloader : public AsyncProvider<bool> {
public:
    // `iconFolder` tells the icon resolver where the library's custom icons are.
    LibrarySettingsPreloader(AsyncProvider<QString> *libraryPath, Settings *settings, std::function<void(QString)> iconFolder,
                             QObject *parent = nullptr);
};
