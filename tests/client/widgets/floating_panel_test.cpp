// The floating resizable panel: its geometry as tables, then the frame in a real offscreen
// window (title bar drags, handles, close button, clicks beside it).
#include "offscreen_stage.h"
#include "widgets/floating_panel.h"

#include <QtQml/qqmlextensionplugin.h>

// Checks the panel's arithmetic first, without a window, then the same rules through simulated
// mouse input. The geometry functions take a frame, the limits and a viewport and return a new
// frame; the move and resize tables start from the frame that opens in a 1200 by 900 viewport. The
// window tests place QML panels on a shared 1000 by 700 stage, find parts by object name, drag or
// click them and wait for the frame to settle. Within one window test the drags build on each
// other, so their order fixes the expected numbers.
Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_RoutingPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LocalizationPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)

namespace {

// Initial size, minimum size and margins, in that order. The minimum gives way when the viewport
// less its margins is smaller still.
const FloatingPanelLimits picker{QSizeF(800, 600), QSizeF(600, 450), QMarginsF(12, 12, 12, 12)};

// A panel opened in a 1200 by 900 viewport: 800 by 600 centred in the bounds 12..1188, 12..888.
FloatingPanelFrame opened()
{
    // The empty frame counts as not yet placed, so this call centres it: x is 12 + (1176 - 800) /
    // 2 = 200 and y is 12 + (876 - 600) / 2 = 150.
    return reconcilePanelWithViewport({}, picker, QSizeF(1200, 900));
}

QRectF rectOf(const FloatingPanelFrame &frame)
{
    return QRectF(frame.position, frame.size);
}

} // namespace

class FloatingPanelTest : public QObject {
    Q_OBJECT
    OffscreenStage m_stage;

    // Works in window coordinates and takes the centre once, before the press, because the item
    // may travel along under the pointer while it is dragged.
    void drag(QQuickItem *item, QPoint by)
    {
        const QPoint at = centreOf(item);
        QTest::mousePress(m_stage.window(), Qt::LeftButton, {}, at);
        const int steps = 10;
        // Moves in ten steps, since Qt Quick drag handling usually starts only after the pressed
        // pointer has passed a threshold. Multiplying before dividing makes the last step land on
        // the full offset: for -100, 40 the first step is -10, 4 and the tenth is -100, 40.
        for (int i = 1; i <= steps; ++i)
            QTest::mouseMove(m_stage.window(), at + by * i / steps);
        QTest::mouseRelease(m_stage.window(), Qt::LeftButton, {}, at + by);
    }

private slots:
    void initTestCase() { QVERIFY(m_stage.open(QSize(1000, 700))); }
    // Qt Test calls this after each data row too, so one row's items can't be found by the next.
    void cleanup() { m_stage.clear(); }

    void bounds_data()
    {
        QTest::addColumn<QSizeF>("viewport");
        QTest::addColumn<QRectF>("bounds");
        QTest::newRow("roomy") << QSizeF(1200, 900) << QRectF(12, 12, 1176, 876);
        QTest::newRow("just the margins") << QSizeF(24, 24) << QRectF(12, 12, 0, 0);
        // The axes are worked out separately. A width of 10 can't hold the left margin, so x stops
        // at 10; a height of 20 holds the top margin of 12 but not both, so y stays 12 and the
        // height is 0, not negative.
        QTest::newRow("smaller than the margins") << QSizeF(10, 20) << QRectF(10, 12, 0, 0);
        QTest::newRow("nothing") << QSizeF(0, 0) << QRectF(0, 0, 0, 0);
    }

    void bounds()
    {
        QFETCH(QSizeF, viewport);
        QFETCH(QRectF, bounds);
        QCOMPARE(floatingPanelBounds(viewport, picker.margin), bounds);
    }

    void reconcile_data()
    {
        QTest::addColumn<QList<QSizeF>>("viewports"); // one after another
        QTest::addColumn<QRectF>("frame");
        QTest::newRow("opens centred at its initial size") << QList<QSizeF>{{1200, 900}} << QRectF(200, 150, 800, 600);
        // 500 by 400 less the margins: the panel takes all of it, below its minimum.
        QTest::newRow("window smaller than initial size plus margins") << QList<QSizeF>{{500, 400}} << QRectF(12, 12, 476, 376);
        // 820 - 24 = 796 is 4 short of the initial width, so only the width shrinks; the height
        // stays 600, centred at y = 150.
        QTest::newRow("just short of the margins") << QList<QSizeF>{{820, 900}} << QRectF(12, 150, 796, 600);
        QTest::newRow("enlarging keeps size and position") << QList<QSizeF>{{700, 550}, {1600, 1200}}
                                                          << QRectF(12, 12, 676, 526);
        // Shrunk below its minimum by a small window, it regains only the minimum.
        QTest::newRow("enlarging restores only the minimum") << QList<QSizeF>{{500, 400}, {1600, 1200}}
                                                            << QRectF(12, 12, 600, 450);
        // In 900 by 700 the bounds end at 888 and 688, so the position can be at most 888 - 800 =
        // 88 and 688 - 600 = 88.
        QTest::newRow("shrinking clamps the position") << QList<QSizeF>{{1200, 900}, {900, 700}}
                                                       << QRectF(88, 88, 800, 600);
        QTest::newRow("shrinking clamps the size") << QList<QSizeF>{{1200, 900}, {800, 600}} << QRectF(12, 12, 776, 576);
        // The right edge at 1000 is still within the bound of 1088, so nothing moves; centring
        // again would give x = 150.
        QTest::newRow("a smaller window that still holds it") << QList<QSizeF>{{1200, 900}, {1100, 900}}
                                                            << QRectF(200, 150, 800, 600);
    }

    void reconcile()
    {
        QFETCH(QList<QSizeF>, viewports);
        QFETCH(QRectF, frame);
        // Starts unplaced, so the first viewport opens the panel and later ones adjust it. Feeding
        // each result into the next call is what lets a size cut by a small window carry over into
        // a larger one.
        FloatingPanelFrame panel;
        for (QSizeF viewport : viewports)
            panel = reconcilePanelWithViewport(panel, picker, viewport);
        QVERIFY(panel.initialized);
        QCOMPARE(rectOf(panel), frame);
    }

    void move_data()
    {
        QTest::addColumn<QPointF>("delta");
        QTest::addColumn<QPointF>("position");
        QTest::newRow("inside") << QPointF(-50, 30) << QPointF(150, 180);
        QTest::newRow("past the left edge") << QPointF(-5000, 0) << QPointF(12, 150);
        QTest::newRow("past the right edge") << QPointF(5000, 0) << QPointF(1188 - 800, 150);
        QTest::newRow("past the top edge") << QPointF(0, -5000) << QPointF(200, 12);
        QTest::newRow("past the bottom-right corner") << QPointF(5000, 5000) << QPointF(388, 888 - 600);
    }

    void move()
    {
        QFETCH(QPointF, delta);
        QFETCH(QPointF, position);
        const FloatingPanelFrame moved = movePanelBy(opened(), picker, QSizeF(1200, 900), delta);
        QCOMPARE(moved.position, position);
        // Hitting a bound must stop the motion, not squeeze the panel.
        QCOMPARE(moved.size, QSizeF(800, 600));
    }

    void resize_data()
    {
        // Edges travel as int so that single edges and combinations share one column type; the
        // test turns them back into Qt::Edges.
        QTest::addColumn<int>("edges");
        QTest::addColumn<QPointF>("delta");
        QTest::addColumn<QRectF>("frame"); // from 200,150 800x600 in bounds 12..1188, 12..888
        // The vertical 40 px must be ignored, as the right edge acts on the width alone.
        QTest::newRow("right wider") << int(Qt::RightEdge) << QPointF(100, 40) << QRectF(200, 150, 900, 600);
        // The left edge stays at 200, so the width can reach 1188 - 200 = 988.
        QTest::newRow("right past the bound") << int(Qt::RightEdge) << QPointF(900, 0) << QRectF(200, 150, 988, 600);
        QTest::newRow("right below the minimum") << int(Qt::RightEdge) << QPointF(-500, 0) << QRectF(200, 150, 600, 600);
        // The left edge stops at the right edge less the minimum width; the right edge stays.
        QTest::newRow("left past the minimum width") << int(Qt::LeftEdge) << QPointF(700, 0) << QRectF(400, 150, 600, 600);
        QTest::newRow("left past the bound") << int(Qt::LeftEdge) << QPointF(-700, 0) << QRectF(12, 150, 988, 600);
        // The bottom edge stays at 150 + 600 = 750, so the top stops at 750 - 450 = 300.
        QTest::newRow("top past the minimum height") << int(Qt::TopEdge) << QPointF(0, 400) << QRectF(200, 300, 800, 450);
        QTest::newRow("bottom past the bound") << int(Qt::BottomEdge) << QPointF(0, 900) << QRectF(200, 150, 800, 738);
        QTest::newRow("top-left corner moves only top and left") << int(Qt::TopEdge | Qt::LeftEdge) << QPointF(-50, -40)
                                                                 << QRectF(150, 110, 850, 640);
        QTest::newRow("bottom-right corner moves only bottom and right") << int(Qt::BottomEdge | Qt::RightEdge)
                                                                         << QPointF(30, 20) << QRectF(200, 150, 830, 620);
        // The width would be 800 - 900, so it stops at 600 with the left edge fixed, while the top
        // stops at 300, which leaves the minimum height of 450.
        QTest::newRow("top-right corner, both clamped") << int(Qt::TopEdge | Qt::RightEdge) << QPointF(-900, 900)
                                                        << QRectF(200, 300, 600, 450);
        QTest::newRow("bottom-left corner") << int(Qt::BottomEdge | Qt::LeftEdge) << QPointF(100, -100)
                                            << QRectF(300, 150, 700, 500);
    }

    void resize()
    {
        QFETCH(int, edges);
        QFETCH(QPointF, delta);
        QFETCH(QRectF, frame);
        const FloatingPanelFrame resized = resizePanel(opened(), picker, QSizeF(1200, 900), Qt::Edges(edges), delta);
        QCOMPARE(rectOf(resized), frame);
    }

    void resizeInASmallWindowKeepsTheShrunkMinimum()
    {
        // In 500 by 400 the minimum is the whole 476 by 376: no handle can make it smaller.
        const QSizeF viewport(500, 400);
        const FloatingPanelFrame panel = reconcilePanelWithViewport({}, picker, viewport);
        QCOMPARE(rectOf(resizePanel(panel, picker, viewport, Qt::LeftEdge, QPointF(100, 0))), QRectF(12, 12, 476, 376));
        QCOMPARE(rectOf(resizePanel(panel, picker, viewport, Qt::BottomEdge, QPointF(0, -100))), QRectF(12, 12, 476, 376));
    }

    void frameInAWindow()
    {
        QQuickItem *panel = m_stage.place(R"(
            DraggableResizableWindow {
                anchors.fill: parent
                title: "Select Cover Image"
                initialSize: Qt.size(600, 400)
                minSize: Qt.size(400, 300)
                property int closes: 0
                onClose: closes++
                Text { anchors.centerIn: parent; text: "Panel content"; color: Theme.current.primaryTextColor }
            })");
        QVERIFY(panel);
        // Something beside the panel that a click must still reach.
        QQuickItem *below = m_stage.place(R"(
            Rectangle {
                x: 20; y: 20; width: 60; height: 60; z: -1
                property int taps: 0
                TapHandler { onTapped: parent.taps++ }
            })");
        QVERIFY(below);
        auto *frame = childNamed(panel, QStringLiteral("draggable-resizable-window-frame"));
        QVERIFY(frame);
        // Centred in the 1000 by 700 stage: (1000 - 600) / 2 = 200 and (700 - 400) / 2 = 150.
        // Retried because the layout may need the event loop first.
        QTRY_COMPARE(QRectF(frame->position(), frame->size()), QRectF(200, 150, 600, 400));
        // The edge name doubles as the failure message, so a missing handle is reported by name.
        for (const char *edge : {"left", "right", "top", "bottom", "topLeft", "topRight", "bottomLeft", "bottomRight"})
            QVERIFY2(childNamed(frame, QStringLiteral("draggable-resizable-window-") + QLatin1String(edge)), edge);
        m_stage.shoot(QStringLiteral("floating-panel"));

        // The point 50, 50 is inside the rectangle, which spans 20 to 80, and left of the frame,
        // which starts at 200.
        QTest::mouseClick(m_stage.window(), Qt::LeftButton, {}, QPoint(50, 50));
        QTRY_COMPARE(below->property("taps").toInt(), 1);

        // The title bar moves it and stops 12 px from the edge.
        drag(childNamed(frame, QStringLiteral("draggable-resizable-window-title-bar")), QPoint(-100, 40));
        QTRY_COMPARE(frame->position(), QPointF(100, 190));
        drag(childNamed(frame, QStringLiteral("draggable-resizable-window-title-bar")), QPoint(-300, 0));
        // Unclamped, x would be 100 - 300 = -200.
        QTRY_COMPARE(frame->position(), QPointF(12, 190));

        // The bottom-right corner grows it; the left edge stays put.
        drag(childNamed(frame, QStringLiteral("draggable-resizable-window-bottomRight")), QPoint(60, 30));
        QTRY_COMPARE(QRectF(frame->position(), frame->size()), QRectF(12, 190, 660, 430));
        // The left handle dragged right stops at the minimum width.
        drag(childNamed(frame, QStringLiteral("draggable-resizable-window-left")), QPoint(400, 0));
        // The right edge stays at 12 + 660 = 672, so the left edge stops at 672 - 400 = 272.
        QTRY_COMPARE(QRectF(frame->position(), frame->size()), QRectF(272, 190, 400, 430));

        QTest::mouseClick(m_stage.window(), Qt::LeftButton, {}, centreOf(childNamed(frame, QStringLiteral("draggable-resizable-window-close"))));
        QTRY_COMPARE(panel->property("closes").toInt(), 1);
        QVERIFY(frame->isVisible()); // the owner removes it, not the panel
    }

    void customTitleBarStillDrags()
    {
        QQuickItem *panel = m_stage.place(R"(
            DraggableResizableWindow {
                anchors.fill: parent
                initialSize: Qt.size(500, 400); minSize: Qt.size(300, 200)
                titleBar: Rectangle { objectName: "ownBar"; width: 500; height: 60; color: Theme.colorScheme.primary }
            })");
        QVERIFY(panel);
        auto *frame = childNamed(panel, QStringLiteral("draggable-resizable-window-frame"));
        QTRY_COMPARE(frame->position(), QPointF(250, 150));
        // The title bar area takes its height from the supplied item.
        QCOMPARE(childNamed(frame, QStringLiteral("draggable-resizable-window-title-bar"))->height(), 60.0);
        // The press lands on the supplied rectangle, which has no pointer handler of its own, so
        // the panel's drag handling must still receive it.
        drag(childNamed(panel, QStringLiteral("ownBar")), QPoint(50, 50));
        QTRY_COMPARE(frame->position(), QPointF(300, 200));
    }
};

QTEST_MAIN(FloatingPanelTest)
#include "floating_panel_test.moc"
