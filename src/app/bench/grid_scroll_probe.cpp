/*
 * Turns a plan into a queue of layouts and measures them one after another through timers and
 * callbacks on the event loop. A poll waits for the grid, then each layout is applied with
 * retries, left to settle, scrolled and printed, and the callback with its figures starts the next
 * one. The shared probe is passed along this chain and holds the queue and its position. An empty
 * queue ends the process with code 0, a failed step with code 1.
 */
#include "grid_scroll_probe.h"

#include "app/bench/first_frame_report.h"
#include "app/bench/fixed_speed_scroll.h"
#include "core/center_panel/center_control.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaEnum>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

void say(const QString &line)
{
    // Flushed line by line, as output to a pipe would otherwise sit in the buffer.
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

struct Probe {
    QPointer<QQuickWindow> window;
    QList<LayoutMode> layouts;
    // Per layout: shown as the 3D gallery (the "gallery3d" token: masonry under the gallery).
    QList<bool> gallery;
    double speed = 2000;
    int durationMs = 10000;
    int next = 0;

    QQuickItem *item(const char *name) const { return window->findChild<QQuickItem *>(QString::fromLatin1(name)); }

    // The center controls the grid view follows.
    CenterControl *gridControl() const
    {
        // The object is recognised by its exact class name and read through its property, so its
        // type need not be known here.
        for (QObject *object : window->findChildren<QObject *>())
            if (qstrcmp(object->metaObject()->className(), "AssetGridFrameState") == 0)
                return object->property("centerControl").value<CenterControl *>();
        return nullptr;
    }

    static void runNext(const std::shared_ptr<Probe> &self)
    {
        if (self->next >= self->layouts.size()) {
            say(QStringLiteral("grid-scroll rss-kib %1 anon-kib %2 file-kib %3").arg(residentKib()).arg(residentKib("RssAnon:")).arg(residentKib("RssFile:")));
            QCoreApplication::exit(0);
            return;
        }
        const bool gallery = self->gallery.value(self->next);
        // The position moves on here, after the gallery flag was read at the same index, so the
        // next call takes the following layout.
        const LayoutMode mode = self->layouts[self->next++];
        withLayout(self, mode, gallery, 0);
    }

    // The center controls take a layout once their stored state has loaded: asks again until then.
    static void withLayout(const std::shared_ptr<Probe> &self, LayoutMode mode, bool gallery, int attempt)
    {
        CenterControl *control = self->gridControl();
        // The gallery is switched before the layout is set, and its state is checked again
        // afterwards: timing begins only when both are as asked.
        if (control && control->is3dGalleryEnabled() != gallery)
            control->set3dGalleryEnabled(gallery);
        if (!control || !control->setLayoutMode(mode) || control->is3dGalleryEnabled() != gallery) {
            // Attempts count from 0 and wait 200 ms each, so the probe gives up after 101 waits,
            // about 20 seconds.
            if (attempt > 100) {
                say(QStringLiteral("grid-scroll error layout-refused"));
                QCoreApplication::exit(1);
                return;
            }
            QTimer::singleShot(200, self->window, [self, mode, gallery, attempt] { withLayout(self, mode, gallery, attempt + 1); });
            return;
        }
        if (QQuickItem *flick = self->item("assetGridFlickable"))
            flick->setProperty("contentY", 0.0);
        // Let the layout settle and its first screen of pictures arrive before timing.
        QTimer::singleShot(2500, self->window, [self, mode, gallery] {
            // Looked up again rather than kept from before the wait, as the item may be gone by
            // now.
            QQuickItem *flick = self->item("assetGridFlickable");
            if (!flick) {
                say(QStringLiteral("grid-scroll error no-flickable"));
                QCoreApplication::exit(1);
                return;
            }
            scrollAtFixedSpeed(self->window, flick, self->speed, self->durationMs, [self, mode, gallery](const FrameIntervals &f) {
                const QString name = gallery ? QStringLiteral("gallery3d")
                                             : QString::fromLatin1(QMetaEnum::fromType<LayoutMode>().valueToKey(int(mode)));
                say(frameIntervalsLine(name, f));
                runNext(self);
            });
        });
    }
};

} // namespace

void startGridScrollProbe(QQuickWindow *window, const QString &plan)
{
    auto probe = std::make_shared<Probe>();
    probe->window = window;
    // "grid,list;1500;2.5" means two layouts at 1500 pixels per second for 2500 ms each. A part
    // left out reads as empty and takes its default.
    const QStringList parts = plan.split(QLatin1Char(';'));
    const QMetaEnum modes = QMetaEnum::fromType<LayoutMode>();
    for (const QString &name : parts.value(0).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // Handled before the enum lookup, as this token stands for a layout plus the gallery flag.
        // Both lists grow together so that one index serves both.
        if (name.trimmed() == QLatin1String("gallery3d")) {
            probe->layouts << LayoutMode::masonry;
            probe->gallery << true;
            continue;
        }
        bool ok = false;
        const int value = modes.keyToValue(name.trimmed().toLatin1().constData(), &ok);
        if (ok) {
            probe->layouts << LayoutMode(value);
            probe->gallery << false;
        }
    }
    // The gallery list stays empty here, and reading past its end gives false, so both defaults
    // run without the gallery.
    if (probe->layouts.isEmpty())
        probe->layouts = {LayoutMode::grid, LayoutMode::masonry};
    // 0 keeps the content still: the frames then show what drawing the window costs alone.
    probe->speed = parts.value(1).isEmpty() ? 2000 : std::max(0.0, parts.value(1).toDouble());
    probe->durationMs = parts.value(2).toDouble() > 0 ? int(parts.value(2).toDouble() * 1000) : 10000;
    // Wait for the first page on screen; give up after a minute.
    auto *poll = new QTimer(window);
    auto waited = std::make_shared<QElapsedTimer>();
    waited->start();
    QObject::connect(poll, &QTimer::timeout, window, [probe, poll, waited] {
        if (benchreport::gridFirstPageShown(probe->window)) {
            // Deleted later because this runs inside the timer's own signal.
            poll->deleteLater();
            Probe::runNext(probe);
        } else if (waited->elapsed() > 60000) {
            poll->stop();
            say(QStringLiteral("grid-scroll error grid-never-shown"));
            QCoreApplication::exit(1);
        }
    });
    poll->start(200);
}
