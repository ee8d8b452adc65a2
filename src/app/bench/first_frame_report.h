// What the start-up benchmark reads from the program it starts, and from the bare window it
// compares it with: the wall-clock time of a frame's swap, printed by the window's thread, then
// the end of the process. Also when the grid's first page is on screen, which the client's
// benchmark probes wait for.
#pragma once

#include <QCoreApplication>
#include <QDateTime>
#include <QObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <cstdio>

namespace benchreport {

// The home page's grid is shown with its first page laid out.
inline bool gridFirstPageShown(const QQuickWindow *window)
{
    const auto *layout = window->findChild<QQuickItem *>(QStringLiteral("assetGridLayout"));
    return layout && layout->isVisible() && layout->height() > 0 && !layout->childItems().isEmpty();
}

// Called on the thread that swapped the frame: the time is taken there, as the window's thread
// may be busy for a while yet with work queued behind the frame.
inline void reportSwapAndQuit(QObject *windowThreadObject)
{
    const qint64 swappedAt = QDateTime::currentMSecsSinceEpoch();
    QMetaObject::invokeMethod(
        windowThreadObject,
        [swappedAt] {
            std::printf("first-grid-frame %lld\n", static_cast<long long>(swappedAt));
            std::fflush(stdout);
            QCoreApplication::exit(0);
        },
        Qt::QueuedConnection);
}

} // namespace benchreport
