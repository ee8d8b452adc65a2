// The window's tag picker as other features open it: the tag popup lives with the details
// panel, which links the features that need a picker (the tag editor, the tag menu), so it
// registers its opener here and they ask through this without linking it.
#pragma once

#include "core/utils/registered_opener.h"
#include "engine_types_tags.h"

#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <functional>

struct TagPickRequest {
    // Window coordinates of the popup's anchor and the window's size.
    QPointF anchor;
    QSizeF window;
    // true: the popup opens to the left of the anchor.
    bool alignRight = false;
    std::function<bool(const Tag &)> isTagSelected;
    std::function<bool(const Tag &)> isTagDisabled;
    std::function<void(const Tag &)> onTagSelected;
    // The view asking: the popup's texts and toasts.
    QObject *view = nullptr;
};

using TagPicker = RegisteredOpener<TagPickRequest>;

// Closes the window's tag picker if one is open (a view whose write failed while its picker
// stayed open).
struct TagPickClose {};
using TagPickerCloser = RegisteredOpener<TagPickClose>;
