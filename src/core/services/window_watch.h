// Moves an event filter from the window it watched to `window` (none: watches nothing).
#pragma once

#include <QPointer>
#include <QWindow>

inline void watchWindow(QObject *filter, QPointer<QWindow> &watched, QWindow *window)
{
    if (watched == window)
        return;
    if (watched)
        watched->removeEventFilter(filter);
    watched = window;
    if (watched)
        watched->installEventFilter(filter);
}
