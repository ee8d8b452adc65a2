// The shared hover player on a scripted player and a hand-moved clock: sessions, the idle pause
// and release, reuse of a warm player, the drag pause, the volume setting, the first-frame wait
// and the scrubber; then once on real libmpv (software path): a clip plays, a detach pauses it,
// and `stop` and the idle release go through the window's registry.
#include "bounded.h"
#include "clips.h"
#include "support/fake_hover_player.h"
#include "support/manual_hover_clock.h"

#include "core/settings/settings_store.h"
#include "core/settings/view_settings.h"
#include "hover_player_service.h"
#include "hover_video_scrubber.h"
#include "player_registry.h"
#include "video_surface.h"

#include <QQuickWindow>

#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <clocale>
#include <map>

using quonta_test::FakeHoverPlayer;
using quonta_test::ManualHoverClock;

namespace {

// Checks the hover player service, the first-frame wait and the scrubber, mostly without real time
// or real video. init gives each test and data row a new manual clock and a service whose factory
// makes fake players that record their calls as text. A test attaches a session, plays, detaches,
// then advances the clock to the millisecond where a pause or release is due and compares the
// recorded calls. The scrubber tests pass their own callbacks instead of a player. The last test
// builds a separate service on real libmpv, still driven by the manual clock.
class MemorySettingsStore final : public SettingsStore {
public:
    // Public so that a test can change a stored value without going through PreviewSettings, which
    // then keeps its old state until invalidated.
    std::map<QString, QString> values;
    // A key that was never stored gives nullopt, which is distinct from a stored empty string.
    QCoro::Task<std::optional<QString>> getSetting(QString key) override
    {
        auto it = values.find(key);
        co_return it == values.end() ? std::nullopt : std::optional<QString>(it->second);
    }
    // Like the other overrides, this never suspends, so the change is made by the time the call
    // returns.
    QCoro::Task<void> setSetting(QString key, QString value) override
    {
        values[key] = value;
        co_return;
    }
    QCoro::Task<void> deleteSetting(QString key) override
    {
        values.erase(key);
        co_return;
    }
    QCoro::Task<void> clearAllSettings() override
    {
        values.clear();
        co_return;
    }
};

// The play's failure text; empty once it played.
QCoro::Task<QString> playing(HoverPlayerService &service, QString source)
{
    try {
        co_await service.play(source);
    } catch (const std::exception &e) {
        // co_await is not allowed inside a handler but co_return is, so the text can be returned
        // straight from here.
        co_return QString::fromUtf8(e.what());
    }
    co_return QString();
}

// For tasks that need no clock movement: nothing advances the manual clock here, so a task waiting
// on it would run into the limit.
bool runs(QCoro::Task<void> task)
{
    return quonta_test::succeeds(std::move(task), 5000);
}

// Whether the task completes once the clock reaches `ms` and not a millisecond before.
bool completesAt(QCoro::Task<void> task, ManualHoverClock &clock, qint64 ms)
{
    // Shared, not a local: on the early return below the coroutine may still be suspended and will
    // write the flag later.
    auto done = std::make_shared<bool>(false);
    // A lambda without captures that takes its state as parameters, since those live in the
    // coroutine's frame while the lambda object is gone after this statement. It starts at once,
    // so the task's timers count from the clock's present time.
    [](QCoro::Task<void> t, std::shared_ptr<bool> d) -> QCoro::Task<void> {
        co_await std::move(t);
        *d = true;
    }(std::move(task), done);
    // For 3032 this goes to 3031, where the flag must still be false, and then one more
    // millisecond on.
    clock.advance(ms - 1);
    if (*done)
        return false;
    clock.advance(1);
    // Runs the event loop for up to 2 s of real time, for a completion that is queued and does not
    // come directly from the clock.
    return QTest::qWaitFor([&] { return *done; }, 2000);
}

} // namespace

class HoverPlayerTest : public QObject {
    Q_OBJECT

    std::shared_ptr<ManualHoverClock> m_clock;
    // Entries turn null when the service deletes a player but stay in the list, so the size still
    // counts the players ever made.
    QList<QPointer<FakeHoverPlayer>> m_made;
    std::unique_ptr<HoverPlayerService> m_service;

    // Null both when no player was made and when the newest has been deleted.
    FakeHoverPlayer *last() const { return m_made.isEmpty() ? nullptr : m_made.last().data(); }

    // Replaces the current service. The settings are passed as a raw pointer, so they have to
    // outlive it.
    void makeService(PreviewSettings *settings = nullptr)
    {
        m_service = std::make_unique<HoverPlayerService>(HoverPlayerService::Dependencies{
            .registry = nullptr,
            .settings = settings,
            .clock = m_clock,
            .makePlayer = [this](QObject *parent) {
                // Created with the parent the service hands over; the list above only watches it.
                auto *p = new FakeHoverPlayer(parent);
                m_made << p;
                return p;
            }});
    }

private slots:
    // QTest calls this before each test function and each data row, so no timer or player carries
    // over.
    void init()
    {
        m_clock = std::make_shared<ManualHoverClock>();
        m_made.clear();
        makeService();
    }
    void cleanup() { m_service.reset(); }

    void playWithoutASessionMakesNoPlayer()
    {
        // Playing without an attached session completes without an error and does not create a
        // player.
        QVERIFY(runs(m_service->play(QStringLiteral("/m/a.mp4"))));
        QVERIFY(m_made.isEmpty());
        QVERIFY(!m_service->existingPlayer());
    }

    void aSessionConfiguresOncePlaysAndIdles()
    {
        m_service->attach();
        QVERIFY(runs(m_service->play(QStringLiteral("/m/a.mp4"))));
        QCOMPARE(m_made.size(), 1);
        FakeHoverPlayer *p = last();
        QVERIFY(p->registered);
        // The whole call order is fixed here: options first, then volume, then open, with track
        // choice and play after it. The plain path reaches the player as a file URL.
        QCOMPARE(p->calls, (QStringList{
            "set hwdec=auto-copy", "set hwdec-extra-frames=16", "set vd-lavc-dr=no", "set sws-allow-zimg=yes", "set keep-open=yes",
            "set keep-open-pause=no", "set hr-seek-framedrop=yes", "set loop-file=yes", "set loop-playlist=no", "volume 100",
            "volume 100", "open file:///m/a.mp4", "set vid=auto", "set aid=auto", "play"}));
        QVERIFY(m_service->initialized());
        QVERIFY(p->playing());

        // Detach and attach again within 150 ms: no pause, no second configuration.
        QVERIFY(runs(m_service->detach()));
        m_clock->advance(100);
        m_service->attach();
        // 100 + 200 ms goes well past the 150 ms mark of the detach, so a pause that attach had
        // failed to cancel would have run by now.
        m_clock->advance(200);
        QCOMPARE(p->count("pause"), 0);
        QVERIFY(runs(m_service->play(QStringLiteral("/m/a.mp4"))));
        QCOMPARE(p->count("set hwdec="), 1);
        QCOMPARE(p->count("open"), 1); // the same media is not opened again

        // Detach, a second later the same media: the paused player resumes without reopening.
        QVERIFY(runs(m_service->detach()));
        // One second lies between the two limits: past the pause at 150 ms, far short of the
        // release at 45 s.
        m_clock->advance(1000);
        QCOMPARE(p->count("pause"), 1);
        QVERIFY(!p->playing());
        m_service->attach();
        QVERIFY(runs(m_service->play(QStringLiteral("/m/a.mp4"))));
        QVERIFY(p->playing());
        QVERIFY2(p->count("open") == 1, qPrintable(p->calls.join(", ")));

        // Another media opens; `autoplay` off leaves it paused.
        QVERIFY(runs(m_service->play(QStringLiteral("/m/b.mp4"), false, 50)));
        // Compares the last five calls, so nothing from the earlier plays matters. With autoplay
        // false, the sequence ends in pause where the first play ended in play.
        QCOMPARE(p->calls.mid(p->calls.size() - 5), (QStringList{"volume 50", "open file:///m/b.mp4", "set vid=auto", "set aid=auto", "pause"}));

        // 45 s after the last detach the player goes; the next session makes and configures another.
        QVERIFY(runs(m_service->detach()));
        // 44999 ms must release nothing; the single millisecond after it reaches 45000 and
        // triggers the release.
        m_clock->advance(44999);
        QVERIFY(p->released.isEmpty());
        m_clock->advance(1);
        QTRY_COMPARE(p ? p->released : QStringLiteral("idle hover timeout"), QStringLiteral("idle hover timeout"));
        QVERIFY(!m_service->existingPlayer());
        QVERIFY(!m_service->initialized());
        m_service->attach();
        QVERIFY(runs(m_service->play(QStringLiteral("/m/a.mp4"))));
        // The old entry still counts, so 2 means that one new player was made; the options are
        // then set on it too.
        QCOMPARE(m_made.size(), 2);
        QCOMPARE(last()->count("set hwdec="), 1);
    }

    void anUnmatchedDetachStaysAtZero()
    {
        // The count does not go below zero. A negative count would swallow the next attach and
        // leave its play without a session.
        QVERIFY(runs(m_service->detach()));
        QCOMPARE(m_service->attachCount(), 0);
        QCOMPARE(m_clock->pending(), 0); // no player: nothing to pause
        m_service->attach();
        QVERIFY(runs(m_service->play(QStringLiteral("/m/a.mp4"))));
        QVERIFY(runs(m_service->detach()));
        QVERIFY(runs(m_service->detach()));
        QCOMPARE(m_service->attachCount(), 0);
        // The second, unmatched detach adds no further timers: there is still one pause and one
        // release.
        QCOMPARE(m_clock->pending(), 2); // the pause and the release
        m_clock->advance(150);
        QVERIFY(!last()->playing());
    }

    void aDragPausesAtOnceAndReleasesLater()
    {
        // Two sessions are open, yet one pauseForDrag must bring the count to 0, where a detach
        // would take off just one.
        m_service->attach();
        m_service->attach();
        QVERIFY(runs(m_service->play(QStringLiteral("/m/a.mp4"))));
        QPointer<FakeHoverPlayer> p = last();
        QVERIFY(runs(m_service->pauseForDrag()));
        QCOMPARE(m_service->attachCount(), 0);
        // The clock has not moved since the drag began, so this pause does not wait for the 150
        // ms.
        QVERIFY(!p->playing());
        // The previews detach afterwards: the count stays at 0.
        QVERIFY(runs(m_service->detach()));
        QVERIFY(runs(m_service->detach()));
        QCOMPARE(m_service->attachCount(), 0);
        m_clock->advance(45000);
        // The player may be deleted before the check sees its release reason; the QPointer makes
        // either outcome readable.
        QTRY_VERIFY(!p || !p->released.isEmpty());
        QVERIFY(!m_service->existingPlayer());

        // A session opened within the 45 s keeps it.
        m_service->attach();
        QVERIFY(runs(m_service->play(QStringLiteral("/m/a.mp4"))));
        QVERIFY(runs(m_service->pauseForDrag()));
        m_clock->advance(10000);
        m_service->attach();
        m_clock->advance(60000);
        // 10 + 60 s is more than 45 s since the drag, so the attach must have cancelled the
        // release.
        QVERIFY(last()->released.isEmpty());
    }

    void stopReleasesNowAndForgetsTheSessions()
    {
        m_service->attach();
        QVERIFY(runs(m_service->play(QStringLiteral("/m/a.mp4"))));
        QPointer<FakeHoverPlayer> p = last();
        // Makes the fake's pause fail, to show that stop still completes and lets the player go.
        p->failing << QStringLiteral("pause");
        QVERIFY(runs(m_service->stop()));
        QCOMPARE(m_service->attachCount(), 0);
        QVERIFY(!m_service->existingPlayer());
        // The failed pause is logged; the release goes on.
        QTRY_VERIFY(!p || p->released == QStringLiteral("explicit hover release"));
    }

    void theVolumeFollowsTheSetting()
    {
        auto store = std::make_shared<MemorySettingsStore>();
        PreviewSettings settings(store);
        // Starts the load; the value arrives later, hence the polling.
        settings.state();
        QTRY_VERIFY(settings.peek().hasValue());
        makeService(&settings);
        // No player: nothing happens until the next play, which takes the new volume.
        QVERIFY(runs(settings.setGlobalVolume(35)));
        // The check for a value comes first because the state may be without one while the change
        // goes through.
        QTRY_COMPARE(settings.peek().hasValue() ? settings.peek().value().globalVolume : 0.0, 35.0);
        QVERIFY(m_made.isEmpty());
        m_service->attach();
        QVERIFY(runs(m_service->play(QStringLiteral("/m/a.mp4"))));
        QCOMPARE(last()->volume(), 35.0);
        QVERIFY(runs(settings.setGlobalVolume(80)));
        // A running player takes a new volume without another play; polled because the change
        // reaches it asynchronously.
        QTRY_COMPARE(last()->volume(), 80.0);
        // Hardware decoding off in the settings: the next player decodes in software.
        QVERIFY(runs(m_service->stop()));
        store->values["preview.gpu_acceleration"] = QStringLiteral("false");
        // The store was written behind the settings' back, so their loaded value has to be dropped
        // and asked for again.
        settings.invalidate();
        settings.state();
        QTRY_VERIFY(settings.peek().hasValue() && !settings.peek().value().gpuAccelerationEnabled);
        m_service->attach();
        QVERIFY(runs(m_service->play(QStringLiteral("/m/a.mp4"))));
        QCOMPARE(last()->calls.first(), QStringLiteral("set hwdec=no"));
        // The service points at the settings declared in this function, so it must go before they
        // do; cleanup would come too late.
        m_service.reset();
    }

    void theFirstFrameWaitEndsOnTime()
    {
        auto *p = new FakeHoverPlayer(this);
        // Playing, the position never moves: 3 s, then 32 ms.
        QVERIFY(completesAt(waitForHoverVideoFrame(p, true, m_clock), *m_clock, 3032));
        // It moves: 32 ms after the move.
        auto done = std::make_shared<bool>(false);
        // The wait begins here, with the position still at 0, so the later move to 0.04 counts as
        // a change.
        [](QCoro::Task<void> t, std::shared_ptr<bool> d) -> QCoro::Task<void> {
            co_await std::move(t);
            *d = true;
        }(waitForHoverVideoFrame(p, true, m_clock), done);
        m_clock->advance(500);
        p->setPosition(0.04);
        // The 32 ms count from the move at 500 ms, so the wait ends at 532 ms and not a moment
        // earlier.
        m_clock->advance(31);
        QVERIFY(!*done);
        m_clock->advance(1);
        QTRY_VERIFY(*done);
        // Paused with a known duration: 120 ms; with none, up to 2 s for it first.
        p->setDuration(2);
        QVERIFY(completesAt(waitForHoverVideoFrame(p, false, m_clock), *m_clock, 120));
        p->setDuration(0);
        // No duration ever arrives: 2000 ms of waiting for it plus the usual 120 ms gives 2120.
        QVERIFY(completesAt(waitForHoverVideoFrame(p, false, m_clock), *m_clock, 2120));
        delete p;
    }

    void theScrubberSeeksAtMostEvery100Ms_data()
    {
        QTest::addColumn<bool>("playing");
        QTest::newRow("playing") << true;
        QTest::newRow("paused") << false;
    }
    void theScrubberSeeksAtMostEvery100Ms()
    {
        QFETCH(bool, playing);
        QStringList calls;
        // The callbacks change this flag as a real player would. They hold the locals by
        // reference, so the scrubber is declared after them and destroyed first.
        bool isPlaying = playing;
        HoverVideoScrubber scrubber({.isPlaying = [&] { return isPlaying; },
                                     .pause = [&]() -> QCoro::Task<void> { calls << "pause"; isPlaying = false; co_return; },
                                     .play = [&]() -> QCoro::Task<void> { calls << "play"; isPlaying = true; co_return; },
                                     .seek = [&](double s) -> QCoro::Task<void> { calls << QStringLiteral("seek %1").arg(s); co_return; },
                                     .onError = [&](const QString &e) { calls << "error " + e; }},
                                    m_clock);
        // A hundred requests, 10 ms apart, at positions 0 to 9.9, which is ten times more than the
        // scrubber may pass on.
        for (int t = 0; t < 1000; t += 10) {
            scrubber.request(t / 100.0);
            m_clock->advance(10);
        }
        const int seeks = int(std::count_if(calls.begin(), calls.end(), [](const QString &c) { return c.startsWith("seek"); }));
        // 1000 ms hold ten slots of 100 ms. Nine is accepted too, for a last slot that has not
        // come due when the loop ends.
        QVERIFY2(seeks <= 10 && seeks >= 9, qPrintable(calls.join(", ")));
        QCOMPARE(calls.count("pause"), playing ? 1 : 0);
        if (playing)
            QCOMPARE(calls.first(), QStringLiteral("pause"));
        // Each seek goes to the latest position asked for at its slot.
        QCOMPARE(calls.at(playing ? 1 : 0), QStringLiteral("seek 0.9"));
        // The resume comes 200 ms after the last request.
        m_clock->advance(189);
        // The last request came at 990 ms and the loop ended at 1000, so after 189 ms more the gap
        // is 199; the next millisecond makes it 200.
        QCOMPARE(calls.count("play"), 0);
        m_clock->advance(1);
        // A video that was paused before the scrub stays paused after it.
        QCOMPARE(calls.count("play"), playing ? 1 : 0);
        QVERIFY(!scrubber.active());
    }

    // A pause the user makes while the scrub still runs stands when the scrub ends; a play made
    // then resumes as before.
    void aPauseDuringAScrubIsKept_data()
    {
        QTest::addColumn<bool>("pausedByUser");
        QTest::newRow("paused") << true;
        QTest::newRow("played again") << false;
    }
    void aPauseDuringAScrubIsKept()
    {
        QFETCH(bool, pausedByUser);
        QStringList calls;
        bool isPlaying = true;
        HoverVideoScrubber scrubber({.isPlaying = [&] { return isPlaying; },
                                     .pause = [&]() -> QCoro::Task<void> { calls << "pause"; isPlaying = false; co_return; },
                                     .play = [&]() -> QCoro::Task<void> { calls << "play"; isPlaying = true; co_return; },
                                     .seek = [&](double) -> QCoro::Task<void> { calls << "seek"; co_return; },
                                     .onError = [&](const QString &e) { calls << "error " + e; }},
                                    m_clock);
        scrubber.request(1);
        // One full slot, so the seek has run before the user's choice is made and the scrub ended.
        m_clock->advance(HoverVideoScrubber::kSeekSlotMs);
        scrubber.setResumeWhenDone(!pausedByUser);
        scrubber.end();
        // end takes effect without the 200 ms wait: the clock does not move after it, yet the play
        // is already recorded.
        QCOMPARE(calls, pausedByUser ? QStringList({"pause", "seek"}) : QStringList({"pause", "seek", "play"}));
        QVERIFY(!scrubber.active());
    }

    void aFailedSeekEndsTheScrub()
    {
        QStringList calls;
        bool isPlaying = true;
        // The co_return after the throw is never reached but makes the lambda a coroutine, so the
        // exception arrives where the task is awaited and not from the call itself.
        HoverVideoScrubber scrubber({.isPlaying = [&] { return isPlaying; },
                                     .pause = [&]() -> QCoro::Task<void> { calls << "pause"; co_return; },
                                     .play = [&]() -> QCoro::Task<void> { calls << "play"; co_return; },
                                     .seek = [&](double) -> QCoro::Task<void> { calls << "seek"; throw MpvError(QStringLiteral("no")); co_return; },
                                     .onError = [&](const QString &e) { calls << "error " + e; }},
                                    m_clock);
        scrubber.request(1);
        m_clock->advance(100);
        // The error is reported before playback resumes, so a failed seek does not leave the video
        // paused.
        QCOMPARE(calls, (QStringList{"pause", "seek", "error no", "play"}));
        QVERIFY(!scrubber.active());
        // Shows that no timer of the ended scrub is left to seek or play again.
        m_clock->advance(1000);
        QCOMPARE(calls.size(), 4);
    }

    void disposingDuringASeekResumesNothing()
    {
        QStringList calls;
        bool isPlaying = true;
        // The seek takes 50 ms on the clock.
        auto clock = m_clock;
        HoverVideoScrubber scrubber({.isPlaying = [&] { return isPlaying; },
                                     .pause = [&]() -> QCoro::Task<void> { calls << "pause"; co_return; },
                                     .play = [&]() -> QCoro::Task<void> { calls << "play"; co_return; },
                                     .seek = [&, clock](double) -> QCoro::Task<void> {
                                         calls << "seek";
                                         // Keeps the seek in flight from 100 to 150 ms on the
                                         // clock, so the test can act in the middle of it.
                                         co_await sleepOn(clock, 50);
                                         calls << "sought";
                                     },
                                     .onError = [&](const QString &e) { calls << "error " + e; }},
                                    m_clock);
        scrubber.request(1);
        // At 120 ms the first seek has started but not finished; the second request then waits for
        // a later slot.
        m_clock->advance(120);
        scrubber.request(2);
        scrubber.dispose();
        m_clock->advance(1000);
        // The seek under way runs to its end, but position 2 is never sought and no play follows,
        // although the scrub had paused the video.
        QCOMPARE(calls, (QStringList{"pause", "seek", "sought"}));
    }

    // Real libmpv in the software renderer: the clip draws frames, a detach pauses it after
    // 150 ms, the idle release and `stop` go through the registry.
    void aRealClipPlaysPausesAndIsReleased()
    {
        std::setlocale(LC_NUMERIC, "C");
        QTemporaryDir dir;
        const QString clip = quonta_test::makeClip(dir.filePath(QStringLiteral("clip.mp4")), 2, QStringLiteral("red"), QStringLiteral("blue"));
        QVERIFY2(!clip.isEmpty(), "ffmpeg could not make the clip");
        // Declared before the service, which keeps a pointer to it, so it is destroyed after it.
        PlayerRegistry registry;
        // Without a factory the service builds its real player, which the check of mpv() below
        // confirms.
        HoverPlayerService service({.registry = &registry, .settings = nullptr, .clock = m_clock, .makePlayer = {}});
        QQuickWindow window;
        window.resize(160, 120);
        auto *surface = new VideoSurface(window.contentItem());
        surface->setSize(QSizeF(160, 120));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        service.attach();
        // The surface gets the player before the play, so it is there to draw from the first frame
        // on.
        surface->setPlayer(service.videoController()->player());
        // Separates three outcomes: an empty text for success, the exception's text for a failed
        // play, and "no answer" when the time limit passes.
        const QString failure = quonta_test::within(playing(service, clip), 20000).value_or(QStringLiteral("no answer"));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QPointer<HoverPlayer> p = service.existingPlayer();
        QVERIFY(p && p->mpv());
        QCOMPARE(registry.count(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(p->playing() && p->position() > 0.1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(surface->framesRendered() > 2, 10000);
        QVERIFY(quonta_test::succeeds(service.detach()));
        m_clock->advance(150);
        // The clock fires the timer at once, but mpv reports its new state in real time, hence the
        // polling.
        QTRY_VERIFY_WITH_TIMEOUT(!p->playing(), 10000);
        // The release counts from the detach, not from the pause, so the 150 ms already spent are
        // taken off.
        m_clock->advance(45000 - 150);
        QTRY_VERIFY_WITH_TIMEOUT(!p, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(registry.count(), 0, 10000);

        service.attach();
        // The first player is gone and this session has another, so the surface has to be given
        // the new one.
        surface->setPlayer(service.videoController()->player());
        QVERIFY(quonta_test::succeeds(service.play(clip), 20000));
        QCOMPARE(registry.count(), 1);
        // An explicit stop needs no clock movement; the registry must empty without the 45 s
        // passing.
        QVERIFY(quonta_test::succeeds(service.stop(), 10000));
        QTRY_COMPARE_WITH_TIMEOUT(registry.count(), 0, 10000);
        QVERIFY(!service.existingPlayer());
    }
};

QTEST_MAIN(HoverPlayerTest)
#include "hover_player_test.moc"
