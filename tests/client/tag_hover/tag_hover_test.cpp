#include "logic/hover_card_placement.h"
#include "tag_hover_state.h"
#include "bridge/wait_for.h"
#include "core/providers/app_scope.h"
#include "core/settings/settings_scope.h"
#include "core/settings/tag_settings.h"
#include "workspace_bars/memory_store.h"

#include <QSignalSpy>
#include <QTest>

using taghover::CardPlacement;
using taghover::placeCard;

Q_DECLARE_METATYPE(CardPlacement)
Q_DECLARE_METATYPE(taghover::CardBox)

namespace {
constexpr int kDelay = 600;
constexpr int kWait = 3000;
} // namespace

class TagHoverTest : public QObject {
    Q_OBJECT

private slots:
    void placement_data()
    {
        QTest::addColumn<QRectF>("trigger");
        QTest::addColumn<QSizeF>("window");
        QTest::addColumn<CardPlacement>("expected");
        const QSizeF window(1200, 900);
        // Centred below a tag with room under it; the origin on the card's middle.
        QTest::newRow("below, centred") << QRectF(500, 100, 100, 28) << window
                                        << CardPlacement{.left = 370, .top = 138, .bottomOffset = 0, .above = false, .originX = 0};
        // 100 + 28 + 480 > 900 - 24 is false at 368, true one pixel lower.
        QTest::newRow("last row below") << QRectF(500, 368, 100, 28) << window
                                        << CardPlacement{.left = 370, .top = 406, .bottomOffset = 0, .above = false, .originX = 0};
        QTest::newRow("first row above") << QRectF(500, 369, 100, 28) << window
                                         << CardPlacement{.left = 370, .top = 0, .bottomOffset = 541, .above = true, .originX = 0};
        // Near the left edge: 16 px in, the origin moves toward the tag.
        QTest::newRow("left edge") << QRectF(0, 100, 40, 28) << window
                                   << CardPlacement{.left = 16, .top = 138, .bottomOffset = 0, .above = false, .originX = (20.0 - 16) / 360 * 2 - 1};
        QTest::newRow("right edge") << QRectF(1160, 100, 40, 28) << window
                                    << CardPlacement{.left = 824, .top = 138, .bottomOffset = 0, .above = false, .originX = (1180.0 - 824) / 360 * 2 - 1};
        // A tag beyond the card's right edge: the origin stays on that edge.
        QTest::newRow("origin clamped") << QRectF(1180, 100, 20, 28) << window
                                    << CardPlacement{.left = 824, .top = 138, .bottomOffset = 0, .above = false, .originX = 1};
        // A window narrower than the card keeps the left margin.
        QTest::newRow("narrow window") << QRectF(100, 100, 40, 28) << QSizeF(300, 900)
                                       << CardPlacement{.left = 16, .top = 138, .bottomOffset = 0, .above = false, .originX = (120.0 - 16) / 360 * 2 - 1};
    }
    void placement()
    {
        QFETCH(QRectF, trigger);
        QFETCH(QSizeF, window);
        QFETCH(CardPlacement, expected);
        const CardPlacement p = placeCard(trigger, window);
        QCOMPARE(p.left, expected.left);
        QCOMPARE(p.above, expected.above);
        QCOMPARE(p.top, expected.top);
        QCOMPARE(p.bottomOffset, expected.bottomOffset);
        QVERIFY2(qAbs(p.originX - expected.originX) < 1e-9, qPrintable(QString::number(p.originX)));
    }

    // The card's box once its content is measured: the side of the placement while the card fits
    // there, below when it would leave the window above and fits below, else 16 px inside the
    // window with its height cut to it.
    void fitting_data()
    {
        using taghover::CardBox;
        QTest::addColumn<QRectF>("trigger");
        QTest::addColumn<double>("windowHeight");
        QTest::addColumn<double>("contentHeight");
        QTest::addColumn<CardBox>("expected");
        QTest::newRow("below") << QRectF(500, 100, 100, 28) << 900.0 << 300.0 << CardBox{.top = 138, .height = 300, .above = false};
        QTest::newRow("below, capped") << QRectF(500, 100, 100, 28) << 900.0 << 700.0 << CardBox{.top = 138, .height = 480, .above = false};
        // Ends 10 px above the tag: 900 - 541 - 300.
        QTest::newRow("above") << QRectF(500, 369, 100, 28) << 900.0 << 300.0 << CardBox{.top = 59, .height = 300, .above = true};
        // 16 px from the top is still above.
        QTest::newRow("above, at the margin") << QRectF(500, 326, 100, 28) << 700.0 << 300.0 << CardBox{.top = 16, .height = 300, .above = true};
        // 200 - 10 - 300 would leave the window; 238 + 300 fits below 700 - 16.
        QTest::newRow("no room above") << QRectF(500, 200, 100, 28) << 700.0 << 300.0 << CardBox{.top = 238, .height = 300, .above = false};
        // Neither side: inside the window, cut to 320 - 32.
        QTest::newRow("short window") << QRectF(500, 60, 100, 28) << 320.0 << 400.0 << CardBox{.top = 16, .height = 288, .above = true};
        QTest::newRow("no room at all") << QRectF(0, 0, 10, 10) << 20.0 << 400.0 << CardBox{.top = 16, .height = 0, .above = true};
    }
    void fitting()
    {
        QFETCH(QRectF, trigger);
        QFETCH(double, windowHeight);
        QFETCH(double, contentHeight);
        QFETCH(taghover::CardBox, expected);
        const taghover::CardBox box = taghover::fitCard(trigger, QSizeF(1200, windowHeight), contentHeight);
        QCOMPARE(box.top, expected.top);
        QCOMPARE(box.height, expected.height);
        QCOMPARE(box.above, expected.above);
    }

    // The card opens once the pointer rested for the delay; leaving earlier opens nothing.
    void opensAfterTheDelay()
    {
        TagHoverController c;
        c.setStoredCount(3);
        QVERIFY(c.active());
        c.triggerEntered();
        QTest::qWait(kDelay / 2);
        QVERIFY(!c.isOpen());
        c.triggerExited();
        QTest::qWait(kDelay);
        QVERIFY(!c.isOpen());
        c.triggerEntered();
        QTRY_VERIFY_WITH_TIMEOUT(c.isOpen(), kWait);
    }

    // From the tag onto the card keeps it; leaving the card closes it after the grace time.
    void theCardStaysWhileThePointerIsOnIt()
    {
        TagHoverController c;
        c.setStoredCount(1);
        c.triggerEntered();
        QTRY_VERIFY_WITH_TIMEOUT(c.isOpen(), kWait);
        c.triggerExited();
        c.cardEntered();
        QTest::qWait(taghover::kGraceMs * 2);
        QVERIFY(c.isOpen());
        c.cardExited();
        QTest::qWait(taghover::kGraceMs / 3);
        QVERIFY(c.isOpen());
        QTRY_VERIFY_WITH_TIMEOUT(!c.isOpen(), kWait);
    }

    // A tag without assets never opens a card.
    void aTagWithoutAssetsOpensNothing()
    {
        TagHoverController c;
        c.triggerEntered();
        QTest::qWait(kDelay + 200);
        QVERIFY(!c.active());
        QVERIFY(!c.isOpen());
    }

    // The stored delay is the one waited; cards turned off while it runs open nothing.
    void theSettingsAreReadWhenTheDelayEnds()
    {
        auto store = std::make_shared<MemoryStore>();
        store->values.insert(QStringLiteral("tag_hover_card_delay"), QStringLiteral("50"));
        AppScope scope({.settings = store});
        TagSettingsNotifier *settings = SettingsScope::of(scope).tagSettingsProvider();
        quonta::waitFor(settings->loaded());
        QCOMPARE(settings->state().hoverCardDelayMs, 50.0);
        TagHoverController c;
        c.setScope(&scope);
        c.setStoredCount(2);
        c.triggerEntered();
        quonta::waitFor(settings->toggleTagHoverCard(false));
        QTest::qWait(300);
        QVERIFY(!c.isOpen());
        QVERIFY(!c.active());
        quonta::waitFor(settings->toggleTagHoverCard(true));
        c.triggerExited();
        c.triggerEntered();
        // Well before the default 600 ms.
        QTRY_VERIFY_WITH_TIMEOUT(c.isOpen(), 500);
    }

    // One card at a time: opening a second closes the first.
    void oneCardAtATime()
    {
        TagHoverController first;
        TagHoverController second;
        first.setStoredCount(1);
        second.setStoredCount(1);
        first.triggerEntered();
        QTRY_VERIFY_WITH_TIMEOUT(first.isOpen(), kWait);
        second.triggerEntered();
        QTRY_VERIFY_WITH_TIMEOUT(second.isOpen(), kWait);
        QVERIFY(!first.isOpen());
    }
};

QTEST_GUILESS_MAIN(TagHoverTest)
#include "tag_hover_test.moc"
