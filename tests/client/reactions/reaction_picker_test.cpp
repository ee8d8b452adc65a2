// The picker's search, categories and choices, and the picker as a user sees it offscreen.
#include "reaction_catalog.h"
#include "reaction_picker_state.h"
#include "reactions.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Exercises the reaction picker at two depths. The first tests drive ReactionPickerState through
// its setters and read the outcome from its list models, with the catalog supplying the expected
// counts. The later ones load QML source through an engine, send mouse and key events to a real
// window and read back properties. Every test builds its own state or engine, so nothing passes
// from one to the next, but the steps inside the window test build on each other. The plugin
// import links the QML module in statically, which lets the engine resolve the import by name.
Q_IMPORT_QML_PLUGIN(Quonta_ReactionsPlugin)

namespace {

// Keeps the model's row order, so a character's position in the list is also its row. The marks
// test relies on that to turn a character into a model index.
QStringList characters(EmojiListModel *model)
{
    QStringList out;
    for (const EmojiEntry &e : model->entries())
        out << e.character;
    return out;
}

// The grab is checked even when no directory is set, so a window that yields no image fails the
// test on a plain run as well. A failing QVERIFY returns from this helper only: the test is marked
// as failed, but its next steps still run.
void keepShot(QQuickWindow *window, const QString &name)
{
    const QImage image = window->grabWindow();
    QVERIFY(!image.isNull());
    const QString dir = qEnvironmentVariable("QUONTA_SHOT_DIR");
    if (!dir.isEmpty())
        QVERIFY(image.save(dir + QLatin1Char('/') + name));
}

// Items made by views hang in the item tree, not always in the object tree.
QQuickItem *findItem(QQuickItem *root, const std::function<bool(QQuickItem *)> &match)
{
    // Searches depth first, testing a child before its own descendants; the first match wins and
    // the root itself is not tested.
    for (QQuickItem *child : root->childItems()) {
        if (match(child))
            return child;
        if (QQuickItem *found = findItem(child, match))
            return found;
    }
    return nullptr;
}

// A cell is told from other items by having a "partial" property at all, whatever its value, since
// property() gives an invalid QVariant for a name the item lacks. The result is null while the
// view has not made the cell yet, which is why callers poll for it.
QQuickItem *cellFor(QQuickItem *grid, const QString &character)
{
    return findItem(grid, [&](QQuickItem *item) {
        return item->property("character").toString() == character && item->property("partial").isValid();
    });
}

// The window doubles as the recorder: results collects each reported value and closes counts the
// requests to close, and both are read from C++ through the root object. Wrapping the value in an
// array before concat keeps a null report as an entry of its own. 😄 stands in both the selected
// and the partial list so that the precedence between them can be seen on a drawn cell.
const char *kHost = R"(
    import QtQuick
    import QtQuick.Controls
    import Quonta.Reactions
    ApplicationWindow {
        id: window
        width: 540; height: 660; visible: true
        color: "#12151c"
        font.family: "Inter"
        palette.base: "#242832"
        palette.window: "#242832"
        palette.text: "#ffffff"
        palette.windowText: "#ffffff"
        palette.buttonText: "#ffffff"
        palette.highlight: "#38bdf8"
        palette.mid: "#1affffff"
        palette.placeholderText: "#b0b3b8"
        property var results: []
        property int closes: 0
        Rectangle {
            anchors.centerIn: parent
            width: 500; height: 620; radius: 24
            color: "#e6242832"
            border.color: "#1fffffff"
            ReactionPickerDialog {
                objectName: "picker"
                anchors.fill: parent
                fontFamily: "Inter"
                recent: ["😂", "🔥", "👍", "🎉", "🎨", "not an emoji", "❤️"]
                selectedValues: ["😀", "😄"]
                partialValues: ["😃", "😄"]
                labels: Reactions.labels({
                    title: "Pick a reaction", searchHint: "Search emojis", clear: "Clear",
                    noResults: "No emojis found", recent: "Recent", skinTone: "Skin tone",
                    categoryNames: { smileysAndEmotion: "Emotions", peopleAndBody: "People",
                        animalsAndNature: "Nature", foodAndDrink: "Food", travelAndPlaces: "Travel",
                        activities: "Activities", objects: "Objects", symbols: "Symbols", flags: "Flags" }
                })
                onSelected: value => window.results = window.results.concat([value])
                onCloseRequested: window.closes++
            }
        }
    })";

} // namespace

class ReactionPickerTest : public QObject {
    Q_OBJECT

private slots:
    // Follows the two strings the state keeps: text changes with each keystroke, while query,
    // which the results follow, catches up only after the debounce. Two quick calls stand for fast
    // typing, and the later one is what must arrive.
    void typingFiltersAfterTheDebounce()
    {
        ReactionPickerState state;
        // Taken before any typing, as the full list that must still show during the debounce and
        // come back after the search is cleared.
        const QStringList everything = characters(state.results());
        QCOMPARE(everything.size(), ReactionCatalog::shared().all().size());

        state.setQuery(QStringLiteral("wav"));
        state.setQuery(QStringLiteral("waving"));
        QCOMPARE(state.text(), QStringLiteral("waving"));
        // No event loop has run since setQuery, so a timer cannot have fired yet and this check
        // does not depend on the machine's speed.
        QCOMPARE(state.query(), QString()); // not yet
        QCOMPARE(characters(state.results()), everything);
        QVERIFY(state.searchPending());
        // Polling runs the event loop, which the debounce needs in order to fire.
        QTRY_COMPARE(state.query(), QStringLiteral("waving"));
        QVERIFY(characters(state.results()).contains(QStringLiteral("👋")));
        // A loose upper bound proves that the list was narrowed without tying the test to the
        // catalog's exact matches.
        QVERIFY(characters(state.results()).size() < 10);

        state.clearSearch();
        QCOMPARE(state.text(), QString());
        QCOMPARE(state.query(), QStringLiteral("waving")); // the grid resets after the same delay
        QTRY_COMPARE(state.query(), QString());
        QCOMPARE(characters(state.results()), everything);
    }

    // Choosing a category takes effect within the call: text, query and results are compared
    // straight afterwards, without polling. The value -1 stands for no category and brings back
    // the full catalog.
    void aCategoryDropsTheSearchStillWaiting()
    {
        ReactionPickerState state;
        state.setQuery(QStringLiteral("cat"));
        QVERIFY(state.searchPending());
        state.setCategory(int(ReactionCategoryKey::flags));
        // No search for "cat" can run later: its debounce is stopped, not merely overtaken.
        QVERIFY(!state.searchPending());
        QCOMPARE(state.text(), QString());
        QCOMPARE(state.query(), QString());
        QCOMPARE(state.category(), int(ReactionCategoryKey::flags));
        QCOMPARE(characters(state.results()).size(), ReactionCatalog::shared().forCategory(ReactionCategoryKey::flags).size());

        state.setCategory(-1);
        QCOMPARE(state.category(), -1);
        QCOMPARE(characters(state.results()).size(), ReactionCatalog::shared().all().size());
    }

    // The recent row needs at least one entry that resolves and no chosen category. Entries that
    // do not resolve are dropped, and the rest keep the order they were given in.
    void recentRowShowsOnlyWhatResolves()
    {
        ReactionPickerState state;
        QVERIFY(!state.showRecent());
        // The heart is given as U+2764 alone, without the variation selector U+FE0F, and is
        // expected not to resolve. With both entries dropped the row stays hidden although the
        // list handed in was not empty.
        state.setRecent({QStringLiteral("nope"), QString(QChar(0x2764))});
        QVERIFY(!state.showRecent());
        state.setRecent({QStringLiteral("🔥"), QStringLiteral("nope"), QStringLiteral("👍")});
        QCOMPARE(characters(state.recentEntries()), QStringList({"🔥", "👍"}));
        QVERIFY(state.showRecent());
        // The entries are still set here; the category alone hides the row.
        state.setCategory(int(ReactionCategoryKey::objects));
        QVERIFY(!state.showRecent());
    }

    // 😄 is put in both lists and must come out as selected and not partial, so a cell never
    // carries both marks. 😀 and 😃 are each in one list, and 😁 is in neither.
    void marksPreferSelectedOverPartial()
    {
        ReactionPickerState state;
        state.setSelectedValues({QStringLiteral("😀"), QStringLiteral("😄")});
        state.setPartialValues({QStringLiteral("😃"), QStringLiteral("😄")});
        EmojiListModel *m = state.results();
        const auto row = [&](const QString &c) { return m->index(int(characters(m).indexOf(c))); };
        QCOMPARE(m->data(row("😀"), EmojiListModel::SelectedRole).toBool(), true);
        QCOMPARE(m->data(row("😃"), EmojiListModel::PartialRole).toBool(), true);
        QCOMPARE(m->data(row("😄"), EmojiListModel::SelectedRole).toBool(), true);
        QCOMPARE(m->data(row("😄"), EmojiListModel::PartialRole).toBool(), false);
        QCOMPARE(m->data(row("😁"), EmojiListModel::SelectedRole).toBool(), false);
    }

    // Walks one window through a whole session. The closes counter runs from 1 to 4 and results
    // grows along with it, so moving, adding or removing a step changes the numbers that the later
    // steps expect.
    void pickerRendersAndReportsChoices()
    {
        // Declared before the component and the root object so that it is destroyed after them;
        // QML objects must not outlive their engine.
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        // The URL only gives the inline source a base and a name for error messages; the text
        // itself comes from kHost.
        component.setData(kHost, QUrl(QStringLiteral("qrc:/test/PickerHost.qml")));
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        // Clicks and grabs need a window that is really showing, so wait for the exposure before
        // touching anything.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *picker = window->findChild<QQuickItem *>(QStringLiteral("picker"));
        QVERIFY(picker);
        auto *recentGrid = picker->findChild<QQuickItem *>(QStringLiteral("recentGrid"));
        auto *resultsGrid = picker->findChild<QQuickItem *>(QStringLiteral("resultsGrid"));
        QVERIFY(recentGrid && resultsGrid);
        QVERIFY(recentGrid->isVisible());
        // Views create their cells during later event processing, so the first lookup in each grid
        // is polled. Once the cells exist, the lookups after it can be direct.
        QTRY_VERIFY(cellFor(recentGrid, QStringLiteral("🎨")));
        QVERIFY(!cellFor(recentGrid, QString(QChar(0x2764)) + QChar(0xFE0F)));
        QTRY_VERIFY(cellFor(resultsGrid, QStringLiteral("😃")));
        QCOMPARE(cellFor(resultsGrid, QStringLiteral("😃"))->property("partial").toBool(), true);
        QCOMPARE(cellFor(resultsGrid, QStringLiteral("😄"))->property("selected").toBool(), true);
        QCOMPARE(resultsGrid->property("columns").toInt(), 8);
        keepShot(window, QStringLiteral("reaction_picker.png"));

        // A tap on an emoji reports it and asks to close.
        QQuickItem *grin = cellFor(resultsGrid, QStringLiteral("😀"));
        // mouseClick expects window coordinates, hence the mapping of the cell's centre to the
        // scene.
        QTest::mouseClick(window, Qt::LeftButton, {}, grin->mapToScene({grin->width() / 2, grin->height() / 2}).toPoint());
        QTRY_COMPARE(root->property("closes").toInt(), 1);
        QCOMPARE(root->property("results").toStringList(), QStringList{QStringLiteral("😀")});

        // Clear reports none; the close button reports nothing.
        auto *clear = picker->findChild<QQuickItem *>(QStringLiteral("clearButton"));
        auto *close = picker->findChild<QQuickItem *>(QStringLiteral("closeButton"));
        QVERIFY(clear && close);
        // Clearing counts as a report: it adds a null entry, so the list grows to 2, and it asks
        // to close like a choice does.
        QTest::mouseClick(window, Qt::LeftButton, {}, clear->mapToScene({clear->width() / 2, clear->height() / 2}).toPoint());
        QTRY_COMPARE(root->property("closes").toInt(), 2);
        const QVariantList results = root->property("results").toList();
        QCOMPARE(results.size(), 2);
        QVERIFY(results.at(1).isNull());
        // Closing raises the counter to 3 while results stays at 2 entries, which tells a
        // dismissal from a cleared reaction.
        QTest::mouseClick(window, Qt::LeftButton, {}, close->mapToScene({close->width() / 2, close->height() / 2}).toPoint());
        QTRY_COMPARE(root->property("closes").toInt(), 3);
        QCOMPARE(root->property("results").toList().size(), 2);

        // A category chip shows its category at once, without the recent row.
        auto *chips = picker->findChild<QQuickItem *>(QStringLiteral("categoryChips"));
        QVERIFY(chips);
        QQuickItem *peopleChip = nullptr;
        // The assignment sits inside the polled expression, so each retry searches again and the
        // chip found last is the one kept.
        QTRY_VERIFY((peopleChip = findItem(chips, [](QQuickItem *item) {
                         return item->property("label").toString() == QLatin1String("People");
                     })));
        QTest::mouseClick(window, Qt::LeftButton, {}, peopleChip->mapToScene({peopleChip->width() / 2, peopleChip->height() / 2}).toPoint());
        // Checked without polling: the chip and the recent row must have changed by the time the
        // click returns.
        QVERIFY(peopleChip->property("selected").toBool());
        QVERIFY(!recentGrid->isVisible());
        keepShot(window, QStringLiteral("reaction_picker_people.png"));

        // A long press on an emoji with skin tones offers them; a tone is reported as chosen.
        QQuickItem *wave = nullptr;
        QTRY_VERIFY((wave = cellFor(resultsGrid, QStringLiteral("👋"))));
        // Worked out once because the release has to land on the same spot as the press.
        const QPoint wavePoint = wave->mapToScene({wave->width() / 2, wave->height() / 2}).toPoint();
        // Only the press is sent. The polling below keeps the event loop running so that the long
        // press can be recognised while the button is down.
        QTest::mousePress(window, Qt::LeftButton, {}, wavePoint);
        // Held until the tones show, then let go.
        QQuickItem *tone = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((tone = findItem(window->contentItem(), [](QQuickItem *item) {
                                      return item->property("value").toString() == QStringLiteral("👋🏽") && item->isVisible();
                                  })),
                                 5000);
        QTest::mouseRelease(window, Qt::LeftButton, {}, wavePoint);
        // Releasing after a long press must not count as a tap, or the plain 👋 would be reported
        // and the counter would reach 4 too early. The tones must also survive the release to be
        // clickable.
        QCOMPARE(root->property("closes").toInt(), 3); // the long press chose nothing
        QVERIFY(tone->isVisible());
        keepShot(window, QStringLiteral("reaction_picker_skin_tones.png"));
        QTest::mouseClick(window, Qt::LeftButton, {}, tone->mapToScene({tone->width() / 2, tone->height() / 2}).toPoint());
        QTRY_COMPARE(root->property("closes").toInt(), 4);
        QCOMPARE(root->property("results").toList().last().toString(), QStringLiteral("👋🏽"));

        // Typing into the field filters the grid; nothing found says so.
        auto *field = picker->findChild<QQuickItem *>(QStringLiteral("searchField"));
        QVERIFY(field);
        // Key events sent to the window go to the item with active focus, so the field has to hold
        // it first.
        field->forceActiveFocus();
        for (char key : {'q', 'q', 'z', 'z'})
            QTest::keyClick(window, key);
        QCOMPARE(field->property("text").toString(), QStringLiteral("qqzz"));
        // The field shows the typed text at once, but the grid empties only after the debounce, so
        // this is polled.
        QTRY_VERIFY(!resultsGrid->isVisible());
        auto *noResults = findItem(picker, [](QQuickItem *item) {
            return item->property("text").toString() == QLatin1String("No emojis found");
        });
        QVERIFY(noResults && noResults->isVisible());
        // The relation is one-sided: choosing a category drops the search, while searching keeps
        // the category.
        QVERIFY(peopleChip->property("selected").toBool()); // the search runs inside the category
        keepShot(window, QStringLiteral("reaction_picker_no_results.png"));
    }

    void glyphFallsBackToTheSmiley_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("damaged");
        QTest::newRow("empty") << QString() << true;
        // The bad character follows an ordinary letter, so the check has to look through the whole
        // string and not just compare it with U+FFFD.
        QTest::newRow("replacement character") << QStringLiteral("a\uFFFD") << true;
        QTest::newRow("emoji") << QStringLiteral("🔥") << false;
    }

    // Runs once per row of the data function above and looks only at the damaged flag of a glyph
    // made on its own, without a window.
    void glyphFallsBackToTheSmiley()
    {
        QFETCH(QString, value);
        QFETCH(bool, damaged);
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData("import Quonta.Reactions\nReactionGlyph { size: 32 }", QUrl(QStringLiteral("qrc:/test/Glyph.qml")));
        // The value is set while the object is being created, so the glyph is complete with it and
        // not first built with a default.
        std::unique_ptr<QObject> glyph(component.createWithInitialProperties({{QStringLiteral("value"), value}}));
        QVERIFY2(glyph, qPrintable(component.errorString()));
        QCOMPARE(glyph->property("damaged").toBool(), damaged);
    }
};

// The picker test opens a window, so the main must create a GUI application and not just a core
// one.
QTEST_MAIN(ReactionPickerTest)
#include "reaction_picker_test.moc"
