// An in-memory settings store for the theme notifier. Every call completes asynchronously,
// like the engine's; reads can be held back to let a test act while a load is running.
#pragma once

#include "theme/theme_notifier.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <stdexcept>

class FakeThemeSettings : public QObject, public ThemeSettingsStore {
    Q_OBJECT
public:
    QHash<QString, QString> values;
    QStringList calls; // "get key", "set key=value", "delete key", in order
    QString failingKey; // any call on this key fails
    bool holdReads = false;
    int readsDone = 0;

    void release() { emit released(); }

    QCoro::Task<std::optional<QString>> getSetting(QString key) override
    {
        calls << QStringLiteral("get ") + key;
        co_await settle();
        ++readsDone;
        if (key == failingKey)
            throw std::runtime_error("Failed to get setting: engine unavailable");
        if (!values.contains(key))
            co_return std::nullopt;
        co_return values.value(key);
    }
    QCoro::Task<void> setSetting(QString key, QString value) override
    {
        calls << QStringLiteral("set %1=%2").arg(key, value);
        co_await settle(false);
        if (key == failingKey)
            throw std::runtime_error("Failed to set setting: disk full");
        values.insert(key, value);
    }
    QCoro::Task<void> deleteSetting(QString key) override
    {
        calls << QStringLiteral("delete ") + key;
        co_await settle(false);
        if (key == failingKey)
            throw std::runtime_error("Failed to delete setting: disk full");
        values.remove(key);
    }

signals:
    void released();

private:
    QCoro::Task<void> settle(bool read = true)
    {
        if (read && holdReads) {
            co_await qCoro(this, &FakeThemeSettings::released);
            co_return;
        }
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(0);
        co_await timer;
    }
};
