// The video hover overlay in a real offscreen window (software renderer, real libmpv), through a
// card as the grid draws it: the pointer rests on a video card's magnifier, the window dims and
// the box plays the clip on the shared hover player; the scrub band seeks; the timeline shows
// the time under the pointer; leaving closes the box, gives the lock back and ends the session.
// Photographed under QUONTA_SHOT_DIR.
#include "playback/clips.h"
#include "hover_views_support.h"

#include "core/providers/app_scope.h"
#include "core/utils/preferences_store.h"
#include "features/asset_grid/cards/asset_hover_provider.h"
#include "features/asset_grid/cards/hoverable_card_state.h"
#include "features/playback/hover_player_service.h"
#include "features/playback/playback_scope.h"
#include "features/playback/video_surface.h"
#include "hover_video_playback.h"
#include "hover_video_preview_state.h"
#include "video_magnifier_button_state.h"
#include "features/animated_pictures/animated_raster_playback.h"

#include <QPointer>
#include <QProcess>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <clocale>


namespace {

bool isNear(QColor c, QColor expected)
{
    return std::abs(c.red() - expected.red()) < 60 && std::abs(c.green() - expected.green()) < 60 &&
           std::abs(c.blue() - expected.blue()) < 60;
}

} // namespace

class HoverVideoViewsTest : public QObject {
    Q_OBJECT
    OffscreenStage m_stage;
    QTemporaryDir m_home;
    std::shared_ptr<PreferencesStore> m_preferences;
    std::unique_ptr<AppScope> m_scope;
    QString m_clip;
    QString m_gif;

    AssetIdState *lock() { return AssetHoverScope::of(*m_scope).activeHoverOverlayAssetIdProvider(); }
    QQuickItem *content() { return m_stage.window()->contentItem(); }
    QQuickItem *box() { return visibleNamed(content(), QStringLiteral("hoverVideoOverlayBox")); }

    QColor pixelAt(QPoint p)
    {
        const QImage shot = m_stage.window()->grabWindow();
        return shot.pixelColor(int(p.x() * shot.devicePixelRatio()), int(p.y() * shot.devicePixelRatio()));
    }

    QQuickItem *placeCard(bool animated = false)
    {
        QQuickItem *card = m_stage.place(
            "import Quonta.AssetGrid\nimport Quonta.AssetHover\n"
            "HoverableAssetCard { x: 300; y: 200; width: 250; height: 250; assetId: \"v\"\n"
            "  hoverLayer: Component { AssetCardHoverOverlay {} }\n"
            "  actions: GridCellActions {}\n"
            "  Rectangle { anchors.fill: parent; radius: 12; color: \"#3b6ea5\" } }");
        if (!card)
            return nullptr;
        card->setProperty("scope", QVariant::fromValue(m_scope.get()));
        Asset asset;
        asset.id = QStringLiteral("v");
        asset.filename = animated ? QStringLiteral("loop.gif") : QStringLiteral("clip.MP4");
        asset.filePath = animated ? m_gif : m_clip;
        asset.mimeType = animated ? QStringLiteral("image/gif") : QStringLiteral("video/mp4");
        asset.isAnimated = animated;
        asset.width = 320;
        asset.height = 240;
        card->setProperty("hoverAsset", QVariant::fromValue(CardAsset(asset)));
        HoverableCardState::Dependencies deps;
        deps.previewSettings = [] {
            PreviewSettingsState s;
            s.hoverDebutDelayMs = 0;
            return std::optional<PreviewSettingsState>(s);
        };
        card->findChild<HoverableCardState *>()->setDependencies(std::move(deps));
        return card;
    }

    // Rests on the card until its layer shows. This scope's settings never load (no library): the
    // layer gets loaded ones, and hears the pointer that rests on it again.
    VideoMagnifierButtonState *restOnCard(QQuickItem *card)
    {
        QTest::mouseMove(m_stage.window(), QPoint(400, 300));
        QTest::mouseMove(m_stage.window(), QPoint(410, 310));
        VideoMagnifierButtonState *inCard = nullptr;
        if (!QTest::qWaitFor([&] { return (inCard = card->findChild<VideoMagnifierButtonState *>()) && inCard->hovering(); }, 5000))
            return nullptr;
        VideoMagnifierButtonState::Dependencies deps;
        deps.previewSettings = [] {
            PreviewSettingsState s;
            s.hoverDebutDelayMs = 50;
            return std::optional<PreviewSettingsState>(s);
        };
        deps.showReactionButton = [] { return true; };
        inCard->setDependencies(std::move(deps));
        inCard->pointerEntered();
        return inCard;
    }

    // Rests on the card's magnifier until the box opens: the card's overlay state, or none.
    HoverVideoPreviewState *openTheBox(QQuickItem *card)
    {
        QQuickItem *trigger = nullptr;
        if (!QTest::qWaitFor([&] { return (trigger = visibleNamed(card, QStringLiteral("magnifierTrigger"))) != nullptr; }, 5000))
            return nullptr;
        auto *overlay = card->findChild<HoverVideoPreviewState *>();
        if (!overlay)
            return nullptr;
        QTest::mouseMove(m_stage.window(), centreOf(trigger));
        return QTest::qWaitFor([&] { return overlay->isOpen(); }, 5000) ? overlay : nullptr;
    }

private slots:
    void initTestCase()
    {
        std::setlocale(LC_NUMERIC, "C");
        m_clip = quonta_test::makeClip(m_home.filePath(QStringLiteral("clip.mp4")), 4, QStringLiteral("red"), QStringLiteral("blue"), 320, 240);
        QVERIFY2(!m_clip.isEmpty(), "ffmpeg could not make the clip");
        m_gif = m_home.filePath(QStringLiteral("loop.gif"));
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                                                QStringLiteral("lavfi"), QStringLiteral("-i"),
                                                QStringLiteral("testsrc=size=160x120:rate=10:duration=2"), m_gif});
        QVERIFY2(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0, "ffmpeg could not make the GIF");
        m_preferences = std::make_shared<PreferencesStore>(m_home.filePath(QStringLiteral("preferences.json")));
        m_scope = std::make_unique<AppScope>(AppScope::Stores{.preferences = m_preferences});
        QVERIFY(m_stage.open(QSize(1280, 800)));
    }
    void cleanup() { m_stage.clear(); }
    void cleanupTestCase() { m_scope.reset(); }

    void restingOnAVideosMagnifierPlaysItInTheBox()
    {
        QQuickItem *card = placeCard();
        QVERIFY(card);
        QTest::mouseMove(m_stage.window(), QPoint(400, 300));
        QTest::mouseMove(m_stage.window(), QPoint(410, 310));
        QTRY_VERIFY(childNamed(card, QStringLiteral("assetCardHoverOverlay")));
        QPointer<HoverVideoPreviewState> overlay = openTheBox(card);
        QVERIFY(overlay);
        QCOMPARE(lock()->assetId(), QStringLiteral("v"));
        QCOMPARE(overlay->source(), m_clip);
        QTRY_VERIFY(box() && !overlay->closing());
        HoverPlayerService *service = PlaybackScope::of(*m_scope).hoverPlayerServiceProvider();
        QCOMPARE(service->attachCount(), 1);
        auto *playback = content()->findChild<HoverVideoPlayback *>();
        QVERIFY(playback);
        QTRY_VERIFY_WITH_TIMEOUT(playback->ready(), 10000);
        auto *surface = qobject_cast<VideoSurface *>(childNamed(content(), QStringLiteral("hoverVideoSurface")));
        QVERIFY(surface);
        QTRY_VERIFY_WITH_TIMEOUT(surface->framesRendered() > 2, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(playback->duration() > 3, 10000);
        // The texture is the clip's own size (under 960 px).
        QCOMPARE(service->existingVideoOutput()->outputSize(), QSize(320, 240));
        QQuickItem *b = box();
        const QPoint top = b->mapToScene(QPointF(b->width() / 2, b->height() * 0.3)).toPoint();
        QTRY_VERIFY_WITH_TIMEOUT(isNear(pixelAt(top), QColor(255, 0, 0)), 10000);

        // Into the box and over the scrub band: the pointer's place is the position asked for.
        QTest::mouseMove(m_stage.window(), centreOf(b));
        QTest::mouseMove(m_stage.window(), centreOf(b) + QPoint(2, 2));
        QTRY_VERIFY(overlay->overOverlay());
        const QPointF band = b->mapToScene(QPointF(b->width() * 0.75, b->height() * 0.85));
        QTest::mouseMove(m_stage.window(), band.toPoint() - QPoint(3, 0));
        QTest::mouseMove(m_stage.window(), band.toPoint());
        QTRY_VERIFY(playback->scrubbing());
        QCOMPARE(overlay->interactionCount(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(playback->progress() - 0.75) < 0.05, 5000);
        // The timeline's bubble shows the time under the pointer.
        const QPointF line = b->mapToScene(QPointF(b->width() * 0.5, b->height() - 8));
        QTest::mouseMove(m_stage.window(), line.toPoint());
        QTRY_VERIFY(!playback->scrubbing());
        QTest::mouseMove(m_stage.window(), line.toPoint() + QPoint(1, 0));
        QQuickItem *bubble = nullptr;
        QTRY_VERIFY((bubble = visibleNamed(content(), QStringLiteral("hoverVideoTimelineBubble"))) != nullptr);
        // The row: play and pause, the volume (kept as the global preview volume), the time.
        QQuickItem *time = visibleNamed(content(), QStringLiteral("hoverVideoTime"));
        QVERIFY(time);
        QVERIFY(time->property("text").toString().endsWith(QStringLiteral(" / 00:04")));
        m_stage.shoot(QStringLiteral("hover-video-overlay"));
        QQuickItem *volume = visibleNamed(content(), QStringLiteral("hoverVideoVolume"));
        QVERIFY(volume);
        QTest::mouseMove(m_stage.window(), centreOf(volume));
        QTRY_COMPARE(overlay->interactionCount(), 1);
        playback->applyVolume(35);
        QTRY_COMPARE(playback->volume(), 35.0);
        playback->toggleMute();
        QTRY_COMPARE(playback->volume(), 0.0);
        playback->toggleMute();
        QTRY_COMPARE(playback->volume(), 100.0);
        QQuickItem *playPause = visibleNamed(content(), QStringLiteral("hoverVideoPlayPause"));
        QVERIFY(playPause);
        // The scrub's end resumes the clip once its last seek is through: on a loaded machine
        // that comes after the volume's steps.
        QTRY_VERIFY_WITH_TIMEOUT(playback->playing(), 10000);
        QTest::mouseClick(m_stage.window(), Qt::LeftButton, Qt::NoModifier, centreOf(playPause));
        QTRY_VERIFY(!playback->playing());
        QTest::mouseClick(m_stage.window(), Qt::LeftButton, Qt::NoModifier, centreOf(playPause));
        QTRY_VERIFY(playback->playing());

        // The wheel zooms around the pointer; the zoom interaction ends 500 ms after the last notch.
        QTest::mouseMove(m_stage.window(), centreOf(b));
        for (int i = 0; i < 3; ++i) {
            QWheelEvent wheel(centreOf(b), m_stage.window()->mapToGlobal(centreOf(b)), QPoint(), QPoint(0, 120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(m_stage.window(), &wheel);
        }
        QTRY_VERIFY(std::abs(playback->zoomScale() - 1.12 * 1.12 * 1.12) < 0.001);
        QQuickItem *reset = nullptr;
        QTRY_VERIFY((reset = visibleNamed(content(), QStringLiteral("hoverVideoZoomReset"))) != nullptr);
        m_stage.shoot(QStringLiteral("hover-video-overlay-zoomed"));
        QTest::mouseClick(m_stage.window(), Qt::LeftButton, Qt::NoModifier, centreOf(reset));
        QTRY_COMPARE(playback->zoomScale(), 1.0);

        // Away from the box: it closes, the lock goes back, the session ends.
        QTest::mouseMove(m_stage.window(), QPoint(40, 760));
        QTRY_VERIFY_WITH_TIMEOUT(!overlay || !overlay->isOpen(), 5000);
        QVERIFY(lock()->assetId().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!box(), 5000);
        QTRY_COMPARE(service->attachCount(), 0);
    }

    // Resting on the card itself plays the clip there, with the compact timeline and the card's
    // reactions; the magnifier stops it and opens the box.
    void restingOnAVideoCardPlaysItInTheCard()
    {
        QQuickItem *card = placeCard();
        QVERIFY(card);
        VideoMagnifierButtonState *inCard = restOnCard(card);
        QVERIFY(inCard);
        QTRY_VERIFY(inCard->playingLocally());
        HoverPlayerService *service = PlaybackScope::of(*m_scope).hoverPlayerServiceProvider();
        QCOMPARE(service->attachCount(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(inCard->frameReady(), 10000);
        QVERIFY(visibleNamed(card, QStringLiteral("videoMagnifierInCard")));
        QVERIFY(visibleNamed(card, QStringLiteral("videoMagnifierTimeline")));
        QVERIFY(visibleNamed(card, QStringLiteral("videoMagnifierSocialStack")));
        // A frame that is not black, the clip's red top half, plays in the card.
        const QPoint top = card->mapToScene(QPointF(card->width() / 2, card->height() * 0.25)).toPoint();
        QTRY_VERIFY_WITH_TIMEOUT(isNear(pixelAt(top), QColor(255, 0, 0)), 10000);
        m_stage.shoot(QStringLiteral("hover-video-in-card"));

        // The magnifier: the card stops, the box opens on the same shared player.
        QQuickItem *trigger = visibleNamed(card, QStringLiteral("magnifierTrigger"));
        QVERIFY(trigger);
        QTest::mouseMove(m_stage.window(), centreOf(trigger));
        QTRY_VERIFY(!inCard->playingLocally());
        QTRY_VERIFY(box());
        QCOMPARE(service->attachCount(), 1);
        QTest::mouseMove(m_stage.window(), QPoint(40, 760));
        QTRY_VERIFY_WITH_TIMEOUT(!box(), 5000);
        QTRY_COMPARE(service->attachCount(), 0);
    }

    // An animated picture plays in its card on its own player under the card's scope, with no
    // session on the shared player; its magnifier pauses and rewinds it there and opens the box,
    // which plays it on a player of its own under the overlay's scope, with its play and time
    // row: a click pauses it, a scrub seeks it paused and its end plays it again.
    void anAnimatedPicturePlaysInItsCardAndInTheBox()
    {
        QQuickItem *card = placeCard(true);
        QVERIFY(card);
        VideoMagnifierButtonState *inCard = restOnCard(card);
        QVERIFY(inCard);
        QTRY_VERIFY(inCard->playingLocally() && inCard->frameReady());
        QVERIFY(visibleNamed(card, QStringLiteral("videoMagnifierAnimated")));
        HoverPlayerService *service = PlaybackScope::of(*m_scope).hoverPlayerServiceProvider();
        QCOMPARE(service->attachCount(), 0);
        auto controller = AnimatedRasterPlayback::of(*m_scope).animatedRasterPlaybackProvider().get(QStringLiteral("hover-card:v"));
        QTRY_VERIFY_WITH_TIMEOUT(controller->snapshot().isPlaying && controller->snapshot().progress() > 0, 10000);
        m_stage.shoot(QStringLiteral("hover-animated-in-card"));

        QPointer<HoverVideoPreviewState> overlay = openTheBox(card);
        QVERIFY(overlay);
        QTRY_VERIFY(!controller->snapshot().isPlaying);
        QCOMPARE(controller->snapshot().progress(), 0.0);
        QVERIFY(!inCard->playingLocally());
        QTRY_VERIFY(box() && !overlay->closing());
        auto *playback = content()->findChild<HoverVideoPlayback *>();
        QVERIFY(playback && playback->animated() && playback->ready());
        QVERIFY(visibleNamed(content(), QStringLiteral("hoverVideoAnimated")));
        QVERIFY(!visibleNamed(content(), QStringLiteral("hoverVideoSurface")));
        auto boxed = AnimatedRasterPlayback::of(*m_scope).animatedRasterPlaybackProvider().get(QStringLiteral("hover-overlay:v"));
        QTRY_VERIFY_WITH_TIMEOUT(boxed->snapshot().isPlaying && boxed->snapshot().progress() > 0, 10000);
        QCOMPARE(service->attachCount(), 0);
        // The box's time line and row read the scope's snapshot.
        QVERIFY(boxed->snapshot().canScrub());
        QCOMPARE(playback->duration(), boxed->snapshot().durationMs() / 1000.0);
        QVERIFY(!visibleNamed(content(), QStringLiteral("hoverVideoControls")));
        QQuickItem *time = visibleNamed(content(), QStringLiteral("hoverAnimatedTime"));
        QVERIFY(time && time->property("text").toString().contains(QStringLiteral(" / ")));
        QQuickItem *b = box();
        QTest::mouseMove(m_stage.window(), centreOf(b));
        QTest::mouseMove(m_stage.window(), centreOf(b) + QPoint(2, 2));
        QTRY_VERIFY(overlay->overOverlay());
        m_stage.shoot(QStringLiteral("hover-animated-overlay"));

        QQuickItem *playPause = visibleNamed(content(), QStringLiteral("hoverAnimatedPlayPause"));
        QVERIFY(playPause);
        QTest::mouseClick(m_stage.window(), Qt::LeftButton, Qt::NoModifier, centreOf(playPause));
        QTRY_VERIFY(!boxed->snapshot().isPlaying && !playback->playing());
        QTest::mouseClick(m_stage.window(), Qt::LeftButton, Qt::NoModifier, centreOf(playPause));
        QTRY_VERIFY(boxed->snapshot().isPlaying);

        // Over the scrub band: paused at the pointer's place while the pointer moves.
        const QPointF band = b->mapToScene(QPointF(b->width() * 0.75, b->height() * 0.85));
        QTest::mouseMove(m_stage.window(), band.toPoint() - QPoint(3, 0));
        QTest::mouseMove(m_stage.window(), band.toPoint());
        QTRY_VERIFY(playback->scrubbing());
        QTRY_VERIFY(!boxed->snapshot().isPlaying && std::abs(boxed->snapshot().progress() - 0.75) < 0.1);
        QTest::mouseMove(m_stage.window(), centreOf(b));
        QTRY_VERIFY(!playback->scrubbing());
        QTRY_VERIFY(boxed->snapshot().isPlaying);

        QTest::mouseMove(m_stage.window(), QPoint(40, 760));
        QTRY_VERIFY_WITH_TIMEOUT(!box(), 5000);
        QCOMPARE(service->attachCount(), 0);
    }
};

QTEST_MAIN(HoverVideoViewsTest)
#include "hover_video_views_test.moc"
