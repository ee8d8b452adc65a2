// The yardstick of the start-up benchmark: one Window with one Rectangle, on the same platform
// as the program; prints the wall clock of its first frame and quits.
#include "app/bench/first_frame_report.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData("import QtQuick\nWindow { width: 1400; height: 900; visible: true\n"
                    "  Rectangle { anchors.fill: parent; color: \"#202030\" } }");
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    // Timed on the thread that swapped, as the program times its own frame.
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [window] { benchreport::reportSwapAndQuit(window); },
                     Qt::DirectConnection);
    return app.exec();
}
