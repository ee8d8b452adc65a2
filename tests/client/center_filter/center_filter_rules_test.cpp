// The filter bar's rules as tables: the kind catalogue and a tag group's schema, the pinned
// kinds, the chips' captions and active looks, the pinning search, the chip each picker report
// makes in both languages, the pickers' selections, the rating rows and the shape and type counts.
#include "features/center_filter/logic/filter_chips.h"
#include "features/center_filter/logic/filter_dispatch.h"
#include "features/center_filter/logic/filter_kinds.h"
#include "features/center_filter/logic/picker_counts.h"
#include "features/center_filter/logic/picker_selections.h"
#include "localization/app_localizations.h"

#include <gtest/gtest.h>

namespace {

// Both text tables are constant and shared by the tests. FilterKinds takes them by address because
// it also accepts a null pointer, while FilterChips takes a reference and so needs a real table.
const AppLocalizationsEn en;
const AppLocalizationsFr fr;

// The literals hold accents and emoji, so they are decoded as UTF-8. An empty literal gives an
// empty QString, which compares equal to a default-constructed one, and the tables rely on that
// when they write "" for no value.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Keeps the order of the definitions, so that one joined string checks both membership and order
// and a failure prints the whole list.
QStringList keys(const QList<FilterDefinition> &defs)
{
    QStringList out;
    for (const auto &d : defs)
        out << d.key;
    return out;
}

// The name serves as both id and filename. A width or height of zero or less is never assigned,
// which is how a test builds an asset without dimensions. The MIME type stays image/jpeg unless
// given, even for a name such as c.ico.
Asset asset(const char *name, int w, int h, std::optional<quint8> rating = std::nullopt, const char *mime = "image/jpeg")
{
    Asset a;
    a.id = s(name);
    a.filename = s(name);
    a.mimeType = s(mime);
    if (w > 0)
        a.width = w;
    if (h > 0)
        a.height = h;
    a.rating = rating;
    return a;
}

} // namespace

TEST(FilterKinds, FixedCatalogueInOrderWithLabelsInBothLanguages)
{
    const auto english = FilterKinds::fixedDefinitions(&en);
    EXPECT_EQ(keys(english).join(','), s("Color,Reaction,Tags,Folder,Shape,Rating,Favorite,Types,Dimensions,Duration,"
                                         "FileSize,DateAdded,DateModified,Description"));
    // Key and label are separate: chips and stored pins use the key FileSize, while the user reads
    // "File Size". Description differs even more, so a label must not be used for lookups.
    EXPECT_EQ(FilterKinds::find(english, s("FileSize"))->name, s("File Size"));
    EXPECT_EQ(FilterKinds::find(english, s("Description"))->name, s("Comment/Note"));
    const auto french = FilterKinds::fixedDefinitions(&fr);
    EXPECT_EQ(FilterKinds::find(french, s("Tags"))->name, s("Tags"));
    EXPECT_EQ(FilterKinds::find(french, s("DateAdded"))->name, s("Date d'ajout"));
    // Without texts only the labels that read the same everywhere are known.
    const auto none = FilterKinds::fixedDefinitions(nullptr);
    EXPECT_EQ(FilterKinds::find(none, s("Favorite"))->name, s("Favorite"));
    EXPECT_EQ(FilterKinds::find(none, s("Types"))->name, s("Types"));
    EXPECT_EQ(FilterKinds::find(none, s("Dimensions"))->name, s("Dimensions"));
    EXPECT_TRUE(FilterKinds::find(none, s("Color"))->name.isEmpty());
}

TEST(FilterKinds, CustomFieldSchemas)
{
    // One row holds a schema, the kinds it must yield written as a single string, and whether an
    // error must be reported. An expected "-" in the options place means that the definition
    // carries no option list at all.
    struct Case {
        const char *schema;
        const char *kinds;   // key|name|type|icon|options, ";" between kinds
        bool failed;
    };
    // Numeric ids turn into text, so 7 becomes custom_7. Entries that are not objects, or whose id
    // is empty, missing or null, are skipped without an error, as is a root that is not an array.
    // A missing type reads as text. A repeated id takes the later definition but keeps its first
    // place: x, y, x gives "Again" and then Y. In the last row the numeric name stops the reading
    // with an error, so a is kept while b and c are lost.
    const Case cases[] = {
        {R"([{"id":7,"name":"Pages","type":"number"}])", "custom_7|Pages|number|numbers|-", false},
        {R"([{"id":"","name":"Empty"},{"name":"No id"},{"id":null,"name":"Null"}])", "", false},
        {R"([3,"x",{"id":"a","name":"A"}])", "custom_a|A|text|text_fields|-", false},
        {R"([{"id":"s","name":"Size","type":"select","options":[1,"b"]}])", "custom_s|Size|select|list|1,b", false},
        {R"([{"id":"s","name":"Size","type":"select"}])", "custom_s|Size|select|list|-", false},
        {R"([{"id":"d","name":"Due","type":"date"},{"id":"f","type":"boolean"}])",
         "custom_d|Due|date|calendar_month|-;custom_f|Custom Field|boolean|check_box|-", false},
        {R"([{"id":"x","name":"First"},{"id":"y","name":"Y"},{"id":"x","name":"Again"}])",
         "custom_x|Again|text|text_fields|-;custom_y|Y|text|text_fields|-", false},
        {R"({"id":"a"})", "", false},
        {"not json", "", true},
        {R"([{"id":"a","name":"A"},{"id":"b","name":5},{"id":"c","name":"C"}])", "custom_a|A|text|text_fields|-", true},
    };
    for (const Case &c : cases) {
        // Declared inside the loop so that each schema starts with an empty error and a failure
        // cannot carry over to the next row.
        QString error;
        const auto defs = FilterKinds::customFieldDefinitions(s(c.schema), &en, &error);
        QStringList described;
        // Flattens a definition to key|name|type|icon|options, the notation of the table, so a
        // wrong icon or option shows up in the same comparison as a wrong key.
        for (const auto &d : defs)
            described << QStringList{d.key, d.name, d.type, d.icon, d.options ? d.options->join(',') : s("-")}.join('|');
        EXPECT_EQ(described.join(';'), s(c.kinds)) << c.schema;
        // Only the presence of an error text is checked, not its wording, so the message may
        // change without touching the table.
        EXPECT_EQ(!error.isEmpty(), c.failed) << c.schema;
    }
    // The error argument can be left out. QList::value gives a default definition when the list is
    // empty, so a lost entry shows as a wrong name instead of an out-of-range access.
    EXPECT_EQ(FilterKinds::customFieldDefinitions(s(R"([{"id":"f"}])"), &fr).value(0).name, s("Champ personnalisé"));
}

TEST(FilterKinds, PinnedLists)
{
    const QStringList five = {s("1"), s("2"), s("3"), s("4"), s("5")};
    // No stored text at all means the default pins, in this order.
    EXPECT_EQ(FilterKinds::parsePinned(std::nullopt).join(','), s("Tags,Folder,Color,Types,Shape,Rating"));
    // Unpinning everything stores the empty text, which reads back as the default.
    EXPECT_EQ(FilterKinds::storedPinned({}), QString());
    EXPECT_EQ(FilterKinds::parsePinned(QString()), FilterKinds::defaultPinned());
    // The text is split at each comma and nothing is dropped: the gap between two commas stays as
    // an empty entry, and an id outside the fixed catalogue is kept as it stands.
    EXPECT_EQ(FilterKinds::parsePinned(s("Tags,,custom_x1")), (QStringList{s("Tags"), QString(), s("custom_x1")}));
    // The target index counts positions before the item is taken out. Moving index 0 to 5
    // therefore means "after the last item", and the item lands at index 4 once the others have
    // shifted down.
    EXPECT_EQ(FilterKinds::reorderPinned(five, 0, 5).join(','), s("2,3,4,5,1"));
    EXPECT_EQ(FilterKinds::reorderPinned(five, 4, 0).join(','), s("5,1,2,3,4"));
    // A source index past the end leaves the list as it was.
    EXPECT_EQ(FilterKinds::reorderPinned(five, 9, 0), five);
    EXPECT_EQ(FilterKinds::togglePinned(five, s("6")).join(','), s("1,2,3,4,5,6"));
    // Unpinning forgets the position, so pinning again appends: 2 leaves its second place and
    // returns at the end.
    EXPECT_EQ(FilterKinds::togglePinned(FilterKinds::togglePinned(five, s("2")), s("2")).join(','), s("1,3,4,5,2"));
}

TEST(FilterKinds, PinningSearchByLabel)
{
    struct Case {
        const AppLocalizations *texts;
        const char *search;
        const char *matches;
    };
    // The search looks for part of the label in the language shown, not for the key. "FileSize"
    // finds nothing because the English label has a space, and "note" finds Rating only in French.
    // An empty search keeps every kind.
    const Case cases[] = {
        {&en, "date", "DateAdded,DateModified"},
        {&fr, "note", "Rating,Description"},
        {&en, "FileSize", ""},
        {&en, "", "Color,Reaction,Tags,Folder,Shape,Rating,Favorite,Types,Dimensions,Duration,FileSize,DateAdded,"
                  "DateModified,Description"},
    };
    for (const Case &c : cases) {
        const auto defs = FilterKinds::fixedDefinitions(c.texts);
        QStringList matched;
        for (const auto &d : defs)
            if (FilterKinds::matchesPinSearch(defs, d.key, s(c.search)))
                matched << d.key;
        EXPECT_EQ(matched.join(','), s(c.matches)) << c.search;
    }
    // An id without a definition is searched by itself.
    EXPECT_TRUE(FilterKinds::matchesPinSearch({}, s("custom_x1"), s("X1")));
}

TEST(FilterKinds, ActiveLookAndDispatch)
{
    auto chip = [](const char *type) {
        ActiveCenterFilter c;
        c.id = s("id");
        c.type = s(type);
        return c;
    };
    // A kind's key and the type of its chip are different words for some kinds: Tags looks for
    // "tag" and Types for "type", while Dimensions looks for its own key. A chip whose type is
    // "Tags" therefore does not light the Tags kind, as checked below.
    EXPECT_TRUE(FilterKinds::isActive(s("Tags"), {chip("tag")}));
    EXPECT_TRUE(FilterKinds::isActive(s("Types"), {chip("type")}));
    EXPECT_TRUE(FilterKinds::isActive(s("Dimensions"), {chip("Dimensions")}));
    EXPECT_TRUE(FilterKinds::isActive(s("Favorite"), {chip("favorite")}));
    EXPECT_FALSE(FilterKinds::isActive(s("Tags"), {chip("Tags")}));
    EXPECT_FALSE(FilterKinds::isActive(s("Color"), {chip("rating")}));

    EXPECT_EQ(FilterDispatch::menuName(FilterDispatch::menuOf(s("Tags"))), s("tags"));
    // Date is not among the fixed definitions but still has a menu, the generic one, whereas an id
    // with the custom_ prefix goes to the value dialog.
    EXPECT_EQ(FilterDispatch::menuOf(s("Date")), FilterMenu::generic);
    EXPECT_EQ(FilterDispatch::menuOf(s("custom_x1")), FilterMenu::valueDialog);
    // A custom field opens the dialog of its type; one the shown page does not define opens nothing.
    EXPECT_FALSE(FilterDispatch::opensSomething(s("custom_7")));
    // A field type that is not known, such as "age", falls back to the text dialog, so a field
    // with a new type can still be filtered.
    const std::pair<const char *, const char *> customDialogs[] = {
        {"number", "CustomNumberFilterDialog"}, {"date", "DateRangeFilterDialog"}, {"boolean", "CustomBooleanFilterDialog"},
        {"select", "CustomSelectFilterDialog"}, {"text", "CustomTextFilterDialog"}, {"age", "CustomTextFilterDialog"}};
    for (const auto &[type, dialog] : customDialogs) {
        EXPECT_EQ(FilterDispatch::valueDialogOf(s("custom_7"), s(type)), s(dialog)) << type;
        EXPECT_TRUE(FilterDispatch::opensSomething(s("custom_7"), s(type))) << type;
    }
    // Covers the fourteen fixed kinds plus Date. A kind added to the catalogue has to be added
    // here by hand, since the list is not read from fixedDefinitions.
    for (const char *kind : {"Color", "Reaction", "Tags", "Folder", "Shape", "Rating", "Favorite", "Types", "Date", "Dimensions",
                             "Duration", "FileSize", "DateAdded", "DateModified", "Description"})
        EXPECT_TRUE(FilterDispatch::opensSomething(s(kind))) << kind;
}

TEST(FilterChips, Captions)
{
    auto chip = [](const char *type, const char *label, const char *value) {
        ActiveCenterFilter c;
        c.type = s(type);
        c.label = s(label);
        c.value = s(value);
        return c;
    };
    // A colour caption shows only the matching mode in capitals and ignores label and value.
    // Without a mode it reads ANY, as the next chip shows.
    ActiveCenterFilter colours = chip("color", "6 Colors (ALL)", "");
    colours.mode = s("all");
    EXPECT_EQ(FilterChips::caption(colours), s("ALL"));
    EXPECT_EQ(FilterChips::caption(chip("color", "Color", "#FF0000")), s("ANY"));
    // By default the value follows the label after a colon, even when the label already holds the
    // number: "3+ Stars" with value 3 gives "3+ Stars: 3".
    EXPECT_EQ(FilterChips::caption(chip("rating", "3+ Stars", "3")), s("3+ Stars: 3"));
    EXPECT_EQ(FilterChips::caption(chip("Description", "Description", "sky")), s("Description: sky"));
    // Reaction and favorite chips carry their value in the label already, so the label stands
    // alone. This holds for both spellings, "favorite" and "Favorite".
    EXPECT_EQ(FilterChips::caption(chip("reaction", "Reactions: 😀", "😀")), s("Reactions: 😀"));
    EXPECT_EQ(FilterChips::caption(chip("favorite", "Favorite: Yes", "true")), s("Favorite: Yes"));
    EXPECT_EQ(FilterChips::caption(chip("Favorite", "Favorite: Yes", "true")), s("Favorite: Yes"));
    // The value "custom" is a marker and not something to read, so it is left out of the caption.
    // An empty value likewise adds no colon.
    EXPECT_EQ(FilterChips::caption(chip("DateAdded", "Last 7 days", "custom")), s("Last 7 days"));
    EXPECT_EQ(FilterChips::caption(chip("tag", "2 Tags", "")), s("2 Tags"));
}

TEST(FilterChips, QuickMenusInBothLanguages)
{
    // The time is passed in rather than read from a clock, which makes the ids built from it
    // predictable.
    const qint64 now = 1700000000123;
    const ActiveCenterFilter yes = FilterChips::favorite({}, true, en, now);
    EXPECT_EQ(yes.id, s("favorite_filter_id_1700000000123"));
    EXPECT_EQ(yes.type, s("favorite"));
    EXPECT_EQ(yes.label, s("Favorite: Yes"));
    EXPECT_EQ(yes.value, s("true"));
    // The first argument is the list of chips already active. A favorite chip found there lends
    // its id to the new one, so the later time has no effect and the edit can replace the old
    // chip. The label stays English under French texts.
    const ActiveCenterFilter no = FilterChips::favorite({yes}, false, fr, now + 5);
    EXPECT_EQ(no.id, yes.id);
    EXPECT_EQ(no.label, s("Favorite: No"));

    struct RatingCase {
        int stars;
        const char *mode;
        const char *english;
        const char *french;
        const char *value;
    };
    // The modes min, gt, lt and rated share the "N+ Stars" label, so only the mode field tells
    // them apart. The max, neq and unrated labels are the same in both languages. The value is the
    // star count, except for unrated, which stores that word instead of 0.
    const RatingCase ratings[] = {
        {4, "min", "4+ Stars", "4+ étoiles", "4"},
        {4, "max", "Rating: <= 4 Stars", "Rating: <= 4 Stars", "4"},
        {2, "neq", "Rating: != 2 Stars", "Rating: != 2 Stars", "2"},
        {3, "exact", "3 Stars (Exact)", "3 étoiles (Exact)", "3"},
        {1, "gt", "1+ Stars", "1+ étoiles", "1"},
        {5, "lt", "5+ Stars", "5+ étoiles", "5"},
        {2, "rated", "2+ Stars", "2+ étoiles", "2"},
        {0, "unrated", "is unrated", "is unrated", "unrated"},
    };
    for (const RatingCase &c : ratings) {
        const ActiveCenterFilter e = FilterChips::rating({}, c.stars, s(c.mode), en);
        EXPECT_EQ(e.label, s(c.english)) << c.mode;
        EXPECT_EQ(FilterChips::rating({}, c.stars, s(c.mode), fr).label, s(c.french)) << c.mode;
        EXPECT_EQ(e.value, s(c.value));
        EXPECT_EQ(e.mode, s(c.mode));
        // Unlike the favorite id, the rating id has no time in it, so every rating chip gets the
        // same id.
        EXPECT_EQ(e.id, s("rating_filter_id"));
    }

    struct ReactionCase {
        QStringList reactions;
        const char *mode;
        const char *english;
        const char *french;
        const char *value;
    };
    // Labels join reactions with a comma and a space, values with a bare comma. The words "any"
    // and "none" stand in the reaction list as markers for the two emptiness modes. An empty list
    // is accepted with is_empty and then gives an empty value.
    const ReactionCase reactions[] = {
        {{s("😀")}, "contains", "Reactions: 😀", "Réactions : 😀", "😀"},
        {{s("😀"), s("🔥")}, "contains", "Reactions: 😀, 🔥", "Réactions : 😀, 🔥", "😀,🔥"},
        {{s("any")}, "is_not_empty", "Any Reaction", "Toutes réactions", "any"},
        {{s("none")}, "is_empty", "No Reaction", "Aucune réaction", "none"},
        {{}, "is_empty", "No Reaction", "Aucune réaction", ""},
        {{s("😀")}, "neq", "Reaction is not 😀", "Reaction is not 😀", "😀"},
        {{s("😀"), s("🔥")}, "not_in", "Reaction is none of 😀, 🔥", "Reaction is none of 😀, 🔥", "😀,🔥"},
        {{s("😀")}, "eq", "Reaction is 😀", "Reaction is 😀", "😀"},
    };
    for (const ReactionCase &c : reactions) {
        const auto e = FilterChips::reaction(c.reactions, s(c.mode), en, now);
        // Assert rather than expect, because the lines below dereference the optional and must not
        // run without a chip.
        ASSERT_TRUE(e) << c.mode;
        EXPECT_EQ(e->label, s(c.english));
        EXPECT_EQ(FilterChips::reaction(c.reactions, s(c.mode), fr, now)->label, s(c.french));
        EXPECT_EQ(e->value, s(c.value));
        EXPECT_EQ(e->id, s("reaction_filter_id_1700000000123"));
        EXPECT_EQ(e->reactions, c.reactions);
    }
    // An empty list under "contains" has nothing to match, so no chip is made, in contrast to the
    // is_empty row above.
    EXPECT_FALSE(FilterChips::reaction({}, s("contains"), en, now));

    // The second colour has an alpha of 10, which is dropped: the value holds only red, green and
    // blue, in capital hex digits.
    const auto two = FilterChips::colors({}, {QColor(255, 0, 0), QColor(0x12, 0xab, 0xcd, 10)}, s("all"), 35, en, now);
    ASSERT_TRUE(two);
    EXPECT_EQ(two->label, s("2 Colors (ALL)"));
    EXPECT_EQ(two->value, s("#FF0000,#12ABCD"));
    EXPECT_EQ(two->tolerance, 35);
    EXPECT_EQ(two->id, s("color_multi_1700000000123"));
    // The existing chip passes on its id but none of its content: label, count and mode come from
    // the new selection, and one colour takes the singular form.
    EXPECT_EQ(FilterChips::colors({*two}, {QColor(0, 0, 255)}, s("any"), 50, fr, now + 1)->label, s("1 couleur (ANY)"));
    EXPECT_EQ(FilterChips::colors({*two}, {QColor(0, 0, 255)}, s("any"), 50, fr, now + 1)->id, two->id);
    // Clearing the last colour returns no chip even though one was active, so the caller has to
    // treat an empty result as removal.
    EXPECT_FALSE(FilterChips::colors({*two}, {}, s("any"), 50, en, now));
}

TEST(FilterChips, SetMenusInBothLanguages)
{
    const qint64 now = 42;
    const QStringList a{s("a")}, ab{s("a"), s("b")}, abc{s("a"), s("b"), s("c")}, c{s("c")};
    struct Case {
        QStringList any, all, excluded;
        const char *tags;
        const char *tagsFr;
        const char *folders;
        const char *foldersFr;
    };
    // One table serves tags and folders, whose labels follow the same rules. The count adds up the
    // three lists, so two wanted and one excluded read as 3. When both "all" ids and exclusions
    // are present, "(Strict)" wins over "(Excl)".
    const Case cases[] = {
        {a, {}, {}, "1 Tag", "1 tag", "1 Folder", "1 dossier"},
        {{}, abc, {}, "3 Tags (Strict)", "3 tags (Strict)", "3 Folders (Strict)", "3 dossiers (Strict)"},
        {ab, {}, c, "3 Tags (Excl)", "3 tags (Excl)", "3 Folders (Excl)", "3 dossiers (Excl)"},
        {{}, ab, c, "3 Tags (Strict)", "3 tags (Strict)", "3 Folders (Strict)", "3 dossiers (Strict)"},
        {ab, {}, {}, "2 Tags", "2 tags", "2 Folders", "2 dossiers"},
    };
    for (const Case &k : cases) {
        const auto tag = FilterChips::tags({}, k.any, k.all, k.excluded, en, now);
        ASSERT_TRUE(tag);
        EXPECT_EQ(tag->label, s(k.tags));
        EXPECT_EQ(FilterChips::tags({}, k.any, k.all, k.excluded, fr, now)->label, s(k.tagsFr));
        EXPECT_EQ(tag->id, s("tag_advanced_42"));
        EXPECT_EQ(tag->type, s("tag"));
        // The ids travel only in the three lists and value stays empty, which also keeps the
        // caption free of a trailing value.
        EXPECT_TRUE(tag->value.isEmpty());
        EXPECT_EQ(tag->anyTagIds, k.any);
        EXPECT_EQ(tag->allTagIds, k.all);
        EXPECT_EQ(tag->excludeTagIds, k.excluded);
        const auto folder = FilterChips::folders({}, k.any, k.all, k.excluded, en, now);
        EXPECT_EQ(folder->label, s(k.folders));
        EXPECT_EQ(FilterChips::folders({}, k.any, k.all, k.excluded, fr, now)->label, s(k.foldersFr));
        EXPECT_EQ(folder->id, s("folder_advanced_42"));
        EXPECT_EQ(folder->excludeFolderIds, k.excluded);
    }
    // An edit keeps the id; an empty selection makes no chip.
    const auto first = FilterChips::tags({}, a, {}, {}, en, 1);
    EXPECT_EQ(FilterChips::tags({*first}, ab, {}, {}, en, 2)->id, s("tag_advanced_1"));
    EXPECT_FALSE(FilterChips::tags({*first}, {}, {}, {}, en, 3));

    struct Shape {
        QStringList keys;
        const char *english;
        const char *french;
    };
    // One shape shows its own name, translated where a translation exists, and a ratio such as
    // 16:9 is shown as written. From two shapes on, only the count is shown.
    const Shape shapes[] = {
        {{s("Square")}, "Square", "Carré"},
        {{s("Horizontal")}, "Horizontal", "Horizontal"},
        {{s("16:9")}, "16:9", "16:9"},
        {{s("Square"), s("16:9")}, "2 Shapes", "2 formes"},
    };
    for (const Shape &k : shapes) {
        const auto shape = FilterChips::shapes({}, k.keys, en, now);
        EXPECT_EQ(shape->label, s(k.english));
        EXPECT_EQ(FilterChips::shapes({}, k.keys, fr, now)->label, s(k.french));
        EXPECT_EQ(shape->anyShapes, k.keys);
        // Every picked shape goes into the "any" list and the "all" list stays empty.
        EXPECT_EQ(shape->allShapes, QStringList());
        EXPECT_EQ(shape->id, s("shape_advanced_42"));
    }
    EXPECT_EQ(FilterChips::shapeName(s("custom"), fr), s("Personnalisé"));
    // The name lookup accepts a lower-case key and still returns the capitalised label.
    EXPECT_EQ(FilterChips::shapeName(s("square"), en), s("Square"));

    struct Type {
        QStringList included, excluded;
        const char *english;
        const char *french;
    };
    // A single extension is named, with "(Excl)" if it is excluded. Several that are all excluded
    // read as "N Excluded". Once something is included the label counts both lists without marking
    // the exclusions: two included and one excluded give "3 Types".
    const Type types[] = {
        {{s("jpg")}, {}, ".jpg", ".jpg"},
        {{}, {s("jpg")}, ".jpg (Excl)", ".jpg (Excl)"},
        {{}, {s("a"), s("b"), s("c")}, "3 Excluded", "3 exclus"},
        {{s("jpg"), s("png")}, {}, "2 Types", "2 types"},
        {{s("jpg"), s("png")}, {s("gif")}, "3 Types", "3 types"},
    };
    for (const Type &k : types) {
        const auto type = FilterChips::types({}, k.included, k.excluded, en, now);
        EXPECT_EQ(type->label, s(k.english));
        EXPECT_EQ(FilterChips::types({}, k.included, k.excluded, fr, now)->label, s(k.french));
        EXPECT_EQ(type->includeExtensions, k.included);
        EXPECT_EQ(type->excludeExtensions, k.excluded);
        // The chip is built from extensions alone, so the MIME list stays empty.
        EXPECT_EQ(type->includeMimeTypes, QStringList());
        EXPECT_EQ(type->id, s("type_advanced_42"));
    }
    EXPECT_FALSE(FilterChips::types({}, {}, {}, en, now));
}

TEST(FilterChips, StartListsTakeAValueAloneAsTheAnyList)
{
    ActiveCenterFilter byValue;
    byValue.id = s("x");
    byValue.type = s("tag");
    byValue.value = s("t1");
    // A tag chip may carry a single id in value and no lists. The picker then starts with that id
    // in its "any" list.
    EXPECT_EQ(FilterChips::startLists({byValue}, s("tag")).any, QStringList{s("t1")});
    ActiveCenterFilter lists = byValue;
    // As soon as the chip has lists they are used and value is ignored: t1 is still set here, but
    // the picker starts with t2 only.
    lists.anyTagIds = QStringList{s("t2")};
    lists.excludeTagIds = QStringList{s("t3")};
    const auto start = FilterChips::startLists({lists}, s("tag"));
    EXPECT_EQ(start.any, QStringList{s("t2")});
    EXPECT_EQ(start.excluded, QStringList{s("t3")});
    // Chips of another type are passed over, so a tag chip does not seed the folder picker.
    EXPECT_TRUE(FilterChips::startLists({lists}, s("folder")).any.isEmpty());
}

TEST(PickerSelections, SetSelectionTogglesAndRoundTrips)
{
    const QString a = s("a"), b = s("b"), c = s("c");
    // Mind the argument order: initWith takes all, any, excluded, whereas SetPickResult lists any,
    // all, exclude. Swapping the first two compiles and silently changes the logic.
    SetSelection seeded = SetSelection::initWith({a, b}, {}, {c});
    EXPECT_EQ(seeded.logic, SetLogic::all);
    EXPECT_EQ(seeded.result(), (SetPickResult{{}, {a, b}, {c}}));
    // The selection has one included set and one logic. When both lists hold ids they are merged
    // and the logic becomes "any", so b loses its "must have" meaning.
    SetSelection merged = SetSelection::initWith({b}, {a}, {});
    EXPECT_EQ(merged.logic, SetLogic::any);
    EXPECT_EQ(merged.included.items(), (QStringList{a, b}));
    SetSelection dirty;
    dirty.selectedGroupId = s("g");
    dirty.searchQuery = s("x");
    EXPECT_EQ(SetSelection::initWith({}, {}, {}), SetSelection());

    struct Step {
        bool right;
        int included; // 1 included, 2 excluded, 0 neutral
    };
    // left, right, right: included, excluded, neutral; left on excluded: included.
    SetSelection s0;
    // The clicks run on from one another, each starting in the state the last one left. The later
    // steps show that a right click on a neutral id excludes it, a left click then includes it,
    // and another left click clears it.
    const Step steps[] = {{false, 1}, {true, 2}, {true, 0}, {true, 2}, {false, 1}, {false, 0}};
    for (const Step &step : steps) {
        // toggled returns a changed copy, so its result has to be stored or the click is lost.
        s0 = s0.toggled(a, step.right);
        const int state = s0.excluded.contains(a) ? 2 : s0.included.contains(a) ? 1 : 0;
        EXPECT_EQ(state, step.included);
        EXPECT_FALSE(s0.included.contains(a) && s0.excluded.contains(a));
    }
    const SetSelection before = SetSelection().toggled(b, true);
    // Compares the selection before and after a click. It is true when the click made b included,
    // here from excluded, and false when the right click only cleared the exclusion.
    EXPECT_TRUE(SetSelection::includesNew(before, before.toggled(b, false), b));
    EXPECT_FALSE(SetSelection::includesNew(before, before.toggled(b, true), b));
    SetSelection logic = SetSelection::initWith({}, {a, b}, {});
    // The logic alone decides which list of the result receives the included ids. They were seeded
    // as "any" and come out as "all" after this change.
    logic.logic = SetLogic::all;
    EXPECT_EQ(logic.result(), (SetPickResult{{}, {a, b}, {}}));
    // A result seeds back the same selection (no included ids come back as any).
    for (const SetSelection &sel : {seeded, merged, SetSelection().toggled(c, true)}) {
        const SetPickResult r = sel.result();
        // The results are compared, not the selections, since a result does not record search
        // text, the chosen group, or a logic without included ids.
        EXPECT_EQ(SetSelection::initWith(r.all, r.any, r.exclude).result(), r);
    }
    // Both lists name one id: it stays in both, and each click reads its own set.
    SetSelection both = SetSelection::initWith({}, {a}, {a});
    EXPECT_TRUE(both.included.contains(a) && both.excluded.contains(a));
    EXPECT_FALSE(both.toggled(a, false).included.contains(a));
}

TEST(PickerSelections, ShapesTypesAndReactions)
{
    ShapeSelection shapes = ShapeSelection::initWith({s("Square")}, {s("Horizontal")});
    EXPECT_EQ(shapes.included.items(), (QStringList{s("Square"), s("Horizontal")}));
    EXPECT_FALSE(shapes.customActive());
    // A ratio outside the offered ones marks the custom entry as active: 5:4 does, while 4:3 and
    // the named shapes do not.
    EXPECT_TRUE(shapes.toggled(s("5:4")).customActive());
    EXPECT_FALSE(ShapeSelection().toggled(s("4:3")).customActive());
    EXPECT_TRUE(shapes.toggled(s("Square")).included.items() == QStringList{s("Horizontal")});

    TypeSelection mimes = TypeSelection::initWith({}, {}, {s("video/mp4"), s("video/webm")}, {});
    EXPECT_EQ(mimes.included.items(), (QStringList{s("mp4"), s("webm")}));
    // MIME types are only a fallback for a filter without extensions. With png given, image/gif is
    // ignored instead of being added.
    EXPECT_EQ(TypeSelection::initWith({s("png")}, {}, {s("image/gif")}, {}).included.items(), QStringList{s("png")});
    TypeSelection png = TypeSelection::initWith({s("png")}, {}, {}, {});
    // A right click moves png from included to excluded in one step, so it is never in both sets.
    // The second right click clears it.
    png = png.toggled(s("png"), true);
    EXPECT_TRUE(png.excluded.contains(s("png")) && !png.included.contains(s("png")));
    png = png.toggled(s("png"), true);
    EXPECT_TRUE(png.excluded.isEmpty() && png.included.isEmpty());

    struct Mime {
        const char *mime;
        const char *ext;
    };
    // The type is lower-cased and the part after the slash is taken. A leading "x-" and anything
    // from "+" on are cut, so ld+json gives ld, and jpeg becomes jpg. Text without a slash is used
    // whole, and empty text gives "unknown".
    const Mime mimeCases[] = {{"image/jpeg", "jpg"}, {"IMAGE/JPEG", "jpg"}, {"image/jpg", "jpg"}, {"", "unknown"},
                              {"image/heic", "heic"}, {"image/x-icon", "icon"}, {"application/ld+json", "ld"},
                              {"application/x-7z-compressed", "7z-compressed"}, {"font/ttf", "ttf"}, {"plain", "plain"}};
    for (const Mime &m : mimeCases)
        EXPECT_EQ(extensionFromMime(s(m.mime)), s(m.ext)) << m.mime;
    // Counts below 1000 are printed in full. From there on they are divided by 1000 and shown with
    // one decimal: 12345 is 12.345 thousand and reads 12.3k.
    EXPECT_EQ(formatShortCount(999), s("999"));
    EXPECT_EQ(formatShortCount(1000), s("1.0k"));
    EXPECT_EQ(formatShortCount(12345), s("12.3k"));

    ReactionCondition any{{s("any")}, s("is_not_empty")};
    // Picking a real reaction drops the "any" marker and returns the mode to "contains", since
    // marker and emoji cannot share a condition.
    EXPECT_EQ(any.picked(s("😀")), (ReactionCondition{{s("😀")}, s("contains")}));
    // Leaving an emptiness mode removes the marker too, so the list ends up empty rather than
    // searching for a reaction called "any".
    EXPECT_EQ(any.withMode(s("contains")), (ReactionCondition{{}, s("contains")}));
    ReactionCondition two{{s("😀"), s("🔥")}, s("contains")};
    EXPECT_EQ(two.withMode(s("contains")), two);
    EXPECT_EQ(two.picked(s("😀")), (ReactionCondition{{s("🔥")}, s("contains")}));
    // Going the other way, is_empty discards the picked emoji and puts the "none" marker in their
    // place, while neq below keeps them.
    EXPECT_EQ(two.withMode(s("is_empty")), (ReactionCondition{{s("none")}, s("is_empty")}));
    EXPECT_EQ(two.withMode(s("neq")).reactions, two.reactions);
}

TEST(PickerCounts, RatingRowsFollowTheGridsTest)
{
    const QMap<int, qint64> counts = {{1, 4}, {3, 2}, {5, 1}};
    // Each row runs from five stars down to one. The seven rated assets give, for "min" at three
    // stars, 2 + 1 = 3, and for "neq" at one star, 7 - 4 = 3.
    const std::pair<const char *, std::array<qint64, 5>> rows[] = {
        {"min", {1, 1, 3, 3, 7}}, {"exact", {1, 0, 2, 0, 4}}, {"max", {7, 6, 6, 4, 4}},
        {"neq", {6, 7, 5, 7, 3}}, {"gt", {0, 1, 1, 3, 3}},    {"lt", {6, 6, 4, 4, 0}},
    };
    // The stars count down, so index 5 - stars walks the expected row from its first entry to its
    // last.
    for (const auto &[mode, expected] : rows)
        for (int stars = 5; stars >= 1; --stars)
            EXPECT_EQ(PickerCounts::ratingRow(counts, stars, s(mode)), expected[5 - stars]) << mode << " " << stars;
    // Unrated assets (the 0 bucket) are kept by the modes that keep them, ratings outside 0..5 never.
    const QMap<int, qint64> withUnrated = {{0, 10}, {2, 1}, {7, 100}, {-1, 100}};
    // Ten unrated and one two-star asset lie below three stars, which makes 11. The buckets 7 and
    // -1 are left out although -1 is also below three.
    EXPECT_EQ(PickerCounts::ratingRow(withUnrated, 3, s("lt")), 11);
    EXPECT_EQ(PickerCounts::ratingRow(withUnrated, 1, s("min")), 1);
    // The rated and unrated modes ignore the star argument: 4 is passed, yet the two-star asset
    // and the ten unrated ones are counted.
    EXPECT_EQ(PickerCounts::ratingRow(withUnrated, 4, s("rated")), 1);
    EXPECT_EQ(PickerCounts::ratingRow(withUnrated, 4, s("unrated")), 10);
}

TEST(PickerCounts, ShapesAndFileTypes)
{
    // Square covers width to height ratios from 0.8 to 1.2 with both ends included. So 1200 and
    // 800 by 1000 are square, 1201 is horizontal and 799 vertical. The last asset has no height
    // and falls in no group.
    const QList<Asset> assets = {asset("a.jpeg", 1200, 1000), asset("b.JPG", 1201, 1000), asset("c.ico", 800, 1000),
                                 asset("d.png", 799, 1000), asset("e", 500, 0)};
    // The three counts stand in the order horizontal, vertical, square.
    EXPECT_EQ(PickerCounts::shapes(assets, std::nullopt), (PickerCounts::ShapeCounts{1, 1, 2}));
    // The shape, tag and type criteria are set aside; the others narrow.
    FilterCriteria criteria;
    // Applied in full, these two criteria would leave only d.png. The counts stay the same because
    // a picker must show what its other choices would yield.
    criteria.anyShapes = {s("Vertical")};
    criteria.includeExtensions = {s("png")};
    EXPECT_EQ(PickerCounts::shapes(assets, criteria), (PickerCounts::ShapeCounts{1, 1, 2}));
    // Width is not a shape criterion, so it does narrow: only the 1200 and 1201 wide assets
    // remain, one square and one horizontal.
    criteria.minWidth = 1000;
    EXPECT_EQ(PickerCounts::shapes(assets, criteria), (PickerCounts::ShapeCounts{1, 0, 1}));

    // Spellings fold into one extension whichever comes first; a name without a dot counts whole.
    const auto stats = PickerCounts::extensions({asset("a.jpeg", 1, 1), asset("b.JPG", 1, 1, {}, "image/jpeg"),
                                                 asset("c.ico", 1, 1, {}, "image/x-icon"), asset("d.jpg", 1, 1),
                                                 asset("e.Jpg", 1, 1), asset("f.tar.JPG", 1, 1), asset("README", 1, 1),
                                                 asset("readme", 1, 1)});
    // The size is asserted because the lines below index the list directly.
    ASSERT_EQ(stats.size(), 4);
    EXPECT_EQ(stats[0], (PickerCounts::ExtensionStat{s("jpg"), 4}));
    EXPECT_EQ(stats[1], (PickerCounts::ExtensionStat{s("readme"), 2}));
    // Larger counts come first. Of the two extensions with one asset each, jpeg, which was met
    // first, precedes ico.
    EXPECT_EQ(stats[2], (PickerCounts::ExtensionStat{s("jpeg"), 1}));
    EXPECT_EQ(stats[3], (PickerCounts::ExtensionStat{s("ico"), 1}));
}
