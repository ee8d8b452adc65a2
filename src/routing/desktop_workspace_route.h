// The wrapper of a workspace page: it shows its page unchanged and, once the page is on screen,
// tells the window which workspace it stands for. The window's current workspace thus follows
// the page the router shows, also when the page was reached by a redirect or a command rather
// than the activity bar.
//
//   DesktopWorkspaceRoute {
//       workspace: DesktopWorkspace.Create
//       notifier: Shell.scope.desktopWorkspace
//       CreatePage { anchors.fill: parent }
//   }
#pragma once

#include "core/workspace/desktop_workspace.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class DesktopWorkspaceRoute : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(DesktopWorkspaceNs::DesktopWorkspace workspace READ workspace WRITE setWorkspace NOTIFY workspaceChanged)
    // The window's current workspace, written after the first frame that shows this page and
    // after the first frame that follows a change of `workspace`.
    Q_PROPERTY(DesktopWorkspaceNotifier *notifier READ notifier WRITE setNotifier NOTIFY notifierChanged)

public:
    explicit DesktopWorkspaceRoute(QQuickItem *parent = nullptr);

    DesktopWorkspace workspace() const { return m_workspace; }
    void setWorkspace(DesktopWorkspace workspace);
    DesktopWorkspaceNotifier *notifier() const { return m_notifier; }
    void setNotifier(DesktopWorkspaceNotifier *notifier);

signals:
    void workspaceChanged();
    void notifierChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    // Writes after the window's next frame, once however often it is asked before that frame.
    void announceAfterNextFrame();
    void announce();

    DesktopWorkspace m_workspace = DesktopWorkspace::library;
    QPointer<DesktopWorkspaceNotifier> m_notifier;
    QMetaObject::Connection m_pending;
};
