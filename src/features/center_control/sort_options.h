// What the sort popup offers: the standard fields (the deletion date only in the trash) and the
// custom properties of the tag group whose page is open, read from its custom-fields schema.
#pragma once

#include "core/center_panel/center_control_state.h"
#include "core/models/navigation_state.h"
#include "engine_types_filters.h"
#include "engine_types_tags.h"

#include <QList>
#include <optional>

struct SortPopupOptions {
    QList<StandardSortField> standard;
    QList<SortFieldCustom> custom;
    bool operator==(const SortPopupOptions &) const = default;
};

// One custom field per object of the schema's JSON list, in list order. An absent or empty
// schema has none; one that is not a JSON list of objects has none and is logged. An object
// whose "id" or "name" is not a text is left out (it cannot be sorted by or labelled).
QList<SortFieldCustom> customSortFields(const std::optional<QString> &schema);

// `groups` is absent while the tag groups have not loaded: then no custom section.
SortPopupOptions sortPopupOptions(const AssetFilter &filter, const NavigationState &current,
                                  const std::optional<QList<TagGroup>> &groups);
