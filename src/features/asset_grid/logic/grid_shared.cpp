/*
 * Supplies one GridSharedScope per AppScope and the coroutine that switches the grid's filter to a
 * folder. The shared object is found or created as a direct child of the AppScope, so Qt deletes
 * it together with its parent. Navigation looks the folder up in the loaded tree, asks for a
 * password if it is locked, and sets the filter last. The AppScope can be destroyed while a dialog
 * is awaited, so after the first await it is reached only through the guard.
 */
#include "features/asset_grid/logic/grid_shared.h"

#include "core/folders/folder_unlock_state.h"
#include "core/folders/folder_with_count.h"
#include "core/folders/folders_scope.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/navigation_scope.h"
#include "core/providers/app_scope.h"
#include "core/smart_folders/smart_folder_state.h"
#include "core/smart_folders/smart_folders_scope.h"
#include "widgets/unlock_folder_dialog.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcFolderNavigation, "quonta.grid.folders")

GridSharedScope &GridSharedScope::of(AppScope &scope)
{
    if (auto *existing = scope.findChild<GridSharedScope *>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    // The constructor parents the new object to the scope, which lets the next call find it and
    // means no caller owns it.
    return *new GridSharedScope(scope);
}

GridSharedScope::GridSharedScope(AppScope &scope)
    : QObject(&scope), m_includeSubfolders(new IncludeSubfolders(this))
{
    setObjectName(QStringLiteral("gridShared"));
    m_includeSubfolders->setObjectName(QStringLiteral("includeSubfoldersProvider"));
}

namespace FolderNavigationHelper {

QCoro::Task<bool> navigateToFolder(AppScope &scope, QString folderId, bool skipDialog, DialogHost *dialogs, QPointer<QObject> view)
{
    QPointer<AppScope> guard(&scope);
    const auto &tree = FoldersScope::of(scope).foldersWithCountsProvider()->state();
    const QList<FolderWithCount> nodes = tree.hasValue() ? tree.value() : QList<FolderWithCount>();
    const FolderWithCount *folder = FolderWithCount::findInTree(nodes, folderId);
    if (!folder)
        co_return false;
    const bool unlocked = FoldersScope::of(scope).folderUnlockStateProvider()->isUnlocked(folderId);
    if (folder->isLocked && !skipDialog && !unlocked) {
        const QString name = folder->name;
        const QString level = folder->securityLevel.value_or(QString());
        auto asking = UnlockFolderDialog::show(dialogs, guard, view, name, level);
        const std::optional<QString> password = co_await asking;
        // No password, or a scope destroyed during the await, ends here before any filter is
        // touched.
        if (!password || !guard) {
            qCInfo(lcFolderNavigation).noquote() << "Folder" << folderId << "stays locked: no password was given";
            co_return false;
        }
        auto unlocking = UnlockFolderDialog::unlockSession(guard, view, folderId, *password);
        if (!co_await unlocking || !guard)
            co_return false;
    }
    SmartFoldersScope::of(*guard).activeSmartFolderProvider()->setState(std::nullopt);
    NavigationScope::of(*guard).filterProvider()->filterByFolder(folderId);
    co_return true;
}

} // namespace FolderNavigationHelper
