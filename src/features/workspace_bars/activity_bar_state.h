// What the activity bar shows and does: the workspace items the open library's release switches
// allow, which of them is selected, and a tap that switches the workspace and then its route.
#pragma once

#include "core/utils/property_notifier.h"
#include "core/utils/connection_list.h"
#include "core/settings/release_feature_visibility.h"
#include "core/workspace/desktop_workspace.h"
#include "routing/app_router.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class AppScope;
Q_MOC_INCLUDE("core/providers/app_scope.h")

// The route of each workspace.
QString workspacePath(DesktopWorkspace workspace);

class ActivityBarState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    // The router the taps go through; without one a tap only switches the workspace.
    Q_PROPERTY(AppRouter *router READ router WRITE setRouter NOTIFY routerChanged)
    // While the switches load (or failed to), only the library item shows.
    Q_PROPERTY(bool showsCreate READ showsCreate NOTIFY showsCreateChanged)
    Q_PROPERTY(bool showsAutomations READ showsAutomations NOTIFY showsAutomationsChanged)
    Q_PROPERTY(bool showsExtensions READ showsExtensions NOTIFY showsExtensionsChanged)
    Q_PROPERTY(DesktopWorkspaceNs::DesktopWorkspace workspace READ workspace NOTIFY workspaceChanged)

public:
    explicit ActivityBarState(QObject *parent = nullptr);

    AppScope *scope() const;
    void setScope(AppScope *scope);
    AppRouter *router() const { return m_router; }
    void setRouter(AppRouter *router);

    bool showsCreate() const { return m_visibility.showsCreate(); }
    bool showsAutomations() const { return m_visibility.showsAutomations(); }
    bool showsExtensions() const { return m_visibility.showsExtensions(); }
    DesktopWorkspace workspace() const { return m_workspace; }

    // The workspace first, so the item is selected at once, then its route.
    Q_INVOKABLE void open(DesktopWorkspaceNs::DesktopWorkspace workspace);

signals:
    void showsCreateChanged();
    void showsAutomationsChanged();
    void showsExtensionsChanged();
    void scopeChanged();
    void routerChanged();
    void workspaceChanged();

private:
    void followVisibility();
    void followWorkspace();

    QPointer<AppScope> m_scope;
    QPointer<AppRouter> m_router;
    ConnectionList m_connections;
    DesktopReleaseFeatureVisibility m_visibility;
    DesktopWorkspace m_workspace = DesktopWorkspace::library;
    PropertyNotifier m_notifier;
};
