// One export's controller over scripted engine calls: each call waits until the test answers it,
// and the poll's clock fires only when the test says so.
#include "application/export_activity.h"
#include "application/export_controller.h"
#include "application/export_destination.h"
#include "core/utils/preferences_store.h"
#include "localization/app_localizations.h"
#include "scripted_export.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <deque>
#include <qcorosignal.h>

using namespace ExportConversion;

using namespace ExportConversion::Scripted;

// Runs a controller through prepare, review, start, polling, cancel and save retries, with the
// engine and the clock both played by the case. A step usually makes one repository call, which
// the case finds as last(), answers with reply or fail, and then waits out with QTRY_VERIFY until
// busy() drops. That order matters: last() moves on with every new call, so a call to be answered
// later must be kept by pointer first. The later cases hand ready-made controllers to an
// ExportActivity and count the notices it gives. init builds a new repository, clock and
// controller for each case.
class ExportControllerTest : public QObject {
    Q_OBJECT

    ScriptedRepository *m_repository = nullptr;
    // Borrowed: the controller owns the clock, so this pointer is good only while m_controller
    // lives.
    ManualClock *m_clock = nullptr;
    // Declared before m_controller, so it is destroyed after the controller that was given a
    // reference to it.
    std::unique_ptr<ScriptedRepository> m_ownedRepository;
    std::unique_ptr<ExportController> m_controller;

    // A controller whose job runs: prepared, started, answered with a running job.
    void startRunning(QList<ExportEntry> planItems = {entry("pending", "a")})
    {
        m_controller->prepare({QStringLiteral("a")}, QStringLiteral("/out"), {});
        // QVERIFY returns only from this helper, so a check that fails here is recorded but does
        // not stop the calling case.
        QVERIFY(m_controller->busy() && m_controller->preparing());
        m_repository->last().reply(plan(planItems));
        QTRY_VERIFY(!m_controller->busy());
        // Accepts exclusions up front, whatever planItems holds. A plan of pending items alone
        // starts without this, as adoptable does.
        m_controller->review(true);
        m_controller->start();
        // The second busy spell belongs to start; preparing() is what tells it from the first.
        QVERIFY(m_controller->busy() && !m_controller->preparing());
        m_repository->last().reply(job({entry("processing", "a")}));
        QTRY_VERIFY(!m_controller->busy());
        // A running job always leaves the helper with the next read waiting on the clock, which is
        // what lets cases begin with fire().
        QVERIFY(m_clock->armed);
        QCOMPARE(m_clock->armedFor, ExportController::kPollMs);
    }

private slots:
    void init()
    {
        m_ownedRepository = std::make_unique<ScriptedRepository>();
        m_repository = m_ownedRepository.get();
        auto clock = std::make_unique<ManualClock>();
        // Taken before the move below, after which the local unique_ptr is empty.
        m_clock = clock.get();
        m_controller = std::make_unique<ExportController>(*m_repository, std::move(clock));
    }

    void cleanup()
    {
        // Calls a case left waiting end, so no step outlives its controller.
        for (const auto &c : m_repository->calls)
            if (!c->answered)
                c->fail(QStringLiteral("test over"));
        // The controller goes before the repository it refers to. m_clock dangles from here until
        // the next init.
        m_controller.reset();
        m_ownedRepository.reset();
    }

    void aPollOvertakenByCancelIsDropped()
    {
        startRunning();
        QVERIFY(m_clock->fire());
        QCOMPARE(m_repository->last().what, QStringLiteral("read job"));
        // Kept because cancel is about to make a newer call and last() will then name that one.
        PendingCall *poll = &m_repository->last();
        m_controller->cancel();
        // Cancelling takes the pending timer away at once, before the engine has answered.
        QVERIFY(!m_clock->armed);
        QCOMPARE(m_repository->last().what, QStringLiteral("cancel job"));
        // The flags after the items are finished and cancelRequested: the engine has noted the
        // cancel but the job still runs.
        m_repository->last().reply(job({entry("processing", "a")}, false, true));
        QTRY_VERIFY(!m_controller->busy());
        // Created only after the cancel's answer has settled, so it counts nothing but what the
        // late poll causes.
        QSignalSpy changes(m_controller.get(), &ExportController::changed);
        // The older poll answers last: nothing changes and nobody hears of it.
        poll->reply(job({entry("processing", "a")}));
        // Gives a wrongly accepted answer the chance to show itself before the checks.
        QCoreApplication::processEvents();
        QVERIFY(changes.isEmpty());
        // The late poll's job was built without the cancel flag, so applying it would have cleared
        // this.
        QVERIFY(m_controller->snapshot()->cancelRequested);
        // Polling goes on until the engine says the job is over.
        QVERIFY(m_clock->fire());
        m_repository->last().reply(job({entry("cancelled", "a")}, true, true));
        QTRY_VERIFY(m_controller->finished());
        QVERIFY(!m_clock->armed);
    }

    void aFailedReadStopsPollingUntilRetried()
    {
        startRunning();
        QVERIFY(m_clock->fire());
        // The failure's text is expected back from error() unchanged.
        m_repository->last().fail(QStringLiteral("engine gone"));
        QTRY_COMPARE(m_controller->error(), QStringLiteral("engine gone"));
        QVERIFY(!m_clock->armed);
        // The snapshot stays.
        QVERIFY(m_controller->isJob());
        // Reads at once, without the clock, which the failure left disarmed.
        m_controller->retryRead();
        QCOMPARE(m_repository->last().what, QStringLiteral("read job"));
        m_repository->last().reply(job({entry("processing", "a")}));
        QTRY_VERIFY(m_controller->error().isEmpty() && m_clock->armed);
    }

    void eachRetryAsksForOneSave()
    {
        startRunning();
        QVERIFY(m_clock->fire());
        // Three save states in one finished job: a is saved and needs nothing, b is a duplicate
        // and c has failed, so two saves remain to retry.
        m_repository->last().reply(job({entry("succeeded", "a", "saved"), entry("succeeded", "b", "duplicate"),
                                         entry("succeeded", "c", "failed")}, true));
        QTRY_VERIFY(m_controller->finished());
        const int before = int(m_repository->calls.size());
        m_controller->retrySaves();
        QCOMPARE(int(m_repository->calls.size()), before + 1);
        // The first entry still open is taken, and a duplicate's retry is marked as such in the
        // request; c's below carries no mark.
        QCOMPARE(m_repository->last().what, QStringLiteral("retry job b duplicate"));
        // Busy: a second press asks nothing more.
        m_controller->retrySaves();
        QCOMPARE(int(m_repository->calls.size()), before + 1);
        // With b now saved, the next press passes over a and b and reaches c.
        m_repository->last().reply(job({entry("succeeded", "a", "saved"), entry("succeeded", "b", "saved"),
                                         entry("succeeded", "c", "failed")}, true));
        QTRY_VERIFY(!m_controller->busy());
        m_controller->retrySaves();
        QCOMPARE(m_repository->last().what, QStringLiteral("retry job c"));
    }

    void aPlanWithExclusionsWaitsForReviewAndOneWithoutItemsNeverStarts()
    {
        m_controller->prepare({QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("/out"), {});
        m_repository->last().reply(plan({entry("pending", "a"), entry("unavailable", "b")}));
        QTRY_VERIFY(!m_controller->busy());
        m_controller->start();
        // Still just the prepare call: start does nothing while an exclusion has not been
        // reviewed.
        QCOMPARE(m_repository->calls.size(), size_t(1));
        m_controller->review(true);
        m_controller->start();
        // The consent travels with the request as "allow".
        QCOMPARE(m_repository->last().what, QStringLiteral("start plan allow"));
        m_repository->last().reply(job({entry("processing", "a"), entry("unavailable", "b")}));
        QTRY_VERIFY(m_controller->isJob());

        // Starts over inside the same case, so the call count below begins at zero again. Qt
        // Test's own cleanup then works on this second set.
        cleanup();
        init();
        m_controller->prepare({QStringLiteral("b")}, QStringLiteral("/out"), {});
        m_repository->last().reply(plan({entry("unavailable", "b")}));
        QTRY_VERIFY(!m_controller->busy());
        m_controller->review(true);
        m_controller->start();
        // Consent is not enough: with no pending item left in the plan, start sends nothing.
        QCOMPARE(m_repository->calls.size(), size_t(1));
    }

    void disposingDropsWhatIsInFlight()
    {
        startRunning();
        QVERIFY(m_clock->fire());
        PendingCall *poll = &m_repository->last();
        QSignalSpy changes(m_controller.get(), &ExportController::changed);
        m_controller->dispose();
        QVERIFY(!m_clock->armed);
        // A finished job on purpose: had it been taken in, finished() would turn true.
        poll->reply(job({entry("succeeded", "a")}, true));
        QCoreApplication::processEvents();
        QVERIFY(changes.isEmpty());
        QVERIFY(!m_controller->finished());
    }

    // A controller the activity can adopt, already holding `snapshot`.
    ExportController *adoptable(ExportSnapshot snapshot, ManualClock **clockOut = nullptr)
    {
        // Although it stands among the slots, this helper is not run as a case, because Qt Test
        // invokes only slots without parameters.
        auto clock = std::make_unique<ManualClock>();
        if (clockOut)
            *clockOut = clock.get();
        // Returned as a bare pointer for adopt; nothing in this helper deletes it.
        auto *c = new ExportController(*m_repository, std::move(clock));
        c->prepare({QStringLiteral("a")}, QStringLiteral("/out"), {});
        m_repository->last().reply(plan({entry("pending", "a")}));
        // The QTRY macros return without a value, so they cannot be used in a function that
        // returns a pointer.
        QTest::qWaitFor([c] { return !c->busy(); }, 5000);
        c->start();
        m_repository->last().reply(std::move(snapshot));
        QTest::qWaitFor([c] { return !c->busy(); }, 5000);
        return c;
    }

    void theDestinationIsTheLastFolderWhileItExists()
    {
        QTemporaryDir dir;
        const QString downloads = dir.filePath(QStringLiteral("Downloads"));
        const QString chosen = dir.filePath(QStringLiteral("chosen"));
        PreferencesStore preferences(dir.filePath(QStringLiteral("prefs.json")));
        // Nothing is remembered and Downloads has not been created yet, so there is no destination
        // at all.
        QVERIFY(!ExportDestination::load(&preferences, downloads));
        QVERIFY(QDir().mkpath(downloads) && QDir().mkpath(chosen));
        QCOMPARE(ExportDestination::load(&preferences, downloads).value_or(QString()), downloads);
        ExportDestination::remember(&preferences, chosen);
        QCOMPARE(ExportDestination::load(&preferences, downloads).value_or(QString()), chosen);
        QVERIFY(QDir(chosen).removeRecursively());
        // The remembered folder is gone, so the choice falls back to Downloads.
        QCOMPARE(ExportDestination::load(&preferences, downloads).value_or(QString()), downloads);
        // A store that cannot be written loses the choice and nothing else.
        PreferencesStore broken(dir.path());
        // This store's path is a directory, so it cannot be written as a file; the case only needs
        // the call to return.
        ExportDestination::remember(&broken, downloads);
    }

    void theActivityKeepsOnlyWhatNeedsAttention()
    {
        AppLocalizationsEn en;
        ExportActivity activity;
        QStringList notices;
        auto notice = [&](const ExportSnapshot &s) { notices << finishNotice(en, s); };

        // Finished cleanly: told once, then gone.
        ExportSnapshot clean = job({entry("succeeded", "a"), entry("cancelled", "b")}, true, true);
        clean.items[0].outputPath = QStringLiteral("/out/sub/a.jpg");
        // The directory comes from the item's own output path, subfolder included, not from the
        // folder given to prepare.
        QCOMPARE(exportedDirectory(clean).value_or(QString()), QStringLiteral("/out/sub"));
        activity.adopt(adoptable(clean), notice);
        // Adopting a job that is already over gives its notice before adopt returns, hence no
        // wait. The cancelled item counts as completed, so 2 / 2, but only one was exported.
        QCOMPARE(notices, QStringList{QStringLiteral("Cancelled · 2 / 2 completed · 1 exported · 0 failed")});
        QVERIFY(!activity.isVisible());

        // A failed save stays; its retry tells the end again.
        activity.adopt(adoptable(job({entry("succeeded", "a", "failed")}, true)), notice);
        QCOMPARE(notices.size(), 2);
        QVERIFY(activity.isVisible());
        activity.retry();
        QCOMPARE(m_repository->last().what, QStringLiteral("retry job a"));
        m_repository->last().reply(job({entry("succeeded", "a", "saved")}, true));
        QTRY_VERIFY(!activity.isVisible());
        QCOMPARE(notices.size(), 3);
        QCOMPARE(notices.last(), QStringLiteral("1 / 1 completed · 1 exported · 0 failed"));

        // A failed item stays until dismissed.
        activity.adopt(adoptable(job({entry("failed", "a")}, true)), notice);
        QVERIFY(activity.isVisible());
        // The same button dismisses a finished job and, further down, cancels a running one.
        activity.cancelOrDismiss();
        QVERIFY(!activity.isVisible());

        // A running one is cancelled by the strip's button, and dropped, untold, by another library.
        activity.libraryPathChanged(QStringLiteral("/libraries/one"));
        ManualClock *clock = nullptr;
        activity.adopt(adoptable(job({entry("processing", "a")}), &clock), notice);
        QVERIFY(activity.controller() && !activity.controller()->finished());
        activity.cancelOrDismiss();
        QCOMPARE(m_repository->last().what, QStringLiteral("cancel job"));
        m_repository->last().reply(job({entry("processing", "a")}, false, true));
        QTRY_VERIFY(!activity.controller()->busy());
        // The same path as before is no switch, so the export stays.
        activity.libraryPathChanged(QStringLiteral("/libraries/one"));
        QVERIFY(activity.isVisible());
        activity.libraryPathChanged(QStringLiteral("/libraries/two"));
        QVERIFY(!activity.isVisible());
        // Clean job, failed save, its retry and failed item make four; the dropped job added none.
        QCOMPARE(notices.size(), 4);
        AppLocalizationsFr fr;
        QCOMPARE(finishNotice(fr, job({entry("failed", "a")}, true)), QStringLiteral("1 / 1 terminés · 0 exportés · 1 en échec"));
    }
};

// The cases need an event loop for their waits but no GUI. The moc include below is required
// because the Q_OBJECT class is defined in a .cpp.
QTEST_GUILESS_MAIN(ExportControllerTest)
#include "export_controller_test.moc"
