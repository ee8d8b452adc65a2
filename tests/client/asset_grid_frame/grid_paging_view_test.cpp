// The grid view's paging in a real window against the real engine: the page capacity counts
// masonry tiles as high as the pictures make them, and a window the detail view jumped into
// gets the pages before it when the user scrolls to its top, with what was on screen staying
// where it was.
#include "features/asset_grid/layout/asset_grid_layout_item.h"
#include "core/center_panel/center_control.h"
#include "core/center_panel/center_panel_scope.h"
#include "grid_window.h"
#include "support/temporary_libraries.h"

#include <QImage>

class GridPagingViewTest : public QObject {
    Q_OBJECT
    quonta_test::TemporaryLibraries m_libraries;
    GridWindow m_window;
    CenterControl *m_control = nullptr;

    AssetGridDataNotifier *notifier() const
    {
        return qobject_cast<AssetGridDataNotifier *>(GridScope::of(*m_window.scope).assetGridProvider());
    }
    AssetGridLayout *layout() const { return qobject_cast<AssetGridLayout *>(m_window.named("assetGridLayout")); }
    QQuickItem *flick() const { return m_window.named("assetGridFlickable"); }
    // Where the cell of `assetId` stands in the window; none while it has no cell.
    std::optional<double> sceneTopOf(const QString &assetId) const
    {
        const int index = int(m_window.model()->orderedIds().indexOf(assetId));
        QQuickItem *cell = index >= 0 ? layout()->cellAt(index) : nullptr;
        return cell ? std::optional(cell->mapToScene(QPointF(0, 0)).y()) : std::nullopt;
    }
    // The first asset whose cell shows inside the window.
    QString firstOnScreen() const
    {
        for (const QString &id : m_window.model()->orderedIds())
            if (const auto y = sceneTopOf(id); y && *y >= 0 && *y < m_window.stage.window()->height())
                return id;
        return {};
    }
    void wheelUp()
    {
        const QPoint middle(450, 320);
        QWheelEvent wheel(middle, m_window.stage.window()->mapToGlobal(middle), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(m_window.stage.window(), &wheel);
    }

private slots:
    void initTestCase()
    {
        m_libraries.startEngine();
        m_libraries.openNext(QStringLiteral("Paging"));
        // Landscape pictures, 4:3: a masonry tile is three quarters as high as it is wide.
        QImage image(16, 12, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QList<std::pair<QString, QImage>> pictures;
        for (int i = 0; i < 300; ++i)
            pictures.append({QStringLiteral("paging/p%1.png").arg(i, 3, 10, QLatin1Char('0')), image});
        QCOMPARE(m_libraries.importPictures(pictures).size(), 300);
        QVERIFY(m_window.open(QSize(900, 640)));
        QTRY_VERIFY_WITH_TIMEOUT(m_window.shownCount() > 0, 20000);
        m_control = CenterPanelScope::of(*m_window.scope).centerControlProvider();
        QTRY_VERIFY_WITH_TIMEOUT(m_control->state().hasValue(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(notifier()->isPageBacked(), 20000);
    }

    void cleanupTestCase() { m_window.close(); }

    void thePageCapacityCountsTheTilesOnScreen_data()
    {
        QTest::addColumn<LayoutMode>("mode");
        QTest::addColumn<double>("heightOverWidth");
        QTest::newRow("masonry: as high as the pictures") << LayoutMode::masonry << 0.75;
        QTest::newRow("grid: square") << LayoutMode::grid << 1.0;
        QTest::newRow("justified: square") << LayoutMode::justified << 1.0;
    }
    // At the smallest zoom enough tiles show for the tile height to change the page.
    void thePageCapacityCountsTheTilesOnScreen()
    {
        QFETCH(LayoutMode, mode);
        QFETCH(double, heightOverWidth);
        QVERIFY(m_control->setZoomLevel(0));
        QVERIFY(m_control->setLayoutMode(mode));
        QTRY_COMPARE_WITH_TIMEOUT(layout()->tileExtent(), 100.0, 5000);
        const AssetGridPageCapacity want = pageCapacityForGrid(100, 100 * heightOverWidth, flick()->height(), layout()->width());
        QTRY_COMPARE_WITH_TIMEOUT(notifier()->pageCapacity(), want, 5000);
        // The fixture is one where the tile height matters.
        QCOMPARE_NE(pageCapacityForGrid(100, 75, flick()->height(), layout()->width()),
                    pageCapacityForGrid(100, 100, flick()->height(), layout()->width()));
    }

    // Rows of one height in the list, so every asset keeps its place when pages come in front.
    void aJumpedWindowGetsThePagesAboveItWithoutMovingWhatShows()
    {
        QVERIFY(m_control->setLayoutMode(LayoutMode::list));
        notifier()->applyPageCapacity({.pageSize = 64, .windowSize = 192});
        quonta::waitFor(notifier()->jumpToPage(200));
        QCOMPARE(notifier()->state().pagedWindowStart, qint64(200));
        QTRY_COMPARE_WITH_TIMEOUT(m_window.shownCount(), 64, 5000);
        flick()->setProperty("contentY", 0);
        const QString shown = m_window.model()->orderedIds().first();
        std::optional<double> top;
        QTRY_VERIFY_WITH_TIMEOUT((top = sceneTopOf(shown)).has_value(), 5000);

        // The wheel at the very top scrolls nothing but asks for the page above.
        wheelUp();
        QTRY_COMPARE_WITH_TIMEOUT(notifier()->state().pagedWindowStart, qint64(136), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(m_window.shownCount(), 128, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(sceneTopOf(shown).value_or(-1), *top, 5000);
        QVERIFY(flick()->property("contentY").toDouble() > 0);

        // Scrolling near the top of what came in asks for the next page above, and again the
        // rows on screen stay.
        flick()->setProperty("contentY", 500);
        QString onScreen;
        std::optional<double> onScreenAt;
        QTRY_VERIFY_WITH_TIMEOUT(!(onScreen = firstOnScreen()).isEmpty(), 5000);
        onScreenAt = sceneTopOf(onScreen);
        QTRY_COMPARE_WITH_TIMEOUT(notifier()->state().pagedWindowStart, qint64(72), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(sceneTopOf(onScreen).value_or(-1), *onScreenAt, 5000);
        m_window.stage.shoot(QStringLiteral("grid-paging-list-en"));
    }
};

QTEST_MAIN(GridPagingViewTest)
#include "grid_paging_view_test.moc"
