// The in-card video on a scripted shared player and a clock moved by hand: the debut delay, what
// keeps it from starting, a start overtaken by the pointer leaving (while the player opens the
// clip, or while it waits for the first frame), the magnifier, the reaction picker and a drag
// taking over, and the scrub position held until the player catches up.
#include "support/fake_hover_player.h"
#include "support/manual_hover_clock.h"

#include "core/providers/app_scope.h"
#include "features/asset_grid/cards/asset_hover_provider.h"
#include "features/drag_drop/drag_state.h"
#include "features/playback/hover_player_service.h"
#include "features/playback/video_surface.h"
#include "hover_video_preview_state.h"
#include "video_magnifier_button_state.h"

#include <QPointer>
#include <QTest>

using quonta_test::FakeHoverPlayer;
using quonta_test::ManualHoverClock;

// Drives one hovered card through pointer, picker, drag and scrub events and checks what it shows,
// along with how many sessions are attached to the shared player service. A test builds the card
// with card(), moves the manual clock to let delays pass, and feeds durations and positions to the
// fake player as a real one would report them. The scope, clock and service are made anew for each
// test, and the card borrows them by raw pointer, so it has to be gone before cleanup() runs; as a
// local of the test it is.
class VideoMagnifierStateTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AppScope> m_scope;
    // Shared with the service and the fake player, so one advance() moves the debut delay, a slow
    // open and the idle pause together.
    std::shared_ptr<ManualHoverClock> m_clock;
    std::unique_ptr<HoverPlayerService> m_service;
    // Null until the service calls makePlayer, so a null pointer also proves that a test never
    // needed the shared player.
    QPointer<FakeHoverPlayer> m_player;
    // Copied into the player when it is made, so a test must set it before playback first starts.
    int m_openMs = 0;
    // Empty means the settings are not loaded yet. The card reads it through a lambda, so a change
    // after card() still counts.
    std::optional<PreviewSettingsState> m_settings;
    bool m_reactions = true;
    std::unique_ptr<HoverVideoPreviewState> m_overlay;

    std::unique_ptr<VideoMagnifierButtonState> card(bool animated = false)
    {
        // Kept in a member because the returned state holds only a raw pointer to it. A second
        // call replaces the overlay, so an earlier state must not be in use any more.
        m_overlay = std::make_unique<HoverVideoPreviewState>();
        HoverImageOverlayState::Dependencies overlayDeps;
        overlayDeps.previewSettings = [this] { return m_settings; };
        // No timer is ever armed here, so an opened box is not closed by one as the clock
        // advances.
        overlayDeps.closeTimer = [](int) {};
        overlayDeps.markOpened = [](const QString &) {};
        overlayDeps.contentArea = [] { return QPointF(210, 0); };
        m_overlay->setDependencies(std::move(overlayDeps));
        m_overlay->setMediaSource([](const Asset &) { return std::optional<QString>(QStringLiteral("/lib/v.mp4")); });
        m_overlay->setScope(m_scope.get());
        Asset a;
        // The picker test and the animated scope id "hover-card:v" depend on this id.
        a.id = QStringLiteral("v");
        a.filename = QStringLiteral("v.mp4");
        a.width = 1920;
        a.height = 1080;
        a.isAnimated = animated;
        m_overlay->setAsset(CardAsset(a));
        auto state = std::make_unique<VideoMagnifierButtonState>();
        state->setDependencies({.previewSettings = [this] { return m_settings; },
                                .showReactionButton = [this] { return m_reactions; },
                                .service = m_service.get(),
                                .mediaSource = [](const Asset &) { return std::optional<QString>(QStringLiteral("/lib/v.mp4")); }});
        state->setScope(m_scope.get());
        state->setOverlay(m_overlay.get());
        state->setCardHeight(240);
        return state;
    }
    // Rests on the card through the debut delay until its first frame shows.
    void playInCard(VideoMagnifierButtonState &state)
    {
        state.pointerEntered();
        m_clock->advance(350);
        QVERIFY(state.playingLocally());
        QVERIFY(m_player);
        // Progress is position over duration, so both are reported: 0.5 of 10 seconds. The 40 ms
        // that follow let the card notice its first frame.
        m_player->setDuration(10);
        m_player->setPosition(0.5);
        m_clock->advance(40);
        QVERIFY(state.frameReady());
    }
    AssetIdState *picker() { return AssetHoverScope::of(*m_scope).activeReactionPickerAssetIdProvider(); }

private slots:
    void init()
    {
        m_scope = std::make_unique<AppScope>();
        m_settings = PreviewSettingsState{};
        m_reactions = true;
        m_clock = std::make_shared<ManualHoverClock>();
        m_service = std::make_unique<HoverPlayerService>(HoverPlayerService::Dependencies{
            .registry = nullptr, .settings = nullptr, .clock = m_clock, .makePlayer = [this](QObject *parent) {
                // Owned by its QObject parent; the test keeps only the guarded pointer.
                auto *p = new FakeHoverPlayer(parent);
                p->openClock = m_clock;
                p->openMs = m_openMs;
                m_player = p;
                return p;
            }});
    }
    void cleanup()
    {
        // The overlay goes first because it holds a raw pointer to the scope, which is therefore
        // released last.
        m_overlay.reset();
        m_service.reset();
        m_scope.reset();
        // Reset so that a slow open set by one test does not carry into the next.
        m_openMs = 0;
    }

    void playsAfterTheDebutDelay()
    {
        auto state = card();
        state->pointerEntered();
        // One millisecond short of the 350 ms delay: no session may be attached yet, and the next
        // millisecond starts it.
        m_clock->advance(349);
        QVERIFY(!state->playingLocally());
        QCOMPARE(m_service->attachCount(), 0);
        m_clock->advance(1);
        QVERIFY(state->playingLocally());
        QCOMPARE(m_service->attachCount(), 1);
        // A 1920 × 1080 clip renders into 640 × 360 in the card.
        QVERIFY(state->videoOutput());
        QCOMPARE(state->videoOutput()->outputSize(), QSize(640, 360));
        QVERIFY(m_player->calls.contains(QStringLiteral("open file:///lib/v.mp4")));
        QVERIFY(state->showInCard() && state->showSocial());
        QVERIFY(!state->frameReady());
        m_player->setDuration(10);
        m_player->setPosition(0.5);
        m_clock->advance(40);
        QVERIFY(state->frameReady());
        QCOMPARE(state->duration(), 10.0);
        // 0.5 s of 10 s is 0.05.
        QCOMPARE(state->progress(), 0.05);
        state->pointerExited();
        QVERIFY(!state->playingLocally() && !state->frameReady());
        QCOMPARE(m_service->attachCount(), 0);
        // The shared player pauses 150 ms after the last session.
        m_clock->advance(150);
        QVERIFY(!m_player->playing());
    }

    void whatKeepsItFromStarting_data()
    {
        QTest::addColumn<int>("cause");
        QTest::newRow("left before the delay") << 0;
        QTest::newRow("settings not loaded") << 1;
        QTest::newRow("card player off") << 2;
        QTest::newRow("suppressed (list row, grid zoom)") << 3;
    }
    void whatKeepsItFromStarting()
    {
        QFETCH(int, cause);
        auto state = card();
        if (cause == 1)
            m_settings.reset();
        if (cause == 2)
            m_settings->cardHoverPlayerEnabled = false;
        if (cause == 3)
            state->setSuppressHoverPlayback(true);
        state->pointerEntered();
        // Cause 0 leaves at 200 ms, inside the delay, then waits another 1000 ms to show that the
        // pending start was dropped. The other causes wait well past 350 ms with the pointer still
        // on the card.
        m_clock->advance(cause == 0 ? 200 : 1000);
        if (cause == 0) {
            state->pointerExited();
            m_clock->advance(1000);
        }
        QVERIFY(!state->playingLocally());
        QCOMPARE(m_service->attachCount(), 0);
        QVERIFY(!m_player);
    }

    // Leaving while the start still waits on the player: the start does nothing more and the
    // session it opened is already given back.
    void leavingOvertakesAStart_data()
    {
        QTest::addColumn<bool>("duringOpen");
        QTest::newRow("while the clip opens") << true;
        QTest::newRow("while the first frame is awaited") << false;
    }
    void leavingOvertakesAStart()
    {
        QFETCH(bool, duringOpen);
        // With 300 ms the clip is still opening when the pointer leaves 100 ms after the start.
        // With 0 it is open, but no position has been reported, so the first frame is still
        // awaited.
        m_openMs = duringOpen ? 300 : 0;
        auto state = card();
        state->pointerEntered();
        m_clock->advance(350);
        QVERIFY(state->playingLocally());
        QCOMPARE(m_service->attachCount(), 1);
        m_clock->advance(100);
        state->pointerExited();
        QCOMPARE(m_service->attachCount(), 0);
        // Taken after the exit, so the loop below looks only at calls made later.
        const int calls = int(m_player->calls.size());
        // The player answers late, as if the start had succeeded; the card must ignore it.
        m_player->setDuration(10);
        m_player->setPosition(0.5);
        // Long enough for the rest of the slow open and the 150 ms idle pause to run out.
        m_clock->advance(5000);
        QVERIFY(!state->playingLocally());
        QVERIFY(!state->frameReady());
        QVERIFY(!state->videoOutput());
        QCOMPARE(m_service->attachCount(), 0);
        // Nothing started after the stop: at most the idle pause.
        for (const QString &call : m_player->calls.mid(calls))
            QVERIFY2(call == u"pause" || call.startsWith(u"play") == false, qPrintable(call));
        QVERIFY(!m_player->playing());
    }

    void theMagnifierStopsItAndKeepsItStopped()
    {
        auto state = card();
        playInCard(*state);
        state->openMagnifier({520, 430});
        QVERIFY(!state->playingLocally());
        QVERIFY(state->magnifierOpen());
        QVERIFY(m_overlay->isOpen());
        QCOMPARE(m_service->attachCount(), 0);
        // Back over the card with the magnifier open: nothing restarts.
        state->pointerEntered();
        m_clock->advance(1000);
        QVERIFY(!state->playingLocally());
        // The box open: the card shows nothing of its own even once the trigger is left.
        state->closeMagnifier();
        QVERIFY(!state->magnifierOpen());
        state->pointerEntered();
        m_clock->advance(1000);
        QVERIFY(!state->playingLocally());
    }

    void theReactionPickerKeepsItPlaying()
    {
        auto state = card();
        playInCard(*state);
        // Set before the pointer leaves: the picker open for this very asset is what keeps the
        // session attached.
        picker()->setAssetId(QStringLiteral("v"));
        state->pointerExited();
        QVERIFY(state->playingLocally());
        QCOMPARE(m_service->attachCount(), 1);
        // The pointer is already gone, so releasing the picker stops playback at once, without a
        // further delay.
        picker()->release(QStringLiteral("v"));
        QVERIFY(!state->playingLocally());
        QCOMPARE(m_service->attachCount(), 0);
    }

    void aDragStopsIt()
    {
        auto state = card();
        playInCard(*state);
        // Emits the scope's drag signal directly, so no real drag is needed.
        emit DragState::of(*m_scope).starting();
        QVERIFY(!state->playingLocally());
        QVERIFY(!state->videoOutput());
    }

    void theReactionSettingHidesTheStack()
    {
        m_reactions = false;
        auto state = card();
        playInCard(*state);
        QVERIFY(state->showInCard());
        QVERIFY(!state->showSocial());
    }

    // A scrub's fraction shows until the player is within 0.02 of it, or 350 ms after its end.
    void theScrubPositionHolds()
    {
        auto state = card();
        playInCard(*state);
        state->performScrub(0.5);
        QCOMPARE(state->progress(), 0.5);
        // 2 of 10 is 0.2, far from the requested 0.5, so the scrubbed value stays on show.
        m_player->setPosition(2);
        QCOMPARE(state->progress(), 0.5);
        m_clock->advance(200);
        // The fraction becomes seconds for the player: 0.5 × 10 = 5.
        QVERIFY(m_player->calls.contains(QStringLiteral("seek 5")));
        m_player->setPosition(4.9);
        // 4.9 of 10 is 0.49, within 0.02 of 0.5, so the hold ends and the player's own position
        // shows.
        QCOMPARE(state->progress(), 0.49);
        state->performScrub(0.8);
        state->resumePlayback();
        // 0.52 is 0.28 away from 0.8, so this hold can only end by time, 350 ms after
        // resumePlayback().
        m_player->setPosition(5.2);
        QCOMPARE(state->progress(), 0.8);
        m_clock->advance(349);
        QCOMPARE(state->progress(), 0.8);
        m_clock->advance(1);
        // The time is up, so the real position shows although the player never reached 0.8.
        QCOMPARE(state->progress(), 0.52);
    }

    // An animated picture shows its own player at once, under the card's scope, with no session
    // on the shared player.
    void anAnimatedPicturePlaysWithoutASession()
    {
        auto state = card(true);
        QVERIFY(state->animated());
        QCOMPARE(state->animatedScopeId(), QStringLiteral("hover-card:v"));
        state->pointerEntered();
        m_clock->advance(350);
        QVERIFY(state->playingLocally());
        // Ready without any reported position, since no shared player exists to report one.
        QVERIFY(state->frameReady());
        QVERIFY(state->showInCard());
        QCOMPARE(m_service->attachCount(), 0);
        QVERIFY(!m_player);
        state->pointerExited();
        QVERIFY(!state->playingLocally() && !state->frameReady());
        QCOMPARE(m_service->attachCount(), 0);
    }

    void goingWhilePlayingGivesTheSessionBack()
    {
        auto state = card();
        playInCard(*state);
        QCOMPARE(m_service->attachCount(), 1);
        // Destroyed with the pointer still on the card: no exit event comes, so the destructor
        // itself has to give the session back while the service is still alive.
        state.reset();
        QCOMPARE(m_service->attachCount(), 0);
    }
};

QTEST_GUILESS_MAIN(VideoMagnifierStateTest)
#include "video_magnifier_state_test.moc"
