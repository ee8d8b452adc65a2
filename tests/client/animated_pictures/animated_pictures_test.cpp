// Animated pictures: the kind and source of an asset (encrypted ones through the engine's
// address with the library's credentials), the playback scope's snapshots and requests, GIF
// seeking, snapshots coalesced per event-loop turn, and the player drawing a GIF, a WebP and a
// still PNG offscreen. GIFs are written with ffmpeg, WebPs with libwebp's encoder.
#include "animated_raster_playback.h"
#include "animated_raster_player_state.h"
#include "core/providers/app_scope.h"
#include "core/services/library_scoped_request.h"
#include "gif_player.h"
#include "tiny_http_server.h"
#include "webp_fixtures.h"

#include <QNetworkAccessManager>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>
#include <QtQml/qqmlextensionplugin.h>

// Static QML plugins have to be imported by name; without this the linker may drop them and the
// QML import in playerDrawsGifWebpAndStillPictures would not resolve.
Q_IMPORT_QML_PLUGIN(Quonta_AnimatedPicturesPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AnimatedWebpPlugin)

using namespace std::chrono_literals;
using Kind = AnimatedRasterPlayerState::Kind;

namespace {

// An 11-frame GIF (10 frames a second for 1.1 s) of ffmpeg's test pattern.
QString writeGif(const QTemporaryDir &dir, const QString &name, double seconds = 1.1)
{
    const QString path = dir.filePath(name);
    // A missing ffmpeg gives an empty path, as does a failed run below; callers check for it
    // before they load anything.
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        return {};
    QProcess process;
    process.start(ffmpeg, {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                           QStringLiteral("-i"), QStringLiteral("testsrc=size=160x120:rate=10:duration=%1").arg(seconds),
                           QStringLiteral("-loop"), QStringLiteral("0"), path});
    // waitForFinished is also false when the program did not start, so the exit code is read just
    // for a process that ran to its end within 30 seconds.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    // Eleven frames are numbered 0 to 10, so a seek to progress p in the tests below lands on
    // frame 10 * p.
    return path;
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    // The file is closed, and so flushed, when this local goes out of scope; the returned path can
    // be read at once.
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(bytes);
    return file.fileName();
}

// Fills in just the id, name and path; the other fields keep their defaults, so a test's outcome
// rests on these three.
Asset asset(const QString &id, const QString &fileName, const QString &filePath)
{
    Asset a;
    a.id = id;
    a.filename = fileName;
    a.filePath = filePath;
    return a;
}

// Keeps a picture for inspection when QUONTA_SHOT_DIR is set. The result of the save is not
// checked, so a folder that does not exist fails no test.
void keepShot(const QImage &image, const QString &name)
{
    if (const QString dir = qEnvironmentVariable("QUONTA_SHOT_DIR"); !dir.isEmpty())
        image.save(dir + QLatin1Char('/') + name);
}

} // namespace

// QTest runs the private slots as tests in the order they are declared, and a slot ending in _data
// supplies the rows for its namesake.
class AnimatedPicturesTest : public QObject {
    Q_OBJECT

private slots:
    void kindFollowsTheExtensionInAnyCase()
    {
        // The last extension decides: "f.gif.png" is Other, and so is a bare "gif", which has no
        // dot. An .apng counts as Other too, the same as a still PNG.
        const QList<std::pair<QString, Kind>> cases = {
            {QStringLiteral("a.gif"), Kind::Gif},    {QStringLiteral("B.GIF"), Kind::Gif},
            {QStringLiteral("c.WebP"), Kind::Webp},  {QStringLiteral("d.apng"), Kind::Other},
            {QStringLiteral("e.png"), Kind::Other},  {QStringLiteral("gif"), Kind::Other},
            {QStringLiteral("f.gif.png"), Kind::Other},
        };
        // The name is passed as the failure message, since a bare QVERIFY in a loop would not tell
        // which case broke.
        for (const auto &[name, kind] : cases)
            QVERIFY2(AnimatedRaster::kindOf(name) == kind, qPrintable(name));
    }

    void sourcesResolveAndEncryptedOnesCarryTheLibrarysCredentials()
    {
        DesktopSessions sessions;
        sessions.remember(QStringLiteral("lib-1"), QStringLiteral("session-secret"));
        // The context holds a plain pointer to sessions, so the sessions object is declared first
        // and outlives it.
        OriginalFileContext context{.libraryPath = QStringLiteral("/libs/one"),
                                    .serverBaseUrl = QStringLiteral("http://127.0.0.1:5123"),
                                    .libraryId = QStringLiteral("lib-1"),
                                    .sessions = &sessions};
        // The .qrx ending of the path is what marks this asset as encrypted here; asset() sets no
        // flag for it, and the file name still reads cat.webp.
        const Asset encrypted = asset(QStringLiteral("a7"), QStringLiteral("cat.webp"), QStringLiteral("files/a7.webp.qrx"));
        const std::optional<QString> url = AnimatedRaster::resolveSource(encrypted, QString(), context);
        QVERIFY(url);
        // The address is taken apart rather than compared as one string, so the order of its query
        // items does not matter.
        const QUrl parsed(*url);
        QCOMPARE(parsed.host(), QStringLiteral("127.0.0.1"));
        QVERIFY(parsed.path().contains(QStringLiteral("a7")));
        const QUrlQuery query(parsed);
        QCOMPARE(query.queryItemValue(QStringLiteral("library_id")), QStringLiteral("lib-1"));
        QCOMPARE(query.queryItemValue(QStringLiteral("desktop_session")), QStringLiteral("session-secret"));

        // No session known, or no engine address: no source at all, never the bare address.
        OriginalFileContext noSession = context;
        // Credentials were remembered for lib-1, so a lookup for lib-2 finds none although the
        // engine's address is known.
        noSession.libraryId = QStringLiteral("lib-2");
        QCOMPARE(AnimatedRaster::resolveSource(encrypted, QString(), noSession), std::nullopt);
        OriginalFileContext noServer = context;
        noServer.serverBaseUrl.reset();
        QCOMPARE(AnimatedRaster::resolveSource(encrypted, QString(), noServer), std::nullopt);

        // A plain asset needs no engine: its relative path is joined to the library's folder.
        const Asset relative = asset(QStringLiteral("a8"), QStringLiteral("x.gif"), QStringLiteral("files/x.gif"));
        QCOMPARE(AnimatedRaster::resolveSource(relative, QString(), context), QStringLiteral("/libs/one/files/x.gif"));
        // A path given by the caller wins over the asset's own and is returned as it stands,
        // without the library's folder in front.
        QCOMPARE(AnimatedRaster::resolveSource(relative, QStringLiteral("/elsewhere/y.gif"), context), QStringLiteral("/elsewhere/y.gif"));
        const Asset absolute = asset(QStringLiteral("a9"), QStringLiteral("z.gif"), QStringLiteral("/pictures/z.gif"));
        QCOMPARE(AnimatedRaster::resolveSource(absolute, QString(), context), QStringLiteral("/pictures/z.gif"));
        OriginalFileContext noLibrary;
        // With no library folder to join to, the relative path comes back unchanged instead of no
        // source.
        QCOMPARE(AnimatedRaster::resolveSource(relative, QString(), noLibrary), QStringLiteral("files/x.gif"));
    }

    void snapshotProgress_data()
    {
        // Position and duration are whole milliseconds. 5 of 10 gives 0.5, and 15 of 10 would give
        // 1.5 but is held at 1.0. A zero duration must not be divided by: it gives progress 0.0
        // and turns scrubbing off, even with a position of 3.
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("duration");
        QTest::addColumn<double>("progress");
        QTest::addColumn<bool>("canScrub");
        QTest::newRow("initial") << 0 << 0 << 0.0 << false;
        QTest::newRow("half") << 5 << 10 << 0.5 << true;
        QTest::newRow("past the end") << 15 << 10 << 1.0 << true;
        QTest::newRow("no duration") << 3 << 0 << 0.0 << false;
    }
    void snapshotProgress()
    {
        QFETCH(int, position);
        QFETCH(int, duration);
        QFETCH(double, progress);
        QFETCH(bool, canScrub);
        const AnimatedRasterPlaybackSnapshot s{false, std::chrono::milliseconds(position), std::chrono::milliseconds(duration)};
        QCOMPARE(s.progress(), progress);
        QCOMPARE(s.canScrub(), canScrub);
    }

    void aScopeWithoutPlayerIgnoresRequests()
    {
        AppScope scope;
        // Holding the returned pointer keeps the controller alive for the whole test; the lookups
        // further down depend on that.
        auto controller = AnimatedRasterPlayback::of(scope).animatedRasterPlaybackProvider().get(QStringLiteral("detail:none"));
        QSignalSpy changed(controller.get(), &AnimatedRasterPlaybackController::snapshotChanged);
        // With no player attached these requests have no receiver. They must neither be stored for
        // later nor alter the snapshot, so the controller still equals a default one and has
        // signalled nothing.
        controller->play();
        controller->pause();
        controller->toggle();
        controller->seekToProgress(0.5);
        QCOMPARE(controller->snapshot(), AnimatedRasterPlaybackSnapshot());
        QCOMPARE(controller->snapshot().progress(), 0.0);
        QCOMPARE(changed.count(), 0);
        // The same scope id gives the same controller while someone holds it, QML's watch included.
        QCOMPARE(AnimatedRasterPlayback::of(scope).animatedRasterPlaybackProvider().get(QStringLiteral("detail:none")), controller);
        // The watch needs both a scope id and a scope. With the id alone it has nowhere to look,
        // so its controller stays null until setScope.
        AnimatedRasterPlaybackWatch watch;
        watch.setPlaybackScopeId(QStringLiteral("detail:none"));
        QCOMPARE(watch.controller(), nullptr);
        watch.setScope(&scope);
        QCOMPARE(watch.controller(), controller.get());
    }

    void gifsLoadFromAnAddressOnlyOnASuccessfulAnswer()
    {
        QTemporaryDir dir;
        const QString gif = writeGif(dir, QStringLiteral("remote.gif"));
        QVERIFY(!gif.isEmpty());
        QFile file(gif);
        QVERIFY(file.open(QIODevice::ReadOnly));
        TinyHttpServer server;
        // The same valid GIF is served with both statuses, so the first player can be refused on
        // the status alone.
        server.body = file.readAll();
        // Declared before the players that use it, so it is destroyed after them.
        QNetworkAccessManager network;

        server.status = 403; // what the engine answers an address without the session
        GifPlayer refused(server.url(QStringLiteral("/api/assets/g/file")), &network);
        // The answer can arrive only once the event loop runs, inside wait, so a spy made after
        // the constructor still sees it.
        QSignalSpy failed(&refused, &GifPlayer::errorChanged);
        // The refusal has to be in before the status changes below, or the first request might be
        // answered with 200.
        QVERIFY(failed.wait(10000));
        QVERIFY(refused.error().contains(QStringLiteral("403")));
        QVERIFY(!refused.isLoaded());

        server.status = 200;
        GifPlayer player(server.url(QStringLiteral("/api/assets/g/file?library_id=L&desktop_session=S")), &network);
        QTRY_VERIFY_WITH_TIMEOUT(player.isLoaded(), 10000);
        QCOMPARE(player.lastFrame(), 10);
        QVERIFY(player.isPlaying());
        // A direct jump by frame number, after which the current image must already be available
        // at the GIF's full size.
        player.setCurrentFrame(7);
        QCOMPARE(player.currentFrame(), 7);
        QCOMPARE(player.currentImage().size(), QSize(160, 120));
    }

    void gifSeeksToTheNearestFrameAndPauses()
    {
        QTemporaryDir dir;
        const QString gif = writeGif(dir, QStringLiteral("eleven.gif"));
        QVERIFY2(!gif.isEmpty(), "ffmpeg could not write the GIF (scripts/install-deps installs it)");
        AppScope scope;
        AnimatedRasterPlayerState player;
        player.setScope(&scope);
        player.setPlaybackScopeId(QStringLiteral("detail:g1"));
        // The name is in capitals while the file on disk is not: the kind is taken from the
        // asset's name, and the bytes are read from its path.
        player.setAsset(asset(QStringLiteral("g1"), QStringLiteral("Eleven.GIF"), gif));
        QCOMPARE(player.kind(), Kind::Gif);
        QVERIFY(player.gifPlayer());
        // Loading finishes on a later turn of the event loop, so the player's state is polled
        // rather than read straight away.
        QTRY_VERIFY_WITH_TIMEOUT(player.isInitialized(), 10000);
        QVERIFY(player.isPlaying()); // it starts by itself
        QCOMPARE(player.gifPlayer()->lastFrame(), 10);
        AnimatedRasterPlaybackController *controller = player.attachedController();
        QVERIFY(controller);

        // Half of the last frame number, 10, is frame 5. The GIF player moves and pauses within
        // the call, while the controller's snapshot follows on a later turn, hence the polling
        // below.
        controller->seekToProgress(0.5);
        QCOMPARE(player.gifPlayer()->currentFrame(), 5);
        QVERIFY(!player.isPlaying());
        QTRY_COMPARE_WITH_TIMEOUT(controller->snapshot().positionMs(), 5, 5000);
        // For a GIF these values count frames, not milliseconds: the position is the frame number
        // and the duration the last frame's number, 5 and 10 here. Progress stays a plain ratio of
        // the two.
        QCOMPARE(controller->snapshot().durationMs(), 10);
        QCOMPARE(controller->snapshot().progress(), 0.5);
        // Progress above 1 is held at the end: frame 10, not 12.
        controller->seekToProgress(1.2);
        QCOMPARE(player.gifPlayer()->currentFrame(), 10);
        controller->seekToProgress(0.2); // backwards: read again from the start
        QCOMPARE(player.gifPlayer()->currentFrame(), 2);
        QVERIFY(!player.gifPlayer()->isPlaying()); // the seek left it paused there

        // Toggling a paused player resumes it from frame 2. At ten frames a second the next frame
        // is due after about 100 ms, so leaving frame 2 shows that playback really runs.
        controller->toggle();
        QVERIFY(player.isPlaying());
        QTRY_VERIFY_WITH_TIMEOUT(player.gifPlayer()->currentFrame() != 2, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(controller->snapshot().isPlaying, 5000);
    }

    void snapshotsOfOneTurnArePublishedOnceWithTheLatestState()
    {
        QTemporaryDir dir;
        const QString gif = writeGif(dir, QStringLiteral("turn.gif"));
        QVERIFY(!gif.isEmpty());
        AppScope scope;
        AnimatedRasterPlayerState player;
        player.setScope(&scope);
        player.setPlaybackScopeId(QStringLiteral("hover-card:t1"));
        player.setAsset(asset(QStringLiteral("t1"), QStringLiteral("turn.gif"), gif));
        QTRY_VERIFY_WITH_TIMEOUT(player.isInitialized(), 10000);
        // A playing GIF would publish snapshots of its own as its frames advance, and the count
        // below would then mean nothing.
        player.pause();
        AnimatedRasterPlaybackController *controller = player.attachedController();
        // The pause publishes a snapshot too. It has to arrive before the spy is attached, or it
        // would be counted with the seeks.
        QTRY_VERIFY_WITH_TIMEOUT(!controller->snapshot().isPlaying, 5000);
        QSignalSpy published(controller, &AnimatedRasterPlaybackController::snapshotChanged);

        // Frames 3, 8 and 6. The last request is neither the highest nor the lowest, so a position
        // of 6 shows that the latest state is published, not the first or the furthest.
        player.seekToProgress(0.3);
        player.seekToProgress(0.8);
        player.seekToProgress(0.6);
        QCOMPARE(published.count(), 0); // nothing within the turn
        // Returns at the first signal; the exact count and the extra processEvents then rule out a
        // second one.
        QVERIFY(published.wait(5000));
        QCOMPARE(published.count(), 1);
        QCOMPARE(controller->snapshot().positionMs(), 6);
        QCoreApplication::processEvents(); // and nothing after it
        QCOMPARE(published.count(), 1);
    }

    void aPlayerMovingScopeLeavesTheOldScopeItsLastSnapshot()
    {
        QTemporaryDir dir;
        const QString gif = writeGif(dir, QStringLiteral("move.gif"));
        QVERIFY(!gif.isEmpty());
        AppScope scope;
        // Held by the test so that the controller outlives the player's move to another scope; its
        // snapshot is read after that.
        auto old = AnimatedRasterPlayback::of(scope).animatedRasterPlaybackProvider().get(QStringLiteral("detail:m1"));
        AnimatedRasterPlayerState player;
        player.setScope(&scope);
        player.setPlaybackScopeId(QStringLiteral("detail:m1"));
        player.setAsset(asset(QStringLiteral("m1"), QStringLiteral("move.gif"), gif));
        QTRY_VERIFY_WITH_TIMEOUT(player.isInitialized(), 10000);
        old->seekToProgress(0.4);
        QTRY_COMPARE_WITH_TIMEOUT(old->snapshot().positionMs(), 4, 5000);

        // Changing the id detaches the player from the old controller before the call returns, so
        // no event loop turn is needed before the next check.
        player.setPlaybackScopeId(QStringLiteral("presentation:p:m1"));
        QCOMPARE(old->attachedPlayer(), nullptr);
        old->play(); // reaches no one
        QCOMPARE(old->snapshot().positionMs(), 4);
        QVERIFY(player.attachedController());
        QCOMPARE(player.attachedController()->scopeId(), QStringLiteral("presentation:p:m1"));

        // Another asset of another kind: the GIF player goes, the scope stays.
        const QString webp = writeFile(dir, QStringLiteral("w.webp"), webp_fixtures::animatedWebp(20, 20, {50, 50}));
        // A QPointer turns null when its object is deleted. The state stops naming the GIF player
        // at once, but the object itself may go a little later, so its end is polled.
        QPointer<GifPlayer> gifPlayer = player.gifPlayer();
        player.setAsset(asset(QStringLiteral("w1"), QStringLiteral("w.webp"), webp));
        QCOMPARE(player.kind(), Kind::Webp);
        QCOMPARE(player.gifPlayer(), nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(gifPlayer.isNull(), 5000);
        QCOMPARE(player.attachedController()->scopeId(), QStringLiteral("presentation:p:m1"));
    }

    void playerDrawsGifWebpAndStillPictures()
    {
        QTemporaryDir dir;
        const QString gif = writeGif(dir, QStringLiteral("shown.gif"));
        QVERIFY(!gif.isEmpty());
        // Four frames of 80 ms at the GIF's own 160x120, so the shapes of the pictures do not
        // differ.
        const QString webp = writeFile(dir, QStringLiteral("shown.webp"), webp_fixtures::animatedWebp(160, 120, {80, 80, 80, 80}));
        QImage png(160, 120, QImage::Format_RGB32);
        png.fill(QColor(30, 160, 90));
        // The format is named because QImage::save would otherwise guess it from the suffix, here
        // .apng. The content is an ordinary still PNG.
        QVERIFY(png.save(dir.filePath(QStringLiteral("first.apng")), "PNG"));

        // Declared before root, so the engine outlives the objects it created.
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Quonta.AnimatedPictures\n"
                          "Window { width: 320; height: 240; visible: true; color: 'black'\n"
                          "  AnimatedRasterPlayer { objectName: 'player'; anchors.fill: parent } }",
                          QUrl());
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        auto *state = window->findChild<AnimatedRasterPlayerState *>();
        QVERIFY(state);
        AppScope scope;
        state->setScope(&scope);
        state->setPlaybackScopeId(QStringLiteral("detail:shown"));

        // The window is black, so a centre pixel brighter than 60 means that a picture was drawn.
        // value() is the largest colour channel: the PNG's fill of 30, 160, 90 gives 160.
        const auto centreIsLit = [&] {
            const QImage grab = window->grabWindow();
            return grab.pixelColor(grab.width() / 2, grab.height() / 2).value() > 60;
        };
        const QList<std::tuple<QString, QString, QString>> cases = {
            {QStringLiteral("shown.gif"), gif, QStringLiteral("animated_gif.png")},
            {QStringLiteral("shown.webp"), webp, QStringLiteral("animated_webp.png")},
            {QStringLiteral("first.apng"), dir.filePath(QStringLiteral("first.apng")), QStringLiteral("animated_apng.png")},
        };
        for (const auto &[name, path, shot] : cases) {
            state->setAsset(asset(name, name, path));
            // Each try grabs the window again, which leaves time for loading and the first drawn
            // frame. The name in the message tells which of the three failed.
            QTRY_VERIFY2_WITH_TIMEOUT(centreIsLit(), qPrintable(name), 10000);
            keepShot(window->grabWindow(), shot);
        }
        // The last asset of the loop is still set: the .apng, shown as a still picture that does
        // not play.
        QCOMPARE(state->kind(), Kind::Other);
        QVERIFY(!state->isPlaying());
    }
};

// Supplies main with an application object. The .moc include after it is needed because a Q_OBJECT
// class is defined in this source file.
QTEST_MAIN(AnimatedPicturesTest)
#include "animated_pictures_test.moc"
