// Two window processes on one machine: asking to open a library that the other process holds
// brings that window forward, and this process keeps its own library.
#include "api/api_server.h"
#include "api/init.h"
#include "app/shell/library_actions.h"
#include "core/library/library_controller.h"
#include "core/lifecycle/desktop_library_handoff.h"
#include "core/providers/app_scope.h"
#include "core/runtime/runtime_context.h"
#include "bridge/engine_lib.h"
#include "bridge/wait_for.h"
#include "support/test_window.h"
#include "core/app_settings/app_settings_scope.h"
#include "core/runtime/runtime_scope.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

// Starts library_owner_process as a child that opens and owns one library, then has this process
// ask to open that same library. The two sides talk through the child's standard output: READY
// with the library id once it owns the library, FORWARD when its window becomes visible. In
// between, this process opens its own library, starts its API server and builds the scope,
// controller and actions that carry the request. The test ends by checking that the engine here
// still has its own library open.
class LibraryOwnershipTest : public QObject {
    Q_OBJECT

private slots:
    void openingAnOwnedLibraryBringsItsWindowForward()
    {
        QTemporaryDir appData, libraries;
        quonta::waitFor(EngineLib::instance().init());
        quonta::waitFor(api::setupAppDataDir(appData.path()));
        const QString mine = quonta::waitFor(api::createLibrary({.name = QStringLiteral("Mine"), .parentDir = libraries.path()}));
        const QString theirs = quonta::waitFor(api::createLibrary({.name = QStringLiteral("Theirs"), .parentDir = libraries.path()}));

        QProcess owner;
        // Only the child's errors are forwarded, so its standard output stays readable here for
        // the READY and FORWARD lines.
        owner.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        owner.start(QCoreApplication::applicationDirPath() + QStringLiteral("/library_owner_process"),
                    {appData.path(), theirs});
        QVERIFY(owner.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(owner.canReadLine(), 30000);
        const QString ready = QString::fromUtf8(owner.readLine()).trimmed();
        QVERIFY2(ready.startsWith(QLatin1String("READY ")), qPrintable(ready));
        // "READY " is six characters long, so what follows from index 6 is the id the child's
        // engine reported.
        const QString theirId = ready.mid(6);

        quonta::waitFor(api::loadLibrary(mine));
        const quint16 port = quonta::waitFor(api::startApiServer());
        // This process's window, with the real engine's hand-off behind its restore.
        quonta_test::TestWindow window([](QString id) { return api::handoffLibraryOwnerToUi(id); });
        window.service->ownership().assignPrimaryWindowLibrary(api::getCurrentLibraryId());
        AppScope scope({.preferences = window.preferences});
        RuntimeScope::of(scope).localServerStateProvider()->setPort(port);
        LibraryController::Dependencies controllerDeps;
        WindowService *service = window.service.get();
        controllerDeps.windowService = [service] { return service; };
        LibraryController controller(scope, controllerDeps);
        LibraryActions actions({.scope = &scope, .controller = &controller, .windows = service});
        quonta::waitFor(AppSettingsScope::of(scope).globalSettingsRepositoryProvider().setLibraryOpenBehavior(LibraryOpenBehavior::currentWindow));

        const LibraryOpenState state = quonta::waitFor(actions.libraryOpenStateProvider().future(theirs));
        // The state is asked for by path but answers with the id, which must equal the one the
        // child printed.
        QCOMPARE(state.libraryId, std::optional<QString>(theirId));
        QVERIFY(state.isOpenElsewhere);

        quonta::waitFor(actions.switchLibrary(nullptr, theirs));
        // FORWARD is printed from the child's visibleChanged handler, so reading it proves that
        // the other window was really shown, not just that the request was sent.
        QTRY_VERIFY_WITH_TIMEOUT(owner.canReadLine(), 30000);
        QCOMPARE(QString::fromUtf8(owner.readLine()).trimmed(), QStringLiteral("FORWARD"));
        owner.kill();
        owner.waitForFinished();
        QCOMPARE(quonta::waitFor(api::getCurrentLibrary()), mine);
    }
};

QTEST_MAIN(LibraryOwnershipTest)
#include "library_ownership_test.moc"
