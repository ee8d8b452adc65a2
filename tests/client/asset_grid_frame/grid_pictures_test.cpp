// The grid's pictures as the window shows them, against the real engine: at every zoom step of the
// grid, masonry and list layouts each card and list row asks for the preview rendition and decode
// size of its box on this screen under the thumbnail rendering mode, and the decoded-image
// budget follows that mode. ctest runs it at device pixel ratios 1 and 2.
#include "core/center_panel/center_control.h"
#include "core/center_panel/center_panel_scope.h"
#include "core/settings/settings_scope.h"
#include "grid_window.h"
#include "support/temporary_libraries.h"
#include "widgets/thumbnails/asset_thumbnail_sources.h"
#include "widgets/thumbnails/thumbnail_rendition.h"

#include <QImage>

Q_DECLARE_METATYPE(ThumbnailRenderingMode)

namespace {

constexpr qint64 MiB = 1024 * 1024;

// The first shown picture whose request differs from the rendition of its box, described; empty
// when every one matches. `boxOf` gives the box the picture is planned for.
QString firstMismatch(const QList<QQuickItem *> &pictures, ThumbnailRenderingMode mode, double dpr,
                      const std::function<QSizeF(QQuickItem *)> &boxOf)
{
    int shown = 0;
    for (QQuickItem *picture : pictures) {
        if (!picture->isVisible() || picture->width() <= 0)
            continue;
        ++shown;
        const auto *sources = picture->property("sources").value<AssetThumbnailSources *>();
        const QSizeF box = boxOf(picture);
        const ThumbnailRendition want = thumbnailRenditionFor(mode, box.width(), box.height(), dpr);
        const QSize decode(want.decodeWidth, want.decodeHeight);
        if (sources->previewSizeName() != want.previewSizeName() || sources->decodeSize() != decode
            || picture->property("mipmap").toBool() != want.mipmap())
            return QStringLiteral("box %1x%2 asks %3 at %4x%5, wants %6 at %7x%8")
                .arg(box.width()).arg(box.height())
                .arg(sources->previewSizeName()).arg(sources->decodeSize().width()).arg(sources->decodeSize().height())
                .arg(want.previewSizeName()).arg(decode.width()).arg(decode.height());
    }
    return shown > 0 ? QString() : QStringLiteral("no picture shown");
}

} // namespace

class GridPicturesTest : public QObject {
    Q_OBJECT
    quonta_test::TemporaryLibraries m_libraries;
    DecodedImageCache m_images{{.limits = {300 * MiB, 1000}}};
    GridWindow m_window;
    CenterControl *m_control = nullptr;

    QList<QQuickItem *> picturesNamed(const char *name) const
    {
        return m_window.grid->findChildren<QQuickItem *>(QString::fromLatin1(name));
    }
    double dpr() const { return m_window.stage.window()->effectiveDevicePixelRatio(); }

    // Every zoom step of one layout: the shown pictures ask for their box's rendition.
    void checkEveryZoomStep(LayoutMode layout, ThumbnailRenderingMode mode)
    {
        QVERIFY(m_control->setLayoutMode(layout));
        const bool list = layout == LayoutMode::list;
        for (int step = 0; step <= 20; ++step) {
            const double zoom = step * 0.05;
            QVERIFY(m_control->setZoomLevel(zoom));
            QString mismatch;
            if (list) {
                // The row plans for its whole picture cell: 120 wide, the row's height less 8.
                const double rowHeight = zoom * 100 + 48;
                QTRY_VERIFY2_WITH_TIMEOUT(
                    (mismatch = firstMismatch(picturesNamed("listAssetCardPicture"), mode, dpr(),
                                              [&](QQuickItem *) { return QSizeF(120, rowHeight - 8); })).isEmpty(),
                    qPrintable(QStringLiteral("zoom %1: %2").arg(zoom).arg(mismatch)), 5000);
            } else {
                QTRY_VERIFY2_WITH_TIMEOUT(
                    (mismatch = firstMismatch(picturesNamed("assetCardPicture"), mode, dpr(),
                                              [](QQuickItem *p) { return p->size(); })).isEmpty(),
                    qPrintable(QStringLiteral("zoom %1: %2").arg(zoom).arg(mismatch)), 5000);
            }
        }
    }

private slots:
    void initTestCase()
    {
        m_libraries.startEngine();
        m_libraries.openNext(QStringLiteral("Pictures"));
        QList<std::pair<QString, QImage>> pictures;
        for (int i = 0; i < 6; ++i) {
            QImage image(i % 2 ? 900 : 600, i % 3 ? 600 : 900, QImage::Format_RGB32);
            image.fill(QColor::fromHsv(i * 50, 160, 200));
            pictures.append({QStringLiteral("pictures/p%1.png").arg(i), image});
        }
        QCOMPARE(m_libraries.importPictures(pictures).size(), 6);
        QVERIFY(m_window.open(QSize(1100, 760), &m_images));
        QTRY_VERIFY_WITH_TIMEOUT(m_window.shownCount() == 6, 20000);
        m_control = CenterPanelScope::of(*m_window.scope).centerControlProvider();
        QTRY_VERIFY_WITH_TIMEOUT(m_control->state().hasValue(), 10000);
    }

    void cleanupTestCase() { m_window.close(); }

    // The cards of the first view bring the quality budget in; start-up's larger one goes.
    void theFirstCardsSetTheQualityBudget()
    {
        QTRY_COMPARE_WITH_TIMEOUT(m_images.limits(), (DecodedImageCache::Limits{96 * MiB, 420}), 10000);
    }

    // A card at the default zoom is no longer blurred by the smallest preview.
    void theDefaultZoomAsksForMoreThanTheSmallPreview()
    {
        QVERIFY(m_control->setLayoutMode(LayoutMode::grid));
        QVERIFY(m_control->setZoomLevel(0.45));
        QTRY_VERIFY_WITH_TIMEOUT(!picturesNamed("assetCardPicture").isEmpty(), 10000);
        for (QQuickItem *picture : picturesNamed("assetCardPicture")) {
            if (!picture->isVisible())
                continue;
            const auto *sources = picture->property("sources").value<AssetThumbnailSources *>();
            QTRY_VERIFY_WITH_TIMEOUT(sources->previewSizeName() != QLatin1String("small"), 5000);
            QVERIFY2(sources->decodeSize().width() >= picture->width() * dpr(), qPrintable(sources->previewSizeName()));
        }
        m_window.stage.shoot(QStringLiteral("grid-pictures-dpr%1").arg(dpr()));
    }

    void everyZoomStepAsksForItsRendition_data()
    {
        QTest::addColumn<ThumbnailRenderingMode>("mode");
        QTest::addColumn<LayoutMode>("layout");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<int>("entries");
        for (const auto &[mode, name, bytes, entries] :
             {std::tuple{ThumbnailRenderingMode::quality, "quality", 96 * MiB, 420},
              std::tuple{ThumbnailRenderingMode::performance, "performance", 64 * MiB, 320}}) {
            QTest::addRow("%s grid", name) << mode << LayoutMode::grid << bytes << entries;
            QTest::addRow("%s masonry", name) << mode << LayoutMode::masonry << bytes << entries;
            QTest::addRow("%s list", name) << mode << LayoutMode::list << bytes << entries;
        }
    }
    // The mode as the settings store it: the cards follow it, and so does the budget.
    void everyZoomStepAsksForItsRendition()
    {
        QFETCH(ThumbnailRenderingMode, mode);
        QFETCH(LayoutMode, layout);
        auto *setting = SettingsScope::of(*m_window.scope).thumbnailRenderingModeProvider();
        quonta::waitFor(setting->setMode(mode));
        QFETCH(qint64, bytes);
        QFETCH(int, entries);
        const DecodedImageCache::Limits budget{bytes, entries};
        QTRY_COMPARE_WITH_TIMEOUT(m_images.limits(), budget, 5000);
        checkEveryZoomStep(layout, mode);
    }
};

QTEST_MAIN(GridPicturesTest)
#include "grid_pictures_test.moc"
