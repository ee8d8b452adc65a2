// The dialog that merges another library into the open one or imports chosen assets from it.
#pragma once

#include "library_merge_controller.h"

#include <QCoroTask>
#include <QString>

class LibraryMergeDialog {
public:
    // Shows the dialog over the window of `dependencies.dialogs` (a tap outside closes it) with
    // a controller of its own, which goes when the dialog closes; completes then.
    static QCoro::Task<void> show(LibraryMergeController::Dependencies dependencies);
};
