// The engine's settings store, wrapped: every finished write is logged (so a test can see it
// against what a notifier published), writes can be held back, and chosen calls can fail.
#pragma once

#include "core/settings/settings_store.h"
#include "core/utils/app_exception.h"

#include <QCoroSignal>
#include <QObject>
#include <QSet>
#include <QStringList>

class RecordingStore : public QObject, public SettingsStore {
    Q_OBJECT
public:
    QStringList log;          // "set key=value" when a write finished, plus what the test adds
    int writes = 0;           // writes started
    QSet<int> failingWrites;  // 1-based numbers of the writes that fail
    QSet<QString> failingReads;
    bool failClear = false;
    bool holdWrites = false;

    void release()
    {
        holdWrites = false;
        emit released();
    }

    QCoro::Task<std::optional<QString>> getSetting(QString key) override
    {
        if (failingReads.contains(key))
            throw AppException(QStringLiteral("Failed to get setting: the disk went away"));
        co_return co_await m_real->getSetting(key);
    }
    QCoro::Task<void> setSetting(QString key, QString value) override
    {
        const int number = ++writes;
        while (holdWrites)
            co_await qCoro(this, &RecordingStore::released);
        if (failingWrites.contains(number))
            throw AppException(QStringLiteral("Failed to set setting: the disk is full"));
        co_await m_real->setSetting(key, value);
        log << QStringLiteral("set %1=%2").arg(key, value);
    }
    QCoro::Task<void> deleteSetting(QString key) override
    {
        co_await m_real->deleteSetting(key);
        log << QStringLiteral("delete %1").arg(key);
    }
    QCoro::Task<void> clearAllSettings() override
    {
        if (failClear)
            throw AppException(QStringLiteral("Failed to clear all settings: the library is read-only"));
        co_await m_real->clearAllSettings();
    }

signals:
    void released();

private:
    std::shared_ptr<SettingsStore> m_real = librarySettingsStore();
};
