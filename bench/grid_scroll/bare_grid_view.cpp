// The scrolling benchmark's yardstick: a bare Qt Quick GridView with plain Image delegates over
// the same preview files, in a window of the client's size, scrolled and measured exactly as the
// client's grid is (app/bench/fixed_speed_scroll.h).
//
//   bench_grid_scroll_bare <file with one picture path a line> <pixels per second> <seconds> <cell>
#include "app/bench/fixed_speed_scroll.h"

#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QUrl>
#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 5) {
        std::fprintf(stderr, "usage: bench_grid_scroll_bare <list> <pixels per second> <seconds> <cell>\n");
        return 2;
    }
    QFile list(QString::fromLocal8Bit(argv[1]));
    if (!list.open(QIODevice::ReadOnly))
        return 1;
    QStringList urls;
    for (const QByteArray &line : list.readAll().split('\n'))
        if (!line.isEmpty())
            urls << QUrl::fromLocalFile(QString::fromLocal8Bit(line)).toString();
    const double speed = std::atof(argv[2]);
    const int durationMs = int(std::atof(argv[3]) * 1000);
    const int cell = std::max(40, std::atoi(argv[4]));

    QQmlApplicationEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("pictures"), urls);
    engine.rootContext()->setContextProperty(QStringLiteral("cell"), cell);
    engine.loadData("import QtQuick\n"
                    "Window { width: 1400; height: 900; visible: true; color: \"#202030\"\n"
                    "  GridView { objectName: \"bareGrid\"; anchors.fill: parent; cellWidth: cell; cellHeight: cell\n"
                    "    model: pictures\n"
                    "    delegate: Image { required property string modelData\n"
                    "      width: cell - 8; height: cell - 8; source: modelData; asynchronous: true\n"
                    "      sourceSize.width: width; sourceSize.height: height; fillMode: Image.PreserveAspectCrop } } }");
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    auto *grid = window->findChild<QQuickItem *>(QStringLiteral("bareGrid"));
    // The same settling time as the client's layouts get before they are timed.
    QTimer::singleShot(2500, window, [=] {
        scrollAtFixedSpeed(window, grid, speed, durationMs, [](const FrameIntervals &f) {
            std::printf("%s\ngrid-scroll rss-kib %ld\n", qPrintable(frameIntervalsLine(QStringLiteral("bare"), f)), residentKib());
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    });
    return app.exec();
}
