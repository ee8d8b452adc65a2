/*
 * Shows one of two stored queries, chosen by the workspace, and writes edits to the same one.
 * setQuery() does not touch m_query: the edit goes to the presentation provider, whose signal
 * brings it back through follow().
 */
#include "workspace_title_bar_state.h"

#include "core/providers/app_scope.h"

DesktopWorkspaceTitleBarState::DesktopWorkspaceTitleBarState(QObject *parent) : QObject(parent) {}

void DesktopWorkspaceTitleBarState::setScope(AppScope *scope)
{
    if (m_scope == scope)
        return;
    m_connections.disconnectAll();
    m_scope = scope;
    if (scope) {
        auto *presentation = WorkspaceScope::of(*scope).automationWorkspacePresentationProvider();
        // Both queries lead to the same slot; a change to the one not shown compares equal in
        // follow() and publishes nothing.
        m_connections << connect(presentation, &AutomationWorkspacePresentationNotifier::automationQueryChanged, this,
                                 &DesktopWorkspaceTitleBarState::follow);
        m_connections << connect(presentation, &AutomationWorkspacePresentationNotifier::extensionQueryChanged, this,
                                 &DesktopWorkspaceTitleBarState::follow);
    }
    // Published here as well, since follow() returns early when the query is the same and the
    // scope change would go unannounced.
    m_notifier.publish(*this);
    follow();
}

void DesktopWorkspaceTitleBarState::setWorkspace(DesktopWorkspace workspace)
{
    if (m_workspace == workspace)
        return;
    m_workspace = workspace;
    m_notifier.publish(*this);
    // The other workspace has its own query, so it is fetched again at once.
    follow();
}

void DesktopWorkspaceTitleBarState::setQuery(const QString &query)
{
    if (!m_scope)
        return;
    auto *presentation = WorkspaceScope::of(*m_scope).automationWorkspacePresentationProvider();
    // Every workspace except automations uses the extension query, matching the choice in
    // follow().
    if (automations())
        presentation->setAutomationQuery(query);
    else
        presentation->setExtensionQuery(query);
}

void DesktopWorkspaceTitleBarState::follow()
{
    QString next;
    if (m_scope) {
        const auto state = WorkspaceScope::of(*m_scope).automationWorkspacePresentationProvider()->state();
        next = automations() ? state.automationQuery : state.extensionQuery;
    }
    if (next == m_query)
        return;
    m_query = next;
    m_notifier.publish(*this);
}

AppScope *DesktopWorkspaceTitleBarState::scope() const { return m_scope; }
