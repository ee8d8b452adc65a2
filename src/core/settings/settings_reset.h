// Two small services of the settings window: putting every per-library setting back to its
// default, and the text typed into its search field.
#pragma once

#include "core/settings/settings_store.h"

#include <QObject>
#include <QProperty>
#include <functional>

class SettingsResetService : public QObject {
    Q_OBJECT

public:
    // `rebuild` makes the settings notifiers start again from the emptied store.
    SettingsResetService(std::shared_ptr<SettingsStore> store, std::function<void()> rebuild, QObject *parent = nullptr);

    // Empties the library's settings store, then rebuilds; when clearing fails nothing is rebuilt.
    QCoro::Task<void> resetAllSettings();

private:
    std::shared_ptr<SettingsStore> m_store;
    std::function<void()> m_rebuild;
};

class SettingsSearchQuery : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString state READ state WRITE setState NOTIFY stateChanged BINDABLE bindableState)

public:
    using QObject::QObject;
    QString state() const { return m_state.value(); }
    void setState(const QString &query) { m_state = query; }
    QBindable<QString> bindableState() { return &m_state; }

signals:
    void stateChanged();

private:
    Q_OBJECT_BINDABLE_PROPERTY(SettingsSearchQuery, QString, m_state, &SettingsSearchQuery::stateChanged)
};
