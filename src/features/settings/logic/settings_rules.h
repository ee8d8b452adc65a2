// The settings window's rules, kept pure so they can be checked without a window: the sidebar's
// sixteen entries and their search, the search of the pages' rows, and the values the pages
// read from stored texts (the language, the details panel's section order).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <optional>

// One entry of the sidebar: a section heading or a category.
struct SettingsSidebarEntry {
    bool isSection = false;
    // The section id ("Library"), or the category id ("General"), which is also its label key
    // and its page's key.
    QString id;
    // A category's Material icon and its fixed lower-case search words.
    QString icon;
    QStringList keywords;

    // A category whose lower-cased id or one of whose keywords contains the (lower-case) query;
    // a section never matches.
    bool matches(const QString &query) const;
};

// The sixteen entries in their fixed order: four headings, each before its items.
const QList<SettingsSidebarEntry> &settingsSidebarEntries();
// An empty query: every entry; otherwise only the items that match, in order, no headings.
QList<SettingsSidebarEntry> visibleSidebarEntries(const QString &query);
// Whether a category has a page of its own (the others show "Coming Soon").
bool settingsCategoryHasPage(const QString &id);
// The message name of a category's label ("settingsCategory_General"); empty for an id outside
// the table, which shows itself.
QString settingsCategoryLabelKey(const QString &id);
QString settingsSectionLabelKey(const QString &id);

// What the pages' rows compare: an empty query shows everything, otherwise one of the texts,
// lower-cased, must contain it.
bool settingsTextMatches(const QString &query, std::initializer_list<QString> texts);
bool settingsTextMatches(const QString &query, const QStringList &texts);

// The language choice of the General page: the stored "app.locale" code, deprecated codes
// mapped first ("iw" is "he"); "en" and "fr" choose those, anything else (and nothing) the
// system language.
enum class AppLanguageOption { system, english, french };
AppLanguageOption appLanguageOptionFor(const std::optional<QString> &storedCode);
// The code stored for a choice; nothing for the system language (the key is deleted).
std::optional<QString> localeCodeFor(AppLanguageOption option);

// The details panel's reorderable sections: the stored order less the hidden ones
// ("histogram", "media_info", "exif"), in stored order.
QStringList reorderableDetailsSections(const QStringList &order);
// The order after moving entry `from` of the reorderable list to `to` in the list view's
// convention (a move downwards reports one more than its final place): the reordered visible
// ids, then the hidden ones in their stored order. Indices outside the list change nothing.
QStringList reorderDetailsSections(const QStringList &order, int from, int to);
