// The settings window's pure rules: the sidebar's search, the language choice, the details
// panel's reorder, the stored forms the pages read and write, and the Backup and Security
// pages' search, tile line and password checks.
#include "core/settings/gallery_3d_settings.h"
#include "core/settings/settings_store.h"
#include "core/settings/view_settings.h"
#include "features/settings/logic/backup_security_rules.h"
#include "features/settings/logic/settings_rules.h"

#include <gtest/gtest.h>

namespace {

// Flattens the filtered sidebar into plain strings so that one comparison covers content and
// order. A section heading gets a leading "#", which keeps it apart from a category.
QStringList visibleIds(const QString &query)
{
    QStringList ids;
    for (const SettingsSidebarEntry &entry : visibleSidebarEntries(query))
        ids << (entry.isSection ? QStringLiteral("#") + entry.id : entry.id);
    return ids;
}

TEST(SettingsSidebar, SixteenEntriesInTheirOrder)
{
    // An empty query filters nothing: four headings and twelve categories, sixteen entries in all.
    // The window test counts the same sixteen.
    EXPECT_EQ(visibleIds(QString()),
              QStringList({"#Library", "General", "Apps & devices", "Backup", "Security", "#Interface", "Appearance", "Grid", "Viewer",
                           "Library Panel", "Details Panel", "#Workflow", "Tags", "Search", "#Advanced", "Beta features"}));
}

TEST(SettingsSidebar, MatchesByIdAndKeywordsOnly)
{
    struct Row {
        const char *query;
        QStringList expected;
    };
    // "volume" appears in neither id it finds, so those hits come from keywords, while "apps" is
    // part of an id. No expected list holds a "#" entry: headings drop out of these results.
    // "grille" is the French label of Grid and finds nothing, since labels are not searched.
    const QList<Row> rows{
        {"volume", {"Viewer", "Tags"}},
        {"apps", {"Apps & devices"}},
        {"mime", {"Search"}},
        {"extension", {"Apps & devices", "Beta features"}},
        {"preview", {"Viewer", "Beta features"}},
        {"grille", {}},
    };
    for (const Row &row : rows)
        EXPECT_EQ(visibleIds(QString::fromUtf8(row.query)), row.expected) << row.query;
}

TEST(SettingsSidebar, LabelsAndPages)
{
    // The key is a prefix plus the id without its blanks and ampersand, so "Apps & devices" ends
    // as "Appsdevices". An id that is no category gives an empty key.
    EXPECT_EQ(settingsCategoryLabelKey(QStringLiteral("Apps & devices")), QStringLiteral("settingsCategoryAppsdevices"));
    EXPECT_EQ(settingsCategoryLabelKey(QStringLiteral("Beta features")), QStringLiteral("settingsCategoryBetafeatures"));
    EXPECT_EQ(settingsCategoryLabelKey(QStringLiteral("Elsewhere")), QString());
    EXPECT_EQ(settingsSectionLabelKey(QStringLiteral("Workflow")), QStringLiteral("settingsSectionWorkflow"));
    for (const char *id : {"Grid", "Backup", "Security"})
        EXPECT_TRUE(settingsCategoryHasPage(QString::fromUtf8(id))) << id;
    // Pages still to come: "Coming Soon" until they land.
    for (const char *id : {"Apps & devices", "Elsewhere"})
        EXPECT_FALSE(settingsCategoryHasPage(QString::fromUtf8(id))) << id;
}

TEST(SettingsSearch, RowsMatchTheirTexts)
{
    // An empty query matches whatever the texts are.
    EXPECT_TRUE(settingsTextMatches(QString(), {QStringLiteral("anything")}));
    EXPECT_TRUE(settingsTextMatches(QStringLiteral("langue"), {QStringLiteral("Langue de l'application")}));
    // One matching text is enough; the second one here does not contain the query.
    EXPECT_TRUE(settingsTextMatches(QStringLiteral("survol"), {QStringLiteral("Aperçu au survol"), QStringLiteral("x")}));
    // Case is ignored but accents count, so "thème" finds "Thème" and not "theme".
    EXPECT_TRUE(settingsTextMatches(QStringLiteral("thème"), {QStringLiteral("Thème")}));
    // The appearance page's words are English: "thème" finds neither of its sections.
    EXPECT_FALSE(settingsTextMatches(QStringLiteral("thème"), {QStringLiteral("theme appearance look feel color")}));
    EXPECT_FALSE(settingsTextMatches(QStringLiteral("thème"), {QStringLiteral("ambient lighting glow color spread blur flat appearance")}));
    // The query is looked for as one piece, not word by word. Both words are in the text, but
    // "path" stands between them.
    EXPECT_FALSE(settingsTextMatches(QStringLiteral("library icon"), {QStringLiteral("library path icon")}));
}

TEST(GeneralPage, Language)
{
    EXPECT_EQ(appLanguageOptionFor(std::nullopt), AppLanguageOption::system);
    // A missing value and an empty one both mean the system's language.
    EXPECT_EQ(appLanguageOptionFor(QString()), AppLanguageOption::system);
    EXPECT_EQ(appLanguageOptionFor(QStringLiteral("en")), AppLanguageOption::english);
    EXPECT_EQ(appLanguageOptionFor(QStringLiteral("fr")), AppLanguageOption::french);
    // A deprecated code is mapped first ("iw" is Hebrew): no language of ours, so the system's.
    EXPECT_EQ(appLanguageOptionFor(QStringLiteral("iw")), AppLanguageOption::system);
    EXPECT_EQ(appLanguageOptionFor(QStringLiteral("de")), AppLanguageOption::system);
    // The system choice has no code of its own: nullopt stands for having nothing stored.
    EXPECT_EQ(localeCodeFor(AppLanguageOption::system), std::nullopt);
    EXPECT_EQ(localeCodeFor(AppLanguageOption::french), std::optional<QString>(QStringLiteral("fr")));
}

TEST(DetailsPage, Reorder)
{
    const QStringList defaults = DetailsPanelSettingsState::defaultSectionOrder();
    EXPECT_EQ(reorderableDetailsSections(defaults), QStringList({"properties", "tags", "folders", "file_info"}));
    // The target index is counted before the moved item is taken out. Moving 0 to 2 puts
    // "properties" in front of "folders", which was at 2, so it ends at index 1. The three
    // sections that cannot be moved follow behind.
    EXPECT_EQ(reorderDetailsSections(defaults, 0, 2),
              QStringList({"tags", "properties", "folders", "file_info", "histogram", "media_info", "exif"}));
    const QStringList stored{QStringLiteral("file_info"), QStringLiteral("exif"), QStringLiteral("tags")};
    // "exif" is left out of the movable list, so the indices given to a reorder count "file_info"
    // as 0 and "tags" as 1.
    EXPECT_EQ(reorderableDetailsSections(stored), QStringList({"file_info", "tags"}));
    // The result holds the movable sections first and the fixed ones after them: "exif" stood
    // between the two and now comes last.
    EXPECT_EQ(reorderDetailsSections(stored, 1, 0), QStringList({"tags", "file_info", "exif"}));
    // An unknown id takes part like any other; indices outside the list change nothing.
    const QStringList unknown{QStringLiteral("mine"), QStringLiteral("tags")};
    // Index 2 is one past the end of a list of two, and is valid as a target: it means behind the
    // last item.
    EXPECT_EQ(reorderDetailsSections(unknown, 0, 2), QStringList({"tags", "mine"}));
    EXPECT_EQ(reorderDetailsSections(unknown, 5, 0), unknown);
}

TEST(StoredForms, SliderTextsAndNames)
{
    // A real number keeps a decimal point even when it is whole, while an integer is stored
    // without one. Pages must therefore write a value with the type its key is stored in.
    EXPECT_EQ(StoredValue::fromReal(24.0), QStringLiteral("24.0"));
    EXPECT_EQ(QString::number(6), QStringLiteral("6"));
    EXPECT_EQ(StoredValue::fromReal(400.0), QStringLiteral("400.0"));
    EXPECT_EQ(StoredValue::fromReal(0.75), QStringLiteral("0.75"));
    // Alpha comes first, in upper-case hex: 128 is 80, then 10, 20 and 30 give 0A, 14 and 1E.
    EXPECT_EQ(gallery3DHexFromColor(QColor(10, 20, 30, 128)), QStringLiteral("#800A141E"));
    // Stored names are compared with their case, so "Title" falls back just as the unknown
    // "caption" does.
    for (const char *text : {"caption", "Title"})
        EXPECT_EQ(StoredValue::toEnum(std::optional<QString>(QString::fromUtf8(text)), kCardLabelModeNames, CardLabelMode::filename),
                  CardLabelMode::filename)
            << text;
    EXPECT_EQ(StoredValue::toEnum(std::optional<QString>(QStringLiteral("title")), kCardLabelModeNames, CardLabelMode::filename),
              CardLabelMode::title);
    // A depth that is not an integer reads as 3.
    EXPECT_EQ(StoredValue::toInt(QStringLiteral("DEEP"), 3, 1, 64), 3);
    EXPECT_EQ(StoredValue::toInt(QStringLiteral("nope"), 3, 1, 64), 3);
}

TEST(BackupPage, IntervalsTheSearchKeepsAndTheTileLine)
{
    // The position is the index the page's interval choice works with. Names are matched exactly,
    // and -1 marks a stored value that is none of the choices.
    EXPECT_EQ(backupIntervalIndex(QStringLiteral("daily")), 2);
    EXPECT_EQ(backupIntervalIndex(QStringLiteral("on_close")), 3);
    for (const char *outside : {"weekly", "", "Daily"})
        EXPECT_EQ(backupIntervalIndex(QString::fromUtf8(outside)), -1) << outside;

    const std::optional<QString> none;
    EXPECT_TRUE(recoveryPointMatches(QString(), QStringLiteral("Manual Backup"), none));
    EXPECT_TRUE(recoveryPointMatches(QStringLiteral("snapshot"), QStringLiteral("Nightly Snapshot"), none));
    // The note is searched as well as the label, without regard to case. A missing note and an
    // empty one simply add nothing to match.
    EXPECT_TRUE(recoveryPointMatches(QStringLiteral("snapshot"), QStringLiteral("Manual Backup"), QStringLiteral("Before a SNAPSHOT test")));
    EXPECT_FALSE(recoveryPointMatches(QStringLiteral("snapshot"), QStringLiteral("Manual Backup"), none));
    EXPECT_FALSE(recoveryPointMatches(QStringLiteral("zzz"), QStringLiteral("Manual Backup"), QString()));
    // "snapshot" is a word of the schedule card, not of either header.
    EXPECT_TRUE(settingsTextMatches(QStringLiteral("snapshot"), {QString::fromLatin1(kBackupScheduleKeywords)}));
    // Each header is searched by its title together with its keywords, the way the page shows or
    // hides it.
    EXPECT_FALSE(settingsTextMatches(QStringLiteral("snapshot"), {QStringLiteral("Automatic Backup"), QString::fromLatin1(kBackupAutomaticKeywords)}));
    EXPECT_FALSE(settingsTextMatches(QStringLiteral("snapshot"), {QStringLiteral("Recovery Points"), QString::fromLatin1(kBackupRecoveryKeywords)}));

    // A megabyte is 1048576 bytes here, so 1572864 gives 1.50, with two decimals even for zero.
    // The unit is appended as passed, its leading blank included.
    EXPECT_EQ(recoveryPointSize(1572864, QStringLiteral(" MB")), QStringLiteral("1.50 MB"));
    EXPECT_EQ(recoveryPointSize(1572864, QStringLiteral(" Mo")), QStringLiteral("1.50 Mo"));
    EXPECT_EQ(recoveryPointSize(0, QStringLiteral(" MB")), QStringLiteral("0.00 MB"));
    // In the local time of the zone given, with seconds.
    const QString at = QStringLiteral("2026-03-05T21:07:09.000Z");
    // Paris is one hour ahead of UTC on 5 March, before summer time starts, so 21:07:09 reads
    // 22:07:09. Passing the zone keeps the result independent of the machine's own.
    EXPECT_EQ(recoveryPointSubtitle(at, 1572864, QStringLiteral("en"), QStringLiteral(" MB"), QStringLiteral("Europe/Paris")),
              QStringLiteral("Mar 5, 2026 22:07:09 • 1.50 MB"));
    EXPECT_EQ(recoveryPointSubtitle(at, 1572864, QStringLiteral("fr"), QStringLiteral(" Mo"), QStringLiteral("Europe/Paris")),
              QStringLiteral("5 mars 2026 22:07:09 • 1.50 Mo"));
    // A stored time that is not ISO 8601 shows as it is.
    EXPECT_EQ(recoveryPointSubtitle(QStringLiteral("yesterday"), 1048576, QStringLiteral("en"), QStringLiteral(" MB")),
              QStringLiteral("yesterday • 1.00 MB"));
}

TEST(SecurityPage, FormsCheckInOrder)
{
    using P = PasswordFormProblem;
    // One row serves both forms: set is the problem expected without the current password, change
    // the one expected with it. An empty optional means the input is accepted.
    struct Case {
        const char *name;
        QString current, password, confirmation;
        std::optional<P> set, change;
    };
    // The two lengths stand on either side of the minimum of eight.
    const QString seven = QStringLiteral("1234567"), eight = QStringLiteral("12345678");
    // The order of the checks shows where a row breaks several rules. "abc" against "xyz" is both
    // short and different, and reports the length; with an empty current password the change form
    // reports that before anything else. Passwords are not trimmed: a blank on one side is a
    // mismatch. Four emoji make eight code units and pass.
    const QList<Case> cases{
        {"three characters, before any comparison", QStringLiteral("old"), QStringLiteral("abc"), QStringLiteral("xyz"), P::tooShort, P::newTooShort},
        {"seven characters", QStringLiteral("old"), seven, seven, P::tooShort, P::newTooShort},
        {"eight characters, matching", QStringLiteral("old"), eight, eight, std::nullopt, std::nullopt},
        {"mismatch", QStringLiteral("old"), eight, QStringLiteral("12345679"), P::mismatch, P::mismatch},
        {"a trailing blank on one side", QStringLiteral("old"), eight + QLatin1Char(' '), eight, P::mismatch, P::mismatch},
        {"blanks kept on both sides", QStringLiteral("old"), QStringLiteral(" 2345678 "), QStringLiteral(" 2345678 "), std::nullopt, std::nullopt},
        {"empty current, whatever the rest", QString(), QStringLiteral("abc"), QStringLiteral("xyz"), P::tooShort, P::needCurrent},
        {"empty current with a good pair", QString(), eight, eight, std::nullopt, P::needCurrent},
        // UTF-16 code units: one character outside the basic plane counts two.
        {"code units, not characters", QStringLiteral("old"), QStringLiteral("\U0001F600\U0001F600\U0001F600\U0001F600"),
         QStringLiteral("\U0001F600\U0001F600\U0001F600\U0001F600"), std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        // The set form never sees the current password, so rows with an empty one still expect a
        // plain length or match result here.
        EXPECT_EQ(checkSetPassword(c.password, c.confirmation), c.set) << c.name;
        EXPECT_EQ(checkChangePassword(c.current, c.password, c.confirmation), c.change) << c.name;
    }
    EXPECT_EQ(passwordProblemKey(P::newTooShort), QStringLiteral("securityNewTooShort"));
}

} // namespace
