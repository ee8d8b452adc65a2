/*
 * Opens a folder's menu, waits for the pick and sends it to the code that carries it out.
 * `showFolderMenu` wraps the QML callback and starts `folderMenu` without waiting for it.
 * `viewActions()` is used twice: it widens the set of rows offered, and it routes a picked id back
 * to the view instead of to `MenuActions`. An id added there must therefore be handled by the
 * view's callback.
 */
#include "folder_menus.h"

#include "api/folders.h"
#include "core/providers/app_scope.h"
#include "core/utils/app_exception.h"
#include "core/utils/qml_facade.h"
#include "folder_menu_actions.h"
#include "localization/localization.h"
#include "menu_definitions.h"
#include "widgets/context_menu_manager.h"

#include <QLoggingCategory>
#include <QQmlEngine>

Q_DECLARE_LOGGING_CATEGORY(lcMenus)

const QSet<QString> &FolderMenus::viewActions()
{
    static const QSet<QString> ids{QStringLiteral("new_folder"),      QStringLiteral("new_subfolder"),   QStringLiteral("rename"),
                                   QStringLiteral("move_folder"),     QStringLiteral("expand_collapse"), QStringLiteral("sort_submenu"),
                                   QStringLiteral("sort_alpha_asc"),  QStringLiteral("sort_alpha_desc"), QStringLiteral("sort_count_desc"),
                                   QStringLiteral("sort_date_desc")};
    return ids;
}

void FolderMenus::showFolderMenu(const QString &folderId, QPointF position, bool expanded, const QJSValue &viewAction)
{
    // Stays empty when QML passes something that cannot be called; `folderMenu` takes an empty
    // action to mean that the view's rows are not offered.
    ViewAction action;
    if (viewAction.isCallable()) {
        action = [viewAction](const QString &id, const QString &folder) {
            QJSValue call = viewAction;
            call.call({QJSValue(id), QJSValue(folder)});
        };
    }
    folderMenu(folderId, position, expanded, std::move(action));
}

QCoro::Task<std::optional<QString>> FolderMenus::folderMenu(QString folderId, QPointF position, bool expanded, ViewAction viewAction)
{
    // The object can be destroyed while the coroutine waits for the count or the pick, so this
    // pointer is tested after both waits.
    QPointer<FolderMenus> self(this);
    if (!m_scope || !m_dialogs || folderId.isEmpty())
        co_return std::nullopt;
    MenuContext context = this->context();
    // The linked count labels "Move to Managed"; a failed read leaves the row disabled.
    qint64 linked = 0;
    try {
        auto counting = api::getRecursiveAssetCounts(folderId);
        linked = (co_await counting).referencedCount;
    } catch (const std::exception &e) {
        qCInfo(lcMenus).noquote() << "The folder's linked assets could not be counted:" << errorText(e);
    }
    // `self` comes first in the test: `m_dialogs` is a member and must not be read once the object
    // is gone.
    if (!self || !context.mounted() || !m_dialogs)
        co_return std::nullopt;
    // Looked up after the wait, so the pin row follows the forest as it is now; a folder no longer
    // found counts as unpinned.
    const std::optional<FolderWithCount> folder = currentFolder(context, folderId);
    QSet<QString> available = MenuActions::folderActions();
    if (viewAction)
        available.unite(viewActions());
    const QList<ContextMenuItem> items = keepAvailable(
        MenuDefinitions::folderMenu(context.texts(), expanded, folder && folder->isPinned, linked), available);
    auto show = ContextMenuManager::showMenu(*m_dialogs, position, items);
    const std::optional<QString> picked = co_await show;
    if (!picked || !self || !context.mounted())
        co_return picked;
    if (viewActions().contains(*picked)) {
        if (viewAction)
            viewAction(*picked, folderId);
    } else {
        auto route = MenuActions::handleFolderAction(context, *picked, folderId);
        co_await route;
    }
    co_return picked;
}
