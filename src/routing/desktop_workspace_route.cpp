#include "routing/desktop_workspace_route.h"

#include <QQuickWindow>

DesktopWorkspaceRoute::DesktopWorkspaceRoute(QQuickItem *parent) : QQuickItem(parent) {}

void DesktopWorkspaceRoute::setWorkspace(DesktopWorkspace workspace)
{
    if (workspace == m_workspace)
        return;
    m_workspace = workspace;
    emit workspaceChanged();
    announceAfterNextFrame();
}

void DesktopWorkspaceRoute::setNotifier(DesktopWorkspaceNotifier *notifier)
{
    if (notifier == m_notifier)
        return;
    m_notifier = notifier;
    emit notifierChanged();
}

void DesktopWorkspaceRoute::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change != ItemSceneChange)
        return;
    // A page taken off screen has nothing to announce; one put on a window announces after
    // that window's next frame.
    QObject::disconnect(m_pending);
    if (value.window)
        announceAfterNextFrame();
}

void DesktopWorkspaceRoute::announceAfterNextFrame()
{
    QQuickWindow *shownIn = window();
    if (!shownIn || m_pending)
        return;
    // The frame may be swapped on the render thread: the write happens on ours, once.
    m_pending = connect(shownIn, &QQuickWindow::frameSwapped, this, &DesktopWorkspaceRoute::announce,
                        Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    // A change of the field alone draws nothing: ask for the frame it waits for.
    shownIn->update();
}

void DesktopWorkspaceRoute::announce()
{
    m_pending = {};
    if (window() && m_notifier)
        m_notifier->setState(m_workspace);
}
