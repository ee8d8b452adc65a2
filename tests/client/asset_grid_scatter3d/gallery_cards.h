// Finding the 3D gallery's cards in tests.
#pragma once

#include <QQuickItem>
#include <QString>

// The card showing `assetId` among the gallery's children, when it is in the scene.
inline QQuickItem *cardShowing(QQuickItem *sliver, const QString &assetId)
{
    for (QQuickItem *child : sliver->childItems())
        if (child->isVisible() && child->property("assetId").toString() == assetId)
            return child;
    return nullptr;
}

// The item named `name` anywhere below `root` in the visual tree (delegates and popups included).
inline QQuickItem *itemNamed(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = itemNamed(child, name))
            return found;
    return nullptr;
}
