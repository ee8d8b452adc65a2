// Presentation mode's rules: where a position lies, next and previous with and without
// repeat, the chrome's pointer zones, the filmstrip's offset, the fitted size, the wheel zoom
// and the time texts.
#include "presentation_rules.h"

#include <QTest>

using namespace PresentationRules;
// Feeds literal numbers to the free functions of PresentationRules and compares what they return,
// so no window, scope or clock is involved and the slots share no state. Only the jump cases are
// table-driven: a row carries its expected JumpPlan as a column, which needs the type registered
// with Qt's meta-type system.
Q_DECLARE_METATYPE(JumpPlan)
Q_DECLARE_METATYPE(Step)

class PresentationRulesTest : public QObject {
    Q_OBJECT
private slots:
    void jumps_data()
    {
        QTest::addColumn<qint64>("index");
        QTest::addColumn<qint64>("windowStart");
        QTest::addColumn<qint64>("loaded");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<JumpPlan>("plan");
        using K = JumpPlan::Kind;
        QTest::newRow("third of a window at 200") << qint64(202) << qint64(200) << qint64(50) << qint64(1000) << JumpPlan{K::inWindow, 2, 0};
        // Index 700 lies outside the loaded 0 to 99, so a page is planned from 695, five before
        // the target.
        QTest::newRow("700 from a window at 0") << qint64(700) << qint64(0) << qint64(100) << qint64(1000) << JumpPlan{K::page, -1, 695};
        // Five before index 3 would be negative, so the page start is held at 0.
        QTest::newRow("3 from a window at 500") << qint64(3) << qint64(500) << qint64(100) << qint64(1000) << JumpPlan{K::page, -1, 0};
        // Valid indexes run from 0 to total - 1, so 1000 of 1000 gives the empty plan.
        QTest::newRow("the total") << qint64(1000) << qint64(0) << qint64(100) << qint64(1000) << JumpPlan{};
        QTest::newRow("-1") << qint64(-1) << qint64(0) << qint64(100) << qint64(1000) << JumpPlan{};
        QTest::newRow("empty result") << qint64(0) << qint64(0) << qint64(0) << qint64(0) << JumpPlan{};
    }
    void jumps()
    {
        QFETCH(qint64, index);
        QFETCH(qint64, windowStart);
        QFETCH(qint64, loaded);
        QFETCH(qint64, total);
        QFETCH(JumpPlan, plan);
        QCOMPARE(planJump(index, windowStart, loaded, total), plan);
    }

    void steps()
    {
        using K = Step::Kind;
        // Wraps both ways with repeat, also without a total count (the loaded assets count).
        QCOMPARE(nextStep(49, totalOf(std::nullopt, 50), true, false), (Step{K::jump, 0}));
        QCOMPARE(previousStep(0, totalOf(std::nullopt, 50), true), (Step{K::jump, 49}));
        QCOMPARE(nextStep(3, 50, true, false), (Step{K::jump, 4}));
        QCOMPARE(previousStep(3, 50, false), (Step{K::jump, 2}));
        // Repeat off: the end stops a running slideshow, else nothing.
        QCOMPARE(nextStep(49, 50, false, true), (Step{K::stopSlideshow, 0}));
        QCOMPARE(nextStep(49, 50, false, false), Step{});
        QCOMPARE(previousStep(0, 50, false), Step{});
        // An empty result: nothing either way.
        QCOMPARE(nextStep(0, 0, true, true), Step{});
        QCOMPARE(previousStep(0, 0, true), Step{});
        // A known total wins over the loaded count, which only stands in when there is none.
        QCOMPARE(totalOf(qint64(1000), 100), qint64(1000));
    }

    void chromeZones()
    {
        QCOMPARE(topZone(1000), 160.0);
        QCOMPARE(bottomZone(1000), 220.0);
        QCOMPARE(topZone(500), 100.0);
        QVERIFY(qAbs(bottomZone(500) - 142.857) < 1e-3);
        QVERIFY(pointerShowsChrome(99, 500));
        QVERIFY(!pointerShowsChrome(300, 500));
        // The bottom zone starts at 500 - 142.857 = 357.143, so 360 is inside it, while 300 lies
        // between the two zones.
        QVERIFY(pointerShowsChrome(360, 500));
        QVERIFY(!pointerShowsChrome(-1, 500));
        QVERIFY(!pointerShowsChrome(10, 0));
    }

    void filmstripAndFit()
    {
        QCOMPARE(filmstripOffset(19, 1600, 5000), 1345.0);
        // Same picture and width as above, but the last argument caps the offset: 1345 becomes
        // 1000.
        QCOMPARE(filmstripOffset(19, 1600, 1000), 1000.0);
        QCOMPARE(filmstripOffset(0, 1600, 5000), 0.0);
        // The smaller ratio decides: min(1600/4000, 900/1000) = 0.4, giving 1600 × 400.
        QCOMPARE(fittedSize(QSizeF(1600, 900), 4000, 1000), QSizeF(1600, 400));
        QCOMPARE(fittedSize(QSizeF(1600, 900), 1000, 1000), QSizeF(900, 900));
        // An unknown size is fitted like a square, which also avoids dividing by zero.
        QCOMPARE(fittedSize(QSizeF(1600, 900), 0, 0), QSizeF(900, 900));
        QCOMPARE(wheelScale(1, 100), 0.8);
        // A negative delta enlarges, so this would pass 20 and is held there; the next line holds
        // the lower end at 0.05.
        QCOMPARE(wheelScale(20, -120), 20.0);
        QCOMPARE(wheelScale(0.05, 120), 0.05);
    }

    void times()
    {
        QCOMPARE(durationText(2 * 3600 + 3 * 60 + 4), QStringLiteral("2:03:04"));
        QCOMPARE(durationText(59), QStringLiteral("00:59"));
        QCOMPARE(durationText(0), QStringLiteral("00:00"));
    }
};

QTEST_GUILESS_MAIN(PresentationRulesTest)
#include "presentation_rules_test.moc"
