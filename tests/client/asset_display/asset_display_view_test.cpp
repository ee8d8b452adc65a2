// The detail viewer on an offscreen window over a temporary library with the real grid loads:
// opening from the history, the side arrows and the keys moving it in place, Back leaving it,
// an unknown and a standalone asset, and each preview kind (picture, SVG, PDF, file tile,
// video, a file that does not play), a sound over its palette seeking on its waveform, a clip
// looping in its range, the states of derived assets (their rows seeded into the library's
// database), presentation mode opened from the heads-up bar, fonts, web links, a PDF whose file
// is gone and an encrypted PDF's download into memory (a stub answers, as no encrypted asset
// can be made yet). Every wait is on a state, bounded, so a loaded machine only makes it slower.
// Pictures in English and French with QUONTA_SHOT_DIR set.
#include "../playback/clips.h"
#include "support/grid_services.h"
#include "../widgets/offscreen_stage.h"
#include "asset_display_scope.h"
#include "asset_display_view_state.h"
#include "audio_waveform_scrubber_state.h"
#include "bridge/wait_for.h"
#include "core/folders/folder_unlock_state.h"
#include "core/folders/folders_scope.h"
#include "core/grid/grid_scope.h"
#include "core/navigation/filter_history.h"
#include "core/navigation/navigation_scope.h"
#include "core/providers/app_scope.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "core/selection/selection_providers.h"
#include "core/settings/release_feature_visibility.h"
#include "core/settings/settings_scope.h"
#include "features/media_tools/logic/media_tool_session.h"
#include "features/media_tools/model/media_tool_catalog.h"
#include "features/media_workbench/ui/media_workbench_view_state.h"
#include "features/semantic_media/logic/semantic_media_providers.h"
#include "features/semantic_media/spatial/region_editor_controller.h"
#include "features/semantic_media/spatial/region_editors.h"
#include "features/semantic_media/timeline/dock/semantic_timeline_dock.h"
#include "features/semantic_media/timeline/temporal_event_mutation.h"
#include "detail_media_playback.h"
#include "font_preview_state.h"
#include "pdf_download.h"
#include "url_asset_preview_state.h"
#include "model3d_preview_state.h"
#include "web_view_manager.h"
#include "glb.h"
#include "stub_site.h"
#include "loopback_get.h"
#include "api/api_server.h"
#include "api/assets/read.h"
#include "api/assets/write.h"
#include "api/encryption.h"
#include "api/folders.h"
#include "api/settings.h"
#include "features/asset_grid/data/asset_grid_notifier.h"
#include "features/icons/icon_resolver.h"
#include "core/utils/qml_facade.h"
#include "localization/localization.h"
#include "mpv_player.h"
#include "features/playback/playback_scope.h"
#include "features/playback/detail_player_service.h"
#include "presentation_controller.h"
#include "support/screenshots.h"
#include "support/library_database.h"
#include "support/named_regions.h"
#include "support/temporary_libraries.h"
#include "widgets/thumbnails/decoded_image_cache.h"
#include "widgets/thumbnails/thumbnail_image_provider.h"

#include <QFile>
#include <QUuid>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTcpSocket>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <clocale>

Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LocalizationPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_CorePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_ShortcutsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_PlaybackPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AnimatedPicturesPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AssetHoverPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AssetDisplayPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_SemanticMediaPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_MediaWorkbenchPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_BoardsPlugin)

namespace {

// JSON written with single quotes, which the test's texts read better with.
QString json(const char *text)
{
    return QString::fromUtf8(text).replace(u'\'', u'"');
}

constexpr int kWait = 10000;
// What libmpv does (seeks, reaching a clip's end) runs slowest on a loaded machine.
constexpr int kPlayerWait = 30000;
// The browser engine's first page, and a model's first frame, take longer.
constexpr int kWebWait = 30000;

QImage gradient(QColor from, QColor to)
{
    QImage image(1200, 800, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 1200, 800);
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    p.fillRect(image.rect(), g);
    p.setBrush(Qt::white);
    p.drawEllipse(QPoint(600, 400), 160, 160);
    return image;
}

} // namespace

class AssetDisplayViewTest : public QObject {
    Q_OBJECT
    quonta_test::TemporaryLibraries m_libraries;
    // Before the window: its image thread may still ask the cache while the engine goes.
    std::unique_ptr<DecodedImageCache> m_images;
    OffscreenStage m_stage;
    std::unique_ptr<AppScope> m_scope;
    IconResolver m_icons{nullptr};
    QQuickItem *m_view = nullptr;
    QStringList m_pictures;
    QString m_svg, m_pdf, m_text, m_video, m_broken, m_audio, m_long;
    // Derived assets: a clip of m_long from 1 s to 2 s, a clip without its range, a clip of a
    // source that is gone, a region whose source changed.
    QString m_clip, m_rangeless, m_orphan, m_stale;
    QString m_font, m_notAFont, m_lostFont;
    QByteArray m_fontBytes, m_pdfBytes;
    QString m_page, m_shot, m_archive;
    QString m_model, m_brokenModel;
    StubSite m_site;
    QNetworkAccessManager m_network;

    AssetDisplayViewState *viewer() const { return m_view->property("viewer").value<AssetDisplayViewState *>(); }
    FilterHistory *history() const { return NavigationScope::of(*m_scope).filterHistoryProvider(); }
    QString shownEntry() const
    {
        const NavigationState current = history()->currentState();
        const auto *detail = std::get_if<DetailViewState>(&current);
        return detail ? detail->assetId : QString();
    }
    QQuickItem *named(const char *name) const
    {
        QQuickItem *found = nullptr;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            for (QQuickItem *child : item->childItems()) {
                if (child->objectName() == QLatin1String(name) && child->isVisible())
                    found = child;
                walk(child);
            }
        };
        walk(m_stage.window()->contentItem());
        return found;
    }
    // The heads-up bar has finished sliding in: it rests 32 px above the view's bottom edge.
    bool hudSettled() const
    {
        QQuickItem *hud = named("assetDisplayHud");
        return hud && hud->height() > 0 && qAbs(hud->y() + hud->height() + 32 - m_view->height()) < 0.5;
    }
    // Opens the viewer on `id` as a double click on its card does.
    void open(const QString &id)
    {
        AssetDisplayActions().open(m_scope.get(), id);
    }
    void press(const char *name)
    {
        QQuickItem *item = named(name);
        QVERIFY2(item, name);
        const QPoint at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseMove(m_stage.window(), at);
        QTest::mouseClick(m_stage.window(), Qt::LeftButton, {}, at);
    }
    void shoot(const QString &name)
    {
        QVERIFY(testsupport::saveShot(m_stage.window(),
                                      QStringLiteral("asset-display-%1-%2.png").arg(name, m_stage.ui().localization()->localeName())));
    }
    QString importFile(const QString &path) { return quonta_test::idsOf(quonta::waitFor(api::importAssets({path}))).value(0); }
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile file(m_libraries.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return file.fileName();
    }

    // Nothing in the engine makes derived assets yet: their rows go straight into the library's
    // database, beside the engine's own connection.
    void seedDerivedAssets()
    {
        QImage stand(40, 30, QImage::Format_RGB32);
        QStringList ids;
        for (const QString &name : {QStringLiteral("clip"), QStringLiteral("rangeless"), QStringLiteral("orphan"), QStringLiteral("stale")}) {
            stand.fill(QColor(40 + 40 * int(ids.size()), 60, 90));
            const QString path = m_libraries.filePath(name + QStringLiteral(".png"));
            QVERIFY(stand.save(path));
            ids << importFile(path);
        }
        m_clip = ids.at(0), m_rangeless = ids.at(1), m_orphan = ids.at(2), m_stale = ids.at(3);
        const QString library = quonta::waitFor(api::getLibraryPath());
        QVERIFY(!library.isEmpty());
        const quonta_test::LibraryDatabase database(library);
        QCOMPARE(database.run("INSERT INTO temporal_selections (id, asset_id, start_us, end_us, created_at, updated_at) "
                     "VALUES ('range-1', ?1, 1000000, 2000000, 'c', 'u')",
                     {m_long}),
                 QString());
        const char *backing = "INSERT INTO derived_asset_backings (asset_id, kind, source_asset_id, selection_kind, selection_id, "
                              "signature, source_content_hash, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, 'v1:x', ?6, 'c', 'u')";
        const QString hash = quonta::waitFor(api::getAssetById(m_long)).value().fileHash;
        QCOMPARE(database.run(backing, {m_clip, QStringLiteral("1"), m_long, QStringLiteral("1"), QStringLiteral("range-1"), hash}), QString());
        QCOMPARE(database.run(backing, {m_rangeless, QStringLiteral("1"), m_long, QStringLiteral("1"), QStringLiteral("no-such-range"), hash}), QString());
        QCOMPARE(database.run(backing, {m_orphan, QStringLiteral("1"), QStringLiteral("gone-source"), QStringLiteral("1"), QStringLiteral("range-1"), hash}), QString());
        // Recorded against other bytes than the source holds now.
        QCOMPARE(database.run(backing, {m_stale, QStringLiteral("0"), m_pictures.first(), QStringLiteral("0"), QStringLiteral("no-region"), QStringLiteral("old")}), QString());
    }

private slots:
    void initTestCase()
    {
        std::setlocale(LC_NUMERIC, "C");
        m_libraries.startEngine();
        m_libraries.openNext(QStringLiteral("Viewer"));
        m_pictures = m_libraries.importPictures({{QStringLiteral("a.jpg"), gradient(Qt::darkBlue, Qt::darkCyan)},
                                                 {QStringLiteral("b.jpg"), gradient(Qt::darkRed, Qt::darkYellow)},
                                                 {QStringLiteral("c.jpg"), gradient(Qt::darkGreen, Qt::black)}});
        QCOMPARE(m_pictures.size(), 3);
        m_svg = importFile(writeFile(QStringLiteral("drawing.svg"),
                                     "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='120' viewBox='0 0 200 120'>"
                                     "<rect x='10' y='10' width='180' height='100' rx='16' fill='none' stroke='currentColor' stroke-width='6'/>"
                                     "<circle cx='100' cy='60' r='30' fill='#e91e63'/></svg>"));
        {
            const QString path = m_libraries.filePath(QStringLiteral("paper.pdf"));
            QPdfWriter writer(path);
            QPainter p(&writer);
            p.setFont(QFont(QStringLiteral("Sans"), 40));
            p.drawText(QRect(0, 0, writer.width(), writer.height() / 2), Qt::AlignCenter, QStringLiteral("Page one"));
            writer.newPage();
            p.drawText(QRect(0, 0, writer.width(), writer.height() / 2), Qt::AlignCenter, QStringLiteral("Page two"));
            p.end();
            QFile written(path);
            QVERIFY(written.open(QIODevice::ReadOnly));
            m_pdfBytes = written.readAll();
            m_pdf = importFile(path);
        }
        m_text = importFile(writeFile(QStringLiteral("notes.txt"), "plain words\n"));
        const QString clip = quonta_test::makeClip(m_libraries.filePath(QStringLiteral("clip.mp4")), 2, QStringLiteral("orange"), QStringLiteral("purple"));
        QVERIFY2(!clip.isEmpty(), "ffmpeg could not make the clip");
        m_video = importFile(clip);
        QVERIFY(!m_svg.isEmpty() && !m_pdf.isEmpty() && !m_text.isEmpty() && !m_video.isEmpty());
        {
            QProcess ffmpeg;
            const QString tone = m_libraries.filePath(QStringLiteral("tone.wav"));
            ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                                                    QStringLiteral("lavfi"), QStringLiteral("-i"),
                                                    QStringLiteral("sine=frequency=330:duration=20"), tone});
            QVERIFY(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);
            m_audio = importFile(tone);
        }
        const QString longClip = quonta_test::makeClip(m_libraries.filePath(QStringLiteral("long.mp4")), 4, QStringLiteral("teal"), QStringLiteral("navy"));
        QVERIFY(!longClip.isEmpty());
        m_long = importFile(longClip);
        QVERIFY(!m_audio.isEmpty() && !m_long.isEmpty());
        seedDerivedAssets();
        {
            QFile serif(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"));
            QVERIFY(serif.open(QIODevice::ReadOnly));
            m_fontBytes = serif.readAll();
        }
        m_font = importFile(writeFile(QStringLiteral("serif.ttf"), m_fontBytes));
        m_notAFont = importFile(writeFile(QStringLiteral("scribbles.ttf"), "these bytes are no font at all"));
        m_lostFont = importFile(writeFile(QStringLiteral("lost.otf"), m_fontBytes.left(m_fontBytes.size() - 1)));
        QVERIFY(!m_font.isEmpty() && !m_notAFont.isEmpty() && !m_lostFont.isEmpty());
        m_page = importFile(writeFile(QStringLiteral("page.html"), "<html><body><h1>Saved page</h1></body></html>"));
        m_archive = importFile(writeFile(QStringLiteral("archive.html"), "<html><body>archive</body></html>"));
        {
            QImage tall(900, 2400, QImage::Format_RGB32);
            QPainter p(&tall);
            QLinearGradient g(0, 0, 0, 2400);
            g.setColorAt(0, QColor(30, 60, 120));
            g.setColorAt(1, QColor(200, 120, 40));
            p.fillRect(tall.rect(), g);
            p.setPen(Qt::white);
            p.setFont(QFont(QStringLiteral("DejaVu Sans"), 48));
            for (int y = 100; y < 2400; y += 300)
                p.drawText(QRect(0, y, 900, 120), Qt::AlignCenter, QStringLiteral("Section %1").arg(y / 300 + 1));
            p.end();
            tall.save(m_libraries.filePath(QStringLiteral("shot.png")));
            m_shot = importFile(m_libraries.filePath(QStringLiteral("shot.png")));
        }
        QVERIFY(!m_page.isEmpty() && !m_archive.isEmpty() && !m_shot.isEmpty());
        m_model = importFile(writeFile(QStringLiteral("triangle.glb"), test_models::triangleGlb()));
        m_brokenModel = importFile(writeFile(QStringLiteral("broken.glb"), "glTF but not a model at all"));
        QVERIFY(!m_model.isEmpty() && !m_brokenModel.isEmpty());

        AssetGridDataNotifier *grid = nullptr;
        m_scope = std::make_unique<AppScope>(AppScope::Stores{}, testsupport::gridServices(grid, AssetGridDataNotifier::Dependencies{}));
        RuntimeScope::of(*m_scope).bridgeInitializationProvider()->markInitialized();
        quonta::waitFor(RuntimeScope::of(*m_scope).libraryPathProvider()->future());
        m_images = std::make_unique<DecodedImageCache>(DecodedImageCache::Dependencies{.limits = {64LL * 1024 * 1024, 200}});
        QVERIFY(m_stage.open(QSize(1200, 800)));
        quonta::provideToQml(*qmlEngine(m_stage.stage()), &m_icons);
        ThumbnailImageProvider::installInto(*qmlEngine(m_stage.stage()), *m_images);
        m_view = m_stage.place("import Quonta.AssetDisplay\nAssetDisplayView { anchors.fill: parent }");
        QVERIFY(m_view);
        m_view->setProperty("scope", QVariant::fromValue(m_scope.get()));
        // The center panel gives the view the current detail entry's asset.
        connect(history(), &FilterHistory::changed, m_view, [this] { m_view->setProperty("assetId", shownEntry()); });
        QTRY_VERIFY_WITH_TIMEOUT(GridScope::of(*m_scope).assetGridProvider()->loadedCount() >= 13, kWait);
        RuntimeScope::of(*m_scope).localServerStateProvider()->setPort(quonta::waitFor(api::startApiServer()));
    }

    void cleanup()
    {
        while (history()->canGoBack())
            history()->goBack();
        m_view->setProperty("assetId", QString());
    }

    void languages_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "en";
        QTest::newRow("French") << "fr";
    }

    // A double click opens the picture with one history entry; the arrows and the keys move in
    // place (Back still leaves in one step); the ends offer no arrow.
    void opensMovesAndLeaves()
    {
        const QList<Asset> loaded = *GridScope::of(*m_scope).assetGridProvider()->state().assets;
        const QString first = loaded.first().id, second = loaded.at(1).id;
        const int before = history()->count();
        open(first);
        QCOMPARE(history()->count(), before + 1);
        QTRY_COMPARE_WITH_TIMEOUT(viewer()->status(), AssetDisplayViewState::Status::Shown, kWait);
        QCOMPARE(viewer()->shownId(), first);
        QVERIFY(!named("previousAssetArrow"));
        QVERIFY(named("nextAssetArrow"));
        QCOMPARE(viewer()->globalIndex(), 0);
        QCOMPARE(viewer()->totalCount(), int(loaded.size()));

        // Each property tells only of its own change: a step moves the id and the place, never
        // the result's size, nor a type the next asset shares.
        QSignalSpy idMoved(viewer(), &AssetDisplayViewState::shownIdChanged);
        QSignalSpy placeMoved(viewer(), &AssetDisplayViewState::indexChanged);
        QSignalSpy totalMoved(viewer(), &AssetDisplayViewState::totalCountChanged);
        QSignalSpy typeMoved(viewer(), &AssetDisplayViewState::mimeTypeChanged);
        viewer()->goNext();
        QTRY_COMPARE_WITH_TIMEOUT(shownEntry(), second, kWait);
        QCOMPARE(history()->count(), before + 1);
        QTRY_COMPARE_WITH_TIMEOUT(viewer()->shownId(), second, kWait);
        QVERIFY(named("previousAssetArrow"));
        QCOMPARE(idMoved.count(), 1);
        QCOMPARE(placeMoved.count(), 1);
        QCOMPARE(totalMoved.count(), 0);
        QCOMPARE(typeMoved.count(), loaded.first().mimeType == loaded.at(1).mimeType ? 0 : 1);

        // The keys of the detail map, with the focus inside the viewer.
        QTRY_VERIFY_WITH_TIMEOUT(m_view->hasActiveFocus(), kWait);
        QTest::keyClick(m_stage.window(), Qt::Key_Left);
        QTRY_COMPARE_WITH_TIMEOUT(shownEntry(), first, kWait);
        QTest::keyClick(m_stage.window(), Qt::Key_Left);
        QTest::qWait(100);
        QCOMPARE(shownEntry(), first);

        // Jumps of the bar: the last asset, then an index outside the result.
        viewer()->jumpTo(int(loaded.size()) - 1);
        QTRY_COMPARE_WITH_TIMEOUT(shownEntry(), loaded.last().id, kWait);
        viewer()->jumpToTyped(QStringLiteral("abc"));
        viewer()->jumpTo(int(loaded.size()));
        QTRY_COMPARE_WITH_TIMEOUT(shownEntry(), loaded.last().id, 3000);

        history()->goBack();
        QCOMPARE(shownEntry(), QString());
        QCOMPARE(history()->count(), before + 1);
    }

    // On a GPU scene the backdrop is the shown picture, blurred and darkened: neither black nor
    // the window behind it. (The software scene graph cannot blur and leaves it out; this case
    // runs under Xvfb with OpenGL.)
    // Right pressed as the viewer opens steps already: the keys leave the item that had them
    // (the grid's) as the viewer is asked for its asset, not a frame later.
    void theFirstRightStepsWhileTheFirstAssetLoads()
    {
        const QList<Asset> loaded = *GridScope::of(*m_scope).assetGridProvider()->state().assets;
        QQuickItem *grid = m_stage.place("import QtQuick\nItem { width: 10; height: 10 }");
        QVERIFY(grid);
        grid->forceActiveFocus();
        QVERIFY(grid->hasActiveFocus());
        open(loaded.first().id);
        // At once, before the frame after which the shown asset takes the keys.
        QTest::keyClick(m_stage.window(), Qt::Key_Right);
        QTRY_COMPARE_WITH_TIMEOUT(shownEntry(), loaded.at(1).id, kWait);
        delete grid;
    }

    void theBackdropIsTheBlurredPicture()
    {
        if (m_stage.window()->rendererInterface()->graphicsApi() == QSGRendererInterface::Software)
            QSKIP("the software scene graph draws no blur");
        open(m_pictures.at(1));
        QTRY_COMPARE_WITH_TIMEOUT(viewer()->shownId(), m_pictures.at(1), kWait);
        // Left of the fitted picture, halfway down: the dark red of the red-to-yellow picture.
        const auto marginIsThePicture = [this] {
            const QColor c = m_stage.window()->grabWindow().pixelColor(8, m_stage.window()->height() / 2);
            return c.red() > 30 && c.red() > c.blue() + 20;
        };
        QTRY_VERIFY_WITH_TIMEOUT(marginIsThePicture(), kWait);
        shoot(QStringLiteral("backdrop"));
    }

    void anUnknownAssetIsNotFound_data() { languages_data(); }
    void anUnknownAssetIsNotFound()
    {
        QFETCH(QString, language);
        m_stage.ui().localization()->apply(language);
        open(QStringLiteral("no-such-asset"));
        QTRY_COMPARE_WITH_TIMEOUT(viewer()->status(), AssetDisplayViewState::Status::NotFound, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(named("assetNotFound"), kWait);
        shoot(QStringLiteral("not-found"));
    }

    // Each kind shows its preview; the HUD follows the window's width.
    void previewsByKind_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("item");
        for (const QString lang : {QStringLiteral("en"), QStringLiteral("fr")}) {
            QTest::addRow("picture %s", qPrintable(lang)) << lang << "picture" << QByteArray("imagePreviewPicture");
            QTest::addRow("svg %s", qPrintable(lang)) << lang << "svg" << QByteArray("svgDrawing");
            QTest::addRow("pdf %s", qPrintable(lang)) << lang << "pdf" << QByteArray("pdfPages");
            QTest::addRow("text %s", qPrintable(lang)) << lang << "text" << QByteArray("fileTypePreview");
            QTest::addRow("video %s", qPrintable(lang)) << lang << "video" << QByteArray("videoSurface");
        }
    }
    void previewsByKind()
    {
        QFETCH(QString, language);
        QFETCH(QString, kind);
        QFETCH(QByteArray, item);
        m_stage.ui().localization()->apply(language);
        const QString id = kind == u"picture" ? m_pictures.at(1)
                           : kind == u"svg"   ? m_svg
                           : kind == u"pdf"   ? m_pdf
                           : kind == u"text"  ? m_text
                                              : m_video;
        open(id);
        QTRY_COMPARE_WITH_TIMEOUT(viewer()->shownId(), id, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(named(item.constData()), kWait);
        // The bar shows while the pointer is in the bottom band.
        QTest::mouseMove(m_stage.window(), QPoint(600, 760));
        QTRY_VERIFY_WITH_TIMEOUT(named("immersiveAssetHud"), kWait);
        if (kind == u"pdf") {
            PdfDisplayState *pdf = AssetDisplayScope::of(*m_scope).pdfDisplayStateProvider();
            QTRY_COMPARE_WITH_TIMEOUT(pdf->pageCount(), 2, kWait);
            QCOMPARE(pdf->currentPage(), 1);
        }
        if (kind == u"video")
            QTRY_VERIFY_WITH_TIMEOUT(named("videoSurface") && named("videoSurface")->property("framesRendered").toInt() > 0, kWait);
        if (kind == u"picture")
            QTRY_COMPARE_WITH_TIMEOUT(named("imagePreviewPicture")->property("status").toInt(), 1, kWait);
        shoot(kind);
        // Over a picture the pointer says the asset can be dragged out; over a video it does not.
        QTest::mouseMove(m_stage.window(), QPoint(600, 400));
        if (kind == u"picture" || kind == u"svg")
            QTRY_COMPARE_WITH_TIMEOUT(m_stage.window()->cursor().shape(), Qt::PointingHandCursor, kWait);
        else if (kind == u"video")
            QVERIFY(m_stage.window()->cursor().shape() != Qt::PointingHandCursor);
        if (kind == u"text" || kind == u"pdf") {
            // A right click asks for the asset menu over the text file's tile, not over a PDF.
            QSignalSpy menu(m_view, SIGNAL(menuRequested(QString, QPointF)));
            QTest::mouseClick(m_stage.window(), Qt::RightButton, {}, QPoint(600, 400));
            QCOMPARE(menu.count(), kind == u"text" ? 1 : 0);
        }
        if (kind == u"picture") {
            for (const int width : {799, 649}) {
                m_stage.window()->resize(width, 800);
                shoot(QStringLiteral("picture-hud-%1").arg(width));
            }
            m_stage.window()->resize(1200, 800);
        }
        if (kind == u"pdf") {
            history()->goBack();
            m_view->setProperty("assetId", QString());
            PdfDisplayState *pdf = AssetDisplayScope::of(*m_scope).pdfDisplayStateProvider();
            open(m_pictures.first());
            QTRY_COMPARE_WITH_TIMEOUT(pdf->pageCount(), 0, kWait);
            QCOMPARE(pdf->currentPage(), 1);
        }
    }
    // A PDF whose file is gone from the library says so in place of the pages, and gives the
    // bar no page count.
    void aPdfThatDoesNotOpenSaysSo_data() { languages_data(); }
    void aPdfThatDoesNotOpenSaysSo()
    {
        QFETCH(QString, language);
        m_stage.ui().localization()->apply(language);
        open(m_pictures.first());
        QTRY_VERIFY_WITH_TIMEOUT(named("imagePreviewPicture"), kWait);
        history()->goBack();
        const Asset paper = *quonta::waitFor(api::getAssetById(m_pdf));
        const QString onDisk = *RuntimeScope::of(*m_scope).libraryPathSyncProvider()->state() + u'/' + paper.filePath;
        const QString from = QFile::exists(onDisk) ? onDisk : paper.filePath;
        const QString aside = m_libraries.filePath(QStringLiteral("paper-aside.pdf"));
        QVERIFY(QFile::rename(from, aside));
        const auto putBack = qScopeGuard([&] { QFile::rename(aside, from); });
        open(m_pdf);
        QTRY_COMPARE_WITH_TIMEOUT(viewer()->shownId(), m_pdf, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(named("pdfLoadError"), kWait);
        QCOMPARE(named("pdfLoadError")->property("text").toString(),
                 language == u"fr" ? QStringLiteral("Impossible d’ouvrir le PDF") : QStringLiteral("Unable to open PDF"));
        QVERIFY(!named("pdfPages"));
        QCOMPARE(AssetDisplayScope::of(*m_scope).pdfDisplayStateProvider()->pageCount(), 0);
        shoot(QStringLiteral("pdf-failed"));
    }

    // A sound shows its cover and, in the bar, its waveform; a press on the waveform seeks the
    // player there once the pointer rests.
    void aSoundSeeksOnItsWaveform_data() { languages_data(); }
    void aSoundSeeksOnItsWaveform()
    {
        QFETCH(QString, language);
        m_stage.ui().localization()->apply(language);
        // From a picture, as the arrows would come (the same sound again keeps its stopped preview).
        open(m_pictures.first());
        QTRY_COMPARE_WITH_TIMEOUT(viewer()->shownId(), m_pictures.first(), kWait);
        const QList<Asset> loaded = *GridScope::of(*m_scope).assetGridProvider()->state().assets;
        const auto sound = std::find_if(loaded.cbegin(), loaded.cend(), [this](const Asset &a) { return a.id == m_audio; });
        QVERIFY(sound != loaded.cend());
        viewer()->stepTo(int(sound - loaded.cbegin()));
        QTRY_COMPARE_WITH_TIMEOUT(shownEntry(), m_audio, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(viewer()->shownId(), m_audio, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(named("audioPreview"), kWait);
        // Behind it the moving backdrop of its palette (made up for a sound without a picture).
        QTRY_VERIFY_WITH_TIMEOUT(named("animatedPaletteBackground"), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(named("animatedPaletteBackground")->property("colors").toList().size(), 4, kWait);
        QTest::mouseMove(m_stage.window(), QPoint(600, 760));
        QTRY_VERIFY_WITH_TIMEOUT(named("audioWaveformArea"), kWait);
        QVERIFY(!named("hudProgressBar"));
        // The bars stored when the sound came in.
        QVERIFY(!named("audioWaveform")->property("waveform").toByteArray().isEmpty());
        MpvPlayer *player = viewer()->playerService()->existingPlayer();
        QTRY_VERIFY_WITH_TIMEOUT((player = viewer()->playerService()->existingPlayer()) && player->duration() > 19, kWait);
        QQuickItem *area = named("audioWaveformArea");
        QTRY_VERIFY_WITH_TIMEOUT(area->width() > 100, kWait);
        // The scrubber of the area under test (a bar of an earlier sound may still wait for its
        // deletion).
        QQuickItem *owner = area;
        while (owner && owner->objectName() != u"audioWaveformScrubber")
            owner = owner->parentItem();
        QVERIFY(owner);
        auto *scrubber = owner->findChild<AudioWaveformScrubberState *>();
        QVERIFY(scrubber);
        QTRY_VERIFY_WITH_TIMEOUT(scrubber->duration() > 19, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(hudSettled(), kWait);
        // Three quarters along the area where it stands now (the bar may still be settling its
        // place): hover there until the scrubber has taken a move, then press.
        const auto pointAt = [area] { return area->mapToScene(QPointF(area->width() * 0.75, area->height() / 2)).toPoint(); };
        const auto pressed = [&] {
            const QPoint at = pointAt();
            QTest::mouseMove(m_stage.window(), at - QPoint(20, 0));
            QTest::mouseMove(m_stage.window(), at);
            if (!scrubber->hovering() || !named("audioWaveformHoverLabel"))
                return false;
            QTest::mousePress(m_stage.window(), Qt::LeftButton, {}, at);
            if (scrubber->scrubbing())
                return true;
            QTest::mouseRelease(m_stage.window(), Qt::LeftButton, {}, at);
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(hudSettled() && pressed(), kWait);
        // While pressed the bar shows where the pointer is (a position the player reported just
        // before may have landed after the press); once released it follows the player.
        // The bar can still slide under a pointer held still, so each try moves to where three
        // quarters stand now.
        const auto heldAtThreeQuarters = [&] {
            const QPoint at = pointAt();
            QTest::mouseMove(m_stage.window(), at + QPoint(1, 0));
            QTest::mouseMove(m_stage.window(), at);
            return qAbs(scrubber->progress() - 0.75) < 0.01;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(heldAtThreeQuarters(),
                                  qPrintable(QStringLiteral("progress %1, scrubbing %2").arg(scrubber->progress()).arg(scrubber->scrubbing())),
                                  kWait);
        QTest::mouseRelease(m_stage.window(), Qt::LeftButton, {}, pointAt());
        // Sought to 15 s of 20 (the sound plays on from there, slowly on a loaded machine).
        QTRY_VERIFY2_WITH_TIMEOUT(player->position() > 13.5 && player->position() < 19.5, qPrintable(QString::number(player->position())), kPlayerWait);
        shoot(QStringLiteral("audio"));
    }

    // A clip plays its source from its start and comes back to it at its end, under its badge.
    void aClipLoopsInItsRange()
    {
        m_stage.ui().localization()->apply(QStringLiteral("en"));
        open(m_clip);
        QTRY_COMPARE_WITH_TIMEOUT(viewer()->derivedMode(), AssetDisplayViewState::DerivedMode::Clip, kWait);
        QCOMPARE(viewer()->clipBadge(), QStringLiteral("clip.png - 0:01-0:02"));
        QTRY_VERIFY_WITH_TIMEOUT(named("clipRangeBadge"), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(named("videoSurface") && named("videoSurface")->property("framesRendered").toInt() > 0, kWait);
        MpvPlayer *player = viewer()->playerService()->existingPlayer();
        QVERIFY(player);
        QTRY_VERIFY_WITH_TIMEOUT(player->position() >= 0.9 && player->position() < 2.0, kWait);
        // Every position the player reports until it has started the range again twice: it
        // never runs far past the clip's end, however slowly a loaded machine plays.
        double highest = player->position();
        double last = player->position();
        int wraps = 0;
        const QMetaObject::Connection watch = connect(player, &MpvPlayer::positionChanged, this, [&] {
            const double now = player->position();
            highest = std::max(highest, now);
            wraps += now < last - 0.5 ? 1 : 0;
            last = now;
        });
        QTRY_VERIFY2_WITH_TIMEOUT(wraps >= 2, qPrintable(QString::number(last)), kPlayerWait);
        disconnect(watch);
        // Far below the source's 4 s.
        QVERIFY2(highest < 3.0, qPrintable(QString::number(highest)));
        QTest::mouseMove(m_stage.window(), QPoint(600, 760));
        shoot(QStringLiteral("clip"));
    }

    // Right from one video to the next keeps the video view and its player; until the next
    // video's own frames the stage shows its picture, never the previous video's last frame.
    void theNextVideoNeverShowsThePreviousOne()
    {
        open(m_video);
        QTRY_VERIFY_WITH_TIMEOUT(named("videoSurface") && named("videoSurface")->property("framesRendered").toInt() > 0, kWait);
        QPointer<QQuickItem> preview = named("videoPreview");
        QQuickItem *surface = named("videoSurface");
        auto *picture = preview->findChild<QQuickItem *>(QStringLiteral("videoPreviewPicture"));
        QVERIFY(picture && !picture->isVisible());
        bool switched = false, pictureShown = false, surfaceShown = true;
        // Once the view's bindings followed the switch, before the player could draw anything.
        const QMetaObject::Connection watch = connect(viewer(), &AssetDisplayViewState::shownIdChanged, this, [&] {
            if (switched || viewer()->shownId() != m_long)
                return;
            switched = true;
            pictureShown = picture->isVisible();
            surfaceShown = surface->isVisible() && surface->opacity() > 0;
        }, Qt::QueuedConnection);
        history()->updateDetailViewAsset(m_long);
        QTRY_VERIFY_WITH_TIMEOUT(switched, kWait);
        disconnect(watch);
        QCOMPARE(named("videoPreview"), preview.data());
        QVERIFY(pictureShown);
        QVERIFY(!surfaceShown);
        QTRY_VERIFY_WITH_TIMEOUT(surface->isVisible() && surface->property("framesRendered").toInt() > 0, kPlayerWait);
        QVERIFY(!picture->isVisible());
    }

    // The view left and the same video opened in it again, its preview kept: the player the
    // leave stopped plays the video again (once it never did, and the stage kept a stopped player).
    void aVideoLeftAndOpenedAgainPlaysAgain()
    {
        open(m_video);
        QTRY_VERIFY_WITH_TIMEOUT(named("videoSurface") && named("videoSurface")->property("framesRendered").toInt() > 0, kWait);
        MpvPlayer *player = viewer()->playerService()->existingPlayer();
        QVERIFY(player);
        QTRY_VERIFY_WITH_TIMEOUT(player->duration() > 1.9, kPlayerWait);
        QPointer<QQuickItem> preview = named("videoPreview");
        m_view->setProperty("assetId", QString());
        QTRY_VERIFY_WITH_TIMEOUT(player->duration() <= 0, kPlayerWait);
        m_view->setProperty("assetId", m_video);
        QTRY_COMPARE_WITH_TIMEOUT(viewer()->status(), AssetDisplayViewState::Status::Shown, kWait);
        QCOMPARE(named("videoPreview"), preview.data());
        QTRY_VERIFY_WITH_TIMEOUT(player->duration() > 1.9 && player->playing(), kPlayerWait);
    }

    // Derived assets that cannot show through their source say why (English only).
    // With beta features on a video shows its time line under the picture, on the player's
    // axis: the clip cut from it and an event made through the actions; a click on the event
    // makes it what the details pane inspects. With them off the video fills the view.
    void aVideoShowsItsTimelineWithBetaFeatures_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("video");
        QTest::addColumn<qint64>("durationUs");
        QTest::addColumn<QString>("clip");
        QTest::newRow("English") << "en" << m_long << qint64(4'000'000) << "Clip 1.000-2.000 s";
        QTest::newRow("French") << "fr" << m_video << qint64(2'000'000) << "";
    }
    void aVideoShowsItsTimelineWithBetaFeatures()
    {
        QFETCH(QString, language);
        QFETCH(QString, video);
        QFETCH(qint64, durationUs);
        QFETCH(QString, clip);
        m_stage.ui().localization()->apply(language);
        auto *visibility = SettingsScope::of(*m_scope).desktopReleaseFeatureVisibilityProvider();
        quonta::waitFor(visibility->setBetaFeaturesEnabled(false));
        open(video);
        QTRY_COMPARE_WITH_TIMEOUT(viewer()->status(), AssetDisplayViewState::Status::Shown, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(named("videoSurface") && named("videoSurface")->property("framesRendered").toInt() > 0, kWait);
        QVERIFY(!named("semanticTimelineDock"));
        QQuickItem *content = named("assetDisplayContent");
        // The workbench of the row before may still be folding away (its height is animated).
        QTRY_COMPARE(content->y() + content->height(), m_view->height());

        quonta::waitFor(visibility->setBetaFeaturesEnabled(true));
        // The workbench docks under the media, collapsed to its handle and header until its
        // Expand opens the timeline panel; the media ends where it begins.
        QQuickItem *band = named("mediaWorkbench");
        QVERIFY(band);
        auto *bench = band->property("workbench").value<MediaWorkbenchViewState *>();
        QTRY_VERIFY(bench->docked());
        if (bench->collapsed()) {
            QTRY_COMPARE(band->height(), 40.0);
            QVERIFY(!named("semanticTimelineDock"));
            shoot(QStringLiteral("workbench-collapsed"));
            press("workbenchCollapseButton");
        }
        QTRY_VERIFY_WITH_TIMEOUT(named("semanticTimelineDock"), kWait);
        QQuickItem *dock = named("semanticTimelineDock");
        QCOMPARE(bench->height(), 280.0);
        QTRY_COMPARE(band->height(), bench->height());
        QCOMPARE(content->y() + content->height(), band->y());
        QCOMPARE(band->y() + band->height(), m_view->height());
        auto *timeline = dock->property("timeline").value<SemanticTimelineDockState *>();
        QVERIFY(timeline);
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(timeline->playerDurationUs() - durationUs) < 100'000, kWait);

        auto &actions = SemanticMediaScope::of(*m_scope).semanticMediaActionsProvider();
        const TemporalEventAggregate made = quonta::waitFor(actions.createEventBundle(
            video, buildManualEventBundle(video, TemporalExtent::interval(500'000, 1'500'000), QStringLiteral("Intro"))));
        QTRY_VERIFY_WITH_TIMEOUT(named("timelineEvent"), kWait);
        QCOMPARE(timeline->clips().isEmpty() ? QString() : timeline->clips().first().text, clip);
        QQuickItem *event = nullptr;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            for (QQuickItem *child : item->childItems()) {
                if (child->objectName() == QLatin1String("timelineEvent")
                    && child->property("modelData").value<TimelineEventBand>().id == made.event.id)
                    event = child;
                walk(child);
            }
        };
        walk(dock);
        QVERIFY(event);
        QTest::mouseClick(m_stage.window(), Qt::LeftButton, {}, event->mapToScene(QPointF(event->width() / 2, event->height() / 2)).toPoint());
        QTRY_VERIFY_WITH_TIMEOUT(m_scope->contextualSelection()->state()
                                     && std::holds_alternative<TemporalEventContextualSelection>(*m_scope->contextualSelection()->state()),
                                 kWait);
        QTRY_VERIFY(named("timelineLandmarkButton"));
        shoot(QStringLiteral("timeline"));
        press("workbenchMaximizeButton");
        QVERIFY(bench->maximized());
        QTRY_COMPARE(band->height(), bench->maxHeight());
        QCOMPARE(content->y() + content->height(), band->y());
        shoot(QStringLiteral("workbench-maximized"));
        // Restored, then collapsed: the next row opens expanded from collapsed, as a new window does.
        press("workbenchMaximizeButton");
        QVERIFY(!bench->maximized());
        press("workbenchCollapseButton");
        QVERIFY(bench->collapsed());
        QTRY_COMPARE(band->height(), 40.0);
        QVERIFY(!named("semanticTimelineDock"));
        m_scope->contextualSelection()->clear();
        quonta::waitFor(visibility->setBetaFeaturesEnabled(false));
        QTRY_VERIFY_WITH_TIMEOUT(!named("semanticTimelineDock"), kWait);
    }

    void derivedStates_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("title");
        QTest::newRow("clip without its range") << "rangeless" << "Clip definition missing";
        QTest::newRow("source gone") << "orphan" << "Source asset missing";
        QTest::newRow("source changed") << "stale" << "Source changed";
    }
    void derivedStates()
    {
        QFETCH(QString, which);
        QFETCH(QString, title);
        const QString id = which == u"rangeless" ? m_rangeless : which == u"orphan" ? m_orphan : m_stale;
        open(id);
        QTRY_COMPARE_WITH_TIMEOUT(viewer()->derivedMode(), AssetDisplayViewState::DerivedMode::Unavailable, kWait);
        QCOMPARE(viewer()->derivedTitle(), title);
        QTRY_VERIFY_WITH_TIMEOUT(named("derivedAssetStateTitle"), kWait);
        QCOMPARE(named("derivedAssetStateTitle")->property("text").toString(), title);
        if (which == u"orphan")
            shoot(QStringLiteral("derived-state"));
    }
    // The bar's "Presentation Mode" opens the page on the shown asset at its place in the
    // result; the chrome hides when the pointer rests; the slideshow moves on, leaves a video
    // at its end and stops at the end with repeat off; Escape closes and the viewer stays.
    void presentationMode_data() { languages_data(); }
    void presentationMode()
    {
        QFETCH(QString, language);
        m_stage.ui().localization()->apply(language);
        const QList<Asset> loaded = *GridScope::of(*m_scope).assetGridProvider()->state().assets;
        const int total = int(loaded.size());
        open(loaded.at(1).id);
        QTRY_COMPARE_WITH_TIMEOUT(viewer()->shownId(), loaded.at(1).id, kWait);
        QTest::mouseMove(m_stage.window(), QPoint(600, 760));
        QTRY_VERIFY_WITH_TIMEOUT(named("hudPresentation"), kWait);
        QQuickItem *button = named("hudPresentation");
        QTRY_VERIFY_WITH_TIMEOUT(hudSettled(), kWait);
        QTest::mouseClick(m_stage.window(), Qt::LeftButton, {}, button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
        QTRY_VERIFY_WITH_TIMEOUT(named("presentationChrome"), kWait);
        QObject *page = m_view->findChild<QObject *>(QStringLiteral("presentationView"));
        QVERIFY(page);
        auto *c = page->property("controller").value<PresentationController *>();
        QVERIFY(c);
        QCOMPARE(c->currentIndex(), 1);
        const bool french = language == u"fr";
        QTRY_COMPARE_WITH_TIMEOUT(named("presentationCounter")->property("text").toString(),
                                  (french ? QStringLiteral("Fichier 2 sur %1") : QStringLiteral("Asset 2 of %1")).arg(total), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(c->sourceLabel(), french ? QStringLiteral("Toutes les ressources") : QStringLiteral("All Assets"), kWait);

        // The pointer rests in the middle: the chrome goes 1200 ms after it showed.
        QTest::mouseMove(m_stage.window(), QPoint(600, 400));
        QTRY_VERIFY_WITH_TIMEOUT(!c->isVisible(), kWait);
        QTest::mouseMove(m_stage.window(), QPoint(600, 40));
        QTRY_VERIFY_WITH_TIMEOUT(c->isVisible(), kWait);
        c->setMouseInChromeZone(true);
        QObject *settings = page->findChild<QObject *>(QStringLiteral("presentationSettingsPopup"));
        QVERIFY(settings);
        QMetaObject::invokeMethod(settings, "open");
        shoot(QStringLiteral("presentation"));
        QMetaObject::invokeMethod(settings, "close");

        // The slideshow moves on after its interval.
        c->setSlideshowInterval(1);
        c->startSlideshow();
        QTRY_COMPARE_WITH_TIMEOUT(c->currentIndex(), 2, kWait);
        c->stopSlideshow();

        // On a video it waits for the end, then leaves it.
        const auto video = std::find_if(loaded.cbegin(), loaded.cend(), [this](const Asset &a) { return a.id == m_long; });
        QVERIFY(video != loaded.cend());
        c->jumpToIndex(double(video - loaded.cbegin()));
        QTRY_COMPARE_WITH_TIMEOUT(c->currentAssetId(), m_long, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(c->isVideoReady(), kWait);
        // With a step of 1 s, the 4 s video is still shown once it has played 1.5 s: the slideshow
        // waits for its end (played time, not the wall clock, so a slow machine shows the same).
        QTRY_VERIFY_WITH_TIMEOUT(c->player(), kWait);
        QPointer<MpvPlayer> playing(c->player());
        c->seekTo(0);
        QTRY_VERIFY_WITH_TIMEOUT(!playing || playing->position() < 0.5, kWait);
        c->startSlideshow();
        QTRY_VERIFY_WITH_TIMEOUT(!playing || playing->position() >= 1.5 || c->currentAssetId() != m_long, kPlayerWait);
        QCOMPARE(c->currentAssetId(), m_long);
        QTRY_VERIFY_WITH_TIMEOUT(c->currentAssetId() != m_long, kPlayerWait);
        c->stopSlideshow();

        // At the end with repeat off: next stops a running slideshow and stays.
        c->jumpToIndex(total - 1);
        QTRY_COMPARE_WITH_TIMEOUT(c->currentIndex(), total - 1, kWait);
        c->toggleRepeat();
        c->startSlideshow();
        c->navigateNext();
        QVERIFY(!c->isSlideshowActive());
        QCOMPARE(c->currentIndex(), total - 1);

        QPointer<PresentationController> gone(c);
        QTest::keyClick(m_stage.window(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!gone, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!named("presentationChrome"), kWait);
        QCOMPARE(viewer()->shownId(), loaded.at(1).id);
    }

    // A font shows its sheet in its own family; typing changes the four specimen lines at once.
    void fontSheet_data() { languages_data(); }
    void fontSheet()
    {
        QFETCH(QString, language);
        m_stage.ui().localization()->apply(language);
        // From another kind, so the sheet is made anew in this language.
        open(m_pictures.first());
        QTRY_VERIFY_WITH_TIMEOUT(named("imagePreviewPicture"), kWait);
        history()->goBack();
        open(m_font);
        QTRY_VERIFY_WITH_TIMEOUT(named("fontSpecimen"), kWait);
        auto *state = named("fontPreview")->findChild<FontPreviewState *>();
        QCOMPARE(state->family(), QStringLiteral("DejaVu Serif"));
        QQuickItem *input = named("fontTestDrive");
        const QString sample = language == u"fr" ? QStringLiteral("Le vif zéphyr agile platine le sphinx de bois")
                                                 : QStringLiteral("The quick brown fox jumps over the lazy dog");
        QCOMPARE(input->property("text").toString(), sample);
        QCOMPARE(named("fontSpecimenLine")->property("font").value<QFont>().family(), QStringLiteral("DejaVu Serif"));
        shoot(QStringLiteral("font"));
        input->setProperty("text", QStringLiteral("Quonta"));
        QCOMPARE(named("fontSpecimenLine")->property("text").toString(), QStringLiteral("Quonta"));
    }

    // A file that is no font and a managed file gone from the library: the reason, in words.
    void fontFailures_data() { languages_data(); }
    void fontFailures()
    {
        QFETCH(QString, language);
        m_stage.ui().localization()->apply(language);
        const bool fr = language == u"fr";
        open(m_notAFont);
        QTRY_VERIFY_WITH_TIMEOUT(named("fontPreviewError"), kWait);
        QVERIFY(named("fontPreviewError")->property("text").toString().startsWith(fr ? u"Échec du chargement de la police : " : u"Failed to load font: "));
        shoot(QStringLiteral("font-failed"));
        history()->goBack();

        const Asset lost = *quonta::waitFor(api::getAssetById(m_lostFont));
        const QString onDisk = *RuntimeScope::of(*m_scope).libraryPathSyncProvider()->state() + u'/' + lost.filePath;
        QVERIFY(QFile::exists(onDisk) || QFile::exists(lost.filePath));
        QFile::rename(QFile::exists(onDisk) ? onDisk : lost.filePath, m_libraries.filePath(QStringLiteral("lost-aside.otf")));
        open(m_lostFont);
        QTRY_VERIFY_WITH_TIMEOUT(named("fontPreviewError"), kWait);
        QCOMPARE(named("fontPreviewError")->property("text").toString(), fr ? QStringLiteral("Fichier de police non trouvé") : QStringLiteral("Font file not found"));
        QFile::rename(m_libraries.filePath(QStringLiteral("lost-aside.otf")), QFile::exists(onDisk) ? lost.filePath : onDisk);
    }

    // An encrypted font comes from the file route with the library's headers, once the API's
    // address is known; each answer of the route has its outcome.
    void encryptedFonts_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<FontPreviewState::Status>("shown");
        QTest::addColumn<FontPreviewState::Failure>("failure");
        QTest::addColumn<QString>("detail");
        using S = FontPreviewState::Status;
        using F = FontPreviewState::Failure;
        QTest::newRow("200 is the font") << 200 << S::Loaded << F::None << "";
        QTest::newRow("403 is a locked folder") << 403 << S::Failed << F::FolderLocked << "";
        QTest::newRow("500 a failed fetch") << 500 << S::Failed << F::FetchFailed << "500";
        QTest::newRow("no answer") << 0 << S::Failed << F::LoadFailed << "Connection refused";
    }
    void encryptedFonts()
    {
        QFETCH(int, status);
        QFETCH(FontPreviewState::Status, shown);
        QFETCH(FontPreviewState::Failure, failure);
        QFETCH(QString, detail);
        AppScope scope; // its API address is not known yet
        RuntimeScope::of(scope).bridgeInitializationProvider()->markInitialized();
        quonta::waitFor(RuntimeScope::of(scope).libraryPathProvider()->future());
        Asset asset = *quonta::waitFor(api::getAssetById(m_font));
        asset.filePath += QStringLiteral(".QRX");
        asset.fileHash += QString::number(status); // a registration of its own per row
        QList<QNetworkRequest> sent;
        FontPreviewState state;
        state.setSend([&](QNetworkRequest request) -> QCoro::Task<LoopbackReply> {
            sent << request;
            LoopbackReply reply;
            reply.status = status;
            reply.body = status == 200 ? m_fontBytes : QByteArray("{}");
            reply.error = status == 0 ? QStringLiteral("Connection refused") : QString();
            co_return reply;
        });
        state.show(&scope, asset);
        QCOMPARE(state.status(), FontPreviewState::Status::Failed);
        QCOMPARE(state.failure(), FontPreviewState::Failure::ServerNotReady);
        QVERIFY(sent.isEmpty());
        RuntimeScope::of(scope).localServerStateProvider()->setPort(41999);
        QTRY_COMPARE_WITH_TIMEOUT(state.status(), shown, kWait);
        QCOMPARE(state.failure(), failure);
        QCOMPARE(state.detail(), detail);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().url().path(), QStringLiteral("/api/assets/%1/file").arg(m_font));
        QVERIFY(!sent.first().rawHeader("x-quonta-library-id").isEmpty());
        QVERIFY(!sent.first().rawHeader("x-quonta-desktop-session").isEmpty());
        if (shown == FontPreviewState::Status::Loaded)
            QCOMPARE(state.family(), QStringLiteral("DejaVu Serif"));
    }

    UrlAssetPreviewState *link() const
    {
        QQuickItem *item = named("urlAssetPreview");
        return item ? item->findChild<UrlAssetPreviewState *>() : nullptr;
    }
    // The web view a Loader named `name` holds.
    QQuickItem *webPage(const char *name) const
    {
        QQuickItem *loader = named(name);
        return loader ? loader->property("item").value<QQuickItem *>() : nullptr;
    }
    Model3dPreviewState *model3d() const
    {
        QQuickItem *item = named("model3dPreview");
        return item ? item->findChild<Model3dPreviewState *>() : nullptr;
    }

    // The engine's children list for the page: a primary screenshot and an HTML archive.
    QByteArray pageChildren() const
    {
        return (json("[{'relationship':{'role':'url_html_archive','sort_order':1},'asset':{'id':'%1','mime_type':'text/html','imported_at':'2026-12-15T14:05:00.000Z'}},"
                    "{'relationship':{'role':'url_full_page_screenshot','is_primary':true},'asset':{'id':'%2','mime_type':'image/png','imported_at':'2026-12-15T14:05:00.000Z'}}]"))
            .arg(m_archive, m_shot)
            .toUtf8();
    }

    // An HTML file that names no web address is a document, shown as the file tile; with a
    // link it is a web link, whose live page has no view here (the failure view), and whose
    // screenshot shows zoomable once its captures are read.
    void webLinks_data() { languages_data(); }
    void webLinks()
    {
        QFETCH(QString, language);
        m_stage.ui().localization()->apply(language);
        // A viewer made anew, with no capture chosen yet.
        open(m_pictures.first());
        QTRY_VERIFY_WITH_TIMEOUT(named("imagePreviewPicture"), kWait);
        history()->goBack();
        AssetDisplayScope::of(*m_scope).urlArchiveSelectionProvider()->choose(m_page, std::nullopt);
        quonta::waitFor(api::updateAssetLinks({.assetId = m_page, .links = std::nullopt}));
        GridScope::of(*m_scope).assetGridProvider()->refreshAssets();
        QTRY_VERIFY_WITH_TIMEOUT(GridScope::of(*m_scope).assetGridProvider()->loadedCount() >= 13, kWait);
        open(m_page);
        QTRY_VERIFY_WITH_TIMEOUT(named("urlAssetPreview"), kWait);
        // An HTML file without a link is its own saved page, from memory, with no credentials.
        QTRY_VERIFY_WITH_TIMEOUT(webPage("urlOwnPage"), kWait);
        QVERIFY(link()->capturePage().scheme() == QLatin1String(WebviewManager::kCaptureScheme));
        QVERIFY(!link()->capturePage().toString().contains(u"session"));
        QVERIFY(!named("openInSystemButton"));
        QVERIFY(!named("urlNoUrl"));
        QTRY_VERIFY_WITH_TIMEOUT(!webPage("urlOwnPage")->property("loading").toBool(), kWebWait);
        shoot(QStringLiteral("web-page-file"));
        history()->goBack();

        // A link whose page does not answer: the failure view.
        quonta::waitFor(api::updateAssetLinks({.assetId = m_page, .links = (json("[{'label':'Source','url':'http://127.0.0.1:9/articles/quiet-rooms'}]"))}));
        GridScope::of(*m_scope).assetGridProvider()->refreshAssets();
        QTRY_VERIFY_WITH_TIMEOUT(GridScope::of(*m_scope).assetGridProvider()->loadedCount() >= 13, kWait);
        open(m_page);
        QTRY_VERIFY_WITH_TIMEOUT(link() && link()->hasTarget(), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(named("urlLoadFailure"), kWebWait);
        QVERIFY(!link()->archiveMode());
        QVERIFY(!named("urlShowLive"));
        shoot(QStringLiteral("web-link-failure"));
        history()->goBack();

        // The live page, from a local site.
        quonta::waitFor(api::updateAssetLinks({.assetId = m_page, .links = json("[{'label':'Source','url':'%1'}]").arg(m_site.url().toString())}));
        GridScope::of(*m_scope).assetGridProvider()->refreshAssets();
        QTRY_VERIFY_WITH_TIMEOUT(GridScope::of(*m_scope).assetGridProvider()->loadedCount() >= 13, kWait);
        open(m_page);
        QTRY_VERIFY_WITH_TIMEOUT(link() && link()->hasTarget(), kWait);
        QCOMPARE(link()->title(), QStringLiteral("127.0.0.1"));
        QTRY_VERIFY_WITH_TIMEOUT(webPage("urlPage"), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(webPage("urlPage")->property("title").toString(), QStringLiteral("Stub page"), kWebWait);
        shoot(QStringLiteral("web-link-live"));

        // Held by the answer itself: a reload still in flight when this test ends answers after it.
        const auto asked = std::make_shared<QList<QNetworkRequest>>();
        link()->setSend([this, asked](QNetworkRequest request) -> QCoro::Task<LoopbackReply> {
            *asked << request;
            if (request.url().path().endsWith(u"/children"))
                co_return LoopbackReply{200, pageChildren(), {}};
            auto real = sendLoopbackGet(&m_network, request);
            co_return co_await real;
        });
        link()->retry();
        // The primary screenshot leads; the viewer switches to it once, by itself.
        QTRY_VERIFY_WITH_TIMEOUT(link()->showsCapture(), kWait);
        QCOMPARE(asked->size(), 1);
        QCOMPARE(asked->first().url().path(), QStringLiteral("/api/assets/%1/children").arg(m_page));
        QVERIFY(!asked->first().rawHeader("x-quonta-desktop-session").isEmpty());
        QCOMPARE(link()->captureCount(), 2);
        QCOMPARE(link()->chosenIndex(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(AssetDisplayScope::of(*m_scope).urlArchiveSelectionProvider()->chosen(m_page).value_or(QString()), m_shot, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(named("archiveCapture")->property("status").toInt(), 1, kWait);
        QCOMPARE(link()->zoomPercent(), 100);
        QCOMPARE(link()->imageWidth(), named("archiveCaptureView")->width());
        shoot(QStringLiteral("web-link-capture"));
        link()->zoomIn();
        QCOMPARE(link()->zoomPercent(), 115);
        link()->resetZoom();

        // The picker lists both; the HTML archive has no view here.
        QObject *menu = named("urlCapturePicker")->findChild<QObject *>(QStringLiteral("urlCaptureMenu"));
        QMetaObject::invokeMethod(menu, "open");
        QTRY_VERIFY_WITH_TIMEOUT(menu->property("opened").toBool(), kWait);
        shoot(QStringLiteral("web-link-menu"));
        QMetaObject::invokeMethod(menu, "close");
        // The HTML archive: fetched with the library's headers, drawn from memory.
        link()->chooseCapture(1);
        QTRY_VERIFY_WITH_TIMEOUT(webPage("urlPage") && !link()->capturePage().isEmpty(), kWait);
        QVERIFY(link()->archiveMode());
        QCOMPARE(asked->last().url().path(), QStringLiteral("/api/assets/%1/file").arg(m_archive));
        QVERIFY(!asked->last().rawHeader("x-quonta-desktop-session").isEmpty());
        QCOMPARE(webPage("urlPage")->property("url").toUrl().scheme(), QString::fromLatin1(WebviewManager::kCaptureScheme));
        QVERIFY(!webPage("urlPage")->property("url").toString().contains(u"session"));
        QTRY_VERIFY_WITH_TIMEOUT(!webPage("urlPage")->property("loading").toBool(), kWebWait);
        // Back on the live page it stays there, also after a reload.
        link()->showLive();
        link()->retry();
        QTRY_VERIFY_WITH_TIMEOUT(!link()->loading(), kWebWait);
        QVERIFY(!link()->archiveMode());

        // A saved MHTML copy is drawn as one page from memory; a saved PDF in the PDF preview.
        const QByteArray mhtml = "Content-Type: multipart/related; boundary=\"b\"\r\n\r\n--b\r\nContent-Type: text/html\r\n"
                                 "Content-Location: https://example.test/\r\n\r\n<html><head><title>Archived page</title></head>"
                                 "<body><img src=\"pic.png\"></body></html>\r\n--b\r\nContent-Type: image/png\r\n"
                                 "Content-Transfer-Encoding: base64\r\nContent-Location: https://example.test/pic.png\r\n\r\n"
                                 "UE5H\r\n--b--\r\n";
        link()->setSend([this, mhtml](QNetworkRequest request) -> QCoro::Task<LoopbackReply> {
            const QString path = request.url().path();
            if (path.endsWith(u"/children"))
                co_return LoopbackReply{200, json("[{'relationship':{'role':'url_mhtml_archive'},'asset':{'id':'saved-mhtml','mime_type':'multipart/related'}},"
                                                  "{'relationship':{'role':'url_pdf_archive'},'asset':{'id':'saved-pdf','mime_type':'application/pdf'}}]").toUtf8(), {}};
            if (path.endsWith(u"/saved-mhtml/file"))
                co_return LoopbackReply{200, mhtml, {}};
            if (path.endsWith(u"/saved-pdf/file"))
                co_return LoopbackReply{200, m_pdfBytes, {}};
            co_return LoopbackReply{404, {}, {}};
        });
        link()->retry();
        const auto indexOf = [this](const QString &id) {
            for (qsizetype i = 0; i < link()->captures().size(); ++i)
                if (link()->captures().at(i).id == id)
                    return int(i);
            return -1;
        };
        QTRY_VERIFY_WITH_TIMEOUT(indexOf(QStringLiteral("saved-mhtml")) >= 0, kWait);
        // The picker shows in the saved mode.
        link()->showArchive();
        QTRY_VERIFY_WITH_TIMEOUT(named("urlCapturePicker"), kWait);
        link()->chooseCapture(indexOf(QStringLiteral("saved-mhtml")));
        QTRY_VERIFY_WITH_TIMEOUT(webPage("urlPage") && !link()->capturePage().isEmpty(), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(webPage("urlPage")->property("title").toString(), QStringLiteral("Archived page"), kWebWait);
        QVERIFY(!named("urlLoadFailure"));
        link()->chooseCapture(indexOf(QStringLiteral("saved-pdf")));
        QTRY_VERIFY_WITH_TIMEOUT(named("urlCapturePdf") && named("urlCapturePdf")->property("item").value<QQuickItem *>(), kWait);
        QVERIFY(!webPage("urlPage"));
        QTRY_VERIFY_WITH_TIMEOUT(named("pdfPages"), kWait);
        QVERIFY(!named("urlLoadFailure"));
        shoot(QStringLiteral("web-link-pdf-capture"));
        history()->goBack();
    }

    // A model shows in the web view once its page reports it loaded; the rotation toggles; a
    // model the page cannot show ends in the failure panel, whose retry starts again.
    void models_data() { languages_data(); }
    void models()
    {
        QFETCH(QString, language);
        m_stage.ui().localization()->apply(language);
        open(m_model);
        QTRY_VERIFY_WITH_TIMEOUT(model3d(), kWait);
        const bool spinnerFirst = model3d()->loading();
        QTRY_VERIFY_WITH_TIMEOUT(!model3d()->loading(), kWebWait);
        if (model3d()->failed() && model3d()->failureReason() == u"webgl") {
            // The offscreen software scene gives the browser engine no WebGL: the panel says so.
            QTRY_COMPARE_WITH_TIMEOUT(named("model3dFailureText")->property("text").toString(),
                                      Localization::textsFor(m_stage.stage()).select(QStringLiteral("webViewFailure"), QStringLiteral("webgl")),
                                      kWait);
            shoot(QStringLiteral("model-no-webgl"));
            QSKIP("no WebGL here: asset_display_models_test draws the model under Xvfb with OpenGL");
        }
        QVERIFY(spinnerFirst);
        QVERIFY(!model3d()->failed());
        QVERIFY(model3d()->server());
        QVERIFY(named("model3dRotation"));
        model3d()->toggleRotation();
        QVERIFY(model3d()->rotating());
        shoot(QStringLiteral("model"));
        model3d()->toggleRotation();
        QVERIFY(!model3d()->rotating());
        // A new language reaches the open page, which was given its texts once.
        {
            QSignalSpy scripts(model3d(), &Model3dPreviewState::runScript);
            const QString other = language == u"fr" ? QStringLiteral("en") : QStringLiteral("fr");
            m_stage.ui().localization()->apply(other);
            QTRY_VERIFY_WITH_TIMEOUT(!scripts.isEmpty(), kWait);
            const QString script = scripts.last().first().toString();
            QVERIFY2(script.startsWith(QLatin1String("window.quontaModelTexts?.(")), qPrintable(script));
            QVERIFY2(script.contains(Localization::textsFor(m_stage.stage()).text(QStringLiteral("model3dControls"))), qPrintable(script));
            m_stage.ui().localization()->apply(language);
        }

        // Another model: the first's server goes with it.
        QPointer<BrowserModelViewer> firstServer(model3d()->server());
        open(m_brokenModel);
        QTRY_COMPARE_WITH_TIMEOUT(viewer()->shownId(), m_brokenModel, kWait);
        QVERIFY(!firstServer);
        QTRY_VERIFY_WITH_TIMEOUT(model3d()->failed(), kWebWait);
        QVERIFY(!model3d()->server());
        QTRY_VERIFY_WITH_TIMEOUT(named("model3dFailure"), kWait);
        shoot(QStringLiteral("model-failure"));
        model3d()->retry();
        QVERIFY(model3d()->loading());
        QVERIFY(!model3d()->rotating());
        // Before its page is ready, back to the good model: only that one's server stays.
        QPointer<BrowserModelViewer> retried(model3d()->server());
        QVERIFY(retried);
        open(m_model);
        QTRY_COMPARE_WITH_TIMEOUT(viewer()->shownId(), m_model, kWait);
        QVERIFY(!retried);
        QTRY_VERIFY_WITH_TIMEOUT(!model3d()->loading(), kWebWait);
        QVERIFY(!model3d()->failed());
    }

    // Run by root with the browser engine's sandbox on, a first web view would end the process:
    // the model and the web link show their failure view with why, in both languages, and the
    // viewer goes on. (A run of its own, without QTWEBENGINE_DISABLE_SANDBOX.)
    void asRootWebViewsSayWhyTheyCannotOpen()
    {
        QVERIFY(browserSandboxRefusesToStart(0, std::nullopt, std::nullopt, {QStringLiteral("quonta")}));
        QVERIFY(!browserSandboxRefusesToStart(1000, std::nullopt, std::nullopt, {}));
        QVERIFY(!browserSandboxRefusesToStart(0, QStringLiteral("1"), std::nullopt, {}));
        QVERIFY(!browserSandboxRefusesToStart(0, std::nullopt, QStringLiteral("--ignore-gpu-blocklist --no-sandbox"), {}));
        QVERIFY(!browserSandboxRefusesToStart(0, std::nullopt, std::nullopt,
                                              {QStringLiteral("quonta"), QStringLiteral("--webEngineArgs"), QStringLiteral("--no-sandbox")}));
        // The flags variable, when set, stands for every flag.
        QVERIFY(browserSandboxRefusesToStart(0, std::nullopt, QStringLiteral("--ignore-gpu-blocklist"),
                                             {QStringLiteral("quonta"), QStringLiteral("--webEngineArgs"), QStringLiteral("--no-sandbox")}));
        if (WebviewManager::available())
            QSKIP("web views can start here: not root, or the sandbox is off");
        quonta::waitFor(api::updateAssetLinks({.assetId = m_page, .links = json("[{'url':'%1'}]").arg(m_site.url().toString())}));
        GridScope::of(*m_scope).assetGridProvider()->refreshAssets();
        QTRY_VERIFY_WITH_TIMEOUT(GridScope::of(*m_scope).assetGridProvider()->loadedCount() >= 13, kWait);
        for (const QString &language : {QStringLiteral("en"), QStringLiteral("fr")}) {
            m_stage.ui().localization()->apply(language);
            const QString why = Localization::textsFor(m_stage.stage()).select(QStringLiteral("webViewFailure"), QStringLiteral("root"));
            open(m_model);
            QTRY_VERIFY_WITH_TIMEOUT(model3d() && model3d()->failed(), kWait);
            QCOMPARE(model3d()->failureReason(), QStringLiteral("root"));
            QVERIFY(!model3d()->server());
            QTRY_COMPARE_WITH_TIMEOUT(named("model3dFailureText")->property("text").toString(), why, kWait);
            shoot(QStringLiteral("model-as-root"));
            history()->goBack();
            open(m_page);
            QTRY_VERIFY_WITH_TIMEOUT(link() && link()->hasTarget() && !link()->loading(), kWebWait);
            QTRY_VERIFY_WITH_TIMEOUT(named("urlLoadFailure"), kWait);
            QVERIFY(!webPage("urlPage"));
            QCOMPARE(named("urlLoadFailureMessage")->property("detail").toString(), why);
            shoot(QStringLiteral("web-link-as-root"));
            history()->goBack();
        }
        m_stage.ui().localization()->apply(QStringLiteral("en"));
    }

    // A library switch while the capture list loads: the list of the other library is dropped.
    void aSwitchDuringTheCaptureLoadDropsIt()
    {
        quonta::waitFor(api::updateAssetLinks({.assetId = m_page, .links = json("[{'url':'%1'}]").arg(m_site.url().toString())}));
        GridScope::of(*m_scope).assetGridProvider()->refreshAssets();
        QTRY_VERIFY_WITH_TIMEOUT(GridScope::of(*m_scope).assetGridProvider()->loadedCount() >= 13, kWait);
        AssetDisplayScope::of(*m_scope).urlArchiveSelectionProvider()->choose(m_page, std::nullopt);
        open(m_pictures.first());
        QTRY_VERIFY_WITH_TIMEOUT(named("imagePreviewPicture"), kWait);
        history()->goBack();
        open(m_page);
        QTRY_VERIFY_WITH_TIMEOUT(link() && link()->hasTarget() && !link()->loading(), kWebWait);
        const QString home = *RuntimeScope::of(*m_scope).libraryPathSyncProvider()->state();
        link()->setSend([&](QNetworkRequest) -> QCoro::Task<LoopbackReply> {
            m_libraries.openNext(QStringLiteral("Elsewhere"));
            co_return LoopbackReply{200, pageChildren(), {}};
        });
        link()->retry();
        QTRY_VERIFY_WITH_TIMEOUT(!link()->loading(), kWebWait);
        QCOMPARE(link()->captureCount(), 0);
        QVERIFY(!link()->showsCapture());
        quonta::waitFor(api::loadLibrary(home));
        history()->goBack();
    }

    // An encrypted PDF comes into memory from the file route with the library's headers, once
    // the API's address is known; a refused answer and a library switch during the download
    // leave no document.
    void encryptedPdfs_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("switchLibrary");
        QTest::addColumn<PdfDownload::Status>("shown");
        QTest::addColumn<QString>("error");
        QTest::newRow("200 is the document") << 200 << false << PdfDownload::Status::Ready << "";
        QTest::newRow("403 is refused") << 403 << false << PdfDownload::Status::Failed << "HTTP 403";
        QTest::newRow("library switched meanwhile") << 200 << true << PdfDownload::Status::Failed << "Library changed";
    }
    void encryptedPdfs()
    {
        QFETCH(int, status);
        QFETCH(bool, switchLibrary);
        QFETCH(PdfDownload::Status, shown);
        QFETCH(QString, error);
        AppScope scope; // its API address is not known yet
        RuntimeScope::of(scope).bridgeInitializationProvider()->markInitialized();
        quonta::waitFor(RuntimeScope::of(scope).libraryPathProvider()->future());
        const QString home = *RuntimeScope::of(scope).libraryPathSyncProvider()->state();
        const auto sent = std::make_shared<QList<QNetworkRequest>>();
        PdfDownload download;
        download.setSend([this, sent, status, switchLibrary](QNetworkRequest request) -> QCoro::Task<LoopbackReply> {
            *sent << request;
            if (switchLibrary)
                m_libraries.openNext(QStringLiteral("Elsewhere PDF"));
            co_return LoopbackReply{status, status == 200 ? m_pdfBytes : QByteArray("{}"), {}};
        });
        download.setScope(&scope);
        download.setAssetId(m_pdf);
        QCOMPARE(download.status(), PdfDownload::Status::Loading);
        QVERIFY(sent->isEmpty());
        RuntimeScope::of(scope).localServerStateProvider()->setPort(41999);
        QTRY_COMPARE_WITH_TIMEOUT(download.status(), shown, kWait);
        QCOMPARE(download.error(), error);
        QCOMPARE(sent->size(), 1);
        QCOMPARE(sent->first().url().path(), QStringLiteral("/api/assets/%1/file").arg(m_pdf));
        QVERIFY(!sent->first().rawHeader("x-quonta-library-id").isEmpty());
        if (shown == PdfDownload::Status::Ready) {
            QCOMPARE(download.source().scheme(), QStringLiteral("qrc"));
            QFile kept(u':' + download.source().path());
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), m_pdfBytes);
        } else {
            QVERIFY(download.source().isEmpty());
        }
        if (switchLibrary)
            quonta::waitFor(api::loadLibrary(home));
    }

    // A PDF in a folder the engine encrypted: its file in the library is ciphertext, yet the
    // viewer shows its pages from the plain bytes the API hands over while the folder is open
    // for the session; locked, the route refuses it and the view says the PDF cannot open. Last,
    // as it gives the library a master password.
    void anEncryptedPdfOpensFromTheEngine()
    {
        const QString password = QStringLiteral("correct horse battery");
        quonta::waitFor(api::setMasterPassword(password));
        const Folder vault = quonta::waitFor(api::createFolder({.name = QStringLiteral("Sealed"), .parentId = std::nullopt}));
        const QString copy = m_libraries.filePath(QStringLiteral("sealed.pdf"));
        QFile::remove(copy);
        QVERIFY(QFile::copy(m_libraries.filePath(QStringLiteral("paper.pdf")), copy));
        const QString id = importFile(copy);
        QVERIFY(!id.isEmpty());
        quonta::waitFor(api::addAssetToFolder({.assetId = id, .folderId = vault.id}));
        quonta::waitFor(api::setFolderPassword({.folderId = vault.id, .securityLevel = QStringLiteral("full_encryption")}));
        auto sealing = api::encryptFolderAssets({.folderId = vault.id, .masterPassword = password, .securityLevel = QStringLiteral("full_encryption")});
        QCOMPARE(quonta::waitFor(std::move(sealing)), 1);
        // Opened as the locked folder's Unlock button does: the API takes the password, so the
        // engine holds the library's key, and the session shows the folder's records whole.
        quonta::waitFor(FoldersScope::of(*m_scope).folderUnlockStateProvider()->unlock(vault.id, password));
        const Asset sealed = *quonta::waitFor(api::getAssetById(id));
        QVERIFY2(sealed.filePath.endsWith(QStringLiteral(".qrx"), Qt::CaseInsensitive), qPrintable(sealed.filePath));
        QFile onDisk(*RuntimeScope::of(*m_scope).libraryPathSyncProvider()->state() + u'/' + sealed.filePath);
        QVERIFY(onDisk.open(QIODevice::ReadOnly));
        QVERIFY(!onDisk.readAll().contains("%PDF"));

        open(id);
        QTRY_COMPARE_WITH_TIMEOUT(viewer()->shownId(), id, kWait);
        QVERIFY(viewer()->encrypted());
        PdfDisplayState *pdf = AssetDisplayScope::of(*m_scope).pdfDisplayStateProvider();
        QTRY_COMPARE_WITH_TIMEOUT(pdf->pageCount(), 2, kWait);
        QVERIFY(named("pdfPages"));
        shoot(QStringLiteral("pdf-encrypted"));
        history()->goBack();
        m_view->setProperty("assetId", QString());
        open(m_pictures.first());
        QTRY_COMPARE_WITH_TIMEOUT(pdf->pageCount(), 0, kWait);
        history()->goBack();

        quonta::waitFor(api::lockFolderSession(vault.id));
        open(id);
        QTRY_VERIFY_WITH_TIMEOUT(named("pdfLoadError"), kWait);
        QVERIFY(!named("pdfPages"));
        QCOMPARE(pdf->pageCount(), 0);
        history()->goBack();
    }

    // Over a saved region the plain viewer names its region asset beside the pointer; a double
    // click on it opens the regions tool on that region, edited, and does not zoom.
    void aRegionIsNamedUnderThePointerAndOpenedByADoubleClick_data() { languages_data(); }
    void aRegionIsNamedUnderThePointerAndOpenedByADoubleClick()
    {
        QFETCH(QString, language);
        m_stage.ui().localization()->apply(language);
        const QString picture = m_pictures.at(2);
        const QString region = quonta_test::saveNamedRegion(picture, SpatialSelectionGeometry::rectangle(0.3, 0.3, 0.4, 0.4), QStringLiteral("Lighthouse"));
        SemanticMediaScope::of(*m_scope).spatialSelectionsProvider().invalidate(picture);
        RegionEditors::of(*m_scope).regionAssetsBySelectionProvider().invalidate(picture);
        open(picture);
        QTRY_COMPARE_WITH_TIMEOUT(viewer()->shownId(), picture, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(named("imagePreviewPicture")->property("status").toInt(), 1, kWait);
        QQuickItem *viewport = named("imageZoomViewport");
        const QPoint middle = viewport->mapToScene(QPointF(viewport->width() / 2, viewport->height() / 2)).toPoint();
        QTest::mouseMove(m_stage.window(), middle - QPoint(30, 20));
        QTest::mouseMove(m_stage.window(), middle);
        QTRY_VERIFY_WITH_TIMEOUT(named("regionHoverLabel") && named("regionHoverLabel")->isVisible(), kWait);
        QCOMPARE(named("regionHoverLabel")->position(), viewport->mapToItem(named("regionHoverLabel")->parentItem(),
                                                                              viewport->mapFromScene(middle) + QPointF(16, 20)));
        shoot(QStringLiteral("region-hover"));

        const double scale = viewport->property("scale").toDouble();
        QTest::mouseDClick(m_stage.window(), Qt::LeftButton, {}, middle);
        auto &session = MediaToolSessionController::of(*m_scope);
        QTRY_COMPARE_WITH_TIMEOUT(session.toolId(), QLatin1String(MediaToolIds::regions), kWait);
        QCOMPARE(session.assetId(), picture);
        RegionEditorController *editor = RegionEditors::of(*m_scope).regionEditorProvider(picture);
        QVERIFY(editor->editing());
        QCOMPARE(editor->state().region->id, region);
        QCOMPARE(viewport->property("scale").toDouble(), scale);
        QTRY_VERIFY_WITH_TIMEOUT(!named("regionHoverLabel"), kWait); // hidden while a draft is open
        shoot(QStringLiteral("region-double-click"));

        editor->cancel();
        session.close();
        history()->goBack();
        quonta::waitFor(api::deleteAsset(region));
    }

    // While a media tool runs on a picture its bar holds the view and transform menu: each entry
    // changes the shown picture's display as its row says (fit and actual size only when they
    // change something), the rows of the current choices are lit, and after an entry the region
    // canvas has the keys again. A video's bar has no such menu; a picture's has it whatever the
    // tool.
    void theToolsBarTurnsFlipsAndFitsThePicture_data() { languages_data(); }
    void theToolsBarTurnsFlipsAndFitsThePicture()
    {
        QFETCH(QString, language);
        m_stage.ui().localization()->apply(language);
        const QString picture = m_pictures.at(1);
        // A saved region, whose outline turns with the picture.
        const QString region = quonta_test::saveNamedRegion(picture, SpatialSelectionGeometry::rectangle(0.1, 0.15, 0.3, 0.2), QStringLiteral("Corner"));
        SemanticMediaScope::of(*m_scope).spatialSelectionsProvider().invalidate(picture);
        RegionEditors::of(*m_scope).regionAssetsBySelectionProvider().invalidate(picture);
        auto &session = MediaToolSessionController::of(*m_scope);
        auto cleanup = qScopeGuard([&] {
            session.close();
            quonta::waitFor(api::deleteAsset(region));
        });
        ImageDisplaySettings *settings = AssetDisplayScope::of(*m_scope).imageDisplaySettingsProvider();
        open(picture);
        QTRY_COMPARE_WITH_TIMEOUT(viewer()->shownId(), picture, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(named("imagePreviewPicture")->property("status").toInt(), 1, kWait);
        session.activate(picture, *MediaToolCatalog::byId(QLatin1String(MediaToolIds::regions)));
        QTRY_VERIFY_WITH_TIMEOUT(named("regionEditorCanvas") && named("imageViewControls"), kWait);
        const auto press = [&](QQuickItem *item) {
            QTest::mouseClick(m_stage.window(), Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
        };

        struct Case {
            const char *entry;
            int turnsBefore; // quarter turns to the right
            bool fitBefore;
            double rotationAfter;
            bool flipXAfter, flipYAfter, fitAfter;
            bool changes;
        };
        // Each case starts flipped horizontally.
        const Case cases[] = {
            {"imageControlRotateLeft", 0, true, 270, true, false, true, true},
            {"imageControlRotateRight", 3, true, 0, true, false, true, true},
            {"imageControlFlipHorizontal", 1, true, 90, false, false, true, true},
            {"imageControlFlipVertical", 1, false, 90, true, true, false, true},
            {"imageControlResetTransform", 1, false, 0, false, false, false, true},
            {"imageControlFitScreen", 1, true, 90, true, false, true, false},
            {"imageControlActualSize", 1, false, 90, true, false, false, false},
            {"imageControlActualSize", 1, true, 90, true, false, false, true},
            {"imageControlFitScreen", 1, false, 90, true, false, true, true},
        };
        for (const Case &c : cases) {
            settings->reset();
            for (int i = 0; i < c.turnsBefore; ++i)
                settings->rotateRight();
            settings->toggleFlipX();
            if (settings->fitScreen() != c.fitBefore)
                settings->toggleFitScreen();
            const int revision = settings->revision();
            m_view->forceActiveFocus(); // the keys elsewhere: the entry gives them back
            press(named("imageViewControls"));
            QTRY_VERIFY_WITH_TIMEOUT(named(c.entry) && named("imageControlResetTransform")->height() == 48, kWait);
            QCOMPARE(named("imageControlFitScreen")->property("lit").toBool(), c.fitBefore);
            QCOMPARE(named("imageControlActualSize")->property("lit").toBool(), !c.fitBefore);
            QVERIFY(named("imageControlFlipHorizontal")->property("lit").toBool());
            QVERIFY(!named("imageControlFlipVertical")->property("lit").toBool());
            QVERIFY(!named("imageControlRotateLeft")->property("lit").toBool());
            if (&c == &cases[0])
                shoot(QStringLiteral("tools-bar-menu"));
            press(named(c.entry));
            QTRY_VERIFY_WITH_TIMEOUT(named("regionEditorCanvas")->hasActiveFocus(), kWait);
            QVERIFY2(!named("imageViewControlsMenu"), c.entry);
            QCOMPARE(settings->rotation(), c.rotationAfter);
            QCOMPARE(settings->flipX(), c.flipXAfter);
            QCOMPARE(settings->flipY(), c.flipYAfter);
            QCOMPARE(settings->fitScreen(), c.fitAfter);
            QCOMPARE(settings->revision() != revision, c.changes);
        }
        shoot(QStringLiteral("tools-bar-turned"));
        settings->reset();

        // The menu follows the shown asset's kind, not the tool.
        const MediaToolDescriptor videoTool = MediaToolCatalog::forAsset(true, MediaAssetKind::video).first();
        const MediaToolDescriptor pictureTool = MediaToolCatalog::forAsset(true, MediaAssetKind::image).last();
        QVERIFY(pictureTool.id != QLatin1String(MediaToolIds::regions));
        session.activate(picture, pictureTool);
        QTRY_VERIFY_WITH_TIMEOUT(!named("regionEditorCanvas"), kWait);
        QVERIFY(named("imageViewControls"));
        QVERIFY(named("mediaToolHud"));
        // A tool with bar actions shows them, dimmed, with why they do nothing.
        session.activate(picture, *MediaToolCatalog::byId(QStringLiteral("core.crop")));
        QTRY_VERIFY_WITH_TIMEOUT(named("mediaToolHudAction_media.crop.apply"), kWait);
        QVERIFY(named("mediaToolHudAction_media.crop.reset"));
        const auto left = [&](const char *name) { return named(name)->mapToScene(QPointF(0, 0)).x(); };
        QTRY_VERIFY_WITH_TIMEOUT(left("mediaToolHudAction_media.crop.reset") < left("mediaToolHudAction_media.crop.apply"), kWait);
        QVERIFY(left("mediaToolHudAction_media.crop.apply") < left("imageViewControls"));
        QQuickItem *apply = named("mediaToolHudAction_media.crop.apply");
        QTest::mouseMove(m_stage.window(), apply->mapToScene(QPointF(apply->width() / 2, apply->height() / 2)).toPoint());
        shoot(QStringLiteral("tools-bar-actions"));
        QCOMPARE(session.toolId(), QStringLiteral("core.crop"));
        QVERIFY(!named("regionModeV"));
        open(m_video);
        QTRY_COMPARE_WITH_TIMEOUT(viewer()->shownId(), m_video, kWait);
        session.activate(m_video, videoTool);
        QTRY_VERIFY_WITH_TIMEOUT(named("mediaToolHud") && named("mediaToolClose"), kWait);
        QVERIFY(!named("imageViewControls"));
    }
};

int main(int argc, char **argv)
{
    // Web pages and models need the browser engine's set-up before the application object.
    prepareWebViews();
    QGuiApplication app(argc, argv);
    AssetDisplayViewTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "asset_display_view_test.moc"
