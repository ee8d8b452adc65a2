// Finding and clicking items of a test's window by their objectName, popups in its overlay
// included (they are item children, not QObject children, of the content).
#pragma once

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <algorithm>
#include <memory>

namespace quonta_test {

inline QQuickItem *findItem(QQuickItem *item, const QString &name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findItem(child, name))
            return found;
    return nullptr;
}

// The first visible item of that name under `root`, nearest first; nothing when none shows.
inline QQuickItem *shownItem(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> pending{root};
    while (!pending.isEmpty()) {
        QQuickItem *i = pending.takeFirst();
        if (i->objectName() == name && i->isVisible())
            return i;
        pending.append(i->childItems());
    }
    return nullptr;
}

// The first object of type T that an item of the window's scene holds as a direct child, nearest
// the scene's root first (a popup's controller in the overlay included); nothing when none does.
template<class T> T *sceneChildOfType(QQuickWindow *window)
{
    QQuickItem *root = window->contentItem();
    while (root->parentItem())
        root = root->parentItem();
    QList<QQuickItem *> pending{root};
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeFirst();
        if (T *found = item->findChild<T *>(QString(), Qt::FindDirectChildrenOnly))
            return found;
        pending += item->childItems();
    }
    return nullptr;
}

// Every visible item of that name under `root`, nearest first.
inline QList<QQuickItem *> shownItems(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> found;
    QList<QQuickItem *> pending{root};
    while (!pending.isEmpty()) {
        QQuickItem *i = pending.takeFirst();
        if (i->objectName() == name && i->isVisible())
            found.append(i);
        pending.append(i->childItems());
    }
    return found;
}

// The visible item of that name; nothing when none shows within `ms`.
inline QQuickItem *waitForShownItem(QQuickWindow *window, const QString &name, int ms = 5000)
{
    QQuickItem *item = nullptr;
    (void)QTest::qWaitFor([&] { return (item = findItem(window->contentItem(), name)) && item->isVisible(); }, ms);
    return item && item->isVisible() ? item : nullptr;
}

// Whether a popup of the window finished its entrance (a popup is "opened" once it has).
inline bool popupOpened(QQuickWindow *window)
{
    const auto objects = window->findChildren<QObject *>();
    return std::any_of(objects.begin(), objects.end(), [](QObject *o) { return o->inherits("QQuickPopup") && o->property("opened").toBool(); });
}

// A shown window of `engine` whose one item, filling it, is the overlay dialogs go into; none
// when QML failed (the reason in `error`).
inline std::unique_ptr<QQuickWindow> makeDialogWindow(QQmlEngine &engine, int width, int height, QString *error = nullptr)
{
    // No quoted text in the QML: moc misreads quotes inside raw strings.
    QQmlComponent host(&engine);
    host.setData(R"(
        import QtQuick
        Window {
            visible: true; color: Qt.rgba(0.11, 0.12, 0.15, 1)
            Item { anchors.fill: parent }
        })", QUrl());
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(host.create()));
    if (!window) {
        if (error)
            *error = host.errorString();
        return nullptr;
    }
    window->resize(width, height);
    return window;
}

inline QQuickItem *overlayOf(QQuickWindow *window)
{
    return window->contentItem()->childItems().value(0);
}

inline void clickCentre(QQuickWindow *window, QQuickItem *item)
{
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::KeyboardModifiers(), centre.toPoint());
}

} // namespace quonta_test
