// The p95 of the intervals between a window's frames while `step` runs once a frame (with the
// frame's number), for `frames` frames, the first `skip` intervals left out (the window settling).
#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <vector>

namespace benchsupport {

inline double frameTimeP95(QQuickWindow &window, int frames, int skip, const std::function<void(int)> &step)
{
    std::vector<double> intervals;
    QElapsedTimer clock;
    clock.start();
    qint64 last = -1;
    int frame = 0;
    QEventLoop loop;
    auto connection = QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (last >= 0 && frame > skip)
            intervals.push_back((now - last) / 1e6);
        last = now;
        if (frame >= frames) {
            loop.quit();
            return;
        }
        step(frame++);
        window.update();
    });
    window.update();
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(connection);
    std::sort(intervals.begin(), intervals.end());
    return intervals.empty() ? 0 : intervals[std::min(intervals.size() - 1, size_t(double(intervals.size()) * 0.95))];
}

} // namespace benchsupport
