// The language rules every text follows: the plural and select rules, the choice of language
// and that both languages carry the same messages.
#include "localization/app_localizations.h"
#include "localization/localization.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSet>

namespace {

// Feeds inputs to the localization functions and compares what comes back with exact texts. Three
// parameterised suites, for plural forms, select keys and locale choice, each pair a case struct
// with a PrintTo that describes it in a failure and a list of cases. The plain tests check whole
// messages, compare the English and French tables as sets, and look languages up by locale. The
// text classes are built directly, with no application object; only the last test creates one,
// because it reads texts through Qt's own translators.
struct PluralCase {
    double count;
    std::optional<QString> zero;
    std::optional<QString> one;
    QString other;
    QString expected;
};

// GoogleTest finds this by argument lookup, so it has to stay in the struct's namespace. Without
// it a failing case would be printed as raw bytes.
void PrintTo(const PluralCase &c, std::ostream *os)
{
    *os << "count " << c.count << (c.zero ? " with zero" : "") << (c.one ? " with one" : "");
}

class PluralRule : public testing::TestWithParam<PluralCase> {};

TEST_P(PluralRule, ChoosesTheForm)
{
    const PluralCase &c = GetParam();
    // The braces fill the forms by position: zero, one, other. Swapping two of them would still
    // compile, as zero and one have the same type.
    EXPECT_EQ(choosePluralForm(c.count, {c.zero, c.one, c.other}), c.expected);
}

// The count is a double, so 1 and 1.0 are the same case and take "one", while 1.5 takes "other"
// although it lies below 2. With neither optional form given, 1 falls back to "other" as well.
INSTANTIATE_TEST_SUITE_P(
    Counts, PluralRule,
    testing::Values(
        // 0 never takes "one": without "zero" it takes "other".
        PluralCase{0, std::nullopt, QStringLiteral("one"), QStringLiteral("other"), QStringLiteral("other")},
        PluralCase{0, QStringLiteral("zero"), QStringLiteral("one"), QStringLiteral("other"), QStringLiteral("zero")},
        PluralCase{1, QStringLiteral("zero"), QStringLiteral("one"), QStringLiteral("other"), QStringLiteral("one")},
        PluralCase{1.0, std::nullopt, QStringLiteral("one"), QStringLiteral("other"), QStringLiteral("one")},
        PluralCase{1, std::nullopt, std::nullopt, QStringLiteral("other"), QStringLiteral("other")},
        PluralCase{2, QStringLiteral("zero"), QStringLiteral("one"), QStringLiteral("other"), QStringLiteral("other")},
        PluralCase{1.5, QStringLiteral("zero"), QStringLiteral("one"), QStringLiteral("other"), QStringLiteral("other")}));

// French grammar usually puts 0 in the singular, but the shared rule sends it to "other", hence
// the plural "0 éléments supprimés". Messages with a zero form of their own show words instead of
// the digit, as "no assets" does.
TEST(PluralMessages, FillTheCountInBothLanguages)
{
    const AppLocalizationsEn en;
    const AppLocalizationsFr fr;
    EXPECT_EQ(en.trashDropItemsRemoved(0), QStringLiteral("0 items removed"));
    EXPECT_EQ(fr.trashDropItemsRemoved(0), QStringLiteral("0 éléments supprimés"));
    EXPECT_EQ(fr.trashDropItemsRemoved(1), QStringLiteral("1 élément supprimé"));
    EXPECT_EQ(en.tagTileAssetCount(0), QStringLiteral("no assets"));
    EXPECT_EQ(fr.smartFolderMatches(0), QStringLiteral("aucune correspondance trouvée"));
    EXPECT_EQ(en.exportDialogUnavailable(1), QStringLiteral("1 unavailable"));
    // The count fills its own placeholder and the map fills the named ones, here size. The line
    // below reaches a plural message by its name instead of by a method.
    EXPECT_EQ(fr.selectionSummary(3, {{QStringLiteral("size"), QStringLiteral("2 MB")}}), QStringLiteral("3 sélectionnés (2 MB)"));
    EXPECT_EQ(en.plural(QStringLiteral("ratingStars"), 4), QStringLiteral("4 Stars"));
}

TEST(Messages, ArgumentsAreInsertedOnce)
{
    // A tag named like a placeholder stays as typed.
    const AppLocalizationsEn en;
    // Filling the tag first and the count in a second pass over the result would turn the inserted
    // "{n}" into "2". The expected text holds only if inserted values are not scanned again.
    EXPECT_EQ(en.automationTagAdded(2, {{QStringLiteral("tag"), QStringLiteral("{n}")}}),
              QStringLiteral("Added tag “{n}” to 2 assets."));
}

// The message name decides which method the test calls. The count matters for linkDropAction
// alone, and the other rows leave it at 0.
struct SelectCase {
    bool french;
    QString message;
    QString key;
    double count;
    QString expected;
};

void PrintTo(const SelectCase &c, std::ostream *os)
{
    *os << (c.french ? "fr " : "en ") << c.message.toStdString() << ' ' << c.key.toStdString() << ' ' << c.count;
}

class SelectRule : public testing::TestWithParam<SelectCase> {};

TEST_P(SelectRule, TakesTheKeyOrOther)
{
    const SelectCase &c = GetParam();
    const AppLocalizationsEn en;
    const AppLocalizationsFr fr;
    // The two classes differ, so one branch is cast to the shared base to give the conditional a
    // common type. The result is a reference to en or fr, not a copy.
    const AppLocalizations &texts = c.french ? static_cast<const AppLocalizations &>(fr) : en;
    // These two messages need more than a key, a count or a title, so they go through their own
    // methods. The rest use the general select, which takes just the name and the key.
    if (c.message == QLatin1String("linkDropAction"))
        EXPECT_EQ(texts.linkDropAction(c.count, c.key), c.expected);
    else if (c.message == QLatin1String("linkFlowPrompt"))
        EXPECT_EQ(texts.linkFlowPrompt(QStringLiteral("Sunset"), c.key), c.expected);
    else
        EXPECT_EQ(texts.select(c.message, c.key), c.expected);
}

// An unknown key takes the "other" text, which may itself be empty, as for urlViewerLabel.
// linkDropAction picks by key and count together: region gives "Link as a crop" for 1, and "Link
// all as crops" for both 3 and 0.
INSTANTIATE_TEST_SUITE_P(
    Keys, SelectRule,
    testing::Values(SelectCase{false, QStringLiteral("workbenchLabel"), QStringLiteral("timeline"), 0, QStringLiteral("Timeline")},
                    SelectCase{false, QStringLiteral("workbenchLabel"), QStringLiteral("nothing-like-it"), 0, QStringLiteral("Workbench")},
                    SelectCase{true, QStringLiteral("workbenchLabel"), QStringLiteral("timeline"), 0, QStringLiteral("Chronologie")},
                    SelectCase{false, QStringLiteral("urlViewerLabel"), QStringLiteral("nothing-like-it"), 0, QString()},
                    SelectCase{false, QStringLiteral("linkFlowPrompt"), QStringLiteral("as_clip"), 0,
                               QStringLiteral("Link Sunset as a clip of another asset")},
                    SelectCase{true, QStringLiteral("linkFlowPrompt"), QStringLiteral("unknown"), 0, QStringLiteral("Lier des éléments à Sunset")},
                    SelectCase{false, QStringLiteral("linkDropAction"), QStringLiteral("region"), 1, QStringLiteral("Link as a crop")},
                    SelectCase{false, QStringLiteral("linkDropAction"), QStringLiteral("region"), 3, QStringLiteral("Link all as crops")},
                    SelectCase{false, QStringLiteral("linkDropAction"), QStringLiteral("region"), 0, QStringLiteral("Link all as crops")},
                    SelectCase{true, QStringLiteral("linkDropAction"), QStringLiteral("clip"), 1, QStringLiteral("Lier comme extrait")},
                    SelectCase{true, QStringLiteral("exportConversionLabel"), QStringLiteral("close"), 0, QStringLiteral("Fermer")}));

TEST(Languages, CarryTheSameMessages)
{
    const AppLocalizationsEn en;
    const AppLocalizationsFr fr;
    // The names come from the English class and are asked of both languages, so a French text that
    // comes back empty is reported by its name.
    for (const QString &name : en.messageNames()) {
        EXPECT_FALSE(en.text(name).isEmpty()) << name.toStdString();
        EXPECT_FALSE(fr.text(name).isEmpty()) << name.toStdString();
    }
    // Joins each pair into one string such as "workbenchLabel/timeline", so that the tables
    // compare as sets, whatever order their entries are in.
    const auto entries = [](const AppLocalizations &l) {
        QSet<QString> out;
        for (const auto &[message, key] : l.selectEntries())
            out.insert(message + QLatin1Char('/') + key);
        return out;
    };
    // Equality works both ways: a key present in one language and absent from the other fails,
    // whichever side lacks it.
    EXPECT_EQ(entries(en), entries(fr));
    QSet<QString> messages;
    for (const auto &entry : en.selectEntries())
        messages.insert(entry.first);
    // The set merges the keys of a message, so this counts distinct message names. Adding or
    // removing a select message means changing the number here.
    EXPECT_EQ(messages.size(), 47); // the automations' trigger and action labels, their workspace's, their rule editor's and a rule's health texts, the failures read by the user, the sort fields, the custom field types, the smart folder rules and units, the date presets, the folder statuses, why a web view cannot open, a batch edit's failures, a batch rename's preview errors and a selection's kinds, the link picker's and the link flow's texts and the role presets, the relationship graph's, its inspector's and the explorer's texts, the file chooser's; the drop action has two tables
    for (const QString &message : messages)
        EXPECT_TRUE(entries(en).contains(message + QStringLiteral("/other"))) << message.toStdString();
}

// An absent setting and an empty one are separate inputs, and both lead to the system's language.
struct LocaleCase {
    std::optional<QString> setting;
    QString system;
    QString expected;
};

void PrintTo(const LocaleCase &c, std::ostream *os)
{
    *os << "setting=" << (c.setting ? (c.setting->isEmpty() ? std::string("empty") : c.setting->toStdString()) : std::string("absent"))
        << " system=" << c.system.toStdString();
}

class LocaleChoice : public testing::TestWithParam<LocaleCase> {};

TEST_P(LocaleChoice, SettingThenSystemThenEnglish)
{
    const LocaleCase &c = GetParam();
    EXPECT_EQ(chooseLocaleName(c.setting, QLocale(c.system)), c.expected);
}

// A setting counts only if its language is supported: "de" is passed over and the system's fr_BE
// gives "fr". The region is dropped, so "fr_CA" gives "fr". When neither is supported, as with
// "nonsense" and ja_JP, the answer is "en".
INSTANTIATE_TEST_SUITE_P(
    Choices, LocaleChoice,
    testing::Values(LocaleCase{QStringLiteral("fr"), QStringLiteral("en_US"), QStringLiteral("fr")},
                    LocaleCase{QStringLiteral("en"), QStringLiteral("fr_FR"), QStringLiteral("en")},
                    LocaleCase{QString(), QStringLiteral("fr_CA"), QStringLiteral("fr")},
                    LocaleCase{std::nullopt, QStringLiteral("fr_FR"), QStringLiteral("fr")},
                    LocaleCase{std::nullopt, QStringLiteral("de_DE"), QStringLiteral("en")},
                    LocaleCase{QStringLiteral("de"), QStringLiteral("fr_BE"), QStringLiteral("fr")},
                    LocaleCase{QStringLiteral("fr_CA"), QStringLiteral("de_DE"), QStringLiteral("fr")},
                    LocaleCase{QStringLiteral("nonsense"), QStringLiteral("ja_JP"), QStringLiteral("en")}));

TEST(Lookup, UsesTheCanonicalLanguageCode)
{
    EXPECT_EQ(lookupAppLocalizations(QLocale(QStringLiteral("fr_CA")))->localeName(), QStringLiteral("fr"));
    EXPECT_EQ(lookupAppLocalizations(QLocale(QStringLiteral("en_GB")))->localeName(), QStringLiteral("en"));
    // Unlike chooseLocaleName, the lookup has no fallback to English: an unsupported language
    // throws. A caller has to choose or check the locale first.
    EXPECT_THROW(lookupAppLocalizations(QLocale(QStringLiteral("de_DE"))), UnsupportedLocaleError);
    EXPECT_FALSE(isSupportedLocale(QLocale(QStringLiteral("de"))));
    // "iw" and "in" are the old codes for Hebrew and Indonesian, mapped to the current ones. The
    // mapping does not depend on the language being supported.
    EXPECT_EQ(canonicalLanguageCode(QStringLiteral("iw")), QStringLiteral("he"));
    EXPECT_EQ(canonicalLanguageCode(QStringLiteral("in")), QStringLiteral("id"));
}

// The buttons of the dialogs Qt draws itself speak the window's language too.
TEST(QtTexts, FollowTheWindowLanguage)
{
    // QCoreApplication keeps references to argc and argv, so they are locals that outlive it. The
    // name is an array because argv needs writable characters.
    int argc = 1;
    char name[] = "localization_test";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    Localization localization(nullptr);
    // A lambda, so the text is translated afresh after each switch. QPlatformTheme is the context
    // Qt files its standard button texts under.
    const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    localization.apply(QStringLiteral("fr"));
    EXPECT_EQ(cancel(), QStringLiteral("Annuler"));
    // Going back to English shows that the French texts are taken out again, not just covered
    // once. The third switch shows they can be put back afterwards.
    localization.apply(QStringLiteral("en"));
    EXPECT_EQ(cancel(), QStringLiteral("Cancel"));
    localization.apply(QStringLiteral("fr"));
    EXPECT_EQ(cancel(), QStringLiteral("Annuler"));
}

} // namespace
