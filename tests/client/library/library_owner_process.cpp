// A second window process for the ownership test: opens the library it is given, owns it, and
// says "FORWARD" once another process asked for its window and the window came forward.
#include "api/init.h"
#include "core/library/engine_events.h"
#include "bridge/engine_lib.h"
#include "bridge/wait_for.h"
#include "support/test_window.h"

#include <QGuiApplication>
#include <QTextStream>
#include <QTimer>
#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    quonta::waitFor(EngineLib::instance().init());
    quonta::waitFor(api::setupAppDataDir(args.at(1)));
    quonta::waitFor(api::loadLibrary(args.at(2)));

    quonta_test::TestWindow w;
    w.service->ownership().assignPrimaryWindowLibrary(api::getCurrentLibraryId());
    WindowService *service = w.service.get();
    EngineEventStream events([service] { return service; });
    QObject::connect(&w.window, &QWindow::visibleChanged, &app, [&](bool visible) {
        if (!visible)
            return;
        std::printf("FORWARD\n");
        std::fflush(stdout);
        QTimer::singleShot(0, &app, [] { QCoreApplication::exit(0); });
    });
    events.start();
    QTimer::singleShot(60000, &app, [] { QCoreApplication::exit(3); });
    std::printf("READY %s\n", qPrintable(api::getCurrentLibraryId()));
    std::fflush(stdout);
    return app.exec();
}
