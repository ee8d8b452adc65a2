// The settings window's pure rules: the sidebar's search, the language choice, the details
// panel's reorder, and the stored forms the pages read and write.
#include "core/settings/gallery_3d_settings.h"
#include "core/settings/settings_store.h"
#include "core/settings/view_settings.h"
#include "features/settings/logic/settings_rules.h"

#include <gtest/gtest.h>

namespace {

QStringList visibleIds(const QString &query)
{
    QStringList ids;
    for (const SettingsSidebarEntry &entry : visibleSidebarEntries(query))
        ids << (entry.isSection ? QStringLiteral("#") + entry.id : entry.id);
    return ids;
}

TEST(SettingsSidebar, SixteenEntriesInTheirOrder)
{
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
    EXPECT_EQ(settingsCategoryLabelKey(QStringLiteral("Apps & devices")), QStringLiteral("settingsCategoryAppsdevices"));
    EXPECT_EQ(settingsCategoryLabelKey(QStringLiteral("Beta features")), QStringLiteral("settingsCategoryBetafeatures"));
    EXPECT_EQ(settingsCategoryLabelKey(QStringLiteral("Elsewhere")), QString());
    EXPECT_EQ(settingsSectionLabelKey(QStringLiteral("Workflow")), QStringLiteral("settingsSectionWorkflow"));
    EXPECT_TRUE(settingsCategoryHasPage(QStringLiteral("Grid")));
    // Pages of other issues: "Coming Soon" until they land.
    for (const char *id : {"Backup", "Security", "Apps & devices", "Elsewhere"})
        EXPECT_FALSE(settingsCategoryHasPage(QString::fromUtf8(id))) << id;
}

TEST(SettingsSearch, RowsMatchTheirTexts)
{
    EXPECT_TRUE(settingsTextMatches(QString(), {QStringLiteral("anything")}));
    EXPECT_TRUE(settingsTextMatches(QStringLiteral("langue"), {QStringLiteral("Langue de l'application")}));
    EXPECT_TRUE(settingsTextMatches(QStringLiteral("survol"), {QStringLiteral("Aperçu au survol"), QStringLiteral("x")}));
    EXPECT_TRUE(settingsTextMatches(QStringLiteral("thème"), {QStringLiteral("Thème")}));
    // The appearance page's words are English: "thème" finds neither of its sections.
    EXPECT_FALSE(settingsTextMatches(QStringLiteral("thème"), {QStringLiteral("theme appearance look feel color")}));
    EXPECT_FALSE(settingsTextMatches(QStringLiteral("thème"), {QStringLiteral("ambient lighting glow color spread blur flat appearance")}));
    EXPECT_FALSE(settingsTextMatches(QStringLiteral("library icon"), {QStringLiteral("library path icon")}));
}

TEST(GeneralPage, Language)
{
    EXPECT_EQ(appLanguageOptionFor(std::nullopt), AppLanguageOption::system);
    EXPECT_EQ(appLanguageOptionFor(QString()), AppLanguageOption::system);
    EXPECT_EQ(appLanguageOptionFor(QStringLiteral("en")), AppLanguageOption::english);
    EXPECT_EQ(appLanguageOptionFor(QStringLiteral("fr")), AppLanguageOption::french);
    // A deprecated code is mapped first ("iw" is Hebrew): no language of ours, so the system's.
    EXPECT_EQ(appLanguageOptionFor(QStringLiteral("iw")), AppLanguageOption::system);
    EXPECT_EQ(appLanguageOptionFor(QStringLiteral("de")), AppLanguageOption::system);
    EXPECT_EQ(localeCodeFor(AppLanguageOption::system), std::nullopt);
    EXPECT_EQ(localeCodeFor(AppLanguageOption::french), std::optional<QString>(QStringLiteral("fr")));
}

TEST(DetailsPage, Reorder)
{
    const QStringList defaults = DetailsPanelSettingsState::defaultSectionOrder();
    EXPECT_EQ(reorderableDetailsSections(defaults), QStringList({"properties", "tags", "folders", "file_info"}));
    EXPECT_EQ(reorderDetailsSections(defaults, 0, 2),
              QStringList({"tags", "properties", "folders", "file_info", "histogram", "media_info", "exif"}));
    const QStringList stored{QStringLiteral("file_info"), QStringLiteral("exif"), QStringLiteral("tags")};
    EXPECT_EQ(reorderableDetailsSections(stored), QStringList({"file_info", "tags"}));
    EXPECT_EQ(reorderDetailsSections(stored, 1, 0), QStringList({"tags", "file_info", "exif"}));
    // An unknown id takes part like any other; indices outside the list change nothing.
    const QStringList unknown{QStringLiteral("mine"), QStringLiteral("tags")};
    EXPECT_EQ(reorderDetailsSections(unknown, 0, 2), QStringList({"tags", "mine"}));
    EXPECT_EQ(reorderDetailsSections(unknown, 5, 0), unknown);
}

TEST(StoredForms, SliderTextsAndNames)
{
    EXPECT_EQ(StoredValue::fromReal(24.0), QStringLiteral("24.0"));
    EXPECT_EQ(QString::number(6), QStringLiteral("6"));
    EXPECT_EQ(StoredValue::fromReal(400.0), QStringLiteral("400.0"));
    EXPECT_EQ(StoredValue::fromReal(0.75), QStringLiteral("0.75"));
    EXPECT_EQ(gallery3DHexFromColor(QColor(10, 20, 30, 128)), QStringLiteral("#800A141E"));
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

} // namespace
