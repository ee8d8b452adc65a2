// The library title bar's arithmetic and texts as tables: where the search region, the left
// group, the drag region and the library menu go for the window and pane widths; the search
// field's width; which asset a detail view names and what the breadcrumb reads, in English and
// French.
#include "core/utils/asset_filter_ext.h"
#include "localization/app_localizations.h"
#include "features/title_bar/logic/title_bar_layout.h"

#include <QTest>
#include <limits>

using namespace TitleBarLayout;

// QTest::addColumn and QFETCH carry a value through the metatype system, so the struct and the
// enum used as table columns are declared to it here. The macro has to stand outside any
// namespace, hence the qualified names.
Q_DECLARE_METATYPE(TitleBarLayout::Inputs)
Q_DECLARE_METATYPE(TitleBarLayout::RightGroup)

namespace {

// The baseline input that the layout tests vary. With 210 px on the left, a 1400 px window leaves
// 1400 - 210 - 138 - 72 - 8 = 972 px, so a content width of 900 is what limits the available
// width. A case that needs a special view or panel state changes a copy.
Inputs ordinary(double window, double content, int toggles = 2)
{
    Inputs in;
    in.windowWidth = window;
    in.contentAreaOffset = 210;
    in.contentAreaWidth = content;
    in.primarySidebarWidth = 210;
    in.toggleActions = toggles;
    return in;
}

// Sets just the three fields these tests look at. A missing title (nullopt) and a present but
// empty one (QString()) are different inputs, and the breadcrumb cases pass the empty one on
// purpose.
Asset asset(const QString &id, const QString &filename, std::optional<QString> title = std::nullopt)
{
    Asset a;
    a.id = id;
    a.filename = filename;
    a.title = std::move(title);
    return a;
}

} // namespace

// The class holds no data, so each test builds its own inputs and none depends on another having
// run. A slot whose name ends in _data fills the table for the slot of the same name, which then
// runs once per row.
class TitleBarLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void layoutTable_data()
    {
        // QFETCH looks a column up by name and exact type, so these strings must match the
        // variables in layoutTable(). Row values have to match as well: a plain 0 would be an int,
        // not the double the column expects, which is why zeros are written 0.0.
        QTest::addColumn<Inputs>("in");
        QTest::addColumn<double>("available");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<double>("leftGroup");
        QTest::addColumn<double>("searchX");
        QTest::addColumn<double>("searchWidth");
        QTest::addColumn<bool>("searchField");
        QTest::addColumn<double>("dragX");
        QTest::addColumn<bool>("libraryMenu");
        QTest::addColumn<RightGroup>("right");

        // Before the home page publishes: nothing to lay a search into, the rest still there.
        QTest::newRow("content width 0") << ordinary(1400, 0) << 0.0 << false << 145.0 << 355.0 << -157.0 << false << 0.0
                                         << true << RightGroup::importAndRefresh;
        // 900 of 1400: not centred, so the region starts after the left group.
        QTest::newRow("900 of 1400") << ordinary(1400, 900) << 900.0 << true << 305.0 << 515.0 << 583.0 << true << 0.0 << true
                                     << RightGroup::importAndRefresh;
        // The window, not the column, limits A: 1066 - 210 - 138 - 72 - 8 = 638 < 640; without the
        // breadcrumb the left group is small enough for a centred field.
        QTest::newRow("window limits A below 640") << ordinary(1066, 900) << 638.0 << false << 145.0 << 210.0 << 638.0 << true
                                                   << 0.0 << true << RightGroup::importAndRefresh;
        // The pair 640 and 639 pins the threshold of the wide layout. At 640 the breadcrumb adds
        // 160 px to the left group (145 to 305), so the region starts at 210 + 305 = 515 and gets
        // 640 - 305 - 12 = 323. One pixel less drops the breadcrumb, and the region spans the
        // whole column from 210.
        QTest::newRow("available 640") << ordinary(1400, 640) << 640.0 << true << 305.0 << 515.0 << 323.0 << true << 0.0 << true
                                       << RightGroup::importAndRefresh;
        QTest::newRow("available 639") << ordinary(1400, 639) << 639.0 << false << 145.0 << 210.0 << 639.0 << true << 0.0
                                       << true << RightGroup::importAndRefresh;
        // Without toggles the field centred over the whole column clears the left group.
        QTest::newRow("no toggle actions") << ordinary(1400, 900, 0) << 900.0 << true << 226.0 << 210.0 << 900.0 << true << 0.0
                                           << true << RightGroup::importAndRefresh;
        // A field of 414 px centred in 900 would leave (900 - 414) / 2 = 243 px on each side. That
        // clears the 226 px group without toggles but not this one of 275 px, so the region starts
        // at 210 + 275 = 485 and is 900 - 275 - 12 = 613 wide.
        QTest::newRow("one toggle action") << ordinary(1400, 900, 1) << 900.0 << true << 275.0 << 485.0 << 613.0 << true << 0.0
                                           << true << RightGroup::importAndRefresh;
        // The left inset is 16 instead of 10 here and counts towards the group's width: 305 + 6 =
        // 311. The region therefore starts 6 px further right and is 6 px narrower, 577 instead of
        // 583.
        Inputs allTags = ordinary(1400, 900);
        allTags.allTagsFilter = true;
        QTest::newRow("all-tags filter") << allTags << 900.0 << true << 311.0 << 521.0 << 577.0 << true << 0.0 << true
                                         << RightGroup::none;
        // The region keeps the geometry of the plain 900 of 1400 row; what changes is that neither
        // the field nor the library menu shows in it, and that the right group differs.
        Inputs automations = ordinary(1400, 900);
        automations.automationsFilter = true;
        QTest::newRow("automations filter") << automations << 900.0 << true << 305.0 << 515.0 << 583.0 << false << 0.0 << false
                                            << RightGroup::newRule;
        Inputs detail = ordinary(1400, 900);
        detail.detailView = true;
        // Differs from the content offset of 210 so that the row can tell which of the two the
        // drag region follows: it starts at 260, the sidebar's width, while the search region
        // still counts from 210.
        detail.primarySidebarWidth = 260;
        QTest::newRow("detail view") << detail << 900.0 << true << 305.0 << 515.0 << 583.0 << false << 260.0 << false
                                     << RightGroup::importAndRefresh;
        // Hiding the panel removes only the library menu. The offset stays 210 in this input, so
        // every position matches the 900 of 1400 row.
        Inputs hiddenPanel = ordinary(1400, 900);
        hiddenPanel.libraryPanelVisible = false;
        QTest::newRow("library panel hidden") << hiddenPanel << 900.0 << true << 305.0 << 515.0 << 583.0 << true << 0.0 << false
                                              << RightGroup::importAndRefresh;
        // A column wider than the room left by the window controls: negative room is 0.
        QTest::newRow("no room at all") << ordinary(300, 900) << 0.0 << false << 145.0 << 355.0 << -157.0 << false << 0.0 << true
                                        << RightGroup::importAndRefresh;
    }
    void layoutTable()
    {
        QFETCH(Inputs, in);
        QFETCH(double, available);
        QFETCH(bool, wide);
        QFETCH(double, leftGroup);
        QFETCH(double, searchX);
        QFETCH(double, searchWidth);
        QFETCH(bool, searchField);
        QFETCH(double, dragX);
        QFETCH(bool, libraryMenu);
        QFETCH(RightGroup, right);
        // A failing QCOMPARE returns from the slot, so a row reports its first mismatch only. The
        // available width is compared first because the other widths build on it.
        const Layout out = compute(in);
        QCOMPARE(out.availableWidth, available);
        QCOMPARE(out.wide, wide);
        QCOMPARE(out.showsBreadcrumb, wide);
        QCOMPARE(out.leftGroupWidth, leftGroup);
        QCOMPARE(out.searchX, searchX);
        QCOMPARE(out.searchWidth, searchWidth);
        QCOMPARE(out.showsSearchField, searchField);
        QCOMPARE(out.dragRegionX, dragX);
        QCOMPARE(out.showsLibraryMenu, libraryMenu);
        QCOMPARE(out.rightGroup, right);
        QCOMPARE(out.showsDetailGlass, in.detailView);
        // Derived from the inputs instead of having a column of its own. It holds for these rows
        // because none sets a wanted menu width; a borrowed width would push the group further
        // right.
        QCOMPARE(out.leftGroupX, in.contentAreaOffset + (in.allTagsFilter ? 16.0 : 10.0));
    }

    // The pieces of the 900/1400 example, and the toggle width for each number of actions.
    void derivedValuesOfTheExample()
    {
        // Intermediate values that the table sees only through their sums. The estimate of 414 is
        // 46% of 900, and the toggles take 30 px per action plus 19, so 79 for two and 49 for one;
        // with no action the 19 goes too.
        const Layout out = compute(ordinary(1400, 900));
        QCOMPARE(out.reservedActionWidth, 72.0);
        QCOMPARE(out.leftInset, 10.0);
        QCOMPARE(out.toggleWidth, 79.0);
        QCOMPARE(out.searchEstimate, 414.0);
        QVERIFY(!out.centred);
        QCOMPARE(compute(ordinary(1400, 900, 1)).toggleWidth, 49.0);
        QCOMPARE(compute(ordinary(1400, 900, 0)).toggleWidth, 0.0);
        // The detail view keeps its region (the field is what goes) and the library menu's box.
        Inputs detail = ordinary(1400, 900);
        detail.detailView = true;
        QVERIFY(compute(detail).hasSearchRegion);
        QCOMPARE(compute(ordinary(1400, 900)).libraryMenuWidth, 190.0);
        // The menu's box is the sidebar's width less 20, 190 for 210. A sidebar of 12 would give
        // -8, which has to come out as 0.
        Inputs narrowPanel = ordinary(1400, 900);
        narrowPanel.primarySidebarWidth = 12;
        QCOMPARE(compute(narrowPanel).libraryMenuWidth, 0.0);
    }

    // A library name longer than the library column: the picker's box grows into the center
    // column as far as the search region keeps 180 px, and the left group and the search region
    // move right by as much; a name that fits, or a hidden picker, changes nothing.
    void aLongLibraryNameBorrowsRoom_data()
    {
        QTest::addColumn<double>("window");
        QTest::addColumn<double>("wanted");
        QTest::addColumn<bool>("pickerShown");
        QTest::addColumn<double>("menuWidth");
        QTest::addColumn<double>("leftGroupX");
        QTest::addColumn<double>("searchX");
        QTest::addColumn<double>("searchWidth");
        QTest::newRow("fits its column") << 1400.0 << 150.0 << true << 190.0 << 220.0 << 515.0 << 583.0;
        // The name wants 260 - 190 = 70 px more than its box. The region can spare 583 - 180 =
        // 403, so all 70 are granted: the group moves from 220 to 290, the region from 515 to 585,
        // and its width falls to 513.
        QTest::newRow("the whole name") << 1400.0 << 260.0 << true << 260.0 << 290.0 << 585.0 << 513.0;
        // 800 wide: A = 372, G = 145, so 35 px are spare above the search region's 180.
        QTest::newRow("part of what it wants") << 800.0 << 260.0 << true << 225.0 << 255.0 << 390.0 << 180.0;
        // Here A = 272, and 272 - 145 - 12 = 115 is already under 180. The spare room would be
        // -65; it counts as none, so the menu keeps its 190 and nothing moves.
        QTest::newRow("no room to spare") << 700.0 << 260.0 << true << 190.0 << 220.0 << 355.0 << 115.0;
        QTest::newRow("picker hidden") << 1400.0 << 260.0 << false << 190.0 << 220.0 << 515.0 << 583.0;
    }
    void aLongLibraryNameBorrowsRoom()
    {
        QFETCH(double, window);
        QFETCH(double, wanted);
        QFETCH(bool, pickerShown);
        QFETCH(double, menuWidth);
        QFETCH(double, leftGroupX);
        QFETCH(double, searchX);
        QFETCH(double, searchWidth);
        Inputs in = ordinary(window, 900);
        in.libraryMenuWanted = wanted;
        in.libraryPanelVisible = pickerShown;
        const Layout out = compute(in);
        QCOMPARE(out.libraryMenuWidth, menuWidth);
        QCOMPARE(out.leftGroupX, leftGroupX);
        QCOMPARE(out.searchX, searchX);
        QCOMPARE(out.searchWidth, searchWidth);
        // Borrowing moves the left group without resizing it, so its width must equal that of the
        // same window with no wanted width.
        QCOMPARE(out.leftGroupWidth, compute(ordinary(window, 900)).leftGroupWidth);
    }

    void searchFieldWidthTable_data()
    {
        QTest::addColumn<double>("offered");
        QTest::addColumn<double>("width");
        // Between its limits the field takes 46% of the offer. 300 would give 138 and is raised to
        // 180; 1200 would give 552 and is cut to 520. The offer less 8 is the upper bound even
        // below 180, so 150 gives 142, and 5 gives 0 instead of -3.
        QTest::newRow("300") << 300.0 << 180.0;
        QTest::newRow("1200") << 1200.0 << 520.0;
        QTest::newRow("150") << 150.0 << 142.0;
        QTest::newRow("900") << 900.0 << 414.0;
        QTest::newRow("5") << 5.0 << 0.0;
        // A share of infinity would be no usable width, so an unbounded offer must still give a
        // finite one: 193.2 is 46% of 420.
        QTest::newRow("unbounded") << std::numeric_limits<double>::infinity() << 193.2;
    }
    void searchFieldWidthTable()
    {
        QFETCH(double, offered);
        QFETCH(double, width);
        QCOMPARE(searchFieldWidth(offered), width);
    }

    void resolvesTheDetailAsset()
    {
        // Copies that share an id carry different file names, so the name alone shows which copy
        // was returned.
        const Asset selected = asset(QStringLiteral("a1"), QStringLiteral("selected.png"));
        const Asset loadedCopy = asset(QStringLiteral("a1"), QStringLiteral("loaded.png"));
        const Asset other = asset(QStringLiteral("a2"), QStringLiteral("other.png"));
        const Asset otherAgain = asset(QStringLiteral("a2"), QStringLiteral("second.png"));
        struct Case {
            const char *name;
            QString id;
            QList<Asset> loaded;
            std::optional<Asset> selected;
            std::optional<QString> filename;
        };
        const QList<Case> cases = {
            {"the selected one wins over a loaded copy", "a1", {loadedCopy}, selected, QStringLiteral("selected.png")},
            {"a selected asset of another id is passed over", "a2", {other}, selected, QStringLiteral("other.png")},
            {"the first loaded asset with the id", "a2", {other, otherAgain}, std::nullopt, QStringLiteral("other.png")},
            {"neither selected nor loaded", "a3", {other}, selected, std::nullopt},
            {"nothing loaded", "a1", {}, std::nullopt, std::nullopt},
        };
        // Presence is compared first. QVERIFY2 returns on a mismatch, so by the time both values
        // are dereferenced either both exist or the branch is skipped.
        for (const Case &c : cases) {
            const std::optional<Asset> found = resolveDetailAsset(c.id, c.loaded, c.selected);
            QVERIFY2(found.has_value() == c.filename.has_value(), c.name);
            if (found)
                QVERIFY2(found->filename == *c.filename, c.name);
        }
    }

    void breadcrumbTexts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "en";
        QTest::newRow("French") << "fr";
    }
    void breadcrumbTexts()
    {
        QFETCH(QString, language);
        const bool french = language == QLatin1String("fr");
        const auto texts = lookupAppLocalizations(QLocale(language));
        const auto labelOf = [french](const AssetFilter &filter) { return AssetFilterExt::label(filter, french, nullptr, nullptr); };
        const QString fallback = texts->titleBarAsset();
        // Checked against literal text because the table below uses this value both as input and
        // as expected result, and would not notice a wrong translation.
        QCOMPARE(fallback, french ? QStringLiteral("Ressource") : QStringLiteral("Asset"));
        const Asset titled = asset(QStringLiteral("a1"), QStringLiteral("sunset.png"), QStringLiteral("Evening"));
        const Asset untitled = asset(QStringLiteral("a2"), QStringLiteral("dawn.png"), QString());
        struct Case {
            const char *name;
            BreadcrumbInputs in;
            std::optional<QString> expected;
        };
        // Each input lists the view state, the resolved asset, a smart folder's name, the filter's
        // label and the fallback. Several rows fill a slot that must lose: "Folder" is ignored for
        // a tag group and for a detail view, and the fallback does not stand in for a filter view
        // without a label.
        const QList<Case> cases = {
            {"tag group", {TagGroupViewState{QStringLiteral("g"), QStringLiteral("Animals")}, {}, QStringLiteral("Folder"), {}, fallback},
             QStringLiteral("Super Tag")},
            {"titled asset", {DetailViewState{QStringLiteral("a1")}, titled, QStringLiteral("Folder"), {}, fallback},
             QStringLiteral("Evening")},
            {"empty title shows the file name", {DetailViewState{QStringLiteral("a2")}, untitled, {}, {}, fallback},
             QStringLiteral("dawn.png")},
            {"unknown asset", {DetailViewState{QStringLiteral("a9")}, std::nullopt, {}, {}, fallback}, fallback},
            {"smart folder wins over the filter",
             {FilterState{AssetFilter::all()}, {}, QStringLiteral("Best of"), labelOf(AssetFilter::all()), fallback},
             QStringLiteral("Best of")},
            {"filter label", {FilterState{AssetFilter::favorites()}, {}, {}, labelOf(AssetFilter::favorites()), fallback},
             labelOf(AssetFilter::favorites())},
            {"nothing to say", {FilterState{AssetFilter::all()}, {}, {}, std::nullopt, fallback}, std::nullopt},
        };
        // The expected filter label comes from the same labelOf as the input, so the loop proves
        // which text is chosen, not that it is translated; the literal comparison after it covers
        // that.
        for (const Case &c : cases)
            QVERIFY2(breadcrumbText(c.in) == c.expected, c.name);
        // The filter labels do follow the language.
        QCOMPARE(*labelOf(AssetFilter::allTags()), french ? QStringLiteral("Tous les tags") : QStringLiteral("All Tags"));
    }

    // The first argument picks the library or the details panel, the second says whether it is
    // visible now, so the text names the opposite action. No language is passed in, unlike for the
    // breadcrumb.
    void panelTooltipsAreEnglish()
    {
        QCOMPARE(panelToggleTooltip(true, true), QStringLiteral("Hide library panel"));
        QCOMPARE(panelToggleTooltip(true, false), QStringLiteral("Show library panel"));
        QCOMPARE(panelToggleTooltip(false, true), QStringLiteral("Hide details panel"));
        QCOMPARE(panelToggleTooltip(false, false), QStringLiteral("Show details panel"));
    }
};

// Runs on a QCoreApplication without a GUI, so these tests need no display; a test that opens a
// window cannot be added here without changing this macro.
QTEST_GUILESS_MAIN(TitleBarLayoutTest)
#include "title_bar_layout_test.moc"
