// Derived assets and the selections they are cut from: region assets made and edited by the
// region editor, clips kept as assets of their own.
#include "core/app_state.h"
#include "handlers/semantic_media_derived_backings.h"
#include "handlers/semantic_media_selections.h"
#include "store/derived_asset_store.h"

namespace qe {

void registerSemanticMediaModule(ModuleHandlers<SemanticMediaDerivedBackingsHandlers, SemanticMediaSelectionsHandlers> &h)
{
    h.getDerivedAssetBacking = [](std::string derivedAssetId) {
        return findDerivedAssetBacking(*AppState::instance().library(), derivedAssetId);
    };
    h.reconcileDerivedAssetBacking = [](std::string derivedAssetId) {
        return reconcileDerivedAssetBacking(*AppState::instance().library(), derivedAssetId);
    };
    h.createNamedRegion = [](NewSpatialSelection selection, std::string title, std::string clientKey,
                             std::optional<std::string> existingSelectionId) {
        return createNamedRegion(*AppState::instance().library(), selection, title, clientKey, existingSelectionId);
    };
    h.updateNamedRegion = [](std::string regionAssetId, std::string sourceAssetId, SpatialSelectionGeometry geometry,
                             std::string title) {
        return updateNamedRegion(*AppState::instance().library(), regionAssetId, sourceAssetId, geometry, title);
    };
    h.promoteSelectionToAsset = [](std::string sourceAssetId, DerivedSelectionReference selection,
                                   std::optional<std::string> title) {
        return promoteSelectionToAsset(*AppState::instance().library(), sourceAssetId, selection, title);
    };
    h.getSpatialSelection = [](std::string selectionId) {
        return findSpatialSelection(*AppState::instance().library(), selectionId);
    };
    h.getTemporalSelection = [](std::string selectionId) {
        return findTemporalSelection(*AppState::instance().library(), selectionId);
    };
    h.listSpatialSelectionsForAsset = [](std::string assetId) {
        return listSpatialSelections(*AppState::instance().library(), assetId);
    };
    h.listTemporalSelectionsForAsset = [](std::string assetId) {
        return listTemporalSelections(*AppState::instance().library(), assetId);
    };
    h.listDerivedAssetBackingsForSource = [](std::string sourceAssetId) {
        return listDerivedAssetBackings(*AppState::instance().library(), sourceAssetId);
    };
    h.deleteSpatialSelection = [](std::string selectionId) {
        return deleteSpatialSelection(*AppState::instance().library(), selectionId);
    };
}

} // namespace qe
