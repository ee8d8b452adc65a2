/*
 * Wires one AppScope's settings objects together: the scope owns this object, which holds the
 * repository by value and parents the known-libraries provider and the close policy controller.
 */
#include "core/app_settings/app_settings_scope.h"

#include "core/providers/app_scope.h"
#include "core/providers/scope_part.h"

AppSettingsScope &AppSettingsScope::of(const AppScope &scope)
{
    return scopePart(scope.domains().appSettings);
}

AppSettingsScope::AppSettingsScope(AppScope &scope, std::shared_ptr<PreferencesStore> preferences, Dependencies deps)
    : QObject(&scope), m_repository(std::move(preferences)), m_closePolicySync(std::move(deps.synchronizeClosePolicy))
{
    setObjectName(QStringLiteral("appSettings"));
    m_knownLibraries = new AsyncProvider<QStringList>(
        QStringLiteral("knownLibrariesProvider"),
        [this]() { return m_repository.getKnownLibraries(); }, this);
    m_knownLibraries->watch(&KnownLibrariesRefreshSignal::instance(), &KnownLibrariesRefreshSignal::changed);
    m_knownLibraries->watch(&scope, &AppScope::libraryScopeReplaced);
    // The controller gets its own copy of the repository, but both share one store; the lambda
    // looks the hook up at each hand-on.
    m_closePolicy = new DesktopClosePolicyController(m_repository, [this] { return m_closePolicySync; }, this);
}
