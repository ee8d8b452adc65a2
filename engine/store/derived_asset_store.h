// Derived assets: a region of an image or a clip of a video or audio file kept as an asset of
// its own. The rows say which selection of which source asset the derived asset is cut from,
// and how its cached picture stands against that source.
//
// The selections (spatial: a region in normalised source coordinates; temporal: a time range)
// and the backings are stored here. The region editor makes region assets through
// `createNamedRegion`; the insert functions serve tests and other stores.
#pragma once

#include "engine_types_semantic_media.h"
#include "store/library.h"

#include <filesystem>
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

// Why `geometry` may not be saved as a region of an image of `width` × `height` pixels, or empty
// when it may: a rectangle inside the image (its far sides may pass 1 by `kRegionEdgeTolerance`)
// covering a pixel on each axis; a simple polygon of 3 to 4096 distinct vertices inside the image
// covering a square pixel; never a point.
inline constexpr double kRegionEdgeTolerance = 1e-9;
std::string regionGeometryProblem(const SpatialSelectionGeometry &geometry, double width, double height);

// Region assets: a named region of an image kept as an asset of its own (path
// "quonta://derived/<id>", content hash "derived:<id>", "image/png" at the region's pixel size,
// titled by the name), backed by a spatial selection of the source.
//
// Makes one and answers its id. A `clientKey` seen before answers the asset it made (a retried
// save). The source must be a visible image of known size that is not itself derived; the
// geometry passes `regionGeometryProblem` ("Invalid region geometry: " and why) and is stored
// clamped to the image; the title is trimmed and may not be blank. With `existingSelectionId`
// the asset is cut from that selection of the source, else from a new one.
std::string createNamedRegion(Library &lib, const NewSpatialSelection &selection, const std::string &title,
                              const std::string &clientKey, const std::optional<std::string> &existingSelectionId);
// Moves the region's selection (every region asset cut from it follows), renames this region
// asset and answers the selection as stored, its revision raised.
SpatialSelection updateNamedRegion(Library &lib, const std::string &regionAssetId, const std::string &sourceAssetId,
                                   const SpatialSelectionGeometry &geometry, const std::string &title);
// Cuts each region asset's picture into "cache/regions/<id>_<signature, ':' as '_'>.png" beside
// "<id>.signature" (the signature's bytes), each written whole, and marks its backing
// `representationAvailable` with the picture's own palette; the asset's older pictures go. A
// region of an encrypted source (no picture of it is kept in clear) or of a source that cannot
// be decoded stays `virtualOnly`, its views cutting it from the source's picture. Called once
// the write that made or moved the regions has committed; never fails.
void renderRegionRepresentations(Library &lib, const std::vector<std::string> &regionAssetIds);
// The same for every region asset of a source whose file was sealed or opened: sealed, their
// pictures go.
void refreshRegionRepresentationsOf(Library &lib, const std::string &sourceAssetId);
// Removes a region asset's pictures and its signature file (the asset was deleted for good).
void removeRegionRepresentations(const Library &lib, const std::string &regionAssetId);
// The folder of the region pictures.
std::filesystem::path regionRepresentationFolder(const Library &lib);

// A new asset cut from a selection of the source on every call: a clip of a video or audio
// (the source's MIME type and size, the range's duration) or a region of an image.
std::string promoteSelectionToAsset(Library &lib, const std::string &sourceAssetId, const DerivedSelectionReference &selection,
                                    const std::optional<std::string> &title);

} // namespace qe
