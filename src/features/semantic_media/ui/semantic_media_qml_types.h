// The region editor's types as QML sees them: made in C++, read by the views.
#pragma once

#include "features/semantic_media/spatial/region_editor_controller.h"

#include <QtQml/qqmlregistration.h>

struct RegionEditorControllerForeign {
    Q_GADGET
    QML_FOREIGN(RegionEditorController)
    QML_NAMED_ELEMENT(RegionEditorController)
    QML_UNCREATABLE("Made per image by the library's region editors")
};

struct RegionEditorModeForeign {
    Q_GADGET
    QML_FOREIGN(RegionEditorMode)
    QML_NAMED_ELEMENT(RegionEditorMode)
    QML_UNCREATABLE("An enumeration")
};
