/*
 * Moves a Flickable by the clock and times the frames its window swaps meanwhile. The callbacks
 * share one run: before each frame one places the content and asks for another frame, after each
 * swap another stores a timestamp, and a single-shot timer ends both, sorts the gaps between
 * timestamps and hands the figures to the caller. A reader of the process's memory and a formatter
 * for the figures stand beside it.
 */
#include "fixed_speed_scroll.h"

#include <QElapsedTimer>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

QString frameIntervalsLine(const QString &layout, const FrameIntervals &f)
{
    return QStringLiteral("grid-scroll layout %1 frames %2 p50 %3 p95 %4 max %5 over50 %6 scrolled %7")
        .arg(layout)
        .arg(f.frames)
        .arg(f.p50, 0, 'f', 2)
        .arg(f.p95, 0, 'f', 2)
        .arg(f.max, 0, 'f', 2)
        .arg(f.over50)
        .arg(f.scrolled, 0, 'f', 0);
}

long residentKib(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // A line such as "VmRSS:    1234 kB" loses the field name, is trimmed and split at the space,
    // which leaves 1234.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toLong();
    return -1;
}

void scrollAtFixedSpeed(QQuickWindow *window, QQuickItem *flickable, double pixelsPerSecond, int durationMs,
                        std::function<void(const FrameIntervals &)> done)
{
    struct Run {
        QElapsedTimer clock;
        // frameSwapped comes from the render thread under the threaded render loop.
        std::mutex mutex;
        std::vector<qint64> swaps;
        QMetaObject::Connection driver, recorder;
    };
    auto run = std::make_shared<Run>();
    run->clock.start();
    run->recorder = QObject::connect(
        window, &QQuickWindow::frameSwapped, flickable,
        [run] {
            const qint64 now = run->clock.nsecsElapsed();
            std::lock_guard lock(run->mutex);
            run->swaps.push_back(now);
        },
        Qt::DirectConnection);
    run->driver = QObject::connect(window, &QQuickWindow::afterAnimating, flickable, [run, window, flickable, pixelsPerSecond] {
        const double t = double(run->clock.nsecsElapsed()) / 1e9;
        const double end = std::max(0.0, flickable->property("contentHeight").toDouble() - flickable->height());
        flickable->setProperty("contentY", std::min(end, t * pixelsPerSecond));
        // Without this request the window would stop drawing once the content stands still, at its
        // end or at speed 0, and no intervals would be recorded.
        window->update();
    });
    window->update();
    QTimer::singleShot(durationMs, flickable, [run, flickable, done = std::move(done)] {
        QObject::disconnect(run->driver);
        QObject::disconnect(run->recorder);
        std::vector<qint64> at;
        {
            std::lock_guard lock(run->mutex);
            at.swap(run->swaps);
        }
        std::vector<double> intervals;
        // Starts at 1 because n timestamps give n - 1 intervals; none or one gives no intervals
        // and zero figures.
        for (size_t i = 1; i < at.size(); ++i)
            intervals.push_back(double(at[i] - at[i - 1]) / 1e6);
        std::sort(intervals.begin(), intervals.end());
        auto quantile = [&](double q) {
            // With 10 sorted intervals, 0.95 gives 9.5, cut to index 9, the last; the clamp keeps
            // the index inside the list.
            return intervals.empty() ? 0.0 : intervals[std::min(intervals.size() - 1, size_t(q * double(intervals.size())))];
        };
        FrameIntervals f;
        f.frames = int(intervals.size());
        f.p50 = quantile(0.5);
        f.p95 = quantile(0.95);
        f.max = intervals.empty() ? 0.0 : intervals.back();
        f.over50 = int(std::count_if(intervals.begin(), intervals.end(), [](double ms) { return ms > 50; }));
        f.scrolled = flickable->property("contentY").toDouble();
        done(f);
    });
}
