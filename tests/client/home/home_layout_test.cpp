// The home page's pane arithmetic as tables: which panes a page shows for its flags and the
// window's width, their sizes and limits (a stored width beyond them brought inside), how a row
// shares its width as the window widens and narrows, divider drags, the rail's widen and narrow
// widths, the debounced saves on a clock of the test's own and the import count.
#include "features/home/logic/home_layout.h"

#include <QTest>

using namespace HomeLayout;

// Runs the home page's layout functions on plain values and compares the results, mostly as short
// strings. The main chain turns PageInputs into PaneFlags, builds a list of pane areas from those
// flags, the window width and the stored widths, then shares a row among the areas or moves one of
// their dividers. The rail toggle, the delayed width save and the import watch are tested on their
// own. Time is handed in as milliseconds, so no test waits. The metatype declarations let the two
// structs serve as table columns.
Q_DECLARE_METATYPE(HomeLayout::PageInputs)
Q_DECLARE_METATYPE(HomeLayout::PaneFlags)

namespace {

// Six significant digits: 210.25 stays as it is and 640 prints without decimals. Smaller
// differences vanish, so 1000.001 would compare equal to 1000.
QString number(double v)
{
    return QString::number(v, 'g', 6);
}

// "L 210 [128,512] | C * [640] | D 240 [200,512]": slot, size (* when flexible) and limits.
QString describe(const QList<PaneArea> &areas)
{
    QStringList parts;
    for (const PaneArea &a : areas) {
        // A slot that is neither the primary sidebar nor the center prints as D.
        const char *slot = a.slot == PaneSlot::primarySidebar ? "L" : a.slot == PaneSlot::center ? "C" : "D";
        // A flexible pane prints neither its size nor its maximum, so the tables do not check
        // those two.
        if (a.flexible)
            parts << QStringLiteral("%1 * [%2]").arg(QLatin1String(slot), number(a.minimum));
        else
            parts << QStringLiteral("%1 %2 [%3,%4]").arg(QLatin1String(slot), number(a.size), number(a.minimum), number(a.maximum));
    }
    return parts.join(QStringLiteral(" | "));
}

// Widths run from the first pane to the last. An empty list gives an empty string, which the test
// without panes relies on.
QString describe(const QList<double> &widths)
{
    QStringList parts;
    for (double w : widths)
        parts << number(w);
    return parts.join(QLatin1Char(' '));
}

// Filled by position from four bools, so reordering the fields of PaneFlags would still compile
// and would silently swap their meaning here.
PaneFlags flags(bool tags, bool left, bool right, bool rail)
{
    return PaneFlags{tags, left, right, rail};
}

} // namespace

// Has no members: each test builds its own pane set, saver or watch, so one row cannot influence
// the next.
class HomeLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void derivesFlags_data()
    {
        QTest::addColumn<PageInputs>("in");
        QTest::addColumn<QString>("out"); // tags left right rail
        // The arguments are positional as well: tags page, detail view, left pane on, right pane
        // on, rail setting, regions tool.
        const auto in = [](bool tags, bool detail, bool leftOn, bool rightOn, bool railSetting, bool regions) {
            return PageInputs{tags, detail, leftOn, rightOn, railSetting, regions};
        };
        QTest::newRow("grid, both panes") << in(false, false, true, true, true, false) << "- L R -";
        QTest::newRow("grid, rail setting off does not matter") << in(false, false, true, true, false, false) << "- L R -";
        QTest::newRow("grid, left toggled off") << in(false, false, false, true, true, false) << "- - R -";
        QTest::newRow("grid, right toggled off") << in(false, false, true, false, true, false) << "- L - -";
        // In the detail view the rail takes the left slot, so the left flag and the rail flag are
        // set together.
        QTest::newRow("detail with rail") << in(false, true, true, true, true, false) << "- L R rail";
        // Without the rail the detail view has nothing for the left slot: it stays hidden although
        // the left pane is switched on.
        QTest::newRow("detail, rail switched off") << in(false, true, true, true, false, false) << "- - R -";
        // The regions tool needs the rail and brings it up against the setting; the next row shows
        // the same against a hidden left pane.
        QTest::newRow("detail, rail off, regions tool") << in(false, true, true, true, false, true) << "- L R rail";
        QTest::newRow("detail, left hidden, regions tool") << in(false, true, false, true, true, true) << "- L R rail";
        // The right pane is switched on here and still left out.
        QTest::newRow("tags page: no details") << in(true, false, true, true, true, false) << "tags L - -";
        QTest::newRow("tags page, left hidden") << in(true, false, false, true, true, false) << "tags - - -";
    }
    void derivesFlags()
    {
        QFETCH(PageInputs, in);
        QFETCH(QString, out);
        const PaneFlags f = derivePaneFlags(in);
        const QString got = QStringLiteral("%1 %2 %3 %4")
                                .arg(f.tagsView ? "tags" : "-", f.leftShown ? "L" : "-", f.rightShown ? "R" : "-",
                                     f.railMode ? "rail" : "-");
        QCOMPARE(got, out);
    }

    // Flags × window width → areas. Stored widths beyond a pane's limits come back inside them.
    void buildsPaneSets_data()
    {
        // The columns "left" and "details" are the stored widths, before any limit is applied.
        QTest::addColumn<PaneFlags>("f");
        QTest::addColumn<double>("window");
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("details");
        QTest::addColumn<QString>("areas");
        // The limits follow the window: 10% and 40% of 1280 give the left pane 128 to 512, and
        // half gives the center its 640. The details pane has the same maximum but a fixed minimum
        // of 200.
        QTest::newRow("first start, 1280") << flags(false, true, true, false) << 1280.0 << 210.0 << 240.0
                                           << "L 210 [128,512] | C * [640] | D 240 [200,512]";
        QTest::newRow("first start, 800") << flags(false, true, true, false) << 800.0 << 210.0 << 240.0
                                          << "L 210 [80,320] | C * [400] | D 240 [200,320]";
        // 40% of 2000 would be 800; the cap of 600 holds for both side panes.
        QTest::newRow("wide window caps at 600") << flags(false, true, true, false) << 2000.0 << 210.0 << 240.0
                                                 << "L 210 [200,600] | C * [1000] | D 240 [200,600]";
        // 40% of 1000 is 400, but a stored width above that lifts the maximum to itself, so a pane
        // the user made wide is not cut when the window is smaller.
        QTest::newRow("stored 550 raises the maximum") << flags(false, true, true, false) << 1000.0 << 550.0 << 550.0
                                                       << "L 550 [100,550] | C * [500] | D 550 [200,550]";
        // The lift ends at the cap: 700 raises the maximum from 512 only to 600, and the size is
        // then cut to it.
        QTest::newRow("stored 700 clamped to 600") << flags(false, true, true, false) << 1280.0 << 700.0 << 700.0
                                                   << "L 600 [128,600] | C * [640] | D 600 [200,600]";
        QTest::newRow("stored 50 raised to the minimum") << flags(false, true, true, false) << 1280.0 << 50.0 << 50.0
                                                         << "L 128 [128,512] | C * [640] | D 200 [200,512]";
        QTest::newRow("left hidden") << flags(false, false, true, false) << 1280.0 << 210.0 << 240.0
                                     << "C * [640] | D 240 [200,512]";
        QTest::newRow("right hidden") << flags(false, true, false, false) << 1280.0 << 210.0 << 240.0
                                      << "L 210 [128,512] | C * [640]";
        QTest::newRow("only the center") << flags(false, false, false, false) << 1280.0 << 210.0 << 240.0 << "C * [640]";
        // The rail has limits of its own: at least 220, at most 45% of the window, here 576.
        QTest::newRow("rail, 1280") << flags(false, true, true, true) << 1280.0 << 320.0 << 240.0
                                    << "L 320 [220,576] | C * [640] | D 240 [200,512]";
        // 45% of 900 is 405, below the floor of 520 for the rail's maximum.
        QTest::newRow("rail maximum at least 520") << flags(false, true, true, true) << 900.0 << 320.0 << 240.0
                                                   << "L 320 [220,520] | C * [450] | D 240 [200,360]";
        // 45% of 2000 is 900, cut to 640, and the stored 700 is cut with it.
        QTest::newRow("rail maximum at most 640, widened 700 cut") << flags(false, true, true, true) << 2000.0 << 700.0
                                                                   << 240.0 << "L 640 [220,640] | C * [1000] | D 240 [200,600]";
        QTest::newRow("rail 100 raised to 220") << flags(false, true, true, true) << 1280.0 << 100.0 << 240.0
                                                << "L 220 [220,576] | C * [640] | D 240 [200,512]";
        QTest::newRow("tags page, right flag ignored") << flags(true, true, true, false) << 1280.0 << 210.0 << 240.0
                                                       << "L 210 [128,512] | C * [640]";
    }
    void buildsPaneSets()
    {
        QFETCH(PaneFlags, f);
        QFETCH(double, window);
        QFETCH(double, left);
        QFETCH(double, details);
        QFETCH(QString, areas);
        QCOMPARE(describe(buildPaneSet(f, window, left, details)), areas);
    }

    // One pane set built at 1280, then the window narrows and widens: the limits stay those of
    // the build; the last pane gives way first, minimums go from first to last, and the
    // flexible center takes what is left.
    void sharesTheRowAsTheWindowNarrowsAndWidens_data()
    {
        QTest::addColumn<double>("row");
        QTest::addColumn<QString>("widths");
        // Panes 210 | center ≥ 640 | 240, two 1 px dividers: 1092 is the exact fit.
        QTest::newRow("wide") << 1400.0 << "210 948 240";
        QTest::newRow("exact fit") << 1092.0 << "210 640 240";
        // 1050 px remain after the dividers; 210 and 640 leave 200, exactly the minimum of the
        // details pane.
        QTest::newRow("details gives way to its minimum") << 1052.0 << "210 640 200";
        // 998 less 640 and 200 leaves 158, still above the left pane's minimum of 128.
        QTest::newRow("then the left pane (the center is at its minimum)") << 1000.0 << "158 640 200";
        // The three minimums add up to 968, more than the 898 available. The first two are served
        // in full and the last pane gets the remaining 130.
        QTest::newRow("then the last pane below its minimum") << 900.0 << "128 640 130";
        QTest::newRow("minimums first to last") << 500.0 << "128 370 0";
        QTest::newRow("the center short of its minimum") << 400.0 << "128 270 0";
        // Even the first pane may end below its minimum: 100 less two dividers is 98, under 128.
        QTest::newRow("only the first fits") << 100.0 << "98 0 0";
        QTest::newRow("wide again restores all") << 1400.0 << "210 948 240";
    }
    void sharesTheRowAsTheWindowNarrowsAndWidens()
    {
        QFETCH(double, row);
        QFETCH(QString, widths);
        // The window width stays 1280 while the row varies, because the limits belong to the
        // build. layoutRow gets a fresh set for each row, so its result rests on that set and the
        // row's width alone.
        const auto areas = buildPaneSet(flags(false, true, true, false), 1280, 210, 240);
        QCOMPARE(describe(layoutRow(areas, row)), widths);
    }

    void stretchesTheLastPaneWhenNothingIsFlexible()
    {
        // One divider leaves 300 of the 301. With no flexible pane to take the slack, the last one
        // grows from 100 to 200, here also its maximum.
        const QList<PaneArea> areas = {{PaneSlot::primarySidebar, false, 100, 50, 200}, {PaneSlot::details, false, 100, 50, 200}};
        QCOMPARE(describe(layoutRow(areas, 301)), QStringLiteral("100 200"));
        QCOMPARE(describe(layoutRow({}, 300)), QString());
    }

    void dragsDividers_data()
    {
        // Divider 0 resizes the left pane (area 0), divider 1 the details pane (area 2); the
        // flexible center is not resized directly.
        QTest::addColumn<int>("divider");
        QTest::addColumn<double>("delta");
        QTest::addColumn<int>("area");
        QTest::addColumn<double>("size");
        QTest::newRow("left pane wider") << 0 << 50.0 << 0 << 260.0;
        QTest::newRow("left pane past its maximum") << 0 << 900.0 << 0 << 512.0;
        QTest::newRow("left pane below its minimum") << 0 << -200.0 << 0 << 128.0;
        // The details pane lies to the right of its divider, so the sign turns: 240 - (-60) = 300.
        QTest::newRow("details wider when dragged left") << 1 << -60.0 << 2 << 300.0;
        QTest::newRow("details narrower when dragged right") << 1 << 30.0 << 2 << 210.0;
        QTest::newRow("details not below 200") << 1 << 100.0 << 2 << 200.0;
        // Three panes have two dividers, 0 and 1. Index 2 yields no move, which the test writes as
        // area -1.
        QTest::newRow("no such divider") << 2 << 10.0 << -1 << 0.0;
    }
    void dragsDividers()
    {
        QFETCH(int, divider);
        QFETCH(double, delta);
        QFETCH(int, area);
        QFETCH(double, size);
        const auto areas = buildPaneSet(flags(false, true, true, false), 1280, 210, 240);
        const auto move = dragDivider(areas, layoutRow(areas, 1232), divider, delta);
        QCOMPARE(move ? move->area : -1, area);
        if (move)
            QCOMPARE(move->size, size);
    }

    void togglesTheRailWidth_data()
    {
        QTest::addColumn<double>("current");
        QTest::addColumn<double>("remembered"); // < 0: none
        QTest::addColumn<double>("window");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("compact");
        // Widened means 38% of the window: 532 at 1400. The rows for 900 and 3000 show that share
        // held between 480 and 580.
        QTest::newRow("300 widens, remembers 300") << 300.0 << -1.0 << 1400.0 << 532.0 << 300.0;
        QTest::newRow("widened narrows to the remembered") << 532.0 << 300.0 << 1400.0 << 300.0 << 300.0;
        // What counts as widened is judged by the width itself, not by an earlier toggle: 450
        // narrows, while the 400 in the last row still widens.
        QTest::newRow("dragged to 450 counts as widened") << 450.0 << 260.0 << 1400.0 << 260.0 << 260.0;
        QTest::newRow("widened without memory: 320") << 500.0 << -1.0 << 1400.0 << 320.0 << 320.0;
        QTest::newRow("narrow window widens to 480") << 300.0 << -1.0 << 900.0 << 480.0 << 300.0;
        QTest::newRow("wide window widens to 580") << 300.0 << -1.0 << 3000.0 << 580.0 << 300.0;
        // The remembered width is capped, so a later narrowing returns to 360 and not to 400.
        QTest::newRow("a narrow 400 is remembered as 360") << 400.0 << -1.0 << 1400.0 << 532.0 << 360.0;
    }
    void togglesTheRailWidth()
    {
        QFETCH(double, current);
        QFETCH(double, remembered);
        QFETCH(double, window);
        QFETCH(double, width);
        QFETCH(double, compact);
        // The column is a plain double, so a negative number stands in for "nothing remembered"
        // and is turned into an empty optional here.
        const auto toggled = toggleContextRailWidth(current, remembered < 0 ? std::nullopt : std::optional<double>(remembered), window);
        QCOMPARE(toggled.width, width);
        QCOMPARE(toggled.compact, compact);
    }

    // A divider drag reports a width on every frame: one write, 500 ms after the last move.
    void aDividerDragWritesOnce()
    {
        DebouncedWidthSave save;
        save.seed(210);
        QList<double> written;
        qint64 now = 0;
        // Thirty moves from 211 to 298, one every 16 ms, with a poll after each as a running page
        // would do.
        for (double w = 211; w <= 300; w += 3, now += 16) {
            save.offer(w, now);
            if (auto due = save.takeDue(now))
                written << *due;
        }
        // The loop has added 16 ms after its last pass: now is 480, the last move was at 464.
        const qint64 lastMove = now - 16;
        // This check shows that a move restarts the delay. Counted from the first move, the write
        // would be due at 500, well before 963.
        QVERIFY(!save.takeDue(lastMove + 499));
        QCOMPARE(save.takeDue(lastMove + 500), std::optional<double>(298));
        QVERIFY(written.isEmpty());
        // Taking the width clears it, so later polls find nothing to write.
        QVERIFY(!save.takeDue(lastMove + 5000));
    }

    void savesOnlyChangesOfATenthOrMore_data()
    {
        QTest::addColumn<QList<double>>("widths"); // each offered 10 ms after the previous
        QTest::addColumn<QString>("written");      // "-" for nothing
        QTest::newRow("first start: the starting width") << QList<double>{210, 210, 210} << "-";
        QTest::newRow("a twentieth is no change") << QList<double>{210.05, 209.95} << "-";
        QTest::newRow("a quarter is one") << QList<double>{210.25} << "210.25";
        // Returning to the saved width does not cancel the pending save: once 250 was offered, 210
        // counts as a move of its own and is written.
        QTest::newRow("back to the start after a move") << QList<double>{250, 210} << "210";
    }
    void savesOnlyChangesOfATenthOrMore()
    {
        QFETCH(QList<double>, widths);
        QFETCH(QString, written);
        DebouncedWidthSave save;
        save.seed(210);
        qint64 now = 0;
        // The clock advances before each offer, so after the loop now is the time of the last one
        // and the check below falls exactly one delay later.
        for (double w : widths)
            save.offer(w, now += 10);
        const auto due = save.takeDue(now + kWidthSaveDelayMs);
        QCOMPARE(due ? number(*due) : QStringLiteral("-"), written);
    }

    // A stored width cut to the pane's limits is taken as saved: the pane's size offered after
    // the layout writes nothing back.
    void aClampedWidthIsNotWrittenBack()
    {
        const auto areas = buildPaneSet(flags(false, true, true, false), 1280, 700, 240);
        DebouncedWidthSave save;
        save.seed(700);
        // Moves the saved value from 700 to 600. Without this call the 600 offered below would
        // look like a change of 100 and overwrite the stored width.
        save.acceptAsSaved(areas.first().size);
        // The row has room to spare, 1598 - 600 - 240 = 758 for a center that needs 640, so the
        // left pane keeps its full 600.
        QCOMPARE(layoutRow(areas, 1600).first(), 600.0);
        QVERIFY(!save.offer(areas.first().size, 0));
        QVERIFY(!save.takeDue(10'000));
    }

    // Late settings: the panes take the stored width, which is then written once more (the
    // same value) since the laid-out width moved from the starting one.
    void lateSettingsAreWrittenBackOnce()
    {
        DebouncedWidthSave save;
        save.seed(210);
        QVERIFY(!save.offer(210, 0));
        QVERIFY(save.offer(300, 100));
        // Offering the same width again is no change and does not restart the delay: the write is
        // due at 600, counted from the offer at 100, not at 616.
        QVERIFY(!save.offer(300, 116));
        QCOMPARE(save.takeDue(600), std::optional<double>(300));
        QVERIFY(!save.takeDue(2000));
    }

    void countsFinishedImports_data()
    {
        QTest::addColumn<QList<int>>("updates"); // completed jobs in each queue update
        QTest::addColumn<int>("refreshes");
        QTest::newRow("nothing finished") << QList<int>{0, 0} << 0;
        // A refresh answers an update, not a job, so two jobs finishing together cause one.
        QTest::newRow("two in one update") << QList<int>{2} << 1;
        QTest::newRow("one, then unchanged") << QList<int>{1, 1, 1} << 1;
        QTest::newRow("one, then another") << QList<int>{1, 2} << 2;
        // A falling count triggers nothing but lowers the mark: after 3 and 0, the 1 counts as
        // new. Compared with the highest count so far it would be missed.
        QTest::newRow("queue cleared then one again") << QList<int>{3, 0, 1} << 2;
    }
    void countsFinishedImports()
    {
        QFETCH(QList<int>, updates);
        QFETCH(int, refreshes);
        CompletedImportsWatch watch;
        int seen = 0;
        for (int completed : updates)
            seen += watch.update(completed) ? 1 : 0;
        QCOMPARE(seen, refreshes);
    }
};

QTEST_APPLESS_MAIN(HomeLayoutTest)
#include "home_layout_test.moc"
