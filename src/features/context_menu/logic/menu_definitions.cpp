#include "menu_definitions.h"

#include "localization/app_localizations.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

ContextMenuItem row(QString id, QString label, QString icon)
{
    ContextMenuItem item;
    item.id = std::move(id);
    item.label = std::move(label);
    item.icon = std::move(icon);
    return item;
}

ContextMenuItem withSection(ContextMenuItem item, QString title)
{
    item.sectionTitle = std::move(title);
    return item;
}

ContextMenuItem destructive(ContextMenuItem item, bool divider)
{
    item.isDestructive = true;
    item.dividerBefore = divider;
    return item;
}

bool colourAnalysable(const QString &mime)
{
    return mime.startsWith(QLatin1String("image/")) || mime.startsWith(QLatin1String("video/")) || mime.startsWith(QLatin1String("text/"))
           || mime.endsWith(QLatin1String("/markdown")) || mime == QLatin1String("application/pdf");
}

ContextMenuItem favoriteRow(const AppLocalizations &texts, const Asset &asset)
{
    // The missing-file menu keeps this row; its action is the reaction picker too.
    return row(QStringLiteral("reaction"), texts.menuAddReaction(), asset.reaction ? QStringLiteral("mood") : QStringLiteral("add_reaction"));
}

ContextMenuItem trashRow(const AppLocalizations &texts)
{
    return destructive(row(QStringLiteral("trash"), texts.menuTrash(), QStringLiteral("delete_outline")), true);
}

} // namespace

namespace MenuDefinitions {

QList<ContextMenuItem> assetCardMenu(const AppLocalizations &texts, const Asset &asset, bool tagClipboardNotEmpty)
{
    QList<ContextMenuItem> items;
    items.append(withSection(row(QStringLiteral("open_default"), texts.menuOpenDefault(), QStringLiteral("launch")), texts.menuSectionOpen()));
    items.append(row(QStringLiteral("open_location"), texts.menuOpenLocation(), QStringLiteral("folder_open")));
    if (!asset.isManaged)
        items.append(withSection(row(QStringLiteral("move_to_managed"), texts.menuMoveToManaged(), QStringLiteral("folder")),
                                 texts.menuSectionOrganize()));
    items.append(favoriteRow(texts, asset));

    ContextMenuItem thumbnails = row(QStringLiteral("thumbnail_submenu"), texts.menuThumbnailOptions(), QStringLiteral("image"));
    thumbnails.children.append(row(QStringLiteral("regenerate_thumbnail"), texts.menuRegenerateThumbnail(), QStringLiteral("refresh")));
    if (asset.mimeType.startsWith(QLatin1String("video/")))
        thumbnails.children.append(row(QStringLiteral("set_thumbnail_from_video_frame"), texts.menuSetFromVideoFrame(), QStringLiteral("video_camera_back")));
    thumbnails.children.append(row(QStringLiteral("set_thumbnail_from_file"), texts.menuSetFromFile(), QStringLiteral("file_upload")));
    thumbnails.children.append(destructive(row(QStringLiteral("reset_thumbnail_to_default"), texts.menuResetThumbnail(), QStringLiteral("restore")), false));
    items.append(withSection(row(QStringLiteral("rename"), texts.menuRename(), QStringLiteral("edit")), texts.menuSectionEdit()));
    items.append(thumbnails);
    if (colourAnalysable(asset.mimeType))
        items.append(row(QStringLiteral("reanalyze_colors"), texts.menuReanalyzeColors(), QStringLiteral("color_lens")));

    ContextMenuItem copy = withSection(row(QStringLiteral("copy_submenu"), texts.menuCopy(), QStringLiteral("content_copy")), texts.menuSectionShare());
    copy.children.append(row(QStringLiteral("copy_asset_file"), texts.menuCopyAssetFile(), QStringLiteral("insert_drive_file")));
    copy.children.append(row(QStringLiteral("copy_path"), texts.menuCopyPath(), QStringLiteral("link")));
    copy.children.append(row(QStringLiteral("copy_thumbnail"), texts.menuCopyThumbnail(), QStringLiteral("image")));
    copy.children.append(row(QStringLiteral("copy_tags"), texts.menuCopyTags(), QStringLiteral("local_offer")));
    items.append(copy);
    ContextMenuItem paste = row(QStringLiteral("paste_tags"), texts.menuPasteTags(), QStringLiteral("content_paste"));
    paste.enabled = tagClipboardNotEmpty;
    items.append(paste);

    ContextMenuItem relink = row(QStringLiteral("relink_submenu"), texts.menuRelink(), QStringLiteral("link_off"));
    relink.children.append(row(QStringLiteral("relink_disk"), texts.menuRelinkDisk(), QStringLiteral("folder_open")));
    ContextMenuItem download = row(QStringLiteral("relink_download"), texts.menuRelinkDownload(), QStringLiteral("cloud_download"));
    download.enabled = hasDownloadLink(asset.links);
    relink.children.append(download);
    items.append(relink);
    items.append(trashRow(texts));
    return items;
}

QList<ContextMenuItem> assetCardMissingMenu(const AppLocalizations &texts, const Asset &asset)
{
    QList<ContextMenuItem> items;
    if (!asset.isManaged)
        items.append(withSection(row(QStringLiteral("move_to_managed"), texts.menuMoveToManaged(), QStringLiteral("folder")),
                                 texts.menuSectionOrganize()));
    items.append(favoriteRow(texts, asset));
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

QList<ContextMenuItem> assetCardTrashMenu(const AppLocalizations &texts)
{
    QList<ContextMenuItem> items;
    ContextMenuItem copy = withSection(row(QStringLiteral("copy_submenu"), texts.menuCopy(), QStringLiteral("content_copy")), texts.menuSectionShare());
    copy.children.append(row(QStringLiteral("copy_asset_file"), texts.menuCopyAssetFile(), QStringLiteral("insert_drive_file")));
    copy.children.append(row(QStringLiteral("copy_path"), texts.menuCopyPath(), QStringLiteral("link")));
    copy.children.append(row(QStringLiteral("copy_thumbnail"), texts.menuCopyThumbnail(), QStringLiteral("image")));
    items.append(copy);
    items.append(destructive(row(QStringLiteral("restore"), texts.menuRestore(), QStringLiteral("restore")), true));
    items.append(destructive(row(QStringLiteral("delete_forever"), texts.menuDeleteForever(), QStringLiteral("delete_forever")), false));
    return items;
}

QList<ContextMenuItem> multiAssetMenu(const AppLocalizations &texts, const QList<Asset> &assets, bool tagClipboardNotEmpty)
{
    const auto unmanaged = std::count_if(assets.cbegin(), assets.cend(), [](const Asset &a) { return !a.isManaged; });
    QList<ContextMenuItem> items;
    ContextMenuItem managed = withSection(
        row(QStringLiteral("multi_move_to_managed"),
            unmanaged > 0 ? texts.menuMultiMoveToManagedCount().replace(QLatin1String("{count}"), QString::number(unmanaged)) : texts.menuMoveToManaged(),
            QStringLiteral("folder")),
        texts.menuSectionOrganize());
    managed.enabled = unmanaged > 0;
    items.append(managed);
    ContextMenuItem paste = withSection(row(QStringLiteral("paste_tags"), texts.menuMultiPasteTags(), QStringLiteral("content_paste")), texts.menuSectionTags());
    paste.enabled = tagClipboardNotEmpty;
    items.append(paste);
    ContextMenuItem trash = trashRow(texts);
    trash.label = texts.menuMultiTrash();
    items.append(trash);
    return items;
}

QList<ContextMenuItem> multiAssetTrashMenu(const AppLocalizations &texts)
{
    return {row(QStringLiteral("restore"), texts.menuRestore(), QStringLiteral("restore")),
            destructive(row(QStringLiteral("delete_forever"), texts.menuDeleteForever(), QStringLiteral("delete_forever")), true)};
}

ContextMenuItem multiRatingSubmenu(const AppLocalizations &texts)
{
    ContextMenuItem rating = withSection(row(QStringLiteral("multi_rating_submenu"), texts.searchFieldLabel(QStringLiteral("rating")), QStringLiteral("star_outline")),
                                         texts.menuSectionEdit());
    rating.children.append(row(QStringLiteral("multi_rating_none"), texts.menuRatingNone(), QStringLiteral("star_border")));
    for (int n = 1; n <= 5; ++n)
        rating.children.append(row(QStringLiteral("multi_rating_%1").arg(n), texts.menuRatingStars(n), QStringLiteral("star")));
    return rating;
}

QList<ContextMenuItem> gridBackgroundMenu(const AppLocalizations &texts, bool hasClipboardTags)
{
    QList<ContextMenuItem> items;
    items.append(withSection(row(QStringLiteral("import_files"), texts.importMenuFiles(), QStringLiteral("add_photo_alternate")), texts.menuSectionLibrary()));
    items.append(row(QStringLiteral("import_folder"), texts.importMenuFolder(), QStringLiteral("create_new_folder")));
    ContextMenuItem paste = row(QStringLiteral("paste_tags"), texts.menuPasteTagsToSelection(), QStringLiteral("content_paste"));
    paste.dividerBefore = true;
    paste.enabled = hasClipboardTags;
    items.append(paste);
    ContextMenuItem refresh = row(QStringLiteral("refresh_grid"), texts.menuRefreshGrid(), QStringLiteral("refresh"));
    refresh.dividerBefore = true;
    items.append(refresh);
    return items;
}

QList<ContextMenuItem> trashMenu(const AppLocalizations &texts)
{
    return {row(QStringLiteral("restore_all"), texts.menuRestoreAll(), QStringLiteral("restore")),
            destructive(row(QStringLiteral("wipe_trash"), texts.menuWipeTrash(), QStringLiteral("delete_forever")), true)};
}

ContextMenuItem reactionRow(const AppLocalizations &texts, std::optional<int> reactionCount)
{
    ContextMenuItem item = row(QStringLiteral("reaction"), texts.menuAddReaction(), QStringLiteral("add_reaction"));
    item.enabled = reactionCount && *reactionCount < 3;
    return item;
}

QList<ContextMenuItem> replaceRow(QList<ContextMenuItem> items, const QString &id, const ContextMenuItem &replacement)
{
    for (ContextMenuItem &item : items) {
        if (item.id == id) {
            const QString section = item.sectionTitle;
            const bool divider = item.dividerBefore;
            item = replacement;
            if (item.sectionTitle.isEmpty())
                item.sectionTitle = section;
            item.dividerBefore = item.dividerBefore || divider;
            continue;
        }
        item.children = replaceRow(std::move(item.children), id, replacement);
    }
    return items;
}

QList<ContextMenuItem> insertBefore(QList<ContextMenuItem> items, const QString &id, const QList<ContextMenuItem> &rows)
{
    const auto at = std::find_if(items.begin(), items.end(), [&](const ContextMenuItem &item) { return item.id == id; });
    const qsizetype index = at - items.begin();
    for (qsizetype i = 0; i < rows.size(); ++i)
        items.insert(index + i, rows.at(i));
    return items;
}

std::optional<QString> firstDownloadLink(const std::optional<QString> &links)
{
    if (!links || links->trimmed().isEmpty())
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(links->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    for (const QJsonValue &element : document.array()) {
        if (!element.isObject())
            continue;
        const QJsonValue url = element.toObject().value(QLatin1String("download_url"));
        const QString text = url.isString() ? url.toString() : (url.isDouble() ? QString::number(url.toDouble()) : QString());
        if (!text.isEmpty())
            return text;
    }
    return std::nullopt;
}

bool hasDownloadLink(const std::optional<QString> &links) { return firstDownloadLink(links).has_value(); }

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

QString friendlyType(const QString &mimeType, const QString &filename)
{
    const QString mime = mimeType.toLower();
    if (mime.contains(QLatin1String("photoshop")))
        return QStringLiteral("PSD");
    if (mime.contains(QLatin1String("adobe.illustrator")))
        return QStringLiteral("AI");
    if (mime.contains(QLatin1String("postscript")))
        return QStringLiteral("EPS");
    if (mime.contains(QLatin1String("pdf")))
        return QStringLiteral("PDF");
    if (mime.contains(QLatin1String("svg+xml")))
        return QStringLiteral("SVG");
    const qsizetype dot = filename.lastIndexOf(u'.');
    const QString extension = (dot < 0 ? filename : filename.mid(dot + 1)).toUpper();
    if (extension.size() <= 4)
        return extension;
    const QString subtype = mime.mid(mime.lastIndexOf(u'/') + 1).toUpper();
    if (subtype.size() <= 4)
        return subtype;
    return extension.left(4);
}

} // namespace MenuDefinitions
