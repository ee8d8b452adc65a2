// The time line over the real engine and the real detail player, on a temporary library with a
// sound made by ffmpeg (the player has no video output to draw into here): the dock takes the player's duration once the player appears, an
// interval drawn and a point at the playhead become events, a landmark is added and dragged,
// then edited, made preferred and deleted in its inspector, the event's label edited in its
// own, and each lands in the engine.
#include "api/import.h"
#include "bridge/wait_for.h"
#include "core/providers/app_scope.h"
#include "core/selection/selection_providers.h"
#include "features/playback/detail_player_service.h"
#include "features/playback/playback_scope.h"
#include "features/semantic_media/data/semantic_media_repository.h"
#include "features/semantic_media/timeline/dock/semantic_timeline_dock.h"
#include "event_inspector_panel.h"
#include "landmark_inspector_panel.h"
#include "playback/bounded.h"
#include "support/temporary_libraries.h"
#include "widgets/qml_dialog.h"

#include <QProcess>
#include <QTest>

namespace {

constexpr int kWait = 20000;

} // namespace

class TimelineDockEngineTest : public QObject {
    Q_OBJECT
    quonta_test::TemporaryLibraries m_libraries;

private slots:
    void initTestCase() { m_libraries.startEngine(); }

    void eventsAndLandmarksReachTheEngine()
    {
        m_libraries.openNext(QStringLiteral("timeline"));
        const QString path = m_libraries.filePath(QStringLiteral("walk.m4a"));
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                                                QStringLiteral("lavfi"), QStringLiteral("-i"),
                                                QStringLiteral("sine=frequency=440:duration=4"), QStringLiteral("-c:a"),
                                                QStringLiteral("aac"), path});
        QVERIFY(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);
        const QString video = quonta_test::idsOf(quonta::waitFor(api::importAssets({path}))).value(0);
        QVERIFY(!video.isEmpty());

        AppScope scope;
        QStringList labels{QStringLiteral("Walk"), QStringLiteral("Stop")};
        DialogHost dialogs({.responder = [&](const QString &type, const QVariantMap &) -> std::optional<QVariant> {
            if (type == QStringLiteral("GlassConfirmationDialog"))
                return QVariant(true);
            return labels.isEmpty() ? QVariant() : QVariant(labels.takeFirst());
        }});
        SemanticTimelineDockState dock;
        dock.setScope(&scope);
        dock.setDialogs(&dialogs);
        dock.setAssetId(video);
        dock.setAvailableWidth(484); // a 400 px track
        QTRY_VERIFY_WITH_TIMEOUT(dock.content() == SemanticTimelineDockState::Content::Ready, kWait);
        QVERIFY(dock.showsEmptyStatus());
        QCOMPARE(dock.durationUs(), 1);

        // The player appears after the dock: the dock attaches to it and takes its duration.
        DetailPlayerService *service = PlaybackScope::of(scope).detailPlayerServiceProvider();
        QVERIFY(!service->existingPlayer());
        auto playing = service->play(path);
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(dock.playerDurationUs() - 4'000'000) < 100'000, kWait);
        QCOMPARE(dock.durationUs(), dock.playerDurationUs());
        QTRY_VERIFY_WITH_TIMEOUT(dock.positionUs() > 0, kWait);
        MpvPlayer *player = service->existingPlayer();
        player->pause();
        QTRY_VERIFY_WITH_TIMEOUT(!player->playing(), kWait);

        // An interval from a quarter to a half of the track.
        dock.beginIntervalDrag(100);
        dock.moveIntervalDrag(200);
        dock.finishIntervalDrag();
        QTRY_VERIFY_WITH_TIMEOUT(!dock.busy() && dock.events().size() == 1, kWait);
        const auto stored = quonta::waitFor(SemanticMediaRepository().eventAggregatesForAsset(video));
        QCOMPARE(stored.size(), 1);
        const TemporalEvent walk = stored.first().event;
        QCOMPARE(walk.label, QStringLiteral("Walk"));
        QVERIFY(walk.authority == SemanticAuthority::manual);
        const qint64 quarter = dock.geometry().xToMicroseconds(100);
        QCOMPARE(walk.extent, TemporalExtent::interval(quarter, dock.geometry().xToMicroseconds(200)));
        // The new event is what the details panel inspects.
        const auto *selected = std::get_if<TemporalEventContextualSelection>(&*scope.contextualSelection()->state());
        QVERIFY(selected);
        QCOMPARE(selected->aggregate.event.id, walk.id);

        // A point event at the playhead, where the player stopped.
        const qint64 playhead = dock.positionUs();
        dock.createPointAtPlayhead();
        QTRY_VERIFY_WITH_TIMEOUT(!dock.busy() && dock.events().size() == 2, kWait);
        const auto both = quonta::waitFor(SemanticMediaRepository().eventAggregatesForAsset(video));
        const auto stop = std::find_if(both.cbegin(), both.cend(), [](const auto &a) { return a.event.label == QStringLiteral("Stop"); });
        QVERIFY(stop != both.cend());
        QCOMPARE(stop->event.extent, TemporalExtent::point(playhead));

        // A landmark on the interval, then dragged 50 px to the right.
        dock.selectEvent(walk.id);
        QVERIFY(dock.canAddLandmark());
        dock.beginLandmarkDraft();
        dock.setLandmarkLabel(QStringLiteral("  heel "));
        dock.addLandmark();
        QTRY_VERIFY_WITH_TIMEOUT(!dock.busy() && !dock.composerOpen(), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(dock.landmarks().size(), 1, kWait);
        const QString landmarkId = dock.landmarks().first().id;
        const double x = dock.landmarks().first().box.center().x();
        dock.beginLandmarkDrag(landmarkId);
        dock.moveLandmarkDrag(50);
        dock.finishLandmarkDrag();
        QTRY_VERIFY_WITH_TIMEOUT(!dock.busy(), kWait);
        const auto withLandmark = quonta::waitFor(SemanticMediaRepository().eventAggregatesForAsset(video));
        const auto walked = std::find_if(withLandmark.cbegin(), withLandmark.cend(),
                                         [&](const auto &a) { return a.event.id == walk.id; });
        QCOMPARE(walked->landmarks.size(), 1);
        const TemporalLandmark heel = walked->landmarks.first();
        QCOMPARE(heel.role, QStringLiteral("marker"));
        QCOMPARE(heel.label, QStringLiteral("heel"));
        QCOMPARE(heel.timestampUs, dock.geometry().xToMicroseconds(x + 50));
        // Within a hundredth of a pixel: the time goes through whole microseconds. QTRY_COMPARE's
        // loop compares doubles exactly, so a near miss waited out its whole timeout twice over.
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(dock.landmarks().first().box.center().x() - (x + 50)) < 0.01, kWait);
        QVERIFY(quonta_test::within(std::move(playing), kWait).value_or(false));

        // The landmark's inspector: a new role, made the preferred one, then deleted: the event
        // shows again without it.
        LandmarkInspectorPanelState landmarkInspector;
        landmarkInspector.setScope(&scope);
        landmarkInspector.setDialogs(&dialogs);
        dock.selectLandmark(landmarkId);
        QVERIFY(landmarkInspector.shown());
        landmarkInspector.edit();
        landmarkInspector.setRoleText(QStringLiteral("beat"));
        landmarkInspector.save();
        QTRY_VERIFY_WITH_TIMEOUT(!landmarkInspector.busy() && !landmarkInspector.editing(), kWait);
        landmarkInspector.togglePreferred();
        QTRY_VERIFY_WITH_TIMEOUT(!landmarkInspector.busy() && landmarkInspector.preferred(), kWait);
        const auto preferred = quonta::waitFor(SemanticMediaRepository().eventAggregate(walk.id));
        QVERIFY(preferred);
        QCOMPARE(preferred->event.preferredSyncLandmarkId, landmarkId);
        QCOMPARE(preferred->landmarks.first().role, QStringLiteral("beat"));
        landmarkInspector.deleteLandmark();
        QTRY_VERIFY_WITH_TIMEOUT(!landmarkInspector.shown(), kWait);
        const auto *back = std::get_if<TemporalEventContextualSelection>(&*scope.contextualSelection()->state());
        QVERIFY(back);
        QCOMPARE(back->aggregate.event.id, walk.id);
        QVERIFY(back->aggregate.landmarks.isEmpty());
        QVERIFY(quonta::waitFor(SemanticMediaRepository().eventAggregate(walk.id))->landmarks.isEmpty());

        // The event's inspector edits its label.
        EventInspectorPanelState eventInspector;
        eventInspector.setScope(&scope);
        eventInspector.setDialogs(&dialogs);
        QVERIFY(eventInspector.shown());
        eventInspector.edit();
        eventInspector.setLabelText(QStringLiteral("Walk far"));
        eventInspector.save();
        QTRY_VERIFY_WITH_TIMEOUT(!eventInspector.busy() && !eventInspector.editing(), kWait);
        QCOMPARE(quonta::waitFor(SemanticMediaRepository().eventAggregate(walk.id))->event.label, QStringLiteral("Walk far"));
        QTRY_VERIFY_WITH_TIMEOUT(dock.events().size() == 2, kWait);
    }
};

QTEST_MAIN(TimelineDockEngineTest)
#include "timeline_dock_engine_test.moc"
