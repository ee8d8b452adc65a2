// Making one item of a view's delegate component: created in the delegate's own context (or the
// view's), given the values it declares before it completes (so it may make them required), and
// parented to the view. Shared by the grid's layout item and the 3D gallery.
#pragma once

#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQuickItem>
#include <QVariantMap>

// None when the delegate does not make an item (the reason goes to `log`).
QQuickItem *makeDelegateItem(QQmlComponent *delegate, QQuickItem *view, const QVariantMap &values, const QLoggingCategory &log);
