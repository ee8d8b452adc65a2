// The animated WebP package: sheet geometry and decoding of real WebPs, frame timing, the
// shared cache (eviction, sharing, failures, byte budget), loading over http, the frame loop,
// the controller, and the view playing offscreen.
#include "animation_painter.h"
#include "animation_state.h"
#include "sprite_sheet.h"
#include "webp_animation.h"
#include "webp_cache.h"
#include "webp_decoder.h"
#include "tiny_http_server.h"
#include "webp_fixtures.h"
#include "webp_source.h"

#include <QFutureWatcher>
#include <QPromise>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Imports the static plugin by name so that "import Quonta.AnimatedWebp" resolves when the view
// test loads its QML.
Q_IMPORT_QML_PLUGIN(Quonta_AnimatedWebpPlugin)

using namespace std::chrono_literals;
using namespace webp_fixtures;

namespace {

// Waits (bounded) for a future and returns its sheet, or the error's message.
std::variant<SpriteSheet, QString> settle(QFuture<SpriteSheet> future)
{
    QFutureWatcher<SpriteSheet> watcher;
    // Connected before setFuture, so that a future finishing early cannot slip past the spy.
    QSignalSpy finished(&watcher, &QFutureWatcherBase::finished);
    watcher.setFuture(future);
    // A future that is already finished skips the wait. A timeout comes back as text, like an
    // error, so tests that look for a certain message can tell the two apart.
    if (!future.isFinished() && !finished.wait(20000))
        return QStringLiteral("timed out");
    try {
        // result() rethrows an exception stored in the future, which is how a failed load reaches
        // the catch below.
        return future.result();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}

QFuture<SpriteSheet> readySheet(int width, int height)
{
    // The pixels are left unset, since the cache tests depend on size alone. At four bytes a
    // pixel, a 100x100 sheet takes 40,000 bytes.
    SpriteSheet sheet;
    sheet.image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    sheet.width = width;
    sheet.height = height;
    return QtFuture::makeReadyFuture(sheet);
}

QFuture<SpriteSheet> failedSheet()
{
    QPromise<SpriteSheet> promise;
    // The exception must be set between start and finish. Finishing matters as well: a QPromise
    // destroyed unfinished would cancel its future instead of leaving it failed.
    promise.start();
    promise.setException(std::make_exception_ptr(WebpDecodeError("broken")));
    promise.finish();
    return promise.future();
}

std::shared_ptr<const SpriteSheet> timedSheet(const QList<std::chrono::milliseconds> &delays)
{
    // Carries timing and cell geometry but no image: enough for the tests of the clock, state and
    // controller, which draw nothing.
    auto sheet = std::make_shared<SpriteSheet>();
    sheet->frames = framesFromDelays(delays);
    sheet->frameCount = int(delays.size());
    sheet->columns = 1;
    sheet->cellWidth = 10;
    sheet->cellHeight = 10;
    return sheet;
}

QColor pixelAt(const QImage &image, QPoint p)
{
    return image.pixelColor(p);
}

} // namespace

// QTest runs each private slot as a test; those ending in _data supply rows to the slot of the
// same name. Where a result arrives through the event loop, the tests poll with a time limit
// instead of sleeping.
class AnimatedWebpTest : public QObject {
    Q_OBJECT

private slots:
    void sheetGeometryFollowsFrameCountAndSize_data()
    {
        QTest::addColumn<int>("frames");
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QSize>("cell");
        QTest::addColumn<QSize>("sheet");
        // A cell is the frame plus a one-pixel border on each side: 302x202. Ten frames in four
        // columns need three rows, so the sheet is 4 * 302 = 1208 by 3 * 202 = 606.
        QTest::newRow("10 of 300x200") << 10 << QSize(300, 200) << 4 << QSize(302, 202) << QSize(1208, 606);
        // 10 columns would be 10020 px: 8 fit; 13 rows are 13026 px, so all shrinks by 8192/13026.
        QTest::newRow("100 of 1000x1000") << 100 << QSize(1000, 1000) << 8 << QSize(630, 630) << QSize(5040, 8190);
        // The border is there for a single frame too: 64 + 2 by 48 + 2.
        QTest::newRow("one still") << 1 << QSize(64, 48) << 1 << QSize(66, 50) << QSize(66, 50);
        // One column of 9002x12 cells is still too wide, so it shrinks by 8192/9002. The height
        // becomes 10.92 and is cut to 10, which makes three rows 30 high.
        QTest::newRow("one very wide") << 3 << QSize(9000, 10) << 1 << QSize(8192, 10) << QSize(8192, 30);
        // Zero frames must give zeros throughout rather than divide by a column count of zero.
        QTest::newRow("no frames") << 0 << QSize(10, 10) << 0 << QSize(0, 0) << QSize(0, 0);
    }
    void sheetGeometryFollowsFrameCountAndSize()
    {
        QFETCH(int, frames);
        QFETCH(QSize, frame);
        QFETCH(int, columns);
        QFETCH(QSize, cell);
        QFETCH(QSize, sheet);
        const SheetGeometry g = sheetGeometry(frames, frame.width(), frame.height());
        QCOMPARE(g.columns, columns);
        QCOMPARE(QSize(g.cellWidth, g.cellHeight), cell);
        QCOMPARE(QSize(g.width, g.height), sheet);
        // Cutting fractions off keeps this limit. In the hundred-frame row a cell of 1002 shrinks
        // to 630.2: thirteen rows of 630 make 8190, while 631 would make 8203 and pass 8192.
        QVERIFY(g.width <= kMaxSheetSide && g.height <= kMaxSheetSide);
    }

    void canvasSizeIsReadOnlyFromAFullVp8xHeader()
    {
        const QByteArray animated = animatedWebp(300, 200, {100, 100});
        QCOMPARE(webpCanvasSize(animated), std::optional<QSize>(QSize(300, 200)));
        // A valid picture, but its file has no VP8X header, so no size is reported for it.
        QCOMPARE(webpCanvasSize(stillWebp(20, 10, Qt::red)), std::nullopt);
        // "VP8X" in place, but under 31 bytes: the header is never read.
        QCOMPARE(webpCanvasSize(animated.left(30)), std::nullopt);
        // One byte more than the case above: together the two pin the shortest accepted length at
        // 31.
        QCOMPARE(webpCanvasSize(animated.left(31)), std::optional<QSize>(QSize(300, 200)));
        QCOMPARE(webpCanvasSize(QByteArray()), std::nullopt);
    }

    void decodesEveryFrameIntoItsCell()
    {
        // QList<int>(10, 40) is ten delays of 40 ms each, not a list of the two numbers.
        const SpriteSheet sheet = decodeWebpSheet(animatedWebp(300, 200, QList<int>(10, 40)));
        QCOMPARE(QSize(sheet.width, sheet.height), QSize(1208, 606));
        QCOMPARE(sheet.image.size(), QSize(1208, 606));
        QCOMPARE(sheet.columns, 4);
        QCOMPARE(sheet.frameCount, 10);
        QCOMPARE(sheet.frames.size(), 10);
        QCOMPARE(sheet.totalDuration(), 400ms);
        for (int k = 0; k < 10; ++k) {
            // Cells fill row by row, so in four columns frame 5 sits in the second column of the
            // second row.
            const QRect cell = sheet.getFrameRect(k);
            QCOMPARE(sheet.frames[k].index, k);
            QCOMPARE(sheet.frames[k].delay, 40ms);
            // Timestamps are in seconds and mark a frame's start, whereas delays are durations:
            // frame 3 starts at 0.12.
            QCOMPARE(sheet.frames[k].timestamp, k * 0.04);
            // The fixture gives a colour for each frame number, so a frame drawn into the wrong
            // cell shows up here.
            QCOMPARE(pixelAt(sheet.image, cell.center()).rgb(), frameColor(k).rgb());
            // The one-pixel border stays transparent, inside the cell and on its corner.
            QCOMPARE(pixelAt(sheet.image, cell.topLeft()).alpha(), 0);
            // One pixel further in, the picture itself begins and is opaque, so the border is
            // exactly one pixel wide at this corner.
            QCOMPARE(pixelAt(sheet.image, cell.topLeft() + QPoint(1, 1)).alpha(), 255);
        }
        // The two cells left over on the last row stay empty.
        QCOMPARE(pixelAt(sheet.image, QRect(3 * 302, 2 * 202, 302, 202).center()).alpha(), 0);
    }

    void decodesAHundredLargeFramesIntoAScaledSheet()
    {
        // A hundred frames of 20 ms, large enough that the sheet must be scaled down to fit its
        // side limit.
        const SpriteSheet sheet = decodeWebpSheet(animatedWebp(1000, 1000, QList<int>(100, 20), false));
        QCOMPARE(sheet.columns, 8);
        QCOMPARE(QSize(sheet.cellWidth, sheet.cellHeight), QSize(630, 630));
        QCOMPARE(sheet.image.size(), QSize(5040, 8190));
        // The first frame, one in the middle and the last. With eight columns frame 57 is at
        // column 1 of row 7 and frame 99 at column 3 of row 12, counting from zero.
        for (int k : {0, 57, 99}) {
            const QColor got = pixelAt(sheet.image, sheet.getFrameRect(k).center());
            const QColor want = frameColor(k);
            // Hue is compared with a little slack instead of the exact colour, because the frames
            // do not have to come through encoding and scaling bit for bit.
            QVERIFY2(qAbs(got.hue() - want.hue()) <= 6, qPrintable(QStringLiteral("frame %1").arg(k)));
        }
    }

    void decodesAStillImageIntoOneCell()
    {
        const SpriteSheet sheet = decodeWebpSheet(stillWebp(64, 48, Qt::blue));
        QCOMPARE(sheet.frameCount, 1);
        QCOMPARE(QSize(sheet.width, sheet.height), QSize(66, 50));
        // The centre of the single 66x50 cell, well inside its border.
        QCOMPARE(pixelAt(sheet.image, QPoint(33, 25)).rgb(), QColor(Qt::blue).rgb());
        QCOMPARE(FrameTiming::getFrameIndex(sheet, 0.7), 0);
    }

    void refusesBytesThatAreNoWebp()
    {
        // Nothing at all, a foreign signature, and an animated WebP cut after 40 bytes. The last
        // still has a readable canvas header, which needs 31, so the decoder has to notice the
        // missing frames and not rely on the header.
        for (const QByteArray &bytes : {QByteArray(), QByteArray("GIF89a not a webp at all, not at all"), animatedWebp(30, 20, {10, 10}).left(40)}) {
            bool threw = false;
            try {
                decodeWebpSheet(bytes);
            } catch (const WebpDecodeError &) {
                // Set only for WebpDecodeError: callers may count on that type for bad input.
                threw = true;
            }
            QVERIFY(threw);
        }
    }

    void timingPicksTheFrameOfEachInstant()
    {
        // Frames of 100, 100 and 50 ms start at 0, 100 and 200 ms. The uneven last one shows that
        // lookup uses the timestamps and not an equal share for each frame.
        const auto sheet = timedSheet({100ms, 100ms, 50ms});
        QCOMPARE(sheet->frames[1].timestamp, 0.1);
        QCOMPARE(sheet->frames[2].timestamp, 0.2);
        QCOMPARE(sheet->totalDuration(), 250ms);
        // Instants in milliseconds. A frame owns its start but not its end: 99.9 is still frame 0
        // and 100 is already frame 1. From 250, the total, the last frame stays, and a negative
        // time gives the first; there is no wrapping at this level.
        const QList<std::pair<double, int>> cases = {{0, 0}, {99.9, 0}, {100, 1}, {199, 1}, {220, 2}, {250, 2}, {300, 2}, {-5, 0}};
        for (const auto &[t, frame] : cases)
            QVERIFY2(sheet->getFrameIndexAt(t) == frame, qPrintable(QString::number(t)));
        // Here the argument is a fraction of the whole, not a time: 0.5 of 250 ms is 125 ms, in
        // frame 1. A fraction of 2.0 is held at the last frame.
        QCOMPARE(FrameTiming::getFrameIndex(*sheet, 0.5), 1);
        QCOMPARE(FrameTiming::getFrameIndex(*sheet, 2.0), 2);
        // Frame numbers outside the sheet are held to its ends, 7 to frame 2 and -3 to frame 0, so
        // a stale index still gives a valid cell.
        QCOMPARE(sheet->getFrameRect(7), sheet->getFrameRect(2));
        QCOMPARE(sheet->getFrameRect(-3), QRect(0, 0, 10, 10));
        // A sheet without frames answers 0 instead of reading an empty list.
        QCOMPARE(SpriteSheet().getFrameIndexAt(10), 0);
    }

    void sourcesFromUrisAndTheirKeys()
    {
        const WebpSource file = WebpSource::fromUri(QUrl::fromLocalFile(QStringLiteral("/tmp/a b.webp")));
        QVERIFY(file.isFile());
        // The key uses the decoded local path, with a real space and not %20, so a URL and a plain
        // path to one file give equal sources and share a cache entry.
        QCOMPARE(file.cacheKey(), QStringLiteral("v2:animation:file:/tmp/a b.webp"));
        QCOMPARE(file, WebpSource(FileSource{QStringLiteral("/tmp/a b.webp")}));
        const WebpSource net = WebpSource::fromUri(QUrl(QStringLiteral("http://127.0.0.1:9/api/assets/1/file?library_id=L&desktop_session=SECRET")));
        QVERIFY(net.isNetwork());
        QVERIFY(net.cacheKey().startsWith(QStringLiteral("v2:animation:network:http://127.0.0.1:9/")));
        // The text form may reach a log: the session never does.
        QVERIFY(!net.toString().contains(QStringLiteral("SECRET")));
        QVERIFY(net.toString().contains(QStringLiteral("desktop_session=***")));
        // The slash after "asset:" is dropped from the key, and below an address with no scheme at
        // all is taken as an asset.
        QCOMPARE(WebpSource::fromUri(QUrl(QStringLiteral("asset:/images/x.webp"))).cacheKey(), QStringLiteral("v2:animation:asset:images/x.webp"));
        QVERIFY(WebpSource::fromUri(QUrl(QStringLiteral("images/y.webp"))).isAsset());
    }

    void cacheEvictsTheLeastRecentlyRequested()
    {
        WebpCache cache;
        // Counts how often a loader is really called; putIfAbsent must leave it alone when the key
        // is already present.
        int loads = 0;
        const auto source = [](int i) { return WebpSource(FileSource{QStringLiteral("/s%1.webp").arg(i)}); };
        for (int i = 0; i < 15; ++i)
            cache.putIfAbsent(source(i), [&] { ++loads; return readySheet(2, 2); });
        // Asking for the first again makes it the newest: the second goes when a sixteenth comes.
        cache.putIfAbsent(source(0), [&] { ++loads; return readySheet(2, 2); });
        cache.putIfAbsent(source(15), [&] { ++loads; return readySheet(2, 2); });
        // Fifteen first requests and the sixteenth source; asking for source 0 again loaded
        // nothing.
        QCOMPARE(loads, 16);
        // Fifteen is the limit of a cache made without options.
        QCOMPARE(cache.size(), 15);
        QVERIFY(cache.contains(source(0)));
        QVERIFY(!cache.contains(source(1)));
        // The order runs from the oldest request to the newest, so the one just made is last.
        QCOMPARE(cache.order().constLast(), source(15).cacheKey());
    }

    void equalSourcesShareOneDecoding()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.webp"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(animatedWebp(30, 20, {50, 50, 50}));
        // Closed before decoding, so that the decoder finds the whole file and not what happened
        // to be flushed.
        file.close();
        WebpCache cache;
        // The decoder is given a pointer to the cache, which is therefore declared first and
        // destroyed last.
        WebpDecoder decoder({.cache = &cache});
        const QFuture<SpriteSheet> a = decoder.decodeAnimation(FileSource{path});
        // Asked for while the first decoding may still be running, and in another form of the same
        // address. Equal keys must hand back the pending work and not start it again.
        const QFuture<SpriteSheet> b = decoder.decodeAnimation(WebpSource::fromUri(QUrl::fromLocalFile(path)));
        const auto sheet = settle(b);
        QVERIFY(std::holds_alternative<SpriteSheet>(sheet));
        QCOMPARE(std::get<SpriteSheet>(sheet).frameCount, 3);
        QVERIFY(a.isFinished());
        // Equal pixel addresses prove that the image data is shared. constBits is used because
        // bits() on a shared QImage would detach and copy it.
        QCOMPARE(a.result().image.constBits(), b.result().image.constBits()); // one image, not two
        QCOMPARE(cache.size(), 1);
        // The size of a sheet is known only after decoding, and the cache may add it a turn later
        // than the future finishes, so the total is polled.
        QTRY_COMPARE_WITH_TIMEOUT(cache.bytes(), std::get<SpriteSheet>(sheet).byteSize(), 5000);
    }

    void aFailedDecodingLeavesTheCacheAndIsRetried()
    {
        WebpCache cache;
        int loads = 0;
        const WebpSource source = FileSource{QStringLiteral("/x.webp")};
        QVERIFY(std::holds_alternative<QString>(settle(cache.putIfAbsent(source, [&] { ++loads; return failedSheet(); }))));
        // The failed entry is removed on a later turn. Asking again before that could return the
        // old failure and not call the loader.
        QTRY_VERIFY_WITH_TIMEOUT(!cache.contains(source), 5000);
        const auto again = settle(cache.putIfAbsent(source, [&] { ++loads; return readySheet(4, 4); }));
        // The second call really loaded: the failure was not kept as an answer.
        QCOMPARE(loads, 2);
        QVERIFY(std::holds_alternative<SpriteSheet>(again));

        // Through the decoder: a missing file fails, and once it exists the next request reads it.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("later.webp"));
        WebpDecoder decoder({.cache = &cache});
        const auto missing = settle(decoder.decodeAnimation(FileSource{path}));
        QVERIFY(std::holds_alternative<QString>(missing));
        // The message names the file, so a failed load can be traced to its source.
        QVERIFY(std::get<QString>(missing).contains(QStringLiteral("later.webp")));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(stillWebp(8, 8, Qt::green));
        file.close();
        // As above, the failed entry must be gone before the next request, or the new file would
        // not be read.
        QTRY_VERIFY_WITH_TIMEOUT(!cache.contains(FileSource{path}), 5000);
        QVERIFY(std::holds_alternative<SpriteSheet>(settle(decoder.decodeAnimation(FileSource{path}))));
    }

    void cacheKeepsFinishedSheetsUnderItsByteBudget()
    {
        // Room for two 100x100 sheets (40,000 bytes each), oldest out first; the newest stays
        // even when it alone is over the budget.
        WebpCache cache({.maxEntries = 15, .maxBytes = 90'000});
        // A distinct path for each number gives each sheet its own key.
        const auto source = [](int i) { return WebpSource(FileSource{QStringLiteral("/b%1.webp").arg(i)}); };
        for (int i = 0; i < 3; ++i)
            settle(cache.putIfAbsent(source(i), [] { return readySheet(100, 100); }));
        // Three sheets make 120,000 bytes, over the 90,000 allowed; dropping source 0 leaves
        // 80,000. The entry limit of 15 plays no part here.
        QTRY_COMPARE_WITH_TIMEOUT(cache.size(), 2, 5000);
        QVERIFY(!cache.contains(source(0)));
        QCOMPARE(cache.bytes(), 80'000);
        // 300 * 300 * 4 is 360,000 bytes, four times the budget. Both older sheets go, and
        // eviction stops at the newest, so a large picture can still be shown.
        settle(cache.putIfAbsent(source(3), [] { return readySheet(300, 300); }));
        QTRY_COMPARE_WITH_TIMEOUT(cache.size(), 1, 5000);
        QVERIFY(cache.contains(source(3)));
        QCOMPARE(cache.bytes(), 360'000);
    }

    void anErrorAnswerFailsWithoutDecodingAndIsRetried()
    {
        TinyHttpServer server;
        server.status = 404;
        server.body = animatedWebp(30, 20, {50, 50}); // a valid picture behind an error status
        WebpCache cache;
        WebpDecoder decoder({.cache = &cache});
        const QString url = server.url(QStringLiteral("/api/assets/a1/file?library_id=L&desktop_session=TOKEN"));
        // Decoding the body would succeed, so a failure here shows that the status is checked
        // first.
        const auto failed = settle(decoder.decodeAnimation(WebpSource::fromUri(QUrl(url))));
        QVERIFY(std::holds_alternative<QString>(failed));
        QVERIFY(std::get<QString>(failed).contains(QStringLiteral("404")));
        // The error text may be shown or logged, so the session from the address must not appear
        // in it.
        QVERIFY(!std::get<QString>(failed).contains(QStringLiteral("TOKEN")));
        // The failed entry has to leave the cache before the second request, or that request could
        // be given the old error.
        QTRY_COMPARE_WITH_TIMEOUT(cache.size(), 0, 5000);

        server.status = 200;
        const auto ok = settle(decoder.decodeAnimation(WebpSource::fromUri(QUrl(url))));
        QVERIFY(std::holds_alternative<SpriteSheet>(ok));
        QCOMPARE(std::get<SpriteSheet>(ok).frameCount, 2);
        // One request for each call: the decoder does not repeat a failed one by itself, and
        // asking again does reach the server.
        QCOMPARE(server.requests, 2);
    }

    void frameLoopStepsAtMostOneSixtiethOfASecond()
    {
        QList<double> steps;
        // No frame source is passed, so the test drives the loop by calling tick with times of its
        // choosing.
        GameLoopController loop(nullptr, [&](double step) { steps << step; });
        loop.tick(5ms); // not running: nothing
        QVERIFY(steps.isEmpty());
        loop.start();
        loop.tick(0ms);  // the first tick advances one 60 Hz frame
        loop.tick(0ms);  // and so does the next when the first reported zero
        loop.tick(10ms); // and the one after, the previous still being zero
        // 18 - 10 gives 8 ms, below the cap of 1/60 s, and is passed on as it is.
        loop.tick(18ms); // a 120 Hz display keeps real time
        // 59 - 18 gives 41 ms, which is cut to 1/60 s, so a long gap does not make the animation
        // jump.
        loop.tick(59ms); // a 30 Hz display, or a dropped frame: still one 60 Hz frame
        // 50 - 59 is negative; the step is held at zero so that the animation does not run
        // backwards, but the callback is still made.
        loop.tick(50ms); // a clock that went back: no step
        QCOMPARE(steps.size(), 6);
        QCOMPARE(steps[0], 1.0 / 60);
        QCOMPARE(steps[1], 1.0 / 60);
        QCOMPARE(steps[2], 1.0 / 60);
        QCOMPARE(steps[3], 0.008);
        QCOMPARE(steps[4], 1.0 / 60);
        QCOMPARE(steps[5], 0.0);
        // The text shows the latest step, the zero from the clock that went back.
        QCOMPARE(loop.toString(), QStringLiteral("GameLoopController(deltaTime: 0.0000s, isRunning: true)"));
        loop.stop();
        loop.tick(60ms);
        QCOMPARE(steps.size(), 6);
        // A restart takes the first step again.
        loop.start();
        // 500 is far from the last time seen, yet the step is a single frame: the time spent
        // stopped is not caught up.
        loop.tick(500ms);
        QCOMPARE(steps.last(), 1.0 / 60);
    }

    void thirtyHertzPlaysAtHalfSpeed()
    {
        auto state = std::make_shared<AnimationState>(timedSheet({100ms, 100ms}));
        // The callback holds its own shared pointer to the state, so a tick cannot reach a deleted
        // one.
        auto *loop = new GameLoopController(nullptr, [state](double step) { state->update(step); });
        WebpAnimationController controller(state, loop);
        QSignalSpy changed(&controller, &WebpAnimationController::changed);
        controller.play();
        // 33 ticks 1/30 s apart: 1.1 s of real time, 0.55 s of animation.
        for (int i = 0; i < 33; ++i)
            loop->tick(std::chrono::microseconds(i * 33'333));
        // The first two ticks give 1/60 s by the start rule and the other 31 are cut to it: 33 /
        // 60 = 0.55. The state's time keeps adding up past the 0.2 s length of the animation.
        QVERIFY(qAbs(state->currentTime() - 0.55) < 1e-9);
        // The position wraps where the time does not: 550 ms in a loop of 200 ms leaves 150 ms, in
        // the second frame.
        QCOMPARE(controller.position(), 150ms);
        QCOMPARE(controller.currentFrame(), 1);
        // One signal for play and one for each of the 33 ticks.
        QVERIFY(changed.count() >= 34);
    }

    void controllerSeeksPausesAndResumes()
    {
        auto state = std::make_shared<AnimationState>(timedSheet({100ms, 100ms, 50ms}));
        auto *loop = new GameLoopController(nullptr, [state](double step) { state->update(step); });
        WebpAnimationController controller(state, loop);
        // Half of 250 ms is 125 ms, which lies in the second frame, from 100 to 200 ms.
        controller.seekToProgress(0.5);
        QCOMPARE(state->currentTime(), 0.125);
        QCOMPARE(controller.currentFrame(), 1);
        QCOMPARE(controller.position(), 125ms);
        // The stored time stays at the full 0.25 s; the position and frame derived from it are
        // what wrap.
        controller.seekToProgress(1.0); // the end wraps to the start
        QCOMPARE(state->currentTime(), 0.25);
        QCOMPARE(controller.position(), 0ms);
        QCOMPARE(controller.currentFrame(), 0);
        // Negative progress is held at the start.
        controller.seekToProgress(-1);
        QCOMPARE(state->currentTime(), 0.0);

        // Seven ticks 16 ms apart: the first two count as 1/60 s each and the other five as 16 ms,
        // about 0.1133 s in all.
        controller.play();
        for (int i = 0; i < 7; ++i)
            loop->tick(std::chrono::milliseconds(i * 16));
        const double paused = state->currentTime();
        controller.pause();
        QVERIFY(!controller.isPlaying());
        QVERIFY(!loop->isRunning());
        // A tick that arrives after the pause must not advance the time, however late it is.
        loop->tick(500ms);
        QCOMPARE(state->currentTime(), paused);
        controller.play();
        // Resuming adds one 60 Hz frame and not the second or so that passed since the last
        // running tick.
        loop->tick(1000ms);
        QCOMPARE(state->currentTime(), paused + 1.0 / 60);
        // 0.1133 + 0.0167 is 0.13 s, which is 0.52 of 0.25 s. The frame is shown as its index and
        // the last index, 1/2, not as a count.
        QCOMPARE(state->toString(), QStringLiteral("AnimationState(currentTime: 0.13s, frame: 1/2, isPlaying: true, progress: 0.52)"));

        controller.dispose();
        controller.seekToProgress(0.9);
        controller.pause();
        QVERIFY(controller.isPlaying()); // a disposed controller does nothing
        QCOMPARE(state->currentTime(), paused + 1.0 / 60);
    }

    void aStillAnimationStaysOnItsFrame()
    {
        auto state = std::make_shared<AnimationState>(timedSheet({70ms}));
        state->play();
        // 50 of 70 ms would be a progress of 0.71; with one frame there is nothing to play, so the
        // progress stays at zero. The total duration is still reported as decoded.
        state->update(0.05);
        QCOMPARE(state->currentFrame(), 0);
        QCOMPARE(state->progress(), 0.0);
        QCOMPARE(state->totalDuration(), 70ms);
    }

    void boxFitAndCentring_data()
    {
        // The scale is the smaller ratio for contain, 100/200, which gives 100x50. What is left
        // over is halved to centre it: (100 - 50) / 2 puts the top at 25.
        QTest::addColumn<int>("fit");
        QTest::addColumn<QRectF>("destination");
        // A 200x100 cell in a 100x100 box.
        QTest::newRow("contain") << int(BoxFit::Contain) << QRectF(0, 25, 100, 50);
        // Cover takes the larger ratio, 1, so the cell keeps 200x100 and hangs over by 50 on both
        // sides: (100 - 200) / 2 = -50.
        QTest::newRow("cover") << int(BoxFit::Cover) << QRectF(-50, 0, 200, 100);
        // Fill ignores the cell's shape and stretches it to the box.
        QTest::newRow("fill") << int(BoxFit::Fill) << QRectF(0, 0, 100, 100);
        QTest::newRow("fitHeight") << int(BoxFit::FitHeight) << QRectF(-50, 0, 200, 100);
        // Its natural size, centred. It matches cover and fitHeight only because the cell is
        // exactly as high as the box.
        QTest::newRow("none") << int(BoxFit::None) << QRectF(-50, 0, 200, 100);
        // The cell is wider than the box, so this acts as contain does.
        QTest::newRow("scaleDown") << int(BoxFit::ScaleDown) << QRectF(0, 25, 100, 50);
    }
    void boxFitAndCentring()
    {
        QFETCH(int, fit);
        QFETCH(QRectF, destination);
        SpriteSheet sheet;
        // Two 200x100 cells side by side, so that the source rectangle can show which frame was
        // chosen.
        sheet.image = QImage(400, 100, QImage::Format_ARGB32_Premultiplied);
        sheet.frames = framesFromDelays({10ms, 10ms});
        sheet.frameCount = 2;
        sheet.columns = 2;
        sheet.cellWidth = 200;
        sheet.cellHeight = 100;
        AnimationState state(std::make_shared<const SpriteSheet>(sheet));
        // 15 ms lies in the second frame, from 10 to 20 ms, so the painter must read from x = 200.
        state.seekToTime(0.015);
        const AnimationPainter painter(&sheet, &state, BoxFit::Value(fit));
        QCOMPARE(painter.sourceRect(), QRectF(200, 0, 200, 100));
        QCOMPARE(painter.destinationRect(QSizeF(100, 100)), destination);
        // A picture without width has no ratio to scale by; the answer is an empty size and not a
        // division by zero.
        QCOMPARE(applyBoxFit(BoxFit::Contain, QSizeF(0, 10), QSizeF(10, 10)), QSizeF(0, 0));
    }

    void viewPlaysAWebpFromAFileAndIgnoresAnOvertakenLoad()
    {
        QTemporaryDir dir;
        // Returns a file URL. The QFile is closed when the lambda ends, so the bytes are on disk
        // before the view asks for them.
        const auto write = [&](const QString &name, const QByteArray &bytes) {
            QFile file(dir.filePath(name));
            file.open(QIODevice::WriteOnly);
            file.write(bytes);
            return QUrl::fromLocalFile(file.fileName());
        };
        // Thirty frames of 800x600 take longer to decode than four small ones, and the frame
        // counts, 30 against 4, tell which sheet the view ended up with.
        const QUrl slow = write(QStringLiteral("slow.webp"), animatedWebp(800, 600, QList<int>(30, 40), false));
        const QUrl shown = write(QStringLiteral("shown.webp"), animatedWebp(120, 80, {60, 60, 60, 60}));

        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Quonta.AnimatedWebp\n"
                          "Window { width: 240; height: 160; visible: true; color: 'black'\n"
                          "  WebpAnimation { objectName: 'anim'; anchors.fill: parent } }",
                          QUrl());
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        auto *anim = window->findChild<WebpAnimation *>(QStringLiteral("anim"));
        // Attached before the first source is set, so that it counts each controller the view
        // makes, including one made wrongly for the slow file.
        QSignalSpy created(anim, &WebpAnimation::controllerCreated);
        anim->setSource(slow);
        anim->setSource(shown); // overtakes the slow one
        QTRY_VERIFY_WITH_TIMEOUT(anim->ready(), 20000);
        QCOMPARE(anim->sheet()->frameCount, 4);
        // One controller for two sources: the load that was overtaken made none.
        QCOMPARE(created.count(), 1);
        WebpAnimationController *controller = anim->controller();
        QVERIFY(controller->isPlaying());
        // The window's frames drive the clock: the picture moves on through its frames.
        QTRY_VERIFY_WITH_TIMEOUT(controller->currentFrame() > 0, 10000);
        const QImage grab = window->grabWindow();
        // The background is black, so a bright centre can come only from a drawn frame.
        const QColor centre = grab.pixelColor(grab.width() / 2, grab.height() / 2);
        QVERIFY2(centre.value() > 200, qPrintable(centre.name()));
        if (const QString shots = qEnvironmentVariable("QUONTA_SHOT_DIR"); !shots.isEmpty())
            grab.save(shots + QStringLiteral("/webp_animation.png"));
        // The slow decoding finishes later and changes nothing.
        QTRY_VERIFY_WITH_TIMEOUT(WebpDecoder::of(anim)->cache()->size() == 2, 20000);
        // Gives a late handler of the slow result its chance to run before the view is checked
        // again.
        QCoreApplication::processEvents();
        QCOMPARE(anim->sheet()->frameCount, 4);
        QCOMPARE(created.count(), 1);

        controller->pause();
        QVERIFY(!controller->loop()->isRunning());
        // Tracks the old controller without owning it: it is disposed within setSource but deleted
        // later, so the pointer is still valid for the next check and turns null afterwards.
        QPointer<WebpAnimationController> previous = controller;
        anim->setSource(QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing.webp"))));
        QVERIFY(previous->isDisposed()); // a new source ends the old controller at once
        QTRY_VERIFY_WITH_TIMEOUT(!anim->error().isEmpty(), 10000);
        QVERIFY(!anim->ready());
        // The failed load made no controller, so the count has not moved.
        QCOMPARE(created.count(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(previous.isNull(), 5000);
    }
};

QTEST_MAIN(AnimatedWebpTest)
#include "animated_webp_test.moc"
