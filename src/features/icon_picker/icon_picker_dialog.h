// Choosing an icon and a colour (or, colour-only, a colour alone) for a folder, a smart folder,
// a tag group or the library.
#pragma once

#include "icon_picker_controller.h"

#include <QCoroTask>
#include <optional>

class IconPickerDialog {
public:
    // Shows the dialog over the window of `dependencies.dialogs` with a controller of its own,
    // which goes when the dialog closes. The result after "Apply"; nothing after "Cancel", the
    // close button or a dismissal. `dependencies.onChanged` hears every change while it is open.
    static QCoro::Task<std::optional<IconPickerResult>> show(IconPickerController::Dependencies dependencies,
                                                             IconPickerController::Options options);
};
