// The pure rules of playback: what a player is handed to open, what of an address may be logged,
// the texture size of a video and how a video is laid into its box.
#include "features/playback/logic/media_source_uri.h"
#include "features/playback/logic/video_geometry.h"

#include <QTest>

// Checks the playback rules as data-driven Qt tests: each slot runs once for every row its _data
// twin adds, fetching the columns by name. Addresses become URIs, log lines lose their query
// values, and sizes and rectangles are worked out from plain numbers, so no player or window is
// needed. The declared metatypes let the optional values and the fit mode travel through the
// QVariant-based columns; without them those tables would not compile.
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<VideoOutputSize>)
Q_DECLARE_METATYPE(VideoFit)

class PlaybackRulesTest : public QObject {
    Q_OBJECT

private slots:
    void mediaSourceUris_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The %2B must come back as it is: decoding it to + would change the session value.
        const QString loopback = QStringLiteral("http://127.0.0.1:41596/api/assets/a1/file?library_id=lib&desktop_session=s%2Bt");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("spaces alone") << QStringLiteral("  \t ") << QString();
        QTest::newRow("loopback address with spaces around it") << QStringLiteral("  ") + loopback + QStringLiteral(" ") << loopback;
        QTest::newRow("file address") << QStringLiteral("file:///tmp/a.mp4") << QStringLiteral("file:///tmp/a.mp4");
        QTest::newRow("path with a space") << QStringLiteral("/videos/my clip.mp4") << QStringLiteral("file:///videos/my%20clip.mp4");
        // %zz is no valid hex escape, so the text is taken as a literal file name and its percent
        // sign becomes %25.
        QTest::newRow("bad percent escape: a path") << QStringLiteral("/videos/100%zz.mp4") << QStringLiteral("file:///videos/100%25zz.mp4");
        // A URL parser would read the single letter before the colon as a scheme. The expected
        // value keeps it as a drive, upper case included.
        QTest::newRow("drive path is no scheme") << QStringLiteral("C:/videos/a.mp4") << QStringLiteral("file:///C:/videos/a.mp4");
        // Backslashes are not turned into slashes: each one is kept as %5C.
        QTest::newRow("drive path with backslashes") << QStringLiteral("d:\\v\\a.mp4") << QStringLiteral("file:///d:%5Cv%5Ca.mp4");
        QTest::newRow("network share") << QStringLiteral("\\\\server\\share\\a.mp4") << QStringLiteral("file:%5C%5Cserver%5Cshare%5Ca.mp4");
    }
    void mediaSourceUris()
    {
        QFETCH(QString, text);
        // QTEST looks up the named column with the type of the actual value, so "expected" needs
        // no QFETCH.
        QTEST(mediaSourceUri(text), "expected");
    }

    // Parameter names stay readable; each value is replaced by three asterisks, whatever its name
    // or length.
    void maskedQueryValues_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected");
        QTest::newRow("loopback file address")
            << QStringLiteral("Quonta detail play path=http://127.0.0.1:5/api/assets/a/file?library_id=lib&desktop_session=SECRET")
            << QStringLiteral("Quonta detail play path=http://127.0.0.1:5/api/assets/a/file?library_id=***&desktop_session=***");
        // The value ends at the space, so the rest of the message survives.
        QTest::newRow("inside a libmpv message")
            << QStringLiteral("Quonta mpv info cplayer: Playing: http://h/f?desktop_session=SECRET then more")
            << QStringLiteral("Quonta mpv info cplayer: Playing: http://h/f?desktop_session=*** then more");
        // A value also ends at & and #, leaving the fragment and the closing quote in place.
        QTest::newRow("quoted, with a fragment") << QStringLiteral("open 'http://h/f?a=1&b=SECRET#t' failed")
                                                 << QStringLiteral("open 'http://h/f?a=***&b=***#t' failed");
        // Here the separators are themselves escaped: %3F opens the query and %3D precedes the
        // value.
        QTest::newRow("percent-encoded query") << QStringLiteral("url=http%3A%2F%2Fh%2Ff%3Fdesktop_session%3DSECRET")
                                               << QStringLiteral("url=http%3A%2F%2Fh%2Ff%3Fdesktop_session%3D***");
        // An equals sign with no query before it is left alone.
        QTest::newRow("a path has nothing to mask") << QStringLiteral("/videos/a=b.mp4") << QStringLiteral("/videos/a=b.mp4");
    }
    void maskedQueryValues()
    {
        QFETCH(QString, line);
        QTEST(maskQueryValues(line), "expected");
    }

    // The longer side is limited to the maximum and the other side follows in proportion:
    // 1920x1080 at 1280 scales by 2/3 to 1280x720. Sizes already within the limit stay unchanged.
    void outputSizes_data()
    {
        QTest::addColumn<std::optional<double>>("width");
        QTest::addColumn<std::optional<double>>("height");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<std::optional<VideoOutputSize>>("expected");
        using S = std::optional<VideoOutputSize>;
        using D = std::optional<double>;
        QTest::newRow("landscape 1080p") << D(1920) << D(1080) << 1280 << S(VideoOutputSize{1280, 720});
        QTest::newRow("portrait 1080p") << D(1080) << D(1920) << 1280 << S(VideoOutputSize{720, 1280});
        QTest::newRow("small is not enlarged") << D(640) << D(480) << 1280 << S(VideoOutputSize{640, 480});
        QTest::newRow("exactly the maximum") << D(1280) << D(1280) << 1280 << S(VideoOutputSize{1280, 1280});
        // The scale is 1280/5000 = 0.256, so the height of 1 would round to 0, which is no usable
        // texture size.
        QTest::newRow("short side rounds to 0, clamped to 1") << D(5000) << D(1) << 1280 << S(VideoOutputSize{1280, 1});
        // The scale is 0.5 and 1441 * 0.5 = 720.5, which goes up to 721.
        QTest::newRow("half rounds away from zero") << D(2560) << D(1441) << 1280 << S(VideoOutputSize{1280, 721});
        QTest::newRow("magnifier") << D(1000) << D(333) << 640 << S(VideoOutputSize{640, 213});
        // A side that is absent, zero or negative gives no size at all, not a fallback one.
        QTest::newRow("missing width") << D() << D(480) << 1280 << S();
        QTest::newRow("zero height") << D(640) << D(0) << 1280 << S();
        QTest::newRow("negative side") << D(-640) << D(480) << 1280 << S();
    }
    void outputSizes()
    {
        QFETCH(std::optional<double>, width);
        QFETCH(std::optional<double>, height);
        QFETCH(int, maximum);
        QFETCH(std::optional<VideoOutputSize>, expected);
        const auto size = VideoOutputSize::fromSource(width, height, maximum);
        // Compared first because a failed QCOMPARE leaves the function: past it, a size implies an
        // expected one, so both can be dereferenced.
        QCOMPARE(size.has_value(), expected.has_value());
        if (size) {
            QCOMPARE(size->width, expected->width);
            QCOMPARE(size->height, expected->height);
        }
    }

    // The target is in box coordinates, the source in video pixels. Contain shrinks the target and
    // keeps the whole source; cover does the reverse.
    void placements_data()
    {
        QTest::addColumn<QSizeF>("box");
        QTest::addColumn<QSize>("video");
        QTest::addColumn<VideoFit>("fit");
        QTest::addColumn<QRectF>("target");
        QTest::addColumn<QRectF>("source");
        // The smaller ratio wins: min(400/200, 400/100) = 2 gives 400x200, and the 200 left over
        // is halved into y = 100.
        QTest::newRow("contain: wide video in a square, bars above and below")
            << QSizeF(400, 400) << QSize(200, 100) << VideoFit::Contain << QRectF(0, 100, 400, 200) << QRectF(0, 0, 200, 100);
        QTest::newRow("contain: tall video, bars left and right")
            << QSizeF(400, 200) << QSize(100, 200) << VideoFit::Contain << QRectF(150, 0, 100, 200) << QRectF(0, 0, 100, 200);
        // The larger ratio wins: max(2, 4) = 4, so the box shows 400/4 = 100 of the 200 video
        // columns, starting at (200 - 100) / 2 = 50.
        QTest::newRow("cover: wide video fills, its sides cropped")
            << QSizeF(400, 400) << QSize(200, 100) << VideoFit::Cover << QRectF(0, 0, 400, 400) << QRectF(50, 0, 100, 100);
        // The ratio is 4 again: 200/4 = 50 rows are shown, starting at (200 - 50) / 2 = 75.
        QTest::newRow("cover: tall video, top and bottom cropped")
            << QSizeF(400, 200) << QSize(100, 200) << VideoFit::Cover << QRectF(0, 0, 400, 200) << QRectF(0, 75, 100, 50);
        QTest::newRow("same proportions: the whole box either way")
            << QSizeF(320, 240) << QSize(640, 480) << VideoFit::Cover << QRectF(0, 0, 320, 240) << QRectF(0, 0, 640, 480);
        // A default QSize is invalid (-1 by -1), so there is no ratio to use and both rectangles
        // come back empty.
        QTest::newRow("no video yet") << QSizeF(320, 240) << QSize() << VideoFit::Contain << QRectF() << QRectF();
    }
    void placements()
    {
        QFETCH(QSizeF, box);
        QFETCH(QSize, video);
        QFETCH(VideoFit, fit);
        const VideoPlacement p = placeVideo(box, video, fit);
        QTEST(p.target, "target");
        QTEST(p.source, "source");
    }

    void renderSizes_data()
    {
        QTest::addColumn<QSize>("wanted");
        QTest::addColumn<QSize>("video");
        QTest::addColumn<QSize>("expected");
        // The width is the tighter side: 800/1920 gives 1080 * 800 / 1920 = 450.
        QTest::newRow("box shrunk to the video's proportions") << QSize(800, 800) << QSize(1920, 1080) << QSize(800, 450);
        QTest::newRow("output size of the same proportions") << QSize(1280, 720) << QSize(1920, 1080) << QSize(1280, 720);
        QTest::newRow("video unknown: as wanted") << QSize(300, 200) << QSize() << QSize(300, 200);
        // The lower limit holds even with no video to fit to.
        QTest::newRow("never below one pixel") << QSize(0, 0) << QSize() << QSize(1, 1);
    }
    void renderSizes()
    {
        QFETCH(QSize, wanted);
        QFETCH(QSize, video);
        QTEST(videoRenderSize(wanted, video), "expected");
    }
};

QTEST_GUILESS_MAIN(PlaybackRulesTest)
#include "playback_rules_test.moc"
