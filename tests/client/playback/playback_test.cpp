// Real playback through libmpv: the registry's counting and release path, the detail player
// service opening, playing, following the volume setting, stopping and failing; the video item
// drawing frames (in the renderer the environment asks for: software offscreen, OpenGL under
// Xvfb) and surviving its player's release; and a file the engine serves over its loopback API
// with the session in the URL, whose credentials never reach the log.
#include "bounded.h"
#include "clips.h"
#include "support/log_lines.h"

#include "api/api_server.h"
#include "api/import.h"
#include "api/init.h"
#include "bridge/engine_lib.h"
#include "bridge/wait_for.h"
#include "core/services/library_scoped_request.h"
#include "core/settings/settings_store.h"
#include "core/settings/view_settings.h"
#include "detail_player_keys.h"
#include "detail_player_service.h"
#include "embedded_video_playback_options.h"
#include "mpv_player.h"
#include "player_registry.h"
#include "video_surface.h"

#include <QImage>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>
#include <clocale>

namespace {

QStringList &g_log = quonta_test::logLines();

int countOf(const QString &fragment)
{
    return int(std::count_if(g_log.begin(), g_log.end(), [&](const QString &l) { return l.contains(fragment); }));
}

bool isNear(QColor c, QColor expected)
{
    return std::abs(c.red() - expected.red()) < 60 && std::abs(c.green() - expected.green()) < 60 &&
           std::abs(c.blue() - expected.blue()) < 60;
}

} // namespace

class PlaybackTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QTemporaryDir m_appData;
    QString m_clip;   // 2 s, red over blue, with sound
    QString m_second; // 1 s, green over yellow
    PlayerRegistry m_registry;
    std::unique_ptr<PreviewSettings> m_settings;
    std::unique_ptr<DetailPlayerService> m_service;
    std::unique_ptr<QQuickWindow> m_window;
    QPointer<VideoSurface> m_surface;
    QString m_libraryId;
    quint16 m_port = 0;

    QString expectedRenderer() const
    {
        const QString asked = qEnvironmentVariable("QUONTA_EXPECT_RENDERER");
        return asked.isEmpty() ? QStringLiteral("software") : asked;
    }

    // The window's picture at a point of the item, in item coordinates relative to its size.
    QColor pixelAt(double fx, double fy)
    {
        const QImage shot = m_window->grabWindow();
        const QPointF p = m_surface->mapToScene(QPointF(m_surface->width() * fx, m_surface->height() * fy));
        const double dpr = shot.devicePixelRatio();
        return shot.pixelColor(int(p.x() * dpr), int(p.y() * dpr));
    }

private slots:
    void initTestCase()
    {
        // libmpv refuses to start under any other numeric locale.
        std::setlocale(LC_NUMERIC, "C");
        quonta_test::startKeepingLog();
        m_clip = quonta_test::makeClip(m_dir.filePath(QStringLiteral("red over blue.mp4")), 2, QStringLiteral("red"), QStringLiteral("blue"));
        m_second = quonta_test::makeClip(m_dir.filePath(QStringLiteral("second.mp4")), 1, QStringLiteral("green"), QStringLiteral("yellow"));
        QVERIFY2(!m_clip.isEmpty() && !m_second.isEmpty(), "ffmpeg could not make the clips");

        quonta::waitFor(EngineLib::instance().init());
        quonta::waitFor(api::setupAppDataDir(m_appData.path()));
        quonta::waitFor(api::createLibrary({.name = QStringLiteral("Play.quonta"), .parentDir = m_dir.path()}));
        m_libraryId = api::getCurrentLibraryId();
        m_port = quonta::waitFor(api::startApiServer());
        m_settings = std::make_unique<PreviewSettings>(librarySettingsStore());

        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(320, 240);
        m_window->setColor(Qt::black);
        m_surface = new VideoSurface(m_window->contentItem());
        m_surface->setSize(QSizeF(320, 240));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanupTestCase()
    {
        m_service.reset();
        m_window.reset();
        quonta_test::stopKeepingLog();
    }

    void theRegistryCountsEachPlayerOnce()
    {
        PlayerRegistry registry;
        auto *a = new MpvPlayer({}, &registry);
        auto *b = new MpvPlayer({}, &registry);
        g_log.clear();
        registry.registerPlayer(a);
        registry.registerPlayer(a);
        registry.registerPlayer(b);
        QCOMPARE(registry.count(), 2);
        registry.unregisterPlayer(b);
        QCOMPARE(g_log.filter(QStringLiteral("PlayerRegistry")),
                 QStringList({"PlayerRegistry: Registered player (Total: 1)", "PlayerRegistry: Registered player (Total: 1)",
                              "PlayerRegistry: Registered player (Total: 2)", "PlayerRegistry: Unregistered player (Total: 1)"}));

        // Released through the registry: paused, released, deleted, counted.
        QPointer<MpvPlayer> guard(a);
        g_log.clear();
        QVERIFY(quonta_test::succeeds(registry.disposePlayer(a, QStringLiteral("test release"))));
        QTRY_VERIFY_WITH_TIMEOUT(!guard, 5000);
        QCOMPARE(registry.count(), 0);
        QCOMPARE(g_log.filter(QStringLiteral("PlayerRegistry")),
                 QStringList({"PlayerRegistry: Disposing player (test release)", "PlayerRegistry: Unregistered player (Total: 0)"}));

        // A release that fails (the player is gone from libmpv already) is logged and still counted.
        b->dispose();
        g_log.clear();
        QVERIFY(quonta_test::succeeds(registry.disposePlayer(b, QStringLiteral("never registered"))));
        const QStringList lines = g_log.filter(QStringLiteral("PlayerRegistry"));
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.value(0), QStringLiteral("PlayerRegistry: Disposing player (never registered)"));
        QVERIFY2(lines.value(1).startsWith(QStringLiteral("PlayerRegistry: Error disposing player: ")), qPrintable(lines.value(1)));
        QCOMPARE(lines.value(2), QStringLiteral("PlayerRegistry: Unregistered player (Total: 0)"));
    }

    void thePresetIsWrittenInOrder()
    {
        MpvPlayer player;
        QVERIFY(quonta_test::succeeds(EmbeddedVideoPlaybackOptions::apply(&player, true)));
        const auto read = [&](const char *name) { return quonta_test::within(QCoro::Task<QString>([](MpvPlayer *p, QString n) -> QCoro::Task<QString> {
                                                      auto f = p->readProperty(n);
                                                      co_return co_await f;
                                                  }(&player, QString::fromLatin1(name)))).value_or(QStringLiteral("?")); };
        QCOMPARE(read("hwdec"), QStringLiteral("auto-copy"));
        QCOMPARE(read("keep-open"), QStringLiteral("yes"));
        QCOMPARE(read("vd-lavc-dr"), QStringLiteral("no"));
        QVERIFY(quonta_test::succeeds(EmbeddedVideoPlaybackOptions::apply(&player)));
        QCOMPARE(read("hwdec"), QStringLiteral("no"));
        // A refused write reaches the caller.
        QVERIFY(!quonta_test::succeeds(player.setProperty(QStringLiteral("no-such-property"), QStringLiteral("1"))));
    }

    void theDetailPlayerPlaysAndDrawsItsVideo()
    {
        quonta::waitFor(m_settings->future());
        m_service = std::make_unique<DetailPlayerService>(DetailPlayerService::Dependencies{.registry = &m_registry, .settings = m_settings.get()});
        QVERIFY(!m_service->existingPlayer());
        QSignalSpy appeared(m_service.get(), &DetailPlayerService::playerChanged);
        VideoOutput *output = m_service->videoController();
        QCOMPARE(appeared.count(), 1);
        QCOMPARE(m_registry.count(), 1);
        m_surface->setPlayer(output->player());
        QVERIFY(quonta_test::succeeds(m_service->setOutputSize(640, 480)));
        QCOMPARE(output->outputSize(), QSize(640, 480));
        m_surface->setOutputSize(output->outputSize());

        QCOMPARE(quonta_test::within(m_service->play(m_clip)), std::optional<bool>(true));
        MpvPlayer *player = m_service->existingPlayer();
        QTRY_VERIFY_WITH_TIMEOUT(player->playing(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(player->duration() - 2.0) < 0.2, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(player->position() > 0.2, 10000);
        QCOMPARE(player->videoSize(), QSize(160, 120));
        QTRY_VERIFY_WITH_TIMEOUT(m_surface->framesRendered() > 2, 10000);
        QCOMPARE(m_surface->renderer(), expectedRenderer());
        // Not black, and the right way up: red above, blue below.
        QTRY_VERIFY_WITH_TIMEOUT(isNear(pixelAt(0.5, 0.2), QColor(255, 0, 0)), 10000);
        QVERIFY2(isNear(pixelAt(0.5, 0.8), QColor(0, 0, 255)), qPrintable(pixelAt(0.5, 0.8).name()));
        QVERIFY(countOf(QStringLiteral("Quonta detail play path=")) >= 1);
        QTRY_VERIFY_WITH_TIMEOUT(countOf(QStringLiteral("Quonta detail after-play mpv aid=")) == 1, 10000);

        QVERIFY(quonta_test::succeeds(m_service->stop()));
        QTRY_VERIFY_WITH_TIMEOUT(!player->playing(), 10000);
    }

    void twoQuickPlaysEndWithTheSecond()
    {
        QVERIFY(m_service);
        auto first = m_service->play(m_clip);
        auto second = m_service->play(m_second);
        quonta_test::within(std::move(first));
        QCOMPARE(quonta_test::within(std::move(second)), std::optional<bool>(true));
        MpvPlayer *player = m_service->existingPlayer();
        auto path = quonta_test::within([](MpvPlayer *p) -> QCoro::Task<QString> {
            auto f = p->readProperty(QStringLiteral("path"));
            co_return co_await f;
        }(player));
        QVERIFY(path && path->endsWith(QStringLiteral("second.mp4")));
        QTRY_VERIFY_WITH_TIMEOUT(player->playing(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(isNear(pixelAt(0.5, 0.2), QColor(0, 128, 0)), 10000);
    }

    // The detail view's keys on the playing detail player: Space pauses and plays again, and
    // the player's position reads in microseconds for the seek keys.
    void theDetailKeysDriveThePlayer()
    {
        QVERIFY(m_service);
        MpvPlayer *player = m_service->existingPlayer();
        QVERIFY(player);
        DetailPlayerKeys keys(m_service.get(), nullptr);
        PlayPauseAction playPause;
        playPause.setPlayer(&keys);
        QTRY_VERIFY_WITH_TIMEOUT(player->playing() && player->position() > 0.2, 10000);
        playPause.invoke(PlayPauseIntent{});
        QTRY_VERIFY_WITH_TIMEOUT(!player->playing(), 10000);
        QVERIFY(!keys.isPlaying());
        QCOMPARE(keys.positionUs(), qRound64(player->position() * 1'000'000.0));
        SeekBackwardAction back;
        back.setPlayer(&keys);
        back.invoke(SeekBackwardIntent{}); // before the start: the player takes it as the start
        QTRY_VERIFY_WITH_TIMEOUT(player->position() < 0.1, 10000);
        playPause.invoke(PlayPauseIntent{});
        QTRY_VERIFY_WITH_TIMEOUT(player->playing(), 10000);
        // Without a player the keys do nothing.
        DetailPlayerKeys none(static_cast<DetailPlayerService *>(nullptr), nullptr);
        QVERIFY(!none.isPlaying());
        QCOMPARE(none.positionUs(), 0);
        none.play();
    }

    void theVolumeFollowsTheSetting()
    {
        MpvPlayer *player = m_service->existingPlayer();
        QVERIFY(quonta::waitFor([](PreviewSettings *s) -> QCoro::Task<bool> {
            co_await s->setGlobalVolume(35);
            co_return true;
        }(m_settings.get())));
        QTRY_COMPARE_WITH_TIMEOUT(player->volume(), 35.0, 5000);
        // The next play sets the setting's volume too.
        QCOMPARE(quonta_test::within(m_service->play(m_second)), std::optional<bool>(true));
        QCOMPARE(player->volume(), 35.0);
        quonta::waitFor([](PreviewSettings *s) -> QCoro::Task<bool> {
            co_await s->setGlobalVolume(100);
            co_return true;
        }(m_settings.get()));
        QTRY_COMPARE_WITH_TIMEOUT(player->volume(), 100.0, 5000);
    }

    void aMissingFileReportsFailure()
    {
        g_log.clear();
        QCOMPARE(quonta_test::within(m_service->play(m_dir.filePath(QStringLiteral("gone.mp4")))), std::optional<bool>(false));
        QCOMPARE(countOf(QStringLiteral("⚠️ DetailPlayerService: play() failed: ")), 1);
        // The player still plays what comes next.
        QCOMPARE(quonta_test::within(m_service->play(m_clip)), std::optional<bool>(true));
    }

    void aFileTheEngineServesPlaysWithItsSessionAndNeverLogsIt()
    {
        const QString id = quonta::waitFor(api::importAssets({m_clip})).value(0).id;
        QVERIFY(!id.isEmpty());
        DesktopSessions sessions;
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(m_port);
        quonta::waitFor(openLibraryScopedRequest(QUrl(base + QStringLiteral("/api/assets/") + id + QStringLiteral("/file")), m_libraryId,
                                                 sessions.headersSource()));
        const std::optional<QString> url = desktopAssetFileUrl(sessions, base, m_libraryId, id);
        QVERIFY(url);
        const QString session = QUrlQuery(QUrl(*url)).queryItemValue(QStringLiteral("desktop_session"), QUrl::FullyDecoded);
        QVERIFY(!session.isEmpty());

        g_log.clear();
        QCOMPARE(quonta_test::within(m_service->play(*url)), std::optional<bool>(true));
        QTRY_VERIFY_WITH_TIMEOUT(m_service->existingPlayer()->playing(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(isNear(pixelAt(0.5, 0.2), QColor(255, 0, 0)), 10000);

        // Without the session the engine refuses, and the player says so.
        QUrl bare(*url);
        QUrlQuery query(bare);
        query.removeAllQueryItems(QStringLiteral("desktop_session"));
        bare.setQuery(query);
        QCOMPARE(quonta_test::within(m_service->play(bare.toString())), std::optional<bool>(false));

        QTRY_VERIFY_WITH_TIMEOUT(countOf(QStringLiteral("after-play mpv")) >= 1, 10000);
        // The address was logged, masked, and the token nowhere.
        QVERIFY(countOf(QStringLiteral("desktop_session=***")) >= 1);
        for (const QString &line : std::as_const(g_log))
            QVERIFY2(!line.contains(session) && !line.contains(QString::fromLatin1(QUrl::toPercentEncoding(session))), qPrintable(line));
    }

    // A view that takes over a player from another one: the media opened while the first view
    // still held the render context (or before any view had one) is drawn by the next view once
    // its context exists, though libmpv dropped the video as the first context went.
    void theNextViewDrawsAMediaOpenedBeforeItsRenderContext()
    {
        QVERIFY(m_service);
        MpvPlayer *player = m_service->existingPlayer();
        QVERIFY(player);
        m_surface->setPlayer(player);
        QCOMPARE(quonta_test::within(m_service->play(m_clip)), std::optional<bool>(true));
        QTRY_VERIFY_WITH_TIMEOUT(m_surface->framesRendered() > 0, 10000);
        auto *next = new VideoSurface(m_window->contentItem());
        next->setSize(QSizeF(320, 240));
        next->setZ(1);
        next->setPlayer(player);
        const auto shownIn = [&](VideoSurface *surface, QColor color) {
            const QImage shot = m_window->grabWindow();
            const QPointF p = surface->mapToScene(QPointF(surface->width() * 0.5, surface->height() * 0.2));
            return isNear(shot.pixelColor((p * shot.devicePixelRatio()).toPoint()), color);
        };
        // Opened while the first view holds the context: it goes out at once.
        QCOMPARE(quonta_test::within(m_service->play(m_second)), std::optional<bool>(true));
        next->restartCount();
        delete std::exchange(m_surface, next).data();
        QTRY_VERIFY_WITH_TIMEOUT(next->framesRendered() > 0, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(shownIn(next, QColor(0, 128, 0)), 10000);
    }

    void releasingAShownPlayerLeavesTheItemBlank()
    {
        QCOMPARE(quonta_test::within(m_service->play(m_clip)), std::optional<bool>(true));
        QTRY_VERIFY_WITH_TIMEOUT(m_surface->framesRendered() > 0, 10000);
        QPointer<MpvPlayer> player = m_service->existingPlayer();
        m_service->dispose();
        QVERIFY(!m_service->existingPlayer());
        QTRY_VERIFY_WITH_TIMEOUT(!player, 10000);
        QCOMPARE(m_registry.count(), 0);
        // The window goes on drawing: the item shows nothing now.
        QTRY_VERIFY_WITH_TIMEOUT(isNear(pixelAt(0.5, 0.2), QColor(0, 0, 0)), 10000);
        // After a release, play alone does nothing; reading the player makes a fresh one.
        QCOMPARE(quonta_test::within(m_service->play(m_clip)), std::optional<bool>(false));
        QVERIFY(m_service->player());
        QCOMPARE(m_registry.count(), 1);
        m_surface->setPlayer(m_service->existingPlayer());
        QCOMPARE(quonta_test::within(m_service->play(m_clip)), std::optional<bool>(true));
        QTRY_VERIFY_WITH_TIMEOUT(isNear(pixelAt(0.5, 0.2), QColor(255, 0, 0)), 10000);
        // Deleting the item while it shows the player, then the player.
        delete m_surface.data();
        QTest::qWait(50);
        m_service->dispose();
        QTRY_COMPARE_WITH_TIMEOUT(m_registry.count(), 0, 5000);
    }
};

QTEST_MAIN(PlaybackTest)
#include "playback_test.moc"
