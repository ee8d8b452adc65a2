/*
 * Carries out the row picked in a smart folder's menu. An id enters through the router, which
 * drops unsupported ones, and `handle` then runs the matching coroutine on its own copy of the
 * folder. Renaming and restyling change that copy and pass it to `store`, while pinning and
 * deleting go straight to the providers by id. Dialogs and engine calls suspend these coroutines,
 * so the scope or the view is tested again before later steps use it.
 */
#include "smart_folder_menu_actions.h"

#include "core/utils/user_errors.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/filter_history.h"
#include "core/navigation/navigation_scope.h"
#include "core/providers/app_scope.h"
#include "core/smart_folders/smart_folder_state.h"
#include "core/smart_folders/smart_folders_scope.h"
#include "features/icon_picker/icon_picker_dialog.h"
#include "folder_menu_actions.h"
#include "localization/app_localizations.h"
#include "smart_folder_hud.h"
#include "smart_folders_store.h"
#include "features/export_conversion/ui/export_flow.h"
#include "widgets/export_service.h"
#include "widgets/qml_dialog.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcMenus)

namespace {

SmartFolderHud *editorOf(const MenuContext &context)
{
    // Without a scope there is no editor to ask for, so callers must test the result for null.
    return context.scope ? SmartFoldersStore::of(*context.scope).smartFolderHudProvider() : nullptr;
}

QCoro::Task<void> store(MenuContext context, SmartFolder changed)
{
    // The dialogs that lead here can outlast the scope; a changed folder is then dropped without
    // being stored.
    if (!context.scope)
        co_return;
    auto updating = SmartFoldersStore::of(*context.scope).smartFoldersProvider()->updateFolder(std::move(changed));
    co_await updating;
}

QCoro::Task<void> rename(MenuContext context, SmartFolder folder)
{
    if (!context.dialogs || !context.texts)
        co_return;
    QVariantMap properties;
    properties.insert(QStringLiteral("title"), context.texts().menuRename());
    // The current name is both the starting text and the hint, so clearing the field still shows
    // what the folder is called.
    properties.insert(QStringLiteral("initialValue"), folder.name);
    properties.insert(QStringLiteral("hintText"), folder.name);
    properties.insert(QStringLiteral("confirmLabel"), context.texts().smartFolderRenameSave());
    properties.insert(QStringLiteral("cancelLabel"), context.texts().smartFolderCancel());
    auto asking = context.dialogs->show(QStringLiteral("Quonta.Widgets"), QStringLiteral("GlassInputDialog"), properties);
    const QVariant answer = co_await asking;
    const QString name = answer.toString();
    // An invalid answer means no name was given. An empty or unchanged name stops here too, so
    // confirming "Trips" for a folder already called "Trips" causes no store call.
    if (!answer.isValid() || name.isEmpty() || name == folder.name)
        co_return;
    folder.name = name;
    auto storing = store(context, std::move(folder));
    co_await storing;
}

// No preview while the picker is open: only a confirmed pick is stored.
QCoro::Task<void> restyle(MenuContext context, SmartFolder folder, bool colorOnly)
{
    if (!context.scope || !context.dialogs)
        co_return;
    IconPickerController::Options options;
    // The stored colour is a 64-bit integer holding an ARGB value, narrowed to the 32-bit QRgb. It
    // is read with its alpha, matching how the pick is written back below. A folder without a
    // colour leaves the option at its default.
    if (folder.color)
        options.currentColor = QColor::fromRgba(QRgb(*folder.color));
    options.currentIconId = folder.icon;
    options.colorOnly = colorOnly;
    auto picking = IconPickerDialog::show(iconPickerDependencies(context), options);
    const std::optional<IconPickerResult> picked = co_await picking;
    if (!picked)
        co_return;
    // A part missing from the pick keeps the folder's present value, so choosing just a colour
    // does not clear the icon.
    if (picked->iconId)
        folder.icon = picked->iconId;
    // QRgb is unsigned and qint64 holds its full range, so the number stays positive: opaque red,
    // 0xFFFF0000, is stored as 4294901760 and narrows back to the same colour.
    if (picked->color)
        folder.color = qint64(picked->color->rgba());
    auto storing = store(context, std::move(folder));
    co_await storing;
}

QCoro::Task<void> remove(MenuContext context, SmartFolder folder)
{
    if (!context.texts)
        co_return;
    auto asking = confirmDestructive(context, context.texts().smartFolderMenuRemove(), folder.name,
                                     context.texts().smartFolderDeleteConfirm());
    // The await comes first, so the scope is tested as it is after the user has answered, not as
    // it was when the question opened.
    if (!co_await asking || !context.scope)
        co_return;
    ActiveSmartFolder *active = SmartFoldersScope::of(*context.scope).activeSmartFolderProvider();
    // Noted before the delete, while the active folder can still be compared with this one; the
    // steps after the await depend on it. Deleting a folder that is not the one shown leaves the
    // grid's filter alone.
    const bool wasShown = active->state() && active->state()->id == folder.id;
    auto deleting = SmartFoldersStore::of(*context.scope).smartFoldersProvider()->remove(folder.id);
    co_await deleting;
    if (!wasShown || !context.scope)
        co_return;
    // The active folder is cleared before the filter moves, so the deleted folder is no longer the
    // active one when the grid changes.
    active->setState(std::nullopt);
    NavigationScope &navigation = NavigationScope::of(*context.scope);
    // At index 0 the history has no earlier entry to return to, so the grid shows everything; at
    // index 2, say, it steps back to the filter before.
    if (navigation.filterHistoryProvider()->currentIndex() == 0)
        navigation.filterProvider()->showAll();
    else
        navigation.filterProvider()->goBack();
}

// The folder's own rules, not its ancestors': what the menu's folder holds by itself. Nothing
// matched writes nothing (an empty list would be the whole library to the pack writer) and says
// so; a failure to find the assets is toasted as the pack writer's own failures are. `toDisk`:
// the assets go to the conversion export's dialog instead of a pack.
QCoro::Task<void> exportMatches(MenuContext context, SmartFolder folder, bool toDisk)
{
    try {
        // The scope is used without a test here: `handle` has checked it and nothing suspends in
        // between. The list holds one query, the folder's own.
        auto matching = SmartFoldersStore::of(*context.scope).calls().execute(QList<SmartFolderQuery>{folder.query});
        const QList<Asset> assets = co_await matching;
        // The search may take a while; once the view is gone neither an export nor a message is
        // started.
        if (!context.mounted())
            co_return;
        if (assets.isEmpty()) {
            if (context.texts)
                context.toast(context.texts().smartFolderExportNothing());
            co_return;
        }
        QStringList ids;
        ids.reserve(assets.size());
        // Both exports take the ids, in the order the search returned them; the export to disk is
        // handed the assets as well.
        for (const Asset &asset : assets)
            ids.append(asset.id);
        if (toDisk) {
            auto exporting = ExportService::exportToDisk(exportContext(context), std::move(ids), assets);
            co_await exporting;
        } else {
            auto exporting = ExportService::exportAsQuontaPack(exportContext(context), std::move(ids));
            co_await exporting;
        }
    } catch (const std::exception &e) {
        // Caught here so that the message carries the export's own prefix; `handle` therefore does
        // not see the exception and does not toast it a second time.
        if (context.mounted() && context.texts)
            context.toast(context.texts().libraryExportPackFailed() + userErrorMessage(context.texts(), e, "A smart folder export failed"));
    }
}

} // namespace

const QSet<QString> &SmartFolderActions::offered()
{
    // The menu is filtered by these ids before it is shown, so a new row needs its id here as well
    // as a branch in `handle`. The submenu's own id is listed so that its parent row is kept.
    static const QSet<QString> ids{QStringLiteral("new_smart_folder"), QStringLiteral("new_subfolder"),
                                   QStringLiteral("edit_smart_folder"), QStringLiteral("rename"), QStringLiteral("toggle_pin"),
                                   QStringLiteral("change_icon"), QStringLiteral("change_color"), QStringLiteral("delete"),
                                   QStringLiteral("export_submenu"), QStringLiteral("export_pack"), QStringLiteral("export_disk")};
    return ids;
}

bool SmartFolderActions::supports(const QString &id)
{
    return offered().contains(id) || id == QLatin1String("export_disk") || id == QLatin1String("export_pack")
           || id.startsWith(QLatin1String("sort_"));
}

QCoro::Task<void> SmartFolderActions::openForNew(MenuContext context, std::optional<SmartFolder> parentFolder)
{
    SmartFolderHud *editor = editorOf(context);
    if (!editor)
        co_return;
    // The parent travels with the request: a folder makes the new one its child, and nullopt puts
    // it at the top level.
    auto opening = editor->openForNew(std::move(parentFolder));
    co_await opening;
}

QCoro::Task<void> SmartFolderActions::handle(MenuContext context, QString id, SmartFolder folder)
{
    if (!context.scope)
        co_return;
    // Exceptions from the awaited steps surface at their co_await, so each branch has to await its
    // task inside this try for the catch below to toast the failure.
    try {
        if (id == QLatin1String("new_smart_folder")) {
            auto opening = openForNew(context);
            co_await opening;
        } else if (id == QLatin1String("new_subfolder")) {
            // The folder is copied into the optional parent; the top-level case above leaves that
            // argument at its default.
            auto opening = openForNew(context, folder);
            co_await opening;
        } else if (id == QLatin1String("edit_smart_folder")) {
            if (SmartFolderHud *editor = editorOf(context))
                editor->openForEdit(folder);
        } else if (id == QLatin1String("rename")) {
            auto renaming = rename(context, std::move(folder));
            co_await renaming;
        } else if (id == QLatin1String("toggle_pin")) {
            auto pinning = SmartFoldersStore::of(*context.scope).pinnedSmartFoldersProvider()->togglePin(folder.id);
            co_await pinning;
        } else if (id == QLatin1String("change_icon") || id == QLatin1String("change_color")) {
            // One coroutine serves both rows: "change_color" makes the last argument true and
            // limits the picker to colours, "change_icon" makes it false.
            auto styling = restyle(context, std::move(folder), id == QLatin1String("change_color"));
            co_await styling;
        } else if (id == QLatin1String("delete")) {
            auto deleting = remove(context, std::move(folder));
            co_await deleting;
        } else if (id == QLatin1String("export_pack") || id == QLatin1String("export_disk")) {
            auto exporting = exportMatches(context, std::move(folder), id == QLatin1String("export_disk"));
            co_await exporting;
        }
    } catch (const std::exception &e) {
        toastFailure(context, e);
    }
}

QCoro::Task<void> MenuActions::handleSmartFolderAction(MenuContext context, QString id, SmartFolder folder)
{
    if (!SmartFolderActions::supports(id))
        co_return;
    auto handling = SmartFolderActions::handle(std::move(context), std::move(id), std::move(folder));
    co_await handling;
}
