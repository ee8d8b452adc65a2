// The client-side criteria of the center filter chips: built from the chips with the library's
// tag names, and the per-asset test the grid narrows an engine reply with.
#pragma once

#include "core/models/center_filter.h"
#include "engine_types_assets.h"

#include <QList>
#include <QString>

class AppScope;

namespace GridCriteria {

// The chips flattened, tag ids read as the names of the library's tags (ids stay while the tag
// list has not loaded). Reads the tag list, does not watch it.
FilterCriteria build(const QList<ActiveCenterFilter> &chips, const AppScope &scope);
FilterCriteria buildWithTags(const QList<ActiveCenterFilter> &chips, const QList<Tag> &tags);

// Smart-folder and tag-group views narrow by shape chips only: every "shape" chip's value as one
// of the accepted shapes. Absent when there is no shape chip.
std::optional<FilterCriteria> shapeOnly(const QList<ActiveCenterFilter> &chips);

} // namespace GridCriteria

// The assets that pass, in their order; the list itself when the criteria narrow nothing.
QList<Asset> applyFilterCriteria(const QList<Asset> &assets, const FilterCriteria &criteria);
bool passesFilterCriteria(const Asset &asset, const FilterCriteria &criteria);

// Whether an asset of `rating` (0 for unrated) passes the rating criterion, for every mode the
// rating chip offers. The rating picker counts its rows with it, so a row shows what its chip keeps.
bool ratingHolds(const FilterCriteria &criteria, int rating);
// The lower-cased part of a file name after its last "." (the whole name without one): what the
// type chips compare.
QString extensionOf(const QString &fileName);

// "Horizontal", "Vertical", "Square" or an aspect ratio "a:b" (within 0.05); anything else, or
// an asset without both sides, does not match.
bool checkShapeString(const Asset &asset, const QString &shape);
