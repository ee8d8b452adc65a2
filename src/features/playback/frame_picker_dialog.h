// Opens the frame picker over a window for one video asset and completes when it is gone.
#pragma once

#include "frame_picker_controller.h"

#include <QCoroTask>

class DialogHost;

class FramePickerDialog {
public:
    struct Dependencies {
        DialogHost *dialogs = nullptr;
        FramePickerController::Dependencies controller;
    };
    // A controller of the dialog's own opens the video at once; it goes when the dialog closes
    // (a save still running finishes and refreshes the asset, without a toast).
    static QCoro::Task<void> show(Asset asset, Dependencies dependencies);
};
