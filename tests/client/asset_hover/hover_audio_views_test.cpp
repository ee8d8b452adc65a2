// The sound hover box in a real offscreen window (real libmpv), through a card as the grid draws
// it: the pointer rests on a sound card's note, the box opens beside it with the stored bars and
// plays the sound on the shared hover player; the wheel anywhere over it and the speaker set the
// volume; a sweep over the strip above the bars seeks once it moved past 5 px; leaving closes
// the box, gives the lock back and ends the session. Photographed under QUONTA_SHOT_DIR.
#include "hover_views_support.h"

#include "core/providers/app_scope.h"
#include "core/utils/preferences_store.h"
#include "features/asset_grid/cards/asset_hover_provider.h"
#include "features/asset_grid/cards/hoverable_card_state.h"
#include "features/playback/hover_player_service.h"
#include "features/playback/playback_scope.h"
#include "hover_audio_playback.h"
#include "hover_audio_preview_state.h"

#include <QPointer>
#include <QProcess>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <clocale>
#include <stdexcept>

namespace {

QString makeTone(const QString &path, int seconds)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                                            QStringLiteral("lavfi"), QStringLiteral("-i"),
                                            QStringLiteral("sine=frequency=440:duration=%1").arg(seconds), path});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        return {};
    return path;
}

QByteArray rampBars(int n)
{
    QByteArray bars;
    for (int i = 0; i < n; ++i)
        bars.append(char(40 + (i * 7) % 200));
    return bars;
}

} // namespace

class HoverAudioViewsTest : public QObject {
    Q_OBJECT
    OffscreenStage m_stage;
    QTemporaryDir m_home;
    std::shared_ptr<PreferencesStore> m_preferences;
    std::unique_ptr<AppScope> m_scope;
    QString m_tone;

    AssetIdState *lock() { return AssetHoverScope::of(*m_scope).activeHoverOverlayAssetIdProvider(); }
    QQuickItem *content() { return m_stage.window()->contentItem(); }
    QQuickItem *box() { return visibleNamed(content(), QStringLiteral("hoverAudioOverlayBox")); }

    void wheelAt(QPoint p, int angle)
    {
        QWheelEvent wheel(p, m_stage.window()->mapToGlobal(p), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(m_stage.window(), &wheel);
    }

    QQuickItem *placeCard(std::function<QByteArray(const QString &)> bars)
    {
        QQuickItem *card = m_stage.place(
            "import Quonta.AssetGrid\nimport Quonta.AssetHover\n"
            "HoverableAssetCard { x: 300; y: 200; width: 250; height: 250; assetId: \"s\"\n"
            "  hoverLayer: Component { AssetCardHoverOverlay {} }\n"
            "  actions: GridCellActions {}\n"
            "  Rectangle { anchors.fill: parent; radius: 12; color: \"#6a4c93\" } }");
        if (!card)
            return nullptr;
        card->setProperty("scope", QVariant::fromValue(m_scope.get()));
        Asset asset;
        asset.id = QStringLiteral("s");
        asset.filename = QStringLiteral("tone.FLAC");
        asset.filePath = m_tone;
        asset.mimeType = QStringLiteral("audio/flac");
        card->setProperty("hoverAsset", QVariant::fromValue(CardAsset(asset)));
        HoverableCardState::Dependencies deps;
        deps.previewSettings = [] {
            PreviewSettingsState s;
            s.hoverDebutDelayMs = 0;
            return std::optional<PreviewSettingsState>(s);
        };
        card->findChild<HoverableCardState *>()->setDependencies(std::move(deps));
        m_bars = std::move(bars);
        return card;
    }
    std::function<QByteArray(const QString &)> m_bars;

    // Rests on the card's note until the box shows; the state, or none.
    HoverAudioPreviewState *openBox(QQuickItem *card)
    {
        QTest::mouseMove(m_stage.window(), QPoint(400, 300));
        QTest::mouseMove(m_stage.window(), QPoint(410, 310));
        QQuickItem *trigger = nullptr;
        if (!QTest::qWaitFor([&] { return (trigger = visibleNamed(card, QStringLiteral("magnifierTrigger"))) != nullptr; }, 5000))
            return nullptr;
        if (!childNamed(card, QStringLiteral("audioMagnifierButton")))
            return nullptr;
        auto *overlay = card->findChild<HoverAudioPreviewState *>();
        if (!overlay)
            return nullptr;
        overlay->setWaveformReader(m_bars);
        QTest::mouseMove(m_stage.window(), centreOf(trigger));
        if (!QTest::qWaitFor([&] { return overlay->isOpen() && box(); }, 5000))
            return nullptr;
        return overlay;
    }

private slots:
    void initTestCase()
    {
        std::setlocale(LC_NUMERIC, "C");
        m_tone = makeTone(m_home.filePath(QStringLiteral("tone.flac")), 4);
        QVERIFY2(!m_tone.isEmpty(), "ffmpeg could not make the tone");
        m_preferences = std::make_shared<PreferencesStore>(m_home.filePath(QStringLiteral("preferences.json")));
        m_scope = std::make_unique<AppScope>(AppScope::Stores{.preferences = m_preferences});
        QVERIFY(m_stage.open(QSize(1280, 800)));
    }
    void cleanup() { m_stage.clear(); }
    void cleanupTestCase() { m_scope.reset(); }

    void restingOnASoundsNotePlaysItInTheBox()
    {
        QQuickItem *card = placeCard([](const QString &) { return rampBars(200); });
        QVERIFY(card);
        QPointer<HoverAudioPreviewState> overlay = openBox(card);
        QVERIFY(overlay);
        QCOMPARE(lock()->assetId(), QStringLiteral("s"));
        QCOMPARE(overlay->source(), m_tone);
        QQuickItem *b = box();
        QCOMPARE(QSizeF(b->width(), b->height()), QSizeF(580, 250));
        HoverPlayerService *service = PlaybackScope::of(*m_scope).hoverPlayerServiceProvider();
        QCOMPARE(service->attachCount(), 1);
        auto *playback = content()->findChild<HoverAudioPlayback *>();
        QVERIFY(playback);
        QVERIFY(playback->hasPlayer());
        QCOMPARE(playback->waveform().size(), 200);
        QQuickItem *painter = visibleNamed(content(), QStringLiteral("hoverAudioWaveform"));
        QVERIFY(painter);
        QCOMPARE(painter->property("knob").toBool(), false);
        QCOMPARE(painter->width(), 556.0);
        QTRY_VERIFY_WITH_TIMEOUT(playback->duration() > 3, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(playback->progress() > 0, 10000);
        QQuickItem *time = visibleNamed(content(), QStringLiteral("hoverAudioTime"));
        QVERIFY(time);
        QVERIFY(time->property("text").toString().endsWith(QStringLiteral(" / 00:04")));

        // Into the box: it holds; the wheel anywhere over it, up a notch, is +4.
        QTest::mouseMove(m_stage.window(), centreOf(b));
        QTest::mouseMove(m_stage.window(), centreOf(b) + QPoint(2, 2));
        QTRY_VERIFY(overlay->overOverlay());
        playback->applyVolume(50);
        QTRY_COMPARE(playback->volume(), 50.0);
        wheelAt(b->mapToScene(QPointF(20, 20)).toPoint(), 120);
        QTRY_COMPARE(playback->volume(), 54.0);
        const QPoint overBars = b->mapToScene(QPointF(b->width() / 2, b->height() - 44 - 24)).toPoint();
        wheelAt(overBars, -120);
        QTRY_COMPARE(playback->volume(), 50.0);
        // The speaker mutes at 35 and gives 100 back.
        playback->applyVolume(35);
        QTRY_COMPARE(playback->volume(), 35.0);
        QQuickItem *mute = visibleNamed(content(), QStringLiteral("hoverAudioMute"));
        QVERIFY(mute);
        QTest::mouseClick(m_stage.window(), Qt::LeftButton, Qt::NoModifier, centreOf(mute));
        QTRY_COMPARE(playback->volume(), 0.0);
        QTest::mouseClick(m_stage.window(), Qt::LeftButton, Qt::NoModifier, centreOf(mute));
        QTRY_COMPARE(playback->volume(), 100.0);

        // Over the strip above the bars (92 to 123 px up): the first move only sets the origin,
        // one more than 5 px away scrubs to the fraction under the pointer.
        const double stripY = b->height() - 108;
        QTest::mouseMove(m_stage.window(), b->mapToScene(QPointF(b->width() * 0.25, stripY)).toPoint());
        QTest::mouseMove(m_stage.window(), b->mapToScene(QPointF(b->width() * 0.25 + 2, stripY)).toPoint());
        QVERIFY(!playback->scrubbing());
        QTest::mouseMove(m_stage.window(), b->mapToScene(QPointF(b->width() * 0.75, stripY)).toPoint());
        QTRY_VERIFY(playback->scrubbing());
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(playback->progress() - 0.75) < 0.1, 5000);
        QVERIFY(overlay->isOpen() && !overlay->closing());
        // Over the bars the strip is covered: no seek from there.
        const int seeks = playback->seeksSent();
        QTest::mouseMove(m_stage.window(), overBars);
        QTest::mouseMove(m_stage.window(), overBars + QPoint(40, 0));
        QCOMPARE(playback->seeksSent(), seeks);
        m_stage.shoot(QStringLiteral("hover-audio-overlay"));

        // Away from the box: it closes, the lock goes back, the session ends.
        QTest::mouseMove(m_stage.window(), QPoint(40, 760));
        QTRY_VERIFY_WITH_TIMEOUT(!overlay || !overlay->isOpen(), 5000);
        QVERIFY(lock()->assetId().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!box(), 5000);
        QTRY_COMPARE(service->attachCount(), 0);
    }

    // A sound without stored bars (an encrypted one has none) or whose read fails: the plain bar,
    // and it plays all the same.
    void withoutBarsThePlainBar_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("none stored") << false;
        QTest::newRow("the read fails") << true;
    }
    void withoutBarsThePlainBar()
    {
        QFETCH(bool, fails);
        QQuickItem *card = placeCard([fails](const QString &) -> QByteArray {
            if (fails)
                throw std::runtime_error("no waveform");
            return {};
        });
        QVERIFY(card);
        if (fails)
            QTest::ignoreMessage(QtInfoMsg, "Waveform load failed in hover: no waveform");
        QPointer<HoverAudioPreviewState> overlay = openBox(card);
        QVERIFY(overlay);
        auto *playback = content()->findChild<HoverAudioPlayback *>();
        QVERIFY(playback);
        QVERIFY(playback->waveform().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(playback->progress() > 0, 10000);
        if (!fails)
            m_stage.shoot(QStringLiteral("hover-audio-overlay-plain"));
        QTest::mouseMove(m_stage.window(), QPoint(40, 760));
        QTRY_VERIFY_WITH_TIMEOUT(!overlay || !overlay->isOpen(), 5000);
    }
};

QTEST_MAIN(HoverAudioViewsTest)
#include "hover_audio_views_test.moc"
