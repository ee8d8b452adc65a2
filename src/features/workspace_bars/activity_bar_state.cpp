/*
 * Mirrors two providers of the scope, the release switches and the current workspace, into
 * properties for the activity bar. setScope() moves the subscriptions and then runs both follow
 * methods, which store and announce a value only when it differs. open() writes to the workspace
 * provider instead of to m_workspace, so the selection comes back through followWorkspace().
 */
#include "activity_bar_state.h"

#include "core/providers/app_scope.h"
#include "core/settings/settings_scope.h"
#include "routing/app_router.h"

QString workspacePath(DesktopWorkspace workspace)
{
    switch (workspace) {
    case DesktopWorkspace::library:
        return AppRouter::kHome;
    case DesktopWorkspace::create:
        return AppRouter::kCreate;
    case DesktopWorkspace::automations:
        return AppRouter::kAutomations;
    case DesktopWorkspace::extensions:
        return AppRouter::kExtensions;
    }
    // Reached only by a value outside the enumerators; the switch has no default, so a compiler
    // can warn when a new workspace lacks a case.
    return AppRouter::kHome;
}

ActivityBarState::ActivityBarState(QObject *parent) : QObject(parent) {}

void ActivityBarState::setScope(AppScope *scope)
{
    if (m_scope == scope)
        return;
    m_connections.disconnectAll();
    m_scope = scope;
    if (scope) {
        auto *visibility = SettingsScope::of(*scope).desktopReleaseFeatureVisibilityProvider();
        m_connections << connect(visibility, &AsyncProviderBase::stateChanged, this, &ActivityBarState::followVisibility);
        m_connections << connect(WorkspaceScope::of(*scope).desktopWorkspaceProvider(), &DesktopWorkspaceNotifier::stateChanged, this,
                                 &ActivityBarState::followWorkspace);
        // Read after connecting, so a state change it causes reaches followVisibility().
        visibility->read();
    }
    emit scopeChanged();
    followVisibility();
    followWorkspace();
}

// Needs no subscription: the router is used only at the moment of a tap, in open().
void ActivityBarState::setRouter(AppRouter *router)
{
    if (m_router == router)
        return;
    m_router = router;
    emit routerChanged();
}

void ActivityBarState::followVisibility()
{
    // Without a scope the default-constructed visibility applies, so the former library's switches
    // do not linger.
    const DesktopReleaseFeatureVisibility next =
        m_scope ? SettingsScope::of(*m_scope).desktopReleaseFeatureVisibilityProvider()->current() : DesktopReleaseFeatureVisibility{};
    if (next == m_visibility)
        return;
    m_visibility = next;
    m_notifier.publish(*this);
}

void ActivityBarState::followWorkspace()
{
    const DesktopWorkspace next = m_scope ? WorkspaceScope::of(*m_scope).desktopWorkspaceProvider()->state() : DesktopWorkspace::library;
    if (next == m_workspace)
        return;
    m_workspace = next;
    emit workspaceChanged();
}

void ActivityBarState::open(DesktopWorkspace workspace)
{
    if (m_scope)
        WorkspaceScope::of(*m_scope).desktopWorkspaceProvider()->setState(workspace);
    if (m_router)
        m_router->go(workspacePath(workspace));
}

AppScope *ActivityBarState::scope() const { return m_scope; }
