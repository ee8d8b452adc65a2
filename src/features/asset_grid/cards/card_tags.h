// What a card shows of an asset's tags: their count, the first three names, and the chips of
// custom properties that tag groups mark "show_on_card".
#pragma once

#include "engine_types_assets.h"

#include <QHash>
#include <QStringList>

namespace card_tags {

// The tag count when the engine gave one, else the flat name list's length, else every tag
// of every group.
int tagCount(const Asset &asset);
// The first three names of the flat list when there is one, else of the grouped tags in order.
QStringList topTags(const Asset &asset);
// Tag groups by name; a later group of the same name replaces an earlier one.
QHash<QString, TagGroup> groupsByName(const QList<TagGroup> &groups);
// Up to three chip texts "label: value", in the asset's group order then tag order; schemas or
// values that are not the JSON they should be only drop their own chips.
QStringList customPropertyChips(const Asset &asset, const QHash<QString, TagGroup> &groups);

} // namespace card_tags
