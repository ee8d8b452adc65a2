// Derived assets: a region of an image or a clip of a video or audio file kept as an asset of
// its own. The rows say which selection of which source asset the derived asset is cut from,
// and how its cached picture stands against that source.
//
// The selections (spatial: a region in normalised source coordinates; temporal: a time range)
// and the backings are stored here; nothing in the engine creates them yet, so tests and the
// later editors put them in through these functions.
#pragma once

#include "engine_types_semantic_media.h"
#include "store/library.h"

#include <optional>
#include <string>

namespace qe {

void insertSpatialSelection(Library &lib, const SpatialSelection &selection);
void insertTemporalSelection(Library &lib, const TemporalSelection &selection);
// `sourceContentHash`: the source asset's content hash when the representation was made; a later
// reconcile marks the backing stale once the source's content differs.
void insertDerivedAssetBacking(Library &lib, const DerivedAssetBacking &backing, const std::string &sourceContentHash);

// Absent for an unknown id (and for a selection on, or a backing of, an asset in a locked folder).
std::optional<SpatialSelection> findSpatialSelection(Library &lib, const std::string &selectionId);
std::optional<TemporalSelection> findTemporalSelection(Library &lib, const std::string &selectionId);
std::optional<DerivedAssetBacking> findDerivedAssetBacking(Library &lib, const std::string &derivedAssetId);

// Compares the backing with its source, stores the availability that follows and returns the
// backing as stored: `sourceMissing` when the source asset is gone (or hidden by a locked folder),
// `staleSourceChanged` when its content changed since the backing was made, else `available`.
// Fails ("Not a derived asset: <id>") when the id has no backing.
DerivedAssetBacking reconcileDerivedAssetBacking(Library &lib, const std::string &derivedAssetId);

} // namespace qe
