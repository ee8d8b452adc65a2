/*
 * Forwards the pick to the shared import actions and hands their task to the caller.
 */
#include "title_bar_import.h"

namespace TitleBarImportMenuButtonActions {

QCoro::Task<void> handlePick(ImportButtonActions::Dependencies deps, QString id)
{
    return ImportButtonActions::handleMenuPick(std::move(deps), std::move(id), std::nullopt);
}

} // namespace TitleBarImportMenuButtonActions
