// The detail viewer's rules: the image transform, the zoom maths, the dispatch table, the
// image file choice and the heads-up bar's sizes, jumps and steps.
#include "hud_rules.h"
#include "image_display_state.h"
#include "image_file_choice.h"
#include "preview_dispatch.h"
#include "zoom_math.h"

#include <QSet>
#include <QTest>

Q_DECLARE_METATYPE(PreviewKind)
Q_DECLARE_METATYPE(ImageFileChoice::Drawing)

namespace {
bool near(QPointF a, QPointF b)
{
    return qAbs(a.x() - b.x()) < 1e-3 && qAbs(a.y() - b.y()) < 1e-3;
}
} // namespace

class AssetDisplayRulesTest : public QObject {
    Q_OBJECT
private slots:
    void imageTransform()
    {
        const ImageDisplayState start;
        QCOMPARE(start.rotatedLeft().rotation, 270.0);
        QCOMPARE(start.rotatedRight().rotatedRight().rotatedRight().rotatedRight().rotation, 0.0);
        const ImageDisplayState turned = start.rotatedRight().flippedX().flippedY().fitToggled();
        QCOMPARE(turned.transformReset(), (ImageDisplayState{0, false, false, false}));
        QCOMPARE(ImageDisplayState{}, (ImageDisplayState{0, false, false, true}));
        QCOMPARE(startScaleFor(true), 0.93);
        QCOMPARE(startScaleFor(false), 1.0);
    }

    void quarterTurns_data()
    {
        QTest::addColumn<double>("rotation");
        QTest::addColumn<int>("turns");
        QTest::newRow("90") << 90.0 << 1;
        QTest::newRow("180") << 180.0 << 2;
        QTest::newRow("270") << 270.0 << 3;
        QTest::newRow("-90") << -90.0 << 3;
        QTest::newRow("450") << 450.0 << 1;
        QTest::newRow("44 rounds down") << 44.0 << 0;
    }
    void quarterTurns()
    {
        QFETCH(double, rotation);
        QFETCH(int, turns);
        QCOMPARE(::quarterTurns(rotation), turns);
    }

    // The point under the pointer stays put; the limits hold; a double tap toggles 3x about the
    // point and back to 1.0 (not 0.93).
    void zoomMaths()
    {
        const QSizeF view(800, 600);
        QMatrix4x4 m = ZoomMath::centredScale(0.93, view);
        QVERIFY(near(m.map(QPointF(400, 300)), QPointF(400, 300)));
        const QPointF focal(100, 80);
        const QPointF contentUnder = m.inverted().map(focal);
        m = ZoomMath::zoomAbout(m, focal, 2.0, {});
        QVERIFY(qAbs(ZoomMath::largestScale(m) - 1.86) < 1e-4);
        QVERIFY(near(m.map(contentUnder), focal));
        QVERIFY(qAbs(ZoomMath::largestScale(ZoomMath::zoomAbout(m, focal, 1000, {})) - 20.0) < 1e-4);
        QVERIFY(qAbs(ZoomMath::largestScale(ZoomMath::zoomAbout(m, focal, 0.0001, {})) - 0.1) < 1e-4);

        const QMatrix4x4 tapped = ZoomMath::doubleTapped(QMatrix4x4(), QPointF(200, 100));
        QVERIFY(qAbs(ZoomMath::largestScale(tapped) - 3.0) < 1e-5);
        QVERIFY(near(tapped.map(QPointF(200, 100)), QPointF(200, 100)));
        QCOMPARE(ZoomMath::doubleTapped(tapped, QPointF(5, 5)), QMatrix4x4());
        QVERIFY(qAbs(ZoomMath::largestScale(ZoomMath::doubleTapped(ZoomMath::centredScale(0.93, view), {})) - 3.0) < 1e-5);
        QVERIFY(near(ZoomMath::panned(QMatrix4x4(), QPointF(10, -4)).map(QPointF(0, 0)), QPointF(10, -4)));
        QVERIFY(qAbs(ZoomMath::wheelFactor(120) - 1.2) < 1e-9);
    }

    void dispatch_data()
    {
        QTest::addColumn<QString>("mime");
        QTest::addColumn<PreviewKind>("kind");
        QTest::newRow("pdf") << "application/pdf" << PreviewKind::pdf;
        QTest::newRow("html is a web link") << "text/html" << PreviewKind::webLink;
        QTest::newRow("url") << "application/x-url" << PreviewKind::webLink;
        QTest::newRow("epub") << "application/epub+zip" << PreviewKind::epub;
        QTest::newRow("font") << "font/ttf" << PreviewKind::font;
        QTest::newRow("svg before images") << "image/svg+xml" << PreviewKind::svg;
        QTest::newRow("model") << "model/gltf-binary" << PreviewKind::model3d;
        QTest::newRow("jpeg") << "image/jpeg" << PreviewKind::image;
        QTest::newRow("photoshop") << "image/vnd.adobe.photoshop" << PreviewKind::image;
        QTest::newRow("postscript") << "application/postscript" << PreviewKind::image;
        QTest::newRow("raw photo") << "image/x-raw" << PreviewKind::image;
        QTest::newRow("application raw is no photo") << "application/x-raw" << PreviewKind::fileTile;
        QTest::newRow("video") << "video/mp4" << PreviewKind::video;
        QTest::newRow("audio") << "audio/mpeg" << PreviewKind::audio;
        QTest::newRow("uri list") << "text/uri-list" << PreviewKind::fileTile;
        QTest::newRow("case matters") << "Image/JPEG" << PreviewKind::fileTile;
    }
    void dispatch()
    {
        QFETCH(QString, mime);
        QFETCH(PreviewKind, kind);
        QCOMPARE(previewKindFor(mime), kind);
    }

    void kindTests()
    {
        // Kinds whose preview is not built show the file tile.
        QCOMPARE(shownPreviewKind(QStringLiteral("font/otf")), PreviewKind::fileTile);
        QCOMPARE(shownPreviewKind(QStringLiteral("image/png")), PreviewKind::image);
        QVERIFY(!fileTileOpensOnDoubleTap(QStringLiteral("text/uri-list")));
        QVERIFY(!fileTileOpensOnDoubleTap(QStringLiteral("application/markdown")));
        QVERIFY(fileTileOpensOnDoubleTap(QStringLiteral("application/zip")));
        // Only PDFs bring their own menu; text files shown by the tile keep the asset menu.
        QVERIFY(!contentShowsAssetMenu(QStringLiteral("application/pdf"), QStringLiteral("a.pdf")));
        QVERIFY(!contentShowsAssetMenu(QStringLiteral("application/octet-stream"), QStringLiteral("A.PDF")));
        QVERIFY(contentShowsAssetMenu(QStringLiteral("text/plain"), QStringLiteral("notes.txt")));
        QVERIFY(isDraggableType(QStringLiteral("application/x-raw")));
        QVERIFY(!isDraggableType(QStringLiteral("video/mp4")));
        QCOMPARE(fileTypeLabel(QStringLiteral("README")), QStringLiteral("README"));
        QCOMPARE(fileTypeLabel(QStringLiteral("archive.tar.gz")), QStringLiteral("GZ"));
    }

    void fileChoice_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<bool>("encrypted");
        QTest::addColumn<QString>("url");
        QTest::addColumn<ImageFileChoice::Drawing>("drawing");
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("natural");
        QTest::addColumn<bool>("openInSystem");
        using D = ImageFileChoice::Drawing;
        const QString lib = QStringLiteral("/lib");
        const QString preview = QStringLiteral("/lib/cache/previews/large/a1.jpg");
        QTest::newRow("jpeg original") << "p.jpg" << QStringList{"/lib/assets/p.jpg", preview} << false << "" << D::image
                                       << "/lib/assets/p.jpg" << false << true;
        QTest::newRow("missing jpeg shows its preview") << "p.jpg" << QStringList{preview} << false << "" << D::image << preview
                                                        << false << true;
        QTest::newRow("tiff with a preview") << "p.tiff" << QStringList{"/lib/assets/p.tiff", preview} << false << "" << D::image
                                             << preview << false << true;
        QTest::newRow("tiff without one") << "p.tiff" << QStringList{"/lib/assets/p.tiff"} << false << "" << D::fallback << ""
                                          << false << true;
        QTest::newRow("ai with its large png") << "p.ai" << QStringList{"/lib/assets/p.ai", preview, "/lib/cache/previews/a1_lg.png"}
                                               << false << "" << D::image << "/lib/cache/previews/a1_lg.png" << false << true;
        QTest::newRow("heic is drawn from the original") << "p.HEIC" << QStringList{"/lib/assets/p.HEIC"} << false << "" << D::image
                                                         << "/lib/assets/p.HEIC" << false << true;
        // Never the ciphertext on disk, never handed to the system.
        QTest::newRow("encrypted before its address") << "p.jpg" << QStringList{"/lib/assets/p.jpg.qrx", preview} << true << ""
                                                      << D::waitingForUrl << "" << false << false;
        QTest::newRow("encrypted after") << "p.jpg" << QStringList{"/lib/assets/p.jpg.qrx"} << true << "http://127.0.0.1:9/api/assets/a1/file"
                                         << D::image << "http://127.0.0.1:9/api/assets/a1/file" << false << false;
        QTest::newRow("encrypted avif at its size") << "p.avif" << QStringList{} << true << "http://127.0.0.1:9/f" << D::image
                                                    << "http://127.0.0.1:9/f" << true << false;
    }
    void fileChoice()
    {
        QFETCH(QString, fileName);
        QFETCH(QStringList, existing);
        QFETCH(bool, encrypted);
        QFETCH(QString, url);
        QFETCH(ImageFileChoice::Drawing, drawing);
        QFETCH(QString, source);
        QFETCH(bool, natural);
        QFETCH(bool, openInSystem);
        const QSet<QString> files(existing.begin(), existing.end());
        ImageFileInputs in;
        in.assetId = QStringLiteral("a1");
        in.fileName = fileName;
        in.filePath = QStringLiteral("assets/") + fileName + (encrypted ? QStringLiteral(".qrx") : QString());
        in.libraryPath = QStringLiteral("/lib");
        const QString preview = QStringLiteral("/lib/cache/previews/large/a1.jpg");
        if (files.contains(preview))
            in.previewPath = preview;
        in.encrypted = encrypted;
        if (!url.isEmpty())
            in.encryptedUrl = url;
        // The disk is only asked about plain files.
        in.exists = [&](const QString &path) {
            if (path.endsWith(u".qrx"))
                qFatal("an encrypted original was looked up on disk");
            return files.contains(path);
        };
        const ImageFileChoice choice = chooseImageFile(in);
        QCOMPARE(choice.drawing, drawing);
        QCOMPARE(choice.source, source);
        QCOMPARE(choice.naturalSize, natural);
        QCOMPARE(choice.canOpenInSystem, openInSystem);
    }

    void hudMetrics_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("content");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<bool>("narrow");
        QTest::addColumn<double>("gap");
        QTest::addColumn<int>("icon");
        QTest::newRow("1400") << 1400.0 << 700.0 << false << false << 12.0 << 22;
        QTest::newRow("800") << 800.0 << 700.0 << false << false << 12.0 << 22;
        QTest::newRow("799") << 799.0 << 700.0 << true << false << 6.0 << 20;
        QTest::newRow("649") << 649.0 << 585.0 << true << true << 4.0 << 18;
        QTest::newRow("300") << 300.0 << 320.0 << true << true << 4.0 << 18;
    }
    void hudMetrics()
    {
        QFETCH(double, width);
        QFETCH(double, content);
        QFETCH(bool, compact);
        QFETCH(bool, narrow);
        QFETCH(double, gap);
        QFETCH(int, icon);
        QCOMPARE(hudMetricsFor(width), (HudMetrics{content, compact, narrow, gap, icon}));
    }

    void hudJumps()
    {
        QCOMPARE(typedJumpIndex(QStringLiteral("0"), 10), std::nullopt);
        QCOMPARE(typedJumpIndex(QStringLiteral("11"), 10), std::nullopt);
        QCOMPARE(typedJumpIndex(QStringLiteral("abc"), 10), std::nullopt);
        QCOMPARE(typedJumpIndex(QStringLiteral(" 10 "), 10), std::optional<int>(9));
        using K = HudJump::Kind;
        QCOMPARE(hudJumpFor(-1, 10, 0, 5), HudJump{});
        QCOMPARE(hudJumpFor(10, 10, 0, 5), HudJump{});
        QCOMPARE(hudJumpFor(4, 10, 0, 5), (HudJump{K::inWindow, 4}));
        QCOMPARE(hudJumpFor(5, 10, 0, 5), (HudJump{K::loadPage, -1}));
        QCOMPARE(hudJumpFor(2, 10, 3, 5), (HudJump{K::loadPage, -1}));
        QCOMPARE(hudJumpFor(7, 10, 3, 5), (HudJump{K::inWindow, 4}));
    }

    void hudSteps()
    {
        QCOMPARE(filmstripOffset(0, 700, 10000), 0.0);
        QCOMPARE(filmstripOffset(50, 700, 10000), 4090.0);
        QCOMPARE(filmstripOffset(50, 700, 3000), 3000.0);
        QList<double> speeds;
        double speed = 1.0;
        for (int i = 0; i < 4; ++i)
            speeds << (speed = nextPlaybackSpeed(speed));
        QCOMPARE(speeds, (QList<double>{1.5, 2.0, 0.5, 1.0}));
        QCOMPARE(speedLabel(1.5), QStringLiteral("1.5x"));
        QCOMPARE(volumeAfterWheel(80, 100), 70.0);
        QCOMPARE(volumeAfterWheel(5, 100), 0.0);
        QCOMPARE(volumeAfterWheel(95, -120), 100.0);
        QCOMPARE(volumeAfterIconTap(0), 100.0);
        QCOMPARE(volumeAfterIconTap(35), 0.0);
        QCOMPARE(formatMediaTime(65), QStringLiteral("01:05"));
        QCOMPARE(formatMediaTime(3725), QStringLiteral("1:02:05"));
        QCOMPARE(pdfPageText(1, 12), QStringLiteral("1 / 12"));
        QCOMPARE(pdfPageText(1, 0), QStringLiteral("1 / ?"));
    }
};

QTEST_GUILESS_MAIN(AssetDisplayRulesTest)
#include "asset_display_rules_test.moc"
