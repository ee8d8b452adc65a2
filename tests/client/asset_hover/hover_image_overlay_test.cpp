// The image overlay's close rules on a test clock and the window's overlay lock: the trigger
// region, the jump and dismiss delays, the box entered, a second show while open, and a lock
// that only its own overlay gives back (also when it goes with its box open); the video's and the
// sound's variants of them.
#include "hover_image_overlay_state.h"
#include "hover_audio_preview_state.h"
#include "hover_video_preview_state.h"
#include "features/asset_grid/cards/asset_hover_provider.h"
#include "core/providers/app_scope.h"
#include "core/center_panel/center_control.h"
#include "core/center_panel/center_panel_scope.h"
#include "features/drag_drop/drag_state.h"
#include "features/playback/hover_player_service.h"
#include "features/playback/playback_scope.h"
#include "hover_playback_pauses.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {

// The close timer as the state sets it: the delay asked, or -1 after a stop.
struct TestClock {
    int pending = -1;
};

Asset imageAsset(const QString &id)
{
    Asset a;
    a.id = id;
    a.filename = id + QStringLiteral(".jpg");
    return a;
}

} // namespace

class HoverImageOverlayTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AppScope> m_scope;
    std::optional<PreviewSettingsState> m_settings;
    QStringList m_opened;

    std::unique_ptr<HoverImageOverlayState> overlay(const QString &id, TestClock &clock)
    {
        auto state = std::make_unique<HoverImageOverlayState>();
        HoverImageOverlayState::Dependencies deps;
        deps.previewSettings = [this] { return m_settings; };
        deps.closeTimer = [&clock](int ms) { clock.pending = ms; };
        deps.pictures = [](const Asset &) { return HoverRules::PictureChoice{}; };
        deps.markOpened = [this](const QString &assetId) { m_opened << assetId; };
        deps.contentArea = [] { return QPointF(210, 0); };
        state->setDependencies(std::move(deps));
        state->setScope(m_scope.get());
        state->setAsset(CardAsset(imageAsset(id)));
        state->setCardOffset({300, 200});
        state->setCardSize({250, 250});
        return state;
    }
    template<class State = HoverVideoPreviewState>
    std::unique_ptr<State> media(const QString &id, TestClock &clock, std::optional<QString> source, const QString &extension)
    {
        auto state = std::make_unique<State>();
        HoverImageOverlayState::Dependencies deps;
        deps.previewSettings = [this] { return m_settings; };
        deps.closeTimer = [&clock](int ms) { clock.pending = ms; };
        deps.markOpened = [this](const QString &assetId) { m_opened << assetId; };
        deps.contentArea = [] { return QPointF(210, 0); };
        state->setDependencies(std::move(deps));
        state->setMediaSource([source](const Asset &) { return source; });
        state->setScope(m_scope.get());
        Asset a;
        a.id = id;
        a.filename = id + extension;
        state->setAsset(CardAsset(a));
        state->setCardOffset({300, 200});
        state->setCardSize({250, 250});
        return state;
    }
    std::unique_ptr<HoverVideoPreviewState> video(const QString &id, TestClock &clock, std::optional<QString> source = QStringLiteral("/m/v.mp4"))
    {
        return media<HoverVideoPreviewState>(id, clock, source, QStringLiteral(".mp4"));
    }
    std::unique_ptr<HoverAudioPreviewState> audio(const QString &id, TestClock &clock, std::optional<QString> source = QStringLiteral("/m/a.flac"))
    {
        return media<HoverAudioPreviewState>(id, clock, source, QStringLiteral(".flac"));
    }
    AssetIdState *lock() { return AssetHoverScope::of(*m_scope).activeHoverOverlayAssetIdProvider(); }

private slots:
    void init()
    {
        m_scope = std::make_unique<AppScope>();
        m_settings = PreviewSettingsState{};
        m_opened.clear();
    }
    void cleanup() { m_scope.reset(); }

    void nearTheTriggerAndTheJumpDelay()
    {
        TestClock clock;
        auto a = overlay("a", clock);
        QSignalSpy closed(a.get(), &HoverImageOverlayState::closed);
        a->showFullOverlay({520, 430});
        QVERIFY(a->isOpen());
        QCOMPARE(lock()->assetId(), QStringLiteral("a"));
        QCOMPARE(m_opened, QStringList{"a"});
        // The catcher covers the trigger: its exit starts the dismiss delay, the first movement
        // in the region cancels it again.
        a->hideFullOverlay();
        QCOMPARE(clock.pending, 300);
        a->outsideHover({560, 470});
        QCOMPARE(clock.pending, -1);
        // Far from the trigger before ever entering the box: the jump delay.
        a->outsideHover({700, 430});
        QCOMPARE(clock.pending, 1000);
        // Entering the box within it keeps the overlay.
        a->overlayEntered();
        QCOMPARE(clock.pending, -1);
        QVERIFY(a->isOpen());
        QCOMPARE(closed.count(), 0);
    }

    void dismissAfterTheBox_data()
    {
        QTest::addColumn<bool>("settingsLoaded");
        QTest::addColumn<int>("delay");
        QTest::newRow("settings loaded") << true << 300;
        QTest::newRow("before the settings load") << false << 160;
    }
    void dismissAfterTheBox()
    {
        QFETCH(bool, settingsLoaded);
        QFETCH(int, delay);
        if (!settingsLoaded)
            m_settings.reset();
        TestClock clock;
        auto a = overlay("a", clock);
        QSignalSpy closed(a.get(), &HoverImageOverlayState::closed);
        a->showFullOverlay({520, 430});
        a->overlayEntered();
        a->overlayExited();
        QCOMPARE(clock.pending, delay);
        // Back near the trigger point after the box: the region holds it open no longer.
        a->outsideHover({520, 430});
        QCOMPARE(clock.pending, delay);
        a->closeTimerFired();
        QVERIFY(!a->isOpen());
        QCOMPARE(closed.count(), 1);
        QVERIFY(lock()->assetId().isEmpty());
    }

    void showWhileOpenMovesTheBox()
    {
        TestClock clock;
        auto a = overlay("a", clock);
        a->showFullOverlay({520, 430});
        a->hideFullOverlay();
        QCOMPARE(clock.pending, 300);
        a->showFullOverlay({540, 440});
        QCOMPARE(clock.pending, -1);
        QCOMPARE(a->anchor(), QPointF(540, 440));
        QCOMPARE(m_opened.size(), 1); // opened once
        // The box lies beside the new point.
        const QRectF box = a->boxRect({1600, 1000}, a->anchor());
        QCOMPARE(box.left(), 540.0);
    }

    void theLock()
    {
        TestClock clockA, clockB;
        auto a = overlay("a", clockA);
        auto b = overlay("b", clockB);
        a->showFullOverlay({520, 430});
        // A newer overlay took the lock: a's late close leaves it.
        b->showFullOverlay({100, 100});
        QCOMPARE(lock()->assetId(), QStringLiteral("b"));
        a->close();
        QCOMPARE(lock()->assetId(), QStringLiteral("b"));
        // Going with its box open gives back only its own id, without `closed`.
        QSignalSpy closedB(b.get(), &HoverImageOverlayState::closed);
        b.reset();
        QVERIFY(lock()->assetId().isEmpty());
        QCOMPARE(closedB.count(), 0);
        auto c = overlay("c", clockB);
        c->showFullOverlay({100, 100});
        lock()->setAssetId(QStringLiteral("d"));
        c.reset();
        QCOMPARE(lock()->assetId(), QStringLiteral("d"));
    }

    void zoomStaysInsideAndResetsOnClose()
    {
        TestClock clock;
        auto a = overlay("a", clock);
        a->showFullOverlay({520, 430});
        for (int i = 0; i < 20; ++i)
            a->wheel({100, 100}, -100, {400, 300});
        QCOMPARE(a->zoomScale(), 10.0);
        a->pan({-10000, -10000}, {400, 300});
        QCOMPARE(a->zoomX(), 400 * (1 - 10.0));
        a->close();
        QCOMPARE(a->zoomScale(), 1.0);
    }

    // A drag starting and a grid zoom beginning clear the hovered asset and end every session
    // of the shared player (which pauses it).
    void aDragAndAZoomClearTheHoverAndPauseThePlayer()
    {
        hover_playback::installPauses(*m_scope);
        AssetHover *hovered = AssetHoverScope::of(*m_scope).assetHoverProvider();
        HoverPlayerService *player = PlaybackScope::of(*m_scope).hoverPlayerServiceProvider();
        hovered->setAssetId(QStringLiteral("a"));
        player->attach();
        player->attach();
        DragState::of(*m_scope).startDrag();
        QCOMPARE(hovered->assetId(), QString());
        QCOMPARE(player->attachCount(), 0);
        DragState::of(*m_scope).endDrag();

        hovered->setAssetId(QStringLiteral("b"));
        player->attach();
        CenterPanelScope::of(*m_scope).gridZoomInteractionProvider()->setState(true);
        QCOMPARE(hovered->assetId(), QString());
        QCOMPARE(player->attachCount(), 0);
    }

    // The video box: leaving it closes after the dismiss delay clamped to 350..5000 ms, leaving
    // the card after the plain one; a wander over the window after the jump delay; an
    // interaction holds it open and its end closes 500 ms later.
    void videoCloseRules_data()
    {
        QTest::addColumn<double>("dismiss");
        QTest::addColumn<int>("afterCard");
        QTest::addColumn<int>("afterBox");
        QTest::newRow("default") << 300.0 << 300 << 350;
        QTest::newRow("100") << 100.0 << 100 << 350;
        QTest::newRow("9000") << 9000.0 << 9000 << 5000;
    }
    void videoCloseRules()
    {
        QFETCH(double, dismiss);
        QFETCH(int, afterCard);
        QFETCH(int, afterBox);
        m_settings->hoverDismissDelayMs = dismiss;
        TestClock clock;
        auto v = video("v", clock);
        v->showFullOverlay({520, 430});
        QVERIFY(v->isOpen());
        QCOMPARE(v->source(), QStringLiteral("/m/v.mp4"));
        QCOMPARE(lock()->assetId(), QStringLiteral("v"));
        v->hideFullOverlay();
        QCOMPARE(clock.pending, afterCard);
        // A second opening keeps the box where it was.
        v->showFullOverlay({600, 480});
        QCOMPARE(v->anchor(), QPointF(520, 430));
        QCOMPARE(clock.pending, -1);
        v->overlayEntered();
        v->overlayExited();
        QCOMPARE(clock.pending, afterBox);
        // Wandering with a close pending keeps it; with none, the jump delay.
        v->outsideHover({900, 100});
        QCOMPARE(clock.pending, afterBox);
        v->overlayEntered();
        v->overlayExited();
        v->interactionStarted();
        QCOMPARE(clock.pending, -1);
        v->outsideHover({900, 100});
        QCOMPARE(clock.pending, -1);
        v->interactionEnded();
        QCOMPARE(clock.pending, 500);
        // An end without a start leaves the count at 0.
        v->interactionEnded();
        QCOMPARE(v->interactionCount(), 0);
        v->closeTimerFired();
        QVERIFY(!v->isOpen());
        QVERIFY(v->source().isEmpty());
        QVERIFY(lock()->assetId().isEmpty());
    }

    void aVideoOrSoundWithoutASourceDoesNotOpen()
    {
        TestClock clock;
        auto v = video("v", clock, std::nullopt);
        auto a = audio("a", clock, QString());
        for (HoverImageOverlayState *state : {static_cast<HoverImageOverlayState *>(v.get()), static_cast<HoverImageOverlayState *>(a.get())}) {
            state->showFullOverlay({520, 430});
            QVERIFY(!state->isOpen());
            QVERIFY(state->overTrigger());
            QVERIFY(lock()->assetId().isEmpty());
            QVERIFY(m_opened.isEmpty());
            state->outsideHover({900, 100});
            QCOMPARE(clock.pending, -1);
        }
    }

    // The sound box closes by the image overlay's delays, before and after it was entered.
    void soundCloseRules_data()
    {
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<int>("dismiss");
        QTest::addColumn<int>("jump");
        QTest::newRow("defaults") << true << 300 << 1000;
        QTest::newRow("settings not loaded") << false << 160 << 1000;
    }
    void soundCloseRules()
    {
        QFETCH(bool, loaded);
        QFETCH(int, dismiss);
        QFETCH(int, jump);
        if (!loaded)
            m_settings.reset();
        TestClock clock;
        auto a = audio("a", clock);
        a->showFullOverlay({520, 430});
        QVERIFY(a->isOpen());
        QCOMPARE(a->source(), QStringLiteral("/m/a.flac"));
        QCOMPARE(lock()->assetId(), QStringLiteral("a"));
        QCOMPARE(m_opened, QStringList{"a"});
        // At most 580 × 250, beside the pointer.
        QCOMPARE(a->boxRect({1280, 800}, a->anchor()).size(), QSizeF(580, 250));
        a->hideFullOverlay();
        QCOMPARE(clock.pending, dismiss);
        // Near where it opened, or over the card's corner button, before the box was entered: held.
        a->outsideHover({560, 470});
        QCOMPARE(clock.pending, -1);
        a->outsideHover({300 + 250 - 96 + 2, 200 + 250 + 20});
        QCOMPARE(clock.pending, -1);
        // Elsewhere: the jump delay; with a close pending, further moves leave it.
        a->outsideHover({1000, 100});
        QCOMPARE(clock.pending, jump);
        a->outsideHover({1100, 150});
        QCOMPARE(clock.pending, jump);
        // A second opening inserts nothing, stays where it was and forgets the box was entered.
        a->overlayEntered();
        a->showFullOverlay({700, 500});
        QCOMPARE(a->anchor(), QPointF(520, 430));
        QCOMPARE(clock.pending, -1);
        QCOMPARE(m_opened, QStringList{"a"});
        a->overlayEntered();
        QCOMPARE(clock.pending, -1);
        a->overlayExited();
        QCOMPARE(clock.pending, dismiss);
        // Entered once, the trigger's region no longer holds it: the dismiss delay.
        a->overlayEntered();
        a->outsideHover({560, 470});
        QCOMPARE(clock.pending, dismiss);
        // Another asset's box took the lock meanwhile: closing leaves it.
        lock()->setAssetId(QStringLiteral("other"));
        a->closeTimerFired();
        QVERIFY(!a->isOpen());
        QVERIFY(a->source().isEmpty());
        QCOMPARE(lock()->assetId(), QStringLiteral("other"));
    }
};

QTEST_GUILESS_MAIN(HoverImageOverlayTest)
#include "hover_image_overlay_test.moc"
