// Starts the real engine in a fresh process over an application data folder and prints
// what it finds, so tests can see what survives a restart.
#include "bridge/engine_lib.h"
#include "bridge/wait_for.h"
#include "api/init.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <cstdio>

namespace {
QCoro::Task<int> probe(QString appData)
{
    try {
        co_await EngineLib::instance().init();
    } catch (const EngineError &e) {
        std::printf("initError=%s\n", qPrintable(e.toString()));
        co_return 1;
    }
    std::printf("opened=%s\n", qPrintable(EngineLib::instance().binding().handle().debugText));
    co_await api::setupAppDataDir(appData);
    try {
        co_await api::initApp();
        std::printf("current=%s\n", qPrintable(co_await api::getCurrentLibrary()));
        std::printf("id=%s\n", qPrintable(api::getCurrentLibraryId()));
    } catch (const EngineError &e) {
        std::printf("error=%s\n", qPrintable(e.toString()));
    }
    const QStringList known = co_await api::getKnownLibraries();
    std::printf("known=%s\n", qPrintable(known.join(QLatin1Char('|'))));
    co_return 0;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    return quonta::waitFor(probe(QString::fromLocal8Bit(argv[1])));
}
