#include "asset_deletion.h"

#include "api/assets/write.h"
#include "core/folders/folders_scope.h"
#include "core/grid/grid_scope.h"
#include "core/grid/grid_state.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/navigation_scope.h"
#include "core/providers/app_scope.h"
#include "core/selection/selection_providers.h"
#include "core/selection/selection_scope.h"
#include "core/services/asset_actions.h"
#include "core/utils/app_exception.h"
#include "localization/app_localizations.h"
#include "widgets/qml_dialog.h"
#include "widgets/quonta_snack_bar.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcAssetDeletion, "quonta.grid.delete")

QCoro::Task<void> moveAssetsToTrash(AppScope &scope, QStringList ids)
{
    auto moving = AssetActions::moveToTrash(scope, TrashContext{}, std::move(ids));
    co_await moving;
}

QCoro::Task<void> restoreFromTrash(AppScope &scope, QStringList ids)
{
    auto restoring = AssetActions::restoreFromTrash(scope, std::nullopt, std::move(ids));
    co_await restoring;
}

QCoro::Task<void> permanentlyDeleteFromGrid(AppScope &scope, QStringList ids)
{
    auto erasing = AssetActions::permanentlyDelete(scope, ids);
    co_await erasing;
}

QCoro::Task<DeleteOutcome> deleteAssetsWithContext(AppScope &scope, DialogHost *dialogs, QStringList ids, QList<Asset> loaded)
{
    auto removing = AssetActions::deleteAssetsWithContext(scope, windowTrashContext(dialogs, &scope, dialogs), ids, loaded);
    co_return co_await removing;
}

QCoro::Task<void> deleteAssetsWithUndo(AppScope &scope, DialogHost *dialogs, QuontaSnackBar *toasts,
                                       std::function<const AppLocalizations &()> texts, QStringList ids, QList<Asset> loaded)
{
    QPointer<AppScope> guard(&scope);
    QPointer<QuontaSnackBar> snackBar(toasts);
    auto remove = deleteAssetsWithContext(scope, dialogs, ids, std::move(loaded));
    const DeleteOutcome done = co_await remove;
    // Only the Trash can give the assets back; the other ways out say nothing here.
    if (done.trashed.isEmpty() || !guard || !snackBar || !texts)
        co_return;
    ids = done.trashed;
    SnackBarOptions options;
    options.undoLabel = texts().assetsMovedToTrashUndo();
    options.onUndo = [guard, snackBar, texts, ids] {
        if (!guard)
            return;
        [](QPointer<AppScope> scope, QPointer<QuontaSnackBar> snackBar, std::function<const AppLocalizations &()> texts,
           QStringList ids) -> QCoro::Task<void> {
            try {
                auto restoring = AssetActions::restoreFromTrash(*scope, std::nullopt, ids);
                co_await restoring;
            } catch (const std::exception &e) {
                qCWarning(lcAssetDeletion).noquote() << "Undo of a move to the Trash failed:" << errorText(e);
                if (snackBar)
                    snackBar->showMessage(texts().assetsRestoreFailed());
            }
        }(guard, snackBar, texts, ids);
    };
    snackBar->showMessage(texts().assetsMovedToTrash(int(ids.size())), std::move(options));
}
