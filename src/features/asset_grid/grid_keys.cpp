/*
 * Connects the grid's keyboard actions to the application. One function gathers the providers from
 * the scope, the other wraps them in small closures, hands these to GridKeyActions and installs
 * the result on the grid item. The closures read state when they are called, so a key press sees
 * the current selection, filter and rows. Missing collaborators lead to neutral answers or no
 * action.
 */
#include "grid_keys.h"

#include "core/grid/grid_scope.h"
#include "core/grid/grid_selection.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/filter_history.h"
#include "core/navigation/navigation_scope.h"
#include "core/providers/app_scope.h"
#include "core/selection/selection_providers.h"
#include "core/selection/selection_scope.h"
#include "asset_deletion.h"
#include "asset_grid_model.h"
#include "features/asset_grid/data/asset_grid_notifier.h"
#include "localization/localization.h"
#include "widgets/qml_dialog.h"
#include "widgets/quonta_snack_bar.h"

#include <QQuickItem>
#include <QQuickWindow>

GridKeyCollaborators GridKeyCollaborators::of(AppScope *scope, AssetGridModel *rows, DialogHost *dialogs, QuontaSnackBar *toasts)
{
    // pasteImport is not filled in here, so a caller that wants it must set it before
    // installGridKeys copies it. Without a scope the providers stay unset.
    GridKeyCollaborators with;
    with.scope = scope;
    with.rows = rows;
    with.dialogs = dialogs;
    with.toasts = toasts;
    if (scope) {
        with.selection = GridScope::of(*scope).gridSelectionProvider();
        // A provider of another class gives null here, and select-all then falls back to the ids
        // in the rows model.
        with.result = qobject_cast<AssetGridDataNotifier *>(GridScope::of(*scope).assetGridProvider());
        with.details = SelectionScope::of(*scope).selectedAssetProvider();
        with.filter = NavigationScope::of(*scope).filterProvider();
        with.history = NavigationScope::of(*scope).filterHistoryProvider();
    }
    return with;
}

GridKeyActions *installGridKeys(const GridKeyCollaborators &with, QQuickItem *grid)
{
    // The closures may be called after the grid item is gone; the guarded pointer turns null
    // instead of dangling.
    QPointer<QQuickItem> where(grid);
    // Looked up at each call, so messages follow the texts in force at that moment.
    const auto texts = [where]() -> const AppLocalizations & { return Localization::textsFor(where); };
    GridKeyActions::Dependencies deps;
    deps.isEditingText = [where] {
        // No item, no window or no focus all count as not editing. The classes are matched by
        // name, and controls derived from them, such as TextField and TextArea, match as well.
        const QQuickItem *focus = where && where->window() ? where->window()->activeFocusItem() : nullptr;
        return focus && (focus->inherits("QQuickTextInput") || focus->inherits("QQuickTextEdit"));
    };
    deps.selection = [selection = with.selection] {
        GridKeyActions::Selection out;
        if (!selection)
            return out;
        const GridSelectionState &state = selection->state();
        out.assetIds = state.selectedIds();
        out.lastSelectedId = state.lastSelectedId();
        out.hasFolder = state.selectedFolderId().has_value();
        return out;
    };
    deps.isTrashView = [filter = with.filter] { return filter && filter->state().is<AssetFilter_Trash>(); };
    // No value means there is no model, which differs from a model with an empty list.
    deps.loadedAssets = [rows = with.rows]() -> std::optional<QList<Asset>> {
        if (!rows)
            return std::nullopt;
        return rows->assets();
    };
    // A paged grid has loaded just a part of its result, so the notifier is asked for the ids and
    // may fetch further pages before it answers. The rows know the loaded ones alone.
    deps.allAssetIdsForSelection = [result = with.result, rows = with.rows]() -> QCoro::Task<QStringList> {
        if (!result)
            co_return rows ? rows->orderedIds() : QStringList();
        auto ids = result->allAssetIdsForSelection();
        co_return co_await ids;
    };
    deps.selectAll = [selection = with.selection](const QStringList &ids) {
        if (selection)
            selection->selectAll(ids);
    };
    deps.deselectAll = [selection = with.selection] {
        if (selection)
            selection->deselectAll();
    };
    // This is the asset shown in the details, kept apart from the grid selection above; the two
    // can differ.
    deps.selectedAssetId = [details = with.details]() -> std::optional<QString> {
        if (!details)
            return std::nullopt;
        const auto &selected = details->state();
        return selected ? std::optional<QString>(selected->id) : std::nullopt;
    };
    deps.selectAsset = [details = with.details](const Asset &asset) {
        if (details)
            details->selectAsset(asset);
    };
    deps.clearSelectedAsset = [details = with.details] {
        if (details)
            details->clearSelection();
    };
    // Without a history the index is 0.
    deps.historyIndex = [history = with.history] { return history ? history->currentIndex() : 0; };
    deps.goBack = [history = with.history] {
        if (history)
            history->goBack();
    };
    // The dialog is awaited, so the deletion can wait for the answer without blocking the event
    // loop.
    deps.confirmPermanentDelete = [dialogs = with.dialogs, texts](int count) -> QCoro::Task<bool> {
        auto ask = confirmBatchPermanentDelete(dialogs.data(), texts(), count);
        co_return co_await ask;
    };
    deps.permanentlyDelete = [scope = with.scope](QStringList ids) -> QCoro::Task<void> {
        if (!scope)
            co_return;
        auto remove = permanentlyDeleteFromGrid(*scope, ids);
        co_await remove;
    };
    // A folder view asks whether to take the assets out of the folder, to the Trash or away
    // for good; elsewhere they go to the Trash.
    deps.deleteAssetsWithContext = [with, texts](QStringList ids) -> QCoro::Task<void> {
        if (!with.scope)
            co_return;
        // The loaded assets are read when the deletion starts, not when the keys are installed, so
        // they match the rows on screen; without a model the list is empty.
        auto remove = deleteAssetsWithUndo(*with.scope, with.dialogs.data(), with.toasts.data(), texts, ids,
                                           with.rows ? with.rows->assets() : QList<Asset>());
        co_await remove;
    };
    deps.showToast = [toasts = with.toasts](const QString &message) {
        if (toasts)
            toasts->showMessage(message);
    };
    deps.pasteImport = with.pasteImport;
    auto *actions = new GridKeyActions(std::move(deps), grid);
    // The dependencies were moved into the actions object, so they must be complete before this
    // point; changing deps afterwards has no effect on it.
    actions->installOn(grid);
    return actions;
}
