// What a pick of the title bar's import menu starts: an id beginning with "import_" imports from
// that application (the rest of the id), any other id is an import menu entry. The title bar's
// imports have no destination folder.
#pragma once

#include "features/asset_import/import_button_actions.h"

namespace TitleBarImportMenuButtonActions {

QCoro::Task<void> handlePick(ImportButtonActions::Dependencies deps, QString id);

} // namespace TitleBarImportMenuButtonActions
