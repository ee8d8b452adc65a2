// Reaction values, the recent history and the emoji catalog over the bundled data.
#include "reaction_catalog.h"
#include "reaction_picker_labels.h"
#include "reaction_semantics.h"
#include "reactions.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// Covers the path of a reaction from raw text to the picker: normalizing, remembering recent ones,
// parsing and searching the catalog, then labels and grid columns. The heart runs through it as a
// special case: it is the favourite, so both the history and the catalog leave it out. Tests on
// the shared catalog depend on the bundled data, while the parsing test builds its own catalog
// from inline text. Two helpers reduce entries and optional values to strings, so that failures
// can be read.
const QString kHeart = QString(QChar(0x2764)) + QChar(0xFE0F);
// The same heart without the variation selector U+FE0F. The strings differ, so code comparing them
// directly would miss one spelling.
const QString kBareHeart = QString(QChar(0x2764));

// Keeps order and duplicates, so comparing two results also checks the order of the entries.
QStringList characters(const QList<EmojiEntry> &entries)
{
    QStringList out;
    for (const EmojiEntry &e : entries)
        out << e.character;
    return out;
}

// Prints a missing value differently from an empty string, so the two cannot pass for each other
// in a comparison.
std::string text(const std::optional<QString> &v)
{
    return v ? v->toStdString() : "<none>";
}

} // namespace

TEST(ReactionSemantics, NormalizeAndFavourite)
{
    // Absent, empty and blank input all become no value; other input is trimmed, and the bare
    // heart gains its selector. The heart on fire begins with the same code points as the heart
    // yet is no favourite, so the whole value has to match, not its start.
    const struct {
        std::optional<QString> in;
        std::optional<QString> out;
        bool favourite;
    } table[] = {
        {std::nullopt, std::nullopt, false},
        {QString(), std::nullopt, false},
        {QStringLiteral("   "), std::nullopt, false},
        {QStringLiteral("  ") + kBareHeart + QStringLiteral(" "), kHeart, true},
        {kHeart, kHeart, true},
        {QStringLiteral("👍"), QStringLiteral("👍"), false},
        {QStringLiteral(" 👋🏽\n"), QStringLiteral("👋🏽"), false},
        {QStringLiteral("❤️‍🔥"), QStringLiteral("❤️‍🔥"), false},
    };
    for (const auto &row : table) {
        // Names the row in a failure, since EXPECT carries on through the table.
        SCOPED_TRACE(text(row.in));
        EXPECT_EQ(text(ReactionSemantics::normalize(row.in)), text(row.out));
        EXPECT_EQ(text(ReactionSemantics::select(row.in)), text(row.out));
        EXPECT_EQ(ReactionSemantics::isFavorite(row.in), row.favourite);
    }
}

TEST(RecentReactionHistory, RecordKeepsEightDistinctNewestFirst)
{
    const auto history = RecentReactionHistory::fromValues({"😂", "🔥", "👍"});
    // Either spelling of the heart, like blank text, leaves the history as it was.
    EXPECT_EQ(history.record(kHeart), history);
    EXPECT_EQ(history.record(kBareHeart), history);
    EXPECT_EQ(history.record(QStringLiteral("   ")), history);
    // Recording a known reaction moves it to the front instead of adding it again.
    EXPECT_EQ(history.record(QStringLiteral("👍")).values(), QStringList({"👍", "😂", "🔥"}));

    RecentReactionHistory full;
    const QStringList nine = {"😀", "😃", "😄", "😁", "😆", "😅", "🤣", "😂", "🙂"};
    // record() returns a new history, so the result must be assigned back or the entry is lost.
    for (const QString &e : nine)
        full = full.record(e);
    ASSERT_EQ(full.values().size(), RecentReactionHistory::kLimit);
    EXPECT_EQ(full.values().first(), QStringLiteral("🙂"));
    EXPECT_FALSE(full.values().contains(QStringLiteral("😀"))); // the oldest went
}

TEST(RecentReactionHistory, FromValuesCleansStoredLists)
{
    // The empty text, the heart and the second thumbs-up are dropped; the others keep their order.
    EXPECT_EQ(RecentReactionHistory::fromValues({"", kBareHeart, "👍", "👍", "🔥"}).values(),
              QStringList({"👍", "🔥"}));
    const QStringList twelve = {"😀", "😃", "😄", "😁", "😆", "😅", "🤣", "😂", "🙂", "🙃", "😉", "😊"};
    // Stored lists are newest first, so trimming keeps the front eight and drops the last four.
    EXPECT_EQ(RecentReactionHistory::fromValues(twelve).values(), twelve.mid(0, 8));
}

TEST(ReactionCatalog, TheHeartIsNeverAReaction)
{
    const ReactionCatalog &catalog = ReactionCatalog::shared();
    // Guards the checks below: in an empty catalog the heart would be absent too, and they would
    // prove nothing.
    ASSERT_GT(catalog.all().size(), 1000);
    EXPECT_FALSE(characters(catalog.all()).contains(kHeart));
    EXPECT_FALSE(characters(catalog.forCategory(ReactionCategoryKey::smileysAndEmotion)).contains(kHeart));
    EXPECT_FALSE(catalog.resolve(kHeart));
    EXPECT_FALSE(catalog.resolve(kBareHeart));
    // Other hearts stay.
    EXPECT_TRUE(catalog.resolve(QStringLiteral("❤️‍🔥")));
}

TEST(ReactionCatalog, CategoriesAndSkinTones)
{
    const ReactionCatalog &catalog = ReactionCatalog::shared();
    qsizetype total = 0;
    for (ReactionCategoryKey key : kReactionCategoryKeys) {
        SCOPED_TRACE(toString(key).toStdString());
        const auto &entries = catalog.forCategory(key);
        EXPECT_FALSE(entries.isEmpty());
        for (const EmojiEntry &e : entries)
            EXPECT_EQ(e.category, key);
        total += entries.size();
    }
    // Holds only while no emoji is listed under two categories: all() keeps one entry per
    // character, but a category list can repeat one found elsewhere, as the parsing test shows.
    EXPECT_EQ(total, catalog.all().size());
    EXPECT_EQ(catalog.all().first().character, QStringLiteral("😀"));

    const auto wave = catalog.resolve(QStringLiteral("👋"));
    ASSERT_TRUE(wave);
    EXPECT_EQ(wave->name, QStringLiteral("waving hand"));
    EXPECT_EQ(wave->shortName, QStringLiteral("waving_hand"));
    EXPECT_EQ(wave->subcategory, QStringLiteral("hand-fingers-open"));
    // ASSERT rather than EXPECT, because first() below must not run on an empty list.
    ASSERT_EQ(wave->skinVariations.size(), 5);
    EXPECT_EQ(wave->skinVariations.first().character, QStringLiteral("👋🏻"));
    EXPECT_EQ(wave->skinVariations.first().name, QStringLiteral("waving hand: light skin tone"));
    // Toned forms live under their base, not in the grid.
    EXPECT_FALSE(catalog.resolve(QStringLiteral("👋🏻")));
    EXPECT_TRUE(catalog.resolve(QStringLiteral("😀"))->skinVariations.isEmpty());
    // Couples carry their mixed tones.
    const auto kiss = catalog.resolve(QStringLiteral("💏"));
    ASSERT_TRUE(kiss);
    // Five tones for each of two people: 5 * 5 = 25, pairs of equal tone included.
    EXPECT_EQ(kiss->skinVariations.size(), 25);
}

TEST(ReactionCatalog, Search)
{
    const ReactionCatalog &catalog = ReactionCatalog::shared();

    // The query is trimmed and its case ignored.
    const auto smile = catalog.search(QStringLiteral("  SMILE "));
    ASSERT_FALSE(smile.isEmpty());
    EXPECT_TRUE(characters(smile).contains(QStringLiteral("😼")));
    // Builds the expected list by a plain scan over name, short name and subcategory, so it
    // follows the bundled data. Comparing the lists also requires search() to keep catalog order.
    QList<EmojiEntry> expected;
    for (const EmojiEntry &e : catalog.all())
        if (e.name.toLower().contains(QLatin1String("smile")) || e.shortName.contains(QLatin1String("smile"))
            || e.subcategory.contains(QLatin1String("smile")))
            expected << e;
    EXPECT_EQ(characters(smile), characters(expected));

    const auto bySubcategory = catalog.search(QStringLiteral("face-smiling"));
    // Tied to the bundled data: a new emoji in this subcategory changes the count.
    EXPECT_EQ(bySubcategory.size(), 14);
    EXPECT_EQ(bySubcategory.first().character, QStringLiteral("😀"));

    // With no query text, the category alone decides and its entries come back whole.
    EXPECT_EQ(characters(catalog.search(QString(), ReactionCategoryKey::flags)),
              characters(catalog.forCategory(ReactionCategoryKey::flags)));
    EXPECT_TRUE(catalog.search(QStringLiteral("qqzzxx")).isEmpty());
    // Query and category must both match: the waving hand exists, but not among the flags.
    EXPECT_TRUE(catalog.search(QStringLiteral("waving"), ReactionCategoryKey::flags).isEmpty());
    EXPECT_TRUE(characters(catalog.search(QStringLiteral("👍"))).contains(QStringLiteral("👍")));
}

TEST(ReactionCatalog, ParsingKeepsTheFirstOfEachCharacterAndOnlyFullyQualifiedEmoji)
{
    // Of these nine entries, the unqualified face, the heart and the component are discarded, and
    // the toned hand goes under its base. The grinning face comes twice, in different groups, to
    // show which one wins.
    const QByteArray data = R"(# group: Smileys & Emotion
# subgroup: face-smiling
1F600 ; fully-qualified # 😀 E1.0 grinning face
263A FE0F ; fully-qualified # ☺️ E0.6 smiling face
263A ; unqualified # ☺ E0.6 smiling face
# subgroup: heart
2764 FE0F ; fully-qualified # ❤️ E0.6 red heart
# group: Component
1F3FB ; component # 🏻 E1.0 light skin tone
# group: People & Body
# subgroup: hand-fingers-open
1F44B ; fully-qualified # 👋 E0.6 waving hand
1F44B 1F3FB ; fully-qualified # 👋🏻 E1.0 waving hand: light skin tone
1F600 ; fully-qualified # 😀 E1.0 grinning face again
)";
    const ReactionCatalog catalog(EmojiDataSet::parse(data));
    EXPECT_EQ(characters(catalog.all()), QStringList({"😀", "☺️", "👋"}));
    // The first entry wins, so the name lacks "again" and the category stays that of the first
    // group.
    EXPECT_EQ(catalog.resolve(QStringLiteral("😀"))->name, QStringLiteral("grinning face"));
    EXPECT_EQ(catalog.resolve(QStringLiteral("😀"))->category, ReactionCategoryKey::smileysAndEmotion);
    // The repeated face is missing from all() but still listed in its second category, in file
    // order.
    EXPECT_EQ(characters(catalog.forCategory(ReactionCategoryKey::peopleAndBody)), QStringList({"👋", "😀"}));
    EXPECT_EQ(catalog.resolve(QStringLiteral("👋"))->skinVariations.size(), 1);
}

TEST(ReactionPickerLabels, CategoryFallsBackToTheKeyName)
{
    // Only the flags get a name here, so any other category has to use the fallback.
    const ReactionPickerLabels labels = ReactionPickerLabels::fromMap(
        {{"title", "Pick a reaction"}, {"categoryNames", QVariantMap{{"flags", "Flags"}}}});
    EXPECT_EQ(labels.title, QStringLiteral("Pick a reaction"));
    EXPECT_EQ(labels.category(ReactionCategoryKey::flags), QStringLiteral("Flags"));
    // The fallback is the bare key name; toString() below puts the enum's name in front of it.
    EXPECT_EQ(labels.category(ReactionCategoryKey::foodAndDrink), QStringLiteral("foodAndDrink"));
    EXPECT_EQ(toString(ReactionCategoryKey::travelAndPlaces), QStringLiteral("ReactionCategoryKey.travelAndPlaces"));
}

TEST(ReactionEmojiGrid, ColumnsFollowTheWidth)
{
    const struct {
        qreal width;
        // The count stays at 5 for narrow widths, even zero, and at 10 for wide ones; 400 and 460
        // fall between the two limits.
        int columns;
    } table[] = {{0, 5}, {300, 5}, {400, 7}, {460, 8}, {520, 10}, {780, 10}};
    for (const auto &row : table)
        EXPECT_EQ(Reactions::columnsFor(row.width), row.columns) << row.width;
}
