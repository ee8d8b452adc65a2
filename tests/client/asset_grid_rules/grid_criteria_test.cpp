// The chips' criteria as tables: shape limits and aspect texts, every rating mode, tags by id or
// by name in any group, folders, bounds, the whole end day of a date range, description text,
// MIME types and extensions, and how the chips flatten.
#include "features/asset_grid/rules/grid_criteria.h"

#include <QTest>
#include <cmath>
#include <limits>

namespace {

// Leaves every field but the id and size at its default, so a test sets just the fields it is
// about. A nullopt side stands for a size that is not known, which the tests keep apart from a
// stored 0.
Asset sized(std::optional<qint32> w, std::optional<qint32> h)
{
    Asset a;
    a.id = QStringLiteral("a");
    a.width = w;
    a.height = h;
    return a;
}

// The id is the type followed by the value, so two chips of one type with no value share an id.
// Lists, bounds and dates are not parameters; callers set them on the returned chip. Leaving out
// the mode gives an absent mode, not an empty one.
ActiveCenterFilter chip(const QString &type, const QString &value = {}, std::optional<QString> mode = std::nullopt)
{
    ActiveCenterFilter c;
    c.id = type + value;
    c.type = type;
    c.value = value;
    c.mode = mode;
    return c;
}

Tag tag(const QString &id, const QString &name)
{
    Tag t;
    t.id = id;
    t.name = name;
    return t;
}

Folder folder(const QString &id)
{
    Folder f;
    f.id = id;
    return f;
}

// Sends a list of one asset through the same two steps as a whole grid, building criteria from the
// chips and then filtering, so a size of 1 means kept and 0 means removed. Leaving out the tags is
// the state before the tag list has loaded.
bool passes(const Asset &asset, const QList<ActiveCenterFilter> &chips, const QList<Tag> &tags = {})
{
    return applyFilterCriteria({asset}, GridCriteria::buildWithTags(chips, tags)).size() == 1;
}

} // namespace

// Qt Test runs each private slot as a test of its own. There is no init step and no member data,
// so every slot builds its own assets and chips and can run alone or in any order.
class GridCriteriaTest : public QObject {
    Q_OBJECT

private slots:
    void shapeChipLimits()
    {
        // Rows come in pairs on both sides of a limit, and Square owns the limit itself. 1200 by
        // 1000 is a ratio of 1.2 and still Square, while 1201 tips it to Horizontal; 800 by 1000
        // is 0.8 and still Square, while 799 makes it Vertical. A side that is unknown or zero
        // fits no shape.
        struct Case { const char *shape; std::optional<qint32> w, h; bool pass; };
        const Case cases[] = {
            {"Square", 1200, 1000, true},     {"Horizontal", 1200, 1000, false}, {"Horizontal", 1201, 1000, true},
            {"Square", 800, 1000, true},      {"Vertical", 800, 1000, false},    {"Vertical", 799, 1000, true},
            {"Square", 799, 1000, false},     {"Square", std::nullopt, 1000, false},
            {"Horizontal", 1000, std::nullopt, false}, {"Square", 0, 0, false},
        };
        for (const Case &c : cases) {
            // An unknown side prints as -1, which keeps it apart from a real 0 in the failure
            // message.
            const QString label = QStringLiteral("%1 %2x%3").arg(QLatin1String(c.shape)).arg(c.w.value_or(-1)).arg(c.h.value_or(-1));
            QVERIFY2(passes(sized(c.w, c.h), {chip(QStringLiteral("shape"), QLatin1String(c.shape))}) == c.pass, qPrintable(label));
            // The same text in a shape list follows the same limits.
            ActiveCenterFilter listed = chip(QStringLiteral("shape"));
            listed.anyShapes = QStringList{QLatin1String(c.shape)};
            QVERIFY2(passes(sized(c.w, c.h), {listed}) == c.pass, qPrintable(label + QStringLiteral(" (list)")));
        }
        // Another value leaves the shape unset, so it narrows nothing.
        QVERIFY(passes(sized(std::nullopt, std::nullopt), {chip(QStringLiteral("shape"), QStringLiteral("Round"))}));
    }

    void shapeTexts()
    {
        // These rows call the text check directly, without chips. An aspect text allows some
        // slack: 1900 by 1080 is 1.759 against 1.778 for 16:9 and holds, while 1800 by 1080 is
        // 1.667 and does not. Sides may be fractions, as in 1.5:1. A zero divisor, letters, a
        // third part or an unknown name make the check fail, unlike an unknown value in a simple
        // chip, which narrows nothing.
        struct Case { const char *text; qint32 w, h; bool holds; };
        const Case cases[] = {
            {"16:9", 1920, 1080, true},  {"16:9", 1900, 1080, true},  {"16:9", 1800, 1080, false},
            {"16:0", 1920, 1080, false}, {"a:b", 1920, 1080, false},  {"16:9:1", 1920, 1080, false},
            {"1.5:1", 1500, 1000, true}, {"Diagonal", 1000, 1000, false}, {"16:9", 0, 1080, false},
            {"1:1", 1000, 1000, true},   {"Square", 1000, 1000, true},
        };
        for (const Case &c : cases)
            QVERIFY2(checkShapeString(sized(c.w, c.h), QLatin1String(c.text)) == c.holds,
                     qPrintable(QStringLiteral("%1 %2x%3").arg(QLatin1String(c.text)).arg(c.w).arg(c.h)));

        // Excluding a shape still needs a known size: 1920 by 1080 is removed as Horizontal, 1080
        // by 1920 stays, and an asset without a width is removed although it cannot be called
        // Horizontal.
        ActiveCenterFilter excluded = chip(QStringLiteral("shape"));
        excluded.excludeShapes = QStringList{QStringLiteral("Horizontal")};
        QVERIFY(!passes(sized(1920, 1080), {excluded}));
        QVERIFY(passes(sized(1080, 1920), {excluded}));
        QVERIFY2(!passes(sized(std::nullopt, 100), {excluded}), "an unknown size fails every shape list");
        // Every entry must hold at once. 2000 by 1000 is Horizontal, but its ratio of 2.0 is too
        // far from 1.778 to count as 16:9.
        ActiveCenterFilter both = chip(QStringLiteral("shape"));
        both.allShapes = QStringList{QStringLiteral("Horizontal"), QStringLiteral("16:9")};
        QVERIFY(passes(sized(1920, 1080), {both}));
        QVERIFY(!passes(sized(2000, 1000), {both}));
    }

    void everyRatingMode()
    {
        // Which of the ratings unrated, 1, 2, 3, 4, 5 each chip keeps.
        struct Case { const char *value; const char *mode; QList<int> kept; };
        // In the kept lists 0 stands for unrated. A chip without a mode acts as "min". Unrated
        // counts as 0 in comparisons, so "lt", "max" and "neq" keep it too. "rated" gives the same
        // result for the values 1 and 0, and a value that is not a number removes nothing.
        const Case cases[] = {
            {"3", nullptr, {3, 4, 5}},  {"3", "min", {3, 4, 5}},   {"3", "exact", {3}},
            {"3", "gt", {4, 5}},        {"3", "lt", {0, 1, 2}},    {"2", "max", {0, 1, 2}},
            {"3", "neq", {0, 1, 2, 4, 5}}, {"1", "rated", {1, 2, 3, 4, 5}}, {"0", "rated", {1, 2, 3, 4, 5}},
            {"unrated", "unrated", {0}}, {"0", "exact", {0}},       {"x", "min", {0, 1, 2, 3, 4, 5}},
        };
        for (const Case &c : cases) {
            // A null mode in the table has to become nullopt; wrapping it as text would give a
            // mode that is present but empty, and the row would no longer cover a chip without
            // one.
            const ActiveCenterFilter rating = chip(QStringLiteral("rating"), QLatin1String(c.value),
                                                   c.mode ? std::optional<QString>(QLatin1String(c.mode)) : std::nullopt);
            QList<int> kept;
            // Ratings are tried in ascending order and the result is compared as a list, so the
            // table must list its kept ratings in that order as well. At 0 the rating is left
            // unset rather than stored as 0; that case has its own check after the loop.
            for (int r = 0; r <= 5; ++r) {
                Asset a = sized(10, 10);
                if (r > 0)
                    a.rating = quint8(r);
                if (passes(a, {rating}))
                    kept.append(r);
            }
            QVERIFY2(kept == c.kept, qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(c.value), QLatin1String(c.mode ? c.mode : "(none)"))));
        }
        // A stored rating of 0 reads as unrated too.
        Asset zero = sized(1, 1);
        zero.rating = quint8(0);
        QVERIFY(passes(zero, {chip(QStringLiteral("rating"), QStringLiteral("unrated"), QStringLiteral("unrated"))}));
        // A chip asking for unrated assets must count as active, because inactive criteria hand
        // the whole list back unfiltered.
        QVERIFY(GridCriteria::buildWithTags({chip(QStringLiteral("rating"), QStringLiteral("unrated"), QStringLiteral("unrated"))}, {})
                    .hasActiveFilters());
    }

    void tagsByIdOrName()
    {
        // The asset's cat has the id t-cat2, while the library below knows only t-cat1, named Cat.
        // Matching the two therefore has to go through the name and ignore case. Sky is present
        // only in the plain name list, with no id or group.
        Asset a = sized(1, 1);
        a.groupedTags.insert(QStringLiteral("animals"), {tag(QStringLiteral("t-cat2"), QStringLiteral("cat"))});
        a.groupedTags.insert(QStringLiteral("colours"), {tag(QStringLiteral("t-red"), QStringLiteral("Red"))});
        a.tagNames = QStringList{QStringLiteral("Sky")};
        const QList<Tag> library{tag(QStringLiteral("t-cat1"), QStringLiteral("Cat")), tag(QStringLiteral("t-red"), QStringLiteral("Red")),
                                 tag(QStringLiteral("t-dog"), QStringLiteral("Dog"))};

        struct Case { const char *name; QStringList any, all, excluded; const char *value; bool pass; };
        // With the library at hand an entry that is a known id also matches by that tag's name:
        // t-cat1 reads as Cat and finds the asset's cat. An entry the library does not know, such
        // as sky, is matched as it stands. The simple chip rows go through the chip's single value
        // and follow the same rule.
        const Case cases[] = {
            {"another group's tag of the same name", {QStringLiteral("t-cat1")}, {}, {}, "", true},
            {"by id", {QStringLiteral("t-red")}, {}, {}, "", true},
            {"by the asset's own name list", {QStringLiteral("sky")}, {}, {}, "", true},
            {"an unknown id", {QStringLiteral("t-none")}, {}, {}, "", false},
            {"any of two", {QStringLiteral("t-dog"), QStringLiteral("t-red")}, {}, {}, "", true},
            {"all of two, one missing", {}, {QStringLiteral("t-red"), QStringLiteral("t-dog")}, {}, "", false},
            {"all of two", {}, {QStringLiteral("t-red"), QStringLiteral("t-cat1")}, {}, "", true},
            {"excluded by name", {}, {}, {QStringLiteral("t-cat1")}, "", false},
            {"excluded, not carried", {}, {}, {QStringLiteral("t-dog")}, "", true},
            {"simple chip by id", {}, {}, {}, "t-dog", false},
            {"simple chip by name", {}, {}, {}, "t-cat1", true},
        };
        for (const Case &c : cases) {
            ActiveCenterFilter t = chip(QStringLiteral("tag"), QLatin1String(c.value));
            // A list is assigned only when the row names one, so in the other rows that field
            // keeps the default of a new chip.
            if (!c.any.isEmpty())
                t.anyTagIds = c.any;
            if (!c.all.isEmpty())
                t.allTagIds = c.all;
            if (!c.excluded.isEmpty())
                t.excludeTagIds = c.excluded;
            QVERIFY2(passes(a, {t}, library) == c.pass, c.name);
        }
        // Before the tag list loads, entries stay ids and match only by id.
        ActiveCenterFilter byId = chip(QStringLiteral("tag"), QStringLiteral("t-cat1"));
        // This same chip passes in the table above. Without the library t-cat1 cannot be turned
        // into Cat, and the asset's only cat id is t-cat2.
        QVERIFY(!passes(a, {byId}, {}));
        QVERIFY(passes(a, {chip(QStringLiteral("tag"), QStringLiteral("t-cat2"))}, {}));
    }

    void folders()
    {
        // The asset sits in f1 and f2 and never in f9. The folders here carry nothing but an id,
        // so unlike tags they can match by id alone.
        Asset a = sized(1, 1);
        a.folders = {folder(QStringLiteral("f1")), folder(QStringLiteral("f2"))};
        struct Case { const char *name; QStringList any, all, excluded; const char *value; bool pass; };
        const Case cases[] = {
            {"simple chip, in", {}, {}, {}, "f2", true},
            {"simple chip, not in", {}, {}, {}, "f9", false},
            {"any", {QStringLiteral("f9"), QStringLiteral("f1")}, {}, {}, "", true},
            {"all", {}, {QStringLiteral("f1"), QStringLiteral("f2")}, {}, "", true},
            {"all, one missing", {}, {QStringLiteral("f1"), QStringLiteral("f9")}, {}, "", false},
            {"excluded", {}, {}, {QStringLiteral("f2")}, "", false},
            {"excluded elsewhere", {}, {}, {QStringLiteral("f9")}, "", true},
        };
        for (const Case &c : cases) {
            ActiveCenterFilter f = chip(QStringLiteral("folder"), QLatin1String(c.value));
            if (!c.any.isEmpty())
                f.anyFolderIds = c.any;
            if (!c.all.isEmpty())
                f.allFolderIds = c.all;
            if (!c.excluded.isEmpty())
                f.excludeFolderIds = c.excluded;
            QVERIFY2(passes(a, {f}) == c.pass, c.name);
        }
    }

    void boundsAndFirstChipOnly()
    {
        ActiveCenterFilter dims = chip(QStringLiteral("Dimensions"), QStringLiteral("custom"));
        dims.maxWidth = 100;
        // The copy tightens the maximum to 10, so an asset 50 wide would fail if both chips were
        // applied or if the last one won.
        ActiveCenterFilter later = dims;
        later.maxWidth = 10;
        QVERIFY2(passes(sized(std::nullopt, std::nullopt), {dims}), "an unknown width is 0, under any maximum");
        QVERIFY2(passes(sized(50, 50), {dims, later}), "only the first Dimensions chip counts");
        QVERIFY(!passes(sized(150, 50), {dims}));
        ActiveCenterFilter minH = chip(QStringLiteral("Dimensions"));
        minH.minHeight = 60;
        QVERIFY(!passes(sized(50, 50), {minH}));

        ActiveCenterFilter duration = chip(QStringLiteral("Duration"));
        duration.minDuration = 5.0;
        // With both ends set, 7.5 lies inside the range and 11 is over the maximum. An absent
        // duration counts as 0 and so falls under the minimum of 5.
        duration.maxDuration = 10.0;
        Asset clip = sized(1, 1);
        clip.duration = 7.5;
        QVERIFY(passes(clip, {duration}));
        clip.duration = 11.0;
        QVERIFY(!passes(clip, {duration}));
        // Ordering comparisons with NaN are false, so this passes only while the check rejects
        // values outside the bounds. Rewriting it to accept values inside the bounds would turn
        // the result around.
        clip.duration = std::numeric_limits<double>::quiet_NaN();
        QVERIFY2(passes(clip, {duration}), "a duration that is not a number passes");
        clip.duration = std::nullopt;
        QVERIFY2(!passes(clip, {duration}), "an unknown duration is 0");

        ActiveCenterFilter size = chip(QStringLiteral("FileSize"));
        // The minimum is inclusive: 999 is removed and 1000 stays.
        size.minFileSize = 1000;
        Asset file = sized(1, 1);
        file.fileSize = 999;
        QVERIFY(!passes(file, {size}));
        file.fileSize = 1000;
        QVERIFY(passes(file, {size}));
    }

    void wholeEndDay()
    {
        const QDateTime from(QDate(2024, 3, 8), QTime(0, 0));
        // The end is given as the midnight that opens March 10. A time of 23:59:59 on that day is
        // later than this value, so it passes only because the range is stretched to the end of
        // the day.
        const QDateTime to(QDate(2024, 3, 10), QTime(0, 0));
        ActiveCenterFilter added = chip(QStringLiteral("DateAdded"), QStringLiteral("custom"));
        added.dateFrom = from;
        added.dateTo = to;
        struct Case { const char *name; QString importedAt; bool pass; };
        // Takes a local time and writes it as UTC text, as the range itself is in local time. The
        // rows then hold in whatever time zone the test runs.
        const auto at = [](QDate d, QTime t) { return QDateTime(d, t).toUTC().toString(Qt::ISODateWithMs); };
        const Case cases[] = {
            {"late on the end day", at(QDate(2024, 3, 10), QTime(23, 59, 59)), true},
            {"the next day", at(QDate(2024, 3, 11), QTime(0, 0, 1)), false},
            {"the start", at(QDate(2024, 3, 8), QTime(0, 0)), true},
            {"just before the start", at(QDate(2024, 3, 7), QTime(23, 59, 59)), false},
            {"a text that does not read", QStringLiteral("yesterday"), true},
        };
        for (const Case &c : cases) {
            Asset a = sized(1, 1);
            a.importedAt = c.importedAt;
            QVERIFY2(passes(a, {added}) == c.pass, c.name);
        }
        ActiveCenterFilter modified = chip(QStringLiteral("DateModified"));
        // Only the end is set here, and that is enough to reject a time after March 10.
        modified.dateTo = to;
        Asset a = sized(1, 1);
        a.importedAt = at(QDate(2030, 1, 1), QTime(0, 0));
        a.modifiedAt = at(QDate(2024, 3, 12), QTime(0, 0));
        QVERIFY(!passes(a, {modified}));
        QVERIFY2(passes(a, {added}) == false, "the added range reads the imported time");
    }

    void descriptionAndTypes()
    {
        Asset a = sized(1, 1);
        a.description = QStringLiteral("A Red Fox");
        a.mimeType = QStringLiteral("image/png");
        ActiveCenterFilter contains = chip(QStringLiteral("Description"));
        contains.textQuery = QStringLiteral("red");
        QVERIFY(passes(a, {contains}));
        // The copy keeps the query "red", so only the flag differs. An exact match compares the
        // whole description, still ignoring case: "red" fails against "A Red Fox" and "a red fox"
        // passes.
        ActiveCenterFilter exact = contains;
        exact.exactMatch = true;
        QVERIFY(!passes(a, {exact}));
        exact.textQuery = QStringLiteral("a red fox");
        QVERIFY(passes(a, {exact}));
        QVERIFY2(!passes(sized(1, 1), {contains}), "no description is the empty text");

        ActiveCenterFilter mime = chip(QStringLiteral("type"));
        mime.includeMimeTypes = QStringList{QStringLiteral("image/jpeg")};
        QVERIFY(!passes(a, {mime}));
        mime.includeMimeTypes = QStringList{QStringLiteral("image/png")};
        QVERIFY(passes(a, {mime}));
        // The include list still names image/png from the step before, so this shows that an
        // exclusion wins when both lists name the same type.
        mime.excludeMimeTypes = QStringList{QStringLiteral("image/png")};
        QVERIFY(!passes(a, {mime}));

        struct Case { const char *file; QStringList include, exclude; bool pass; };
        // The extension is the part after the last dot in any letter case: archive.tar.GZ counts
        // as gz and not as tar. A name without a dot is taken whole, so README matches readme.
        const Case cases[] = {
            {"README", {QStringLiteral("readme")}, {}, true},
            {"archive.tar.GZ", {QStringLiteral("gz")}, {}, true},
            {"archive.tar.GZ", {QStringLiteral("tar")}, {}, false},
            {"photo.JPG", {}, {QStringLiteral("jpg")}, false},
            {"photo.png", {}, {QStringLiteral("jpg")}, true},
        };
        for (const Case &c : cases) {
            Asset f = sized(1, 1);
            f.filename = QLatin1String(c.file);
            ActiveCenterFilter types = chip(QStringLiteral("type"));
            if (!c.include.isEmpty())
                types.includeExtensions = c.include;
            if (!c.exclude.isEmpty())
                types.excludeExtensions = c.exclude;
            QVERIFY2(passes(f, {types}) == c.pass, c.file);
        }
    }

    void inactiveKeepsTheListAndSideChipsRemoveNothing()
    {
        const QList<Asset> assets{sized(1, 1), sized(std::nullopt, std::nullopt)};
        const QList<Asset> same = applyFilterCriteria(assets, GridCriteria::buildWithTags({chip(QStringLiteral("reaction"), QStringLiteral("x"))}, {}));
        // Copies of a QList share one buffer until one of them is written to, and constData does
        // not detach. Equal pointers therefore prove that no new list was built, which comparing
        // the contents could not show.
        QVERIFY2(same.constData() == assets.constData(), "no active criteria hand back the list itself");

        for (const ActiveCenterFilter &side : {chip(QStringLiteral("color"), QStringLiteral("#FF0000")), chip(QStringLiteral("favorite"), QStringLiteral("true"))}) {
            const FilterCriteria c = GridCriteria::buildWithTags({side}, {});
            // Being active rules out the shortcut of handing the list back, so the next check
            // shows that the filter ran and still removed neither asset.
            QVERIFY(c.hasActiveFilters());
            QCOMPARE(applyFilterCriteria(assets, c).size(), assets.size());
        }
    }

    void flatteningKeepsListsAndValues()
    {
        ActiveCenterFilter shape = chip(QStringLiteral("shape"), QStringLiteral("Square"));
        shape.anyShapes = QStringList{QStringLiteral("4:3")};
        ActiveCenterFilter laterShape = chip(QStringLiteral("shape"), QStringLiteral("Vertical"));
        ActiveCenterFilter tagChip = chip(QStringLiteral("tag"), QStringLiteral("t1"));
        tagChip.anyTagIds = QStringList{QStringLiteral("t2")};
        ActiveCenterFilter excludedTags = chip(QStringLiteral("tag"), QStringLiteral("t3"));
        excludedTags.excludeTagIds = QStringList{QStringLiteral("t4")};
        ActiveCenterFilter colors = chip(QStringLiteral("color"), QStringLiteral("#000000"));
        colors.colors = QStringList{QStringLiteral("#111111"), QStringLiteral("#222222")};

        const FilterCriteria c = GridCriteria::buildWithTags({shape, laterShape, tagChip, excludedTags, colors},
                                                     {tag(QStringLiteral("t1"), QStringLiteral("One")), tag(QStringLiteral("t4"), QStringLiteral("Four"))});
        // For the single shape the last chip wins, Vertical over Square, whereas for Dimensions
        // the first one counts. The later chip has no list, and the 4:3 of the first one is kept.
        QCOMPARE(c.shape, std::optional<AssetShape>(AssetShape::vertical));
        QCOMPARE(c.anyShapes, QStringList{QStringLiteral("4:3")});
        // The chip's list comes before its own value. t2 is not in the library and stays an id,
        // while t1 turns into One. The value t3 is not among them, because its chip carries an
        // exclude list.
        QCOMPARE(c.anyTags, (QStringList{QStringLiteral("t2"), QStringLiteral("One")}));
        QCOMPARE(c.excludeTags, QStringList{QStringLiteral("Four")});
        // The chip's list takes the place of its value, so #000000 does not appear.
        QCOMPARE(c.colors, (QStringList{QStringLiteral("#111111"), QStringLiteral("#222222")}));

        // Without any shape chip the result is empty, so callers have to test it before reading
        // from it.
        QVERIFY(!GridCriteria::shapeOnly({chip(QStringLiteral("color"), QStringLiteral("#fff"))}));
        const auto shapes = GridCriteria::shapeOnly({chip(QStringLiteral("tag"), QStringLiteral("t1")), shape, laterShape});
        QVERIFY(shapes);
        // Here the values of all shape chips are gathered into the list and the single shape stays
        // unset, so Square is not lost to Vertical as it is above. The tag chip is passed over,
        // and the first chip's own 4:3 entry does not appear.
        QCOMPARE(shapes->anyShapes, (QStringList{QStringLiteral("Square"), QStringLiteral("Vertical")}));
        QVERIFY(!shapes->shape);
        QVERIFY(shapes->anyTags.isEmpty());
    }
};

// Runs on a QCoreApplication without a GUI, which suffices for plain data; a test that needs a
// window would have to use QTEST_MAIN instead.
QTEST_GUILESS_MAIN(GridCriteriaTest)
#include "grid_criteria_test.moc"
