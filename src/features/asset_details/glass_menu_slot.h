// Where a glass menu opens and the one slot for the open glass menu of the process: opening a
// menu closes the one before, wherever it was.
#pragma once

#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

class GlassMenuSlot : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Its top-left corner for `itemCount` entries opened at `position` in a window of `window`.
    Q_INVOKABLE QPointF place(QPointF position, QSizeF window, int itemCount) const;
    // `menu` is the open one now; the one before is closed (its `close()`).
    Q_INVOKABLE void claim(QObject *menu);
    // Empties the slot when it still holds `menu`.
    Q_INVOKABLE void release(QObject *menu);

private:
    static QPointer<QObject> &open();
};
