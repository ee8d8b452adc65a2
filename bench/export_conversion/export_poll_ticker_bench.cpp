// bench_export_poll_ticker [video-seconds=20]
//
// The options dialog's state over the real engine starts a conversion of a 1080p H.264 clip
// (made by ffmpeg) to WebM in 1280 × 720, and its controller reads the job every 500 ms until it
// ends; meanwhile a 1 ms precise timer ticks on the same thread. Prints the number of reads,
// the ticks' largest lateness and how many ticks came 16 ms late or more (target: none).
#include "api/import.h"
#include "api/init.h"
#include "bridge/engine_lib.h"
#include "bridge/wait_for.h"
#include "localization/app_localizations.h"
#include "ui/export_options_state.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

using namespace ExportConversion;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Text that is not a number becomes 0 in atoi and is then raised to 1, so the clip is never
    // empty.
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    QTemporaryDir work;
    const QString clip = QDir(work.path()).filePath(QStringLiteral("clip.mp4"));
    const QString length = QString::number(seconds);
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                  QStringLiteral("-i"), QStringLiteral("testsrc2=size=1920x1080:rate=30:duration=") + length, QStringLiteral("-f"),
                  QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=") + length,
                  QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("veryfast"),
                  QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:a"), QStringLiteral("aac"), clip});
    // waitForFinished is also false when ffmpeg could not be started or took over ten minutes, so
    // the exit code is looked at only after a finished run.
    if (!ffmpeg.waitForFinished(10 * 60 * 1000) || ffmpeg.exitCode() != 0) {
        std::fprintf(stderr, "ffmpeg could not make the clip\n");
        return 1;
    }
    // Each step is waited for before the next begins: the engine, its data folder, a library in
    // it, then the clip.
    quonta::waitFor(EngineLib::instance().init());
    quonta::waitFor(api::setupAppDataDir(QDir(work.path()).filePath(QStringLiteral("appdata"))));
    quonta::waitFor(api::createLibrary({.name = QStringLiteral("ticker.quonta"), .parentDir = work.path()}));
    const QList<Asset> assets = quonta::waitFor(api::importAssets({clip}));
    const QString out = QDir(work.path()).filePath(QStringLiteral("out"));
    QDir().mkpath(out);

    // Declared before `state`, and so destroyed after it, because the dependencies hand out a
    // reference to it.
    const AppLocalizationsEn texts;
    // Null until onStarted sets it; the timers' lambdas see the change because they capture it by
    // reference. It is deleted at the end of main.
    ExportController *controller = nullptr;
    ExportOptionsState::Dependencies deps;
    deps.ids = {assets.at(0).id};
    deps.assets = assets;
    deps.destination = out;
    deps.texts = [&]() -> const AppLocalizations & { return texts; };
    deps.onStarted = [&](ExportController *c) { controller = c; };
    ExportOptionsState state(std::move(deps));
    state.setFormat(QStringLiteral("webm"));
    state.setResizeEnabled(true);
    // Only the width is entered. The height that keeps the shape of the clip is 1080 * 1280 / 1920
    // = 720.
    state.editDimension(QStringLiteral("width"), QStringLiteral("1280"));

    QElapsedTimer clock;
    qint64 last = -1, worst = 0;
    int late = 0, ticks = 0, reads = 0;
    QTimer ticker;
    // Asks Qt for millisecond accuracy, so that the slack of a coarse timer is not taken for a
    // blocked thread.
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (last >= 0) {
            // Lateness is the gap since the previous tick less the 1 ms interval, in nanoseconds.
            // Ticks at 5 ms and 23.5 ms are 18.5 ms apart, so the second is 17.5 ms late and
            // counts. The first tick has nothing to compare with and is only remembered.
            const qint64 lateness = now - last - 1'000'000;
            worst = std::max(worst, lateness);
            late += lateness >= 16'000'000;
        }
        last = now;
        ++ticks;
    });
    QTimer waitForEnd;
    waitForEnd.setInterval(20);
    QObject::connect(&waitForEnd, &QTimer::timeout, [&] {
        // The checks go from left to right, so nothing is read before the controller and its first
        // snapshot exist.
        if (controller && controller->snapshot() && controller->snapshot()->finished)
            app.quit();
    });
    QTimer giveUp;
    giveUp.setSingleShot(true);
    // Ends a run that never finishes, also one where no controller appears; the code 2 leads to
    // the error branch below.
    QObject::connect(&giveUp, &QTimer::timeout, [&] { app.exit(2); });
    giveUp.start(15 * 60 * 1000);
    // Updates are counted from the handover on, once there is a controller to connect to.
    QObject::connect(&state, &ExportOptionsState::handedOffChanged, [&] {
        if (controller)
            QObject::connect(controller, &ExportController::changed, [&] { ++reads; });
    });

    // The clock must run before the first tick reads it. The export is submitted last, with all
    // timers already set.
    clock.start();
    ticker.start();
    waitForEnd.start();
    state.submit();
    // The ticker, the controller's reads and the end check share this one event loop, so a read
    // that blocks it shows up as a late tick.
    const int rc = app.exec();
    const double elapsed = clock.elapsed() / 1000.0;
    if (rc != 0 || !controller || controller->hasError()) {
        std::fprintf(stderr, "the export did not finish: %s\n", controller ? qPrintable(controller->error()) : "never started");
        return 1;
    }
    std::printf("export of %d s of 1080p to 720p WebM: %.1f s, %d controller updates\n", seconds, elapsed, reads);
    std::printf("1 ms ticker: %d ticks, largest lateness %.2f ms, %d ticks 16 ms late or more (target 0)\n", ticks, worst / 1e6, late);
    delete controller;
    return 0;
}
