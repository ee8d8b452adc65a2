/*
 * Opens the menu of one smart folder and passes the picked id on to the action router. The menu
 * can stay open while the window changes, so the folder is copied beforehand and the object and
 * its view are tested afterwards.
 */
#include "smart_folder_menus.h"

#include "core/providers/app_scope.h"
#include "localization/app_localizations.h"
#include "menu_definitions.h"
#include "smart_folder_menu_actions.h"
#include "smart_folders_store.h"
#include "widgets/context_menu_manager.h"

void SmartFolderMenus::showSmartFolderMenu(const QString &smartFolderId, QPointF position, bool pinned)
{
    smartFolderMenu(smartFolderId, position, pinned);
}

QCoro::Task<std::optional<QString>> SmartFolderMenus::smartFolderMenu(QString smartFolderId, QPointF position, bool pinned)
{
    QPointer<SmartFolderMenus> self(this);
    if (!m_scope || !m_dialogs || smartFolderId.isEmpty())
        co_return std::nullopt;
    // `this->` is needed, as the local variable hides the method of the same name.
    MenuContext context = this->context();
    std::optional<SmartFolder> folder;
    for (const SmartFolder &f : SmartFoldersStore::of(*m_scope).smartFoldersProvider()->currentList())
        if (f.id == smartFolderId)
            folder = f;
    // An id no longer in the current list shows no menu.
    if (!folder)
        co_return std::nullopt;
    const QList<ContextMenuItem> items =
        keepAvailable(MenuDefinitions::smartFolderMenu(context.texts(), pinned), SmartFolderActions::offered());
    auto show = ContextMenuManager::showMenu(*m_dialogs, position, items);
    const std::optional<QString> picked = co_await show;
    if (picked && self && context.mounted()) {
        auto route = MenuActions::handleSmartFolderAction(context, *picked, *folder);
        co_await route;
    }
    // The pick is returned even when the view has gone and no action ran.
    co_return picked;
}
