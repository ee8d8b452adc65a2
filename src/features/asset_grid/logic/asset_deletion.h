// What Delete does to the grid's selected assets outside the Trash. In a folder view the window
// asks whether to take them out of that folder only, move them to the Trash or delete them for
// good (Cancel keeps everything); elsewhere they go to the Trash. Either way they leave the grid
// and the sidebar counts follow.
#pragma once

#include "engine_types.h"

#include <QCoroTask>
#include <QStringList>
#include <optional>

class AppScope;
class DialogHost;

enum class RemovalStrategy { removeFromFolder, moveToTrash, deletePermanently };

// The folder view's question in the window's dialogs ("RemoveAssetsDialog"). Nothing for Cancel,
// a dismissed dialog, an answer it does not know, or a window without dialogs.
QCoro::Task<std::optional<RemovalStrategy>> askRemovalStrategy(DialogHost *dialogs, int count, QString folderName,
                                                               bool hasEncryptedAssets);

// The delete command of a selection. `loaded` are the grid's assets, for the encrypted flag the
// question shows; an id not among them counts as not encrypted. An empty list does nothing.
// Engine failures reach the caller.
QCoro::Task<void> deleteAssetsWithContext(AppScope &scope, DialogHost *dialogs, QStringList ids, QList<Asset> loaded);

// The Trash's own Delete, after its question: gone for good.
QCoro::Task<void> permanentlyDeleteFromGrid(AppScope &scope, QStringList ids);
