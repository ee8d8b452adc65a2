/*
 * Clears the library's settings store, then calls the rebuild function it was given, if the
 * service still exists.
 */
#include "core/settings/settings_reset.h"

#include <QPointer>

SettingsResetService::SettingsResetService(std::shared_ptr<SettingsStore> store, std::function<void()> rebuild, QObject *parent)
    : QObject(parent), m_store(std::move(store)), m_rebuild(std::move(rebuild))
{
    setObjectName(QStringLiteral("settingsResetServiceProvider"));
}

QCoro::Task<void> SettingsResetService::resetAllSettings()
{
    QPointer<SettingsResetService> self(this);
    auto store = m_store;
    co_await store->clearAllSettings();
    // Calling an empty std::function would throw.
    if (self && self->m_rebuild)
        self->m_rebuild();
}
