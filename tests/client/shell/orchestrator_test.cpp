// Shutdown and library restore run once however often they are asked for; library hand-off
// and the command line and environment of child window processes.
#include "core/lifecycle/desktop_library_handoff.h"
#include "core/lifecycle/desktop_lifecycle_orchestrator.h"
#include "core/utils/app_exception.h"
#include "bridge/engine_errors.h"
#include "bridge/wait_for.h"

#include <QCoroTimer>
#include <QFileInfo>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Counts every step; the asynchronous ones yield to the event loop first, so concurrent
// callers really overlap.
struct Steps {
    // Incremented by the begin callback, which is plain and synchronous, so it counts at the
    // moment of the call, while finish, acknowledged and handoffs count only after their sleep.
    int begin = 0;
    int finish = 0;
    int acknowledged = 0;
    int completed = 0;
    int destroyed = 0;
    int cleanedUp = 0;
    int activations = 0;
    int handoffs = 0;
    int launches = 0;
    // Read when the finish step resumes, after finish was counted, so a failing finish still shows
    // up as one run.
    bool finishFails = false;
    bool activateAnswer = false;
    // True means that no owner holds the library. With the other defaults (nothing to activate,
    // launch accepted) a restore therefore ends in launched.
    std::function<bool()> handoff = [] { return true; };
    bool launchAnswer = true;

    // The entries are matched to the fields of Callbacks by position. The two qint64 callbacks
    // share a signature, and so do the three QString ones, so swapping them would still compile
    // and count the wrong step. The lambdas hold this: a Steps must stay where it is and outlive
    // its orchestrator, which is why each test declares it first.
    DesktopLifecycleOrchestrator::Callbacks callbacks()
    {
        return {
            [this] { ++begin; },
            [this]() -> QCoro::Task<void> {
                // After the sleep the coroutine reads this through the lambda object, not through
                // its own frame, so the stored callback has to live until the step has finished.
                co_await QCoro::sleepFor(1ms);
                ++finish;
                if (finishFails)
                    throw AppException(QStringLiteral("engine finish failed"));
            },
            [this](qint64) -> QCoro::Task<bool> {
                co_await QCoro::sleepFor(1ms);
                ++acknowledged;
                co_return false;
            },
            [this](qint64) -> QCoro::Task<bool> {
                ++completed;
                co_return false;
            },
            [this](QString) -> QCoro::Task<bool> {
                ++activations;
                co_return activateAnswer;
            },
            [this](QString) -> QCoro::Task<bool> {
                co_await QCoro::sleepFor(5ms);
                ++handoffs;
                // An exception from handoff() leaves through the task and reaches whoever awaits
                // it. That is how the busy and failure rows are fed in.
                co_return handoff();
            },
            [this](QString) -> QCoro::Task<bool> {
                ++launches;
                co_return launchAnswer;
            },
        };
    }
    // Every call makes a new Step that counts into the same field. Callers can hand in separate
    // steps, and the total tells how many of them were run.
    DesktopLifecycleOrchestrator::Step destroy()
    {
        return [this]() -> QCoro::Task<void> {
            ++destroyed;
            co_return;
        };
    }
    DesktopLifecycleOrchestrator::Step cleanUp()
    {
        return [this]() -> QCoro::Task<void> {
            ++cleanedUp;
            co_return;
        };
    }
};

// A QCoro task starts running when it is created, so both are under way before this body begins;
// awaiting them in turn only collects the results. If the first throws, the second is not awaited
// here.
QCoro::Task<void> both(QCoro::Task<void> a, QCoro::Task<void> b)
{
    co_await std::move(a);
    co_await std::move(b);
}

} // namespace

class OrchestratorTest : public QObject {
    Q_OBJECT

private slots:
    // Generation 3 is asked for three times and generation 4 once, which should give two begins in
    // all.
    void prepareRunsOncePerGeneration()
    {
        Steps steps;
        DesktopLifecycleOrchestrator o(steps.callbacks());
        quonta::waitFor(both(o.prepare(3), o.prepare(3)));
        // Comes after the first two calls are done, so the generation has to be remembered and not
        // merely joined while it is running.
        quonta::waitFor(o.prepare(3));
        QCOMPARE(steps.begin, 1);
        QCOMPARE(steps.acknowledged, 1);
        // A different number is new work: begin goes from 1 to 2.
        quonta::waitFor(o.prepare(4));
        QCOMPARE(steps.begin, 2);
    }

    // Nobody prepares generation 4 here, so the single begin and acknowledge must come from commit
    // itself. Each of the two overlapping commits brings its own destroy and clean-up step, and
    // only one of each may run.
    void commitPreparesFirstAndRunsOnce()
    {
        Steps steps;
        DesktopLifecycleOrchestrator o(steps.callbacks());
        quonta::waitFor(both(o.commit(4, steps.destroy(), steps.cleanUp()), o.commit(4, steps.destroy(), steps.cleanUp())));
        QCOMPARE(steps.begin, 1);
        QCOMPARE(steps.acknowledged, 1);
        QCOMPARE(steps.cleanedUp, 1);
        QCOMPARE(steps.finish, 1);
        QCOMPARE(steps.completed, 1);
        QCOMPARE(steps.destroyed, 1);
    }

    void commitAndLocalShutdownShareTheFinishAndTheDestroy()
    {
        // Both orders are tried because whichever path comes first does the finish and the
        // destroy, and the later one has to find them done.
        for (const bool localFirst : {true, false}) {
            Steps steps;
            DesktopLifecycleOrchestrator o(steps.callbacks());
            if (localFirst) {
                quonta::waitFor(o.shutdownLocal(steps.destroy()));
                quonta::waitFor(o.commit(7, steps.destroy(), steps.cleanUp()));
            } else {
                quonta::waitFor(o.commit(7, steps.destroy(), steps.cleanUp()));
                quonta::waitFor(o.shutdownLocal(steps.destroy()));
            }
            QCOMPARE(steps.finish, 1);
            QCOMPARE(steps.destroyed, 1);
            // A second local shutdown is the first one.
            quonta::waitFor(o.shutdownLocal(steps.destroy(), steps.cleanUp()));
            // Three destroy steps were handed in during this pass and one has run.
            QCOMPARE(steps.destroyed, 1);
        }
    }

    // The result of finish is kept even when it is a failure. The commit gets the exception
    // although finish is not called again, and neither path goes on to its destroy step.
    void aFailedFinishIsPassedOnAndDestroysNothing()
    {
        Steps steps;
        steps.finishFails = true;
        DesktopLifecycleOrchestrator o(steps.callbacks());
        QVERIFY_THROWS_EXCEPTION(AppException, quonta::waitFor(o.shutdownLocal(steps.destroy())));
        QVERIFY_THROWS_EXCEPTION(AppException, quonta::waitFor(o.commit(1, steps.destroy(), steps.cleanUp())));
        // One run for two failed requests: the failure is shared, not retried.
        QCOMPARE(steps.finish, 1);
        QCOMPARE(steps.destroyed, 0);
    }

    void concurrentRestoresShareOneHandoff()
    {
        Steps steps;
        DesktopLifecycleOrchestrator o(steps.callbacks());
        std::optional<DesktopLibraryRestoreOutcome> first, second;
        // The lambda must have a name that lives until waitFor returns, because its captures are
        // read through the lambda object after each suspension.
        auto run = [&]() -> QCoro::Task<void> {
            // Both restores are started before either is awaited. The hand-off sleeps for 5 ms, so
            // the second request arrives while the first is still in it.
            auto a = o.restoreLibrary(QStringLiteral("lib"));
            auto b = o.restoreLibrary(QStringLiteral("lib"));
            first = co_await std::move(a);
            second = co_await std::move(b);
        };
        quonta::waitFor(run());
        QCOMPARE(steps.handoffs, 1);
        QVERIFY(first == DesktopLibraryRestoreOutcome::launched);
        // Compares two optionals. The line before proved that first holds a value, so an empty
        // second would fail here.
        QVERIFY(second == first);
        // Finished runs are not kept.
        quonta::waitFor(o.restoreLibrary(QStringLiteral("lib")));
        QCOMPARE(steps.handoffs, 2);
    }

    void restoreOutcomes_data()
    {
        QTest::addColumn<bool>("activates");
        QTest::addColumn<int>("handoff"); // 0 owner exists, 1 no owner, 2 busy, 3 other failure
        QTest::addColumn<bool>("launches");
        QTest::addColumn<int>("expected"); // an outcome, or -1 for a failure
        // Hand-off and launch would succeed too, so activated shows that a window which answers
        // settles the matter first.
        QTest::newRow("already shown") << true << 1 << true << int(DesktopLibraryRestoreOutcome::activated);
        // The launch would be accepted in this row, so unavailable can only come from the hand-off
        // finding an owner.
        QTest::newRow("owner told to come forward") << false << 0 << true << int(DesktopLibraryRestoreOutcome::unavailable);
        QTest::newRow("no owner, launched") << false << 1 << true << int(DesktopLibraryRestoreOutcome::launched);
        QTest::newRow("no owner, launch refused") << false << 1 << false << int(DesktopLibraryRestoreOutcome::unavailable);
        QTest::newRow("hand-off in progress") << false << 2 << true << int(DesktopLibraryRestoreOutcome::busy);
        // Differs from the busy row in its error only: busy is returned as an outcome, other
        // failures are thrown to the caller.
        QTest::newRow("hand-off failed") << false << 3 << true << -1;
    }

    void restoreOutcomes()
    {
        QFETCH(bool, activates);
        QFETCH(int, handoff);
        QFETCH(bool, launches);
        QFETCH(int, expected);
        Steps steps;
        steps.activateAnswer = activates;
        steps.launchAnswer = launches;
        // Turns the column into an answer: 1 gives true and leads on to the launch, 0 gives false,
        // 2 and 3 throw. The handoffBusy code is what marks 2 as an expected outcome.
        steps.handoff = [handoff]() -> bool {
            if (handoff == 2)
                throw EngineTextError(QStringLiteral("another hand-off of this library is under way"), EngineErrorCode::handoffBusy);
            if (handoff == 3)
                throw AppException(QStringLiteral("database is locked"));
            return handoff == 1;
        };
        DesktopLifecycleOrchestrator o(steps.callbacks());
        if (expected < 0) {
            QVERIFY_THROWS_EXCEPTION(AppException, quonta::waitFor(o.restoreLibrary(QStringLiteral("lib"))));
            return;
        }
        QCOMPARE(int(quonta::waitFor(o.restoreLibrary(QStringLiteral("lib")))), expected);
    }

    void coordinatorWaitsForTheNewOwner()
    {
        int calls = 0;
        // The probe answers true while the library still has no owner. Calls 1 and 3 say true,
        // call 2 throws, call 4 says false and ends the wait, hence the count of 4.
        const auto flaky = [&calls](QString id) -> QCoro::Task<bool> {
            // The id is passed with blanks around it and must arrive trimmed. A wrong id throws
            // before the count, so calls would stay at 0.
            if (id != QLatin1String("lib"))
                throw AppException(QStringLiteral("wrong id"));
            ++calls;
            if (calls == 2)
                throw AppException(QStringLiteral("database is locked")); // waited through
            co_return calls < 4;
        };
        QVERIFY(quonta::waitFor(DesktopLifecycleCoordinatorClient::waitForLibraryOwner(QStringLiteral(" lib "), 1ms, 10s, flaky)));
        QCOMPARE(calls, 4);

        calls = 0;
        const auto neverOwned = [&calls](QString) -> QCoro::Task<bool> {
            ++calls;
            co_return true;
        };
        // With no owner ever appearing the wait gives up after 20 ms and answers false instead of
        // throwing.
        QVERIFY(!quonta::waitFor(DesktopLifecycleCoordinatorClient::waitForLibraryOwner(QStringLiteral("lib"), 1ms, 20ms, neverOwned)));
        // How many polls fit into 20 ms depends on the machine, so only the first one is required.
        QVERIFY(calls >= 1);

        // A blank id asks nobody.
        calls = 0;
        QVERIFY(quonta::waitFor(DesktopLifecycleCoordinatorClient::restoreLibrary(QStringLiteral("   "), neverOwned))
                == DesktopCoordinatorRestoreOutcome::unavailable);
        QCOMPARE(calls, 0);
    }

    void childWindowsAreStartedWithTheirLibrary()
    {
        QList<QStringList> started;
        QMap<QString, QString> environment;
        bool absoluteProgram = true;
        const auto starter = [&](const QString &program, const QStringList &arguments, const QMap<QString, QString> &env) {
            // Accumulates over all starts, so a single relative program path makes the final check
            // fail.
            absoluteProgram = absoluteProgram && QFileInfo(program).isAbsolute();
            started.append(arguments);
            environment = env;
            return true;
        };
        QVERIFY(quonta::waitFor(DesktopChildProcessLauncher::launchLibrary(QStringLiteral(" é1 "), starter)));
        QVERIFY(quonta::waitFor(DesktopChildProcessLauncher::launchStartupWindow(starter)));
        // A blank id is refused before the starter is reached, which is why the list below holds
        // two starts and not three.
        QVERIFY(!quonta::waitFor(DesktopChildProcessLauncher::launchLibrary(QStringLiteral("  "), starter)));
        QCOMPARE(started.size(), 2);
        QVERIFY(absoluteProgram);
        // The id is trimmed, then written as the hex of its UTF-8 bytes: é is c3 a9 and 1 is 31,
        // giving c3a931. The argument stays plain ASCII whatever the id contains.
        QCOMPARE(started[0], (QStringList{QStringLiteral("--quonta-new-window"), QStringLiteral("--quonta-library-id-hex=c3a931")}));
        QCOMPARE(started[1], QStringList{QStringLiteral("--quonta-new-window")});
        // The map kept is that of the last start, the start-up window. The count is written even
        // when it is 0.
        QCOMPARE(environment.value(QStringLiteral("UI_ENGINE_SWITCHES")), QStringLiteral("0"));
        QCOMPARE(DesktopChildProcessLauncher::libraryIdFromArguments(started[0]), QStringLiteral("é1"));
        // Text that is not hex gives no id at all, as opposed to an empty one.
        QCOMPARE(DesktopChildProcessLauncher::libraryIdFromArguments({QStringLiteral("--quonta-library-id-hex=zz")}), std::nullopt);

        const auto refused = [](const QString &, const QStringList &, const QMap<QString, QString> &) { return false; };
        QVERIFY(!quonta::waitFor(DesktopChildProcessLauncher::launchStartupWindow(refused)));
    }

    // "Open Existing..." then "Open New Window" for a folder the known list does not hold:
    // the child is handed the folder with the id, once, and reads back exactly that folder.
    void aPickedLibraryIsHandedToItsWindowByFolder()
    {
        QList<QStringList> started;
        const auto starter = [&](const QString &, const QStringList &arguments, const QMap<QString, QString> &) {
            started.append(arguments);
            return true;
        };
        const QString folder = QStringLiteral("/home/ada/Bibliothèques/Été.quonta");
        // Stored under the trimmed id, so the launch for "lib-1" finds it although the blanks are
        // missing there.
        DesktopChildProcessLauncher::setLibraryPathHint(QStringLiteral(" lib-1 "), folder);
        QVERIFY(quonta::waitFor(DesktopChildProcessLauncher::launchLibrary(QStringLiteral("lib-1"), starter)));
        QVERIFY(quonta::waitFor(DesktopChildProcessLauncher::launchLibrary(QStringLiteral("lib-1"), starter)));
        QCOMPARE(started.size(), 2);
        QCOMPARE(DesktopChildProcessLauncher::libraryIdFromArguments(started[0]), QStringLiteral("lib-1"));
        QCOMPARE(DesktopChildProcessLauncher::libraryPathFromArguments(started[0]), folder);
        // The hint is for one start; a later window for the id finds it in the known list.
        QCOMPARE(DesktopChildProcessLauncher::libraryPathFromArguments(started[1]), std::nullopt);

        // Only absolute folders are taken from a command line.
        const auto hex = [](const QString &path) {
            return DesktopChildProcessLauncher::kLibraryPathHexPrefix + QString::fromLatin1(path.toUtf8().toHex());
        };
        QCOMPARE(DesktopChildProcessLauncher::libraryPathFromArguments({hex(QStringLiteral("relative/lib.quonta"))}), std::nullopt);
        // The path is cleaned on reading: "/a/.." cancels out and leaves "/b.quonta".
        QCOMPARE(DesktopChildProcessLauncher::libraryPathFromArguments({hex(QStringLiteral("/a/../b.quonta"))}), QStringLiteral("/b.quonta"));
        QCOMPARE(DesktopChildProcessLauncher::libraryPathFromArguments({DesktopChildProcessLauncher::kLibraryPathHexPrefix + "zz"}), std::nullopt);
    }

    // Switches 1, 2, 3 and 10 are taken in numeric order; by text, 10 would come before 2.
    // Dropping start-paused leaves three, numbered 1 to 3 without a gap, and the count is
    // rewritten from 4 to 3. The service port becomes 0. A number too large for an index is
    // dropped, while a name that does not end in a number is left alone like HOME.
    void childEnvironmentIsRenumbered()
    {
        const QMap<QString, QString> given{
            {QStringLiteral("HOME"), QStringLiteral("/home/me")},
            {QStringLiteral("UI_ENGINE_SWITCHES"), QStringLiteral("4")},
            {QStringLiteral("UI_ENGINE_SWITCH_1"), QStringLiteral("plain-a")},
            {QStringLiteral("UI_ENGINE_SWITCH_2"), QStringLiteral("start-paused")},
            {QStringLiteral("UI_ENGINE_SWITCH_3"), QStringLiteral("vm-service-port=5858")},
            {QStringLiteral("UI_ENGINE_SWITCH_10"), QStringLiteral("plain-b")},
            {QStringLiteral("UI_ENGINE_SWITCH_99999999999"), QStringLiteral("too-large")},
            {QStringLiteral("UI_ENGINE_SWITCH_x"), QStringLiteral("not-a-switch")},
        };
        const QMap<QString, QString> expected{
            {QStringLiteral("HOME"), QStringLiteral("/home/me")},
            {QStringLiteral("UI_ENGINE_SWITCHES"), QStringLiteral("3")},
            {QStringLiteral("UI_ENGINE_SWITCH_1"), QStringLiteral("plain-a")},
            {QStringLiteral("UI_ENGINE_SWITCH_2"), QStringLiteral("vm-service-port=0")},
            {QStringLiteral("UI_ENGINE_SWITCH_3"), QStringLiteral("plain-b")},
            {QStringLiteral("UI_ENGINE_SWITCH_x"), QStringLiteral("not-a-switch")},
        };
        QCOMPARE(DesktopChildProcessLauncher::sanitizedChildEnvironment(given), expected);
    }
};

// The guiless main still creates a QCoreApplication, whose event loop the sleeps and waits above
// need.
QTEST_GUILESS_MAIN(OrchestratorTest)
#include "orchestrator_test.moc"
