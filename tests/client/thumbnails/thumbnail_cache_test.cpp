// The thumbnail rendition of a box, the cache budget per rendering mode, the decoded-image cache's
// bounds and the decode sizes of the provider.
#include "provider_request.h"
#include "widgets/thumbnails/decoded_image_cache.h"
#include "widgets/thumbnails/picture_decoding.h"
#include "widgets/thumbnails/thumbnail_image_provider.h"
#include "widgets/thumbnails/thumbnail_rendition.h"

#include <QQuickImageResponse>
#include <avif/avif.h>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// QTest's data tables store their columns as meta types, so addColumn and QFETCH need these two
// registered.
Q_DECLARE_METATYPE(ThumbnailRenderingMode)
Q_DECLARE_METATYPE(PreviewSize)

namespace {
constexpr qint64 MiB = 1024 * 1024;

// ARGB32 takes four bytes a pixel, which the byte counts below rely on: a 100 x 100 picture weighs
// 40,000 bytes.
QImage solid(QSize size, QColor colour = Qt::red)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// The address always carries generation 0, even after a clear. What tells one request from another
// here is the path, the version and the asked size, the same three parts the tests use to look in
// the cache.
QImage request(DecodedImageCache &cache, const QString &source, const QString &version, QSize size)
{
    return quonta_test::requestPicture(cache, ThumbnailImageProvider::sourceUrl(source, version, 0), size);
}
} // namespace

// Every slot that needs a cache builds its own, so no slot depends on what another one left
// behind. The slots with a _data partner run once for each of its rows.
class ThumbnailCacheTest : public QObject {
    Q_OBJECT

private slots:
    // The same 300 x 200 box gives a larger decode in quality mode (384 x 256) than in performance
    // mode (320 x 213), where the height follows the width: 320 * 200 / 300 = 213.3, rounded to
    // 213.
    void rendition_data()
    {
        QTest::addColumn<ThumbnailRenderingMode>("mode");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("dpr");
        QTest::addColumn<int>("decodeWidth");
        QTest::addColumn<int>("decodeHeight");
        QTest::addColumn<PreviewSize>("preview");
        const auto q = ThumbnailRenderingMode::quality, p = ThumbnailRenderingMode::performance;
        QTest::newRow("100 performance") << p << 100.0 << 100.0 << 1.0 << 128 << 128 << PreviewSize::small;
        QTest::newRow("100 quality") << q << 100.0 << 100.0 << 1.0 << 128 << 128 << PreviewSize::small;
        QTest::newRow("200 is not small") << p << 200.0 << 200.0 << 1.0 << 256 << 256 << PreviewSize::medium;
        QTest::newRow("300x200 quality") << q << 300.0 << 200.0 << 1.0 << 384 << 256 << PreviewSize::medium;
        QTest::newRow("300x200 performance") << p << 300.0 << 200.0 << 1.0 << 320 << 213 << PreviewSize::medium;
        // The pixel ratio counts before the width is stepped up: 250 * 2 = 500 becomes 512, and
        // the height keeps the box's proportions, 512 * 180 / 250 = 368.6, rounded to 369.
        QTest::newRow("250x180 at 2") << p << 250.0 << 180.0 << 2.0 << 512 << 369 << PreviewSize::large;
        // Each side is limited to 768 by itself. The height stays at the 500 the box needs instead
        // of shrinking with the width to 384.
        QTest::newRow("width clamped") << p << 1000.0 << 500.0 << 1.0 << 768 << 500 << PreviewSize::large;
        QTest::newRow("both clamped") << q << 2000.0 << 1000.0 << 2.0 << 768 << 768 << PreviewSize::large;
        // A box not laid out yet has no proportions to divide by; it still gets a usable decode
        // size of 96 on each side.
        QTest::newRow("empty box") << q << 0.0 << 0.0 << 1.0 << 96 << 96 << PreviewSize::small;
    }
    void rendition()
    {
        QFETCH(ThumbnailRenderingMode, mode);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(double, dpr);
        const ThumbnailRendition r = thumbnailRenditionFor(mode, width, height, dpr);
        QTEST(r.decodeWidth, "decodeWidth");
        QTEST(r.decodeHeight, "decodeHeight");
        QTEST(r.previewSize, "preview");
        // The filter depends on the mode alone, whatever the box, so it has no column in the
        // table.
        QCOMPARE(r.filterQuality, mode == ThumbnailRenderingMode::quality ? ThumbnailFilterQuality::medium : ThumbnailFilterQuality::low);
    }

    // The policy sets the limits once per change of mode, and the cache drops its oldest
    // pictures at once when they shrink.
    void policy_data()
    {
        QTest::addColumn<ThumbnailRenderingMode>("mode");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<int>("entries");
        QTest::newRow("quality") << ThumbnailRenderingMode::quality << 96 * MiB << 420;
        QTest::newRow("performance") << ThumbnailRenderingMode::performance << 64 * MiB << 320;
    }
    void policy()
    {
        QFETCH(ThumbnailRenderingMode, mode);
        QFETCH(qint64, bytes);
        QFETCH(int, entries);
        DecodedImageCache cache({});
        QCOMPARE(cache.limits(), (DecodedImageCache::Limits{300 * MiB, 1000}));
        // Each picture takes 64 * 64 * 4 = 16,384 bytes, about 9.4 MiB for all 600. That is below
        // both byte budgets, so the entry limit alone decides what goes when the policy is
        // applied.
        for (int i = 0; i < 600; ++i)
            cache.insert({QString::number(i), {}, {64, 64}}, solid({64, 64}));
        QCOMPARE(cache.count(), 600);
        int applied = 0;
        // The policy knows nothing of the cache: it hands its limits to this callback, which
        // converts them to the cache's own type and counts the calls.
        ThumbnailImageCachePolicy policy([&](ThumbnailImageCachePolicy::Limits limits) {
            ++applied;
            cache.setLimits({limits.bytes, limits.entries});
        });
        policy.applyThumbnailImageCachePolicy(mode);
        // Asking for the mode already in force must not call back, hence one call after two
        // requests.
        policy.applyThumbnailImageCachePolicy(mode);
        QCOMPARE(applied, 1);
        QCOMPARE(cache.limits(), (DecodedImageCache::Limits{bytes, entries}));
        QCOMPARE(cache.count(), entries);
        // The newest pictures stayed.
        QVERIFY(cache.find({QStringLiteral("599"), {}, {64, 64}}));
        // This is the newest picture that had to go. With 420 entries the cache keeps 180 to 599
        // and 179 is gone; with 320 it keeps 280 to 599 and 279 is gone.
        QVERIFY(!cache.find({QString::number(599 - entries), {}, {64, 64}}));
        const auto other = mode == ThumbnailRenderingMode::quality ? ThumbnailRenderingMode::performance : ThumbnailRenderingMode::quality;
        // Going to the other mode and back is two real changes, so the count rises from 1 to 3;
        // the policy compares with the last mode applied, not with every mode seen.
        policy.applyThumbnailImageCachePolicy(other);
        policy.applyThumbnailImageCachePolicy(mode);
        QCOMPARE(applied, 3);
        QCOMPARE(cache.limits(), (DecodedImageCache::Limits{bytes, entries}));
    }

    // A key matches only when path, version and asked size all agree; changing any one of them is
    // a miss.
    void cacheKeepsByPathVersionAndSize()
    {
        DecodedImageCache cache({.limits = {10 * MiB, 10}});
        cache.insert({QStringLiteral("/a.jpg"), QStringLiteral("/a.jpg:1"), {100, 100}}, solid({100, 100}));
        QVERIFY(cache.find({QStringLiteral("/a.jpg"), QStringLiteral("/a.jpg:1"), {100, 100}}));
        QVERIFY(!cache.find({QStringLiteral("/a.jpg"), QStringLiteral("/a.jpg:2"), {100, 100}}));
        QVERIFY(!cache.find({QStringLiteral("/a.jpg"), QStringLiteral("/a.jpg:1"), {200, 200}}));
        // Least recently used out: a looked-up picture outlives an older untouched one.
        DecodedImageCache lru({.limits = {10 * MiB, 2}});
        lru.insert({QStringLiteral("1"), {}, {}}, solid({10, 10}));
        lru.insert({QStringLiteral("2"), {}, {}}, solid({10, 10}));
        // The lookup itself is the use that counts: it makes "1" newer than "2", so inserting "3"
        // into the two places pushes out "2".
        QVERIFY(lru.find({QStringLiteral("1"), {}, {}}));
        lru.insert({QStringLiteral("3"), {}, {}}, solid({10, 10}));
        QVERIFY(lru.find({QStringLiteral("1"), {}, {}}));
        QVERIFY(!lru.find({QStringLiteral("2"), {}, {}}));
        // Bytes bound too; a picture larger than the whole budget is not kept.
        DecodedImageCache small({.limits = {100 * 100 * 4 * 2, 100}});
        small.insert({QStringLiteral("a"), {}, {}}, solid({100, 100}));
        small.insert({QStringLiteral("b"), {}, {}}, solid({100, 100}));
        small.insert({QStringLiteral("c"), {}, {}}, solid({100, 100}));
        QCOMPARE(small.count(), 2);
        QCOMPARE(small.bytes(), 80000);
        // At 300 * 300 * 4 = 360,000 bytes it could never fit. It must be turned away before
        // anything is evicted for it, or the two smaller pictures would be lost for nothing.
        small.insert({QStringLiteral("huge"), {}, {}}, solid({300, 300}));
        QVERIFY(!small.find({QStringLiteral("huge"), {}, {}}));
        QCOMPARE(small.count(), 2);
        // Clearing empties it and tells the pictures on screen to read again.
        QSignalSpy cleared(&small, &DecodedImageCache::cleared);
        // The generation is part of every picture address, so raising it changes the addresses and
        // makes QML ask again for sources it would otherwise regard as unchanged.
        const int generation = small.generation();
        small.clear();
        QCOMPARE(small.count(), 0);
        QCOMPARE(small.bytes(), 0);
        QCOMPARE(small.generation(), generation + 1);
        QCOMPARE(cleared.size(), 1);

        // One file's pictures go, at every size and version, by path or by its file address;
        // the others stay and the bytes follow.
        DecodedImageCache one({.limits = {10 * MiB, 10}});
        one.insert({QStringLiteral("/lib/a.jpg"), QStringLiteral("1"), {100, 100}}, solid({100, 100}));
        one.insert({QStringLiteral("/lib/a.jpg"), QStringLiteral("2"), {50, 50}}, solid({50, 50}));
        one.insert({QStringLiteral("file:///lib/a.jpg"), QStringLiteral("1"), {100, 100}}, solid({100, 100}));
        one.insert({QStringLiteral("/lib/b.jpg"), QStringLiteral("1"), {100, 100}}, solid({100, 100}));
        one.evictSource(QStringLiteral("/lib/a.jpg"));
        QCOMPARE(one.count(), 1);
        QCOMPARE(one.bytes(), 100 * 100 * 4);
        QVERIFY(one.find({QStringLiteral("/lib/b.jpg"), QStringLiteral("1"), {100, 100}}));
    }

    // 10,000 different thumbnails of the sizes a grid decodes pass through the cache in each
    // mode; its own count of bytes and entries never exceeds the mode's budget.
    void budgetHoldsUnderLoad()
    {
        DecodedImageCache cache({});
        ThumbnailImageCachePolicy policy([&](ThumbnailImageCachePolicy::Limits limits) { cache.setLimits({limits.bytes, limits.entries}); });
        // One round of these five sizes weighs 1,825,792 bytes, about 365,000 a picture. The byte
        // budget therefore fills first, near 275 pictures in quality mode and 183 in performance
        // mode, well before the 420 and 320 entries.
        const QSize sizes[] = {{256, 256}, {341, 256}, {128, 128}, {384, 256}, {512, 369}};
        for (auto mode : {ThumbnailRenderingMode::quality, ThumbnailRenderingMode::performance}) {
            // The cache is not emptied between the modes, so the second pass starts with the
            // pictures of the first and the smaller budget must hold from its first insert.
            policy.applyThumbnailImageCachePolicy(mode);
            const auto limits = ThumbnailImageCachePolicy::limitsFor(mode);
            for (int i = 0; i < 10000; ++i) {
                const QSize size = sizes[i % 5];
                // The mode serves as the version, so the second pass inserts new keys instead of
                // replacing those of the first.
                cache.insert({QStringLiteral("/p/%1.jpg").arg(i), QString::number(int(mode)), size}, solid(size));
                if (cache.bytes() > limits.bytes || cache.count() > limits.entries)
                    QFAIL(qPrintable(QStringLiteral("over budget after %1: %2 bytes, %3 entries").arg(i).arg(cache.bytes()).arg(cache.count())));
            }
            QVERIFY(cache.count() > 0);
        }
    }

    // The larger of the two scales wins, so the decoded picture covers the box: for 384 x 288 in
    // 256 x 256 they are 0.667 and 0.889, and 384 * 0.889 gives 341. A side of 0 sets no demand.
    void decodeSize_data()
    {
        QTest::addColumn<QSize>("own");
        QTest::addColumn<QSize>("requested");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("box covered, proportions kept") << QSize(384, 288) << QSize(256, 256) << QSize(341, 256);
        QTest::newRow("tall picture") << QSize(288, 384) << QSize(256, 256) << QSize(256, 341);
        QTest::newRow("width only") << QSize(800, 400) << QSize(200, 0) << QSize(200, 100);
        QTest::newRow("height only") << QSize(800, 400) << QSize(0, 100) << QSize(200, 100);
        QTest::newRow("never upscaled") << QSize(100, 50) << QSize(768, 768) << QSize(100, 50);
        QTest::newRow("no size: own") << QSize(1000, 800) << QSize(0, 0) << QSize(1000, 800);
        // The height would need a scale of 2 to cover the box. Scales stop at 1, so the picture
        // keeps its own size although its width is five times the asked one.
        QTest::newRow("one side larger") << QSize(1000, 100) << QSize(200, 200) << QSize(1000, 100);
    }
    void decodeSize()
    {
        QFETCH(QSize, own);
        QFETCH(QSize, requested);
        QTEST(picture_decoding::decodeSizeFor(own, requested), "expected");
    }

    // Files decode at the asked size through the provider, land in the cache and are served
    // from it; an unreadable file gives no picture and nothing kept.
    void providerDecodesIntoTheCache()
    {
        QTemporaryDir dir;
        const QString jpeg = dir.filePath(QStringLiteral("a.jpg"));
        QVERIFY(solid({800, 600}, Qt::blue).save(jpeg));
        const QString broken = dir.filePath(QStringLiteral("b.jpg"));
        QFile f(broken);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
        f.close();
        DecodedImageCache cache({.limits = {10 * MiB, 10}, .threads = 2});
        // 600 to 200 is the larger scale, one third, and 800 / 3 = 266.7 rounds to 267.
        QCOMPARE(request(cache, jpeg, QStringLiteral("v1"), {200, 200}).size(), QSize(267, 200));
        QCOMPARE(cache.count(), 1);
        // The entry is filed under the asked size, not the decoded 267 x 200, so the same request
        // finds it before the file's proportions are known.
        QVERIFY(cache.find({jpeg, QStringLiteral("v1"), {200, 200}}));
        // Empty braces make an invalid QSize of -1 x -1, which must mean the picture's own size
        // just as 0 x 0 does. It is a separate entry, the second one.
        QCOMPARE(request(cache, jpeg, QStringLiteral("v1"), {}).size(), QSize(800, 600));
        QVERIFY(request(cache, broken, QStringLiteral("v1"), {200, 200}).isNull());
        QCOMPARE(cache.count(), 2);
        // A version bump reads the file again: a changed file shows.
        QVERIFY(solid({400, 400}, Qt::green).save(jpeg));
        // The entries for v1 are still cached with the old blue picture; only the new version in
        // the key leads past them to the file.
        const QImage reread = request(cache, jpeg, QStringLiteral("v2"), {200, 200});
        QCOMPARE(reread.size(), QSize(200, 200));
        QCOMPARE(QColor(reread.pixel(100, 100)).green(), 255);
    }

    // AVIF files decode through libavif, at the asked size.
    void avifDecodes()
    {
        // The fixture is encoded here, at full colour resolution (4:4:4).
        avifImage *image = avifImageCreate(64, 48, 8, AVIF_PIXEL_FORMAT_YUV444);
        avifRGBImage rgb;
        avifRGBImageSetDefaults(&rgb, image);
        QImage source = solid({64, 48}, QColor(0, 0, 255)).convertToFormat(QImage::Format_RGBA8888);
        rgb.format = AVIF_RGB_FORMAT_RGBA;
        // The AVIF structure only borrows these pixels, so the source image has to live until the
        // conversion is done.
        rgb.pixels = source.bits();
        // The row length comes from the image, since QImage may pad its rows.
        rgb.rowBytes = uint32_t(source.bytesPerLine());
        QCOMPARE(int(avifImageRGBToYUV(image, &rgb)), int(AVIF_RESULT_OK));
        avifEncoder *encoder = avifEncoderCreate();
        avifRWData output = AVIF_DATA_EMPTY;
        const avifResult encoded = avifEncoderWrite(encoder, image, &output);
        // Encoder and image are released before the result is looked at, so the skip below leaves
        // neither behind.
        avifEncoderDestroy(encoder);
        avifImageDestroy(image);
        if (encoded != AVIF_RESULT_OK)
            QSKIP("this libavif has no encoder to make the fixture");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("blue.avif"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char *>(output.data), qint64(output.size));
        file.close();
        avifRWDataFree(&output);
        DecodedImageCache cache({});
        const QImage whole = request(cache, path, QStringLiteral("1"), {});
        QCOMPARE(whole.size(), QSize(64, 48));
        // The encoding is lossy, so the blue is checked against a threshold, not for exactly 255.
        QVERIFY(QColor(whole.pixel(32, 24)).blue() > 200);
        // With only a width asked for, the height follows the proportions: 48 * 32 / 64 = 24.
        QCOMPARE(request(cache, path, QStringLiteral("1"), {32, 0}).size(), QSize(32, 24));
    }

    void addressesRoundTrip()
    {
        // The space, the accented letter and the ?, # and % all have a meaning in an address or
        // need escaping there. Left raw, the ? or # would cut the path short.
        const QString source = QStringLiteral("/tmp/a b/é?#%.jpg");
        const QUrl url = ThumbnailImageProvider::sourceUrl(source, QStringLiteral("/tmp/a b/é?#%.jpg:3"), 7);
        const QString id = url.toString().mid(QStringLiteral("image://thumbnail/").size());
        const auto parsed = ThumbnailImageProvider::parse(id);
        // A failed check leaves the slot here, before the optional is read.
        QVERIFY(parsed);
        QCOMPARE(parsed->source, source);
        QCOMPARE(parsed->versionKey, QStringLiteral("/tmp/a b/é?#%.jpg:3"));
        // An id that does not have the expected form gives no result instead of a half-filled one.
        QVERIFY(ThumbnailImageProvider::parse(QStringLiteral("garbage")) == std::nullopt);
    }
};

QTEST_MAIN(ThumbnailCacheTest)
#include "thumbnail_cache_test.moc"
