/*
 * Counts the frames a window swaps and synchronises while nobody touches it. Slots called directly
 * on the emitting thread raise two atomic counters from the start; the window's timers only read
 * them, and the figures are differences between readings. A poll waits for the grid, one second
 * passes, then a tick each second notes that second's frames. When the watched time is over, the
 * running animations and drawn spinners are listed, the totals printed and the process ended.
 */
#include "idle_frames_probe.h"

#include "app/bench/first_frame_report.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <memory>

namespace {

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Where an item sits: its object names (or class names) from the window's root down.
QString placeOf(const QQuickItem *item)
{
    QStringList steps;
    for (const QQuickItem *at = item; at; at = at->parentItem()) {
        const QString name = at->objectName();
        steps.prepend(name.isEmpty() ? QString::fromLatin1(at->metaObject()->className()) : name);
    }
    // Keeps the 12 steps nearest the item: of 15 steps the first 3 are dropped.
    return steps.mid(std::max(0, int(steps.size()) - 12)).join(QLatin1Char('/'));
}

// The opacity the item is drawn with: its own times every ancestor's.
double drawnOpacity(const QQuickItem *item)
{
    // An item at 0.5 inside a parent at 0.5 is drawn at 0.25, and any ancestor at 0 hides it
    // though it may still count as visible.
    double opacity = 1;
    for (const QQuickItem *at = item; at; at = at->parentItem())
        opacity *= at->opacity();
    return opacity;
}

// The markers are filled by number, not by place in the text, so the scene position, given last,
// takes %6 and %7 and is printed second.
QString describe(const QQuickItem *item)
{
    if (!item)
        return QStringLiteral("(no target)");
    const QPointF at = item->mapToScene(QPointF(0, 0));
    return QStringLiteral("%1 at=%6,%7 visible=%2 opacity=%3 size=%4x%5")
        .arg(placeOf(item))
        .arg(item->isVisible() ? 1 : 0)
        .arg(drawnOpacity(item), 0, 'f', 2)
        .arg(item->width())
        .arg(item->height())
        .arg(at.x())
        .arg(at.y());
}

// Every animation still running in the window, and every style spinner still drawn: what keeps
// the window drawing when nothing changes.
void reportTurning(QQuickWindow *window)
{
    // The visual tree holds what views and loaders made (their objects need not be children of
    // the window's objects), and each item its animations.
    QSet<QObject *> objects;
    // A list of items still to visit replaces recursion. The set matters because the same object
    // can be found from several ancestors and again from the window itself.
    QList<QQuickItem *> pending{window->contentItem()};
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeLast();
        objects.insert(item);
        for (QObject *child : item->findChildren<QObject *>())
            objects.insert(child);
        pending.append(item->childItems());
    }
    for (QObject *child : window->findChildren<QObject *>())
        objects.insert(child);
    for (QObject *object : std::as_const(objects)) {
        const QMetaObject *meta = object->metaObject();
        bool animation = false;
        // Climbs the base classes by name, so each kind of animation is matched through the class
        // they share without needing its type here.
        for (const QMetaObject *m = meta; m; m = m->superClass())
            animation = animation || qstrcmp(m->className(), "QQuickAbstractAnimation") == 0;
        // The environment variable lists stopped animations too, which is why the line also prints
        // the running state.
        if (animation && (object->property("running").toBool() || qEnvironmentVariableIsSet("QUONTA_BENCH_IDLE_ALL"))) {
            auto *target = object->property("target").value<QQuickItem *>();
            // Without an item as target, the animation is placed by its parent if that is an item;
            // otherwise the line says there is no target.
            if (!target)
                target = qobject_cast<QQuickItem *>(object->parent());
            say(QStringLiteral("idle-animation %1 running=%2 %3")
                    .arg(QString::fromLatin1(meta->className()))
                    .arg(object->property("running").toBool() ? 1 : 0)
                    .arg(describe(target)));
        }
        if (qEnvironmentVariableIsSet("QUONTA_BENCH_IDLE_ALL") && QByteArray(meta->className()).contains("Busy"))
            if (auto *item = qobject_cast<QQuickItem *>(object))
                say(QStringLiteral("idle-busy %1 running=%2 %3").arg(QString::fromLatin1(meta->className())).arg(object->property("running").toBool()).arg(describe(item)));
        if (qstrcmp(meta->className(), "QQuickBasicBusyIndicator") == 0) {
            // The class name has just been matched exactly, so the cast needs no check of its own.
            auto *item = static_cast<QQuickItem *>(object);
            if ((item->isVisible() && item->width() > 0 && item->height() > 0) || qEnvironmentVariableIsSet("QUONTA_BENCH_IDLE_ALL"))
                say(QStringLiteral("idle-spinner %1").arg(describe(item)));
        }
    }
}

struct Probe {
    QPointer<QQuickWindow> window;
    int watchedMs = 5000;
    // Atomic because the render thread may raise it while the window's thread reads it.
    std::atomic<int> swapped{0};
    // Frames whose items were synchronised from this thread: the rest the render thread drew alone.
    std::atomic<int> synced{0};
    QMetaObject::Connection counting, syncing;
};

} // namespace

void startIdleFramesProbe(QQuickWindow *window, const QString &plan)
{
    auto probe = std::make_shared<Probe>();
    probe->window = window;
    // "2.5" watches for 2500 ms; an empty, zero, negative or unreadable plan keeps the 5000 ms
    // default.
    if (plan.toDouble() > 0)
        probe->watchedMs = int(plan.toDouble() * 1000);
    // Frames are swapped on the render thread where there is one: counted there.
    probe->counting = QObject::connect(window, &QQuickWindow::frameSwapped, window, [probe] { ++probe->swapped; },
                                       Qt::DirectConnection);
    probe->syncing = QObject::connect(window, &QQuickWindow::afterSynchronizing, window, [probe] { ++probe->synced; },
                                      Qt::DirectConnection);
    auto *poll = new QTimer(window);
    auto waited = std::make_shared<QElapsedTimer>();
    waited->start();
    QObject::connect(poll, &QTimer::timeout, window, [probe, poll, waited] {
        if (!benchreport::gridFirstPageShown(probe->window)) {
            // Until two minutes have passed, the poll simply tries again at its next tick.
            if (waited->elapsed() > 120000) {
                poll->stop();
                say(QStringLiteral("idle-frames error grid-never-shown"));
                QCoreApplication::exit(1);
            }
            return;
        }
        poll->deleteLater();
        // The counter already holds frames from before the grid was shown, so later readings are
        // compared with this one: 40 here and 55 a second later make 15 for the first second.
        const int atShown = probe->swapped;
        QTimer::singleShot(1000, probe->window, [probe, atShown] {
            const int afterFirstSecond = probe->swapped;
            const int syncedAfterFirstSecond = probe->synced;
            // The frames of each watched second, to tell pictures still arriving from a window
            // that never stops.
            auto seconds = std::make_shared<QStringList>();
            auto *tick = new QTimer(probe->window);
            // Shared between ticks so that each one adds only its own frames: readings of 55, 57
            // and 57 give "2,0".
            auto last = std::make_shared<int>(afterFirstSecond);
            QObject::connect(tick, &QTimer::timeout, probe->window, [probe, tick, seconds, last, atShown, afterFirstSecond, syncedAfterFirstSecond] {
                const int now = probe->swapped;
                *seconds << QString::number(now - *last);
                *last = now;
                // One entry stands for one second, so a watched time of 2500 ms ends at the third
                // tick.
                if (seconds->size() * 1000 < probe->watchedMs)
                    return;
                tick->stop();
                // Runs after the last reading of the swap counter, so the walk through the items
                // and its printing do not add frames to the figures.
                reportTurning(probe->window);
                say(QStringLiteral("idle-frames first-second %1 after %2 watched-ms %3 per-second %4 synced %5")
                        .arg(afterFirstSecond - atShown)
                        .arg(now - afterFirstSecond)
                        .arg(probe->watchedMs)
                        .arg(seconds->join(QLatin1Char(',')))
                        .arg(probe->synced - syncedAfterFirstSecond));
                QObject::disconnect(probe->counting);
                QObject::disconnect(probe->syncing);
                QCoreApplication::exit(0);
            });
            tick->start(1000);
        });
    });
    poll->start(100);
}
