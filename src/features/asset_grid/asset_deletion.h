// What Delete does to the grid's selected assets outside the Trash. In a folder view the window
// asks whether to take them out of that folder only, move them to the Trash or delete them for
// good (Cancel keeps everything); elsewhere they go to the Trash. Either way they leave the grid
// and the sidebar counts follow.
#pragma once

#include "core/services/asset_actions.h"
#include "engine_types_assets.h"
#include "widgets/trash_dialogs.h"

#include <QCoroTask>
#include <QStringList>
#include <functional>
#include <optional>

class AppLocalizations;
class AppScope;
class DialogHost;
class QuontaSnackBar;

// The delete command of a selection. `loaded` are the grid's assets, for the encrypted flag the
// question shows; an id not among them counts as not encrypted. An empty list does nothing.
// Answers what was done, nothing when the user kept everything. Engine failures reach the caller.
QCoro::Task<DeleteOutcome> deleteAssetsWithContext(AppScope &scope, DialogHost *dialogs, QStringList ids, QList<Asset> loaded);

// The delete command with its way back: assets moved to the Trash are told in a toast
// ("Item removed") whose Undo restores them. Engine failures of the delete reach the caller; a
// failed Undo is logged and toasted.
QCoro::Task<void> deleteAssetsWithUndo(AppScope &scope, DialogHost *dialogs, QuontaSnackBar *toasts,
                                       std::function<const AppLocalizations &()> texts, QStringList ids, QList<Asset> loaded);

// Moves assets to the Trash without a question (the Undo of a restore); the grid and counts follow.
QCoro::Task<void> moveAssetsToTrash(AppScope &scope, QStringList ids);

// Brings assets back from the Trash; the grid reloads and the counts follow.
QCoro::Task<void> restoreFromTrash(AppScope &scope, QStringList ids);

// The Trash's own Delete, after its question: gone for good.
QCoro::Task<void> permanentlyDeleteFromGrid(AppScope &scope, QStringList ids);
