// Which workspace a library window shows: the library, the create page, the automations view or
// the extensions workspace. The page the router shows announces itself (DesktopWorkspaceRoute);
// the activity bar and the navigation commands switch it and mark the selected item from it.
// Window state, a child of the AppScope; every process starts at the library and nothing of it
// is stored.
#pragma once

#include "core/workspace/automation_workspace_presentation.h"

#include <QObject>
#include <QProperty>
#include <QString>
#include <QtQml/qqmlregistration.h>

class AppScope;

namespace DesktopWorkspaceNs {
Q_NAMESPACE
QML_NAMED_ELEMENT(DesktopWorkspace)
enum class DesktopWorkspace { library, create, automations, extensions };
Q_ENUM_NS(DesktopWorkspace)
// DesktopWorkspace.Library in QML is DesktopWorkspace::library.
enum class Key { Library, Create, Automations, Extensions };
Q_ENUM_NS(Key)
} // namespace DesktopWorkspaceNs
using DesktopWorkspaceNs::DesktopWorkspace;

static_assert(int(DesktopWorkspaceNs::Key::Extensions) == int(DesktopWorkspace::extensions));

// "DesktopWorkspace.library", as logs print it.
QString printed(DesktopWorkspace workspace);

class DesktopWorkspaceNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the window's workspace scope")
    Q_PROPERTY(DesktopWorkspaceNs::DesktopWorkspace state READ state WRITE setState NOTIFY stateChanged BINDABLE bindableState)

public:
    using QObject::QObject;
    DesktopWorkspace state() const { return m_state.value(); }
    // Writers assign directly: the route of the page on screen, the activity bar, the commands.
    Q_INVOKABLE void setState(DesktopWorkspaceNs::DesktopWorkspace workspace) { m_state = workspace; }
    QBindable<DesktopWorkspace> bindableState() { return &m_state; }

signals:
    void stateChanged();

private:
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(DesktopWorkspaceNotifier, DesktopWorkspace, m_state, DesktopWorkspace::library,
                                         &DesktopWorkspaceNotifier::stateChanged)
};

class WorkspaceScope : public QObject {
    Q_OBJECT

public:
    static WorkspaceScope &of(const AppScope &scope);
    // Made by the AppScope, which owns it.
    explicit WorkspaceScope(AppScope &scope);

    DesktopWorkspaceNotifier *desktopWorkspaceProvider() const { return m_workspace; }
    // The search texts of the automations and extensions workspaces.
    AutomationWorkspacePresentationNotifier *automationWorkspacePresentationProvider() const { return m_presentation; }

private:
    DesktopWorkspaceNotifier *m_workspace = nullptr;
    AutomationWorkspacePresentationNotifier *m_presentation = nullptr;
};
