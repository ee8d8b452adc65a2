// A workspace for one board in a window: its asset picker is the kit's, ticking any number of
// the main grid's current assets, in the window's dialogs and language.
#pragma once

#include "ui/board_workspace_model.h"

class DialogHost;

BoardWorkspaceModel *makeBoardWorkspace(AppScope *scope, QPointer<DialogHost> dialogs, std::shared_ptr<BoardRepository> repository,
                                        Board board, QObject *parent);
