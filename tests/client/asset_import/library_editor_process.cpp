// Another window process for the change-set test: opens the library it is given under an
// application data folder of its own, renames one asset and moves another to the trash, says
// "DONE" and exits.
#include "api/assets/write.h"
#include "api/init.h"
#include "bridge/engine_lib.h"
#include "bridge/wait_for.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5)
        return 2;
    try {
        quonta::waitFor(EngineLib::instance().init());
        quonta::waitFor(api::setupAppDataDir(args.at(1)));
        quonta::waitFor(api::loadLibrary(args.at(2)));
        quonta::waitFor(api::updateAssetTitle({.assetId = args.at(3), .title = QStringLiteral("Renamed elsewhere")}));
        quonta::waitFor(api::moveAssetsToTrash({args.at(4)}));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "editor failed: %s\n", e.what());
        return 1;
    }
    std::printf("DONE\n");
    std::fflush(stdout);
    return 0;
}
