// What each object menu holds: the rows of the asset, selection, grid background and Trash
// menus, built from the asset, the tag clipboard and the language at the moment a menu opens.
// The builders give every row; `keepAvailable` then leaves out the ones this window cannot carry
// out yet, so a row never promises an action that does nothing.
#pragma once

#include "context_menu_item.h"
#include "engine_types_assets.h"
#include "engine_types_tags.h"

class AppLocalizations;

namespace MenuDefinitions {

QList<ContextMenuItem> assetCardMenu(const AppLocalizations &texts, const Asset &asset, bool tagClipboardNotEmpty);
QList<ContextMenuItem> assetCardMissingMenu(const AppLocalizations &texts, const Asset &asset);
QList<ContextMenuItem> assetCardTrashMenu(const AppLocalizations &texts);
// The Link submenu: one row per way of linking the asset ("link_add_<preset>").
QList<ContextMenuItem> relationshipLinkMenu(const AppLocalizations &texts, const Asset &asset);
// `assets` are the selection's assets (for the count of unmanaged ones).
QList<ContextMenuItem> multiAssetMenu(const AppLocalizations &texts, const QList<Asset> &assets, bool tagClipboardNotEmpty);
QList<ContextMenuItem> multiAssetTrashMenu(const AppLocalizations &texts);
// The rating submenu that the selection menu shows in its Edit group.
ContextMenuItem multiRatingSubmenu(const AppLocalizations &texts);
// The selection menu's Edit group: favourites, rating, the reaction picker, rename and the
// thumbnails made again.
QList<ContextMenuItem> multiEditGroup(const AppLocalizations &texts);
QList<ContextMenuItem> gridBackgroundMenu(const AppLocalizations &texts, bool hasClipboardTags);
QList<ContextMenuItem> trashMenu(const AppLocalizations &texts);
// The sidebar's Recently viewed entry.
QList<ContextMenuItem> recentMenu(const AppLocalizations &texts);

// A folder's menu (the tree's rows, folder cards, pinned rows): `expanded` chooses "Expand All"
// or "Collapse All", `pinned` the pin row, `linkedCount` (the subtree's referenced assets)
// labels and enables "Move to Managed".
QList<ContextMenuItem> folderMenu(const AppLocalizations &texts, bool expanded, bool pinned, qint64 linkedCount);

// A smart folder's menu (its sidebar rows; quick rows pass `pinned` true).
QList<ContextMenuItem> smartFolderMenu(const AppLocalizations &texts, bool pinned);

// One tag's menu. `groups` are the library's tag groups (the "Super Tag" submenu marks those
// holding the tag), `hasAnyTags` offers the parent selector, `canRemove` the removal from the
// asset; the section rows act on the asset's whole tag section.
struct TagChipMenuOptions {
    bool hasAnyTags = false;
    bool canRemove = false;
    bool showCopyTagAction = false;
    bool showSectionActions = true;
    bool clipboardNotEmpty = false;
};
QList<ContextMenuItem> tagChipMenu(const AppLocalizations &texts, const Tag &tag, const QList<TagGroup> &groups,
                                   const TagChipMenuOptions &options);
QList<ContextMenuItem> tagSectionMenu(const AppLocalizations &texts, bool clipboardNotEmpty);
QList<ContextMenuItem> multiTagMenu(const AppLocalizations &texts, const QList<Tag> &selected, const QList<TagGroup> &groups);
QList<ContextMenuItem> tagGroupMenu(const AppLocalizations &texts);
QList<ContextMenuItem> tagPageMenu(const AppLocalizations &texts);

// An automation rule's menu (its card in the automations workspace): `ruleEnabled` chooses
// whether the switch row turns it off or on.
QList<ContextMenuItem> automationMenu(const AppLocalizations &texts, bool ruleEnabled);

// A local plug-in package's menu (its card in the extensions workspace): "toggle" disables an
// enabled one; "permissions" reviews the permissions of a disabled one before granting them;
// a `terminal` package (removed, revoked, quarantined, superseded) is offered neither.
QList<ContextMenuItem> extensionMenu(const AppLocalizations &texts, bool canRemove, bool isEnabled, bool terminal);

// The ordinary menu's reaction row, which stands where "favorite" was: enabled while the asset
// carries fewer than three reactions (`reactionCount`; none when its reactions are not known).
ContextMenuItem reactionRow(const AppLocalizations &texts, std::optional<int> reactionCount);
// Replaces the row `id` (at any depth) by `row`; the list is unchanged when there is none.
QList<ContextMenuItem> replaceRow(QList<ContextMenuItem> items, const QString &id, const ContextMenuItem &row);
// Inserts `rows` just before the row `id` (top level); at the end when there is none.
QList<ContextMenuItem> insertBefore(QList<ContextMenuItem> items, const QString &id, const QList<ContextMenuItem> &rows);

// Whether the asset's links text names a place to download its file again: a JSON list holding
// an object whose "download_url" is not empty.
bool hasDownloadLink(const std::optional<QString> &links);
// The first such address, if any.
std::optional<QString> firstDownloadLink(const std::optional<QString> &links);

// The asset header's size text: 1536 bytes read "1.5 KB".
QString formatBytes(qint64 bytes);
// The asset header's type badge ("PSD", "JPEG", "WEBA").
QString friendlyType(const QString &mimeType, const QString &filename);

} // namespace MenuDefinitions
