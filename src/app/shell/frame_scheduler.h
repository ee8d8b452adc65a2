// Work that needs a laid-out window runs after the window's next frame. A window that is not
// on screen renders nothing in Qt Quick; its work runs once the event loop is free instead.
#pragma once

#include <QObject>
#include <functional>

class QQuickWindow;
class QWindow;

// Runs `work` after the next frame of `window`, unless `guard` is gone by then.
void afterNextFrame(QQuickWindow *window, QObject *guard, std::function<void()> work);

// The same for the process's primary window (none: the work runs once the event loop is free).
using FrameScheduler = std::function<void(QObject *guard, std::function<void()> work)>;
FrameScheduler primaryWindowFrameScheduler(QWindow *primaryWindow);
