// bench_gallery3d_scroll <work folder> [asset count] [pixels per second] [seconds per layout]
//
// Frame times of the 3D gallery against the flat grid: the real quonta opens a library of
// <asset count> assets (5,000 by default) with a generated picture and cached previews for each
// (built once by bench_grid_scroll_library into <work folder>/scroll-<count>, shared with
// bench_grid_scroll) and scrolls the 3D gallery at a fixed speed, then the masonry grid at the
// same zoom in the same window. Then the scene of every frame of such a scroll is built here
// and timed. Run it under the platform to measure (e.g. Xvfb with OpenGL).
#include "../support/client_home.h"
#include "../support/scroll_library.h"
#include "scatter3d_scene.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

QString binary(const QString &name) { return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name; }

struct Figures {
    double p50 = 0, p95 = 0, max = 0;
    int frames = 0, over50 = 0;
};

QMap<QString, Figures> readRun(const QString &out)
{
    QMap<QString, Figures> runs;
    for (const QString &line : out.split(QLatin1Char('\n'))) {
        const QStringList w = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (w.size() < 15 || w[0] != QLatin1String("grid-scroll") || w[1] != QLatin1String("layout"))
            continue;
        runs[w[2]] = {w[6].toDouble(), w[8].toDouble(), w[10].toDouble(), w[4].toInt(), w[12].toInt()};
        std::printf("  %s\n", qPrintable(line));
    }
    return runs;
}

// The scene of each frame of a scroll at `speed` px/s for `seconds` at 60 frames a second, in
// a 1280 × 800 window: median and longest build time in milliseconds.
std::pair<double, double> timeScenes(int count, double speed, double seconds)
{
    QList<Scatter3DAsset> assets;
    assets.reserve(count);
    for (int i = 0; i < count; ++i)
        assets.append({QStringLiteral("bench-asset-%1").arg(i), 1200 + (i % 7) * 100, 900 + (i % 5) * 120});
    Scatter3DSceneInput input;
    input.assets = &assets;
    input.viewportSize = QSizeF(1264, 720);
    input.pointerAnchor = QPointF(700, 380);
    input.selectedAssetId = assets[count / 2].id;
    input.zoomLevel = 0.45;
    QList<double> times;
    const int frames = int(seconds * 60);
    qsizetype drawn = 0;
    for (int f = 0; f < frames; ++f) {
        input.scrollOffset = speed * f / 60.0;
        QElapsedTimer timer;
        timer.start();
        const auto scene = buildScatter3DScene(input);
        times << timer.nsecsElapsed() / 1e6;
        drawn += scene.size();
    }
    std::sort(times.begin(), times.end());
    std::printf("scene maths: %d frames, %.1f cards a frame, median %.4f ms, p95 %.4f ms, longest %.4f ms\n", frames,
                double(drawn) / frames, times[times.size() / 2], times[int(times.size() * 0.95)], times.last());
    return {times[times.size() / 2], times.last()};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_gallery3d_scroll <work folder> [asset count] [pixels per second] [seconds per layout]\n");
        return 2;
    }
    const QString work = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const int count = argc > 2 ? std::max(1000, std::atoi(argv[2])) : 5000;
    const double speed = argc > 3 ? std::max(100, std::atoi(argv[3])) : 1500;
    const double seconds = argc > 4 ? std::max(2, std::atoi(argv[4])) : 10;
    const QString root = work + QStringLiteral("/scroll-%1").arg(count);
    if (!benchsupport::scrollLibrary(root, count, binary(QStringLiteral("bench_grid_scroll_library"))))
        return 1;

    QTemporaryDir home;
    const std::optional<QProcessEnvironment> prepared = benchsupport::clientHome(home.path(), root + QStringLiteral("/app"));
    if (!prepared)
        return 1;
    QProcessEnvironment client = *prepared;
    std::printf("assets %d, %.0f px/s for %.0f s a layout, platform %s\n", count, speed, seconds,
                qPrintable(client.value(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("default"))));
    // The gallery first, then the flat masonry grid, in the same run and window.
    client.insert(QStringLiteral("QUONTA_BENCH_GRID_SCROLL"), QStringLiteral("gallery3d,masonry;%1;%2").arg(speed).arg(seconds));
    const QMap<QString, Figures> figures = readRun(benchsupport::runToEnd(binary(QStringLiteral("quonta")), {}, client));
    const auto [sceneMedian, sceneLongest] = timeScenes(count, speed, seconds);

    if (!figures.contains(QStringLiteral("gallery3d")) || !figures.contains(QStringLiteral("masonry"))) {
        std::fprintf(stderr, "the client reported no figures\n");
        return 1;
    }
    const Figures g = figures.value(QStringLiteral("gallery3d")), flat = figures.value(QStringLiteral("masonry"));
    const double ratio = flat.p95 > 0 ? g.p95 / flat.p95 : 0;
    const bool ratioMet = ratio > 0 && ratio <= 2.0;
    const bool stallsMet = g.over50 == 0;
    const double share = flat.p50 > 0 ? sceneMedian / flat.p50 : 0;
    const bool sceneMet = share < 0.05;
    std::printf("3D p95 %.2f ms vs flat %.2f ms: ratio %.2f (target <= 2) %s\n", g.p95, flat.p95, ratio, ratioMet ? "MET" : "MISSED");
    std::printf("3D frames over 50 ms: %d of %d, longest %.1f ms (target none) %s\n", g.over50, g.frames, g.max, stallsMet ? "MET" : "MISSED");
    std::printf("scene maths median %.4f ms = %.2f %% of the flat grid's median frame %.2f ms (target < 5 %%) %s; longest %.4f ms\n",
                sceneMedian, share * 100, flat.p50, sceneMet ? "MET" : "MISSED", sceneLongest);
    return ratioMet && stallsMet && sceneMet ? 0 : 1;
}
