/*
 * Gives each window one lazily made holder for shared grid settings, and opens folders in the
 * grid. Opening runs as a coroutine: it looks the folder up in the loaded tree, may wait for an
 * unlock step, and changes the smart folder and the filter only after that has succeeded.
 */
#include "grid_shared.h"

#include "core/folders/folder_unlock_state.h"
#include "core/folders/folder_with_count.h"
#include "core/folders/folders_scope.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/navigation_scope.h"
#include "core/providers/app_scope.h"
#include "core/smart_folders/smart_folder_state.h"
#include "core/smart_folders/smart_folders_scope.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcFolderNavigation, "quonta.grid.folders")

GridSharedScope &GridSharedScope::of(AppScope &scope)
{
    // The constructor parents the new object to the scope, so the next call finds it here and it
    // is deleted with the scope.
    if (auto *existing = scope.findChild<GridSharedScope *>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new GridSharedScope(scope);
}

GridSharedScope::GridSharedScope(AppScope &scope)
    : QObject(&scope), m_includeSubfolders(new IncludeSubfolders(this))
{
    setObjectName(QStringLiteral("gridShared"));
    m_includeSubfolders->setObjectName(QStringLiteral("includeSubfoldersProvider"));
}

namespace FolderNavigationHelper {

QCoro::Task<bool> navigateToFolder(AppScope &scope, QString folderId, bool skipDialog, UnlockStep unlock)
{
    QPointer<AppScope> guard(&scope);
    const auto &tree = FoldersScope::of(scope).foldersWithCountsProvider()->state();
    // The local list keeps the nodes alive while `folder` points into it.
    const QList<FolderWithCount> nodes = tree.hasValue() ? tree.value() : QList<FolderWithCount>();
    const FolderWithCount *folder = FolderWithCount::findInTree(nodes, folderId);
    if (!folder)
        co_return false;
    const bool unlocked = FoldersScope::of(scope).folderUnlockStateProvider()->isUnlocked(folderId);
    if (folder->isLocked && !skipDialog && !unlocked) {
        // The tree may be replaced while the question is open: the step gets its own copy.
        const FolderWithCount asked = *folder;
        bool opened = false;
        if (unlock) {
            auto unlocking = unlock(asked);
            opened = co_await unlocking;
        }
        // An absent unlock step leaves `opened` false and ends here too. The guard must be tested
        // before the lines below use it, as the scope may have been destroyed during the wait.
        if (!opened || !guard) {
            qCInfo(lcFolderNavigation).noquote() << "Folder" << folderId << "stays locked";
            co_return false;
        }
    }
    SmartFoldersScope::of(*guard).activeSmartFolderProvider()->setState(std::nullopt);
    NavigationScope::of(*guard).filterProvider()->filterByFolder(folderId);
    co_return true;
}

} // namespace FolderNavigationHelper
