#include "engine/engine_lib.h"
#include "api/init.h"

#include <QCoroTask>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QStandardPaths>
#include <QTimer>

namespace {
QCoro::Task<bool> startEngine()
{
    try {
        co_await EngineLib::instance().init();
    } catch (const EngineError &e) {
        qCritical("Cannot start the engine: %s", qPrintable(e.toString()));
        co_return false;
    }
    try {
        co_await setupAppDataDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    } catch (const EngineError &e) {
        qWarning("Failed to setup app data directory override: %s", qPrintable(e.toString()));
    }
    co_return true;
}
} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Quonta"));
    QGuiApplication::setOrganizationName(QStringLiteral("Quonta"));
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    QQmlApplicationEngine qml;
    const bool quitAfterFirstFrame = app.arguments().contains(QStringLiteral("--smoke"));
    QCoro::connect(startEngine(), &app, [&](bool ok) {
        if (!ok) {
            QCoreApplication::exit(1);
            return;
        }
        qml.load(QUrl(QStringLiteral("qrc:/Quonta/App/Main.qml")));
        if (qml.rootObjects().isEmpty()) {
            QCoreApplication::exit(1);
            return;
        }
        if (quitAfterFirstFrame)
            QTimer::singleShot(500, &app, [] { QCoreApplication::exit(0); });
    });
    return app.exec();
}
