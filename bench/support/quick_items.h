// Finding a view's items by their objectName, through the visual tree (Loaders' items included).
#pragma once

#include <QQuickItem>

namespace benchsupport {

// The first item below `root` named `name`; with `visibleOnly`, only a visible one.
inline QQuickItem *findNamedItem(QQuickItem *root, const char *name, bool visibleOnly = false)
{
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName() == QLatin1String(name) && (!visibleOnly || child->isVisible()))
            return child;
        if (QQuickItem *found = findNamedItem(child, name, visibleOnly))
            return found;
    }
    return nullptr;
}

} // namespace benchsupport
