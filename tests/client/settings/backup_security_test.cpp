// The backup page's state and the master password state against the real engine.
#include "api/init.h"
#include "api/settings.h"
#include "core/app_settings/settings_repository.h"
#include "core/providers/app_scope.h"
#include "core/settings/settings_scope.h"
#include "bridge/engine_lib.h"
#include "bridge/wait_for.h"
#include "support/failures.h"

#include <QTemporaryDir>
#include <QTest>

using quonta_test::failureOf;


// Runs the settings providers against a real engine that writes to temporary directories. The
// engine is started once, while each test gets its own library and a new AppScope, so neither
// stored settings of a library nor provider state carry over. Engine calls are coroutines, which
// waitFor runs to their end before the test goes on. The tests compare revision() before and after
// a command to tell whether a provider was refreshed.
class BackupSecurityTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_appData;
    QTemporaryDir m_libraries;
    // Makes the names B1, B2 and so on differ, because the libraries share one parent directory.
    int m_libraryCount = 0;
    std::unique_ptr<AppScope> m_scope;

    // Looks up the current scope on each call, so it may be used only between init() and
    // cleanup().
    SettingsScope &settings() { return SettingsScope::of(*m_scope); }
    void newLibrary()
    {
        ++m_libraryCount;
        quonta::waitFor(api::createLibrary({.name = QStringLiteral("B%1.quonta").arg(m_libraryCount), .parentDir = m_libraries.path()}));
    }

private slots:
    void initTestCase()
    {
        // The engine has to be running before it can be told its data directory.
        quonta::waitFor(EngineLib::instance().init());
        quonta::waitFor(api::setupAppDataDir(m_appData.path()));
    }

    void init()
    {
        // The library comes first, so that providers created in the new scope find it when they
        // load.
        newLibrary();
        m_scope = std::make_unique<AppScope>();
    }

    void cleanup()
    {
        m_scope.reset();
        // Lets work queued while the scope was torn down run now and not in the middle of the next
        // test.
        QCoreApplication::processEvents();
    }

    void backupCommandsRefreshWhatTheyChangeAndReportFailures()
    {
        auto interval = settings().backupAutoIntervalProvider();
        auto points = settings().recoveryPointsProvider();
        auto controller = settings().backupControllerProvider();
        // Reading the futures up front makes sure the providers have loaded, so the later values
        // show a refresh and not a first load.
        QCOMPARE(quonta::waitFor(interval->future()), QStringLiteral("off"));
        QVERIFY(quonta::waitFor(points->future()).isEmpty());
        QVERIFY(quonta::waitFor(controller->future()) == BackupCommandsIdle{});

        quonta::waitFor(controller->createBackup());
        const auto listed = quonta::waitFor(points->future());
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed[0].label, QStringLiteral("Manual Backup"));
        QCOMPARE(listed[0].description, std::nullopt);
        QVERIFY(!controller->hasError());
        quonta::waitFor(controller->setAutoInterval(QStringLiteral("daily")));
        QCOMPARE(quonta::waitFor(interval->future()), QStringLiteral("daily"));

        // Failures reach the caller and stay visible in the state; nothing is refreshed.
        struct Failing {
            const char *name;
            // Commands must share the type Task<void>. Restoring returns a list, so its entry
            // wraps the call in a coroutine that awaits it and drops the result.
            std::function<QCoro::Task<void>()> run;
            // Compared as the start of the error text, so the engine may add details after it.
            const char *message;
        };
        const std::vector<Failing> failing = {
            {"interval", [&] { return controller->setAutoInterval(QStringLiteral("weekly")); }, "Unknown backup interval: weekly"},
            {"delete", [&] { return controller->deleteBackup(QStringLiteral("no-such-point")); }, "Recovery point not found"},
            {"restore",
             [&]() -> QCoro::Task<void> { co_await controller->restoreBackup(QStringLiteral("no-such-point")); },
             "Recovery point not found"},
        };
        for (const auto &f : failing) {
            // Taken again for each command, so a refresh is pinned on the command that caused it.
            const int pointsRevision = points->revision(), intervalRevision = interval->revision();
            QVERIFY2(failureOf([&] { quonta::waitFor(f.run()); }).startsWith(QLatin1String(f.message)), f.name);
            QVERIFY2(controller->hasError() && controller->errorMessage().startsWith(QLatin1String(f.message)), f.name);
            QCOMPARE(points->revision(), pointsRevision);
            QCOMPARE(interval->revision(), intervalRevision);
        }
        QCOMPARE(quonta::waitFor(interval->future()), QStringLiteral("daily"));

        // A restore without missing files reports no orphans and refreshes the list.
        const int before = points->revision();
        QCOMPARE(quonta::waitFor(controller->restoreBackup(listed[0].id)), QList<QString>());
        // The loop above ended in an error, so this also shows that a successful command clears
        // it.
        QVERIFY(!controller->hasError());
        // The restored list equals the earlier one, as checked next, so the revision is what shows
        // that it was loaded again.
        QVERIFY(points->revision() > before);
        QCOMPARE(quonta::waitFor(points->future()), listed);
    }

    void masterPasswordState()
    {
        const QString hashKey = QStringLiteral("library.security.master_password_hash");
        const QString useKey = QStringLiteral("library.security.use_master_password");
        auto security = settings().librarySecurityProvider();
        QVERIFY(quonta::waitFor(security->future()) == LibrarySecurityState{});

        quonta::waitFor(security->setMasterPassword(QStringLiteral("correct horse")));
        auto state = quonta::waitFor(security->future());
        QVERIFY(state.hasMasterPassword);
        // Compared with the stored setting, not with a fixed value: the rule is that the state
        // agrees with what the engine saved.
        QCOMPARE(state.useMasterPassword, quonta::waitFor(api::getSetting(useKey)) == QStringLiteral("true"));

        // Checking a password, right or wrong, and a refused change must not refresh the state.
        const int revision = security->revision();
        QVERIFY(!quonta::waitFor(security->verifyPassword(QStringLiteral("wrong"))));
        QVERIFY(quonta::waitFor(security->verifyPassword(QStringLiteral("correct horse"))));
        QVERIFY(failureOf([&] { quonta::waitFor(security->changeMasterPassword(QStringLiteral("wrong"), QStringLiteral("x"))); })
                    .contains(QLatin1String("Incorrect")));
        QCOMPARE(security->revision(), revision);

        quonta::waitFor(security->changeMasterPassword(QStringLiteral("correct horse"), QStringLiteral("battery")));
        // Passing the new password here works only if the change before it took effect.
        quonta::waitFor(security->disableMasterPassword(QStringLiteral("battery")));
        state = quonta::waitFor(security->future());
        QCOMPARE(state.hasMasterPassword, quonta::waitFor(api::getSetting(hashKey)).has_value());
        QCOMPARE(state.useMasterPassword, quonta::waitFor(api::getSetting(useKey)) == QStringLiteral("true"));

        // The remembered password is held in memory for one library only.
        auto session = settings().masterPasswordSessionProvider();
        session->setState(QStringLiteral("battery"));
        QCOMPARE(settings().masterPasswordSessionProvider()->state(), std::optional<QString>(QStringLiteral("battery")));
        newLibrary();
        // The test still holds the session provider, so the reset has to clear its value in place;
        // dropping the scope's own reference would not be enough.
        m_scope->resetForLibrarySwitch();
        QCOMPARE(session->state(), std::nullopt);
        // With the last handle here released and pending events handled, the next lookup must
        // again start without a password.
        session.reset();
        QCoreApplication::processEvents();
        QCOMPARE(settings().masterPasswordSessionProvider()->state(), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(BackupSecurityTest)
#include "backup_security_test.moc"
