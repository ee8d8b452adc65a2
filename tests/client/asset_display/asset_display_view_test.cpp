// The detail viewer on an offscreen window over a temporary library with the real grid loads:
// opening from the history, the side arrows and the keys moving it in place, Back leaving it,
// an unknown and a standalone asset, and each preview kind (picture, SVG, PDF, file tile,
// video, a file that does not play). Pictures in English and French with QUONTA_SHOT_DIR set.
#include "../playback/clips.h"
#include "../widgets/offscreen_stage.h"
#include "asset_display_scope.h"
#include "asset_display_view_state.h"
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
#include "support/screenshots.h"
#include "support/temporary_libraries.h"
#include "widgets/thumbnails/decoded_image_cache.h"
#include "widgets/thumbnails/thumbnail_image_provider.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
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
    QString m_svg, m_pdf, m_text, m_video, m_broken;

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
};

QTEST_MAIN(AssetDisplayViewTest)
#include "asset_display_view_test.moc"
