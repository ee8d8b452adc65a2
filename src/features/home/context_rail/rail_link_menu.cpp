/*
 * Offers the link rows built for one asset as a menu and maps the picked row's action string back
 * to an intent; no rows or no pick gives nullopt.
 */
#include "rail_link_menu.h"

#include "features/context_menu/logic/menu_definitions.h"
#include "widgets/context_menu_manager.h"

QCoro::Task<std::optional<RelationshipLinkIntent>> showRelationshipLinkMenu(DialogHost &dialogs, QPointF position,
                                                                            const AppLocalizations &texts, Asset anchor)
{
    // Built before the await, so neither `texts` nor `anchor` is read after it.
    const QList<ContextMenuItem> rows = MenuDefinitions::relationshipLinkMenu(texts, anchor);
    if (rows.isEmpty())
        co_return std::nullopt;
    auto showing = ContextMenuManager::showMenu(dialogs, position, rows);
    const std::optional<QString> picked = co_await showing;
    co_return picked ? RelationshipLinkIntent::fromAction(*picked) : std::nullopt;
}
