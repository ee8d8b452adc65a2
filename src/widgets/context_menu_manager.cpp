/*
 * Opens menus as QML dialogs and turns their answers into an optional id. Each show method packs
 * its arguments into a property map, suspends until the dialog host answers, and passes that
 * answer through pickedId. Only showMenu closes an earlier menu first and estimates a height for
 * the panel.
 */
#include "widgets/context_menu_manager.h"

#include "widgets/qml_dialog.h"

#include <QQuickItem>
#include <QVariantMap>

namespace {
// A menu's answer: the picked id, nothing when it was dismissed.
std::optional<QString> pickedId(const QVariant &answer)
{
    // An invalid answer and an empty string both count as dismissed, so callers have one case to
    // test and never receive an empty id.
    const QString id = answer.toString();
    if (!answer.isValid() || id.isEmpty())
        return std::nullopt;
    return id;
}
} // namespace

// With current path /a and open paths holding /b, the libraries /a, /b and /c get open = true,
// true and false. An absent current path equals no library's path, so then the set alone decides.
QVariantList ContextMenuManager::libraryMenuRows(const std::optional<QString> &currentPath, const QList<LibraryMenuEntry> &libraries,
                                                 const QSet<QString> &openPaths)
{
    QVariantList rows;
    for (const LibraryMenuEntry &library : libraries) {
        QVariantMap row;
        row.insert(QStringLiteral("path"), library.path);
        row.insert(QStringLiteral("name"), library.name);
        row.insert(QStringLiteral("open"), openPaths.contains(library.path) || library.path == currentPath);
        rows.append(row);
    }
    return rows;
}

QCoro::Task<std::optional<QString>> ContextMenuManager::showLibraryMenu(DialogHost &dialogs, QPointF position, std::optional<QString> currentPath,
                                                                       QList<LibraryMenuEntry> libraries, QSet<QString> openPaths)
{
    // Built outside the co_await: GCC 12 mishandles temporaries in a coroutine's arguments.
    QVariantMap properties;
    properties.insert(QStringLiteral("position"), position);
    // The menu gets an empty string when no library is current.
    properties.insert(QStringLiteral("currentPath"), currentPath.value_or(QString()));
    properties.insert(QStringLiteral("libraries"), libraryMenuRows(currentPath, libraries, openPaths));
    const QVariant answer = co_await dialogs.show(QStringLiteral("Quonta.Widgets"), QStringLiteral("LibraryMenu"), properties);
    co_return pickedId(answer);
}

QCoro::Task<std::optional<QString>> ContextMenuManager::showImportMenu(DialogHost &dialogs, QPointF position)
{
    QVariantMap properties;
    properties.insert(QStringLiteral("position"), position);
    const QVariant answer = co_await dialogs.show(QStringLiteral("Quonta.Widgets"), QStringLiteral("ImportMenu"), properties);
    co_return pickedId(answer);
}

QVariantMap ContextMenuAssetHeader::toVariant() const
{
    return {{QStringLiteral("assetId"), assetId},         {QStringLiteral("name"), name},
            {QStringLiteral("badge"), badge},             {QStringLiteral("thumbnailPath"), thumbnailPath},
            {QStringLiteral("filePath"), filePath},       {QStringLiteral("mimeType"), mimeType}};
}

QVariantMap ContextMenuTagHeader::toVariant() const
{
    // The scope travels as a QObject pointer, so the panel works with the window's own object and
    // not a copy.
    return {{QStringLiteral("tagId"), tagId},
            {QStringLiteral("name"), name},
            {QStringLiteral("starred"), starred},
            {QStringLiteral("color"), color},
            {QStringLiteral("countText"), countText},
            {QStringLiteral("description"), description},
            {QStringLiteral("parentNames"), parentNames},
            {QStringLiteral("coverAssetId"), coverAssetId},
            {QStringLiteral("scope"), QVariant::fromValue(scope)}};
}

void ContextMenuManager::dismiss(DialogHost &dialogs)
{
    // Without an overlay there is no menu to close.
    QQuickItem *overlay = dialogs.overlay();
    if (!overlay)
        return;
    // The menu is recognised by its objectName and closed by calling its dismiss method by name.
    // Both are looked up at run time, so renaming either in QML would break this without a compile
    // error.
    for (QQuickItem *child : overlay->childItems())
        if (child->objectName() == QLatin1String("quontaContextMenu"))
            QMetaObject::invokeMethod(child, "dismiss");
}

// The items and headers are taken by value, so the coroutine holds its own copies and the caller's
// may go away while the menu is open.
QCoro::Task<std::optional<QString>> ContextMenuManager::showMenu(DialogHost &dialogs, QPointF position, QList<ContextMenuItem> items,
                                                                std::optional<ContextMenuAssetHeader> asset,
                                                                std::optional<ContextMenuTagHeader> tag)
{
    // Comes before the new menu is shown, since dismiss matches by name and would otherwise close
    // that one as well.
    dismiss(dialogs);
    // The header bands take up height too, so the estimate is told which of them there will be.
    // Testing tag first keeps an absent header from being dereferenced.
    ContextMenuHeaders headers;
    headers.asset = asset.has_value();
    headers.tag = tag.has_value();
    headers.tagHasDescription = tag && !tag->description.isEmpty();
    headers.tagHasParents = tag && !tag->parentNames.isEmpty();
    QVariantMap properties;
    properties.insert(QStringLiteral("position"), position);
    properties.insert(QStringLiteral("items"), toVariantList(items));
    properties.insert(QStringLiteral("estimatedHeight"), estimateMenuHeight(items, headers));
    // Without a header its key is left out altogether, so no empty map is passed.
    if (asset)
        properties.insert(QStringLiteral("asset"), asset->toVariant());
    if (tag)
        properties.insert(QStringLiteral("tag"), tag->toVariant());
    const QVariant answer = co_await dialogs.show(QStringLiteral("Quonta.Widgets"), QStringLiteral("QuontaContextMenu"), properties);
    co_return pickedId(answer);
}
