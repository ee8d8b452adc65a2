// The item registry over real items in a window (boxes in window coordinates, touching boxes not
// hit, cards gone or out of the window skipped) and the rubber band driven by pointer events:
// start threshold, presses that never draw, a selection that only grows, the rectangle under
// scrolling, and edge scrolling on a clock of the test's own.
#include "features/asset_grid/layout/marquee_selection.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <memory>

class MarqueeSelectionTest : public QObject {
    Q_OBJECT

private:
    // Cards of 100 × 100 in a row at the top of the window, touching each other.
    std::unique_ptr<QQuickWindow> window;
    AssetItemRegistry registry;
    QList<QQuickItem *> cards;

    QQuickItem *addCard(const QString &id, QRectF box, QQuickItem *parent = nullptr)
    {
        auto *card = new QQuickItem(parent ? parent : window->contentItem());
        card->setPosition(box.topLeft());
        card->setSize(box.size());
        registry.registerItem(id, card);
        cards.append(card);
        return card;
    }

    // The rubber band over a 800 × 600 overlay at the window's origin and a scroll view of the
    // test's own; ticks run when the test says.
    struct Band {
        MarqueeSelectionNotifier notifier;
        double offset = 0;
        double maxExtent = 1000;
        bool ticking = false;
        QList<QStringList> selections;
        std::unique_ptr<MarqueeSelectionController> controller;

        explicit Band(AssetItemRegistry *registry)
        {
            controller = std::make_unique<MarqueeSelectionController>(MarqueeSelectionController::Dependencies{
                .registry = registry,
                .notifier = &notifier,
                .scrollPosition = [this] { return std::optional(MarqueeSelectionController::ScrollPosition{offset, maxExtent}); },
                .jumpTo = [this](double to) { offset = to; },
                .overlaySize = [] { return QSizeF(800, 600); },
                .toLocal = [](QPointF p) { return p; },
                .selectMultiple = [this](const QStringList &ids) { selections.append(ids); },
                .startTicking = [this] { ticking = true; },
                .stopTicking = [this] { ticking = false; },
            });
        }
        QStringList selected() const { return selections.isEmpty() ? QStringList() : selections.last(); }
    };

private slots:
    void init()
    {
        window = std::make_unique<QQuickWindow>();
        window->resize(800, 600);
        cards.clear();
        addCard(QStringLiteral("a"), {0, 0, 100, 100});
        addCard(QStringLiteral("b"), {100, 0, 100, 100});
    }
    void cleanup()
    {
        for (QQuickItem *card : cards)
            registry.unregisterItem(card->objectName());
        registry.unregisterItem(QStringLiteral("a"));
        registry.unregisterItem(QStringLiteral("b"));
        registry.unregisterItem(QStringLiteral("c"));
        window.reset();
    }

    void registryHitsBoxesInWindowCoordinates()
    {
        QVERIFY(registry.isHit({0, 0}));
        QVERIFY(registry.isHit({199.5, 99.5}));
        QVERIFY(!registry.isHit({200, 50})); // right and bottom edges are outside
        QVERIFY(!registry.isHit({50, 100}));
        // A rectangle that only touches a card's edge does not take it.
        QCOMPARE(registry.getIntersectingItems({100, 0, 50, 50}), QStringList{QStringLiteral("b")});
        QCOMPARE(registry.getIntersectingItems({200, 0, 10, 10}), QStringList());
        QCOMPARE(registry.getIntersectingItems({150, 50, -100, -20}), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));

        // A card inside moved content is found where the content puts it.
        auto *content = new QQuickItem(window->contentItem());
        content->setY(-300);
        addCard(QStringLiteral("c"), {0, 400, 100, 100}, content);
        QCOMPARE(registry.getIntersectingItems({10, 110, 10, 10}), QStringList{QStringLiteral("c")});

        // Out of the window, or gone: skipped, though still counted until unregistered.
        cards[0]->setParentItem(nullptr);
        QVERIFY(!registry.isHit({50, 50}));
        delete cards.takeAt(1);
        QVERIFY(!registry.isHit({150, 50}));
        QCOMPARE(registry.registeredCount(), 3);
    }

    void registryOrderAndReplacement()
    {
        // Re-registering keeps the id's place; a stale unregister from another box is ignored.
        QQuickItem *moved = addCard(QStringLiteral("a"), {300, 0, 100, 100});
        QCOMPARE(registry.registeredCount(), 2);
        QCOMPARE(registry.getIntersectingItems({0, 0, 800, 100}), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        registry.unregisterItem(QStringLiteral("a"), cards[0]);
        QVERIFY(registry.isHit({350, 50}));
        registry.unregisterItem(QStringLiteral("a"), moved);
        QVERIFY(!registry.isHit({350, 50}));
        QCOMPARE(registry.registeredCount(), 1);
    }

    void rectangleFollowsTheScrolledContent()
    {
        MarqueeSelectionNotifier notifier;
        QVERIFY(!notifier.state().selectionRect());
        notifier.update({1, 1}, 0); // inactive: nothing
        QVERIFY(!notifier.isActive());
        notifier.start({100, 300}, 40);
        QCOMPARE(*notifier.state().selectionRect(), QRectF(100, 300, 0, 0));
        // The content moved up 150 px under the pointer: the start point moved with it.
        notifier.update({200, 400}, 190);
        QCOMPARE(*notifier.state().selectionRect(), QRectF(QPointF(100, 150), QPointF(200, 400)));
        notifier.update({50, 100}, 190);
        QCOMPARE(*notifier.state().selectionRect(), QRectF(QPointF(50, 100), QPointF(100, 150)));
        notifier.end();
        QVERIFY(!notifier.isActive());
        QVERIFY(!notifier.state().selectionRect());
    }

    void dragSelectsWhatItTouchedAndNeverShrinks()
    {
        Band band(&registry);
        band.controller->pointerDown({300, 300});
        band.controller->pointerMove({300 - 4.9, 300});
        QVERIFY(!band.notifier.isActive());
        band.controller->pointerMove({295, 300});
        QVERIFY(band.notifier.isActive());
        QCOMPARE(band.notifier.state().startPosition, QPointF(300, 300));
        QCOMPARE(band.selected(), QStringList());

        band.controller->pointerMove({150, 50});
        QCOMPARE(band.selected(), QStringList{QStringLiteral("b")});
        band.controller->pointerMove({50, 50});
        QCOMPARE(band.selected(), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
        band.controller->pointerMove({250, 250}); // back over empty space: both stay
        QCOMPARE(band.selected(), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
        band.controller->pointerUp();
        QVERIFY(!band.notifier.isActive());

        // A new drag starts from nothing, so it replaces the selection.
        band.controller->pointerDown({300, 300});
        band.controller->pointerMove({310, 310});
        QCOMPARE(band.selected(), QStringList());
        band.controller->pointerUp();
    }

    void pressesThatNeverDraw()
    {
        Band band(&registry);
        for (QPointF press : {QPointF(50, 50), QPointF(780, 300)}) { // on a card; in the scroll bar strip
            band.selections.clear();
            band.controller->pointerDown(press);
            band.controller->pointerMove(press + QPointF(-200, 200));
            QVERIFY(!band.notifier.isActive());
            QVERIFY(band.selections.isEmpty());
            band.controller->pointerUp();
        }
        // A press and release without travel changes nothing either.
        band.controller->pointerDown({300, 300});
        band.controller->pointerUp();
        QVERIFY(band.selections.isEmpty());
    }

    void edgeScrollingSpeedsAndTicks()
    {
        QCOMPARE(marqueeEdgeScrollSpeed(45, 600), -21.0);
        QCOMPARE(marqueeEdgeScrollSpeed(600, 600), 42.0);
        QCOMPARE(marqueeEdgeScrollSpeed(645, 600), 63.0);
        QCOMPARE(marqueeEdgeScrollSpeed(300, 600), 0.0);
        QCOMPARE(marqueeEdgeScrollSpeed(80, 150), -42.0 * 10 / 90); // overlapping zones: the top wins

        Band band(&registry);
        band.offset = 50;
        band.controller->pointerDown({300, 300});
        band.controller->pointerMove({300, 45});
        QVERIFY(band.ticking);
        QCOMPARE(band.controller->autoScrollSpeed(), -21.0);
        band.controller->tick();
        QCOMPARE(band.offset, 29.0);
        band.controller->tick();
        band.controller->tick();
        QCOMPARE(band.offset, 0.0); // stops at the top, the clock keeps going
        QVERIFY(band.ticking);
        // Each step grew the rectangle with the content: its start moved down by the 50 px scrolled.
        QCOMPARE(*band.notifier.state().selectionRect(), QRectF(QPointF(300, 45), QPointF(300, 350)));

        band.controller->pointerMove({300, 645}); // beyond the bottom edge: 63 per tick
        band.controller->tick();
        QCOMPARE(band.offset, 63.0);
        band.offset = 990;
        band.controller->tick();
        QCOMPARE(band.offset, 1000.0);
        band.controller->pointerMove({300, 300}); // back in the middle: scrolling stops
        QVERIFY(!band.ticking);
        QCOMPARE(band.controller->autoScrollSpeed(), 0.0);
        band.controller->pointerMove({300, 600});
        band.controller->pointerUp();
        QVERIFY(!band.ticking);
    }

    void statusLabel()
    {
        QCOMPARE(marqueeStatusText(0, 0, {10, 10, 100.4, 49.6}), QStringLiteral("Reg: 0 | Hit: 0 | 100x50"));
    }
};

QTEST_MAIN(MarqueeSelectionTest)
#include "marquee_selection_test.moc"
