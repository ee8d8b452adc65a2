// The layout item in a window: it makes cells only for the tiles in the viewport and its cache
// extent, places them where the geometry says, reuses the cells scrolled away for the tiles
// scrolled in, and follows the model's sizes and a change of mode; the scroll memory over the
// same Flickable restores a view's offset after a frame and asks for the next page.
#include "features/asset_grid/layout/asset_grid_layout_item.h"
#include "features/asset_grid/layout/grid_scroll_binding.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <memory>

Q_IMPORT_QML_PLUGIN(Quonta_AssetGridLayoutPlugin)

namespace {

constexpr int kWidthRole = Qt::UserRole + 1;
constexpr int kHeightRole = Qt::UserRole + 2;

// `count` assets, each `w` × `h` pixels (0 leaves the side unknown).
std::unique_ptr<QStandardItemModel> assets(int count, int w = 100, int h = 100)
{
    auto model = std::make_unique<QStandardItemModel>();
    model->setItemRoleNames({{kWidthRole, "pixelWidth"}, {kHeightRole, "pixelHeight"}});
    for (int i = 0; i < count; ++i) {
        auto *row = new QStandardItem;
        if (w)
            row->setData(w, kWidthRole);
        if (h)
            row->setData(h, kHeightRole);
        model->appendRow(row);
    }
    return model;
}

} // namespace

class GridLayoutItemTest : public QObject {
    Q_OBJECT
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    AssetGridLayout *m_layout = nullptr;
    QQuickItem *m_flick = nullptr;

    int created() const { return m_window->property("created").toInt(); }
    void scrollTo(double y) { m_flick->setProperty("contentY", y); }

private slots:
    void init()
    {
        m_engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&m_engine, QUrl::fromLocalFile(QStringLiteral(GRID_LAYOUT_HARNESS)));
        m_window.reset(qobject_cast<QQuickWindow *>(component.create()));
        QVERIFY2(m_window, qPrintable(component.errorString()));
        m_layout = m_window->property("layout").value<AssetGridLayout *>();
        m_flick = m_window->property("flick").value<QQuickItem *>();
        QVERIFY(m_layout && m_flick);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup() { m_window.reset(); }

    void makesOnlyTheCellsInRangeAndReusesThem()
    {
        // 1000 px wide, tiles up to 300: four columns of 244, rows 252 apart; 400 assets.
        auto model = assets(400);
        m_layout->setModel(model.get());
        QTRY_COMPARE_WITH_TIMEOUT(m_layout->implicitHeight(), 100 * 252.0 - 8, 2000);
        // Viewport 0..600 with 100 of cache either side: rows 0 to 2.
        QTRY_COMPARE_WITH_TIMEOUT(m_layout->cellCount(), 12, 2000);
        QCOMPARE(created(), 12);
        QQuickItem *cell = m_layout->cellAt(6);
        QVERIFY(cell && !m_layout->cellAt(12));
        QCOMPARE(QRectF(cell->position(), cell->size()), QRectF(504, 252, 244, 244));
        QCOMPARE(cell->property("tileWidth").toDouble(), 244.0);

        // Far down: rows 19 to 22. The twelve cells are reused, four more are made.
        scrollTo(5000);
        QTRY_COMPARE_WITH_TIMEOUT(m_layout->cellCount(), 16, 2000);
        QCOMPARE(created(), 16);
        QQuickItem *moved = m_layout->cellAt(76);
        QVERIFY(moved);
        QCOMPARE(moved->property("index").toInt(), 76);
        QCOMPARE(moved->y(), 19 * 252.0);
        QVERIFY(!m_layout->cellAt(6));

        // Back at the top: nothing new is made, and no more cells show than fit.
        scrollTo(0);
        QTRY_COMPARE_WITH_TIMEOUT(m_layout->cellCount(), 12, 2000);
        QCOMPARE(created(), 16);
        int shown = 0;
        for (QQuickItem *child : m_layout->childItems())
            shown += child->isVisible();
        QCOMPARE(shown, 12);
    }

    // A first placement makes the cells on screen; those of the cache band below come a frame
    // later, made once.
    void cacheBandFollowsAFrameLater()
    {
        auto model = assets(400);
        m_layout->setCacheExtent(300);
        m_layout->setModel(model.get());
        m_layout->forceLayout();
        QCOMPARE(m_layout->cellCount(), 12); // rows 0 to 2 meet the viewport 0..600
        QVERIFY(!m_layout->cellAt(12));
        QTRY_COMPARE_WITH_TIMEOUT(m_layout->cellCount(), 16, 2000); // row 3, at 756, is within 900
        QCOMPARE(m_layout->cellAt(12)->y(), 3 * 252.0);
        QCOMPARE(created(), 16);
    }

    void followsSizesModesAndWidth()
    {
        // Masonry: tall assets give tall tiles; an asset without size a square one.
        auto model = assets(8, 100, 200);
        model->item(0)->setData(QVariant(), kWidthRole);
        m_layout->setMode(AssetGridLayout::Mode::Masonry);
        m_layout->setModel(model.get());
        m_layout->forceLayout();
        QCOMPARE(m_layout->cellAt(0)->height(), 244.0);
        QCOMPARE(m_layout->cellAt(1)->height(), 488.0);
        QCOMPARE(m_layout->implicitHeight(), 2 * 488 + 8.0); // columns 1 to 3 hold two tall tiles each

        // A size edit moves the tiles.
        model->item(1)->setData(50, kHeightRole);
        m_layout->forceLayout();
        QCOMPARE(m_layout->cellAt(1)->height(), 122.0);

        // List rows of 93, then justified rows, then a narrower view.
        m_layout->setMode(AssetGridLayout::Mode::List);
        m_layout->setTileExtent(93);
        m_layout->forceLayout();
        QCOMPARE(m_layout->implicitHeight(), 8 * 93.0);
        QCOMPARE(QRectF(m_layout->cellAt(2)->position(), m_layout->cellAt(2)->size()), QRectF(0, 186, 1000, 93));
        m_layout->setMode(AssetGridLayout::Mode::Justified);
        m_layout->setTileExtent(200);
        m_layout->forceLayout();
        QCOMPARE(m_layout->cellAt(0)->width(), m_layout->cellAt(0)->height()); // the square stays square

        // Rows appended by the next page are laid out too; an empty model leaves nothing.
        model->appendRow(new QStandardItem);
        m_layout->forceLayout();
        QCOMPARE(m_layout->tileLayout().tiles().size(), 9);
        model->clear();
        m_layout->forceLayout();
        QCOMPARE(m_layout->cellCount(), 0);
        QCOMPARE(m_layout->implicitHeight(), 0.0);
    }

    void scrollMemoryFollowsTheFlickable()
    {
        auto model = assets(400); // 25,192 px of content in a 600 px viewport
        m_layout->setModel(model.get());
        QTRY_COMPARE_WITH_TIMEOUT(m_flick->property("contentHeight").toDouble(), 100 * 252.0 - 8, 2000);
        auto *memory = m_window->property("scrollMemory").value<AssetGridScrollMemory *>();
        QVERIFY(memory);
        QSignalSpy nextPage(memory, &AssetGridScrollMemory::nextPageWanted);

        memory->setViewKey(QStringLiteral("filter:A"));
        memory->markUserScrolled(); // a wheel notch
        scrollTo(2400);
        memory->setViewKey(QStringLiteral("filter:B"));
        QTRY_COMPARE_WITH_TIMEOUT(m_flick->property("contentY").toDouble(), 0.0, 2000);
        memory->setViewKey(QStringLiteral("filter:A"));
        QVERIFY(memory->restoring());
        QTRY_VERIFY_WITH_TIMEOUT(!memory->restoring(), 2000);
        QCOMPARE(m_flick->property("contentY").toDouble(), 2400.0);
        QCOMPARE(nextPage.count(), 0);

        scrollTo(25192 - 600 - 1700);
        QCOMPARE(nextPage.count(), 1);
    }

    // Each mode drawn: a tile's middle shows its cell, the gap between two tiles does not.
    // The pictures go next to the test binary to be looked at.
    void picturesOfEachMode()
    {
        auto model = assets(60);
        for (int i = 0; i < 60; ++i) {
            model->item(i)->setData(100 + (i * 37) % 200, kWidthRole);
            model->item(i)->setData(100 + (i * 53) % 160, kHeightRole);
        }
        m_layout->setModel(model.get());
        const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/asset_grid_layout-pictures");
        QDir().mkpath(folder);
        const std::pair<AssetGridLayout::Mode, double> modes[] = {{AssetGridLayout::Mode::Grid, 300},
                                                                  {AssetGridLayout::Mode::Masonry, 300},
                                                                  {AssetGridLayout::Mode::Justified, 200},
                                                                  {AssetGridLayout::Mode::List, 93}};
        for (const auto &[mode, extent] : modes) {
            m_layout->setMode(mode);
            m_layout->setTileExtent(extent);
            m_layout->forceLayout();
            QQuickItem *first = m_layout->cellAt(0);
            QVERIFY(first);
            // No two shown cells overlap, and every shown cell is one the layout placed.
            QList<QRectF> shown;
            for (QQuickItem *child : m_layout->childItems())
                if (child->isVisible()) {
                    const QRectF box(child->position(), child->size());
                    QCOMPARE(m_layout->cellAt(child->property("index").toInt()), child);
                    for (const QRectF &other : shown)
                        QVERIFY2(!box.intersects(other), qPrintable(QStringLiteral("%1 overlaps").arg(child->property("index").toInt())));
                    shown.append(box);
                }
            const QImage picture = m_window->grabWindow();
            QVERIFY(picture.save(folder + QStringLiteral("/%1.png").arg(int(mode))));
            const QPointF middle = first->mapToScene(QPointF(first->width() / 2, first->height() / 2));
            QCOMPARE(picture.pixelColor(middle.toPoint()), QColor::fromRgbF(0.8f, 0.4f, 0.2f));
            if (mode != AssetGridLayout::Mode::List) { // list rows touch
                const QPointF gap = first->mapToScene(QPointF(first->width() + 4, first->height() / 2));
                QCOMPARE(picture.pixelColor(gap.toPoint()), QColor(Qt::white));
            }
        }
    }
};

QTEST_MAIN(GridLayoutItemTest)
#include "grid_layout_item_test.moc"
