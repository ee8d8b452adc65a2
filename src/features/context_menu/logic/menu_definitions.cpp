/*
 * Builds context menus as plain `ContextMenuItem` values from localized texts and the state passed
 * in. Small builders such as `row`, `withSection` and `destructive` set the fields, and the menu
 * functions put the results in display order, with a heading on the first row of its group.
 * Nothing is carried out here: the id is what links a row to its action, so renaming one breaks
 * that link. State decides whether a row is left out, disabled or relabelled. `replaceRow` and
 * `insertBefore` adjust a finished menu, and the last functions read download links and format an
 * asset's size and type.
 */
#include "menu_definitions.h"

#include "features/asset_relationships/logic/link_intent.h"
#include "localization/app_localizations.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Fields not set here keep the struct's defaults: enabled, not destructive, single line, and
// without divider, heading or children. Callers change them on the returned value.
ContextMenuItem row(QString id, QString label, QString icon)
{
    ContextMenuItem item;
    item.id = std::move(id);
    item.label = std::move(label);
    item.icon = std::move(icon);
    return item;
}

// Put the title on the first row of a group only. Rows that follow without a title belong to the
// same group, and `keepAvailable` relies on this when it moves a heading.
ContextMenuItem withSection(ContextMenuItem item, QString title)
{
    item.sectionTitle = std::move(title);
    return item;
}

// `divider` is assigned, not combined, so a divider set on the item earlier is lost when false is
// passed.
ContextMenuItem destructive(ContextMenuItem item, bool divider)
{
    item.isDestructive = true;
    item.dividerBefore = divider;
    return item;
}

// A folder hierarchy's sort rows ("by count" where the rows show counts).
ContextMenuItem sortSubmenu(const AppLocalizations &texts, bool byCount)
{
    // The opener carries the View heading, so a row placed after it without a title, such as
    // "expand_collapse" in the folder menu, falls under View too.
    ContextMenuItem sort = withSection(row(QStringLiteral("sort_submenu"), texts.menuSortHierarchy(), QStringLiteral("sort_by_alpha")), texts.menuSectionView());
    sort.children = {row(QStringLiteral("sort_alpha_asc"), texts.menuSortAlphaAsc(), QStringLiteral("sort_by_alpha")),
                     row(QStringLiteral("sort_alpha_desc"), texts.menuSortAlphaDesc(), QStringLiteral("sort_by_alpha"))};
    // Added between the name and date rows so that the date row comes last in both variants.
    if (byCount)
        sort.children.append(row(QStringLiteral("sort_count_desc"), texts.menuSortCountDesc(), QStringLiteral("bar_chart")));
    sort.children.append(row(QStringLiteral("sort_date_desc"), texts.menuSortDateDesc(), QStringLiteral("access_time_filled")));
    return sort;
}

// The same two ids appear under the asset, selection, folder and smart folder menus. The id alone
// does not say what is exported; that has to come from the menu that was opened.
QList<ContextMenuItem> exportRows(const AppLocalizations &texts)
{
    return {row(QStringLiteral("export_disk"), texts.menuExportToDisk(), QStringLiteral("folder_copy")),
            row(QStringLiteral("export_pack"), texts.menuExportAsPackFile(), QStringLiteral("inventory_2"))};
}

ContextMenuItem exportSubmenu(const AppLocalizations &texts, const QString &label)
{
    // The label is a parameter because folders and smart folders name their export differently,
    // while the opener's id stays the same for both.
    ContextMenuItem exports = withSection(row(QStringLiteral("export_submenu"), label, QStringLiteral("download")), texts.menuSectionShare());
    exports.children = exportRows(texts);
    return exports;
}

QList<ContextMenuItem> restyleRows(const AppLocalizations &texts)
{
    // The heading sits on the icon row, so that row has to stay first for the colour row to fall
    // under Customize.
    return {withSection(row(QStringLiteral("change_icon"), texts.menuChangeIcon(), QStringLiteral("emoji_symbols")), texts.menuSectionCustomize()),
            row(QStringLiteral("change_color"), texts.menuChangeColor(), QStringLiteral("palette"))};
}

// Decides whether an asset's menu offers "reanalyze_colors". The comparison is case-sensitive and
// expects lower-case types: "image/png" and "application/pdf" pass, "application/zip" and an empty
// type do not.
bool colourAnalysable(const QString &mime)
{
    // The "/markdown" ending covers markdown types outside "text/", which the prefix test has
    // already accepted.
    return mime.startsWith(QLatin1String("image/")) || mime.startsWith(QLatin1String("video/")) || mime.startsWith(QLatin1String("text/"))
           || mime.endsWith(QLatin1String("/markdown")) || mime == QLatin1String("application/pdf");
}

ContextMenuItem favoriteRow(const AppLocalizations &texts, const Asset &asset)
{
    // The missing-file menu keeps this row; its action is the reaction picker too.
    return row(QStringLiteral("reaction"), texts.menuAddReaction(), asset.reaction ? QStringLiteral("mood") : QStringLiteral("add_reaction"));
}

// Holds the Open heading, so the asset menus place it first and let the rows after it share that
// heading.
ContextMenuItem openDetailRow(const AppLocalizations &texts)
{
    return withSection(row(QStringLiteral("open_detail"), texts.menuOpenDetail(), QStringLiteral("open_in_new")), texts.menuSectionOpen());
}

// The folder picker's rows, first of the Organize section.
QList<ContextMenuItem> folderRows(const AppLocalizations &texts)
{
    return {withSection(row(QStringLiteral("add_to_folders"), texts.menuAddToFolders(), QStringLiteral("create_new_folder")), texts.menuSectionOrganize()),
            row(QStringLiteral("move_to_folders"), texts.menuMoveToFolder(), QStringLiteral("drive_file_move"))};
}

// Carries the divider that sets the deletion apart, so callers need not add one. `multiAssetMenu`
// reuses the row and changes only its label.
ContextMenuItem trashRow(const AppLocalizations &texts)
{
    return destructive(row(QStringLiteral("trash"), texts.menuTrash(), QStringLiteral("delete_outline")), true);
}

} // namespace

namespace MenuDefinitions {

namespace {
// An asset's or a selection's exports: to disk, and as a pack.
} // namespace

QList<ContextMenuItem> relationshipLinkMenu(const AppLocalizations &texts, const Asset &asset)
{
    QList<ContextMenuItem> rows;
    // The intents decide which links this asset can have and in what order. The id comes from the
    // intent, while the label is looked up under "add_" followed by the preset's name, so a new
    // preset needs a text under that key.
    for (const RelationshipLinkIntent &intent : RelationshipLinkIntent::available(asset))
        rows.append(row(intent.actionId(), texts.linkFlowLabel(QStringLiteral("add_") + presetName(intent.preset())), intent.definition().icon));
    return rows;
}

// The menu of a single asset whose file is present. Rows are appended in display order, and a row
// without a title joins the group above it, so moving a row can change the heading it appears
// under.
QList<ContextMenuItem> assetCardMenu(const AppLocalizations &texts, const Asset &asset, bool tagClipboardNotEmpty)
{
    QList<ContextMenuItem> items;
    items.append(openDetailRow(texts));
    items.append(row(QStringLiteral("open_default"), texts.menuOpenDefault(), QStringLiteral("launch")));
    items.append(row(QStringLiteral("open_location"), texts.menuOpenLocation(), QStringLiteral("folder_open")));
    items += folderRows(texts);
    // Only a referenced asset can be moved into the library. The row has no title and so stays in
    // the Organize group that `folderRows` opened.
    if (!asset.isManaged)
        items.append(row(QStringLiteral("move_to_managed"), texts.menuMoveToManaged(), QStringLiteral("folder")));
    items.append(withSection(row(QStringLiteral("open_graph"), texts.select(QStringLiteral("relationshipGraph"), QStringLiteral("graphOpenTooltip")),
                                 QStringLiteral("account_tree")),
                             texts.select(QStringLiteral("linkMenuSection"), QStringLiteral("other"))));
    ContextMenuItem link = row(QStringLiteral("link_menu"), texts.linkFlowLabel(QStringLiteral("menu")), QStringLiteral("link"));
    link.children = relationshipLinkMenu(texts, asset);
    items.append(link);
    items.append(favoriteRow(texts, asset));

    // Built here but appended after "rename", because that row carries the Edit heading the
    // thumbnail submenu belongs under.
    ContextMenuItem thumbnails = row(QStringLiteral("thumbnail_submenu"), texts.menuThumbnailOptions(), QStringLiteral("image"));
    thumbnails.children.append(row(QStringLiteral("regenerate_thumbnail"), texts.menuRegenerateThumbnail(), QStringLiteral("refresh")));
    // A frame can only be taken from a video, so other types go straight from regenerating to
    // choosing a file.
    if (asset.mimeType.startsWith(QLatin1String("video/")))
        thumbnails.children.append(row(QStringLiteral("set_thumbnail_from_video_frame"), texts.menuSetFromVideoFrame(), QStringLiteral("video_camera_back")));
    thumbnails.children.append(row(QStringLiteral("set_thumbnail_from_file"), texts.menuSetFromFile(), QStringLiteral("file_upload")));
    // Painted as destructive but without a divider, so it stays in one block with the other
    // thumbnail rows.
    thumbnails.children.append(destructive(row(QStringLiteral("reset_thumbnail_to_default"), texts.menuResetThumbnail(), QStringLiteral("restore")), false));
    items.append(withSection(row(QStringLiteral("rename"), texts.menuRename(), QStringLiteral("edit")), texts.menuSectionEdit()));
    items.append(thumbnails);
    if (colourAnalysable(asset.mimeType))
        items.append(row(QStringLiteral("reanalyze_colors"), texts.menuReanalyzeColors(), QStringLiteral("color_lens")));

    // One "Share" heading over Export and Copy.
    ContextMenuItem exports = withSection(row(QStringLiteral("export_submenu"), texts.menuExportSubmenu(), QStringLiteral("download")), texts.menuSectionShare());
    exports.children = exportRows(texts);
    items.append(exports);
    ContextMenuItem copy = row(QStringLiteral("copy_submenu"), texts.menuCopy(), QStringLiteral("content_copy"));
    copy.children.append(row(QStringLiteral("copy_asset_file"), texts.menuCopyAssetFile(), QStringLiteral("insert_drive_file")));
    copy.children.append(row(QStringLiteral("copy_path"), texts.menuCopyPath(), QStringLiteral("link")));
    copy.children.append(row(QStringLiteral("copy_thumbnail"), texts.menuCopyThumbnail(), QStringLiteral("image")));
    copy.children.append(row(QStringLiteral("copy_tags"), texts.menuCopyTags(), QStringLiteral("local_offer")));
    items.append(copy);
    ContextMenuItem paste = row(QStringLiteral("paste_tags"), texts.menuPasteTags(), QStringLiteral("content_paste"));
    // With no copied tags the row stays visible but disabled, so the rows below it keep their
    // place.
    paste.enabled = tagClipboardNotEmpty;
    items.append(paste);

    ContextMenuItem relink = row(QStringLiteral("relink_submenu"), texts.menuRelink(), QStringLiteral("link_off"));
    relink.children.append(row(QStringLiteral("relink_disk"), texts.menuRelinkDisk(), QStringLiteral("folder_open")));
    ContextMenuItem download = row(QStringLiteral("relink_download"), texts.menuRelinkDownload(), QStringLiteral("cloud_download"));
    // Enabled only if `firstDownloadLink` finds a usable entry; absent links, broken JSON or empty
    // addresses leave the row disabled.
    download.enabled = hasDownloadLink(asset.links);
    relink.children.append(download);
    items.append(relink);
    items.append(trashRow(texts));
    return items;
}

// The menu of an asset whose file is missing. Rows for opening the file, its thumbnail, its
// colours and exporting are left out, and relinking stays so that the file can be found again.
QList<ContextMenuItem> assetCardMissingMenu(const AppLocalizations &texts, const Asset &asset)
{
    QList<ContextMenuItem> items;
    items.append(openDetailRow(texts));
    items += folderRows(texts);
    if (!asset.isManaged)
        items.append(row(QStringLiteral("move_to_managed"), texts.menuMoveToManaged(), QStringLiteral("folder")));
    items.append(favoriteRow(texts, asset));
    // Copy carries the Share heading itself because the export row, which holds it in the full
    // menu, is absent. Its children are limited to the path and the tags, without the file or the
    // thumbnail.
    ContextMenuItem copy = withSection(row(QStringLiteral("copy_submenu"), texts.menuCopy(), QStringLiteral("content_copy")), texts.menuSectionShare());
    copy.children.append(row(QStringLiteral("copy_path"), texts.menuCopyPath(), QStringLiteral("link")));
    copy.children.append(row(QStringLiteral("copy_tags"), texts.menuCopyTags(), QStringLiteral("local_offer")));
    items.append(copy);
    ContextMenuItem relink = row(QStringLiteral("relink_submenu"), texts.menuRelink(), QStringLiteral("link_off"));
    relink.children.append(row(QStringLiteral("relink_disk"), texts.menuRelinkDisk(), QStringLiteral("folder_open")));
    ContextMenuItem download = row(QStringLiteral("relink_download"), texts.menuRelinkDownload(), QStringLiteral("cloud_download"));
    download.enabled = false;
    relink.children.append(download);
    items.append(relink);
    items.append(trashRow(texts));
    return items;
}

// The menu of one asset in the Trash. It offers no edits, only opening the details, copying,
// restoring and deleting for good.
QList<ContextMenuItem> assetCardTrashMenu(const AppLocalizations &texts)
{
    QList<ContextMenuItem> items;
    items.append(openDetailRow(texts));
    ContextMenuItem copy = withSection(row(QStringLiteral("copy_submenu"), texts.menuCopy(), QStringLiteral("content_copy")), texts.menuSectionShare());
    copy.children.append(row(QStringLiteral("copy_asset_file"), texts.menuCopyAssetFile(), QStringLiteral("insert_drive_file")));
    copy.children.append(row(QStringLiteral("copy_path"), texts.menuCopyPath(), QStringLiteral("link")));
    copy.children.append(row(QStringLiteral("copy_thumbnail"), texts.menuCopyThumbnail(), QStringLiteral("image")));
    items.append(copy);
    // Restoring takes nothing away: only the deletion is painted as destructive.
    ContextMenuItem restore = row(QStringLiteral("restore"), texts.menuRestore(), QStringLiteral("restore"));
    restore.dividerBefore = true;
    items.append(restore);
    // No divider here: the one on "restore" already separates both rows from Copy, and a second
    // would split the pair.
    items.append(destructive(row(QStringLiteral("delete_forever"), texts.menuDeleteForever(), QStringLiteral("delete_forever")), false));
    return items;
}

QList<ContextMenuItem> multiAssetMenu(const AppLocalizations &texts, const QList<Asset> &assets, bool tagClipboardNotEmpty)
{
    // Counts the referenced assets in the selection; the result decides both the label and the
    // state of the "multi_move_to_managed" row below.
    const auto unmanaged = std::count_if(assets.cbegin(), assets.cend(), [](const Asset &a) { return !a.isManaged; });
    QList<ContextMenuItem> items;
    const QString links = texts.select(QStringLiteral("linkMenuSection"), QStringLiteral("other"));
    ContextMenuItem toOne = withSection(row(QStringLiteral("multi_link_to_another"), texts.select(QStringLiteral("linkBatchSelection"), QStringLiteral("toOne")),
                                            QStringLiteral("call_made")),
                                        links);
    // The label may wrap onto a second line, and the flag makes `estimateMenuHeight` reserve 68
    // for the row instead of 34.
    toOne.multiline = true;
    items.append(toOne);
    ContextMenuItem mutual = row(QStringLiteral("multi_link_as_references"), texts.select(QStringLiteral("linkBatchSelection"), QStringLiteral("mutual")),
                                 QStringLiteral("link"));
    mutual.multiline = true;
    items.append(mutual);
    // With five assets of which two are referenced, "{count}" becomes 2 and the row is enabled.
    // With none, the plain label is shown and the row is disabled, so the Organize heading keeps
    // its first row.
    ContextMenuItem managed = withSection(
        row(QStringLiteral("multi_move_to_managed"),
            unmanaged > 0 ? texts.menuMultiMoveToManagedCount().replace(QLatin1String("{count}"), QString::number(unmanaged)) : texts.menuMoveToManaged(),
            QStringLiteral("folder")),
        texts.menuSectionOrganize());
    managed.enabled = unmanaged > 0;
    items.append(managed);
    items.append(row(QStringLiteral("multi_add_to_folders"), texts.menuAddToFolders(), QStringLiteral("create_new_folder")));
    items.append(row(QStringLiteral("multi_move_to_folders"), texts.menuMoveToFolder(), QStringLiteral("drive_file_move")));
    ContextMenuItem paste = withSection(row(QStringLiteral("paste_tags"), texts.menuMultiPasteTags(), QStringLiteral("content_paste")), texts.menuSectionTags());
    paste.enabled = tagClipboardNotEmpty;
    items.append(paste);
    // The opener has its own id, but its children are the ones used for a single asset, so
    // "export_disk" may concern one asset or a whole selection.
    ContextMenuItem exports = withSection(row(QStringLiteral("multi_export_submenu"), texts.menuMultiExportOptions(), QStringLiteral("download")),
                                          texts.menuSectionShare());
    exports.children = exportRows(texts);
    items.append(exports);
    ContextMenuItem trash = trashRow(texts);
    // Only the label changes. The id stays "trash", and the icon, divider and destructive mark
    // come from `trashRow`.
    trash.label = texts.menuMultiTrash();
    items.append(trash);
    return items;
}

// The divider is on the deletion here, unlike in `assetCardTrashMenu`, because "restore" is the
// first row and has nothing above it to be separated from.
QList<ContextMenuItem> multiAssetTrashMenu(const AppLocalizations &texts)
{
    return {row(QStringLiteral("restore"), texts.menuRestore(), QStringLiteral("restore")),
            destructive(row(QStringLiteral("delete_forever"), texts.menuDeleteForever(), QStringLiteral("delete_forever")), true)};
}

// Complete on its own, Edit heading included; `multiEditGroup` removes that heading when it places
// the submenu below another row.
ContextMenuItem multiRatingSubmenu(const AppLocalizations &texts)
{
    ContextMenuItem rating = withSection(row(QStringLiteral("multi_rating_submenu"), texts.searchFieldLabel(QStringLiteral("rating")), QStringLiteral("star_outline")),
                                         texts.menuSectionEdit());
    rating.children.append(row(QStringLiteral("multi_rating_none"), texts.menuRatingNone(), QStringLiteral("star_border")));
    // The rating is part of the id, from "multi_rating_1" to "multi_rating_5". Removing the rating
    // has the separate id "multi_rating_none", so a handler that reads the number must test for
    // that one first.
    for (int n = 1; n <= 5; ++n)
        rating.children.append(row(QStringLiteral("multi_rating_%1").arg(n), texts.menuRatingStars(n), QStringLiteral("star")));
    return rating;
}

QList<ContextMenuItem> multiEditGroup(const AppLocalizations &texts)
{
    ContextMenuItem favorite = withSection(row(QStringLiteral("multi_favorite_submenu"), texts.gridCardToggleFavorite(), QStringLiteral("favorite_border")),
                                           texts.menuSectionEdit());
    favorite.children.append(row(QStringLiteral("multi_favorite_all"), texts.batchFavoriteAll(), QStringLiteral("favorite")));
    favorite.children.append(row(QStringLiteral("multi_unfavorite_all"), texts.batchUnfavoriteAll(), QStringLiteral("favorite_border")));
    ContextMenuItem rating = multiRatingSubmenu(texts);
    // The favourite submenu above already shows the Edit heading, and leaving this one would draw
    // it twice.
    rating.sectionTitle.clear();
    return {favorite, rating, row(QStringLiteral("multi_reaction_picker"), texts.reactionPickerTitle(), QStringLiteral("add_reaction")),
            row(QStringLiteral("multi_rename_files"), texts.batchPropertyRename(), QStringLiteral("drive_file_rename_outline")),
            row(QStringLiteral("multi_regenerate_thumbnails"), texts.menuRegenerateThumbnail(), QStringLiteral("refresh"))};
}

// These ids are the ones `GlobalMenuActions::handle` compares, so a change here needs the same
// change there.
QList<ContextMenuItem> gridBackgroundMenu(const AppLocalizations &texts, bool hasClipboardTags)
{
    QList<ContextMenuItem> items;
    items.append(row(QStringLiteral("paste_to_library"), texts.browserImportLabel(QStringLiteral("paste")), QStringLiteral("content_paste")));
    items.append(withSection(row(QStringLiteral("import_files"), texts.importMenuFiles(), QStringLiteral("add_photo_alternate")), texts.menuSectionLibrary()));
    items.append(row(QStringLiteral("import_folder"), texts.importMenuFolder(), QStringLiteral("create_new_folder")));
    ContextMenuItem paste = row(QStringLiteral("paste_tags"), texts.menuPasteTagsToSelection(), QStringLiteral("content_paste"));
    paste.dividerBefore = true;
    // Depends on the copied tags only, not on the selection. With tags copied and nothing selected
    // the row can be picked, and the handler answers with a toast instead of pasting.
    paste.enabled = hasClipboardTags;
    items.append(paste);
    ContextMenuItem refresh = row(QStringLiteral("refresh_grid"), texts.menuRefreshGrid(), QStringLiteral("refresh"));
    refresh.dividerBefore = true;
    items.append(refresh);
    return items;
}

// The menu of the Trash view itself, not of an asset in it. Wiping asks for confirmation in
// `GlobalMenuActions::handle`, while restoring starts at once.
QList<ContextMenuItem> trashMenu(const AppLocalizations &texts)
{
    return {row(QStringLiteral("restore_all"), texts.menuRestoreAll(), QStringLiteral("restore")),
            destructive(row(QStringLiteral("wipe_trash"), texts.menuWipeTrash(), QStringLiteral("delete_forever")), true)};
}

QList<ContextMenuItem> automationMenu(const AppLocalizations &texts, bool ruleEnabled)
{
    // Shortens the lookups below. It holds `texts` by reference, which is fine because it is not
    // used after this function returns.
    const auto label = [&texts](const char *key) { return texts.select(QStringLiteral("automationWorkspaceLabel"), QLatin1String(key)); };
    // "toggle" is the same id for an enabled and a disabled rule; only label and icon show which
    // way it goes, so the handler has to know the rule's state.
    return {row(QStringLiteral("edit"), label("edit"), QStringLiteral("edit")),
            row(QStringLiteral("preview"), label("preview"), QStringLiteral("visibility")),
            row(QStringLiteral("run"), label("runNow"), QStringLiteral("play_arrow")),
            withSection(ruleEnabled ? row(QStringLiteral("toggle"), label("disable"), QStringLiteral("pause_circle_outline"))
                                    : row(QStringLiteral("toggle"), label("enabled"), QStringLiteral("play_circle_outline")),
                        label("sectionSettings")),
            row(QStringLiteral("history"), label("scheduledActivity"), QStringLiteral("history")),
            row(QStringLiteral("copy_id"), label("copy"), QStringLiteral("content_copy")),
            destructive(row(QStringLiteral("delete"), label("delete"), QStringLiteral("delete_outline")), true)};
}

QList<ContextMenuItem> extensionMenu(const AppLocalizations &texts, bool canRemove, bool isEnabled, bool terminal)
{
    const auto label = [&texts](const char *key) { return texts.select(QStringLiteral("automationWorkspaceLabel"), QLatin1String(key)); };
    QList<ContextMenuItem> items;
    // An enabled extension can be disabled, and one that is not enabled leads to its permissions.
    // If it is also `terminal`, neither row is added and the menu starts with "copy_id".
    if (isEnabled)
        items.append(row(QStringLiteral("toggle"), label("disable"), QStringLiteral("pause_circle_outline")));
    else if (!terminal)
        items.append(row(QStringLiteral("permissions"), label("reviewPermissions"), QStringLiteral("security")));
    items.append(row(QStringLiteral("copy_id"), label("copy"), QStringLiteral("content_copy")));
    ContextMenuItem remove = destructive(row(QStringLiteral("remove"), label("remove"), QStringLiteral("delete_outline")), true);
    // An extension that cannot be removed still shows the row, but disabled.
    remove.enabled = canRemove;
    items.append(remove);
    return items;
}

QList<ContextMenuItem> recentMenu(const AppLocalizations &texts)
{
    // Destructive without a divider, since it is the menu's only row.
    return {destructive(row(QStringLiteral("clear_history"), texts.gridClearHistory(), QStringLiteral("history")), false)};
}

// The full menu of a folder, whatever the window can carry out; `FolderMenus::folderMenu` passes
// it through `keepAvailable` before showing it. `linkedCount` is the number of referenced assets
// and is 0 when that count could not be read.
QList<ContextMenuItem> folderMenu(const AppLocalizations &texts, bool expanded, bool pinned, qint64 linkedCount)
{
    QList<ContextMenuItem> items;
    items.append(withSection(row(QStringLiteral("open_folder"), texts.menuOpenFolder(), QStringLiteral("folder_open")), texts.menuSectionOpen()));
    items.append(withSection(row(QStringLiteral("new_folder"), texts.menuNewRootFolder(), QStringLiteral("create_new_folder")), texts.menuSectionCreate()));
    items.append(row(QStringLiteral("new_subfolder"), texts.menuNewSubfolder(), QStringLiteral("folder")));
    // With 12 linked assets the label includes 12 and the row is enabled; with 0 it shows the
    // plain label and is disabled. Both tests split at 1, so the counted label and the enabled
    // state go together.
    ContextMenuItem managed = row(QStringLiteral("move_folder_referenced_to_managed"),
                                  linkedCount < 1 ? texts.menuMoveToManaged()
                                                  : fillMessage(texts.menuFolderMoveToManagedCount(), {{QStringLiteral("count"), QString::number(linkedCount)}}),
                                  QStringLiteral("cloud_download"));
    managed.enabled = linkedCount > 0;
    // `withSection` receives a copy of `managed`, so changes to the row have to come before this
    // line.
    items.append(withSection(managed, texts.menuSectionOrganize()));
    // One "Organize" heading over both rows; it moves to Rename when the first row is left out.
    items.append(row(QStringLiteral("rename"), texts.menuRename(), QStringLiteral("edit")));
    items.append(row(QStringLiteral("move_folder"), texts.menuMoveFolder(), QStringLiteral("drive_file_move")));
    items.append(row(QStringLiteral("set_auto_tag"), texts.menuSetAutoTag(), QStringLiteral("auto_fix_high")));
    items.append(row(QStringLiteral("toggle_pin"), pinned ? texts.menuUnpinFolder() : texts.menuPinFolder(), QStringLiteral("push_pin")));
    items.append(withSection(row(QStringLiteral("manage_protection"), texts.menuManageProtection(), QStringLiteral("shield")), texts.menuSectionSecurity()));
    items.append(sortSubmenu(texts, true));
    // One id for both directions: `expanded` only picks the label and icon, and the view that
    // handles the id knows the row's state.
    items.append(expanded ? row(QStringLiteral("expand_collapse"), texts.menuCollapseAll(), QStringLiteral("unfold_less"))
                          : row(QStringLiteral("expand_collapse"), texts.menuExpandAll(), QStringLiteral("unfold_more")));
    items.append(exportSubmenu(texts, texts.menuExportFolder()));
    items += restyleRows(texts);
    items.append(destructive(row(QStringLiteral("delete"), texts.menuRemoveFolderPermanently(), QStringLiteral("delete_outline")), true));
    return items;
}

// Shorter than `folderMenu`: a smart folder gets no rows for protection, moving or auto tags.
// Shared ids such as "rename", "toggle_pin" and "delete" are the same in both, so the handler must
// know which kind of folder was clicked.
QList<ContextMenuItem> smartFolderMenu(const AppLocalizations &texts, bool pinned)
{
    QList<ContextMenuItem> items;
    items.append(withSection(row(QStringLiteral("new_smart_folder"), texts.smartFolderMenuNew(), QStringLiteral("filter_list")), texts.menuSectionCreate()));
    items.append(row(QStringLiteral("new_subfolder"), texts.menuNewSubfolder(), QStringLiteral("folder")));
    items.append(withSection(row(QStringLiteral("edit_smart_folder"), texts.smartFolderMenuEdit(), QStringLiteral("edit_note")), texts.menuSectionEdit()));
    items.append(row(QStringLiteral("rename"), texts.menuRename(), QStringLiteral("edit")));
    items.append(withSection(pinned ? row(QStringLiteral("toggle_pin"), texts.smartFolderMenuUnpin(), QStringLiteral("push_pin"))
                                    : row(QStringLiteral("toggle_pin"), texts.smartFolderMenuPin(), QStringLiteral("push_pin")),
                             texts.menuSectionOrganize()));
    // False leaves out "sort_count_desc", which is meant for hierarchies whose rows show counts.
    items.append(sortSubmenu(texts, false));
    items.append(exportSubmenu(texts, texts.smartFolderMenuExport()));
    items += restyleRows(texts);
    items.append(destructive(row(QStringLiteral("delete"), texts.smartFolderMenuRemove(), QStringLiteral("delete_outline")), true));
    return items;
}

// The menu of one tag. `options` says where the chip is shown, and it adds rows for removing the
// tag from an asset, copying it, or acting on the whole tag section.
QList<ContextMenuItem> tagChipMenu(const AppLocalizations &texts, const Tag &tag, const QList<TagGroup> &groups,
                                   const TagChipMenuOptions &options)
{
    QList<ContextMenuItem> items;
    items.append(withSection(row(QStringLiteral("filter_tag"), texts.tagMenuFind(), QStringLiteral("search")), texts.menuSectionExplore()));
    items.append(row(QStringLiteral("edit_tag"), texts.tagMenuEdit(), QStringLiteral("edit_note")));
    items.append(tag.isStarred ? row(QStringLiteral("toggle_star"), texts.tagMenuUnstar(), QStringLiteral("star_border"))
                               : row(QStringLiteral("toggle_star"), texts.tagMenuStar(), QStringLiteral("star")));
    // Without groups the opener would have no children and would count as an ordinary row, so it
    // is left out.
    if (!groups.isEmpty()) {
        ContextMenuItem superTag = row(QStringLiteral("super_tag_toggle_submenu"), texts.tagMenuSuperTag(), QStringLiteral("account_tree"));
        for (const TagGroup &group : groups) {
            // For a group with id g1 the row is "remove_from_tag_group:g1" if the tag belongs to
            // it and "add_to_tag_group:g1" if not. The handler takes the group from the part after
            // the colon. `keepAvailable` compares whole ids, so a filtered menu would need these
            // full ids in its set.
            if (tag.groupIds.contains(group.id)) {
                ContextMenuItem member = row(QStringLiteral("remove_from_tag_group:") + group.id, group.name, QStringLiteral("check_circle"));
                member.textColor = QStringLiteral("#ff4caf50");
                superTag.children.append(member);
            } else {
                // The group's own icon is used only if it is set and not empty; otherwise the row
                // falls back to the opener's icon.
                superTag.children.append(row(QStringLiteral("add_to_tag_group:") + group.id, group.name,
                                             group.icon && !group.icon->isEmpty() ? *group.icon : QStringLiteral("account_tree")));
            }
        }
        items.append(superTag);
    }
    if (options.hasAnyTags)
        items.append(row(QStringLiteral("open_parent_tag_selector"), texts.tagMenuAddParent(), QStringLiteral("label_outline")));
    if (options.canRemove) {
        ContextMenuItem remove = row(QStringLiteral("remove_tag_from_asset"), texts.tagMenuRemoveFromAsset(), QStringLiteral("close"));
        remove.isDestructive = true;
        items.append(remove);
    }
    if (options.showCopyTagAction)
        items.append(row(QStringLiteral("copy_tag_selection"), texts.menuCopyTags(), QStringLiteral("content_copy")));
    items.append(destructive(row(QStringLiteral("delete_tag"), texts.tagMenuDelete(), QStringLiteral("delete_outline")), true));
    // These rows act on the whole section, not on the clicked tag, so they come after the tag's
    // own deletion with a divider and a heading. "copy_tags" here and "copy_tag_selection" above
    // are different ids for that reason.
    if (options.showSectionActions) {
        ContextMenuItem copy = withSection(row(QStringLiteral("copy_tags"), texts.tagMenuCopyAll(), QStringLiteral("content_copy")), texts.menuSectionSection());
        copy.dividerBefore = true;
        items.append(copy);
        ContextMenuItem paste = row(QStringLiteral("paste_tags"), texts.tagMenuPasteHere(), QStringLiteral("content_paste"));
        paste.enabled = options.clipboardNotEmpty;
        items.append(paste);
        ContextMenuItem clear = row(QStringLiteral("clear_tags"), texts.tagMenuClearAll(), QStringLiteral("delete_sweep"));
        clear.isDestructive = true;
        items.append(clear);
    }
    return items;
}

// The menu of a tag section without a particular tag. Its ids match the section rows of
// `tagChipMenu`, so one handler can serve both.
QList<ContextMenuItem> tagSectionMenu(const AppLocalizations &texts, bool clipboardNotEmpty)
{
    ContextMenuItem paste = row(QStringLiteral("paste_tags"), texts.menuPasteTags(), QStringLiteral("content_paste"));
    paste.enabled = clipboardNotEmpty;
    return {withSection(row(QStringLiteral("copy_tags"), texts.menuCopyTags(), QStringLiteral("content_copy")), texts.menuSectionSelection()),
            paste, destructive(row(QStringLiteral("clear_tags"), texts.tagMenuClearAllTags(), QStringLiteral("delete_sweep")), true)};
}

// The menu of several selected tags. Each group may appear in the add submenu, the remove submenu
// or both, depending on which of the tags already belong to it.
QList<ContextMenuItem> multiTagMenu(const AppLocalizations &texts, const QList<Tag> &selected, const QList<TagGroup> &groups)
{
    QList<ContextMenuItem> items;
    items.append(withSection(row(QStringLiteral("copy_tag_selection"), texts.menuCopyTags(), QStringLiteral("content_copy")), texts.menuSectionSelection()));
    ContextMenuItem add = row(QStringLiteral("add_tag_selection_to_group_menu"), texts.tagMenuAddToSuperTag(), QStringLiteral("account_tree"));
    ContextMenuItem remove = row(QStringLiteral("remove_tag_selection_from_group_menu"), texts.tagMenuRemoveFromSuperTag(), QStringLiteral("remove_circle_outline"));
    for (const TagGroup &group : groups) {
        // If one of two selected tags is in the group, it is listed under both add and remove; if
        // both are in it, only under remove. An empty selection matches neither test, so both
        // submenus stay empty.
        const bool anyMissing = std::any_of(selected.cbegin(), selected.cend(), [&](const Tag &t) { return !t.groupIds.contains(group.id); });
        const bool anyMember = std::any_of(selected.cbegin(), selected.cend(), [&](const Tag &t) { return t.groupIds.contains(group.id); });
        if (anyMissing)
            add.children.append(row(QStringLiteral("add_tag_selection_to_group:") + group.id, group.name, QStringLiteral("add_circle_outline")));
        if (anyMember)
            remove.children.append(row(QStringLiteral("remove_tag_selection_from_group:") + group.id, group.name, QStringLiteral("remove_circle_outline")));
    }
    // An opener left without children would pass for a row that can be picked, so it is added only
    // when it has some.
    if (add.hasChildren())
        items.append(add);
    if (remove.hasChildren())
        items.append(remove);
    items.append(destructive(row(QStringLiteral("delete_tag_selection"), texts.tagMenuDelete(), QStringLiteral("delete_outline")), true));
    return items;
}

QList<ContextMenuItem> tagGroupMenu(const AppLocalizations &texts)
{
    return {withSection(row(QStringLiteral("edit_tag_group"), texts.superTagEdit(), QStringLiteral("edit")), texts.menuSectionSettings()),
            destructive(row(QStringLiteral("delete_tag_group"), texts.tagMenuDeleteSuperTag(), QStringLiteral("delete_outline")), true)};
}

QList<ContextMenuItem> tagPageMenu(const AppLocalizations &texts)
{
    // Importing and exporting share the Library heading, and the divider keeps the removal of
    // every tag apart from them.
    return {withSection(row(QStringLiteral("import_tags"), texts.tagMenuImportTags(), QStringLiteral("download")), texts.menuSectionLibrary()),
            row(QStringLiteral("export_tags"), texts.tagMenuExportTags(), QStringLiteral("upload")),
            destructive(row(QStringLiteral("delete_all_tags"), texts.tagMenuRemoveAllTags(), QStringLiteral("delete_forever")), true)};
}

// Has the same id as the row from `favoriteRow`, so `replaceRow` can swap it into a finished menu
// once the count is known.
ContextMenuItem reactionRow(const AppLocalizations &texts, std::optional<int> reactionCount)
{
    ContextMenuItem item = row(QStringLiteral("reaction"), texts.menuAddReaction(), QStringLiteral("add_reaction"));
    // Counts of 0, 1 and 2 enable the row, 3 or more disable it, and so does an unknown count. The
    // value is read only after the test that there is one.
    item.enabled = reactionCount && *reactionCount < 3;
    return item;
}

// Replaces the rows with this id at every depth and returns the changed list; the caller's list is
// not touched. An id that does not occur leaves the rows as they were.
QList<ContextMenuItem> replaceRow(QList<ContextMenuItem> items, const QString &id, const ContextMenuItem &replacement)
{
    for (ContextMenuItem &item : items) {
        if (item.id == id) {
            // Heading and divider belong to the place in the menu as much as to the row, so they
            // are saved before the assignment overwrites them. The replacement's own heading wins
            // if it has one.
            const QString section = item.sectionTitle;
            const bool divider = item.dividerBefore;
            item = replacement;
            if (item.sectionTitle.isEmpty())
                item.sectionTitle = section;
            item.dividerBefore = item.dividerBefore || divider;
            // The new row's children are not searched, so a replacement that contains the same id
            // is not replaced again inside itself.
            continue;
        }
        item.children = replaceRow(std::move(item.children), id, replacement);
    }
    return items;
}

// Looks at the top level only, not inside submenus. When the id is not found the search ends at
// the end of the list, so the rows are appended after the last one.
QList<ContextMenuItem> insertBefore(QList<ContextMenuItem> items, const QString &id, const QList<ContextMenuItem> &rows)
{
    const auto at = std::find_if(items.begin(), items.end(), [&](const ContextMenuItem &item) { return item.id == id; });
    // Kept as an index because inserting can move the list's storage and invalidate the iterator.
    // Adding `i` preserves the order: two rows inserted at 2 land at 2 and 3, and the row found
    // moves to 4.
    const qsizetype index = at - items.begin();
    for (qsizetype i = 0; i < rows.size(); ++i)
        items.insert(index + i, rows.at(i));
    return items;
}

// Reads an asset's links, stored as a JSON array of objects, and answers the first "download_url"
// that is not empty. Text that is absent, blank, not valid JSON or not an array gives no link
// instead of an error.
std::optional<QString> firstDownloadLink(const std::optional<QString> &links)
{
    if (!links || links->trimmed().isEmpty())
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(links->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    // Entries that are not objects, or whose address is missing or empty, are passed over: with
    // {"download_url": ""} followed by {"download_url": "a.zip"} the answer is "a.zip".
    for (const QJsonValue &element : document.array()) {
        if (!element.isObject())
            continue;
        const QJsonValue url = element.toObject().value(QLatin1String("download_url"));
        // A number is accepted and turned into text, so 42 becomes "42"; any other type counts as
        // empty.
        const QString text = url.isString() ? url.toString() : (url.isDouble() ? QString::number(url.toDouble()) : QString());
        if (!text.isEmpty())
            return text;
    }
    return std::nullopt;
}

bool hasDownloadLink(const std::optional<QString> &links) { return firstDownloadLink(links).has_value(); }

// Units are steps of 1024 with one decimal, except bytes, which stay whole: 1023 gives "1023 B"
// and 1536 gives "1.5 KB". GB is the largest unit, so 2048 GB is not shortened further.
QString formatBytes(qint64 bytes)
{
    const double n = double(bytes);
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    if (bytes < 1048576)
        return QString::number(n / 1024, 'f', 1) + QStringLiteral(" KB");
    if (bytes < 1073741824)
        return QString::number(n / 1048576, 'f', 1) + QStringLiteral(" MB");
    return QString::number(n / 1073741824, 'f', 1) + QStringLiteral(" GB");
}

// A short label for an asset's type. Known types are recognised from the MIME type first, then the
// file extension is tried, then the MIME subtype, and last the extension cut to four letters.
QString friendlyType(const QString &mimeType, const QString &filename)
{
    const QString mime = mimeType.toLower();
    if (mime.contains(QLatin1String("photoshop")))
        return QStringLiteral("PSD");
    if (mime.contains(QLatin1String("adobe.illustrator")))
        return QStringLiteral("AI");
    if (mime.contains(QLatin1String("postscript")))
        return QStringLiteral("EPS");
    // Tested before the extension, so a file named "logo.ai" whose type is "application/pdf" is
    // shown as PDF.
    if (mime.contains(QLatin1String("pdf")))
        return QStringLiteral("PDF");
    if (mime.contains(QLatin1String("svg+xml")))
        return QStringLiteral("SVG");
    // Takes the text after the last dot, so "a.tar.gz" gives "GZ"; a name without a dot is used
    // whole.
    const qsizetype dot = filename.lastIndexOf(u'.');
    const QString extension = (dot < 0 ? filename : filename.mid(dot + 1)).toUpper();
    if (extension.size() <= 4)
        return extension;
    // Reached only for extensions longer than four letters: "song.mpeg3" of type "audio/mp3"
    // becomes "MP3". If the subtype is too long as well, as in "scene.blend" with
    // "application/x-blender", the result is "BLEN".
    const QString subtype = mime.mid(mime.lastIndexOf(u'/') + 1).toUpper();
    if (subtype.size() <= 4)
        return subtype;
    return extension.left(4);
}

} // namespace MenuDefinitions
