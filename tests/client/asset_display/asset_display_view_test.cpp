// The detail viewer on an offscreen window over a temporary library with the real grid loads:
// opening from the history, the side arrows and the keys moving it in place, Back leaving it,
// an unknown and a standalone asset, and each preview kind (picture, SVG, PDF, file tile,
// video, a file that does not play), a sound seeking on its waveform, a clip looping in its
// range, the states of derived assets (their rows seeded into the library's database) and
// presentation mode opened from the heads-up bar.
// Pictures in English and French with QUONTA_SHOT_DIR set.
#include "../playback/clips.h"
#include "../widgets/offscreen_stage.h"
#include "api/assets/read.h"
#include "asset_display_scope.h"
#include "asset_display_view_state.h"
#include "audio_waveform_scrubber_state.h"
#include "bridge/wait_for.h"
#include "core/grid/grid_scope.h"
#include "core/navigation/filter_history.h"
#include "core/navigation/navigation_scope.h"
#include "core/providers/app_scope.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "detail_media_playback.h"
#include "features/asset_grid/data/asset_grid_notifier.h"
#include "features/icons/icon_resolver.h"
#include "core/utils/qml_facade.h"
#include "localization/localization.h"
#include "mpv_player.h"
#include "presentation_controller.h"
#include "support/screenshots.h"
#include "support/library_database.h"
#include "support/temporary_libraries.h"
#include "widgets/thumbnails/decoded_image_cache.h"
#include "widgets/thumbnails/thumbnail_image_provider.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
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

namespace {

constexpr int kWait = 10000;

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
    OffscreenStage m_stage;
    std::unique_ptr<AppScope> m_scope;
    std::unique_ptr<DecodedImageCache> m_images;
    IconResolver m_icons{nullptr};
    QQuickItem *m_view = nullptr;
    QStringList m_pictures;
    QString m_svg, m_pdf, m_text, m_video, m_broken, m_audio, m_long;
    // Derived assets: a clip of m_long from 1 s to 2 s, a clip without its range, a clip of a
    // source that is gone, a region whose source changed.
    QString m_clip, m_rangeless, m_orphan, m_stale;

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
    // Opens the viewer on `id` as a double click on its card does.
    void open(const QString &id)
    {
        AssetDisplayActions().open(m_scope.get(), id);
    }
    void shoot(const QString &name)
    {
        QTest::qWait(300);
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

        m_scope = std::make_unique<AppScope>();
        RuntimeScope::of(*m_scope).bridgeInitializationProvider()->markInitialized();
        quonta::waitFor(RuntimeScope::of(*m_scope).libraryPathProvider()->future());
        GridScope::of(*m_scope).setAssetGrid(new AssetGridDataNotifier(*m_scope, {}));
        m_images = std::make_unique<DecodedImageCache>(DecodedImageCache::Dependencies{.limits = {64LL * 1024 * 1024, 200}});
        QVERIFY(m_stage.open(QSize(1200, 800)));
        quonta::provideToQml(*qmlEngine(m_stage.stage()), &m_icons);
        ThumbnailImageProvider::installInto(*qmlEngine(m_stage.stage()), *m_images);
        m_view = m_stage.place("import Quonta.AssetDisplay\nAssetDisplayView { anchors.fill: parent }");
        QVERIFY(m_view);
        m_view->setProperty("scope", QVariant::fromValue(m_scope.get()));
        // The center panel gives the view the current detail entry's asset.
        connect(history(), &FilterHistory::changed, m_view, [this] { m_view->setProperty("assetId", shownEntry()); });
        QTRY_VERIFY_WITH_TIMEOUT(GridScope::of(*m_scope).assetGridProvider()->loadedCount() >= 7, kWait);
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

        viewer()->goNext();
        QTRY_COMPARE_WITH_TIMEOUT(shownEntry(), second, kWait);
        QCOMPARE(history()->count(), before + 1);
        QTRY_COMPARE_WITH_TIMEOUT(viewer()->shownId(), second, kWait);
        QVERIFY(named("previousAssetArrow"));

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
        QTest::qWait(100);
        QCOMPARE(shownEntry(), loaded.last().id);

        history()->goBack();
        QCOMPARE(shownEntry(), QString());
        QCOMPARE(history()->count(), before + 1);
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
            QTRY_VERIFY_WITH_TIMEOUT(named("videoSurface")->property("framesRendered").toInt() > 0, kWait);
        if (kind == u"picture")
            QTRY_COMPARE_WITH_TIMEOUT(named("imagePreviewPicture")->property("status").toInt(), 1, kWait);
        shoot(kind);
        if (kind == u"picture") {
            for (const int width : {799, 649}) {
                m_stage.window()->resize(width, 800);
                QTest::qWait(200);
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
        QTest::mouseMove(m_stage.window(), QPoint(600, 760));
        QTRY_VERIFY_WITH_TIMEOUT(named("audioWaveformArea"), kWait);
        QVERIFY(!named("hudProgressBar"));
        // The bars stored when the sound came in.
        QVERIFY(!named("audioWaveform")->property("waveform").toByteArray().isEmpty());
        MpvPlayer *player = viewer()->playerService()->existingPlayer();
        QTRY_VERIFY_WITH_TIMEOUT((player = viewer()->playerService()->existingPlayer()) && player->duration() > 19, kWait);
        QQuickItem *area = named("audioWaveformArea");
        QTRY_VERIFY_WITH_TIMEOUT(area->width() > 100, kWait);
        auto *scrubber = m_view->findChild<AudioWaveformScrubberState *>();
        QVERIFY(scrubber);
        QTRY_VERIFY_WITH_TIMEOUT(scrubber->duration() > 19, kWait);
        QTest::qWait(400); // the bar has slid in
        const QPointF at = area->mapToScene(QPointF(area->width() * 0.75, area->height() / 2));
        QTest::mouseMove(m_stage.window(), (at - QPointF(20, 0)).toPoint());
        QTest::mouseMove(m_stage.window(), at.toPoint());
        for (int i = 0; i < 20 && !named("audioWaveformHoverLabel"); ++i) {
            QTest::mouseMove(m_stage.window(), (at + QPointF(i % 3, 0)).toPoint());
            QTest::qWait(50);
        }
        QVERIFY2(named("audioWaveformHoverLabel"), qPrintable(QString::number(scrubber->hovering())));
        QTest::mousePress(m_stage.window(), Qt::LeftButton, {}, at.toPoint());
        QTest::mouseRelease(m_stage.window(), Qt::LeftButton, {}, at.toPoint());
        QVERIFY(qAbs(scrubber->progress() - 0.75) < 0.01);
        // Sought to 15 s of 20 (the sound plays on from there, slowly on a loaded machine).
        QTRY_VERIFY2_WITH_TIMEOUT(player->position() > 13.5 && player->position() < 19.5, qPrintable(QString::number(player->position())), kWait);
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
        QTRY_VERIFY_WITH_TIMEOUT(named("videoSurface")->property("framesRendered").toInt() > 0, kWait);
        MpvPlayer *player = viewer()->playerService()->existingPlayer();
        QVERIFY(player);
        QTRY_VERIFY_WITH_TIMEOUT(player->position() >= 0.9 && player->position() < 2.0, kWait);
        // Over two lengths of the clip it never runs far past its end, and starts again.
        double highest = 0;
        bool wrapped = false;
        double last = player->position();
        QElapsedTimer watch;
        watch.start();
        while (watch.elapsed() < 4000) {
            QTest::qWait(20);
            const double now = player->position();
            highest = std::max(highest, now);
            wrapped = wrapped || now < last - 0.5;
            last = now;
        }
        // Far below the source's 4 s even when position reports come late on a loaded machine.
        QVERIFY2(highest < 3.0, qPrintable(QString::number(highest)));
        QVERIFY(wrapped);
        QTest::mouseMove(m_stage.window(), QPoint(600, 760));
        shoot(QStringLiteral("clip"));
    }

    // Derived assets that cannot show through their source say why (English only).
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
        QTRY_VERIFY_WITH_TIMEOUT(button->mapToScene(QPointF(0, 0)).y() < 800, kWait);
        QTest::qWait(400);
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
        QTRY_VERIFY_WITH_TIMEOUT(!c->isVisible(), 4000);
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
        QTRY_COMPARE_WITH_TIMEOUT(c->currentIndex(), 2, 4000);
        c->stopSlideshow();

        // On a video it waits for the end, then leaves it.
        const auto video = std::find_if(loaded.cbegin(), loaded.cend(), [this](const Asset &a) { return a.id == m_long; });
        QVERIFY(video != loaded.cend());
        c->jumpToIndex(double(video - loaded.cbegin()));
        QTRY_COMPARE_WITH_TIMEOUT(c->currentAssetId(), m_long, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(c->isVideoReady(), kWait);
        // With a step of 1 s, a 4 s video is still shown after 1.5 s: the slideshow waits for its end.
        c->startSlideshow();
        QTest::qWait(1500);
        QCOMPARE(c->currentAssetId(), m_long);
        QTRY_VERIFY_WITH_TIMEOUT(c->currentAssetId() != m_long, 2 * kWait);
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
};

QTEST_MAIN(AssetDisplayViewTest)
#include "asset_display_view_test.moc"
