// The automations and extensions title bars' search: which of the two workspace queries the bar
// shows and stores. Every edit is stored at once.
#pragma once

#include "core/utils/property_notifier.h"
#include "core/utils/connection_list.h"
#include "core/workspace/desktop_workspace.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class AppScope;
Q_MOC_INCLUDE("core/providers/app_scope.h")

class DesktopWorkspaceTitleBarState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(DesktopWorkspaceNs::DesktopWorkspace workspace READ workspace WRITE setWorkspace NOTIFY workspaceChanged)
    // The automations layout for the automations workspace, the extensions layout otherwise.
    Q_PROPERTY(bool automations READ automations NOTIFY automationsChanged)
    Q_PROPERTY(QString query READ query NOTIFY queryChanged)

public:
    explicit DesktopWorkspaceTitleBarState(QObject *parent = nullptr);

    AppScope *scope() const;
    void setScope(AppScope *scope);
    DesktopWorkspace workspace() const { return m_workspace; }
    void setWorkspace(DesktopWorkspace workspace);
    bool automations() const { return m_workspace == DesktopWorkspace::automations; }
    QString query() const { return m_query; }

    Q_INVOKABLE void setQuery(const QString &query);

signals:
    void workspaceChanged();
    void automationsChanged();
    void scopeChanged();
    void queryChanged();

private:
    void follow();

    QPointer<AppScope> m_scope;
    ConnectionList m_connections;
    DesktopWorkspace m_workspace = DesktopWorkspace::extensions;
    QString m_query;
    PropertyNotifier m_notifier;
};
