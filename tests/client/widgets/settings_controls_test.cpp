// The settings window's controls: the search rule of setting rows, the drop index of the
// reorderable list, and the rows, choices and drags themselves in a real offscreen window.
#include "offscreen_stage.h"
#include "widgets/settings_controls.h"

#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>

// Tests the settings controls on two levels. The search rule and the drop index are plain
// functions, called directly with tables of inputs. The other tests place a QML snippet in one
// shared offscreen window, drive it with synthetic mouse events and read the outcome back through
// properties, which the snippets' own handlers fill with each answer or move they receive. The
// window is opened once before the first test and the stage is cleared after each one, so a test
// must place what it needs itself.
Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_RoutingPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)

namespace {

// The owner's side of a reorder: remove at the old index, insert at the new one (less one when
// the row moved down).
QStringList applyReorder(QStringList rows, int from, int to)
{
    // Taking the row out shifts the later ones up by one, so a target counted in the full list is
    // one too high for a move down. With a b c, from 0 to 3: b c remains and a goes in at 2,
    // giving b c a. Targets `from` and `from + 1` both leave the order as it was.
    const QString moved = rows.takeAt(from);
    rows.insert(to > from ? to - 1 : to, moved);
    return rows;
}

// The handler only records each move and leaves `items` alone, so recorded indices refer to the
// order written here. The array is reassigned through concat because pushing into it in place
// would not signal a change.
const QByteArray threeRows = R"(
    QuontaReorderableList {
        x: 40; y: 40; width: 400
        property var moves: []
        items: [
            { id: "tags", label: "Tags", icon: "sell" },
            { id: "folders", label: "Folders", icon: "folder" },
            { id: "links", label: "Links", icon: "link" }
        ]
        onReorder: (oldIndex, newIndex) => moves = moves.concat([[oldIndex, newIndex]])
    })";

// AVAILABLE is no QML name: each test replaces it with a number in the text before the snippet is
// loaded. The handler plays the owner, recording the answer and writing it back to `value`, which
// is what moves the selection.
const QByteArray closePolicy = R"(
    QuontaChoiceList {
        x: 40; y: 40
        availableWidth: AVAILABLE
        property var answers: []
        value: "background"
        items: [
            QuontaChoiceItem { value: "background"; label: "Keep running in the background"; icon: "visibility_off" },
            QuontaChoiceItem { value: "quit"; label: "Quit the application"; icon: "power_settings_new" },
            QuontaChoiceItem { value: "ask"; label: "Ask every time"; icon: "help_outline" }
        ]
        onChanged: (v) => { answers = answers.concat([v]); value = v }
    })";

} // namespace

// Qt Test runs the private slots as tests, pairing each `_data` slot with the test of the same
// name. The helpers stay outside that section so that they are not run as tests themselves.
class SettingsControlsTest : public QObject {
    Q_OBJECT
    OffscreenStage m_stage;

    // Presses the centre of `from`, moves the pointer vertically in eight steps and releases it
    // `dy` pixels away; a negative `dy` drags upward.
    void drag(QQuickItem *from, int dy)
    {
        QPoint at = centreOf(from);
        QTest::mousePress(m_stage.window(), Qt::LeftButton, {}, at);
        const int steps = 8;
        // Multiplying before dividing keeps the rounding small and lands the last step exactly on
        // `dy`: for 170 the offsets run 21, 42, 63 and so on up to 170.
        for (int i = 1; i <= steps; ++i)
            QTest::mouseMove(m_stage.window(), at + QPoint(0, dy * i / steps));
        QTest::mouseRelease(m_stage.window(), Qt::LeftButton, {}, at + QPoint(0, dy));
    }

    // Turns the snippet's array of pairs into plain integers that QCOMPARE can compare. An absent
    // property gives an empty list, and a missing number in a pair reads as 0.
    QList<QList<int>> movesOf(QQuickItem *list)
    {
        QList<QList<int>> moves;
        for (const QVariant &move : list->property("moves").toList()) {
            const QVariantList pair = move.toList();
            moves.append({pair.value(0).toInt(), pair.value(1).toInt()});
        }
        return moves;
    }

private slots:
    // If this fails, Qt Test runs none of the tests, so they can rely on an open window.
    void initTestCase() { QVERIFY(m_stage.open()); }
    // Runs after every data row as well, and after a failed test too.
    void cleanup() { m_stage.clear(); }

    void rowMatch_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("shown");
        // Title "Thumbnail Quality", description "Sharper previews use more memory".
        QTest::newRow("empty query shows every row") << "" << true;
        QTest::newRow("title, lower-cased") << "thumbnail" << true;
        QTest::newRow("description only") << "memory" << true;
        // The match is on any part of the text, not on the start of a word.
        QTest::newRow("inside a word") << "arper" << true;
        // Lower-casing only the title and description would miss this one; the query's case has to
        // be ignored too.
        QTest::newRow("query typed with capitals") << "Quality" << true;
        QTest::newRow("neither") << "backup" << false;
        // Title and description are searched separately. Joined with a space they would contain
        // this query and the row would wrongly show.
        QTest::newRow("across title and description") << "quality sharper" << false;
    }

    void rowMatch()
    {
        QFETCH(QString, query);
        QFETCH(bool, shown);
        QCOMPARE(settingRowMatches(query, QStringLiteral("Thumbnail Quality"), QStringLiteral("Sharper previews use more memory")),
                 shown);
    }

    void reorderIndex_data()
    {
        // `expected` is an insertion slot in the list before the row is taken out, so it runs from
        // 0 to 3 for three rows; `order` is the list once the owner has applied it.
        QTest::addColumn<int>("from");
        QTest::addColumn<qreal>("droppedCentre");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("order");
        // Three rows 64 px tall: centres 32, 96, 160.
        QTest::newRow("first below the last") << 0 << 200.0 << 3 << "b c a";
        QTest::newRow("last to the top") << 2 << 10.0 << 0 << "c a b";
        // 100 is past the second centre (96) but not the third (160), so the slot is 2, and taking
        // out the first row turns that into position 1.
        QTest::newRow("first below the second") << 0 << 100.0 << 2 << "b a c";
        QTest::newRow("middle to the end") << 1 << 170.0 << 3 << "a c b";
        QTest::newRow("middle up one") << 1 << 20.0 << 0 << "b a c";
        // 120 is past the row's own centre of 96, which must not count: between its neighbours at
        // 32 and 160 the row keeps index 1.
        QTest::newRow("nudged, not past a neighbour") << 1 << 120.0 << 1 << "a b c";
        // A row that stays in place reports its own index, here 2, and not the slot after it.
        QTest::newRow("last dragged further down") << 2 << 400.0 << 2 << "a b c";
        QTest::newRow("first dragged further up") << 0 << -50.0 << 0 << "a b c";
    }

    void reorderIndex()
    {
        QFETCH(int, from);
        QFETCH(qreal, droppedCentre);
        QFETCH(int, expected);
        QFETCH(QString, order);
        const int to = reorderTargetIndex({32, 96, 160}, from, droppedCentre);
        QCOMPARE(to, expected);
        // The order alone cannot tell slot `from` from slot `from + 1`, as both change nothing, so
        // the index is compared as well.
        QCOMPARE(applyReorder({"a", "b", "c"}, from, to).join(' '), order);
    }

    void settingRowTakesNoSpaceWhenSearchMissesIt()
    {
        QQuickItem *column = m_stage.place(R"(
            Column {
                width: 500
                property string query
                QuontaSettingRow {
                    objectName: "quality"; width: parent.width
                    leftPadding: 16; rightPadding: 16; topPadding: 12; bottomPadding: 12
                    title: "Thumbnail Quality"; description: "Sharper previews use more memory"
                    searchQuery: parent.query
                    trailing: Rectangle { width: 80; height: 30 }
                }
                QuontaSettingRow {
                    objectName: "backup"; width: parent.width
                    title: "Automatic backups"; description: "Every hour"
                    searchQuery: parent.query
                }
            })");
        QVERIFY(column);
        auto *quality = childNamed(column, QStringLiteral("quality"));
        QVERIFY(quality);
        // The trailing box is 30 px tall and the paddings add 12 above and below, so 54 px is the
        // least the row can take.
        QVERIFY(quality->height() >= 12 + 30 + 12);
        const qreal both = column->implicitHeight();

        // Only the first row's description contains this word, so the column must shrink to that
        // row alone.
        column->setProperty("query", QStringLiteral("memory"));
        QTRY_COMPARE(column->implicitHeight(), quality->height());
        column->setProperty("query", QStringLiteral("hour"));
        QTRY_COMPARE(quality->implicitHeight(), 0.0); // the padding goes too
        QVERIFY(!quality->isVisible());
        column->setProperty("query", QString());
        QTRY_COMPARE(column->implicitHeight(), both);
    }

    void choiceListCallsAgainForTheSelectedRow()
    {
        // `replace` edits the array it is called on, so it works on a copy of the shared constant.
        QQuickItem *list = m_stage.place(QByteArray(closePolicy).replace("AVAILABLE", "600"));
        QVERIFY(list);
        auto *first = childNamed(list, QStringLiteral("choiceRow_0"));
        auto *second = childNamed(list, QStringLiteral("choiceRow_1"));
        auto *third = childNamed(list, QStringLiteral("choiceRow_2"));
        QVERIFY(first && second && third);
        QCOMPARE(first->property("selected").toBool(), true);
        QCOMPARE(childNamed(first, QStringLiteral("choiceIndicator"))->property("name").toString(), QStringLiteral("check_circle"));
        QCOMPARE(childNamed(second, QStringLiteral("choiceIndicator"))->property("name").toString(),
                 QStringLiteral("radio_button_unchecked"));

        // This row is already selected, yet the click must still be reported.
        QTest::mouseClick(m_stage.window(), Qt::LeftButton, {}, centreOf(first));
        QTRY_COMPARE(list->property("answers").toStringList(), QStringList{"background"});
        QTest::mouseClick(m_stage.window(), Qt::LeftButton, {}, centreOf(second));
        QTRY_COMPARE(list->property("answers").toStringList(), (QStringList{"background", "quit"}));
        QTRY_VERIFY(second->property("selected").toBool() && !first->property("selected").toBool());

        // Rows are accessible buttons that carry their label and selected flag.
        QAccessible::setActive(true);
        auto *face = QAccessible::queryAccessibleInterface(second);
        QVERIFY(face);
        QCOMPARE(face->role(), QAccessible::Button);
        QCOMPARE(face->text(QAccessible::Name), QStringLiteral("Quit the application"));
        // The second row became the selected one through the click above.
        QVERIFY(face->state().checked);

        // Stretched to the 440 px limit, 8 px between rows, none after the last.
        QCOMPARE(first->width(), 440.0);
        // The 600 px on offer exceed the limit, which is why the rows stop at 440.
        QCOMPARE(second->y() - (first->y() + first->height()), 8.0);
        QCOMPARE(list->implicitHeight(), third->y() + third->height());
        m_stage.shoot(QStringLiteral("choice-list"));
    }

    void choiceListWidth_data()
    {
        // The expected width is the smaller of the space on offer and 440: 300 stays 300, while
        // 900 is cut to 440.
        QTest::addColumn<QByteArray>("available");
        QTest::addColumn<qreal>("width");
        QTest::newRow("narrow page") << QByteArray("300") << 300.0;
        QTest::newRow("wide page") << QByteArray("900") << 440.0;
    }

    void choiceListWidth()
    {
        QFETCH(QByteArray, available);
        QFETCH(qreal, width);
        QQuickItem *list = m_stage.place(QByteArray(closePolicy).replace("AVAILABLE", available));
        QVERIFY(list);
        QCOMPARE(childNamed(list, QStringLiteral("choiceRow_2"))->width(), width);
        // The segmented choice gets the same space and must keep within the same limit; it may be
        // narrower, so only the upper bound is checked.
        QQuickItem *choice = m_stage.place("QuontaSegmentedChoice { availableWidth: " + available + R"(
            segments: [{ value: 1, label: "Copy into the library" }, { value: 2, label: "Link in place" },
                       { value: 3, label: "Ask each time" }]
            selected: [1]
        })");
        QVERIFY(choice);
        QVERIFY(choice->width() <= width);
        QCOMPARE(choice->x(), 0.0);
    }

    void choiceListSingleItemHasNoGap()
    {
        QQuickItem *list = m_stage.place(R"(
            QuontaChoiceList {
                items: [QuontaChoiceItem { value: 1; label: "Only"; icon: "check" }]
                value: 1
            })");
        QVERIFY(list);
        QCOMPARE(list->implicitHeight(), childNamed(list, QStringLiteral("choiceRow_0"))->height());
    }

    void segmentedChoiceKeepsOneSelected()
    {
        QQuickItem *choice = m_stage.place(R"(
            QuontaSegmentedChoice {
                x: 40; y: 40
                property var answers: []
                segments: [{ value: "fast", label: "Fast" }, { value: "deep", label: "Deep", icon: "search" }]
                selected: ["fast"]
                onSelectionChanged: (s) => { answers = answers.concat([s]); selected = s }
            })");
        QVERIFY(choice);
        auto *fast = childNamed(choice, QStringLiteral("segment_0"));
        auto *deep = childNamed(choice, QStringLiteral("segment_1"));
        QVERIFY(fast && deep);
        QCOMPARE(fast->width(), deep->width()); // as wide as the widest
        QTest::mouseClick(m_stage.window(), Qt::LeftButton, {}, centreOf(deep));
        QTRY_VERIFY(deep->property("selected").toBool());
        QVERIFY(!fast->property("selected").toBool());
        // Tapping the selected segment keeps it selected.
        QTest::mouseClick(m_stage.window(), Qt::LeftButton, {}, centreOf(deep));
        // Waits on the number of answers because `selected` was already true before this tap and
        // would pass at once. Two answers with the last still "deep" show that the tap was
        // reported and did not empty the selection.
        QTRY_COMPARE(choice->property("answers").toList().size(), 2);
        QCOMPARE(choice->property("answers").toList().last().toStringList(), QStringList{"deep"});
        QVERIFY(deep->property("selected").toBool());
        m_stage.shoot(QStringLiteral("segmented-choice"));
    }

    void reorderByTheHandle_data()
    {
        // `move` holds the old index and the slot counted before removal, as in the index test:
        // the first row dropped below the last gives 0 and 3.
        QTest::addColumn<QString>("row");
        QTest::addColumn<int>("dy");
        QTest::addColumn<QList<int>>("move");
        QTest::newRow("first below the last") << "tags" << 170 << QList<int>{0, 3};
        QTest::newRow("last to the top") << "links" << -150 << QList<int>{2, 0};
    }

    void reorderByTheHandle()
    {
        QFETCH(QString, row);
        QFETCH(int, dy);
        QFETCH(QList<int>, move);
        QQuickItem *list = m_stage.place(threeRows);
        QVERIFY(list);
        // Rows are named after the `id` of their item, not after their position.
        auto *moved = childNamed(list, QStringLiteral("reorderRow_") + row);
        QVERIFY(moved);
        drag(childNamed(moved, QStringLiteral("dragHandle")), dy);
        // The whole record is compared, so one drag must give exactly one move.
        QTRY_COMPARE(movesOf(list), QList<QList<int>>{move});
    }

    void onlyTheHandleDrags()
    {
        QQuickItem *list = m_stage.place(threeRows);
        QVERIFY(list);
        auto *first = childNamed(list, QStringLiteral("reorderRow_tags"));
        QVERIFY(first);
        // A point 100 px into the row, away from the handle, converted because mouse events take
        // window coordinates.
        const QPoint onLabel = first->mapToScene(QPointF(100, first->height() / 2)).toPoint();
        QTest::mousePress(m_stage.window(), Qt::LeftButton, {}, onLabel);
        for (int i = 1; i <= 8; ++i)
            QTest::mouseMove(m_stage.window(), onLabel + QPoint(0, 20 * i));
        // Checked while the button is still down, since -1 after the release would not show that
        // no drag had begun.
        QCOMPARE(list->property("dragIndex").toInt(), -1);
        QTest::mouseRelease(m_stage.window(), Qt::LeftButton, {}, onLabel + QPoint(0, 160));
        // A drag on the handle afterwards still works, so the label's press left nothing behind.
        drag(childNamed(first, QStringLiteral("dragHandle")), 170);
        QTRY_COMPARE(movesOf(list), (QList<QList<int>>{{0, 3}}));
    }

    void reorderableListPicture()
    {
        QQuickItem *list = m_stage.place(threeRows);
        QVERIFY(list);
        auto *handle = childNamed(childNamed(list, QStringLiteral("reorderRow_tags")), QStringLiteral("dragHandle"));
        const QPoint at = centreOf(handle);
        QTest::mousePress(m_stage.window(), Qt::LeftButton, {}, at);
        for (int i = 1; i <= 6; ++i)
            QTest::mouseMove(m_stage.window(), at + QPoint(0, 15 * i));
        // Makes sure the first row is really being dragged before the picture is taken.
        QTRY_COMPARE(list->property("dragIndex").toInt(), 0);
        m_stage.shoot(QStringLiteral("reorderable-list-dragging"));
        // Releases where the last of the six 15 px moves ended, 90 px down, so the drop adds no
        // travel of its own.
        QTest::mouseRelease(m_stage.window(), Qt::LeftButton, {}, at + QPoint(0, 90));
        QTRY_COMPARE(movesOf(list), (QList<QList<int>>{{0, 2}}));
        m_stage.shoot(QStringLiteral("reorderable-list"));
    }
};

// Supplies `main`. The moc output is included after the class because a Q_OBJECT class defined in
// a source file needs its generated code in that same file.
QTEST_MAIN(SettingsControlsTest)
#include "settings_controls_test.moc"
