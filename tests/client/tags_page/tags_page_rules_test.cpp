// The tags page's rules as tables: the sidebar choice and the tag selection (ranges, toggles,
// select all, retain), the A-to-Z sections, the search, the lines of tiles, the rubber band's
// hits and automatic scroll, the pills' colours, the drag payload, the picks of the menu of several
// tags, and the clipboard text.
#include "core/navigation/tag_view_state.h"
#include "logic/tag_grid_logic.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// An empty name is replaced by the id, which keeps the rows short. A tag that really has no name
// must have it cleared afterwards, as sectionsAndSearch() does.
Tag tag(const QString &id, const QString &name = {}, QStringList groups = {})
{
    Tag t;
    t.id = id;
    t.name = name.isEmpty() ? id : name;
    t.groupIds = std::move(groups);
    return t;
}

QStringList names(const QList<Tag> &tags)
{
    QStringList out;
    for (const Tag &t : tags)
        out << t.name;
    return out;
}

// The order of the tiles on screen. Ranges run along it, and a drag lists its tags in it; an id
// outside it, such as "z", plays a selected tag that is currently hidden.
const QStringList kShown{"a", "b", "c", "d", "e"};

} // namespace

class TagsPageRulesTest : public QObject {
    Q_OBJECT

private slots:
    void theSidebarChoiceChangesOnlyForANewValue()
    {
        TagViewStateNotifier view;
        QSignalSpy spy(&view, &TagViewStateNotifier::stateChanged);
        view.selectAll();
        QCOMPARE(spy.count(), 0); // All is the start value
        // The second call changes nothing and sends nothing, so the two together count once.
        view.selectStarred();
        view.selectStarred();
        QCOMPARE(spy.count(), 1);
        view.selectGroup(QStringLiteral("g"));
        view.selectGroup(QStringLiteral("g")); // the same group again is a new choice
        // One signal for the starred view and two for the group, as choosing the same group twice
        // is announced twice.
        QCOMPARE(spy.count(), 3);
        QCOMPARE(view.state().groupId(), std::optional<QString>(QStringLiteral("g")));
        // Each of the two getters answers for its own kind of choice: a group view has no tag
        // editor group, and the starred view has no group.
        QCOMPARE(view.state().tagEditorGroupId(), std::nullopt);
        QCOMPARE(TagViewSelection::starred().groupId(), std::nullopt);
        QVERIFY(TagViewSelection::uncategorized() == TagViewSelection::uncategorized());
        // Two choices made separately for the same group are unequal, while a choice equals
        // itself. This is what makes the repeated selectGroup() above count as new. The
        // uncategorized view compares equal however often it is made.
        const TagViewSelection g = TagViewSelection::group(QStringLiteral("g"));
        QVERIFY(g == g);
        QVERIFY(g != TagViewSelection::group(QStringLiteral("g")));
        QCOMPARE(TagViewSelection::tagEditor(QStringLiteral("x")).tagEditorGroupId(), std::optional<QString>(QStringLiteral("x")));
    }

    // A click is written "id", "+id" (Ctrl/Cmd), "^id" (Shift) or "+^id" (both); "*a,b" selects
    // all of a and b. Each row plays its clicks on an empty selection over the shown a to e.
    static void play(TagSelectionNotifier &selection, const QString &click)
    {
        // A lone "*" leaves an empty list once the empty part is skipped, which clears both the
        // selection and the anchor.
        if (click.startsWith(QLatin1Char('*'))) {
            selection.selectAll(click.mid(1).split(QLatin1Char(','), Qt::SkipEmptyParts));
            return;
        }
        // The signs are searched anywhere in the text, so "+^c" and "^+c" mean the same. An id
        // used in these rows must therefore contain neither sign.
        const bool additive = click.contains(QLatin1Char('+'));
        const bool range = click.contains(QLatin1Char('^'));
        selection.select(QString(click).remove(QLatin1Char('+')).remove(QLatin1Char('^')), kShown, additive, range);
    }
    void selectFollowsTheClickRules_data()
    {
        // The expected ids are in the order the selection keeps them, which is not always the
        // order on screen: "e", then "+b", gives e before b.
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("anchor");
        QTest::newRow("plain click") << QStringList{"a", "+b", "c"} << QStringList{"c"} << "c";
        QTest::newRow("range down") << QStringList{"b", "^d"} << QStringList{"b", "c", "d"} << "b";
        // The run is listed in screen order whichever way it was drawn. The anchor stays at the
        // first click, d, and does not move to the end of the range.
        QTest::newRow("range up gives the same run") << QStringList{"d", "^b"} << QStringList{"b", "c", "d"} << "d";
        // A new range replaces the old one: it is measured again from b, so c and d are dropped
        // and a is added.
        QTest::newRow("second range from the same anchor") << QStringList{"b", "^d", "^a"} << QStringList{"a", "b"} << "b";
        QTest::newRow("range without anchor") << QStringList{"*", "^c"} << QStringList{"c"} << "c";
        // With the anchor hidden there is no run to measure, so Shift acts like a plain click and
        // c becomes the anchor. With Ctrl held too, as in the next row, z also stays selected.
        QTest::newRow("range, anchor not shown") << QStringList{"z", "^c"} << QStringList{"c"} << "c";
        QTest::newRow("range, anchor not shown, ctrl") << QStringList{"z", "+^c"} << QStringList{"z", "c"} << "c";
        // The range b to c is added to e and b. b is already there and is not repeated, so c alone
        // is appended, and the anchor stays at b.
        QTest::newRow("range added to the selection") << QStringList{"e", "+b", "+^c"} << QStringList{"e", "b", "c"} << "b";
        QTest::newRow("ctrl adds") << QStringList{"a", "+c"} << QStringList{"a", "c"} << "c";
        // A tag switched off by Ctrl still becomes the anchor, although it is no longer selected.
        // The last row relies on this: its range starts at the deselected a.
        QTest::newRow("ctrl toggles off") << QStringList{"a", "+c", "+a"} << QStringList{"c"} << "a";
        QTest::newRow("ctrl removes the only one") << QStringList{"a", "+a"} << QStringList{} << "a";
        QTest::newRow("then shift spans from it") << QStringList{"a", "+a", "^c"} << QStringList{"a", "b", "c"} << "a";
    }
    void selectFollowsTheClickRules()
    {
        QFETCH(QStringList, clicks);
        QFETCH(QStringList, after);
        QFETCH(QString, anchor);
        TagSelectionNotifier selection;
        QSignalSpy spy(&selection, &TagSelectionNotifier::stateChanged);
        for (const QString &click : clicks)
            play(selection, click);
        // One signal per click is expected, even for the "*" that empties a selection which is
        // already empty.
        QCOMPARE(spy.count(), clicks.size()); // every write is a change
        QCOMPARE(selection.state().selectedIds(), after);
        QCOMPARE(selection.state().anchorId().value_or(QString()), anchor);
    }

    void selectAllAndRetain()
    {
        TagSelectionNotifier selection;
        // Selecting nothing leaves no anchor, so a Shift click after it acts like a plain one.
        selection.selectAll({});
        QVERIFY(selection.state().isEmpty());
        QCOMPARE(selection.state().anchorId(), std::nullopt);
        // The second c is dropped and the first keeps its place. The order is that of the call,
        // and the first id becomes the anchor.
        selection.selectAll({"c", "a", "c", "b"});
        QCOMPARE(selection.state().selectedIds(), (QStringList{"c", "a", "b"}));
        QCOMPARE(selection.state().anchorId(), std::optional<QString>(QStringLiteral("c")));

        QSignalSpy spy(&selection, &TagSelectionNotifier::stateChanged);
        selection.retain({"a", "b", "c", "x"});
        QCOMPARE(spy.count(), 0); // nothing would go: nothing is written
        // c goes and the others keep their order. As c was also the anchor, that is cleared with
        // it, so no later range can start from a tag that is not shown.
        selection.retain({"a", "b"});
        QCOMPARE(spy.count(), 1);
        QCOMPARE(selection.state().selectedIds(), (QStringList{"a", "b"}));
        QCOMPARE(selection.state().anchorId(), std::nullopt); // the anchor was hidden
        selection.select(QStringLiteral("a"), kShown);
        selection.select(QStringLiteral("b"), kShown, true);
        // Here the anchor is b, the last tag clicked. It survives because b is still among the ids
        // to keep.
        selection.retain({"b"});
        QCOMPARE(selection.state().anchorId(), std::optional<QString>(QStringLiteral("b")));
    }

    void sectionsAndSearch()
    {
        // The helper would put the id in place of an empty name, so the name is cleared by hand to
        // get a tag without one.
        Tag unnamed = tag("5");
        unnamed.name.clear();
        const QList<Tag> tags{tag("1", "zebra"), tag("2", "Apple"), tag("3", "émile"), tag("4", "42nd"), unnamed,
                              tag("6", "apricot"), tag("7", "Banana"), tag("8", "-dash")};
        const QList<Tag> ordered = taggrid::orderAlphabetically(tags);
        // Names that do not start with A to Z come first, the empty one at their head. The letter
        // é counts among them, so émile stands before Apple. Letters are compared without case:
        // Apple, apricot, Banana.
        QCOMPARE(names(ordered), (QStringList{"", "-dash", "42nd", "émile", "Apple", "apricot", "Banana", "zebra"}));
        QStringList spans;
        for (const auto &s : taggrid::sectionSpans(ordered))
            spans << QStringLiteral("%1 %2").arg(s.key).arg(s.count);
        // The spans follow the sorted list, so their counts add up to its length: 4 + 2 + 1 + 1 =
        // 8. Letters without tags get no span.
        QCOMPARE(spans, (QStringList{"# 4", "A 2", "B 1", "Z 1"}));

        // The query is trimmed and case is ignored, so "  AP " finds Apple and apricot. They come
        // in the order of the input.
        QCOMPARE(names(taggrid::filterBySearch(tags, QStringLiteral("  AP "))), (QStringList{"Apple", "apricot"}));
        QCOMPARE(taggrid::filterBySearch(tags, QStringLiteral("   ")).size(), tags.size()); // spaces do not filter
        // 450 entries make three chunks, the last with the remaining 50, so the two before it hold
        // 400. With no entries there is no chunk at all, not an empty one.
        QCOMPARE(taggrid::chunkSpans(450).size(), 3);
        QCOMPARE(taggrid::chunkSpans(450).last().count, 50);
        QVERIFY(taggrid::chunkSpans(0).isEmpty());
    }

    void linesWrapAndTileTheContent()
    {
        // Four tiles in all, numbered across the sections: 0 to 2 belong to A and 3 to B.
        const QList<taggrid::SectionSpan> sections{{"A", 3}, {"B", 1}};
        taggrid::GridMetrics m;
        // 232 px inside 16 px paddings: two 100 px tiles with their 8 px gap fit, a third wraps.
        const taggrid::GridLayout layout = taggrid::layoutSpans(sections, 264, [](int) { return 100.0; }, m);
        QCOMPARE(layout.lines.size(), 5); // A header, two lines, B header, one line
        QVERIFY(layout.lines.at(0).header);
        QCOMPARE(layout.lines.at(1).count, 2);
        // "first" counts over all tiles, not within the line: tiles 0 and 1 fill the first line,
        // so the second starts at 2.
        QCOMPARE(layout.lines.at(2).first, 2);
        // The padding of 16, then one tile of 100 and its gap of 8, so the second tile starts at
        // 124. The third wraps and is back at 16.
        QCOMPARE(layout.tiles.at(1).x(), 16.0 + 108.0);
        QCOMPARE(layout.tiles.at(2).x(), 16.0);
        // Adds up the heights from the top. Each line must start where the one before ended, and
        // the total must be the content's height, or scrolling would stop short or run past the
        // end.
        qreal y = 0;
        for (const auto &line : layout.lines) {
            QCOMPARE(line.y, y); // the lines follow each other without holes
            y += line.height;
        }
        QCOMPARE(layout.contentHeight, y);
        QVERIFY(layout.tiles.at(3).top() > layout.lines.at(3).y);
        // A tile wider than the line is cut to it.
        const auto wide = taggrid::layoutSpans({{"", 1}}, 100, [](int) { return 500.0; }, m);
        // The width of 100 less the padding of 16 on both sides leaves 68. A section with an empty
        // key gets no header, so its first line holds tiles.
        QCOMPARE(wide.tiles.first().width(), 68.0);
        QVERIFY(!wide.lines.first().header);
    }

    void theBandHitsWhatItOverlaps()
    {
        // Ids and rectangles are matched by position, so both lists must have the same length and
        // order.
        const QStringList ids{"a", "b", "c", "d"};
        // Two rows of two tiles, and one far down the content (scrolled out of view).
        const QList<QRectF> tiles{{0, 0, 50, 20}, {60, 0, 50, 20}, {0, 30, 50, 20}, {0, 1000, 50, 20}};
        // Drawn from right to left, the band has to be turned into the rectangle x 5 to 55, y 10
        // to 40. It overlaps a and c, but ends before b, which starts at x 60.
        QCOMPARE(taggrid::bandSelection({}, ids, tiles, taggrid::bandRect({55, 10}, {5, 40})), (QStringList{"a", "c"}));
        // Touching an edge is no hit.
        QCOMPARE(taggrid::bandSelection({}, ids, tiles, taggrid::bandRect({50, 0}, {60, 50})), QStringList{});
        // Ctrl: the base first, then the new hits, none twice.
        QCOMPARE(taggrid::bandSelection({"d", "a"}, ids, tiles, QRectF(0, 0, 120, 10)), (QStringList{"d", "a", "b"}));
        // A band that scrolled down to the far tile and back keeps what it still covers.
        QCOMPARE(taggrid::bandSelection({}, ids, tiles, taggrid::bandRect({1, 5}, {40, 1010})), (QStringList{"a", "c", "d"}));
        // Drawn back up to y 35, the band loses d again. The hits are worked out anew from the
        // base and the current rectangle, so nothing passed on the way sticks.
        QCOMPARE(taggrid::bandSelection({}, ids, tiles, taggrid::bandRect({1, 5}, {40, 35})), (QStringList{"a", "c"}));
    }

    void autoScrollStepsAtTheEdges_data()
    {
        // The view is 400 high. The step grows from 0 at 60 px from an edge to 18 at the edge: y
        // 30 is half way, so -9, and 370 gives 9. Outside the view it stays at 18.
        QTest::addColumn<qreal>("y");
        QTest::addColumn<qreal>("step");
        QTest::newRow("top edge") << 0.0 << -18.0;
        QTest::newRow("above the view") << -40.0 << -18.0;
        QTest::newRow("half way into the top strip") << 30.0 << -9.0;
        QTest::newRow("middle") << 200.0 << 0.0;
        QTest::newRow("top of the bottom strip") << 340.0 << 0.0;
        QTest::newRow("half way into the bottom strip") << 370.0 << 9.0;
        QTest::newRow("below the view") << 500.0 << 18.0;
    }
    void autoScrollStepsAtTheEdges()
    {
        QFETCH(qreal, y);
        QFETCH(qreal, step);
        QCOMPARE(taggrid::autoScrollStep(y, 400), step);
        // The new offset is kept within the content: 10 - 18 becomes 0 and 495 + 18 becomes 500. A
        // negative maximum means the content is shorter than the view, and the offset is then 0.
        QCOMPARE(taggrid::nextScrollOffset(10, -18, 500), 0.0);
        QCOMPARE(taggrid::nextScrollOffset(495, 18, 500), 500.0);
        QCOMPARE(taggrid::nextScrollOffset(10, 5, -20), 0.0);
    }

    void pillColours()
    {
        QCOMPARE(taggrid::relativeLuminance(Qt::white), 1.0);
        QCOMPARE(taggrid::relativeLuminance(Qt::black), 0.0);
        // The channels are made linear before they are weighted, so middle grey gives about 0.216
        // and not the 0.502 that 128 / 255 would.
        QVERIFY(qAbs(taggrid::relativeLuminance(QColor(0x80, 0x80, 0x80)) - 0.2159) < 0.001);
        const QColor primary(0x67, 0x50, 0xa4);
        // Solid: light colours get dark text, dark ones white.
        taggrid::PillInputs yellow{.color = QColor(0xff, 0xeb, 0x3b), .solid = true, .primary = primary};
        QCOMPARE(taggrid::pillColors(yellow).text, QColor::fromRgbF(0, 0, 0, 0.87f));
        // Solid pills use weight 600 for the name, and the light ones further down use 500.
        QCOMPARE(taggrid::pillColors(yellow).nameWeight, 600);
        taggrid::PillInputs navy{.color = QColor(0, 0, 0x80), .solid = true, .hovered = true, .primary = primary};
        QCOMPARE(taggrid::pillColors(navy).text, QColor(Qt::white));
        QVERIFY(taggrid::pillColors(navy).shadowBlur == 6);
        // The pill drawn under the pointer during a drag has no shadow, even though this one is
        // still marked as hovered.
        navy.dragFeedback = true;
        QCOMPARE(taggrid::pillColors(navy).shadowBlur, 0.0);
        // Light: the fill's opacity by theme, hover and selection; the border turns primary.
        taggrid::PillInputs light{.color = QColor(0x21, 0x96, 0xf3), .darkTheme = true, .primary = primary};
        // The opacity is compared as a rounded percentage because QColor does not store a fraction
        // such as 0.15 exactly.
        QCOMPARE(qRound(taggrid::pillColors(light).fill.alphaF() * 100), 15);
        light.hovered = true;
        QCOMPARE(qRound(taggrid::pillColors(light).fill.alphaF() * 100), 25);
        // The pill is still hovered here, so the 35 shows that selection wins over the hover value
        // of 25.
        light.selected = true;
        QCOMPARE(qRound(taggrid::pillColors(light).fill.alphaF() * 100), 35);
        QCOMPARE(taggrid::pillColors(light).border, primary);
        // Assigning a new value sets the theme, hover and selection back to their defaults, which
        // gives the resting opacity of the bright theme, 8 percent.
        light = {.color = QColor(0x21, 0x96, 0xf3), .primary = primary};
        QCOMPARE(qRound(taggrid::pillColors(light).fill.alphaF() * 100), 8);
        QCOMPARE(taggrid::pillColors(light).nameWeight, 500);
        // No colour: blue.
        QCOMPARE(taggrid::pillColors({.solid = true, .primary = primary}).fill, QColor(0x21, 0x96, 0xf3));
    }

    void theDragCarriesOneTagOrTheSelection()
    {
        const QSet<QString> selected{"b", "d"};
        auto isSelected = [&](const QString &id) { return selected.contains(id); };
        // c is not part of the selection, so dragging it takes c alone and leaves b and d out.
        // Dragging d, which is selected, takes the whole selection in screen order.
        QCOMPARE(taggrid::dragIds("c", kShown, isSelected), QStringList{"c"});
        QCOMPARE(taggrid::dragIds("d", kShown, isSelected), (QStringList{"b", "d"}));
        const QSet<QString> alone{"a"};
        QCOMPARE(taggrid::dragIds("a", kShown, [&](const QString &id) { return alone.contains(id); }), QStringList{"a"});

        QCOMPARE(taggrid::parseTagDragPayload(taggrid::tagDragPayload({"b", "d"})), std::optional<QStringList>(QStringList{"b", "d"}));
        QCOMPARE(taggrid::parseTagDragPayload(taggrid::tagDragPayload({"c"})), std::optional<QStringList>(QStringList{"c"}));
        // A payload is accepted whole or not at all. Refused are an empty list, an object, text
        // that is not JSON, an id that is a number, an empty id, and a dropped file's address.
        for (const QByteArray bad : {QByteArray("[]"), QByteArray("{\"ids\":[\"a\"]}"), QByteArray("a,b"), QByteArray("[1]"),
                                     QByteArray("[\"\"]"), QByteArray("file:///tmp/a.png")})
            QCOMPARE(taggrid::parseTagDragPayload(bad), std::nullopt);
    }

    void thePicksOfTheMenuOfSeveralTags()
    {
        using P = taggrid::MultiTagPick;
        QCOMPARE(taggrid::parseMultiTagPick("copy_tag_selection").kind, P::Copy);
        QCOMPARE(taggrid::parseMultiTagPick("delete_tag_selection").kind, P::Delete);
        // The part after the name of the action may have a prefix of its own: "g:7" gives the
        // group 7, while "people", which has none, is taken as it is.
        QCOMPARE(taggrid::parseMultiTagPick("add_tag_selection_to_group:g:7").kind, P::AddToGroup);
        QCOMPARE(taggrid::parseMultiTagPick("add_tag_selection_to_group:g:7").groupId, QStringLiteral("7"));
        QCOMPARE(taggrid::parseMultiTagPick("remove_tag_selection_from_group:people").kind, P::RemoveFromGroup);
        QCOMPARE(taggrid::parseMultiTagPick("remove_tag_selection_from_group:people").groupId, QStringLiteral("people"));
        // An action that is not known gives None, so the caller can ignore it.
        QCOMPARE(taggrid::parseMultiTagPick("rename").kind, P::None);
        QCOMPARE(taggrid::copiedText({tag("1", "a"), tag("2", "b")}), QStringLiteral("a, b"));
    }
};

// These rules work on plain values and open no window, so an application object without GUI
// support is enough and the test runs without a display.
QTEST_GUILESS_MAIN(TagsPageRulesTest)
#include "tags_page_rules_test.moc"
