// The window roles on a real (offscreen) window: set-up, geometry kept per library and brought
// back onto a display, the close decision, the runner's shutdown requests and the messages of
// other window processes.
#include "core/services/window_service.h"
#include "core/app_settings/settings_repository.h"
#include "bridge/wait_for.h"

#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

namespace {

class FakeRunner : public DesktopLifecycleChannel {
public:
    QStringList calls;
    // Has to be set before start-up to matter, because that is when the service reports itself
    // ready.
    bool answersReady = true;

    // The call is recorded before the throw, so a refused report counts as well. As this is a
    // coroutine, the exception is kept in the task and rises where the task is awaited, not at the
    // call.
    QCoro::Task<void> reportReady() override
    {
        calls.append(QStringLiteral("reportReady"));
        if (!answersReady)
            throw LifecycleChannelError("no runner");
        co_return;
    }
    // Answers that the broadcast went through; the reason is not recorded, so tests read it from
    // the authority instead.
    QCoro::Task<bool> broadcastGlobalQuit(DesktopShutdownReason) override
    {
        calls.append(QStringLiteral("broadcastGlobalQuit"));
        co_return true;
    }
    QCoro::Task<void> completeProcessTermination() override
    {
        calls.append(QStringLiteral("completeProcessTermination"));
        co_return;
    }
    int count(const QString &method) const { return int(calls.count(method)); }
};

// Completes each request without suspending. The key and value are taken by copy, which keeps them
// alive in the coroutine's frame whatever the caller does with its own strings.
class MemorySettings : public WindowSettingsStore {
public:
    QHash<QString, QString> values;
    QCoro::Task<std::optional<QString>> getSetting(QString key) override
    {
        // A missing key gives nullopt, which stays distinct from a key stored with an empty text.
        co_return values.contains(key) ? std::optional<QString>(values.value(key)) : std::nullopt;
    }
    QCoro::Task<void> setSetting(QString key, QString value) override
    {
        values.insert(key, value);
        co_return;
    }
};

// The expected positions in this file follow from this size. The default window of 1400 by 900,
// centred, stands at ((1920 - 1400) / 2, (1080 - 900) / 2), which is (260, 90).
const QRect kScreen(0, 0, 1920, 1080);

// The order of the members matters. dir comes before preferences, whose file lies inside it, and
// service comes after the authority, runner, settings and window it uses, so it is destroyed
// before them.
struct Fixture {
    QTemporaryDir dir;
    std::shared_ptr<PreferencesStore> preferences = std::make_shared<PreferencesStore>(dir.filePath(QStringLiteral("prefs.json")));
    DesktopLifecycleAuthority authority;
    FakeRunner runner;
    std::shared_ptr<MemorySettings> settings = std::make_shared<MemorySettings>();
    QWindow window;
    // These three are read through callbacks at the moment the service asks, so a test can change
    // them after the service exists, as savesNothingWithoutALibrary does with library.
    bool otherProcess = false;
    bool tray = false;
    bool library = true;
    // How often the service began the runtime shutdown, finished it, and fell back to destroying
    // the window. Tests compare them to show that a teardown ran once or not at all.
    int begin = 0;
    int finish = 0;
    int fallbacks = 0;
    std::unique_ptr<WindowService> service;
    QList<QMap<QString, QString>> startedEnvironments;

    // The opener's position is part of the dependencies and so has to be known before the service
    // is built; it cannot be set on the fixture afterwards.
    explicit Fixture(std::optional<QPoint> opener = std::nullopt)
    {
        WindowService::Dependencies deps;
        deps.authority = &authority;
        deps.channel = &runner;
        deps.settings = settings;
        deps.preferences = preferences;
        // The callbacks capture this, so the fixture must stay where it was constructed for as
        // long as the service lives.
        deps.hasOtherApplicationProcess = [this] { return otherProcess; };
        deps.availableScreens = [] { return QList<QRect>{kScreen}; };
        deps.beginRuntimeShutdown = [this] { ++begin; };
        // The return type is spelled out because a coroutine's cannot be deduced from its body.
        deps.finishRuntimeShutdown = [this]() -> QCoro::Task<void> {
            ++finish;
            co_return;
        };
        deps.handoffLibraryOwner = [](QString) -> QCoro::Task<bool> { co_return true; };
        deps.destroyWindowFallback = [this] { ++fallbacks; };
        deps.trayAvailable = [this] { return tray; };
        deps.hasLibrary = [this] { return library; };
        deps.openerPosition = opener;
        // No process is started: the environment is kept for the test to read, and true tells the
        // service that the launch succeeded.
        deps.startProcess = [this](const QString &, const QStringList &, const QMap<QString, QString> &environment) {
            startedEnvironments.append(environment);
            return true;
        };
        service = std::make_unique<WindowService>(deps);
        service->setWindow(&window);
    }

    void setPolicy(DesktopClosePolicy policy)
    {
        // Goes through the preferences store in its stored form, so the service finds the policy
        // the way it would find a user's saved choice.
        preferences->setString(QString::fromLatin1(PreferenceKeys::closePolicy), storageValue(policy));
    }

    // Start-up as a process runs it: set up hidden, shown after the first frame, then the
    // library's geometry.
    void startUp(bool startHidden = false)
    {
        // The order is part of what is tested. The first initialize runs before a library is
        // available to read from, the second with true brings in the stored geometry, and the
        // window is marked ready last, so it does not appear in one place and then jump to
        // another.
        quonta::waitFor(service->initialize(false, startHidden));
        quonta::waitFor(service->presenter().presentAfterFirstFrame());
        quonta::waitFor(service->initialize(true));
        quonta::waitFor(service->presenter().markPrimaryWindowReady());
    }
};

} // namespace

class WindowServiceTest : public QObject {
    Q_OBJECT

private slots:
    // Covers the first set-up step alone: nothing is marked ready, so the window must still be
    // hidden, yet already have its options, size and place.
    void setUpHiddenWithTheWindowOptions()
    {
        Fixture f;
        quonta::waitFor(f.service->initialize(false));
        QVERIFY(!f.window.isVisible());
        QVERIFY(f.window.flags() & Qt::FramelessWindowHint);
        QCOMPARE(f.window.minimumSize(), QSize(800, 600));
        QCOMPARE(f.window.size(), QSize(1400, 900));
        QCOMPARE(f.window.position(), QPoint(260, 90));
        // The window is registered with the authority before it is ever shown, as invisible and
        // with an activation order of 0.
        const auto registered = f.authority.primaryWindow();
        QVERIFY(registered && !registered->visible && registered->activationOrder == 0);
        // The service has handed itself to the runner as the receiver of its requests. The cast
        // matters for the comparison, since a pointer to a base class can differ from the pointer
        // to the whole object.
        QCOMPARE(f.runner.requests(), static_cast<DesktopLifecycleRequests *>(f.service.get()));
    }

    void restoresStoredGeometryOntoTheDisplay_data()
    {
        QTest::addColumn<QStringList>("stored"); // width, height, x, y, maximized; "-" for missing
        QTest::addColumn<QRect>("expected");
        QTest::addColumn<bool>("maximized");
        // With no stored values the default size is centred on the screen.
        QTest::newRow("nothing stored") << QStringList{"-", "-", "-", "-", "-"} << QRect(260, 90, 1400, 900) << false;
        QTest::newRow("as stored") << QStringList{"1000.0", "700.0", "100.0", "50.0", "false"} << QRect(100, 50, 1000, 700) << false;
        // A width of 700 is below the minimum of 800 and "abc" is no number, so both fall back to
        // the default 1400 by 900, centred at (260, 90).
        QTest::newRow("too narrow, not a number") << QStringList{"700", "abc", "-", "-", "-"} << QRect(260, 90, 1400, 900) << false;
        // A position needs both coordinates. The stored size is kept and centred: (1920 - 1000) /
        // 2 = 460 and (1080 - 700) / 2 = 190.
        QTest::newRow("x without y is centred") << QStringList{"1000", "700", "100", "-", "-"} << QRect(460, 190, 1000, 700) << false;
        // Qt's own number parsing accepts "nan" as a double, so a successful parse does not prove
        // a usable coordinate. The valid y of 5 is dropped along with it.
        QTest::newRow("not-a-number x is centred") << QStringList{"1000", "700", "nan", "5", "-"} << QRect(460, 190, 1000, 700) << false;
        // A display that is gone: the window would open where nobody can reach it.
        QTest::newRow("off every display") << QStringList{"1000", "700", "5000", "3000", "-"} << QRect(460, 190, 1000, 700) << false;
        // Pulled back just far enough to fit: the largest x for a width of 1000 is 1920 - 1000 =
        // 920. The y of 100 already fits and stays.
        QTest::newRow("partly off the right") << QStringList{"1000", "700", "1500", "100", "-"} << QRect(920, 100, 1000, 700) << false;
        QTest::newRow("above the top") << QStringList{"1000", "700", "40", "-300", "-"} << QRect(40, 0, 1000, 700) << false;
        // The normal rectangle is restored together with the flag, so leaving the maximized state
        // has a size and place to return to.
        QTest::newRow("maximized") << QStringList{"1000", "700", "100", "50", "true"} << QRect(100, 50, 1000, 700) << true;
        // Kept on a larger display: shrunk so the title bar and controls stay on this one.
        QTest::newRow("larger than the display") << QStringList{"2560", "1440", "100", "50", "-"} << QRect(0, 0, 1920, 1080) << false;
        // Shrunk to the whole screen, the window has (0, 0) as its one possible place, with or
        // without a stored position.
        QTest::newRow("larger, no position") << QStringList{"2560", "1440", "-", "-", "-"} << QRect(0, 0, 1920, 1080) << false;
        // Each axis is treated by itself: the height shrinks from 1440 to 1080, which forces y to
        // 0, while the width of 1000 stays and x is pulled from 1500 to 920.
        QTest::newRow("taller than the display") << QStringList{"1000", "1440", "1500", "200", "-"} << QRect(920, 0, 1000, 1080) << false;
    }

    void restoresStoredGeometryOntoTheDisplay()
    {
        QFETCH(QStringList, stored);
        QFETCH(QRect, expected);
        QFETCH(bool, maximized);
        Fixture f;
        // The keys stand in the same order as the entries of "stored", and the loop pairs them by
        // index. An entry of "-" is not inserted at all, so the service sees a missing key rather
        // than an odd value.
        const char *keys[] = {WindowSettingKeys::width, WindowSettingKeys::height, WindowSettingKeys::x, WindowSettingKeys::y,
                              WindowSettingKeys::maximized};
        for (int i = 0; i < 5; ++i)
            if (stored[i] != QLatin1String("-"))
                f.settings->values.insert(QString::fromLatin1(keys[i]), stored[i]);
        // Goes through both set-up passes without showing the window, so the rectangle below is
        // the one chosen before anything appears.
        quonta::waitFor(f.service->initialize(false));
        quonta::waitFor(f.service->initialize(true));
        QCOMPARE(QRect(f.window.position(), f.window.size()), expected);
        // While the window is hidden, the maximized flag is checked on the geometry role and the
        // window still has its normal rectangle. The window's own state is checked after it is
        // shown.
        QCOMPARE(f.service->geometry().applied().maximized, maximized);
        QVERIFY(!f.window.isVisible());
        quonta::waitFor(f.service->presenter().markPrimaryWindowReady());
        QVERIFY(f.window.isVisible());
        QCOMPARE(bool(f.window.windowStates() & Qt::WindowMaximized), maximized);
    }

    void placementAcrossDisplays_data()
    {
        QTest::addColumn<QPoint>("stored");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("on the first") << QPoint(100, 100) << QPoint(100, 100);
        // The second display ends at x = 1920 + 1280 = 3200. A window 1000 wide at 2500 would run
        // to 3500, so it moves left to 2200 and stays on that display.
        QTest::newRow("mostly on the second") << QPoint(2500, 100) << QPoint(2200, 100);
        // The second display is 1024 high, not 1080, so the lowest y for a height of 700 is 1024 -
        // 700 = 324. Clamping to the first display's height would give 380.
        QTest::newRow("under the second") << QPoint(2000, 900) << QPoint(2000, 324);
        // The window would span x from -3000 to -2000 and touch neither display, so it is centred
        // on the fallback, the first one.
        QTest::newRow("nowhere: centred on the fallback") << QPoint(-3000, 100) << QPoint(460, 190);
    }

    // Calls the placement function directly, since Fixture offers the service a single screen.
    void placementAcrossDisplays()
    {
        QFETCH(QPoint, stored);
        QFETCH(QPoint, expected);
        const QList<QRect> screens{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
        StoredWindowGeometry geometry;
        geometry.width = 1000;
        geometry.height = 700;
        geometry.x = stored.x();
        geometry.y = stored.y();
        const QRect placed = restoredWindowRect(geometry, screens, screens.first(), std::nullopt);
        QCOMPARE(placed.topLeft(), expected);
        QCOMPARE(placed.size(), QSize(1000, 700));
    }

    // A new window whose geometry would put it exactly over the window that opened it moves
    // aside, down and right, or up and left where the display has no room.
    void newWindowOpensBesideItsOpener_data()
    {
        QTest::addColumn<QStringList>("stored"); // width, height, x, y; "-" for missing
        QTest::addColumn<QPoint>("opener");
        QTest::addColumn<QPoint>("expected");
        // The shift is 32 pixels on each axis: (260, 90) becomes (292, 122).
        QTest::newRow("both centred") << QStringList{"-", "-", "-", "-"} << QPoint(260, 90) << QPoint(292, 122);
        QTest::newRow("stored on the opener") << QStringList{"1000", "700", "100", "50"} << QPoint(100, 50) << QPoint(132, 82);
        // Sharing one coordinate is not enough: y is 50 for both, but x differs, so the stored
        // position is kept.
        QTest::newRow("stored elsewhere") << QStringList{"1000", "700", "100", "50"} << QPoint(300, 50) << QPoint(100, 50);
        // At (920, 380) a window of 1000 by 700 already touches the right and bottom edges. Moving
        // by +32 would leave the screen, so it goes to (888, 348) instead.
        QTest::newRow("in the bottom-right corner") << QStringList{"1000", "700", "920", "380"} << QPoint(920, 380) << QPoint(888, 348);
    }

    void newWindowOpensBesideItsOpener()
    {
        QFETCH(QStringList, stored);
        QFETCH(QPoint, opener);
        QFETCH(QPoint, expected);
        Fixture f(opener);
        const char *keys[] = {WindowSettingKeys::width, WindowSettingKeys::height, WindowSettingKeys::x, WindowSettingKeys::y};
        for (int i = 0; i < 4; ++i)
            if (stored[i] != QLatin1String("-"))
                f.settings->values.insert(QString::fromLatin1(keys[i]), stored[i]);
        // The full start-up is needed here, because the second half of the test depends on the
        // window having been shown.
        f.startUp();
        QCOMPARE(f.window.position(), expected);

        // This window, once shown, tells the windows it opens where it stands.
        quonta::waitFor(f.service->activation().openNewWindow(std::nullopt));
        QCOMPARE(f.startedEnvironments.size(), 1);
        // The position handed on is the one after the shift, not the opener's. A window opened
        // from this one therefore compares itself with where this one really stands.
        QCOMPARE(readOpenerPosition(f.startedEnvironments[0].value(QString::fromLatin1(kOpenerPositionVariable))), expected);
    }

    void savesGeometryAfterChangesSettle()
    {
        Fixture f;
        f.startUp();
        // Clears whatever start-up may have written, so the values below can come just from the
        // changes that follow.
        f.settings->values.clear();
        f.window.resize(1200, 800);
        f.window.setPosition(30, 40);
        // The save comes some time after the last change, hence the polling check. Numbers are
        // stored as text with a decimal, the form the restore test reads. The plain checks after
        // it count on the other values being written in the same go.
        QTRY_COMPARE(f.settings->values.value(QStringLiteral("window_width")), QStringLiteral("1200.0"));
        QCOMPARE(f.settings->values.value(QStringLiteral("window_height")), QStringLiteral("800.0"));
        QCOMPARE(f.settings->values.value(QStringLiteral("window_x")), QStringLiteral("30.0"));
        QCOMPARE(f.settings->values.value(QStringLiteral("window_y")), QStringLiteral("40.0"));
        QCOMPARE(f.settings->values.value(QStringLiteral("window_maximized")), QStringLiteral("false"));

        // Maximised, only the flag is written; the normal size stays for later.
        f.window.showMaximized();
        // Waiting for the flag shows that a save has happened since maximizing; without that, the
        // unchanged width on the next line would prove nothing.
        QTRY_COMPARE(f.settings->values.value(QStringLiteral("window_maximized")), QStringLiteral("true"));
        QCOMPARE(f.settings->values.value(QStringLiteral("window_width")), QStringLiteral("1200.0"));

        // Closed: the window manager drops the state of a window it no longer shows, and the
        // state kept is still the one the window was shown in.
        f.window.hide();
        f.window.setWindowStates(Qt::WindowNoState);
        // Delivers the events of hiding and of the state change before the save is flushed, so the
        // service has seen the dropped state by the time it writes.
        QCoreApplication::processEvents();
        quonta::waitFor(f.service->geometry().flushPendingSave());
        QCOMPARE(f.settings->values.value(QStringLiteral("window_maximized")), QStringLiteral("true"));
    }

    // Before a library exists (onboarding) moving the window writes nothing and warns of
    // nothing; once one is open the geometry is kept again.
    void savesNothingWithoutALibrary()
    {
        Fixture f;
        f.library = false;
        f.startUp();
        f.settings->values.clear();
        f.window.setPosition(30, 40);
        // Waits until the move has led to a pending save. Flushing earlier would find nothing to
        // write, and the empty store would then say nothing about the missing library.
        QTRY_VERIFY(f.service->geometry().hasPendingSave());
        quonta::waitFor(f.service->geometry().flushPendingSave());
        QVERIFY(f.settings->values.isEmpty());
        // Changes the answer of the hasLibrary callback. The service has to ask again at the next
        // save rather than remember the first answer.
        f.library = true;
        f.window.setPosition(50, 60);
        QTRY_COMPARE(f.settings->values.value(QStringLiteral("window_x")), QStringLiteral("50.0"));
    }

    void closeDecision_data()
    {
        QTest::addColumn<bool>("otherProcess");
        QTest::addColumn<int>("policy");
        QTest::addColumn<bool>("runnerReady");
        QTest::addColumn<bool>("tray");
        QTest::addColumn<bool>("ends");
        const int keep = int(DesktopClosePolicy::keepRunningInBackground), quit = int(DesktopClosePolicy::quitWhenFinalWindowCloses);
        // Another process is still there, so this one ends even though the policy is to keep
        // running and the runner is ready.
        QTest::newRow("another window runs") << true << keep << true << false << true;
        // The one row in which the process stays: no other process, the policy to keep running, a
        // tray, and a runner that answered.
        QTest::newRow("keep running, tray, runner ready") << false << keep << true << true << false;
        // Nothing could bring a hidden process back: it would hold its library unseen.
        QTest::newRow("keep running, no tray") << false << keep << true << false << true;
        // A tray by itself does not suffice: the runner refused the ready report, so the process
        // ends.
        QTest::newRow("keep running, tray, no runner") << false << keep << false << true << true;
        QTest::newRow("quit on final close") << false << quit << true << false << true;
        // The policy comes first: with quit chosen, a working tray and runner do not keep the
        // process.
        QTest::newRow("quit on final close, tray") << false << quit << true << true << true;
    }

    void closeDecision()
    {
        QFETCH(bool, otherProcess);
        QFETCH(int, policy);
        QFETCH(bool, runnerReady);
        QFETCH(bool, tray);
        QFETCH(bool, ends);
        Fixture f;
        f.otherProcess = otherProcess;
        f.tray = tray;
        f.runner.answersReady = runnerReady;
        // The policy and the runner's answer are both in place before start-up, as they would be
        // for a real process.
        f.setPolicy(DesktopClosePolicy(policy));
        f.startUp();
        QVERIFY(f.window.isVisible());

        // Twice in a row: decided once.
        f.window.close();
        // Arrives while the first close may still be in progress; the counts below must not show a
        // second teardown.
        f.window.close();
        if (ends) {
            // The decision completes on the event loop after close() returns, so this waits for
            // the termination report before the other results are read.
            QTRY_COMPARE(f.runner.count(QStringLiteral("completeProcessTermination")), 1);
            QCOMPARE(f.finish, 1);
            QVERIFY(!f.authority.primaryWindow().has_value());
        } else {
            QTRY_VERIFY(!f.window.isVisible());
            // The hidden process must not remain in a closing state, or later closes would be
            // taken for repeats of this one.
            QVERIFY(!f.service->shutdown().isClosing());
            QVERIFY(f.authority.state() == DesktopProcessLifecycleState::background);
            QCOMPARE(f.runner.count(QStringLiteral("completeProcessTermination")), 0);
            QCOMPARE(f.finish, 0);
            // Activation brings it back.
            QVERIFY(quonta::waitFor(f.service->activation().requestActivation({std::nullopt, false})));
            QVERIFY(f.window.isVisible());
        }
        // Leaves out the row with another process and the one without a runner; for the remaining
        // rows that end, the recorded reason must be the final window's close.
        if (ends && !otherProcess && runnerReady)
            QVERIFY(f.authority.shutdownReason() == DesktopShutdownReason::finalWindowClose);
        // The fallback that destroys the window is for a shutdown that cannot go its normal way,
        // and no row here should need it.
        QCOMPARE(f.fallbacks, 0);
    }

    void shutdownCommitNeedsAValidGeneration()
    {
        Fixture f;
        f.startUp();
        DesktopLifecycleRequests *requests = f.runner.requests();
        QVERIFY(requests);
        // Zero and negative generations are refused in both steps: the runtime shutdown never
        // begins and the process remains in the foreground.
        for (const qint64 generation : {qint64(0), qint64(-1)}) {
            quonta::waitFor(requests->prepareShutdown(generation, DesktopShutdownReason::osSessionEnd));
            quonta::waitFor(requests->commitShutdown(generation, DesktopShutdownReason::osSessionEnd));
        }
        QCOMPARE(f.begin, 0);
        QVERIFY(f.authority.state() == DesktopProcessLifecycleState::foreground);

        quonta::waitFor(requests->prepareShutdown(4, DesktopShutdownReason::osSessionEnd));
        quonta::waitFor(requests->commitShutdown(4, DesktopShutdownReason::osSessionEnd));
        // The repeated commit of the same generation must have no effect; the counts of 1 below
        // cover both calls.
        quonta::waitFor(requests->commitShutdown(4, DesktopShutdownReason::osSessionEnd));
        QCOMPARE(f.begin, 1);
        QCOMPARE(f.finish, 1);
        QCOMPARE(f.runner.count(QStringLiteral("completeProcessTermination")), 1);
        QVERIFY(!f.window.isVisible());
        QVERIFY(f.authority.shutdownReason() == DesktopShutdownReason::osSessionEnd);
        // A quit after the commit does not tear down a second time.
        quonta::waitFor(f.service->shutdown().requestGlobalQuit());
        QCOMPARE(f.finish, 1);
        QCOMPARE(f.runner.count(QStringLiteral("completeProcessTermination")), 1);
    }

    void globalQuitIsBroadcastOnce()
    {
        Fixture f;
        f.startUp();
        quonta::waitFor(f.service->shutdown().requestGlobalQuit());
        QCOMPARE(f.runner.count(QStringLiteral("broadcastGlobalQuit")), 1);
        QCOMPARE(f.runner.count(QStringLiteral("completeProcessTermination")), 1);
        // A quit another window broadcast is not sent on again.
        Fixture g;
        g.startUp();
        // The message names no reason, and the check at the end expects it to count as an explicit
        // quit.
        quonta::waitFor(g.service->receive({.kind = WindowProcessMessage::Kind::globalQuit}));
        QCOMPARE(g.runner.count(QStringLiteral("broadcastGlobalQuit")), 0);
        QCOMPARE(g.runner.count(QStringLiteral("completeProcessTermination")), 1);
        QVERIFY(g.authority.shutdownReason() == DesktopShutdownReason::explicitQuit);
    }

    void startedInTheBackgroundStaysHiddenUntilActivated()
    {
        Fixture f;
        f.startUp(true);
        QVERIFY(!f.window.isVisible());
        QVERIFY(!f.authority.primaryWindow()->visible);
        // The process reports itself ready even while hidden, since the runner is what activates
        // it later.
        QCOMPARE(f.runner.count(QStringLiteral("reportReady")), 1);
        // Goes through the pointer the runner was given, the same way a real activation request
        // arrives.
        quonta::waitFor(f.runner.requests()->activate(std::nullopt));
        QVERIFY(f.window.isVisible());
        // Activation also clears the start-hidden flag, not just the window's visibility.
        QVERIFY(!f.service->presenter().startHidden());
    }

    void libraryWindowOperations()
    {
        Fixture f;
        f.startUp();
        // The spaces around the id are dropped on assignment; otherwise the lookup of "lib-1" on
        // the next line would fail.
        f.service->ownership().assignPrimaryWindowLibrary(QStringLiteral("  lib-1 "));
        QVERIFY(quonta::waitFor(f.service->ownership().hasOpenLibraryWindow(QStringLiteral("lib-1"))));
        QVERIFY(!quonta::waitFor(f.service->ownership().hasOpenLibraryWindow(QStringLiteral("lib-2"))));
        QVERIFY(!quonta::waitFor(f.service->ownership().restoreOwnedLibraryWindow(QStringLiteral("lib-2"))));
        // An id of nothing but spaces names no library, and the answer is "unavailable" rather
        // than a match with a window.
        QVERIFY(quonta::waitFor(f.service->ownership().restoreLibraryWindow(QStringLiteral("   "))) == DesktopLibraryRestoreOutcome::unavailable);
        // Another window takes the library over: this one closes for it, once.
        quonta::waitFor(f.service->ownership().closeForLibraryHandoff(QStringLiteral("lib-2")));
        QCOMPARE(f.runner.count(QStringLiteral("completeProcessTermination")), 0);
        quonta::waitFor(f.service->ownership().closeForLibraryHandoff(QStringLiteral("lib-1")));
        quonta::waitFor(f.service->ownership().closeForLibraryHandoff(QStringLiteral("lib-1")));
        QCOMPARE(f.runner.count(QStringLiteral("completeProcessTermination")), 1);
        f.service->ownership().assignPrimaryWindowLibrary(QString(128, QLatin1Char('x')));
    }

    // The messages reach their roles: a hand-off of another library leaves the window alone,
    // its own library's restore brings it forward, a quit from another window ends this one
    // without sending the quit on.
    void windowMessagesReachTheirRoles()
    {
        Fixture f;
        f.startUp();
        using Kind = WindowProcessMessage::Kind;
        const auto message = [](Kind kind, const char *libraryId) {
            return WindowProcessMessage{.kind = kind, .libraryId = QString::fromLatin1(libraryId)};
        };
        // Sets the library id that the later messages are compared with, so it has to come before
        // them.
        quonta::waitFor(f.service->receive(message(Kind::libraryActivated, "lib-1")));
        QCOMPARE(f.authority.primaryWindow()->canonicalLibraryId, std::optional<QString>(QStringLiteral("lib-1")));
        // Hidden first, so that the two restore messages can be told apart: "lib-2" leaves it
        // hidden, "lib-1" shows it.
        f.window.hide();
        quonta::waitFor(f.service->receive(message(Kind::restoreWindow, "lib-2")));
        QVERIFY(!f.window.isVisible());
        quonta::waitFor(f.service->receive(message(Kind::restoreWindow, "lib-1")));
        QVERIFY(f.window.isVisible());
        quonta::waitFor(f.service->receive(message(Kind::handoffLibraryWindow, "lib-2")));
        QCOMPARE(f.runner.count(QStringLiteral("completeProcessTermination")), 0);
        // Carries a reason other than an explicit quit, which must reach the authority unchanged.
        quonta::waitFor(f.service->receive({.kind = Kind::globalQuit, .reason = DesktopShutdownReason::osSessionEnd}));
        QCOMPARE(f.runner.count(QStringLiteral("completeProcessTermination")), 1);
        QCOMPARE(f.runner.count(QStringLiteral("broadcastGlobalQuit")), 0);
        QVERIFY(f.authority.shutdownReason() == DesktopShutdownReason::osSessionEnd);
    }
};

// QWindow needs a GUI application, which this macro creates.
QTEST_MAIN(WindowServiceTest)
#include "window_service_test.moc"
