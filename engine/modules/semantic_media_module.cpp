// Derived assets and the selections they are cut from: region assets made and edited by the
// region editor, clips kept as assets of their own.
#include "core/app_state.h"
#include "handlers/semantic_media_derived_backings.h"
#include "handlers/semantic_media_selections.h"
#include "store/derived_asset_store.h"

namespace qe {

// Connects the calls for derived assets and selections to the store functions that do the work.
// The library is asked from the app state inside each handler, not at registration, so a call
// works on the library that is current when it arrives. The handlers keep a reference to the app
// state, which must therefore outlive them. None of them catches anything, so a store failure
// reaches the caller as it was thrown.
void registerSemanticMediaModule(ModuleHandlers<SemanticMediaDerivedBackingsHandlers, SemanticMediaSelectionsHandlers> &h, AppState &app)
{
    h.getDerivedAssetBacking = [&app](std::string derivedAssetId) {
        return findDerivedAssetBacking(*app.library(), derivedAssetId);
    };
    h.reconcileDerivedAssetBacking = [&app](std::string derivedAssetId) {
        return reconcileDerivedAssetBacking(*app.library(), derivedAssetId);
    };
    // The selection id stays optional down to the store, which can so tell "none given" from an
    // empty text.
    h.createNamedRegion = [&app](NewSpatialSelection selection, std::string title, std::string clientKey,
                             std::optional<std::string> existingSelectionId) {
        return createNamedRegion(*app.library(), selection, title, clientKey, existingSelectionId);
    };
    // The region's id comes before the source's. Both are plain strings, so swapping them would
    // still compile.
    h.updateNamedRegion = [&app](std::string regionAssetId, std::string sourceAssetId, SpatialSelectionGeometry geometry,
                             std::string title) {
        return updateNamedRegion(*app.library(), regionAssetId, sourceAssetId, geometry, title);
    };
    h.promoteSelectionToAsset = [&app](std::string sourceAssetId, DerivedSelectionReference selection,
                                   std::optional<std::string> title) {
        return promoteSelectionToAsset(*app.library(), sourceAssetId, selection, title);
    };
    // Spatial and temporal selections have separate lookups, and the caller must pick the one that
    // fits the id.
    h.getSpatialSelection = [&app](std::string selectionId) {
        return findSpatialSelection(*app.library(), selectionId);
    };
    h.getTemporalSelection = [&app](std::string selectionId) {
        return findTemporalSelection(*app.library(), selectionId);
    };
    h.listSpatialSelectionsForAsset = [&app](std::string assetId) {
        return listSpatialSelections(*app.library(), assetId);
    };
    h.listTemporalSelectionsForAsset = [&app](std::string assetId) {
        return listTemporalSelections(*app.library(), assetId);
    };
    h.listDerivedAssetBackingsForSource = [&app](std::string sourceAssetId) {
        return listDerivedAssetBackings(*app.library(), sourceAssetId);
    };
    h.deleteSpatialSelection = [&app](std::string selectionId) {
        return deleteSpatialSelection(*app.library(), selectionId);
    };
}

} // namespace qe
