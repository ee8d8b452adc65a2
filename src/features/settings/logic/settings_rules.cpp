/*
 * Holds the fixed sidebar table of the settings window and the pure functions that read it:
 * search, page lookup and label keys all go by the entry ids in that table. Beside it stand the
 * text match for page rows, the mapping between a stored language code and a choice, and the
 * reordering of the details sections. Searches lower the stored text but not the query, so callers
 * pass the query already lower-cased. Apart from tables built once on first use, no state is kept.
 */
#include "settings_rules.h"

#include <QLocale>

namespace {

// Headings carry no icon and no keywords; the leading true is what keeps them out of searches and
// category lookups.
SettingsSidebarEntry section(const char *id)
{
    return {true, QString::fromLatin1(id), {}, {}};
}

SettingsSidebarEntry item(const char *id, const char *icon, std::initializer_list<const char *> keywords)
{
    SettingsSidebarEntry entry{false, QString::fromUtf8(id), QString::fromLatin1(icon), {}};
    // Keywords are stored exactly as written, so they must be typed in lower case in the table for
    // matches() to find them.
    for (const char *k : keywords)
        entry.keywords << QString::fromUtf8(k);
    return entry;
}

bool isHiddenDetailsSection(const QString &id)
{
    // These ids stay in the stored order but are not offered for dragging; both reorder functions
    // split the list with this one test, so no id is lost or doubled between them.
    return id == QLatin1String("histogram") || id == QLatin1String("media_info") || id == QLatin1String("exif");
}

} // namespace

bool SettingsSidebarEntry::matches(const QString &query) const
{
    if (isSection)
        return false;
    // The id is lowered for the comparison while the keywords below are not: "grid" finds the Grid
    // entry, "Grid" finds nothing.
    if (id.toLower().contains(query))
        return true;
    for (const QString &k : keywords)
        if (k.contains(query))
            return true;
    return false;
}

const QList<SettingsSidebarEntry> &settingsSidebarEntries()
{
    // Position matters: an item belongs to the heading above it only by its place in this list.
    // The ids are also used by settingsCategoryHasPage and the label key functions, so renaming
    // one here means changing the page list and the message names too.
    static const QList<SettingsSidebarEntry> entries{
        section("Library"),
        item("General", "settings", {"language", "reset", "update", "import dialog", "create folder"}),
        item("Apps & devices", "devices", {"mobile", "phone", "pairing", "device", "browser", "extension", "web clipper"}),
        item("Backup", "backup", {"auto", "restore", "export", "recovery"}),
        item("Security", "security", {"password", "master", "lock", "vault"}),
        section("Interface"),
        item("Appearance", "palette", {"theme", "dark", "light", "system", "color"}),
        item("Grid", "grid_view",
             {"card label", "reaction", "badge", "dimensions", "file size", "tag pills", "custom properties", "managed",
              "color shadow", "duration", "background", "overlay"}),
        item("Viewer", "play_circle_outline",
             {"hover preview", "autoplay", "debut delay", "jump delay", "dismiss delay", "preview size", "immersive background",
              "volume", "rail panel", "hud", "filmstrip", "thumbnail list", "media view"}),
        item("Library Panel", "view_sidebar",
             {"icon size", "asset count", "folder tree", "lifecycle", "max folder", "pinned", "pinned folders",
              "pinned smart folders", "super tags", "smart folders", "uncategorized", "untagged", "recent", "random",
              "favorites", "highly rated", "images", "videos", "audios", "documents", "sources", "raw photos", "fonts",
              "3d models"}),
        item("Details Panel", "info_outline",
             {"color palette", "rating", "description", "personal notes", "navigation links", "primary tags", "folders",
              "placement", "file information", "smart visibility overrides", "layout", "order", "histogram", "media info",
              "exif"}),
        section("Workflow"),
        item("Tags", "label_outline",
             {"grouped list", "chip cloud", "tag counts", "tag hover card", "hover card delay", "play video", "volume"}),
        item("Search", "search",
             {"filename", "tag names", "tag aliases", "folder names", "notes", "tag descriptions", "file type", "mime"}),
        section("Advanced"),
        item("Beta features", "science",
             {"beta", "preview", "automation", "automations", "developer", "mode", "extension", "extensions"}),
    };
    return entries;
}

QList<SettingsSidebarEntry> visibleSidebarEntries(const QString &query)
{
    if (query.isEmpty())
        return settingsSidebarEntries();
    // Headings drop out because matches() refuses them. For example "volume" leaves Viewer and
    // Tags, in table order.
    QList<SettingsSidebarEntry> out;
    for (const SettingsSidebarEntry &entry : settingsSidebarEntries())
        if (entry.matches(query))
            out << entry;
    return out;
}

bool settingsCategoryHasPage(const QString &id)
{
    // The ids must be spelled as in the sidebar table. "Apps & devices" is the one category there
    // without an entry here.
    static const QStringList pages{QStringLiteral("General"),       QStringLiteral("Appearance"), QStringLiteral("Grid"),
                                   QStringLiteral("Viewer"),        QStringLiteral("Library Panel"),
                                   QStringLiteral("Details Panel"), QStringLiteral("Tags"),       QStringLiteral("Search"),
                                   QStringLiteral("Beta features"), QStringLiteral("Backup"),   QStringLiteral("Security")};
    return pages.contains(id);
}

QString settingsCategoryLabelKey(const QString &id)
{
    for (const SettingsSidebarEntry &entry : settingsSidebarEntries()) {
        if (!entry.isSection && entry.id == id) {
            QString key = id;
            // Spaces and ampersands cannot stay in a message name: "Library Panel" gives
            // "settingsCategoryLibraryPanel" and "Apps & devices" gives
            // "settingsCategoryAppsdevices".
            key.remove(QLatin1Char(' ')).remove(QLatin1Char('&'));
            return QStringLiteral("settingsCategory") + key;
        }
    }
    return {};
}

QString settingsSectionLabelKey(const QString &id)
{
    // Section ids are single words, so they are appended unchanged: "Library" gives
    // "settingsSectionLibrary". A category id gives an empty key here, since just headings are
    // compared.
    for (const SettingsSidebarEntry &entry : settingsSidebarEntries())
        if (entry.isSection && entry.id == id)
            return QStringLiteral("settingsSection") + id;
    return {};
}

bool settingsTextMatches(const QString &query, std::initializer_list<QString> texts)
{
    if (query.isEmpty())
        return true;
    for (const QString &text : texts)
        if (text.toLower().contains(query))
            return true;
    return false;
}

// Same rule as the overload above, for texts gathered at run time; a change to one must be made in
// the other or the rows will search differently.
bool settingsTextMatches(const QString &query, const QStringList &texts)
{
    if (query.isEmpty())
        return true;
    for (const QString &text : texts)
        if (text.toLower().contains(query))
            return true;
    return false;
}

AppLanguageOption appLanguageOptionFor(const std::optional<QString> &storedCode)
{
    // Missing and blank codes are settled before QLocale sees them, so they never depend on how it
    // reads an empty name.
    if (!storedCode || storedCode->trimmed().isEmpty())
        return AppLanguageOption::system;
    const QLocale locale(storedCode->trimmed());
    // QLocale maps the deprecated codes to their current ones ("iw" reads as Hebrew).
    if (locale.language() == QLocale::C)
        return AppLanguageOption::system;
    // Only the language part counts, so a regional code such as "en_GB" still chooses English, and
    // "fr_CA" French. A valid language without its own option, such as "de", falls through to the
    // system choice.
    const QString code = QLocale::languageToCode(locale.language());
    if (code == QLatin1String("en"))
        return AppLanguageOption::english;
    if (code == QLatin1String("fr"))
        return AppLanguageOption::french;
    return AppLanguageOption::system;
}

std::optional<QString> localeCodeFor(AppLanguageOption option)
{
    switch (option) {
    case AppLanguageOption::english: return QStringLiteral("en");
    case AppLanguageOption::french: return QStringLiteral("fr");
    case AppLanguageOption::system: break;
    }
    // No value means no code to store, which appLanguageOptionFor reads back as the system choice.
    return std::nullopt;
}

QStringList reorderableDetailsSections(const QStringList &order)
{
    QStringList visible;
    for (const QString &id : order)
        if (!isHiddenDetailsSection(id))
            visible << id;
    return visible;
}

QStringList reorderDetailsSections(const QStringList &order, int from, int to)
{
    // Both indices refer to this filtered list, not to the stored order, which may have hidden ids
    // in between.
    QStringList visible = reorderableDetailsSections(order);
    QStringList hidden;
    for (const QString &id : order)
        if (isHiddenDetailsSection(id))
            hidden << id;
    // `to` may equal the list size, meaning a drop after the last entry, while `from` must name an
    // existing one. A refused move returns the stored order untouched, with hidden ids still in
    // their places.
    if (from < 0 || from >= visible.size() || to < 0 || to > visible.size())
        return order;
    const QString moved = visible.takeAt(from);
    // Taking the entry out shifts those after it up by one, so a downward move subtracts one. With
    // a, b, c and from 0 to 3, the rest is b, c and a goes in at 2, giving b, c, a. Moving c from
    // 2 to 0 needs no correction and gives c, a, b.
    visible.insert(from < to ? to - 1 : to, moved);
    return visible + hidden;
}
