/*
 * Carries out the picked row of a folder menu. handleFolderAction sends an id to the unlock,
 * protection or export code, or to FolderBasicActions for the ids that one supports. The handlers
 * that need the folder's present state look it up by id in the loaded folder tree through
 * currentFolder, so they act on its current lock, pin and style and not on what the menu showed.
 * Dialogs and engine calls suspend, so the guarded scope is checked again before it is used
 * afterwards. A pin change or an unlock ends by invalidating the folder tree, which is what makes
 * the new state visible.
 */
#include "folder_menu_actions.h"

#include "api/folders.h"
#include "core/utils/user_errors.h"
#include "asset_menu_actions.h"
#include "core/assets/assets_scope.h"
#include "core/assets/missing_assets.h"
#include "core/folders/folder_unlock_state.h"
#include "core/folders/folders_scope.h"
#include "core/grid/grid_scope.h"
#include "core/grid/grid_state.h"
#include "core/providers/app_scope.h"
#include "core/utils/app_exception.h"
#include "core/utils/qml_facade.h"
#include "features/asset_grid/rules/grid_shared.h"
#include "features/icon_picker/icon_picker_dialog.h"
#include "auto_tag_dialog.h"
#include "folder_dialogs.h"
#include "folder_tree_notifier.h"
#include "localization/app_localizations.h"
#include "localization/localization.h"
#include "theme/theme.h"
#include "theme/theme_color_roles.h"
#include "widgets/folder_protection_actions.h"
#include "widgets/qml_dialog.h"
#include "widgets/unlock_folder_dialog.h"

#include <QLoggingCategory>
#include <QQmlEngine>

Q_DECLARE_LOGGING_CATEGORY(lcMenus)

std::optional<FolderWithCount> currentFolder(const MenuContext &context, const QString &folderId)
{
    if (!context.scope)
        return std::nullopt;
    // The tree is only peeked at, and it is null until it has loaded; an unloaded tree and an
    // unknown id both give an empty result. The node is returned as a copy because callers keep it
    // across awaits, during which the provider may replace its tree.
    const auto *forest = FoldersScope::of(*context.scope).foldersWithCountsProvider()->peek().valueOrNull();
    const FolderWithCount *found = forest ? FolderWithCount::findInTree(*forest, folderId) : nullptr;
    return found ? std::optional<FolderWithCount>(*found) : std::nullopt;
}

// Collects what the icon picker needs from the menu's context and tolerates missing parts: without
// a scope the library path keeps its default, and without a view or its engine the localization
// and the theme are null.
IconPickerController::Dependencies iconPickerDependencies(const MenuContext &context)
{
    IconPickerController::Dependencies deps;
    if (context.scope)
        deps.libraryPath = context.scope->libraryPath();
    deps.dialogs = context.dialogs.data();
    QQmlEngine *engine = context.view ? qmlEngine(context.view.data()) : nullptr;
    deps.localization = engine ? quonta::providedToQml<Localization>(engine) : nullptr;
    QPointer<Theme> theme = engine ? quonta::providedToQml<Theme>(engine) : nullptr;
    // The colours are looked up at each call, so the picker sees the theme's current ones. The
    // guarded pointer turns null if the theme is destroyed first.
    deps.themeColors = [theme] { return themeColorRoles(theme.data()); };
    return deps;
}

namespace {

// Copies only the identity, name and protection fields, which is what the protection dialogs are
// handed; the other fields of the result keep their defaults, so it must not be used as a full
// folder record.
Folder asFolder(const FolderWithCount &node)
{
    Folder folder;
    folder.id = node.id;
    folder.name = node.name;
    folder.isLocked = node.isLocked;
    folder.securityLevel = node.securityLevel;
    return folder;
}

// Asks for the password, then unlocks the folder for the session. The result is false when the
// dialog was cancelled or the view went away meanwhile, and otherwise whatever unlockSession
// reports. Opening a folder uses it as a callback, and FolderUnlockAction calls it directly.
QCoro::Task<bool> unlockWithDialog(MenuContext context, FolderWithCount folder)
{
    auto asking = UnlockFolderDialog::show(context.dialogs.data(), context.scope, context.view, folder.name,
                                           folder.securityLevel.value_or(QString()));
    const std::optional<QString> password = co_await asking;
    if (!password || !context.mounted())
        co_return false;
    auto unlocking = UnlockFolderDialog::unlockSession(context.scope, context.view, folder.id, *password);
    co_return co_await unlocking;
}

QCoro::Task<void> moveSubtreeToManaged(MenuContext context, QString folderId)
{
    QList<Asset> linked;
    try {
        auto reading = api::getRecursiveReferencedAssets(folderId);
        linked = co_await reading;
    } catch (const std::exception &e) {
        // The query has its own message, so its failure is handled here and does not reach the
        // general catch in FolderBasicActions::handle.
        context.toast(fillMessage(context.texts().folderQueryAssetsFailed(), {{QStringLiteral("error"), errorText(e)}}));
        co_return;
    }
    // A subtree without linked files ends silently: no move is started and no report is shown.
    if (linked.isEmpty())
        co_return;
    QStringList ids;
    for (const Asset &asset : std::as_const(linked))
        ids.append(asset.id);
    auto moving = MenuActions::moveToManagedAndReport(context, ids);
    co_await moving;
    // The move can take long and the scope may be gone after it. The check of linked files waits
    // for the move to finish, so it sees the files' new state.
    if (!context.scope)
        co_return;
    // The moved files' change sets update their cards.
    AssetsScope::of(*context.scope).missingAssetsProvider()->verifyReferencedAssets();
}

// Icon and colour are sent together, so a caller that changes one must pass the current value of
// the other as well; an empty optional is handed on as it is.
QCoro::Task<void> applyStyle(QPointer<AppScope> scope, QString folderId, std::optional<QString> icon, std::optional<qint64> color)
{
    if (!scope)
        co_return;
    auto styling = FolderTreeScope::of(*scope).folderTreeProvider()->setFolderStyle(folderId, icon, color);
    co_await styling;
}

// The picker applies each change at once; a cancelled picker puts the folder's style back.
QCoro::Task<void> changeStyle(MenuContext context, QString folderId, bool colorOnly)
{
    const std::optional<FolderWithCount> folder = currentFolder(context, folderId);
    if (!folder || !context.scope || !context.dialogs)
        co_return;
    // The style is saved before the picker opens, because each change made in it overwrites the
    // folder's own values and these copies are then the only way back.
    const std::optional<QString> icon = folder->icon;
    const std::optional<qint64> color = folder->color;
    QPointer<AppScope> scope = context.scope;
    // This lambda is not a coroutine: it copies its captures into applyStyle's parameters and
    // returns that task, so a running change does not depend on the lambda staying alive.
    auto restyle = [scope, folderId](std::optional<QString> newIcon, std::optional<qint64> newColor) {
        return applyStyle(scope, folderId, std::move(newIcon), newColor);
    };
    IconPickerController::Dependencies deps = iconPickerDependencies(context);
    deps.onChanged = [restyle](const IconPickerResult &result) {
        // The task is dropped and runs on by itself, so the picker does not wait for the engine.
        // The colour is widened from an unsigned 32-bit ARGB value and stays positive: opaque red,
        // 0xFFFF0000, becomes 4294901760.
        restyle(result.iconId, result.color ? std::optional<qint64>(qint64(result.color->rgba())) : std::nullopt);
    };
    IconPickerController::Options options;
    // The reverse of the widening in onChanged: 4294901760 narrows to 0xFFFF0000 again, alpha
    // included. A folder without a colour leaves the option at its default.
    if (color)
        options.currentColor = QColor::fromRgba(QRgb(*color));
    options.currentIconId = icon;
    options.colorOnly = colorOnly;
    auto picking = IconPickerDialog::show(std::move(deps), options);
    const std::optional<IconPickerResult> picked = co_await picking;
    // An empty result means the picker was cancelled. An accepted one needs no further call, since
    // onChanged has already applied it.
    if (!picked) {
        auto restoring = restyle(icon, color);
        co_await restoring;
    }
}

} // namespace

bool FolderBasicActions::supports(const QString &id)
{
    // Must match the branches of `handle` below: an id missing here never gets there from
    // handleFolderAction, and one without a branch would do nothing.
    static const QSet<QString> ids{QStringLiteral("open_folder"), QStringLiteral("move_folder_referenced_to_managed"),
                                   QStringLiteral("set_auto_tag"), QStringLiteral("toggle_pin"), QStringLiteral("change_icon"),
                                   QStringLiteral("change_color"), QStringLiteral("delete")};
    return ids.contains(id);
}

QCoro::Task<void> FolderBasicActions::handle(MenuContext context, QString id, QString folderId)
{
    if (!context.scope)
        co_return;
    // One catch serves all branches, so a failing dialog or engine call ends in a toast instead of
    // leaving the coroutine.
    try {
        if (id == QLatin1String("open_folder")) {
            // Handed to the navigation as its way to unlock a folder; the context is captured by
            // copy because the call may come after a suspension.
            auto unlock = [context](const FolderWithCount &folder) { return unlockWithDialog(context, folder); };
            auto opening = FolderNavigationHelper::navigateToFolder(*context.scope, folderId, false, unlock);
            co_await opening;
        } else if (id == QLatin1String("move_folder_referenced_to_managed")) {
            auto moving = moveSubtreeToManaged(context, folderId);
            co_await moving;
        } else if (id == QLatin1String("set_auto_tag")) {
            const std::optional<FolderWithCount> folder = currentFolder(context, folderId);
            // A folder absent from the loaded tree does not stop this dialog: it works by id and
            // only the name is left empty.
            auto showing = AutoTagDialog::show(context.dialogs.data(), context.scope, folderId, folder ? folder->name : QString());
            co_await showing;
        } else if (id == QLatin1String("toggle_pin")) {
            const std::optional<FolderWithCount> folder = currentFolder(context, folderId);
            // The new pin value is the opposite of the current one, so without the folder there is
            // nothing to flip and no request is sent.
            if (!folder)
                co_return;
            // A pinned folder is sent false and an unpinned one true; description and status are
            // passed without a value.
            auto pinning = api::updateFolderProperties({.description = std::nullopt, .folderId = folderId,
                                                        .isPinned = !folder->isPinned, .status = std::nullopt});
            co_await pinning;
            // Comes after the awaited update, so the reloaded tree already holds the new pin; a
            // failed update throws before this point and leaves the tree alone.
            if (context.scope)
                FoldersScope::of(*context.scope).foldersWithCountsProvider()->invalidate();
        } else if (id == QLatin1String("change_icon") || id == QLatin1String("change_color")) {
            auto styling = changeStyle(context, folderId, id == QLatin1String("change_color"));
            co_await styling;
        } else if (id == QLatin1String("delete")) {
            auto deleting = FolderDeleteAction::confirmAndDeleteFolder(context.scope, context.dialogs.data(), folderId);
            co_await deleting;
        }
    } catch (const std::exception &e) {
        // A failed deletion gets its own message with the error put into words for the user. The
        // texts are tested before they are called, and without them the general toast is used.
        if (id == QLatin1String("delete") && context.texts)
            context.toast(fillMessage(context.texts().folderDeleteFailed(), {{QStringLiteral("error"), userErrorMessage(context.texts(), e)}}));
        else
            toastFailure(context, e);
    }
}

// An unprotected folder is offered protection; a protected one is managed, which needs its
// password. The password remembered from an unlock in this session is used first, and the dialog
// appears only when there is none.
QCoro::Task<void> FolderProtectionAction::handle(MenuContext context, QString folderId)
{
    const std::optional<FolderWithCount> folder = currentFolder(context, folderId);
    if (!folder || !context.scope)
        co_return;
    if (!folder->isLocked) {
        auto protecting = FolderProtectionActions::protect(context.dialogs.data(), context.scope, context.view, asFolder(*folder));
        co_await protecting;
        co_return;
    }
    std::optional<QString> password = FoldersScope::of(*context.scope).folderUnlockStateProvider()->passwordFor(folderId);
    if (!password) {
        // Only asks for the password. Unlike unlockWithDialog, this path makes no unlockSession
        // call; the password goes straight to `manage`.
        auto asking = UnlockFolderDialog::show(context.dialogs.data(), context.scope, context.view, folder->name, QString());
        password = co_await asking;
    }
    // Stops on a cancelled dialog and also when the view has gone, since the next dialog would
    // have no owner.
    if (!password || !context.mounted())
        co_return;
    auto managing = FolderProtectionActions::manage(context.dialogs.data(), context.scope, context.view, asFolder(*folder), *password);
    co_await managing;
}

QCoro::Task<void> FolderUnlockAction::handle(MenuContext context, QString folderId)
{
    const std::optional<FolderWithCount> folder = currentFolder(context, folderId);
    if (!folder || !folder->isLocked)
        co_return;
    auto unlocking = unlockWithDialog(context, *folder);
    // co_await binds tighter than &&, so the scope is tested after the dialog has ended and not
    // before. The tree is reloaded only when the unlock succeeded.
    if (co_await unlocking && context.scope)
        FoldersScope::of(*context.scope).foldersWithCountsProvider()->invalidate();
}

// Listing an id does not carry it out: it also needs a branch in handleFolderAction or an entry in
// FolderBasicActions::supports, so a new row has to be added in both places.
const QSet<QString> &MenuActions::folderActions()
{
    static const QSet<QString> ids{QStringLiteral("export_submenu"), QStringLiteral("export_disk"), QStringLiteral("export_pack"), QStringLiteral("open_folder"), QStringLiteral("move_folder_referenced_to_managed"),
                                   QStringLiteral("set_auto_tag"), QStringLiteral("toggle_pin"), QStringLiteral("manage_protection"),
                                   QStringLiteral("change_icon"), QStringLiteral("change_color"), QStringLiteral("delete")};
    return ids;
}

// The ids with their own handler are compared first and the basic actions are asked last; an id
// that matches nothing ends without effect or message.
QCoro::Task<void> MenuActions::handleFolderAction(MenuContext context, QString id, QString folderId)
{
    if (id == QLatin1String("unlock"))
        co_await FolderUnlockAction::handle(context, folderId);
    else if (id == QLatin1String("manage_protection"))
        co_await FolderProtectionAction::handle(context, folderId);
    else if (id == QLatin1String("export_pack")) {
        auto exporting = ExportService::exportFolderAsQuontaPack(exportContext(context), folderId);
        co_await exporting;
    } else if (id == QLatin1String("export_disk")) {
        auto copying = ExportService::exportFolderToDisk(exportContext(context), folderId);
        co_await copying;
    }
    else if (FolderBasicActions::supports(id))
        co_await FolderBasicActions::handle(context, id, folderId);
}
