/*
 * Carries out the menu ids that concern the whole library, the grid or the Trash instead of one
 * asset. `handle` compares the id with each known one and does nothing for an unknown id. Paste
 * and import go to the context's callbacks when they are set, while the trash and history branches
 * wait for a request. An exception from any branch ends in one toast, and both trash branches
 * finish through `afterTrashChange`.
 */
#include "global_menu_actions.h"

#include "api/assets/write.h"
#include "core/folders/folders_scope.h"
#include "core/grid/grid_scope.h"
#include "core/grid/grid_selection.h"
#include "core/grid/grid_state.h"
#include "core/providers/app_scope.h"
#include "features/asset_grid/asset_grid_frame_state.h"
#include "localization/app_localizations.h"
#include "asset_menu_actions.h"
#include "widgets/qml_dialog.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcMenus)

namespace {

void afterTrashChange(const MenuContext &context)
{
    // Callers arrive here after waiting for a request, so the scope is tested again instead of
    // relying on the test at the start of `handle`.
    if (!context.scope)
        return;
    // The trash's change set takes its assets out of the views; the counts are read again.
    AssetGridNotifier *grid = GridScope::of(*context.scope).assetGridProvider();
    grid->refreshSidebarCounts();
    FoldersScope::of(*context.scope).foldersWithCountsProvider()->invalidate();
}

} // namespace

QCoro::Task<void> GlobalMenuActions::handle(MenuContext context, QString id)
{
    if (!context.scope || !context.texts)
        co_return;
    try {
        if (id == QLatin1String("paste_to_library")) {
            if (context.paste)
                context.paste();
        } else if (id == QLatin1String("import_files") || id == QLatin1String("import_folder")) {
            if (context.import)
                context.import(id == QLatin1String("import_files") ? QStringLiteral("files") : QStringLiteral("folder"));
        } else if (id == QLatin1String("paste_tags")) {
            // The selection's assets, through the asset paste (its Undo takes off only what it added).
            const QStringList ids = GridScope::of(*context.scope).gridSelectionProvider()->selectedIds();
            // Only the id is filled in, from the first selected asset. `value(0)` gives an empty
            // string for an empty selection, so reading it before the emptiness test below does no
            // harm.
            Asset first;
            first.id = ids.value(0);
            if (ids.isEmpty()) {
                context.toast(context.texts().menuNoAssetsSelected());
                co_return;
            }
            auto paste = AssetClipboardActions::handle(context, QStringLiteral("paste_tags"), first);
            co_await paste;
        } else if (id == QLatin1String("refresh_grid")) {
            GridScope::of(*context.scope).assetGridProvider()->refreshAssets();
        } else if (id == QLatin1String("clear_history")) {
            qCInfo(lcMenus) << "Clearing recently viewed history via MenuActions";
            auto clearing = clearRecentlyViewedHistory(context.scope);
            // A failure comes back as text here, not as an exception, so the catch below would not
            // report it.
            const std::optional<QString> failure = co_await clearing;
            if (failure && context.texts)
                context.toast(fillMessage(context.texts().menuClearHistoryFailed(), {{QStringLiteral("error"), *failure}}));
        } else if (id == QLatin1String("restore_all")) {
            auto restore = api::restoreAllFromTrash();
            co_await restore;
            afterTrashChange(context);
            context.toast(context.texts().menuAllRestored());
        } else if (id == QLatin1String("wipe_trash")) {
            const AppLocalizations &texts = context.texts();
            auto ask = confirmDestructive(context, texts.menuWipeTrashTitle(), texts.menuWipeTrashMessage(), texts.menuWipeTrashConfirm());
            // Nothing is deleted unless the user confirms, and the window may have closed while
            // the question was open.
            if (!co_await ask || !context.mounted())
                co_return;
            auto wipe = api::wipeTrash();
            co_await wipe;
            afterTrashChange(context);
            context.toast(context.texts().menuTrashWiped());
        }
    } catch (const std::exception &e) {
        // An exception skips the rest of its branch, so a failed restore or wipe shows no success
        // toast and refreshes no counts.
        toastFailure(context, e);
    }
}
