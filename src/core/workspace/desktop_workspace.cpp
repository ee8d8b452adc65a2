/*
 * Gives a workspace its log text and builds the scope object, which is the parent of both
 * notifiers, so they are deleted with it.
 */
#include "core/workspace/desktop_workspace.h"

#include "core/providers/app_scope.h"
#include "core/providers/scope_part.h"

#include <QMetaEnum>

QString printed(DesktopWorkspace workspace)
{
    const QMetaEnum names = QMetaEnum::fromType<DesktopWorkspace>();
    // The key is the enumerator's own spelling: create gives "DesktopWorkspace.create".
    return QStringLiteral("DesktopWorkspace.") + QString::fromLatin1(names.valueToKey(int(workspace)));
}

WorkspaceScope &WorkspaceScope::of(const AppScope &scope)
{
    return scopePart(scope.domains().workspace);
}

WorkspaceScope::WorkspaceScope(AppScope &scope)
    : QObject(&scope), m_workspace(new DesktopWorkspaceNotifier(this)), m_presentation(new AutomationWorkspacePresentationNotifier(this))
{
    setObjectName(QStringLiteral("workspace"));
}
