// The palette's list: the selection wraps, typing starts over, a row that cannot run and an
// empty list do nothing, a command that ran closes the palette and one that failed leaves it
// open with a toast, and the selection stays inside a list that shrinks under it.
#include "core/utils/app_exception.h"
#include "core/utils/qml_facade.h"
#include "features/command_palette/command_palette_state.h"
#include "localization/localization.h"
#include "widgets/quonta_snack_bar.h"
#include "widgets/toast_messages.h"

#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

namespace {

// Drives the palette's list model on its own, with no palette drawn. command() builds descriptors,
// a callable hands them to CommandPaletteState, and the tests move, type, hover and run, then read
// back the index, the count, the empty text and the emitted signals. A failing command reports
// through a toast, so that test also sets up an engine, a snack bar and a localization before the
// state is used. The state does not watch its source list: a list that changes has to be followed
// by refresh().
QuontaCommandDescriptor command(const QString &title, bool runs = true, QCoro::Task<void> (*action)() = nullptr)
{
    QuontaCommandDescriptor d;
    // The id comes from the lower-cased title, so "Go" becomes test.go, the name that the expected
    // warning in runningCloses spells out.
    d.id = {QStringLiteral("test.") + title.toLower()};
    d.title = title;
    d.category = QStringLiteral("Tests");
    // A row that cannot run simply gets no action; enabled is left at its default, so the missing
    // action alone is what blocks it.
    if (runs)
        d.action = action ? QuontaCommandDescriptor::Action(action) : QuontaCommandDescriptor::Action([]() -> QCoro::Task<void> { co_return; });
    else
        d.disabledReason = QStringLiteral("Select a compatible media asset first.");
    return d;
}

QCoro::Task<void> failing()
{
    // The co_return below makes this a coroutine, so the exception is kept in the task and comes
    // out when it is awaited, not at the call.
    throw AppException(QStringLiteral("the disk is gone"));
    co_return;
}

} // namespace

class CommandPaletteTest : public QObject {
    Q_OBJECT

private slots:
    void selectionWraps_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<int>>("moves");
        QTest::addColumn<int>("selected");
        // Starting at 0, three steps down go 1, 2 and back to 0.
        QTest::newRow("down from the last wraps to the first") << 3 << QList<int>{1, 1, 1} << 0;
        QTest::newRow("up from the first wraps to the last") << 3 << QList<int>{-1} << 2;
        QTest::newRow("one row stays down") << 1 << QList<int>{1} << 0;
        QTest::newRow("one row stays up") << 1 << QList<int>{-1} << 0;
        // With no rows the index stays 0; it does not turn to -1.
        QTest::newRow("no rows") << 0 << QList<int>{1, -1} << 0;
    }
    void selectionWraps()
    {
        QFETCH(int, rows);
        QFETCH(QList<int>, moves);
        QFETCH(int, selected);
        QList<QuontaCommandDescriptor> list;
        for (int i = 0; i < rows; ++i)
            list << command(QStringLiteral("Row%1").arg(i));
        CommandPaletteState state([list] { return list; });
        QSignalSpy scrolled(&state, &CommandPaletteState::scrollRequested);
        for (int m : moves)
            state.moveSelection(m);
        QCOMPARE(state.selectedIndex(), selected);
        // Each move asks for a scroll even if the index ends where it was, as with one row; an
        // empty list asks for none.
        QCOMPARE(scrolled.size(), rows ? moves.size() : 0);
    }

    void typingStartsOverAndEmptyQueriesListAll()
    {
        const QList<QuontaCommandDescriptor> list{command(QStringLiteral("Open")), command(QStringLiteral("Close")),
                                                  command(QStringLiteral("Order"))};
        CommandPaletteState state([list] { return list; });
        state.moveSelection(1);
        state.moveSelection(1);
        // All three titles contain an "o", so the jump from index 2 to 0 comes from typing and not
        // from a shorter list.
        state.setQuery(QStringLiteral("o"));
        QCOMPARE(state.selectedIndex(), 0);
        state.setQuery(QStringLiteral("   "));
        QCOMPARE(state.count(), 3);
        // The wording follows the query and not the count: a blank query gives this text even with
        // three rows listed.
        QCOMPARE(state.emptyText(), QStringLiteral("No commands are available."));
        state.setQuery(QStringLiteral("  zebra "));
        QCOMPARE(state.count(), 0);
        // The query is trimmed before it is quoted.
        QCOMPARE(state.emptyText(), QStringLiteral("No commands match \u201Czebra\u201D."));
        QSignalSpy closed(&state, &CommandPaletteState::closeRequested);
        state.executeSelected(); // Enter on nothing
        QCOMPARE(closed.size(), 0);
    }

    void runningCloses_data()
    {
        QTest::addColumn<bool>("runs");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("closes");
        QTest::newRow("ran") << true << false << true;
        // Nothing starts here, so there is no failure to report either.
        QTest::newRow("cannot run") << false << false << false;
        QTest::newRow("failed") << true << true << false;
    }
    void runningCloses()
    {
        QFETCH(bool, runs);
        QFETCH(bool, fails);
        QFETCH(bool, closes);
        QQmlEngine engine;
        QuontaSnackBar snackBar({}, nullptr);
        Localization localization(nullptr);
        localization.apply(QStringLiteral("en"));
        ToastMessages::provide(engine, &snackBar);
        quonta::provideToQml(engine, &localization);
        const QList<QuontaCommandDescriptor> list{command(QStringLiteral("Go"), runs, fails ? failing : nullptr)};
        CommandPaletteState state([list] { return list; });
        // The state was not created by QML, so it needs a context by hand to lead to the engine
        // and what was provided to it.
        QQmlEngine::setContextForObject(&state, engine.rootContext());
        QSignalSpy closed(&state, &CommandPaletteState::closeRequested);
        QSignalSpy toast(&snackBar, &QuontaSnackBar::shown);
        // Must be announced before the run; QtTest also fails the test if the warning never comes.
        if (fails)
            QTest::ignoreMessage(QtWarningMsg, "[Commands] test.go failed: the disk is gone");
        state.executeSelected();
        if (closes)
            QTRY_COMPARE_WITH_TIMEOUT(closed.size(), 1, 5000);
        if (fails)
            QTRY_COMPARE_WITH_TIMEOUT(toast.size(), 1, 5000);
        // Gives an unwanted close request that is still queued the chance to arrive before the
        // exact count is checked.
        QCoreApplication::processEvents();
        QCOMPARE(closed.size(), closes ? 1 : 0);
        QCOMPARE(state.data(state.index(0), CommandPaletteState::DisabledReasonRole).toString(),
                 runs ? QString() : QStringLiteral("Select a compatible media asset first."));
    }

    // The list changes under the user: the selection is kept inside it.
    void shrinkingListClampsTheSelection()
    {
        QList<QuontaCommandDescriptor> list{command(QStringLiteral("A")), command(QStringLiteral("B")),
                                            command(QStringLiteral("C"))};
        // Captured by reference, unlike in the other tests, so that refresh() sees each edit of
        // the list.
        CommandPaletteState state([&list] { return list; });
        state.moveSelection(-1);
        QCOMPARE(state.selectedIndex(), 2);
        list.removeLast();
        state.refresh();
        // Index 2 no longer exists in a list of two, so it falls back to the last row, 1.
        QCOMPARE(state.selectedIndex(), 1);
        list.clear();
        state.refresh();
        QCOMPARE(state.count(), 0);
        QCOMPARE(state.selectedIndex(), 0);
        list << command(QStringLiteral("D"));
        state.refresh();
        state.hover(5); // beyond the list: ignored
        QCOMPARE(state.selectedIndex(), 0);
    }
};

QTEST_MAIN(CommandPaletteTest)
#include "command_palette_test.moc"
