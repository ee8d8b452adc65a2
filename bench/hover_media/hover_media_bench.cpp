// The hover previews' media figures: a 1080p clip's first frame on the warm shared player against
// a fresh player, how many seeks 1 s of scrub requests every 10 ms sends to the player through
// the hover scrubber, and the frame times of the sound box's waveform (the
// kit's painter, 556 × 48 in a 580 × 250 box, its progress moving every frame) with 2,000 bars
// against the same box without bars; and the sound box's bars of a 60-minute FLAC read from the
// engine of a temporary library against a bare read of the file they are stored in. Run offscreen,
// and under Xvfb with OpenGL.
#include "api/assets/read.h"
#include "api/import.h"
#include "api/init.h"
#include "bridge/engine_lib.h"
#include "bridge/wait_for.h"
#include "features/playback/hover_clock.h"
#include "features/playback/hover_player.h"
#include "features/playback/hover_player_service.h"
#include "features/playback/hover_video_scrubber.h"
#include "features/playback/logic/media_source_uri.h"
#include "features/playback/video_surface.h"
#include "support/frame_times.h"
#include "widgets/media/waveform_painter.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQuickItem>
#include <QProcess>
#include <QQuickWindow>
#include <QTemporaryDir>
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

// Runs `task` to its end on this thread's event loop (at most a minute).
void runToEnd(QCoro::Task<void> task)
{
    bool done = false;
    QEventLoop loop;
    [](QCoro::Task<void> t, bool &finished, QEventLoop &l) -> QCoro::Task<void> {
        co_await t;
        finished = true;
        l.quit();
    }(std::move(task), done, loop);
    if (!done) {
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

// From the box's play on the shared player to its first moving frame, the player warm (the
// previous box detached moments ago), against a fresh player made with the same options and
// opened on the same file.
void warmAgainstCold(const QString &clip)
{
    std::shared_ptr<HoverClock> clock = HoverClock::system();
    HoverPlayerService service({.registry = nullptr, .settings = nullptr, .clock = clock, .makePlayer = {}});
    // The player draws into a surface, as in the box.
    QQuickWindow window;
    window.resize(960, 540);
    auto *surface = new VideoSurface(window.contentItem());
    surface->setSize(QSizeF(960, 540));
    window.show();
    auto open = [&]() -> QCoro::Task<void> {
        service.attach();
        surface->setPlayer(service.player()->mpv());
        co_await service.play(clip, true);
        co_await waitForHoverVideoFrame(service.existingPlayer(), true, clock);
    };
    runToEnd(open());
    runToEnd(service.detach());
    QElapsedTimer elapsed;
    elapsed.start();
    runToEnd(open());
    const double warm = elapsed.nsecsElapsed() / 1e6;
    runToEnd(service.detach());

    elapsed.restart();
    auto *fresh = new MpvHoverPlayer(HoverPlayerService::startOptions());
    surface->setPlayer(fresh->mpv());
    runToEnd([](MpvHoverPlayer *p, QString uri, std::shared_ptr<HoverClock> c) -> QCoro::Task<void> {
        co_await p->open(uri);
        co_await p->play();
        co_await waitForHoverVideoFrame(p, true, c);
    }(fresh, mediaSourceUri(clip), clock));
    const double cold = elapsed.nsecsElapsed() / 1e6;
    surface->setPlayer(nullptr);
    delete fresh;
    std::printf("1080p clip to its first frame: warm %.1f ms, cold %.1f ms (ratio %.2f, at most 0.6)\n", warm, cold, cold > 0 ? warm / cold : 0.0);
}

// The p95 of the intervals between the window's frames while the waveform's progress moves.
double waveformFrameP95(QQuickWindow &window, WaveformPainter &painter, int bars)
{
    QByteArray bytes;
    for (int i = 0; i < bars; ++i)
        bytes.append(char(30 + (i * 37) % 220));
    painter.setWaveform(bytes);
    return benchsupport::frameTimeP95(window, 400, 10, [&](int frame) { painter.setProgress((frame + 1) / 400.0); });
}

double medianMs(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples.empty() ? 0 : samples[samples.size() / 2];
}

// The engine reads the bars stored at import and never decodes the sound: its answer against a
// bare read of the bar file, median of 50 each.
void waveformRead(const QTemporaryDir &dir)
{
    const QString flac = dir.filePath(QStringLiteral("hour.flac"));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                                            QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=frequency=220:duration=3600"), flac});
    if (!ffmpeg.waitForFinished(600000) || ffmpeg.exitCode() != 0) {
        std::printf("60-minute FLAC: ffmpeg could not make it\n");
        return;
    }
    quonta::waitFor(EngineLib::instance().init());
    quonta::waitFor(api::setupAppDataDir(dir.filePath(QStringLiteral("app-data"))));
    quonta::waitFor(api::createLibrary({.name = QStringLiteral("Sounds.quonta"), .parentDir = dir.path()}));
    const QString id = quonta::waitFor(api::importAssets({flac})).value(0).id;
    QString stored;
    for (QDirIterator it(dir.path(), {QStringLiteral("*.bin")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        if (const QString path = it.next(); path.contains(QStringLiteral("/waveforms/")))
            stored = path;
    if (id.isEmpty() || stored.isEmpty()) {
        std::printf("60-minute FLAC: no bars stored at import\n");
        return;
    }
    std::vector<double> engine, bare;
    qsizetype bars = 0;
    for (int i = 0; i < 50; ++i) {
        QElapsedTimer t;
        t.start();
        bars = api::readAudioWaveform(id).size();
        engine.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        QFile file(stored);
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        bare.push_back(t.nsecsElapsed() / 1e6);
    }
    const double read = medianMs(engine), plain = medianMs(bare);
    std::printf("readAudioWaveform of a 60-minute FLAC (%lld bars): %.3f ms, bare read of its bar file %.3f ms (ratio %.2f; within 2x and under 2 ms)\n",
                (long long)bars, read, plain, plain > 0 ? read / plain : 0.0);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    std::printf("scrub: %d seeks for 1 s of requests every 10 ms (at most 10)\n", scrubSeeks());
    QTemporaryDir dir;
    const QString clip = dir.filePath(QStringLiteral("clip-1080p.mp4"));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                                            QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc=size=1920x1080:rate=30:duration=6"),
                                            QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), clip});
    if (ffmpeg.waitForFinished(120000) && ffmpeg.exitCode() == 0)
        warmAgainstCold(clip);
    else
        std::printf("1080p clip: ffmpeg could not make it\n");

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
    waveformRead(dir);
    return 0;
}
