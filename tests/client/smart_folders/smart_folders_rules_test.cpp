// The smart folder rules without views, as tables: the query walk, the stored pins, colour and
// search values, sizes and durations, the rule row's fields and operators with their labels in
// both languages, the sidebar's tree, the pickers' round trips, reaction conditions, the date
// presets, and every converter from the filter bar and the main filter to rules.
#include "core/smart_folders/smart_folder_queries.h"
#include "features/center_filter/logic/date_presets.h"
#include "features/center_filter/logic/filter_rules.h"
#include "features/smart_folders/logic/picker_values.h"
#include "features/smart_folders/logic/rule_fields.h"
#include "features/smart_folders/logic/rule_values.h"
#include "features/smart_folders/smart_folders_store.h"
#include "localization/app_localizations.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

// The RuleRow test asks both objects for the same keys, so a label is checked in English and
// French side by side.
const AppLocalizationsEn en;
const AppLocalizationsFr fr;

// Literals are read as UTF-8 because the tables hold accented French text and emoji, which a
// Latin-1 reading would garble. QString treats a null and an empty string as equal, so s("") also
// matches QString().
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// The parameters put field and operator first so that callers can leave out the value and the
// conjunction; the braces below follow the struct's own order, conjunction first.
SmartFolderRule rule(FieldType f, Operator o, const char *v = "", Conjunction c = Conjunction::and_)
{
    return {c, f, o, s(v)};
}

// The id doubles as the name and as the value of the folder's single rule. That lets names() tell
// from a bare query which folder it came from.
SmartFolder folder(const char *id, std::optional<const char *> parent = std::nullopt)
{
    SmartFolder f;
    f.id = s(id);
    f.name = s(id);
    f.query.rules = {rule(FieldType::title, Operator::eq, id)};
    if (parent)
        f.parentId = s(*parent);
    return f;
}

// Takes the first rule's value of each query, which for folder() is the folder's id, so the result
// shows the order of the walk. Each query must hold at least one rule, since first() may not be
// called on an empty list.
QStringList names(const QList<SmartFolderQuery> &queries)
{
    QStringList out;
    for (const auto &q : queries)
        out << q.rules.first().value;
    return out;
}

// Writes rules in the compact form the converter tables expect, such as: and tag eq ["Summer"]. A
// rule with an empty value ends in a space, which is why some expected texts do too. All four
// texts go into a single arg() call, so a value that itself contains a place marker like %1 is not
// filled in again. No rules give an empty string.
QString show(const QList<SmartFolderRule> &rules)
{
    QStringList out;
    for (const auto &r : rules)
        out << QStringLiteral("%1 %2 %3 %4")
                   .arg(r.conjunction == Conjunction::or_ ? "or" : "and", SmartFolderRules::fieldKey(r.field),
                        SmartFolderRules::operatorKey(r.operator_), r.value);
    return out.join(QStringLiteral(" | "));
}

} // namespace

TEST(QueryWalk, AncestorsFirstAndStopsAtMissingOrVisited)
{
    // From C the walk climbs to B and A and returns the root first. An unknown parent ends the
    // climb, leaving C alone. In the loop A to B to A, B is added once and the second A stops the
    // walk, giving B, A; a folder that is its own parent appears once. The last row shows that the
    // starting folder is returned even when the list does not hold it.
    const struct {
        QList<SmartFolder> all;
        SmartFolder of;
        QStringList expected;
    } cases[] = {
        {{folder("A"), folder("B", "A"), folder("C", "B")}, folder("C", "B"), {s("A"), s("B"), s("C")}},
        {{folder("C", "gone")}, folder("C", "gone"), {s("C")}},
        {{folder("A", "B"), folder("B", "A")}, folder("A", "B"), {s("B"), s("A")}},
        {{folder("A", "A")}, folder("A", "A"), {s("A")}},
        {{}, folder("C", "B"), {s("C")}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(names(SmartFolderQueries::effective(c.of, c.all)), c.expected) << c.of.id.toStdString();
}

TEST(Pins, ParseAndToggle)
{
    // Entries are trimmed and blank ones dropped.
    EXPECT_EQ(PinnedSmartFoldersController::parse(s(" a , ,b ")), (QStringList{s("a"), s("b")}));
    // Parsing keeps duplicates; the toggle below has to cope with them.
    EXPECT_EQ(PinnedSmartFoldersController::parse(s("a,a")), (QStringList{s("a"), s("a")}));
    EXPECT_EQ(PinnedSmartFoldersController::parse(std::nullopt), QStringList());
    // Toggling a pinned id removes a single occurrence, so two entries of a leave one.
    EXPECT_EQ(PinnedSmartFoldersController::toggled({s("a"), s("a")}, s("a")), QStringList{s("a")});
    // Removing from the middle keeps the order of the remaining pins.
    EXPECT_EQ(PinnedSmartFoldersController::toggled({s("x"), s("y"), s("z")}, s("y")), (QStringList{s("x"), s("z")}));
    EXPECT_EQ(PinnedSmartFoldersController::toggled({}, s("x")), QStringList{s("x")});
}

TEST(ColorValue, ReadsLenientlyAndWritesCompactly)
{
    using E = SmartFolderColorRuleEntry;
    // Blank text gives no entries, and a bare or quoted hex gets tolerance 0. Tolerances are held
    // to 0..100 and rounded, so 150 becomes 100, -3 becomes 0 and 12.5 becomes 13; one written as
    // a string counts as 0. Duplicates are compared after normalising the case, and the first
    // wins: FF0000 keeps 10, not 50. List items that are no six-digit colour are dropped without
    // spoiling the others, as the last row shows.
    const struct {
        const char *text;
        QList<E> expected;
    } cases[] = {
        {"", {}},
        {"   ", {}},
        {"#ff8800", {{s("FF8800"), 0}}},
        {"\"#ff8800\"", {{s("FF8800"), 0}}},
        {R"({"hex":"ff8800","tolerance":150})", {{s("FF8800"), 100}}},
        {R"({"hex":"ff8800","tolerance":-3})", {{s("FF8800"), 0}}},
        {R"({"hex":"ff8800","tolerance":12.5})", {{s("FF8800"), 13}}},
        {R"({"hex":"ff8800","tolerance":"20"})", {{s("FF8800"), 0}}},
        {R"([{"hex":"ff0000","tolerance":10},{"hex":"FF0000","tolerance":50}])", {{s("FF0000"), 10}}},
        {R"(["#fff0","#ff00ff00","GG0000","##ff0000",3,null])", {}},
        {R"([{"hex":5},{"tolerance":5},{"hex":"00ff00"}])", {{s("00FF00"), 0}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parseSmartFolderColorRuleValue(s(c.text)), c.expected) << c.text;
    // No colours are stored as an empty string, not as an empty JSON list.
    EXPECT_EQ(encodeSmartFolderColorRuleValue({}), QString());
    // The stored text is compared character by character, so key order, upper case and the lack of
    // spaces are all part of the format.
    EXPECT_EQ(encodeSmartFolderColorRuleValue({{s("FF0000"), 20}, {s("00FF00"), 0}}),
              s(R"([{"hex":"FF0000","tolerance":20},{"hex":"00FF00","tolerance":0}])"));
    EXPECT_EQ(normalizeSmartFolderColorHex(s(" #a1b2c3 ")), s("A1B2C3"));
    // One # is taken out wherever it stands. That fits the ##ff0000 row above, where a second #
    // would remain and the entry is refused.
    EXPECT_EQ(normalizeSmartFolderColorHex(s("a1b2#c3")), s("A1B2C3"));
    // Five digits are not padded; the result holds no value.
    EXPECT_FALSE(normalizeSmartFolderColorHex(s("#a1b2c")));
}

TEST(SearchValue, ReadsLenientlyAndWritesCompactly)
{
    const QStringList all = allSmartFolderSearchScopes();
    // Pins the number of scopes. Adding one changes this figure and the 18 at the end of the test.
    ASSERT_EQ(all.size(), 19);
    // Text that is not a JSON object with a string query is taken whole as the search text, spaces
    // included, and searches all scopes. A missing scopes key also means all scopes, while an
    // empty list stays empty, so the two must not be merged. Unknown, repeated and non-string
    // scope names are dropped.
    const struct {
        const char *text;
        SmartFolderSearchRuleValue expected;
    } cases[] = {
        {" cats ", {s(" cats "), all}},
        {R"({"query":"cats"})", {s("cats"), all}},
        {R"({"query":"cats","scopes":[]})", {s("cats"), {}}},
        {R"({"query":"cats","scopes":["tags","nope","tags",4]})", {s("cats"), {s("tags")}}},
        {R"({"query":7,"scopes":["tags"]})", {s(R"({"query":7,"scopes":["tags"]})"), all}},
        {R"(["a"])", {s(R"(["a"])"), all}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SmartFolderSearchRuleValue::fromJson(s(c.text)), c.expected) << c.text;
    EXPECT_EQ((SmartFolderSearchRuleValue{s("cats"), {s("tags"), s("notes")}}.encode()), s(R"({"query":"cats","scopes":["tags","notes"]})"));
    // A scope missing from the switches counts as on: turning title off leaves 19 - 1 = 18, and
    // naming tags as on changes nothing.
    EXPECT_EQ(activeSmartFolderSearchScopes({{s("title"), false}, {s("tags"), true}}).size(), 18);
}

TEST(Units, DecomposeAndWrite)
{
    using U = SmartFolderRules::UnitValue;
    // The 64-bit type matters: gb * 3 is 3221225472, more than a 32-bit int holds, before it is
    // halved.
    const qint64 mb = 1048576, gb = 1073741824;
    // The largest unit that divides the size evenly is chosen, so 1.5 GB shows as 1536 MB. When no
    // unit above bytes fits evenly, the largest one reached is used with one decimal: 1536 gives
    // 1.5 KB, and 1048577 gives 1.0 MB, where the decimal remains although it is zero. Empty, zero
    // and unreadable values give empty text with MB.
    const struct {
        QString value;
        U size;
    } sizes[] = {
        {s(""), {s(""), s("MB")}},          {s("0"), {s(""), s("MB")}},          {s("500"), {s("500"), s("B")}},
        {s("1024"), {s("1"), s("KB")}},     {s("1536"), {s("1.5"), s("KB")}},    {s("1048576"), {s("1"), s("MB")}},
        {s("1048577"), {s("1.0"), s("MB")}}, {QString::number(mb * 3 / 2), {s("1536"), s("KB")}},
        {QString::number(gb), {s("1"), s("GB")}}, {QString::number(gb * 3 / 2), {s("1536"), s("MB")}},
        {s("abc"), {s(""), s("MB")}},
    };
    for (const auto &c : sizes)
        EXPECT_EQ(SmartFolderRules::decomposeBytes(c.value), c.size) << c.value.toStdString();
    // Durations follow the same pattern: 5400 is a whole 90 min rather than 1.5 hr, while 3700
    // fits neither minutes nor hours evenly and becomes 1.0 hr. An empty value falls back to
    // seconds, not to a larger unit.
    const struct {
        const char *value;
        U duration;
    } durations[] = {{"", {s(""), s("sec")}}, {"45", {s("45"), s("sec")}}, {"90", {s("1.5"), s("min")}},
                     {"120", {s("2"), s("min")}}, {"5400", {s("90"), s("min")}}, {"7200", {s("2"), s("hr")}},
                     {"3700", {s("1.0"), s("hr")}}};
    for (const auto &c : durations)
        EXPECT_EQ(SmartFolderRules::decomposeSeconds(s(c.value)), c.duration) << c.value;
    // The number is multiplied by its unit and rounded to a whole count, halves going away from
    // zero: 1.5 * 1048576 = 1572864, 0.5 B gives 1 and -1.5 B gives -2. Negative input is thus
    // written as it is, not replaced by 0. The 5 GB row needs more than 32 bits.
    const struct {
        const char *text, *unit, *written;
    } writes[] = {
        {"1.5", "MB", "1572864"}, {"1024", "KB", "1048576"}, {"2.5", "min", "150"}, {"0.5", "B", "1"},
        {"", "GB", "0"},          {"5", "GB", "5368709120"}, {"abc", "MB", "0"},    {"-1.5", "B", "-2"},
        // Text that reads as no finite number, or overflows a 64-bit count, writes what unreadable text does.
        {"Infinity", "GB", "0"},  {"NaN", "GB", "0"},        {"1e30", "GB", "0"},
    };
    for (const auto &c : writes)
        EXPECT_EQ(SmartFolderRules::writeInUnit(s(c.text), s(c.unit)), s(c.written)) << c.text << " " << c.unit;
}

TEST(RuleRow, FieldsOperatorsAndLabels)
{
    const QList<FieldType> menu = SmartFolderRules::fieldMenu();
    EXPECT_EQ(menu.first(), FieldType::searchText);
    // Search text heads the menu, so it must not turn up again further down among the other
    // fields.
    EXPECT_EQ(menu.count(FieldType::searchText), 1);
    // Pins the menu's length; a field added to the menu has to be counted here.
    EXPECT_EQ(menu.size(), 23);
    // A field change: the seed value and operator, the conjunction kept, the old value dropped.
    const SmartFolderRule start = rule(FieldType::title, Operator::contains, "x", Conjunction::or_);
    // Rating, shape, media type and favourite start with a value that already forms a complete
    // rule; tag, reaction, date and width start empty. The start rule uses or, contains and x,
    // none of which is a seed, so a leftover operator or value would show up.
    const struct {
        FieldType field;
        Operator op;
        const char *value;
    } seeds[] = {{FieldType::tag, Operator::listAny, ""},         {FieldType::rating, Operator::eq, "3"},
                 {FieldType::dateImported, Operator::eq, ""},   {FieldType::shape, Operator::eq, "horizontal"},
                 {FieldType::mediaType, Operator::listAny, "image"}, {FieldType::isFavorite, Operator::eq, "true"},
                 {FieldType::reaction, Operator::listAny, ""},   {FieldType::width, Operator::eq, ""}};
    for (const auto &c : seeds) {
        const SmartFolderRule next = SmartFolderRules::withField(start, c.field);
        EXPECT_EQ(next, (SmartFolderRule{Conjunction::or_, c.field, c.op, s(c.value)})) << int(c.field);
    }
    // Checked apart from the table because its value is JSON: it is parsed and compared by
    // meaning, an empty query over all scopes, instead of as text.
    const SmartFolderRule search = SmartFolderRules::withField(start, FieldType::searchText);
    EXPECT_EQ(search.operator_, Operator::contains);
    EXPECT_EQ(SmartFolderSearchRuleValue::fromJson(search.value), (SmartFolderSearchRuleValue{QString(), allSmartFolderSearchScopes()}));
    // What the operator menu shows: the stored operator stays as it is.
    EXPECT_EQ(SmartFolderRules::shownOperator(rule(FieldType::mediaType, Operator::neq)), Operator::listNone);
    // An operator can be translated for display: neq on media type shows as its list form
    // listNone, and gt on colour falls back to listAny, while isEmpty on tag comes back unchanged.
    EXPECT_EQ(SmartFolderRules::shownOperator(rule(FieldType::color, Operator::gt)), Operator::listAny);
    EXPECT_EQ(SmartFolderRules::shownOperator(rule(FieldType::tag, Operator::isEmpty)), Operator::isEmpty);
    // The label depends on the operator and the field together. eq reads "is exactly" for a tag,
    // "is on" for a date and "is" for a shape; gte reads "is on or after" for a date but "at
    // least" for a rating. operatorLabelKey therefore needs both to pick the key.
    const struct {
        Operator op;
        FieldType field;
        const char *english, *french;
    } labels[] = {
        {Operator::eq, FieldType::tag, "is exactly", "is exactly"},
        {Operator::isEmpty, FieldType::rating, "is unrated", "is unrated"},
        {Operator::isEmpty, FieldType::tag, "has no tags", "has no tags"},
        {Operator::isNotEmpty, FieldType::title, "is not empty", "is not empty"},
        {Operator::eq, FieldType::dateImported, "is on", "est le"},
        {Operator::gte, FieldType::dateModified, "is on or after", "est le ou après"},
        {Operator::eq, FieldType::shape, "is", "est"},
        {Operator::neq, FieldType::width, "is not equal to", "n'est pas égal à"},
        {Operator::listNone, FieldType::folder, "is none of", "aucun de"},
        {Operator::gte, FieldType::rating, "at least", "au moins"},
    };
    for (const auto &c : labels) {
        const QString key = SmartFolderRules::operatorLabelKey(c.op, c.field);
        EXPECT_EQ(en.select(s("smartFolderOperator"), key), s(c.english)) << key.toStdString();
        EXPECT_EQ(fr.select(s("smartFolderOperator"), key), s(c.french)) << key.toStdString();
    }
    EXPECT_EQ(fr.select(s("smartFolderField"), s("searchText")), s("Texte recherché"));
    // Zero has a wording of its own in both languages instead of a count of 0.
    EXPECT_EQ(en.smartFolderMatches(0), s("no matches found"));
    EXPECT_EQ(en.smartFolderMatches(12), s("12 matches found"));
    EXPECT_EQ(fr.smartFolderMatches(0), s("aucune correspondance trouvée"));
}

TEST(SidebarTree, ParentsBeforeChildrenThenOrphans)
{
    // Draws each line as one dot per level of depth followed by the id, so nesting and order are
    // compared in one go.
    const auto lines = [](const QList<SmartFolder> &all) {
        QStringList out;
        for (const auto &l : SmartFolderRules::flattenSmartFolderTree(all))
            out << QString(l.depth, QLatin1Char('.')) + l.folder.id;
        return out;
    };
    // The list names children before their parents, yet each parent is written first. The roots D
    // and A keep their order in the list.
    EXPECT_EQ(lines({folder("D"), folder("C", "B"), folder("B", "A"), folder("A")}),
              (QStringList{s("D"), s("A"), s(".B"), s("..C")}));
    // T is the one true root. X names a missing parent, and P and Q name each other, so none of
    // the three can be reached from a root. They follow at depth 0 in list order, each once, so
    // that no folder vanishes from the sidebar and the loop does not run forever.
    EXPECT_EQ(lines({folder("X", "gone"), folder("P", "Q"), folder("Q", "P"), folder("T")}),
              (QStringList{s("T"), s("X"), s("P"), s("Q")}));
}

TEST(Pickers, NamesAndIdsBothWays)
{
    using namespace SmartFolderPickers;
    // A stored entry may be a tag's name in any case or already an id: summer gives t1 and t2
    // stays t2. An entry that matches neither is passed on unchanged.
    const QList<NamedItem> tags = {{s("t1"), s("Summer")}, {s("t2"), s("Winter")}};
    // summer finds Summer; the next report writes the tag's own case.
    const QStringList ids = tagIdsFor(pickerEntries(s(R"(["summer","t2","unknown"])")), tags);
    EXPECT_EQ(ids, (QStringList{s("t1"), s("t2"), s("unknown")}));
    // Going back to names drops ids without a tag, so unknown is missing from the written value.
    EXPECT_EQ(namesValue(namesFor(ids, tags)), s(R"(["Summer","Winter"])"));
    // The two readers differ on a list with a non-string item: this one keeps what stands before
    // the 3, so b is absent, while chipEntries below returns the whole text as one entry.
    EXPECT_EQ(pickerEntries(s(R"(["a",3,"b"])")), QStringList{s("a")});
    EXPECT_EQ(chipEntries(s(R"(["a",3,"b"])")), QStringList{s(R"(["a",3,"b"])")});
    EXPECT_EQ(chipEntries(s("")), QStringList());
    EXPECT_EQ(namesValue({}), QString());
    // Two folders share the name Trips. The name resolves to the first, f1, and not to f3; trips
    // adds nothing further, and f2 is accepted as an id.
    const QList<NamedItem> folders = {{s("f1"), s("Trips")}, {s("f2"), s("Alps")}, {s("f3"), s("Trips")}};
    EXPECT_EQ(folderIdsFor({s("Trips"), s("trips"), s("f2")}, folders, {s("f2")}), (QStringList{s("f1"), s("f2")}));
    // Seeding by operator, and the operator a pick writes.
    EXPECT_EQ(seedLists(Operator::listAll, {s("a")}).all, QStringList{s("a")});
    EXPECT_EQ(seedLists(Operator::neq, {s("a")}).exclude, QStringList{s("a")});
    // PickerLists holds any, all and exclude in that order. A pick in one list sets the matching
    // operator, except that eq stays eq for an any pick. Picks in two lists at once cannot be said
    // with one operator and give no value. With nothing picked the current operator stays.
    const struct {
        Operator current;
        PickerLists picked;
        std::optional<Operator> written;
    } picks[] = {
        {Operator::listAny, {{}, {}, {s("a")}}, Operator::listNone},
        {Operator::listAny, {{}, {s("a")}, {}}, Operator::listAll},
        {Operator::listAll, {{s("a")}, {}, {}}, Operator::listAny},
        {Operator::eq, {{s("a")}, {}, {}}, Operator::eq},
        {Operator::listAny, {{s("a")}, {}, {s("b")}}, std::nullopt},
        {Operator::listAll, {}, Operator::listAll},
    };
    for (const auto &c : picks)
        EXPECT_EQ(operatorForPick(c.current, c.picked), c.written) << int(c.current);
}

TEST(Pickers, ReactionConditions)
{
    using namespace SmartFolderPickers;
    // Entries are split at commas and trimmed, not cut into characters: the thumb alone takes two
    // QChar units.
    EXPECT_EQ(reactionEntries(s("👍, ❤️")), (QStringList{s("👍"), s("❤️")}));
    // The word any is returned like an ordinary entry here; the main filter's converter, tested
    // further down, leaves it out.
    EXPECT_EQ(reactionEntries(s("any")), QStringList{s("any")});
    EXPECT_EQ(reactionEntries(s(R"(["👍"])")), QStringList{s("👍")});
    // Several operators share one condition, so the mapping cannot simply be reversed: listAny and
    // contains both give contains, and gt falls back to eq.
    const struct {
        Operator op;
        const char *condition;
    } toPicker[] = {{Operator::eq, "eq"},           {Operator::neq, "neq"},         {Operator::listNone, "not_in"},
                    {Operator::listAny, "contains"}, {Operator::contains, "contains"}, {Operator::isEmpty, "is_empty"},
                    {Operator::isNotEmpty, "is_not_empty"}, {Operator::gt, "eq"}};
    for (const auto &c : toPicker)
        EXPECT_EQ(reactionCondition(c.op), s(c.condition));
    // The current operator passed in below is neq. The preserve row returns it, whereas an unknown
    // condition gives eq, so the two cases must stay apart.
    const struct {
        const char *condition;
        Operator written;
    } fromPicker[] = {{"preserve", Operator::neq},  {"any_of", Operator::listAny},       {"none_of", Operator::listNone},
                      {"is_not", Operator::neq},    {"has_no_reaction", Operator::isEmpty}, {"has_reaction", Operator::isNotEmpty},
                      {"eq", Operator::eq},         {"whatever", Operator::eq}};
    for (const auto &c : fromPicker)
        EXPECT_EQ(operatorForReactionCondition(s(c.condition), Operator::neq), c.written) << c.condition;
}

TEST(DatePresets, RangesEndAtTheStartOfTheLastDay)
{
    // Has to run before the first local QDateTime below, because midnights and the change to
    // summer time depend on the zone. The setting is not undone and stays for the rest of the
    // process.
    qputenv("TZ", "Europe/Paris");
    // Makes the C library read the changed TZ value.
    tzset();
    const QDateTime now(QDate(2024, 3, 5), QTime(15, 30));
    // Dereferences the result without a check, so it may be used with known preset names alone;
    // the unknown "Last Week" is asked directly below.
    const auto range = [&](const char *key) { return *DatePresets::rangeOf(s(key), now); };
    EXPECT_EQ(range("Yesterday").start, QDateTime(QDate(2024, 3, 4), QTime(0, 0)));
    // Start and end are the same moment: the end names the last day by its midnight, not by its
    // last instant.
    EXPECT_EQ(range("Yesterday").end, QDateTime(QDate(2024, 3, 4), QTime(0, 0)));
    EXPECT_EQ(range("Today").end, QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    // Seven days back from 5 March pass the leap day, 29 February, and reach 27 February.
    EXPECT_EQ(range("Last 7 Days").start, QDateTime(QDate(2024, 2, 27), QTime(0, 0)));
    EXPECT_FALSE(DatePresets::rangeOf(s("Last Week"), now));
    const auto texts = DatePresets::todayTexts(now);
    EXPECT_EQ(texts.first, s("2024-03-05T00:00:00.000"));
    // Unlike a range's end, this text reaches the day's last microsecond. It has six decimals
    // where the start has three.
    EXPECT_EQ(texts.second, s("2024-03-05T23:59:59.999999"));
    // Across the change to summer time a start lies an hour before midnight, and reads back.
    const QDateTime afterChange(QDate(2024, 4, 2), QTime(10, 0));
    const DatePresets::Range week = *DatePresets::rangeOf(s("Last 7 Days"), afterChange);
    // The step back is 7 * 24 hours, not seven calendar days. Clocks in Paris went forward on 31
    // March 2024, so 168 hours before midnight on 2 April is 23:00 on 25 March.
    EXPECT_EQ(week.start, QDateTime(QDate(2024, 3, 25), QTime(23, 0)));
    // Matching has to accept that 23:00 start; demanding a midnight would turn this preset into a
    // custom range.
    EXPECT_EQ(DatePresets::presetOf(week.start, week.end, afterChange), s("Last 7 Days"));
    // Reopening on a later day: a "Today" chip of yesterday is "Yesterday"; a week of yesterday is custom.
    const DatePresets::Range today = *DatePresets::rangeOf(s("Today"), now);
    // Both ends of the range are midnight on 5 March, which seen from 6 March is exactly the range
    // of "Yesterday".
    EXPECT_EQ(DatePresets::presetOf(today.start, today.end, now.addDays(1)), s("Yesterday"));
    const DatePresets::Range lastWeek = *DatePresets::rangeOf(s("Last 7 Days"), now);
    EXPECT_FALSE(DatePresets::presetOf(lastWeek.start, lastWeek.end, now.addDays(1)));
    // Day and month are written without leading zeros and without the year.
    EXPECT_EQ(DatePresets::customLabel(QDateTime(QDate(2024, 3, 1), QTime(0, 0)), QDateTime(QDate(2024, 3, 15), QTime(0, 0))),
              s("1/3 - 15/3"));
    // The date is the local day the moment falls on: 23:00 on 25 March stays the 25th and is not
    // rounded up to the 26th.
    EXPECT_EQ(FilterRules::calendarDate(week.start), s("2024-03-25"));
}

TEST(Converters, MainFilter)
{
    // Filters hold ids while rules hold names, so the converter needs these maps. An id missing
    // from them is dropped here: nope gives no rule, and x disappears from its list.
    const QHash<QString, QString> tags = {{s("t1"), s("Summer")}, {s("t2"), s("Beach")}};
    const QHash<QString, QString> folders = {{s("f1"), s("Trips")}};
    // byTags takes any, all and exclude, but the rules come out as all, any, none. A colour's last
    // two digits of eight are cut off and bad is skipped. Durations are written with a decimal, 30
    // as 30.0, and each bound gives its own rule without being compared with the other. An exact
    // description gives a rule even when empty. Among reactions, any and the empty entry are
    // skipped, while anyReaction becomes isNotEmpty.
    const struct {
        AssetFilter filter;
        // An empty text means the filter gives no rule, as with images, trash or an empty colour
        // list.
        const char *rules;
    } cases[] = {
        {AssetFilter::byTagId(s("t1")), R"(and tag eq ["Summer"])"},
        {AssetFilter::byTagId(s("nope")), ""},
        {AssetFilter::byFolderId(s("f1")), R"(and folder eq ["Trips"])"},
        {AssetFilter::byTags({s("t1"), s("x")}, {s("t2")}, {s("t1")}),
         R"(and tag listAll ["Beach"] | and tag listAny ["Summer"] | and tag listNone ["Summer"])"},
        {AssetFilter::byShapes({s("Square")}, {}, {s("Vertical")}), R"(and shape listAny ["Square"] | and shape listNone ["Vertical"])"},
        {AssetFilter::byColors({s("#ff0000aa"), s("bad")}, ColorFilterMode::exclude, 30),
         R"(and color listNone [{"hex":"FF0000","tolerance":30}])"},
        {AssetFilter::byColors({}, ColorFilterMode::any, std::nullopt), ""},
        {AssetFilter::byRating(4, RatingMode::exact), "and rating eq 4"},
        {AssetFilter::byRating(2, RatingMode::min), "and rating gte 2"},
        {AssetFilter::byDateAdded(s("2024-03-01"), std::nullopt), "and dateImported gte 2024-03-01"},
        {AssetFilter::byDimensions(100, std::nullopt, std::nullopt, 50), "and width gte 100 | and height lte 50"},
        {AssetFilter::byFileSize(std::nullopt, 1024), "and fileSize lte 1024"},
        {AssetFilter::byDuration(30, 1.5), "and duration gte 30.0 | and duration lte 1.5"},
        {AssetFilter::byDescription(s(""), true), "and description eq "},
        {AssetFilter::byMimeTypes({s("image/png")}, {s("image/gif")}),
         R"(and mediaType listAny ["image/png"] | and mediaType listNone ["image/gif"])"},
        {AssetFilter::favorites(), "and isFavorite eq true"},
        {AssetFilter::byReactions({s("any"), s("👍"), s("")}), R"(and reaction eq ["👍"])"},
        {AssetFilter::anyReaction(), "and reaction isNotEmpty "},
        {AssetFilter::images(), ""},
        {AssetFilter::trash(), ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(show(FilterRules::convertFilterToRules(c.filter, folders, tags)), s(c.rules)) << c.filter.toString().toStdString();
}

TEST(Converters, ChipsWriteOneAndRulePerFieldAndMode)
{
    const QHash<QString, QString> tags = {{s("t1"), s("Summer")}};
    const QHash<QString, QString> folders = {{s("f1"), s("Trips")}};
    // The label is built from the type, so the check on left-out chips can tell which chip was
    // named.
    const auto chip = [](const char *type, const char *value = "") {
        ActiveCenterFilter f;
        f.id = s("id");
        f.type = s(type);
        f.label = s("label-") + s(type);
        f.value = s(value);
        return f;
    };
    ActiveCenterFilter tag = chip("tag");
    // t9 is not in the map and stays in the rule as an id, unlike in the main filter's converter,
    // which drops unknown ids.
    tag.anyTagIds = QStringList{s("t1"), s("t9")};
    tag.excludeTagIds = QStringList{s("t1")};
    ActiveCenterFilter folderChip = chip("folder", "f1");
    ActiveCenterFilter color = chip("color");
    // The unreadable xyz is skipped and the others are kept; a chip without a tolerance gets 50.
    color.colors = QStringList{s("#ff0000"), s("xyz"), s("00ff00")};
    color.mode = s("all");
    // With no colour list the chip's value supplies the colour, and with no mode the operator is
    // listAny.
    ActiveCenterFilter colorDefault = chip("color", "#0000ff");
    ActiveCenterFilter type = chip("type");
    type.includeMimeTypes = QStringList{s("image/png")};
    // Extensions gain a leading dot if they lack one and keep their case: jpg becomes .jpg and
    // .PNG stays. They go into a rule of their own, apart from the MIME types.
    type.includeExtensions = QStringList{s("jpg"), s(".PNG")};
    type.excludeExtensions = QStringList{s("gif")};
    type.excludeMimeTypes = QStringList{s("video/mp4")};
    ActiveCenterFilter shape = chip("shape");
    shape.allShapes = QStringList{s("Square")};
    ActiveCenterFilter rating = chip("rating", "4");
    rating.mode = s("min");
    // A rating without a digit gives no rule, so this chip is reported as left out.
    ActiveCenterFilter ratingNoDigit = chip("rating", "stars");
    // The unrated mode decides here, so the empty value does not matter.
    ActiveCenterFilter unrated = chip("rating", "");
    unrated.mode = s("unrated");
    // For this and the next three chips the value is just custom; the bounds come from the chip's
    // own fields, and a bound that is not set gives no rule.
    ActiveCenterFilter dims = chip("Dimensions", "custom");
    dims.minWidth = 1920;
    ActiveCenterFilter size = chip("FileSize", "custom");
    size.maxFileSize = 1572864;
    ActiveCenterFilter duration = chip("Duration", "custom");
    duration.minDuration = 5;
    ActiveCenterFilter date = chip("DateModified", "custom");
    date.dateFrom = QDateTime(QDate(2024, 3, 1), QTime(0, 0));
    date.dateTo = QDateTime(QDate(2024, 3, 15), QTime(0, 0));
    ActiveCenterFilter text = chip("Description", "");
    // The text is not trimmed. The two spaces after eq in the expected rule are show()'s separator
    // and the query's own first space.
    text.textQuery = s(" cat ");
    text.exactMatch = true;
    ActiveCenterFilter reaction = chip("reaction");
    reaction.reactions = QStringList{s("👍"), s("❤️")};
    reaction.mode = s("none_of");
    // The value is read regardless of case and written as lower-case true.
    ActiveCenterFilter favourite = chip("Favorite", "TRUE");
    ActiveCenterFilter custom = chip("custom_due", "custom");

    const struct {
        ActiveCenterFilter chip;
        const char *rules;
    } cases[] = {
        {tag, R"(and tag listAny ["Summer","t9"] | and tag listNone ["Summer"])"},
        {chip("tag", "none"), "and tag isEmpty "},
        {chip("tag", "any"), "and tag isNotEmpty "},
        {folderChip, R"(and folder listAny ["Trips"])"},
        {color, R"(and color listAll [{"hex":"FF0000","tolerance":50},{"hex":"00FF00","tolerance":50}])"},
        {colorDefault, R"(and color listAny [{"hex":"0000FF","tolerance":50}])"},
        {type, R"(and mediaType listAny ["image/png"] | and mediaType listAny [".jpg",".PNG"] | )"
               R"(and mediaType listNone ["video/mp4"] | and mediaType listNone [".gif"])"},
        {shape, R"(and shape listAll ["Square"])"},
        {chip("shape", "Vertical"), R"(and shape listAny ["Vertical"])"},
        {rating, "and rating gte 4"},
        {ratingNoDigit, ""},
        {unrated, "and rating isEmpty "},
        {dims, "and width gte 1920"},
        {size, "and fileSize lte 1572864"},
        {duration, "and duration gte 5.0"},
        {date, "and dateModified gte 2024-03-01 | and dateModified lte 2024-03-15"},
        {text, "and description eq  cat "},
        {reaction, R"(and reaction listNone ["👍","❤️"])"},
        {favourite, "and isFavorite eq true"},
        {custom, ""},
    };
    for (const auto &c : cases) {
        // Each chip is converted alone, so the rules and the left-out labels can belong to no
        // other chip.
        const FilterRules::ChipRules out = FilterRules::convertCenterFiltersToRules({c.chip}, tags, folders);
        EXPECT_EQ(show(out.rules), s(c.rules)) << c.chip.type.toStdString();
        // A chip that gives no rule is named, so the user learns it was left out.
        EXPECT_EQ(out.leftOut, out.rules.isEmpty() ? QStringList{c.chip.label} : QStringList()) << c.chip.type.toStdString();
    }
}
