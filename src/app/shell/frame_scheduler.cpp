/*
 * Defers work to a window's next frame, or to the event loop when the window is missing or not
 * exposed.
 */
#include "app/shell/frame_scheduler.h"

#include <QPointer>
#include <QQuickWindow>
#include <QTimer>
#include <memory>

void afterNextFrame(QQuickWindow *window, QObject *guard, std::function<void()> work)
{
    QPointer<QObject> alive(guard);
    auto run = [alive, work = std::move(work)] {
        if (alive)
            work();
    };
    if (!window || !window->isExposed()) {
        QTimer::singleShot(0, guard ? guard : static_cast<QObject *>(window), std::move(run));
        return;
    }
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(
        window, &QQuickWindow::frameSwapped, guard ? guard : static_cast<QObject *>(window),
        [connection, run = std::move(run)] {
            // Without this the work would run again after each later frame.
            QObject::disconnect(*connection);
            run();
        },
        Qt::QueuedConnection);
    // An idle window may draw nothing by itself, so a frame is requested.
    window->update();
}

FrameScheduler primaryWindowFrameScheduler(QWindow *primaryWindow)
{
    return [window = QPointer<QWindow>(primaryWindow)](QObject *guard, std::function<void()> work) {
        afterNextFrame(qobject_cast<QQuickWindow *>(window.data()), guard, std::move(work));
    };
}
