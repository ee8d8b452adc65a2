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
#include <vector>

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

// An asset's selections, the newest first; an asset's derived assets' backings in the order they
// were made, less those in the trash. Empty for an unknown asset or one in a locked folder.
std::vector<SpatialSelection> listSpatialSelections(Library &lib, const std::string &assetId);
std::vector<TemporalSelection> listTemporalSelections(Library &lib, const std::string &assetId);
std::vector<DerivedAssetBacking> listDerivedAssetBackings(Library &lib, const std::string &sourceAssetId);

// Deletes the selection and the scoped tags on it; false for an unknown id. Fails while a derived
// asset is cut from it, and for a selection of an asset in a locked folder.
bool deleteSpatialSelection(Library &lib, const std::string &selectionId);

// The stored form of a provenance (a JSON text), and whether an asset exists and no locked folder
// hides it: shared by the stores of every semantic record.
std::string semanticProvenanceText(const SemanticProvenance &provenance);
SemanticProvenance semanticProvenanceFrom(const std::string &text);
bool semanticAssetVisible(Library &lib, const std::string &assetId);
// The rows a statement with one text parameter answers, each read by `row`.
template<class T, class Row> std::vector<T> semanticRows(Library &lib, const std::string &sql, const std::string &key, Row row)
{
    auto q = lib.db().prepare(sql.c_str());
    q.bind(1, key);
    std::vector<T> out;
    while (q.step())
        out.push_back(row(q));
    return out;
}

// Compares the backing with its source, stores the availability that follows and returns the
// backing as stored: `sourceMissing` when the source asset is gone (or hidden by a locked folder),
// `staleSourceChanged` when its content changed since the backing was made, else `available`.
// Fails ("Not a derived asset: <id>") when the id has no backing.
DerivedAssetBacking reconcileDerivedAssetBacking(Library &lib, const std::string &derivedAssetId);

} // namespace qe
