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
// Connects the calls for events, landmarks, signals and scoped tags to their store functions. The
// small helper turns the app state into a library reference, and each handler calls it anew, so no
// handler keeps a library from one call to the next. Arguments go on as received and results come
// back unchanged, which leaves validation and its failures to the store.
Library &library(AppState &app)
{
    return *app.library();
}
} // namespace

// The handlers capture the app state by reference, so it must outlive the table they are put in.
void registerSemanticRecordsModule(
    ModuleHandlers<SemanticMediaAggregatesHandlers, SemanticMediaEventsHandlers, SemanticMediaLandmarksHandlers,
                   SemanticMediaScopedTagAssignmentsHandlers, SemanticMediaSignalsHandlers> &h, AppState &app)
{
    h.listTemporalEventAggregatesForAsset = [&app](std::string assetId) { return listTemporalEventAggregates(library(app), assetId); };
    h.getTemporalEventAggregate = [&app](std::string eventId) { return findTemporalEventAggregate(library(app), eventId); };
    // The whole bundle goes down in a single store call, so its parts are not handed over
    // piecemeal by separate handlers.
    h.createTemporalEventBundle = [&app](NewTemporalEventBundle bundle) { return createTemporalEventBundle(library(app), bundle); };
    h.updateTemporalEvent = [&app](TemporalEventUpdate update) { return updateTemporalEvent(library(app), update); };
    h.deleteTemporalEvent = [&app](std::string eventId) { return deleteTemporalEvent(library(app), eventId); };
    h.addTemporalLandmark = [&app](NewTemporalLandmark landmark) { return addTemporalLandmark(library(app), landmark); };
    h.updateTemporalLandmark = [&app](TemporalLandmarkUpdate update) { return updateTemporalLandmark(library(app), update); };
    h.deleteTemporalLandmark = [&app](std::string landmarkId) { return deleteTemporalLandmark(library(app), landmarkId); };
    // The landmark id is optional: a call without one reaches the store as an absent value, not as
    // an empty id.
    h.setPreferredSyncLandmark = [&app](std::string eventId, std::optional<std::string> landmarkId) {
        return setPreferredSyncLandmark(library(app), eventId, landmarkId);
    };
    h.createScopedTagAssignment = [&app](NewScopedTagAssignment a) { return createScopedTagAssignment(library(app), a); };
    h.deleteScopedTagAssignment = [&app](std::string id) { return deleteScopedTagAssignment(library(app), id); };
    h.listScopedTagAssignmentsForScope = [&app](SemanticScopeRef scope) { return listScopedTagAssignments(library(app), scope); };
    h.listTemporalSignalsForAsset = [&app](std::string assetId, std::optional<std::string>) {
        return listTemporalSignals(library(app), assetId);
    };
    // The bounds are signed and the sample limit is unsigned. They are forwarded as given, so a
    // negative start or a limit of 0 arrives at the store unchanged.
    h.listTemporalSignalSamples = [&app](std::string signalId, int64_t startUs, int64_t endUs, uint32_t maxSamples) {
        return listTemporalSignalSamples(library(app), signalId, startUs, endUs, maxSamples);
    };
}

} // namespace qe
