// An asset's thumbnail: the order its pictures are tried in per kind, decode sizes, the fallback
// tiles, a region's layout and clip; against the real engine on a temporary library, a corrupt
// preview deleted and made again, an edit that reloads the picture; and pictures of every tile.
#include "provider_request.h"
#include "support/failures.h"

#include "api/api_server.h"
#include "api/import.h"
#include "api/init.h"
#include "bridge/engine_lib.h"
#include "bridge/wait_for.h"
#include "core/grid/grid_scope.h"
#include "core/grid/media_versions.h"
#include "core/pictures/pictures_scope.h"
#include "core/providers/app_scope.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "core/services/preview_cache_service.h"
#include "theme/theme_fonts.h"
#include "widgets/thumbnails/asset_thumbnail_sources.h"
#include "widgets/thumbnails/decoded_image_cache.h"
#include "widgets/thumbnails/region_thumbnail_layout.h"
#include "widgets/thumbnails/thumbnail_image_provider.h"
#include "widgets/window_ui.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickImageResponse>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Tests the way from an asset to pixels on two levels. The first slots call the functions for
// source order, decode size, fallback tile and region layout with made-up values, without the
// disk. The later ones open an AppScope on the temporary library from initTestCase and follow
// AssetThumbnailSources through the decoded image cache, and at the end into a grabbed window.
// These slots share the library and change its preview files, so their order matters: one deletes
// the JPEG's medium preview and has it made again, another overwrites the small one. Where a
// preview must be rendered again, the test hands the server port to its scope.
Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_RoutingPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)

Q_DECLARE_METATYPE(PreviewSize)

namespace {

// Builds an asset in memory without importing it. It has no stored thumbnail path and no preview
// files, so a chain made for it ends on a tile unless the test puts pictures in place itself.
Asset syntheticAsset(const QString &id, const QString &fileName)
{
    Asset a;
    a.id = id;
    a.filename = fileName;
    a.filePath = fileName;
    a.isManaged = true;
    return a;
}

} // namespace

class AssetThumbnailTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_appData;
    // Holds the source pictures and, inside it, the library itself. QTemporaryDir removes the
    // folder when the test object is destroyed, so no path taken from here may be used after that.
    QTemporaryDir m_files;
    QString m_libraryPath;
    // Stays 0 until initTestCase has started the server.
    quint16 m_port = 0;
    // A single flat colour, so a pixel can be sampled anywhere in its previews without regard to
    // scaling or position.
    Asset m_jpeg;
    Asset m_quadrants; // red, green, blue and white quarters

    // Gives the path where the preview belongs, whether or not a file is there. Tests use it to
    // delete, spoil and wait for that file.
    QString preview(const Asset &asset, PreviewSize size) const { return assetPreviewFilePath(m_libraryPath, asset.id, size); }

private slots:
    void initTestCase()
    {
        registerThemeFonts();
        // The steps build on one another: the engine, then its data folder, then the library, then
        // the server. Waiting for each result keeps them in that order and gives the next step its
        // input.
        quonta::waitFor(EngineLib::instance().init());
        quonta::waitFor(api::setupAppDataDir(m_appData.path()));
        m_libraryPath = quonta::waitFor(api::createLibrary({.name = QStringLiteral("Thumbs.quonta"), .parentDir = m_files.path()}));
        m_port = quonta::waitFor(api::startApiServer());
        QImage image(1200, 800, QImage::Format_RGB32);
        image.fill(QColor(0x2a9d8f));
        const QString path = m_files.filePath(QStringLiteral("photo.jpg"));
        QVERIFY(image.save(path));
        // value(0) yields a default Asset if the import returned an empty list, so a failed import
        // is reported by the id check below instead of by an out-of-range access.
        m_jpeg = quonta::waitFor(api::importAssets({path})).value(0);
        QVERIFY(!m_jpeg.id.isEmpty());
        QImage quadrants(800, 600, QImage::Format_RGB32);
        const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::white};
        // The index counts quarters row by row: pixel (500, 100) gives 0 * 2 + 1 = 1, green, and
        // (100, 400) gives 1 * 2 + 0 = 2, blue. Saving as PNG keeps the borders between them
        // sharp.
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                quadrants.setPixelColor(x, y, colours[(y >= 300) * 2 + (x >= 400)]);
        const QString quadrantsPath = m_files.filePath(QStringLiteral("quadrants.png"));
        QVERIFY(quadrants.save(quadrantsPath));
        m_quadrants = quonta::waitFor(api::importAssets({quadrantsPath})).value(0);
        QVERIFY(!m_quadrants.id.isEmpty());
    }

    // The order of the candidates, each once and only when usable.
    void sourceOrder_data()
    {
        QTest::addColumn<PreviewSize>("size");
        QTest::addColumn<bool>("audioWithoutCover");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QStringList>("expected");
        // Everything exists in this list, yet "/watched" is in none of the orders expected from
        // it: the watched preview counts only when the exact one is missing.
        const QStringList all = {"/o", "/exact", "/watched", "/small", "/stored", "/orig"};
        QTest::newRow("small: exact, stored, original") << PreviewSize::small << false << all << QStringList{"/o", "/exact", "/stored", "/orig"};
        QTest::newRow("medium: small preview after the exact one")
            << PreviewSize::medium << false << all << QStringList{"/o", "/exact", "/small", "/stored", "/orig"};
        // At large the original moves ahead of the small preview, while at medium it comes last.
        QTest::newRow("large: original second") << PreviewSize::large << false << all << QStringList{"/o", "/exact", "/orig", "/small", "/stored"};
        QTest::newRow("exact missing: the watched preview")
            << PreviewSize::medium << false << QStringList{"/watched", "/small", "/stored"} << QStringList{"/watched", "/small", "/stored"};
        // Both files exist here and are still refused: the audio flag outweighs what is on disk.
        QTest::newRow("audio without cover: no preview") << PreviewSize::small << true << QStringList{"/exact", "/watched"} << QStringList{};
        QTest::newRow("nothing exists") << PreviewSize::large << false << QStringList{} << QStringList{};
    }
    void sourceOrder()
    {
        QFETCH(PreviewSize, size);
        QFETCH(bool, audioWithoutCover);
        QFETCH(QStringList, existing);
        // The fields are filled by position, so their order in the struct decides which path plays
        // which part. Reordering the struct means reordering this list.
        ThumbnailSourceCandidates c{QStringLiteral("/o"), QStringLiteral("/exact"), QStringLiteral("/watched"), QStringLiteral("/small"),
                                    QStringLiteral("/stored"), QStringLiteral("/orig"), size, audioWithoutCover};
        // The lambda takes the place of the disk check, so a row controls exactly which paths
        // exist. QTEST compares the result with the "expected" column of the current row.
        QTEST(orderThumbnailSources(c, [&](const QString &p) { return existing.contains(p); }), "expected");
    }

    void networkSourcesNeedNoFile()
    {
        // An encrypted original is the engine's loopback address; it is tried as it is.
        const QString url = QStringLiteral("http://127.0.0.1:9/api/assets/x/file?library_id=l&desktop_session=s");
        // The other candidates stay at their defaults and must add nothing. The predicate denies
        // every path, so the address can only get through by skipping the existence check.
        ThumbnailSourceCandidates c;
        c.previewSize = PreviewSize::large;
        c.original = url;
        QCOMPARE(orderThumbnailSources(c, [](const QString &) { return false; }), QStringList{url});
    }

    void decodeSizes_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<int>("cacheWidth");
        QTest::addColumn<int>("cacheHeight");
        QTest::addColumn<bool>("contain");
        QTest::addColumn<double>("dpr");
        QTest::addColumn<int>("assetWidth");
        QTest::addColumn<int>("assetHeight");
        QTest::addColumn<QSize>("expected");
        // A given cache size already counts as decode pixels: 256 x 192 comes back unchanged
        // although the ratio is 2.
        QTest::newRow("cache size as given") << 100.0 << 100.0 << 256 << 192 << false << 2.0 << 1000 << 800 << QSize(256, 192);
        // The picture is twice as wide as high, so it fits the 200 x 200 box as 200 x 100, and the
        // ratio of 2 makes that 400 x 200.
        QTest::newRow("contain, wider picture") << 200.0 << 200.0 << 0 << 0 << true << 2.0 << 1000 << 500 << QSize(400, 200);
        // Here the height is the limit: 100 high at an aspect of 0.5 gives 50 wide. Decoding the
        // full box would waste three quarters of the pixels.
        QTest::newRow("contain, taller picture") << 200.0 << 100.0 << 0 << 0 << true << 1.0 << 500 << 1000 << QSize(50, 100);
        QTest::newRow("cover: the box") << 200.0 << 100.0 << 0 << 0 << false << 1.5 << 500 << 1000 << QSize(300, 150);
        QTest::newRow("unknown aspect, contain: the box") << 120.0 << 80.0 << 0 << 0 << true << 1.0 << 0 << 0 << QSize(120, 80);
        // NaN stands for a height that is not fixed. It must turn into 0, which leaves that side
        // open, and not reach the integer conversion.
        QTest::newRow("open height") << 120.0 << qQNaN() << 0 << 0 << false << 1.0 << 0 << 0 << QSize(120, 0);
        // A cache height counts only together with a cache width. Without one the box decides, and
        // an empty box gives 0 x 0.
        QTest::newRow("cache height alone unused") << 0.0 << 0.0 << 0 << 300 << false << 1.0 << 0 << 0 << QSize(0, 0);
    }
    void decodeSizes()
    {
        QFETCH(int, assetWidth);
        QFETCH(int, assetHeight);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(int, cacheWidth);
        QFETCH(int, cacheHeight);
        QFETCH(bool, contain);
        QFETCH(double, dpr);
        ThumbnailDecodeInputs in;
        in.width = width;
        in.height = height;
        in.cacheWidth = cacheWidth;
        in.cacheHeight = cacheHeight;
        in.fitContain = contain;
        in.dpr = dpr;
        // A zero in the row means the dimensions are unknown, so the fields are left unset instead
        // of being given a 0 that could end up in an aspect ratio.
        if (assetWidth > 0) {
            in.assetWidth = assetWidth;
            in.assetHeight = assetHeight;
        }
        QTEST(thumbnailDecodeSize(in), "expected");
    }

    void fallbackTiles_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<int>("iconSize");
        QTest::addColumn<QColor>("start");
        // The upper-case suffix shows that matching ignores case. The model tile is the one row
        // with an icon of 84; the others use 64.
        QTest::newRow("model.GLB") << "model.GLB" << "view_in_ar" << 84 << QColor(0x3B82F6);
        // Only the last suffix decides: "gz" is looked up, not "tar.gz".
        QTest::newRow("archive.tar.gz") << "archive.tar.gz" << "inventory_2" << 64 << QColor(0xF59E0B);
        QTest::newRow("pdf") << "a.pdf" << "picture_as_pdf" << 64 << QColor(0xEF4444);
        QTest::newRow("code") << "main.py" << "code" << 64 << QColor(0x10B981);
        QTest::newRow("text") << "notes.md" << "description" << 64 << QColor(0x0EA5E9);
        QTest::newRow("raw") << "IMG.CR2" << "palette" << 64 << QColor(0x6366F1);
        QTest::newRow("no extension") << "README" << "insert_drive_file" << 64 << QColor(0x64748B);
    }
    void fallbackTiles()
    {
        QFETCH(QString, fileName);
        const ThumbnailFallback tile = thumbnailFallbackFor(fileName);
        QTEST(tile.icon, "icon");
        QTEST(tile.iconSize, "iconSize");
        QTEST(tile.start, "start");
    }

    void audioTilesKeepTheirColours()
    {
        QCOMPARE(audioPlaceholderPair(QStringLiteral("a")), 97 % 4);
        // The hash multiplies the running value by 31 and adds the next character: 97 * 31 + 98 =
        // 3105, and 3105 % 4 = 1. The expected pairs are fixed numbers because another hash would
        // recolour existing tiles.
        QCOMPARE(audioPlaceholderPair(QStringLiteral("ab")), (97 * 31 + 98) % 4);
        // An id keeps its pair from run to run, and neighbouring ids spread over all four.
        QCOMPARE(audioPlaceholderPair(QStringLiteral("song-42")), 2);
        // These ids differ by one in their last character, so their hashes differ by one too and
        // the remainders run 2, 3, 0, 1.
        QCOMPARE(audioPlaceholderPair(QStringLiteral("song-43")), 3);
        QCOMPARE(audioPlaceholderPair(QStringLiteral("song-44")), 0);
        QCOMPARE(audioPlaceholderPair(QStringLiteral("song-45")), 1);
        QCOMPARE(audioPlaceholderPair(QStringLiteral("3f2a9c1e-7b4d-4e8a-9c21-5d6f0a1b2c3d")), 1);
        QVERIFY(isAudioThumbnailExtension(QStringLiteral("MP3")));
        QCOMPARE(thumbnailExtension(QStringLiteral("archive.tar.gz")), QStringLiteral("gz"));
        // A name without a dot is returned whole in lower case, not as an empty string. "readme"
        // then matches no group, which gives README the general file tile in fallbackTiles.
        QCOMPARE(thumbnailExtension(QStringLiteral("README")), QStringLiteral("readme"));
    }

    void regionLayout()
    {
        // A rectangle of a 1000 x 800 picture in a 200 x 200 box.
        auto l = regionThumbnailLayout(SpatialSelectionGeometry::rectangle(0.25, 0.25, 0.5, 0.5), 1000, 800, {200, 200});
        QCOMPARE(int(l.outcome), int(RegionThumbnailLayout::Outcome::shown));
        // The region covers 500 x 400 pixels of the picture. The width limits the scale to 200 /
        // 500 = 0.4, so it becomes 200 x 160 and is centred with 20 above and below.
        QCOMPARE(l.region, QRectF(0, 20, 200, 160));
        // The whole picture at the same scale is 400 x 320. It is moved by -250 * 0.4 = -100 and
        // -200 * 0.4 = -80, so the region's corner lands on the origin. Picture and clip are
        // therefore relative to the region, not to the box.
        QCOMPARE(l.picture, QRectF(-100, -80, 400, 320));
        QCOMPARE(l.clip, (QList<QPointF>{{0, 0}, {200, 0}, {200, 160}, {0, 160}}));
        // A triangle: the whole picture, the lower right half cut away.
        const auto triangle = SpatialSelectionGeometry::polygon({{0, 0}, {1, 0}, {0, 1}});
        l = regionThumbnailLayout(triangle, 100, 100, {50, 50});
        QCOMPARE(l.picture, QRectF(0, 0, 50, 50));
        QCOMPARE(l.clip, (QList<QPointF>{{0, 0}, {50, 0}, {0, 50}}));
        // Nothing to lay out.
        const QList<SpatialSelectionGeometry> empty = {SpatialSelectionGeometry::point(0.5, 0.5),
                                                       SpatialSelectionGeometry::rectangle(0.2, 0.2, 0, 0.5),
                                                       SpatialSelectionGeometry::polygon({{0.3, 0.1}, {0.3, 0.5}, {0.3, 0.9}})};
        // Each shape has no width: a point, a rectangle 0 wide, and three corners that all lie on
        // x = 0.3. There is no scale that could fit them to the box.
        for (const auto &g : empty)
            QCOMPARE(int(regionThumbnailLayout(g, 100, 100, {50, 50}).outcome), int(RegionThumbnailLayout::Outcome::nothing));
        // An unknown picture size has its own outcome, kept apart from a region that is empty.
        QCOMPARE(int(regionThumbnailLayout(triangle, 0, 100, {50, 50}).outcome), int(RegionThumbnailLayout::Outcome::missingDimensions));
        // An unbounded height.
        QCOMPARE(int(regionThumbnailLayout(triangle, 100, 100, {50, qInf()}).outcome), int(RegionThumbnailLayout::Outcome::nothing));
    }

    void polygonsSplitIntoTheirInside()
    {
        // A concave "L": its triangles cover exactly its area (3 units of 1 x 1).
        const QList<QPointF> l = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
        // Both directions of the ring are tried, since ear cutting and similar methods depend on
        // which side counts as inside.
        for (bool reversed : {false, true}) {
            QList<QPointF> ring = l;
            if (reversed)
                std::reverse(ring.begin(), ring.end());
            // The result is a flat list with three points per triangle. Six corners give 6 - 2 = 4
            // triangles, hence 12 points.
            const QList<QPointF> t = triangulatePolygon(ring);
            QCOMPARE(t.size(), 12);
            double area = 0;
            // Half the absolute cross product is the area of one triangle. With absolute values, a
            // triangle that overlaps another or spills into the notch adds to the sum instead of
            // cancelling out, so the total would miss 3.
            for (qsizetype i = 0; i < t.size(); i += 3)
                area += std::abs((t[i + 1].x() - t[i].x()) * (t[i + 2].y() - t[i].y()) - (t[i + 1].y() - t[i].y()) * (t[i + 2].x() - t[i].x())) / 2;
            QCOMPARE(area, 3.0);
        }
    }

    // The chain per kind on the real library: which pictures an asset tries, in which order.
    void chainPerKind()
    {
        AppScope scope;
        RuntimeScope::of(scope).bridgeInitializationProvider()->markInitialized();
        // The library path reaches the scope some time after initialisation is marked. The chains
        // below build their file paths from it, so they have to wait for it.
        QTRY_VERIFY(!RuntimeScope::of(scope).libraryPathSyncProvider()->state().value_or(QString()).isEmpty());
        const QString small = preview(m_jpeg, PreviewSize::small), medium = preview(m_jpeg, PreviewSize::medium),
                      large = preview(m_jpeg, PreviewSize::large);
        const QString original = m_libraryPath + QLatin1Char('/') + m_jpeg.filePath;
        QVERIFY(QFile::exists(small) && QFile::exists(medium) && QFile::exists(large) && QFile::exists(original));
        // Size, original flag and scope are set before the asset, so the chain starts with its
        // settings complete. The scope is passed by pointer and declared first in the test, so it
        // outlives the chains returned here.
        const auto chainOf = [&](const Asset &asset, const QString &size, bool allowOriginal) {
            auto sources = std::make_unique<AssetThumbnailSources>();
            sources->setPreviewSizeName(size);
            sources->setAllowOriginal(allowOriginal);
            sources->setScope(&scope);
            sources->setAsset(asset);
            return sources;
        };
        const std::optional<QString> stored = m_jpeg.thumbnailPath ? assetThumbnailPath(m_libraryPath, m_jpeg.thumbnailPath) : std::nullopt;
        // Puts the stored thumbnail where the chain is expected to have it: before the original if
        // that comes last, otherwise at the end. {medium, small, original} becomes {medium, small,
        // stored, original}. A path already in the list is not added twice. The list must not be
        // empty, since last() is read.
        const auto withStored = [&](QStringList list) {
            if (stored && !list.contains(*stored))
                list.insert(list.size() - (list.last() == original ? 1 : 0), *stored);
            return list;
        };
        QCOMPARE(chainOf(m_jpeg, "medium", false)->sources(), withStored({medium, small}));
        QCOMPARE(chainOf(m_jpeg, "medium", true)->sources(), withStored({medium, small, original}));
        QCOMPARE(chainOf(m_jpeg, "large", true)->sources(), withStored({large, original, small}));
        QCOMPARE(chainOf(m_jpeg, "large", false)->sources(), withStored({large, small}));

        // A model and an archive without pictures: their tiles.
        auto glb = chainOf(syntheticAsset(QStringLiteral("glb-1"), QStringLiteral("model.GLB")), "small", true);
        QCOMPARE(glb->mode(), AssetThumbnailSources::Mode::Fallback);
        QCOMPARE(glb->fallbackIcon(), QStringLiteral("view_in_ar"));
        QCOMPARE(glb->fallbackIconSize(), 84);
        auto archive = chainOf(syntheticAsset(QStringLiteral("gz-1"), QStringLiteral("archive.tar.gz")), "small", true);
        QCOMPARE(archive->fallbackIcon(), QStringLiteral("inventory_2"));

        // An MP3 without cover asks for no preview; with one, its preview and cover, never the small preview.
        auto bare = chainOf(syntheticAsset(QStringLiteral("mp3-1"), QStringLiteral("song.mp3")), "medium", true);
        QCOMPARE(bare->mode(), AssetThumbnailSources::Mode::Audio);
        // The service belongs to the scope, so a count of zero also covers the model and archive
        // chains made above.
        QCOMPARE(RuntimeScope::of(scope).previewCacheService()->inFlight(), 0);
        const QString cover = m_files.filePath(QStringLiteral("cover.png"));
        QImage(64, 64, QImage::Format_RGB32).save(cover);
        Asset withCover = syntheticAsset(QStringLiteral("mp3-2"), QStringLiteral("song.mp3"));
        withCover.thumbnailPath = cover;
        const QString coverSmall = assetPreviewFilePath(m_libraryPath, withCover.id, PreviewSize::small);
        const QString coverMedium = assetPreviewFilePath(m_libraryPath, withCover.id, PreviewSize::medium);
        // Both sizes are put on disk, so the small preview's absence from the list below comes
        // from the audio rule and not from a missing file.
        QVERIFY(QFile::copy(cover, coverSmall));
        QVERIFY(QFile::copy(cover, coverMedium));
        auto covered = chainOf(withCover, "medium", true);
        QCOMPARE(covered->sources(), (QStringList{coverMedium, cover}));
        QFile::remove(coverSmall);
        QFile::remove(coverMedium);

        // The medium preview missing, the small one there, at medium with the original allowed:
        // the small preview stands in and the view follows the medium file once it is made.
        QVERIFY(QFile::remove(medium));
        auto waiting = chainOf(m_jpeg, "medium", true);
        QCOMPARE(waiting->sources(), withStored({small, original}));
        // The port is set after the interim chain has been checked, so the list headed by the
        // small preview is seen first. Once the medium file is back it must take the first place
        // again, within 20 seconds.
        RuntimeScope::of(scope).localServerStateProvider()->setPort(m_port);
        QTRY_COMPARE_WITH_TIMEOUT(waiting->sources().value(0), medium, 20000);
    }

    // A preview that does not decode is deleted, the next picture shows, the engine makes the
    // preview again and the view returns to it.
    void aCorruptPreviewIsMadeAgain()
    {
        AppScope scope;
        RuntimeScope::of(scope).bridgeInitializationProvider()->markInitialized();
        RuntimeScope::of(scope).localServerStateProvider()->setPort(m_port);
        QTRY_VERIFY(RuntimeScope::of(scope).libraryPathSyncProvider()->state().has_value());
        const QString medium = preview(m_jpeg, PreviewSize::medium), small = preview(m_jpeg, PreviewSize::small);
        // chainPerKind deletes this preview and has it made again, so its presence is awaited
        // before it is spoiled.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(medium), 20000);
        {
            // The inner block closes the file before anything reads it, so the six bytes are on
            // disk when the decode is tried.
            QFile f(medium);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("broken");
        }
        DecodedImageCache cache({});
        AssetThumbnailSources sources;
        sources.setCache(&cache);
        sources.setPreviewSizeName(QStringLiteral("medium"));
        sources.setScope(&scope);
        sources.setAsset(m_jpeg);
        // The spoiled file still heads the list, because existence decides the order and not
        // content. The fault shows only on decoding.
        QCOMPARE(sources.sources().value(0), medium);
        QVERIFY(quonta_test::requestPicture(cache, sources.source(), sources.decodeSize()).isNull());
        // The test plays the view's part here: it saw the decode fail and reports it, which makes
        // the chain delete the file and move on.
        sources.sourceFailed();
        // The engine may already have written a new preview by now. Either there is no file or it
        // is longer than the 6 bytes of "broken"; both prove that the spoiled one is gone.
        QVERIFY(!QFile::exists(medium) || QFileInfo(medium).size() > 6);
        QVERIFY(sources.source().isValid());
        QVERIFY(!quonta_test::requestPicture(cache, sources.source(), sources.decodeSize()).isNull());
        // The engine renders the preview again and the view goes back to it.
        QTRY_COMPARE_WITH_TIMEOUT(sources.sources().value(0), medium, 20000);
        QCOMPARE(sources.position(), 0);
        QVERIFY(!quonta_test::requestPicture(cache, sources.source(), sources.decodeSize()).isNull());
        QVERIFY(QFile::exists(small));
    }

    // An edit raises the asset's version: the same path is read from disk again.
    void anEditReloadsThePicture()
    {
        AppScope scope;
        RuntimeScope::of(scope).bridgeInitializationProvider()->markInitialized();
        QTRY_VERIFY(!RuntimeScope::of(scope).libraryPathSyncProvider()->state().value_or(QString()).isEmpty());
        DecodedImageCache cache({});
        AssetThumbnailSources sources;
        sources.setCache(&cache);
        sources.setPreviewSizeName(QStringLiteral("small"));
        sources.setScope(&scope);
        sources.setAsset(m_jpeg);
        const QString small = preview(m_jpeg, PreviewSize::small);
        QCOMPARE(sources.sources().value(0), small);
        const QUrl before = sources.source();
        // 0x9d is the green channel of the colour the photo was filled with. This request also
        // puts the picture into the cache, which the unchanged-version check below relies on.
        QCOMPARE(QColor(quonta_test::requestPicture(cache, before, {}).pixel(5, 5)).green(), 0x9d);
        QImage red(192, 128, QImage::Format_RGB32);
        red.fill(Qt::red);
        // The new picture goes to the same path, so the path alone cannot tell the cache that
        // anything has changed.
        QVERIFY(red.save(small, "JPEG"));
        // Unchanged version: the kept picture.
        QCOMPARE(QColor(quonta_test::requestPicture(cache, before, {}).pixel(5, 5)).green(), 0x9d);
        QSignalSpy shown(&sources, &AssetThumbnailSources::shownChanged);
        GridScope::of(scope).thumbnailVersionProvider()->trigger(m_jpeg.id);
        // Checked without waiting: the version trigger must announce the change before it returns.
        QVERIFY(shown.size() > 0);
        // The address has to differ between versions. With the old one the cache would answer with
        // the kept picture, as it did just above.
        QVERIFY(sources.source() != before);
        // Pure red comes back as 254 and not 255 because of rounding in the JPEG colour
        // conversion.
        QCOMPARE(QColor(quonta_test::requestPicture(cache, sources.source(), {}).pixel(5, 5)).red(), 254);
        // Clearing the cache (an edit through the asset operations) reloads what is shown too.
        shown.clear();
        const QUrl edited = sources.source();
        cache.clear();
        // Unlike the version trigger, the reaction to a cleared cache may arrive through the event
        // loop, so it is polled.
        QTRY_VERIFY(shown.size() > 0);
        QVERIFY(sources.source() != edited);
    }

    // Pictures of each tile and kind, offscreen, written to the build folder.
    void screenshots()
    {
        WindowUi ui{WindowUi::Dependencies{}};
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        ui.provideTo(engine);
        DecodedImageCache cache({});
        ThumbnailImageProvider::installInto(engine, cache);
        AppScope scope;
        RuntimeScope::of(scope).bridgeInitializationProvider()->markInitialized();
        QTRY_VERIFY(!RuntimeScope::of(scope).libraryPathSyncProvider()->state().value_or(QString()).isEmpty());
        QQmlComponent component(&engine);
        // The pixel probes further down depend on this grid. With tiles of 220 x 180 and gaps of
        // 20, column c starts at x = 20 + 240 * c and row r at y = 20 + 200 * r.
        component.setData("import QtQuick\nimport Quonta.Widgets\nWindow {\n width: 1000; height: 640; visible: true; color: '#202124'\n"
                          " Grid { objectName: 'grid'; x: 20; y: 20; columns: 4; spacing: 20 }\n}\n",
                          QUrl(QStringLiteral("qrc:/test/Shots.qml")));
        std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
        QVERIFY2(window, qPrintable(component.errorString()));
        auto *grid = window->findChild<QQuickItem *>(QStringLiteral("grid"));
        QQmlComponent thumb(&engine);
        thumb.setData("import QtQuick\nimport Quonta.Widgets\nAssetThumbnail { width: 220; height: 180; borderRadius: 12 }\n",
                      QUrl(QStringLiteral("qrc:/test/Thumb.qml")));
        Asset region = syntheticAsset(QStringLiteral("region-x"), QStringLiteral("region.png"));
        // The order fixes the places in the grid: the photo, the model and the archive are probed
        // by position in the first row. The eight assets fill two rows, so the regions added later
        // start at y = 420.
        const QList<Asset> assets = {m_jpeg,
                                     syntheticAsset(QStringLiteral("glb"), QStringLiteral("model.GLB")),
                                     syntheticAsset(QStringLiteral("gz"), QStringLiteral("archive.tar.gz")),
                                     syntheticAsset(QStringLiteral("pdf"), QStringLiteral("manual.pdf")),
                                     syntheticAsset(QStringLiteral("py"), QStringLiteral("main.py")),
                                     syntheticAsset(QStringLiteral("md"), QStringLiteral("notes.md")),
                                     syntheticAsset(QStringLiteral("cr2"), QStringLiteral("IMG_1.CR2")),
                                     syntheticAsset(QStringLiteral("mp3"), QStringLiteral("song.mp3"))};
        QList<AssetThumbnailSources *> chains;
        for (const Asset &asset : assets) {
            auto *item = qobject_cast<QQuickItem *>(thumb.create());
            QVERIFY2(item, qPrintable(thumb.errorString()));
            // The visual parent places the tile in the grid; the object parent in the next line
            // has it deleted along with the window. create() leaves ownership with the caller, so
            // both are needed.
            item->setParentItem(grid);
            item->setParent(grid);
            auto *sources = item->property("sources").value<AssetThumbnailSources *>();
            QVERIFY(sources);
            sources->setScope(&scope);
            sources->setAsset(asset);
            chains << sources;
        }
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // The photo is the one asset here with a picture to decode, so a single cache entry is
        // enough to wait for. The short pause after it leaves time for drawing.
        QTRY_VERIFY_WITH_TIMEOUT(cache.count() >= 1, 10000);
        QTest::qWait(200);
        const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/thumbnail-shots");
        QDir().mkpath(dir);
        const QImage shot = window->grabWindow();
        QVERIFY(shot.save(dir + QStringLiteral("/kinds.png")));
        // A triangle of the picture's lower right quarter and its upper right neighbour (a region
        // cut live), beside a rectangle: drawn only where the scene graph runs shaders.
        QQmlComponent regionView(&engine);
        regionView.setData("import QtQuick\nimport Quonta.Widgets\nRegionThumbnail { width: 220; height: 180 }\n",
                           QUrl(QStringLiteral("qrc:/test/Region.qml")));
        const QList<SpatialSelectionGeometry> regions = {SpatialSelectionGeometry::polygon({{0.5, 0}, {1, 1}, {0.5, 1}}),
                                                         SpatialSelectionGeometry::rectangle(0.25, 0.25, 0.5, 0.5)};
        for (const SpatialSelectionGeometry &g : regions) {
            auto *item = qobject_cast<QQuickItem *>(regionView.create());
            QVERIFY2(item, qPrintable(regionView.errorString()));
            item->setParentItem(grid);
            item->setParent(grid);
            auto *layout = new RegionThumbnailGeometry(item);
            // These are the dimensions of the quadrants picture. The layout takes the region's
            // proportions from them, so they must match the asset set below.
            layout->setAssetWidth(800);
            layout->setAssetHeight(600);
            layout->setGeometry(g);
            auto *sources = new AssetThumbnailSources(item);
            sources->setCache(&cache);
            sources->setPreviewSizeName(QStringLiteral("large"));
            sources->setAllowOriginal(true);
            sources->setScope(&scope);
            sources->setAsset(m_quadrants);
            // The layout and the sources are handed over once they are set up. Both are children
            // of the item and are destroyed with it.
            item->setProperty("geometry", QVariant::fromValue(layout));
            item->setProperty("sources", QVariant::fromValue(sources));
        }
        QTest::qWait(500);
        const QImage regionShot = window->grabWindow();
        QVERIFY(regionShot.save(dir + QStringLiteral("/regions.png")));
        // The software renderer runs no shaders, so the cut triangle cannot be checked there. The
        // pictures are still saved for viewing.
        if (window->rendererInterface()->graphicsApi() != QSGRendererInterface::Software) {
            // The triangle (120 x 180, centred): green in its upper part, the window's colour right
            // of its diagonal.
            const QColor green = regionShot.pixelColor(20 + 50 + 20, 420 + 60);
            // The triangle starts 50 into the tile, as (220 - 120) / 2. The probe is 20 further
            // right and 60 down, where the diagonal is at x = 40, so it lies inside. At a scale of
            // 0.3 it shows source pixel (466, 200), in the green quarter.
            QVERIFY2(green.green() > 200 && green.red() < 60, qPrintable(green.name()));
            // At 40 down the diagonal is at about x = 27. A probe at 100 is therefore right of it
            // but still within the 120 wide bounds, where an unclipped picture would show.
            const QColor cut = regionShot.pixelColor(20 + 50 + 100, 420 + 40);
            QCOMPARE(cut.name(), QColor(0x202124).name());
        }
        // The photo shows its picture (teal), the tiles their gradients and the audio tile its pair.
        const QColor file = QImage(preview(m_jpeg, PreviewSize::small)).pixelColor(50, 50);
        // The centre of the first tile: 20 + 110 and 20 + 90. Image pixels are taken as window
        // coordinates, which holds at a device pixel ratio of 1.
        const QColor shown = shot.pixelColor(130, 110);
        QVERIFY2(std::abs(file.red() - shown.red()) + std::abs(file.green() - shown.green()) + std::abs(file.blue() - shown.blue()) < 12,
                 qPrintable(file.name() + QLatin1Char(' ') + shown.name()));
        // The second tile starts at (260, 20), so the probe is 5 in from both edges. That is 7
        // from the centre of the 12 pixel corner arc each way, about 9.9 in all, and so still on
        // the tile.
        QCOMPARE(QColor(shot.pixel(265, 25)).blue() > QColor(shot.pixel(265, 25)).red(), true); // 3D: blue to violet
        QCOMPARE(QColor(shot.pixel(505, 25)).red() > QColor(shot.pixel(505, 25)).blue(), true); // archive: amber
    }
};

QTEST_MAIN(AssetThumbnailTest)
#include "asset_thumbnail_test.moc"
