// The hover previews' pure rules as tables: which preview an asset gets, the overlay box's size
// and place, the pictures the image overlay draws (on real files), the trigger's size and the
// box's wheel zoom and pan, and the video timeline's time text and bubble.
#include "hover_overlay_layout.h"
#include "hover_preview_rules.h"
#include "hover_video_timeline.h"
#include "hover_audio_rules.h"
#include "waveform_geometry.h"
#include "hover_card_video.h"
#include "video_geometry.h"
#include "core/pictures/preview_paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace HoverRules;
// Needed for PreviewKind to be a column type in a test table, where each cell is stored by its
// meta type and fetched back as the enum.
Q_DECLARE_METATYPE(PreviewKind)
Q_DECLARE_METATYPE(HoverPreviewSizingMode)

namespace {

// Builds inputs with the settings already loaded, so the size rule uses `fraction` and not the
// value it falls back on before loading.
HoverLayoutInputs screenAt(double fraction)
{
    PreviewSettingsState s;
    s.hoverPreviewSize = fraction;
    // Settings, content offset, content width. The width of 0 means no content area is known, so
    // the offset of 210 must not shift anything: the box wider than its bounds in position_data
    // lands at 24, not at 234.
    return {s, 210, 0};
}

} // namespace

// Qt Test runs each slot here as a test, and one with a matching `_data` slot once per row of that
// table. The column names given to addColumn must equal the QFETCH variable names, and the types
// must match too, or the fetch aborts at run time.
class HoverRulesTest : public QObject {
    Q_OBJECT
private slots:
    // The last suffix decides, whatever its case. The animated flag moves GIF and WebP to the
    // video preview, and a running drag turns off a preview the file would otherwise get.
    void dispatch_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("animated");
        QTest::addColumn<bool>("dragging");
        QTest::addColumn<PreviewKind>("kind");
        QTest::newRow("MP4 in capitals") << "CLIP.MP4" << false << false << PreviewKind::video;
        QTest::newRow("photo.tar.gz") << "photo.tar.gz" << false << false << PreviewKind::none;
        QTest::newRow("animated WebP") << "loop.webp" << true << false << PreviewKind::video;
        QTest::newRow("still WebP") << "still.webp" << false << false << PreviewKind::image;
        // Unlike a still WebP, which falls back to the picture preview, a GIF not flagged as
        // animated gets no preview at all.
        QTest::newRow("GIF without the flag") << "a.gif" << false << false << PreviewKind::none;
        QTest::newRow("animated GIF") << "a.gif" << true << false << PreviewKind::video;
        // The two spellings differ: `tiff` gets a picture preview and `tif` gets none.
        QTest::newRow("tif") << "scan.tif" << false << false << PreviewKind::none;
        QTest::newRow("tiff") << "scan.TIFF" << false << false << PreviewKind::image;
        QTest::newRow("README") << "README" << false << false << PreviewKind::none;
        QTest::newRow("sound") << "song.flac" << false << false << PreviewKind::audio;
        QTest::newRow("a drag running") << "photo.jpg" << false << true << PreviewKind::none;
    }
    void dispatch()
    {
        QFETCH(QString, fileName);
        QFETCH(bool, animated);
        QFETCH(bool, dragging);
        QFETCH(PreviewKind, kind);
        QCOMPARE(previewKindFor(fileName, animated, dragging), kind);
    }

    // The viewport is 1600 x 1000 with a margin of 24 on each side, which leaves 1552 x 952. At
    // 0.70 the box must fit in 1086.4 x 666.4 while keeping the picture's aspect, so a 4:3 photo
    // is limited by height: 666.4 x 4 / 3 = 888.53 wide.
    void boxSize_data()
    {
        QTest::addColumn<double>("cardWidth");
        QTest::addColumn<double>("mediaWidth");
        QTest::addColumn<double>("mediaHeight");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::newRow("4000 x 3000 photo") << 200.0 << 4000.0 << 3000.0 << 888.5333 << 666.4;
        // The fraction alone would give 166.6 x 666.4. A floor on the width wins here, and the
        // height follows the aspect: 220 / 0.25 = 880, more than the 0.70 share.
        QTest::newRow("1000 x 4000 portrait") << 200.0 << 1000.0 << 4000.0 << 220.0 << 880.0;
        // Limited by width this time: 0.70 x 1552 = 1086.4, and 1086.4 / 20 = 54.32.
        QTest::newRow("panorama of aspect 20") << 200.0 << 20000.0 << 1000.0 << 1086.4 << 54.32;
        // At an aspect of 0.1, a width of 220 would need a height of 2200. The height stops at the
        // viewport's 1000, so the width drops to 100, below the 220 of the row above.
        QTest::newRow("aspect 0.01 counts as 0.1") << 200.0 << 10.0 << 1000.0 << 100.0 << 1000.0;
        QTest::newRow("no media height: square") << 200.0 << 500.0 << 0.0 << 666.4 << 666.4;
    }
    void boxSize()
    {
        QFETCH(double, cardWidth);
        QFETCH(double, mediaWidth);
        QFETCH(double, mediaHeight);
        QFETCH(double, width);
        QFETCH(double, height);
        // The media height comes before the media width in this call. Swapping the two still
        // compiles, since both are doubles, but turns the aspect upside down.
        const auto layout = HoverOverlayLayout::calculateSize({cardWidth, cardWidth}, screenAt(0.70), {1600, 1000}, mediaHeight, mediaWidth);
        QVERIFY2(qAbs(layout.width - width) < 0.01, qPrintable(QString::number(layout.width)));
        QVERIFY2(qAbs(layout.height - height) < 0.01, qPrintable(QString::number(layout.height)));
        // The layout carries the viewport it was computed for, because calculatePosition takes no
        // viewport of its own and reads it from there.
        QCOMPARE(layout.viewportWidth, 1600.0);
        QCOMPARE(layout.viewportHeight, 1000.0);
    }

    void beforeTheSettingsLoad()
    {
        // 0.85 of the area until the settings are in.
        const auto layout = HoverOverlayLayout::calculateSize({200, 200}, HoverLayoutInputs{}, {1600, 1000}, 1000, 1000);
        // 952 is the viewport height of 1000 less two margins of 24. The picture is square, so
        // height is the tighter limit and the width equals it: 809.2.
        QVERIFY(qAbs(layout.width - 0.85 * 952) < 0.01);
    }

    // The bounds are the content area less 24 on each side: 300 + 24 = 324 and 300 + 800 - 24 =
    // 1076.
    void bounds_data()
    {
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("contentWidth");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::newRow("content area at 300, 800 wide") << 300.0 << 800.0 << 324.0 << 1076.0;
        QTest::newRow("content width 0") << 300.0 << 0.0 << 24.0 << 1576.0;
        // Two margins take 48 of the 40, which leaves nothing, so the whole viewport less its
        // margins is used, as when the width is 0.
        QTest::newRow("content 40 wide") << 300.0 << 40.0 << 24.0 << 1576.0;
    }
    void bounds()
    {
        QFETCH(double, offset);
        QFETCH(double, contentWidth);
        QFETCH(double, start);
        QFETCH(double, end);
        const HoverLayoutInputs in{PreviewSettingsState{}, offset, contentWidth};
        QCOMPARE(HoverOverlayLayout::horizontalBounds(in, {1600, 1000}, HoverPreviewSizingMode::contentPanel),
                 (HoverOverlayLayout::HorizontalBounds{start, end}));
    }

    // The box sits beside the anchor, its edge touching it, on the side with more room inside 24
    // to 1576. Vertically it is centred on the anchor, then kept inside the margins: 500 - 400 / 2
    // = 300.
    void position_data()
    {
        QTest::addColumn<QPointF>("anchor");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<QPointF>("topLeft");
        QTest::newRow("x 1500, 600 wide: left") << QPointF(1500, 500) << 600.0 << 400.0 << QPointF(900, 300);
        // The right side would also fit, ending at 1500. The left still wins, with 876 px of room
        // against 676, so the choice rests on room and not on the first fit.
        QTest::newRow("x 900: the left has more room") << QPointF(900, 500) << 600.0 << 400.0 << QPointF(300, 300);
        QTest::newRow("x 800: a tie goes right") << QPointF(800, 500) << 600.0 << 400.0 << QPointF(800, 300);
        // 1700 exceeds the 1552 available on either side, so the box starts at the left bound and
        // runs past the right one.
        QTest::newRow("wider than the bounds") << QPointF(800, 500) << 1700.0 << 400.0 << QPointF(24, 300);
        QTest::newRow("anchor y 10") << QPointF(800, 10) << 600.0 << 400.0 << QPointF(800, 24);
        // Centring would put the top at 790. The lowest allowed top is 1000 - 24 - 400 = 576.
        QTest::newRow("anchor y 990") << QPointF(800, 990) << 600.0 << 400.0 << QPointF(800, 576);
    }
    void position()
    {
        QFETCH(QPointF, anchor);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(QPointF, topLeft);
        const HoverOverlayLayout layout{width, height, 1600, 1000};
        QCOMPARE(HoverOverlayLayout::calculatePosition(anchor, screenAt(0.7), layout), topLeft);
    }

    void narrowAreaAndAudio()
    {
        const auto narrow = HoverOverlayLayout::calculateSize({200, 200}, screenAt(0.7), {30, 1000}, 600, 800);
        // A viewport 30 wide is narrower than its two margins, 30 - 48 = -18. The width stops at
        // 1, so it is never zero or negative.
        QCOMPARE(narrow.width, 1.0);
        QCOMPARE(HoverOverlayLayout::calculateAudioSize(screenAt(0.7), {1600, 1000}), (HoverOverlayLayout{580, 250, 1600, 1000}));
        // The sound box ignores the size fraction. Each side is capped on its own at the viewport
        // less 48, so 580 x 250 becomes 352 x 152 and the proportions are not kept.
        QCOMPARE(HoverOverlayLayout::calculateAudioSize(screenAt(0.7), {400, 200}), (HoverOverlayLayout{352, 152, 400, 200}));
    }

    // The pictures on real files: which exist decides.
    void pictureChoice()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // One byte is enough, since the choice asks whether a file exists and never decodes it.
        // The file is closed, and so written out, when `f` goes out of scope.
        auto make = [&](const QString &name) {
            const QString path = dir.filePath(name);
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write("x");
            return path;
        };
        const QString missing = dir.filePath("missing.jpg");
        auto base = [&](const QString &file, const QString &name) {
            PictureInputs in;
            in.filePath = file;
            in.fileName = name;
            // The rule reaches the disk only through this function, so the caller decides what
            // exists. Here it is the real disk check, run on the files made above.
            in.exists = fileExistsOnDisk;
            return in;
        };
        const QString png = make("a.png"), tiff = make("b.tiff");
        const QString large = make("l.jpg"), medium = make("m.jpg"), small = make("s.jpg");

        // A PNG can be drawn as it is, so the original comes first and the largest preview second.
        PictureInputs allPreviews = base(png, "a.png");
        allPreviews.large = large; allPreviews.medium = medium; allPreviews.small = small;
        QCOMPARE(choosePictures(allPreviews), (PictureChoice{png, large}));

        // A TIFF original is passed over while previews exist: the two largest are taken in order,
        // and the missing small one plays no part.
        PictureInputs tiffLargeMedium = base(tiff, "b.tiff");
        tiffLargeMedium.large = large; tiffLargeMedium.medium = medium; tiffLargeMedium.small = missing;
        QCOMPARE(choosePictures(tiffLargeMedium), (PictureChoice{large, medium}));

        PictureInputs tiffAlone = base(tiff, "b.tiff");
        tiffAlone.small = missing;
        // With no usable preview the TIFF itself is the last resort. The second picture is the
        // small path although that file does not exist, so whoever draws it must cope with a
        // failed load.
        QCOMPARE(choosePictures(tiffAlone), (PictureChoice{tiff, missing}));

        QCOMPARE(choosePictures(base(missing, "missing.jpg")), PictureChoice{});

        // An encrypted JPEG: never its ciphertext or a plain disk path, the decrypted addresses
        // in the same order; without any, the thumbnail stands in.
        const QString sealed = make("c.jpg.qrx");
        // The path ends in .qrx while the name keeps its plain ending, so a rule that looked at
        // the name alone would take this for an ordinary JPEG.
        PictureInputs encrypted = base(sealed, "c.jpg");
        encrypted.encrypted = true;
        encrypted.large = large;
        QCOMPARE(choosePictures(encrypted), PictureChoice{});
        encrypted.encryptedLarge = QStringLiteral("http://127.0.0.1:1/preview/large");
        encrypted.encryptedSmall = QStringLiteral("http://127.0.0.1:1/preview/small");
        // No medium address is set, so the second picture falls through to the small one.
        QCOMPARE(choosePictures(encrypted), (PictureChoice{*encrypted.encryptedLarge, *encrypted.encryptedSmall}));
        PictureInputs noPreviews = base(sealed, "c.jpg");
        noPreviews.encrypted = true;
        noPreviews.encryptedOriginal = QStringLiteral("http://127.0.0.1:1/file");
        QCOMPARE(choosePictures(noPreviews), (PictureChoice{*noPreviews.encryptedOriginal, std::nullopt}));
        // The path's ending alone rules the original out here, with the last argument false and a
        // name that ends in jpg.
        QVERIFY(!shouldUseOriginalHoverImage(sealed, "c.jpg", false));
        QVERIFY(!shouldUseOriginalHoverImage(dir.filePath("C.JPG.QRX"), "c.jpg", true));
    }

    // The metrics do not grow in step with the card: from 150 to 500, more than three times the
    // size, the first goes from 4 to 8 and the second only from 12 to 17.5.
    void triggers()
    {
        QCOMPARE(triggerMetrics(150), (TriggerMetrics{4, 12}));
        QCOMPARE(triggerMetrics(500), (TriggerMetrics{8, 17.5}));
    }

    void regionAroundTheTrigger()
    {
        const QPointF card(300, 200);
        const QSizeF size(250, 250);
        const QPointF entered(520, 430);
        // The card ends at (550, 450), so this point is outside it and still counts, being 40 px
        // from the entry point on each axis. The next one, 180 px away, does not.
        QVERIFY(inTriggerRegion({560, 470}, entered, card, size));
        QVERIFY(!inTriggerRegion({700, 430}, entered, card, size));
        QVERIFY(inTriggerRegion({455, 355}, std::nullopt, card, size)); // the corner square
    }

    // A negative delta zooms in by a factor of 1.2. From 9.5 that would be 11.4, so it stops at
    // 10; zooming out stops at 1, where the picture just fills the box.
    void wheelZoom_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("deltaY");
        QTest::addColumn<double>("scale");
        QTest::newRow("-100 at 1") << 1.0 << -100.0 << 1.2;
        QTest::newRow("+100 at 1 stays") << 1.0 << 100.0 << 1.0;
        QTest::newRow("at most 10") << 9.5 << -100.0 << 10.0;
    }
    void wheelZoom()
    {
        QFETCH(double, start);
        QFETCH(double, deltaY);
        QFETCH(double, scale);
        const QSizeF box(400, 300);
        // The pointer is near the top right corner, where an error in the offsets shows. From a
        // scale of 1 they are 390 x (1 - 1.2) = -78 and 10 x (1 - 1.2) = -2.
        const QTransform t = HoverRules::wheelZoom(QTransform::fromScale(start, start), {390, 10}, deltaY, box);
        QVERIFY(qAbs(scaleOf(t) - scale) < 1e-9);
        // The picture always covers the box: its corners stay outside it.
        QVERIFY(t.dx() <= 0 && t.dy() <= 0);
        // The right edge must not come inside the box: -78 + 400 x 1.2 = 402, at least 400.
        QVERIFY(t.dx() + box.width() * scale >= box.width() - 1e-9);
        QVERIFY(t.dy() + box.height() * scale >= box.height() - 1e-9);
    }
    void wheelKeepsThePointAndPanStaysInside()
    {
        const QSizeF box(400, 300);
        const QTransform t = HoverRules::wheelZoom(QTransform(), {200, 150}, -100, box);
        // The box's centre stays under the pointer.
        QVERIFY(qAbs(t.map(QPointF(200, 150)).x() - 200) < 1e-9);
        // Zooming at the centre left offsets of -40 and -30. The pan asks for 460 and -530, and
        // both are clamped: 0 is the furthest right, and 300 x (1 - 1.2) = -60 the furthest up.
        const QTransform panned = HoverRules::pan(t, {500, -500}, box);
        QCOMPARE(panned.dx(), 0.0);
        QVERIFY(qAbs(panned.dy() - box.height() * (1 - 1.2)) < 1e-9);
    }

    // Hours stay in the text (a time row that dropped them read 1 h 2 min 3 s as 02:03).
    void timelineTimeText_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        // 37.5 seconds reads 00:37: fractions are cut off, not rounded, as 3723.9 shows below.
        QTest::newRow("75 s at 0.5") << 75 * 0.5 << QStringLiteral("00:37");
        QTest::newRow("59:59") << 3599.0 << QStringLiteral("59:59");
        QTest::newRow("an hour") << 3600.0 << QStringLiteral("1:00:00");
        QTest::newRow("1:01:01") << 3661.0 << QStringLiteral("1:01:01");
        QTest::newRow("1:02:03") << 3723.9 << QStringLiteral("1:02:03");
        QTest::newRow("none") << 0.0 << QStringLiteral("00:00");
    }
    void timelineTimeText()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(HoverTimeline::formatDuration(seconds), text);
    }

    // The bubble is 54 px wide and centred on the pointer, so at 150 it starts at 150 - 27 = 123.
    // It is held between 0 and the track width less 54, which is 246 here.
    void timelineBubble_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("left");
        QTest::newRow("middle") << 150.0 << 300.0 << 123.0;
        QTest::newRow("near the left") << 10.0 << 300.0 << 0.0;
        QTest::newRow("near the right") << 295.0 << 300.0 << 246.0;
        // The upper limit is 40 - 54 = -14, below the lower one. The left edge wins, so the result
        // stays 0.
        QTest::newRow("narrower than the bubble") << 20.0 << 40.0 << 0.0;
    }
    void timelineBubble()
    {
        QFETCH(double, x);
        QFETCH(double, width);
        QFETCH(double, left);
        QCOMPARE(HoverTimeline::bubbleLeft(HoverTimeline::progressAt(x, width), width), left);
    }

    void timelinePointer()
    {
        // A track with no width yet gives 0 instead of a division by zero.
        QCOMPARE(HoverTimeline::progressAt(50, 0), 0.0);
        QCOMPARE(HoverTimeline::progressAt(-5, 100), 0.0);
        QCOMPARE(HoverTimeline::progressAt(150, 100), 1.0);
        // A change of 0.0009 of the track counts as standing still, one of 0.001 as a move.
        QVERIFY(!HoverTimeline::pointerMoved(0.5, 0.5009));
        QVERIFY(HoverTimeline::pointerMoved(0.5, 0.501));
        QCOMPARE(HoverTimeline::trackThickness(false, false), 3.0);
        QCOMPARE(HoverTimeline::trackThickness(true, false), 5.0);
        QCOMPARE(HoverTimeline::trackThickness(true, true), 4.0);
    }

    void videoVolumeSteps()
    {
        // A wheel step up (a scroll of −100) raises it by 10, clamped at both ends.
        QCOMPARE(HoverTimeline::wheelVolume(50, -100), 60.0);
        QCOMPARE(HoverTimeline::wheelVolume(95, -100), 100.0);
        QCOMPARE(HoverTimeline::wheelVolume(5, 100), 0.0);
        // The speaker mutes at 35, and gives 100 back from 0.
        QCOMPARE(HoverTimeline::toggledVolume(35), 0.0);
        // The toggle sees only the current volume, so muting at 35 and toggling again gives 100,
        // not 35.
        QCOMPARE(HoverTimeline::toggledVolume(0), 100.0);
        // The row's time keeps the hours too.
        QCOMPARE(HoverTimeline::timeRow(0.5, 3723), QStringLiteral("31:01 / 1:02:03"));
        // A position past the end is clamped to the whole length, so the row never shows more time
        // played than the video has.
        QCOMPARE(HoverTimeline::timeRow(2, 75), QStringLiteral("01:15 / 01:15"));
    }

    // ×1.12 a notch up around the pointer, at most 8; a step down at 1 changes nothing.
    void videoWheelZoom()
    {
        const QSizeF box(800, 600);
        QTransform t;
        // An empty result means that nothing changed, which a caller can tell apart from a new
        // transform.
        QVERIFY(!HoverRules::videoWheelZoom(t, {400, 300}, 100, box));
        QList<double> scales;
        // One try more than can succeed. 1.12 to the 18th is about 7.69, the 19th step would pass
        // 8 and is cut to it, and the 20th returns nothing and ends the loop.
        for (int i = 0; i < 20; ++i) {
            const std::optional<QTransform> next = HoverRules::videoWheelZoom(t, {400, 300}, -100, box);
            if (!next)
                break;
            t = *next;
            scales << HoverRules::scaleOf(t);
        }
        QCOMPARE(scales.size(), 19);
        QVERIFY(qFuzzyCompare(scales[0], 1.12));
        QVERIFY(qFuzzyCompare(scales[1], 1.2544));
        QVERIFY(std::abs(scales[17] - 7.69) < 0.01);
        QCOMPARE(scales[18], 8.0);
        // The point under the pointer stays, and the picture covers the box.
        QVERIFY(std::abs(t.map(QPointF(400, 300)).x() - 400) < 0.01);
        QVERIFY(t.dx() <= 0 && t.dy() <= 0);
    }

    // The sound box's waveform at 556 px (a box 580 wide), drawn by the viewer's geometry
    // without its knob.
    void soundWaveform_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<double>("stroke");
        // Each bar gets 556 / 200 = 2.78 px and the stroke takes 0.6 of that, 1.668. With 20 bytes
        // it would be 16.68 and with 2000 only 0.17, so the limits of 4 and 1.5 apply.
        QTest::newRow("200 bytes") << 200 << 556 / 200.0 * 0.6;
        QTest::newRow("20 bytes: the upper limit") << 20 << 4.0;
        QTest::newRow("2000 bytes: the lower limit") << 2000 << 1.5;
    }
    void soundWaveform()
    {
        QFETCH(int, bytes);
        QFETCH(double, stroke);
        const WaveformGeometry g = waveformGeometry(QByteArray(bytes, char(128)), 556, 48, 0.3, false);
        QCOMPARE(g.bars.size(), bytes);
        QVERIFY(std::abs(g.strokeWidth - stroke) < 0.005);
        QVERIFY(!g.knob);
    }
    void soundWaveformBars()
    {
        // A silent byte still draws 3 px, a full-scale one 48 − 6.
        QByteArray ends;
        // The cast selects the overload for a single character; a bare 0 could also stand for a
        // null pointer.
        ends.append(char(0));
        // Where char is signed this byte holds -1, so the geometry has to read it as unsigned to
        // draw the tallest bar.
        ends.append(char(255));
        const WaveformGeometry g = waveformGeometry(ends, 556, 48, 0, false);
        QCOMPARE(g.bars[0].line.length(), 3.0);
        QCOMPARE(g.bars[1].line.length(), 42.0);
        // 100 bars at 0.5: bars 0 to 50 are played.
        const WaveformGeometry half = waveformGeometry(QByteArray(100, char(90)), 556, 48, 0.5, false);
        int played = 0;
        for (const WaveformBar &bar : half.bars)
            played += bar.played ? 1 : 0;
        // The bar exactly at the position counts as played: 50 / 100 is 0.5, so bars 0 to 50 make
        // 51.
        QCOMPARE(played, 51);
        QVERIFY(half.bars[50].played && !half.bars[51].played);
        // No bars (an encrypted sound has none): the plain bar up to the position.
        const WaveformGeometry plain = waveformGeometry({}, 556, 48, 0.25, false);
        QVERIFY(plain.bars.isEmpty());
        // A quarter of the 556 px width. At position 0 there is no played track at all, not one of
        // zero width.
        QCOMPARE(plain.playedTrack->width(), 139.0);
        QVERIFY(!waveformGeometry({}, 556, 48, 0, false).playedTrack);
    }

    // The strip runs from 92 to 40 plus a third of the box's height: 123.33 for a box 250 high.
    void soundScrubStrip_data()
    {
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("top"); // -1: none
        QTest::newRow("250 high") << 250.0 << 40 + 250 / 3.0;
        // 40 + 156 / 3 = 92, exactly where the strip begins, so it is empty and none is returned.
        // Lower boxes have none either.
        QTest::newRow("156 high") << 156.0 << -1.0;
        QTest::newRow("120 high") << 120.0 << -1.0;
    }
    void soundScrubStrip()
    {
        QFETCH(double, height);
        QFETCH(double, top);
        const auto strip = HoverAudio::scrubStrip(height);
        QCOMPARE(strip.has_value(), top >= 0);
        if (strip) {
            QCOMPARE(strip->fromBottom, 92.0);
            QVERIFY(std::abs(strip->toBottom - top) < 1e-9);
            QVERIFY(std::abs(strip->toBottom - 123.3) < 0.05);
        }
    }

    // The gate keeps state, so the order of these calls matters. The first point only sets the
    // origin, and later ones are measured from it until the drag is more than 5 px away.
    void soundScrubStartsPastFivePixels()
    {
        HoverAudio::ScrubGate gate;
        QVERIFY(!gate.admit({100, 100})); // the origin
        QVERIFY(!gate.admit({104, 103})); // 5 px away: not yet
        QVERIFY(!gate.scrubbing());
        // 4 px on each axis is about 5.66 px in a straight line, just past the limit, while 4 and
        // 3 made exactly 5.
        QVERIFY(gate.admit({104, 104}));
        QVERIFY(gate.scrubbing());
        // Once scrubbing, back at the origin still seeks.
        QVERIFY(gate.admit({100, 100}));
        QCOMPARE(HoverAudio::bandFraction(145, 580), 0.25);
        QCOMPARE(HoverAudio::bandFraction(-3, 580), 0.0);
        QCOMPARE(HoverAudio::bandFraction(600, 580), 1.0);
        QCOMPARE(HoverAudio::bandFraction(10, 0), 0.0);
    }

    // A notch is worth 4 here, against 10 for the video's volume, and 98 + 4 and 2 - 4 are clamped
    // to 100 and 0.
    void soundVolumeSteps_data()
    {
        QTest::addColumn<double>("volume");
        QTest::addColumn<double>("delta");
        QTest::addColumn<double>("after");
        QTest::newRow("up a notch") << 50.0 << -100.0 << 54.0;
        QTest::newRow("down a notch") << 50.0 << 100.0 << 46.0;
        QTest::newRow("at the top") << 98.0 << -100.0 << 100.0;
        QTest::newRow("at the bottom") << 2.0 << 100.0 << 0.0;
    }
    void soundVolumeSteps()
    {
        QFETCH(double, volume);
        QFETCH(double, delta);
        QFETCH(double, after);
        QCOMPARE(HoverAudio::wheelVolume(volume, delta), after);
    }

    // The middle row is a quarter of the card's height. A quarter of 100 would be 25 and of 400
    // would be 100, so the band is held between 44 and 88.
    void inCardBand_data()
    {
        QTest::addColumn<double>("cardHeight");
        QTest::addColumn<double>("band");
        QTest::newRow("100 high") << 100.0 << 44.0;
        QTest::newRow("240 high") << 240.0 << 60.0;
        QTest::newRow("400 high") << 400.0 << 88.0;
    }
    void inCardBand()
    {
        QFETCH(double, cardHeight);
        QFETCH(double, band);
        QCOMPARE(HoverCardVideo::bandHeight(cardHeight), band);
    }

    // The box's texture is at most 960 px on its longer side, the card's 640; no size, no ask.
    void textures_data()
    {
        // The longer side is scaled down to the maximum and the other follows: 1920 to 960 halves
        // 1080 to 540. A source already smaller is not enlarged.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QSize>("texture"); // invalid: none
        QTest::newRow("1080p in the box") << 1920 << 1080 << 960 << QSize(960, 540);
        QTest::newRow("1080p in the card") << 1920 << 1080 << HoverCardVideo::kMaxTexture << QSize(640, 360);
        QTest::newRow("small stays") << 320 << 240 << 640 << QSize(320, 240);
        QTest::newRow("no width") << 0 << 1080 << 640 << QSize();
    }
    void textures()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, maximum);
        QFETCH(QSize, texture);
        const auto size = VideoOutputSize::fromSource(double(width), double(height), maximum);
        // A default QSize is invalid, so the row without a width expects an empty result, not a
        // texture of zero size.
        QCOMPARE(size.has_value(), texture.isValid());
        if (size)
            QCOMPARE(QSize(size->width, size->height), texture);
    }
};

// Runs without a GUI application, so no display or platform plugin is needed. Rules tested here
// must not come to depend on windows, fonts or pixmaps.
QTEST_GUILESS_MAIN(HoverRulesTest)
#include "hover_rules_test.moc"
