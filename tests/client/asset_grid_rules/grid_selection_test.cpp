// The grid's selection: the click sequences (plain, toggle, range, additive range), removals and
// the anchor, folder cards, equality, what is announced, a QML click, and the library switch
// that must leave nothing of the previous library selected.
#include "core/grid/grid_scope.h"
#include "core/grid/grid_selection.h"
#include "core/providers/app_scope.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

namespace {

// Positions 0..11 of a grid as ids "p0".."p11".
QStringList grid()
{
    QStringList ids;
    for (int i = 0; i < 12; ++i)
        ids.append(QStringLiteral("p%1").arg(i));
    return ids;
}

// Gives the id that grid() holds at position i, for i from 0 to 11; the number is not checked.
QString p(int i)
{
    return QStringLiteral("p%1").arg(i);
}

// Both ends are included, and from must not exceed to, or the list is empty. A backward Shift
// range is therefore written low to high: from 7 back to 3 is range(3, 7).
QStringList range(int from, int to)
{
    QStringList out;
    for (int i = from; i <= to; ++i)
        out.append(p(i));
    return out;
}

constexpr Qt::KeyboardModifiers kPlain = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kMeta = Qt::MetaModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
const Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;

} // namespace

// The click rules are reached in three ways: as GridSelection::click, which takes a state and
// returns the next one, through the notifier, which holds the state and signals changes, and from
// QML through the scope's selection object.
class GridSelectionTest : public QObject {
    Q_OBJECT

private slots:
    void clickSequences()
    {
        // ids and anchor are what is expected after the step. The ids are compared in order, and
        // the anchor is given as a grid position.
        struct Step { int position; Qt::KeyboardModifiers modifiers; QStringList ids; int anchor; };
        struct Case { const char *name; QList<Step> steps; };
        // In the Control-Shift row the selection is p9, p0 with the anchor on p0. The range to p2
        // covers p0, p1 and p2; p0 is already there, so only p1 and p2 are appended. Plain Shift
        // replaces instead: going on to p10 drops p3 to p6.
        const Case cases[] = {
            {"a plain click selects one card and moves the anchor",
             {{2, kPlain, {p(2)}, 2}, {5, kPlain, {p(5)}, 5}}},
            {"Control toggles; on the only card it leaves nothing but the anchor, and Shift ranges from it",
             {{4, kPlain, {p(4)}, 4}, {4, kCtrl, {}, 4}, {6, kShift, range(4, 6), 4}}},
            {"Meta toggles like Control and appends",
             {{1, kPlain, {p(1)}, 1}, {3, kMeta, {p(1), p(3)}, 3}, {1, kMeta, {p(3)}, 1}}},
            {"Shift from 7 back to 3 keeps the anchor at 7, then 7 to 10",
             {{7, kPlain, {p(7)}, 7}, {3, kShift, range(3, 7), 7}, {10, kShift, range(7, 10), 7}}},
            {"Control-Shift keeps the earlier ids first and appends the new ones",
             {{9, kPlain, {p(9)}, 9}, {0, kCtrl, {p(9), p(0)}, 0}, {2, kCtrlShift, {p(9), p(0), p(1), p(2)}, 0}}},
            {"Shift without an anchor is a plain click", {{5, kShift, {p(5)}, 5}}},
            {"Control-Shift without an anchor toggles", {{5, kCtrlShift, {p(5)}, 5}}},
        };
        for (const Case &c : cases) {
            // A new notifier for each case, so no anchor is left from the one before; the last two
            // cases depend on having none.
            GridSelectionNotifier selection;
            for (const Step &s : c.steps) {
                selection.click(p(s.position), grid(), s.modifiers);
                QVERIFY2(selection.state().selectedIds() == s.ids, c.name);
                QVERIFY2(selection.state().lastSelectedId() == std::optional<QString>(p(s.anchor)), c.name);
            }
        }

        // A card outside the shown list: Shift acts as a plain click.
        GridSelectionNotifier selection;
        selection.click(p(1), grid(), kPlain);
        // This id has no position in the list, so no range can be drawn from the anchor p1.
        selection.click(QStringLiteral("elsewhere"), grid(), kShift);
        QCOMPARE(selection.state().selectedIds(), QStringList{QStringLiteral("elsewhere")});
    }

    void foldersAndRemovals()
    {
        GridSelectionNotifier selection;
        // The repeated p1 is dropped and its first position kept.
        selection.selectAll({p(1), p(2), p(1), p(3)});
        QCOMPARE(selection.state().selectedIds(), (QStringList{p(1), p(2), p(3)}));

        // Choosing a folder card clears both the assets and the anchor, so a later Shift click has
        // nothing to range from.
        selection.selectFolder(QStringLiteral("f1"));
        QVERIFY(selection.state().selectedIds().isEmpty());
        QVERIFY(!selection.state().lastSelectedId());
        QVERIFY2(!selection.isEmpty(), "a selected folder is a selection");
        selection.click(p(4), grid(), kCtrl);
        QCOMPARE(selection.state().selectedIds(), QStringList{p(4)});
        QVERIFY2(!selection.state().selectedFolderId(), "adding an asset clears the folder");

        selection.selectFolder(QStringLiteral("f1"));
        selection.selectMultiple(QStringList{p(5)});
        QVERIFY(!selection.state().selectedFolderId());

        // Taking an already selected asset out keeps a selected folder.
        const GridSelectionState withFolder({p(5)}, p(5), QStringLiteral("f2"));
        // The starting state is built directly because the notifier calls above do not lead to it:
        // choosing a folder empties the assets, and adding an asset clears the folder.
        const GridSelectionState toggled = GridSelection::click(withFolder, p(5), grid(), kCtrl);
        QCOMPARE(toggled.selectedFolderId(), std::optional<QString>(QStringLiteral("f2")));
        QVERIFY(toggled.selectedIds().isEmpty());

        GridSelectionNotifier removal;
        removal.click(p(1), grid(), kPlain);
        removal.click(p(2), grid(), kCtrl);
        removal.click(p(3), grid(), kCtrl);
        // Attached after the clicks, so it counts only what the removals announce.
        QSignalSpy announced(&removal, &GridSelectionNotifier::stateChanged);
        // Removing an id that is not selected changes nothing, so listeners must not be woken.
        removal.deselectIds({QStringLiteral("not selected")});
        QCOMPARE(announced.count(), 0);
        // p3 was the anchor. It passes to the last id still selected, p2, and does not stay on a
        // card that is gone.
        removal.deselectIds({p(3)});
        QCOMPARE(announced.count(), 1);
        QCOMPARE(removal.state().selectedIds(), (QStringList{p(1), p(2)}));
        QCOMPARE(removal.state().lastSelectedId(), std::optional<QString>(p(2)));
        removal.click(p(1), grid(), kPlain);
        removal.click(p(2), grid(), kCtrl); // anchor p2
        // Here the removed id is not the anchor, so the anchor stays on p2.
        removal.deselectIds({p(1)});
        QCOMPARE(removal.state().lastSelectedId(), std::optional<QString>(p(2)));
        // Removing the last id clears the anchor as well. That differs from a Control click on the
        // only selected card, which empties the selection but keeps the anchor.
        removal.deselectIds({p(2)});
        QVERIFY(!removal.state().lastSelectedId());
        QVERIFY(removal.isEmpty());
    }

    void equalityIgnoresOrder()
    {
        const GridSelectionState a({p(1), p(2)}, p(1));
        const GridSelectionState b({p(2), p(1)}, p(1));
        QVERIFY(a == b);
        // Equal states have to hash alike, or a QSet or QHash would treat them as different keys;
        // the hash must not depend on order either.
        QCOMPARE(qHash(a), qHash(b));
        // isSameAs is the stricter comparison: it also looks at the order of the ids.
        QVERIFY(!a.isSameAs(b));
        // This and the next two lines change one part at a time: the anchor, the folder and the
        // set of ids each make states unequal.
        QVERIFY(!(a == GridSelectionState({p(1), p(2)}, p(2))));
        QVERIFY(!(a == GridSelectionState({p(1), p(2)}, p(1), QStringLiteral("f"))));
        QVERIFY(!(a == GridSelectionState({p(1), p(3)}, p(1))));

        // A new order of the same ids is still announced: select-all hands the engine's order.
        GridSelectionNotifier selection;
        selection.selectAll({p(1), p(2)});
        QSignalSpy announced(&selection, &GridSelectionNotifier::stateChanged);
        QSignalSpy ids(&selection, &GridSelectionNotifier::selectedIdsChanged);
        QSignalSpy count(&selection, &GridSelectionNotifier::countChanged);
        QSignalSpy empty(&selection, &GridSelectionNotifier::isEmptyChanged);
        // The same two ids in another order are equal by == but still have to be announced;
        // repeating the identical call afterwards must stay silent.
        selection.selectAll({p(2), p(1)});
        QCOMPARE(announced.count(), 1);
        selection.selectAll({p(2), p(1)});
        QCOMPARE(announced.count(), 1);
        // Each property tells only its own change: the order changed, not the count.
        QCOMPARE(ids.count(), 1);
        QCOMPARE(count.count(), 0);
        QCOMPARE(empty.count(), 0);
        // Going from two ids to none changes the count and the empty flag, so each of them signals
        // once.
        selection.deselectAll();
        QCOMPARE(count.count(), 1);
        QCOMPARE(empty.count(), 1);
    }

    void qmlCardClickReachesTheMapping()
    {
        // Declared before the engine and the item so that it is destroyed after them; the item
        // holds a pointer to the selection that the scope provides.
        AppScope scope;
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            QtObject {
                required property var selection
                function clickAll() {
                    selection.click("p1", ["p0", "p1", "p2", "p3"], Qt.NoModifier)
                    selection.click("p3", ["p0", "p1", "p2", "p3"], Qt.ShiftModifier)
                }
            })",
                          QUrl());
        // The property is declared required, so the selection has to be supplied at creation;
        // setting it afterwards would be too late.
        std::unique_ptr<QObject> item(component.createWithInitialProperties(
            {{QStringLiteral("selection"), QVariant::fromValue(scope.gridSelection())}}));
        QVERIFY2(item, qPrintable(component.errorString()));
        QVERIFY(QMetaObject::invokeMethod(item.get(), "clickAll"));
        // The first click sets the anchor at p1 and the Shift click ranges to p3. This shows that
        // the script array and the Qt modifier values arrive in C++ as a string list and keyboard
        // modifiers.
        QCOMPARE(scope.gridSelection()->selectedIds(), (QStringList{p(1), p(2), p(3)}));
        QVERIFY(scope.gridSelection()->isSelected(p(2)));
    }

    // The provider is fetched once and used across both resets: a library switch empties the
    // selection object and does not replace it.
    void libraryChangeDeselectsAll()
    {
        AppScope scope;
        auto *selection = GridScope::of(scope).gridSelectionProvider();
        selection->selectAll({p(1), p(2)});
        // Takes p2 out again, leaving p1 selected and the anchor on p2, so the reset has both an
        // id and a separate anchor to clear. An anchor left behind would name a card of the
        // previous library.
        selection->click(p(2), grid(), kCtrl);
        scope.resetForLibrarySwitch();
        QVERIFY(selection->isEmpty());
        QVERIFY(!selection->state().lastSelectedId());
        // A folder alone counts as a selection, so the second switch has to clear that as well.
        selection->selectFolder(QStringLiteral("f"));
        scope.resetForLibrarySwitch();
        QVERIFY(selection->isEmpty());
    }
};

// Creates a full application object, unlike the guiless variant; the QML test here imports
// QtQuick.
QTEST_MAIN(GridSelectionTest)
#include "grid_selection_test.moc"
