// Scrolls a Flickable at a fixed speed for a while and measures the intervals between the frames
// the window presented meanwhile. Shared by the client's scrolling probe and the benchmark's bare
// Qt Quick yardstick, so both are driven and measured the same way.
#pragma once

#include <QString>
#include <functional>

class QQuickItem;
class QQuickWindow;

struct FrameIntervals {
    int frames = 0;
    double p50 = 0;
    double p95 = 0;
    double max = 0;
    int over50 = 0;     // intervals above 50 ms
    double scrolled = 0; // content position reached, in pixels
};

// One line for the benchmark to read: "grid-scroll layout <name> frames ... scrolled ...".
QString frameIntervalsLine(const QString &layout, const FrameIntervals &intervals);
// Resident memory of this process in KiB, -1 when unknown: all of it ("VmRSS:"), or one part
// ("RssAnon:" private memory, "RssFile:" mapped files such as the library's database).
long residentKib(const char *field = "VmRSS:");

// Each frame places `flickable`'s content where `pixelsPerSecond` has brought it by then (never
// past its end), for `durationMs`; then calls `done` with the figures.
void scrollAtFixedSpeed(QQuickWindow *window, QQuickItem *flickable, double pixelsPerSecond, int durationMs,
                        std::function<void(const FrameIntervals &)> done);
