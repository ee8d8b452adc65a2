// The control bar's and the tag group page's rules as tables: which rows the sort popup offers
// under which filter and page, what a custom-fields schema yields, how the tag cards share a
// row, the header's heights, a tag's own colour, the size the bar counts and the zoom slider's
// interaction flag.
#include "center_control_bar_state.h"
#include "features/center_control/sort_options.h"
#include "features/center_control/tag_page_layout.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// The id doubles as the name. A schema of nullopt means the group has none, which is kept apart
// from an empty text.
TagGroup group(const QString &id, std::optional<QString> schema)
{
    TagGroup g;
    g.id = id;
    g.name = id;
    g.customFieldsSchema = std::move(schema);
    return g;
}

// Fills only the id and the size, which is what the size total needs: the id to match the
// selection, the size to add up.
Asset asset(const QString &id, qint64 size)
{
    Asset a;
    a.id = id;
    a.fileSize = size;
    return a;
}

// Flattens the options into one line, so a single comparison covers both content and order.
// Standard fields come first by value name, then custom ones as c:id|name; a field with id p1 and
// name Price becomes "c:p1|Price".
QString describe(const SortPopupOptions &options)
{
    QStringList parts;
    for (StandardSortField field : options.standard)
        parts << valueName(field);
    for (const SortFieldCustom &field : options.custom)
        parts << QStringLiteral("c:%1|%2").arg(field.id, field.name);
    return parts.join(QLatin1Char(' '));
}

// The six standard fields in the order the popup lists them. Rows that expect more append to this
// text, so a change of order here reaches every row of the popup table.
const QString kStandard = QStringLiteral("dateAdded dateModified name fileSize rating random");
const QString kValidSchema = QStringLiteral(R"([{"id":"p1","name":"Price","type":"number"},{"id":"p2","name":"Due","type":"date"}])");

} // namespace

// Lets a NavigationState travel through a test data column, which stores its values as QVariant.
// The macro specialises a Qt template, so it has to stay outside the anonymous namespace.
Q_DECLARE_METATYPE(NavigationState)

class CenterControlRulesTest : public QObject {
    Q_OBJECT

private slots:
    // The filter and the current page are separate columns because the popup depends on both: the
    // rows pair them freely to show that a custom field needs the group's page itself, with its
    // groups loaded.
    void sortPopupRows_data()
    {
        QTest::addColumn<AssetFilter>("filter");
        QTest::addColumn<NavigationState>("current");
        QTest::addColumn<bool>("groupsLoaded");
        QTest::addColumn<QString>("rows");
        const NavigationState all = FilterState{AssetFilter::all()};
        const NavigationState page = TagGroupViewState{QStringLiteral("g1"), QStringLiteral("Projects")};
        QTest::newRow("all") << AssetFilter::all() << all << true << kStandard;
        // The extra field goes after the six standard ones.
        QTest::newRow("trash adds the deletion date") << AssetFilter::trash() << NavigationState(FilterState{AssetFilter::trash()}) << true
                                                     << kStandard + QStringLiteral(" dateDeleted");
        QTest::newRow("recent has no deletion date") << AssetFilter::recent() << all << true << kStandard;
        QTest::newRow("tag group with a valid schema") << AssetFilter::all() << page << true
                                                       << kStandard + QStringLiteral(" c:p1|Price c:p2|Due");
        // Same page as the row before, but the groups are passed as nullopt, so the schema cannot
        // be looked up and only the standard rows remain.
        QTest::newRow("tag group whose groups have not loaded") << AssetFilter::all() << page << false << kStandard;
        // The schema of g2 is not valid JSON. The popup then offers the standard fields alone
        // rather than failing.
        QTest::newRow("another group's page") << AssetFilter::all()
                                              << NavigationState(TagGroupViewState{QStringLiteral("g2"), QStringLiteral("Bad")}) << true
                                              << kStandard;
        QTest::newRow("a detail view over the page offers no custom fields")
            << AssetFilter::all() << NavigationState(DetailViewState{QStringLiteral("a1")}) << true << kStandard;
        QTest::newRow("a group without a schema") << AssetFilter::all()
                                                  << NavigationState(TagGroupViewState{QStringLiteral("g3"), QStringLiteral("Plain")})
                                                  << true << kStandard;
    }
    void sortPopupRows()
    {
        QFETCH(AssetFilter, filter);
        QFETCH(NavigationState, current);
        QFETCH(bool, groupsLoaded);
        QFETCH(QString, rows);
        // One group for each kind of schema: g1 valid, g2 malformed, g3 absent. The page ids in
        // the data rows refer to these.
        const QList<TagGroup> groups = {group(QStringLiteral("g1"), kValidSchema), group(QStringLiteral("g2"), QStringLiteral("{not json")),
                                        group(QStringLiteral("g3"), std::nullopt)};
        QCOMPARE(describe(sortPopupOptions(filter, current, groupsLoaded ? std::optional(groups) : std::nullopt)), rows);
    }

    // A schema ends in one of three ways: fields, no fields in silence, or no fields with a logged
    // message. Absent and empty texts are normal and count as silent.
    void customFieldsOfASchema_data()
    {
        QTest::addColumn<QString>("schema"); // "<absent>" for none
        QTest::addColumn<QString>("fields");
        QTest::addColumn<bool>("logged");
        QTest::newRow("absent") << "<absent>" << "" << false;
        QTest::newRow("empty") << "" << "" << false;
        QTest::newRow("valid, in list order, any kind") << kValidSchema << "c:p1|Price c:p2|Due" << false;
        QTest::newRow("not JSON") << "{not json" << "" << true;
        QTest::newRow("an object, not a list") << R"({"id":"p1","name":"Price"})" << "" << true;
        // One entry that is not an object rejects the whole list, so the well-formed p1 is lost
        // too. In the next row the bad entry is an object with a number as its name, and only that
        // entry is dropped.
        QTest::newRow("a list with a text") << R"([{"id":"p1","name":"Price"},"p2"])" << "" << true;
        QTest::newRow("an entry without a text name is left out") << R"([{"id":"p1","name":3},{"id":"p2","name":"Due"}])"
                                                                   << "c:p2|Due" << false;
        QTest::newRow("an empty list") << "[]" << "" << false;
    }
    void customFieldsOfASchema()
    {
        QFETCH(QString, schema);
        QFETCH(QString, fields);
        QFETCH(bool, logged);
        // ignoreMessage also fails the test when the message never arrives, so this checks the
        // logging as well. It has to be set up before customSortFields runs.
        if (logged)
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Failed to parse custom fields schema for sorting: ")));
        // The marker keeps an absent schema apart from an empty text, which a QString column could
        // not express clearly.
        const std::optional<QString> text = schema == QLatin1String("<absent>") ? std::nullopt : std::optional(schema);
        SortPopupOptions options;
        // The standard list stays empty, so describe prints the custom fields alone.
        options.custom = customSortFields(text);
        QCOMPARE(describe(options), fields);
    }

    // The expected numbers follow from 32 px taken off the width for the sides, 16 px between
    // cards and at least 160 px for each card. At 560 that leaves 528, less two gaps 496, so three
    // cards of about 165.3.
    void tagCardColumns_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<double>("cardWidth");
        QTest::newRow("560: three cards") << 560.0 << 3 << (560.0 - 32 - 32) / 3;
        // Less than 160 px is left, yet there is still one column, and its card shrinks to 150 -
        // 32 = 118.
        QTest::newRow("150: one card of 118") << 150.0 << 1 << 118.0;
        QTest::newRow("192: one card of 160") << 192.0 << 1 << 160.0;
        // Two cards would get (335 - 16) / 2 = 159.5 px, just under the minimum. One more pixel of
        // width in the next row gives exactly 160 each.
        QTest::newRow("367: still one") << 367.0 << 1 << 335.0;
        QTest::newRow("368: two of 160") << 368.0 << 2 << 160.0;
        // Taking the sides off would give -32; the card width is held at 0 and the column count at
        // 1.
        QTest::newRow("nothing: one empty card") << 0.0 << 1 << 0.0;
    }
    void tagCardColumns()
    {
        QFETCH(double, width);
        QFETCH(int, columns);
        QFETCH(double, cardWidth);
        const TagGridColumns grid = tagGridColumns(width);
        QCOMPARE(grid.columns, columns);
        // QCOMPARE compares doubles with a relative tolerance, so the division by three need not
        // match to the last bit.
        QCOMPARE(grid.cardWidth, cardWidth);
    }

    // Loading and failed groups take 180 px, the same as a cover. A deleted group takes no height
    // at all, and an empty cover id counts as no cover.
    void headerHeights_data()
    {
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("cover"); // "<absent>" for none
        QTest::addColumn<int>("content");
        QTest::addColumn<double>("height");
        QTest::newRow("groups loading") << true << false << false << "<absent>" << int(TagGroupHeaderContent::Loading) << 180.0;
        QTest::newRow("groups failed") << false << true << false << "<absent>" << int(TagGroupHeaderContent::Error) << 180.0;
        QTest::newRow("group deleted") << false << false << false << "<absent>" << int(TagGroupHeaderContent::Missing) << 0.0;
        QTest::newRow("with a cover asset") << false << false << true << "asset-1" << int(TagGroupHeaderContent::Cover) << 180.0;
        QTest::newRow("an empty cover id") << false << false << true << "" << int(TagGroupHeaderContent::Plain) << 80.0;
        QTest::newRow("no cover id") << false << false << true << "<absent>" << int(TagGroupHeaderContent::Plain) << 80.0;
    }
    void headerHeights()
    {
        QFETCH(bool, loading);
        QFETCH(bool, failed);
        QFETCH(bool, found);
        QFETCH(QString, cover);
        QFETCH(int, content);
        QFETCH(double, height);
        const auto shown = tagGroupHeaderContent(loading, failed, found, cover == QLatin1String("<absent>") ? std::nullopt : std::optional(cover));
        QCOMPARE(int(shown), content);
        // The height is computed from the kind just checked, so a wrong kind is reported before
        // the height that follows from it.
        QCOMPARE(tagGroupHeaderHeight(shown), height);
    }

    // Only hex texts give a colour. "red" is a name QColor itself would accept, so its row shows
    // that names are kept out on purpose by tagColor. In eight digits the alpha comes first: 80 in
    // #802A9D8F.
    void tagColours_data()
    {
        QTest::addColumn<QString>("text"); // "<absent>" for none
        QTest::addColumn<QString>("argb"); // empty: no colour
        QTest::newRow("#RRGGBB is opaque") << "#2A9D8F" << "#ff2a9d8f";
        QTest::newRow("lower case") << "#e76f51" << "#ffe76f51";
        QTest::newRow("#AARRGGBB keeps its alpha") << "#802A9D8F" << "#802a9d8f";
        QTest::newRow("a theme reference") << "@theme:primary" << "";
        QTest::newRow("a name") << "red" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("absent") << "<absent>" << "";
    }
    void tagColours()
    {
        QFETCH(QString, text);
        QFETCH(QString, argb);
        const auto colour = tagColor(text == QLatin1String("<absent>") ? std::nullopt : std::optional(text));
        // Whether there is a colour is compared first; the value is read only when there is one.
        // name(HexArgb) prints lower case with the alpha, hence the form of the expected texts.
        QCOMPARE(colour.has_value(), !argb.isEmpty());
        if (colour)
            QCOMPARE(colour->name(QColor::HexArgb), argb);
    }

    // An empty selection means all loaded assets, 500 + 1536 + 7 = 2043 bytes. Otherwise only
    // loaded assets whose id is selected are added: a and c give 507.
    void sizeOfTheGridOrItsSelection_data()
    {
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<qint64>("bytes");
        QTest::newRow("nothing selected: every loaded asset") << QStringList{} << qint64(500 + 1536 + 7);
        QTest::newRow("two selected") << QStringList{"a", "c"} << qint64(507);
        QTest::newRow("a selected id that is not loaded counts nothing") << QStringList{"b", "zz"} << qint64(1536);
    }
    void sizeOfTheGridOrItsSelection()
    {
        QFETCH(QStringList, selected);
        QFETCH(qint64, bytes);
        const QList<Asset> loaded = {asset("a", 500), asset("b", 1536), asset("c", 7)};
        QCOMPARE(gridTotalSize(loaded, selected), bytes);
        QCOMPARE(gridTotalSize({}, {}), qint64(0));
    }

    // A step commits at once and opens the interaction, which closes 400 ms after the last
    // committed value; a drag commits only on release.
    void zoomInteraction()
    {
        GridZoomSliderState slider;
        QSignalSpy interaction(&slider, &GridZoomSliderState::interaction);
        QSignalSpy committed(&slider, &GridZoomSliderState::committed);
        // setValue is the owner's way in and commits nothing: after it and the step below, just
        // one commit is counted.
        slider.setValue(0.43);
        slider.stepBy(slider.step());
        QCOMPARE(committed.size(), 1);
        // takeFirst also empties the spy, so the counts for the drag below start from zero.
        QCOMPARE(committed.takeFirst().at(0).toDouble(), 0.5);
        QCOMPARE(interaction.size(), 1);
        QCOMPARE(interaction.takeFirst().at(0).toBool(), true);

        slider.setValue(0.5);
        slider.beginDrag();
        slider.dragTo(0.7);
        // During the drag the shown value and the label follow the pointer, while the owner has
        // been told nothing yet.
        QCOMPARE(slider.shown(), 0.7);
        QCOMPARE(slider.percentLabel(), QStringLiteral("70%"));
        QVERIFY(committed.isEmpty());
        slider.endDrag(0.7);
        QCOMPARE(committed.size(), 1);
        QVERIFY(!slider.dragging());
        QCOMPARE(slider.shown(), 0.5); // until the owner hands the committed value back
        // No event loop has run since the step, so its closing cannot have come in between. The
        // two signals are a fresh true from the drag and the false that closes the interaction.
        QTRY_COMPARE_WITH_TIMEOUT(interaction.size(), 2, 2000);
        QCOMPARE(interaction.last().at(0).toBool(), false);
        QCOMPARE(interaction.first().at(0).toBool(), true);

        slider.setValue(0.97);
        QVERIFY(slider.canZoomIn());
        slider.stepBy(slider.step());
        // A full step from 0.97 would pass the upper end, so the committed value is held at 1.0.
        QCOMPARE(committed.last().at(0).toDouble(), 1.0);
        slider.setValue(1.0);
        QVERIFY(!slider.canZoomIn());
        QVERIFY(slider.canZoomOut());
    }

    // A slider that goes while the interaction is open closes it.
    void aSliderGoingEndsItsInteraction()
    {
        // Declared outside the block so that it is still there when the slider's destructor sends
        // the last signal.
        QList<bool> flags;
        {
            GridZoomSliderState slider;
            connect(&slider, &GridZoomSliderState::interaction, this, [&](bool active) { flags << active; });
            slider.stepBy(-slider.step());
        }
        // No events are processed here, so the false comes from the destruction and not from the
        // 400 ms running out.
        QCOMPARE(flags, (QList<bool>{true, false}));
    }
};

// The Q_OBJECT class is defined in this .cpp, so the moc code has to be included after it for the
// test slots to be found.
QTEST_MAIN(CenterControlRulesTest)
#include "center_control_rules_test.moc"
