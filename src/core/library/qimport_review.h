// The review step of an app import, as the library flows hand it to the manifest review and
// as the review answers them.
#pragma once

#include "core/library/eagle_import_plan.h"

#include <QCoroTask>
#include <functional>

enum class QimportDialogResult { started, editSetup };

// What the dialog shows and the step it runs, when creating, after it closed with `started`
// and before the import begins.
struct QimportReview {
    EagleImportPlan plan;
    bool createNewLibrary = false;
    std::function<QCoro::Task<void>()> beforeImport;
};
