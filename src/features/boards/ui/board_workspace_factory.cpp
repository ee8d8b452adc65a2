#include "ui/board_workspace_factory.h"

#include "asset_picker_dialog.h"
#include "core/grid/grid_scope.h"
#include "core/grid/grid_state.h"
#include "core/providers/app_scope.h"
#include "localization/localization.h"
#include "widgets/qml_dialog.h"

BoardWorkspaceModel *makeBoardWorkspace(AppScope *scope, QPointer<DialogHost> dialogs, std::shared_ptr<BoardRepository> repository,
                                        Board board, QObject *parent)
{
    const AppLocalizations &texts = Localization::textsFor(parent);
    BoardWorkspaceModel::Dependencies deps;
    deps.scope = scope;
    deps.repository = std::move(repository);
    QPointer<AppScope> guardedScope = scope;
    AssetPickerDialog::ManyOptions options;
    options.title = texts.boardAddAssets();
    options.confirmLabel = texts.boardPickerConfirm();
    options.emptyMessage = texts.boardPickerEmpty();
    // What the main grid holds for its view now (in a paged view, what it has loaded).
    options.assets = [guardedScope]() -> QList<Asset> {
        if (!guardedScope)
            return {};
        return GridScope::of(*guardedScope).assetGridProvider()->state().assets.value_or(QList<Asset>());
    };
    // Not a coroutine itself: what the picker needs is copied into the call, so it outlives
    // the workspace that asked.
    deps.pickAssets = [guardedScope, dialogs, options] {
        AssetPickerDialog::Dependencies picker;
        picker.scope = guardedScope;
        picker.dialogs = dialogs;
        return AssetPickerDialog::showMany(std::move(picker), options);
    };
    auto *workspace = new BoardWorkspaceModel(std::move(deps), std::move(board), parent);
    workspace->setUntitledTitle(texts.boardUntitled());
    return workspace;
}
