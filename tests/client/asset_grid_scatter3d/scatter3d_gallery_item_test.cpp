// The 3D gallery item in a window: the scroll range it reserves, the cards of the depth window
// only, one card per asset id, and cards reused from the pool while scrolling.
#include "scatter3d_grid_item.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include "gallery_cards.h"
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Quonta_AssetGrid3DPlugin)

class Scatter3DGalleryItemTest : public QObject {
    Q_OBJECT

    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QPointer<QQuickItem> m_root;
    QPointer<SliverPrecomputedScatter3DGrid> m_sliver;

    QSet<QString> shownIds() const
    {
        QSet<QString> ids;
        for (QQuickItem *child : m_sliver->childItems())
            if (child->isVisible())
                ids.insert(child->property("assetId").toString());
        return ids;
    }

private slots:
    void initTestCase()
    {
        QQmlComponent component(&m_engine, QUrl::fromLocalFile(QStringLiteral(GALLERY_HARNESS)));
        QObject *made = component.create();
        QVERIFY2(made, qPrintable(component.errorString()));
        m_root = qobject_cast<QQuickItem *>(made);
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(1200, 800);
        m_root->setParentItem(m_window->contentItem());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_sliver = m_root->findChild<SliverPrecomputedScatter3DGrid *>(QStringLiteral("sliver"));
        QVERIFY(m_sliver);
    }

    void reservesDepthSpacingPerAssetAndShowsTheWindow()
    {
        // 100 assets × 180 + the viewport's 800.
        QCOMPARE(m_sliver->implicitHeight(), 100 * 180.0 + 800);
        QVERIFY(QTest::qWaitFor([&] { return m_sliver->cardCount() > 0; }, 5000));
        QVERIFY(m_sliver->cardCount() <= 30);
        for (const auto &e : m_sliver->scene())
            QVERIFY(e.index >= 0 && e.index <= 29);
        QCOMPARE(shownIds().size(), m_sliver->cardCount());
        QCOMPARE(m_root->property("made").toInt(), m_sliver->cardCount());
    }

    void scrollingReusesPooledCards()
    {
        int most = m_sliver->cardCount();
        for (int step = 1; step <= 40; ++step) {
            m_sliver->setScrollOffset(step * 45.0);
            m_sliver->setViewportTop(step * 45.0);
            QTest::qWait(5);
            most = std::max(most, m_sliver->cardCount());
        }
        QTest::qWait(100);
        most = std::max(most, m_sliver->cardCount());
        // No more cards were ever made than were shown at once: those that left came back.
        QVERIFY(m_root->property("made").toInt() <= most);
        for (const auto &e : m_sliver->scene())
            QVERIFY(e.index >= 2 && e.index <= 39);
        // Each card's box stands in the visible viewport's coordinates plus viewportTop.
        const auto &front = m_sliver->scene().last();
        QQuickItem *card = cardShowing(m_sliver, front.assetId);
        QVERIFY(card);
        const double margin = card->property("hoverMargin").toDouble();
        QCOMPARE(card->y(), 1800 + front.top - margin);
        QCOMPARE(card->width(), front.width + 2 * margin);
    }

    void hoverBelowAPixelDoesNotMoveAndScrollTakesTheAnchor()
    {
        m_sliver->setHoverPosition(QPointF(300, 200));
        m_sliver->setHoverPosition(QPointF(300.5, 200.4));
        QCOMPARE(m_sliver->hoverPosition(), QPointF(300, 200));
        QCOMPARE(m_sliver->pointerAnchor(), QPointF(0, 0)); // hovering alone leaves the scene
        m_sliver->setScrollOffset(1900);
        QCOMPARE(m_sliver->pointerAnchor(), QPointF(300, 200));
        // The pointer leaves: the anchor stays for the next scroll.
        m_sliver->setHoverPosition(QPointF(0, 0));
        m_sliver->setScrollOffset(2000);
        QCOMPARE(m_sliver->pointerAnchor(), QPointF(300, 200));
    }
};

QTEST_MAIN(Scatter3DGalleryItemTest)
#include "scatter3d_gallery_item_test.moc"
