// The library settings in memory: what a test stored, the writes in order, and calls that fail.
#pragma once

#include "core/settings/settings_store.h"
#include "core/utils/app_exception.h"

#include <QHash>
#include <QStringList>

// Backs the settings interface with a hash, so a test can seed values directly, make calls fail
// midway and read back what was written. Seeding, deleting and clearing leave no entry in writes;
// only a successful setSetting does. A missing key reads as nullopt, distinct from a stored empty
// text, and a failing write throws before it changes anything.
class MemoryStore : public SettingsStore {
public:
    QHash<QString, QString> values;
    QStringList writes; // "key=value", in order
    bool failReads = false;
    bool failWrites = false;

    QCoro::Task<std::optional<QString>> getSetting(QString key) override
    {
        if (failReads)
            throw AppException(QStringLiteral("Failed to get setting: the disk went away"));
        co_return values.contains(key) ? std::optional<QString>(values.value(key)) : std::nullopt;
    }
    QCoro::Task<void> setSetting(QString key, QString value) override
    {
        if (failWrites)
            throw AppException(QStringLiteral("Failed to set setting: the disk is full"));
        writes << key + QLatin1Char('=') + value;
        values.insert(key, value);
        co_return;
    }
    QCoro::Task<void> deleteSetting(QString key) override
    {
        values.remove(key);
        co_return;
    }
    QCoro::Task<void> clearAllSettings() override
    {
        values.clear();
        co_return;
    }
};
