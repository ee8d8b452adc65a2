// The hover previews' media figures: how many seeks 1 s of scrub requests every 10 ms sends to
// the player through the hover scrubber, and the frame times of the sound box's waveform (the
// kit's painter, 556 × 48 in a 580 × 250 box, its progress moving every frame) with 2,000 bars
// against the same box without bars. Run offscreen, and under Xvfb with OpenGL.
#include "features/playback/hover_clock.h"
#include "features/playback/hover_video_scrubber.h"
#include "widgets/media/waveform_painter.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

int scrubSeeks()
{
    int seeks = 0;
    bool playing = true;
    HoverVideoScrubber scrubber(
        {.isPlaying = [&] { return playing; },
         .pause = [&]() -> QCoro::Task<void> {
             playing = false;
             co_return;
         },
         .play = [&]() -> QCoro::Task<void> {
             playing = true;
             co_return;
         },
         .seek = [&](double) -> QCoro::Task<void> {
             ++seeks;
             co_return;
         },
         .onError = {}},
        HoverClock::system());
    QEventLoop loop;
    QElapsedTimer elapsed;
    elapsed.start();
    QTimer steps;
    steps.setInterval(10);
    double target = 0;
    QObject::connect(&steps, &QTimer::timeout, [&] {
        if (elapsed.elapsed() >= 1000) {
            steps.stop();
            scrubber.end();
            loop.quit();
            return;
        }
        target += 0.05;
        scrubber.request(target);
    });
    steps.start();
    loop.exec();
    scrubber.dispose();
    return seeks;
}

// The p95 of the intervals between the window's frames while the waveform's progress moves.
double waveformFrameP95(QQuickWindow &window, WaveformPainter &painter, int bars)
{
    QByteArray bytes;
    for (int i = 0; i < bars; ++i)
        bytes.append(char(30 + (i * 37) % 220));
    painter.setWaveform(bytes);
    std::vector<double> intervals;
    QElapsedTimer clock;
    clock.start();
    qint64 last = -1;
    int frame = 0;
    QEventLoop loop;
    auto connection = QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (last >= 0 && frame > 10)
            intervals.push_back((now - last) / 1e6);
        last = now;
        ++frame;
        painter.setProgress(frame / 400.0);
        if (frame >= 400)
            loop.quit();
        window.update();
    });
    window.update();
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(connection);
    std::sort(intervals.begin(), intervals.end());
    return intervals.empty() ? 0 : intervals[size_t(double(intervals.size()) * 0.95)];
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    std::printf("scrub: %d seeks for 1 s of requests every 10 ms (at most 10)\n", scrubSeeks());

    QQuickWindow window;
    window.resize(580, 250);
    window.setColor(Qt::black);
    auto *painter = new WaveformPainter(window.contentItem());
    painter->setKnob(false);
    painter->setPosition(QPointF(12, 250 - 44 - 48));
    painter->setSize(QSizeF(556, 48));
    window.show();
    const double plain = waveformFrameP95(window, *painter, 0);
    const double bars = waveformFrameP95(window, *painter, 2000);
    std::printf("sound box waveform: p95 frame %.2f ms with 2,000 bars, %.2f ms without (ratio %.2f, at most 1.5)\n", bars, plain,
                plain > 0 ? bars / plain : 0.0);
    return 0;
}
