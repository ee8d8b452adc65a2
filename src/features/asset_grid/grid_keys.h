// The grid's keys in a window: the typed objects each key acts on, and the key actions made over
// them. A grid view hands its collaborators over and gets the actions installed on its item.
#pragma once

#include "features/asset_grid/layout/grid_key_actions.h"

#include <QPointer>

class AppScope;
class AssetGridDataNotifier;
class AssetGridModel;
class CurrentFilterNotifier;
class DialogHost;
class FilterHistory;
class GridSelectionNotifier;
class QQuickItem;
class QuontaSnackBar;
class SelectedAsset;

struct GridKeyCollaborators {
    // The window's scope: the deletions go through it.
    QPointer<AppScope> scope;
    QPointer<GridSelectionNotifier> selection;
    // The details panel's asset.
    QPointer<SelectedAsset> details;
    QPointer<CurrentFilterNotifier> filter;
    QPointer<FilterHistory> history;
    // The loaded rows in display order, and the result they come from (every id of a paged one).
    QPointer<AssetGridModel> rows;
    QPointer<AssetGridDataNotifier> result;
    // The Trash's question and the folder view's removal question; none: nothing is asked.
    QPointer<DialogHost> dialogs;
    QPointer<QuontaSnackBar> toasts;
    // The library's paste (the clipboard import); none: the grid leaves Ctrl+V alone.
    std::function<void()> pasteImport;

    // The collaborators of `scope`'s window for `rows`.
    static GridKeyCollaborators of(AppScope *scope, AssetGridModel *rows, DialogHost *dialogs, QuontaSnackBar *toasts);
};

// The key actions over `with`, installed on `grid` (whose window tells whether a text field has
// the focus, and whose language the questions and toasts speak). Owned by `grid`.
GridKeyActions *installGridKeys(const GridKeyCollaborators &with, QQuickItem *grid);
