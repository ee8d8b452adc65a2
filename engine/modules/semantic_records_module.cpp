// Moments inside media, their landmarks, analysis curves and scoped tags.
#include "core/app_state.h"
#include "handlers/semantic_media_aggregates.h"
#include "handlers/semantic_media_events.h"
#include "handlers/semantic_media_landmarks.h"
#include "handlers/semantic_media_scoped_tag_assignments.h"
#include "handlers/semantic_media_signals.h"
#include "store/semantic_records_store.h"

namespace qe {

namespace {
Library &library()
{
    return *AppState::instance().library();
}
} // namespace

void registerSemanticRecordsModule(
    ModuleHandlers<SemanticMediaAggregatesHandlers, SemanticMediaEventsHandlers, SemanticMediaLandmarksHandlers,
                   SemanticMediaScopedTagAssignmentsHandlers, SemanticMediaSignalsHandlers> &h)
{
    h.listTemporalEventAggregatesForAsset = [](std::string assetId) { return listTemporalEventAggregates(library(), assetId); };
    h.getTemporalEventAggregate = [](std::string eventId) { return findTemporalEventAggregate(library(), eventId); };
    h.createTemporalEventBundle = [](NewTemporalEventBundle bundle) { return createTemporalEventBundle(library(), bundle); };
    h.updateTemporalEvent = [](TemporalEventUpdate update) { return updateTemporalEvent(library(), update); };
    h.deleteTemporalEvent = [](std::string eventId) { return deleteTemporalEvent(library(), eventId); };
    h.addTemporalLandmark = [](NewTemporalLandmark landmark) { return addTemporalLandmark(library(), landmark); };
    h.updateTemporalLandmark = [](TemporalLandmarkUpdate update) { return updateTemporalLandmark(library(), update); };
    h.deleteTemporalLandmark = [](std::string landmarkId) { return deleteTemporalLandmark(library(), landmarkId); };
    h.setPreferredSyncLandmark = [](std::string eventId, std::optional<std::string> landmarkId) {
        return setPreferredSyncLandmark(library(), eventId, landmarkId);
    };
    h.createScopedTagAssignment = [](NewScopedTagAssignment a) { return createScopedTagAssignment(library(), a); };
    h.deleteScopedTagAssignment = [](std::string id) { return deleteScopedTagAssignment(library(), id); };
    h.listScopedTagAssignmentsForScope = [](SemanticScopeRef scope) { return listScopedTagAssignments(library(), scope); };
    h.listTemporalSignalsForAsset = [](std::string assetId, std::optional<std::string>) {
        return listTemporalSignals(library(), assetId);
    };
    h.listTemporalSignalSamples = [](std::string signalId, int64_t startUs, int64_t endUs, uint32_t maxSamples) {
        return listTemporalSignalSamples(library(), signalId, startUs, endUs, maxSamples);
    };
}

} // namespace qe
