/*
 * Gives access to the temporal events, landmarks, signals, selections, scoped tags and named
 * regions of assets through a table of callables, which engine() fills with the api functions.
 * Most repository methods pass their arguments to one entry of the table and hand back its task.
 * Two are coroutines that join several calls: regionAssetsBySelection() goes from a source asset
 * to its region assets, and selectionForRegion() goes from a region asset back to its selection.
 * Nothing is cached or caught here, so each call asks again and errors reach the caller.
 */
#include "semantic_media_repository.h"

#include "api/assets/read.h"
#include "api/semantic_media/events.h"
#include "api/semantic_media/scoped_tag_assignments.h"
#include "api/semantic_media/selections.h"
#include "api/semantic_media/signals.h"

#include <QHashFunctions>

// Lets a sample window serve as a hash key. Windows that compare equal must hash equal, so a field
// may be mixed in here only if equality compares it too. With maxSamples included, the same signal
// and time range asked for at 100 and at 500 samples normally hash apart.
size_t qHash(const TemporalSignalSampleWindow &w, size_t seed)
{
    return qHashMulti(seed, w.signalId, w.startUs, w.endUs, w.maxSamples);
}

// The lambdas capture nothing, so a copy of the table stays usable whatever happens to the object
// it came from; the coroutines below rely on that. An operation added to the table needs its line
// here as well.
SemanticMediaCalls SemanticMediaCalls::engine()
{
    SemanticMediaCalls c;
    c.listTemporalEventAggregatesForAsset = [](QString id) { return api::listTemporalEventAggregatesForAsset(std::move(id)); };
    c.getTemporalEventAggregate = [](QString id) { return api::getTemporalEventAggregate(std::move(id)); };
    c.listTemporalSelectionsForAsset = [](QString id) { return api::listTemporalSelectionsForAsset(std::move(id)); };
    c.listSpatialSelectionsForAsset = [](QString id) { return api::listSpatialSelectionsForAsset(std::move(id)); };
    c.listTemporalSignalsForAsset = [](QString id) { return api::listTemporalSignalsForAsset(std::move(id)); };
    c.listTemporalSignalSamples = [](TemporalSignalSampleWindow w) {
        // Designated initializers must follow the declaration order of the struct, which is why
        // endUs comes before startUs. The names keep the bounds apart: a window from 2000000 to
        // 5000000 still arrives with startUs 2000000 and endUs 5000000.
        return api::listTemporalSignalSamples(
            {.endUs = w.endUs, .maxSamples = w.maxSamples, .signalId = w.signalId, .startUs = w.startUs});
    };
    c.listScopedTagAssignmentsForScope = [](SemanticScopeRef s) { return api::listScopedTagAssignmentsForScope(std::move(s)); };
    c.createTemporalEventBundle = [](NewTemporalEventBundle b) { return api::createTemporalEventBundle(std::move(b)); };
    c.updateTemporalEvent = [](TemporalEventUpdate u) { return api::updateTemporalEvent(std::move(u)); };
    c.deleteTemporalEvent = [](QString id) { return api::deleteTemporalEvent(std::move(id)); };
    c.addTemporalLandmark = [](NewTemporalLandmark l) { return api::addTemporalLandmark(std::move(l)); };
    c.updateTemporalLandmark = [](TemporalLandmarkUpdate u) { return api::updateTemporalLandmark(std::move(u)); };
    c.deleteTemporalLandmark = [](QString id) { return api::deleteTemporalLandmark(std::move(id)); };
    c.setPreferredSyncLandmark = [](api::SetPreferredSyncLandmarkArgs a) { return api::setPreferredSyncLandmark(std::move(a)); };
    c.deleteSpatialSelection = [](QString id) { return api::deleteSpatialSelection(std::move(id)); };
    c.createScopedTagAssignment = [](NewScopedTagAssignment a) { return api::createScopedTagAssignment(std::move(a)); };
    c.deleteScopedTagAssignment = [](QString id) { return api::deleteScopedTagAssignment(std::move(id)); };
    c.createNamedRegion = [](api::CreateNamedRegionArgs a) { return api::createNamedRegion(std::move(a)); };
    c.updateNamedRegion = [](api::UpdateNamedRegionArgs a) { return api::updateNamedRegion(std::move(a)); };
    c.listDerivedAssetBackingsForSource = [](QString id) { return api::listDerivedAssetBackingsForSource(std::move(id)); };
    c.getDerivedAssetBacking = [](QString id) { return api::getDerivedAssetBacking(std::move(id)); };
    c.getSpatialSelection = [](QString id) { return api::getSpatialSelection(std::move(id)); };
    c.getAssetById = [](QString id) { return api::getAssetById(std::move(id)); };
    c.promoteSelectionToAsset = [](api::PromoteSelectionToAssetArgs a) { return api::promoteSelectionToAsset(std::move(a)); };
    return c;
}

// Not a coroutine itself: it returns the call's own task, so `this` is needed only until the
// method returns. The other one-line methods work the same way.
QCoro::Task<QList<TemporalEventAggregate>> SemanticMediaRepository::eventAggregatesForAsset(QString assetId) const
{
    return m_calls.listTemporalEventAggregatesForAsset(std::move(assetId));
}

// An empty optional is passed on as it is, so the caller decides what a missing event means;
// selectionForRegion() throws instead.
QCoro::Task<std::optional<TemporalEventAggregate>> SemanticMediaRepository::eventAggregate(QString eventId) const
{
    return m_calls.getTemporalEventAggregate(std::move(eventId));
}

QCoro::Task<QList<TemporalSelection>> SemanticMediaRepository::selectionsForAsset(QString assetId) const
{
    return m_calls.listTemporalSelectionsForAsset(std::move(assetId));
}

QCoro::Task<QList<SpatialSelection>> SemanticMediaRepository::spatialSelectionsForAsset(QString assetId) const
{
    return m_calls.listSpatialSelectionsForAsset(std::move(assetId));
}

QCoro::Task<QList<TemporalSignal>> SemanticMediaRepository::signalsForAsset(QString assetId) const
{
    return m_calls.listTemporalSignalsForAsset(std::move(assetId));
}

// The window goes on as given: its bounds are neither ordered nor clamped here, and maxSamples is
// not adjusted.
QCoro::Task<QList<TemporalSignalSample>> SemanticMediaRepository::signalSamples(TemporalSignalSampleWindow window) const
{
    return m_calls.listTemporalSignalSamples(std::move(window));
}

QCoro::Task<QList<ScopedTagAssignment>> SemanticMediaRepository::scopedTagAssignmentsForScope(SemanticScopeRef scope) const
{
    return m_calls.listScopedTagAssignmentsForScope(std::move(scope));
}

QCoro::Task<TemporalEventAggregate> SemanticMediaRepository::createTemporalEventBundle(NewTemporalEventBundle bundle) const
{
    return m_calls.createTemporalEventBundle(std::move(bundle));
}

QCoro::Task<TemporalEvent> SemanticMediaRepository::updateTemporalEvent(TemporalEventUpdate update) const
{
    return m_calls.updateTemporalEvent(std::move(update));
}

QCoro::Task<bool> SemanticMediaRepository::deleteTemporalEvent(QString eventId) const
{
    return m_calls.deleteTemporalEvent(std::move(eventId));
}

QCoro::Task<TemporalLandmark> SemanticMediaRepository::addTemporalLandmark(NewTemporalLandmark landmark) const
{
    return m_calls.addTemporalLandmark(std::move(landmark));
}

QCoro::Task<TemporalLandmark> SemanticMediaRepository::updateTemporalLandmark(TemporalLandmarkUpdate update) const
{
    return m_calls.updateTemporalLandmark(std::move(update));
}

QCoro::Task<bool> SemanticMediaRepository::deleteTemporalLandmark(QString landmarkId) const
{
    return m_calls.deleteTemporalLandmark(std::move(landmarkId));
}

QCoro::Task<TemporalEvent> SemanticMediaRepository::setPreferredSyncLandmark(QString eventId,
                                                                            std::optional<QString> landmarkId) const
{
    // An empty landmarkId travels as an empty optional and is not turned into an empty string, so
    // the call can tell no landmark from a named one.
    return m_calls.setPreferredSyncLandmark({.eventId = std::move(eventId), .landmarkId = std::move(landmarkId)});
}

QCoro::Task<bool> SemanticMediaRepository::deleteSpatialSelection(QString selectionId) const
{
    return m_calls.deleteSpatialSelection(std::move(selectionId));
}

QCoro::Task<ScopedTagAssignment> SemanticMediaRepository::createScopedTagAssignment(NewScopedTagAssignment assignment) const
{
    return m_calls.createScopedTagAssignment(std::move(assignment));
}

QCoro::Task<bool> SemanticMediaRepository::deleteScopedTagAssignment(QString assignmentId) const
{
    return m_calls.deleteScopedTagAssignment(std::move(assignmentId));
}

QCoro::Task<QString> SemanticMediaRepository::createNamedRegion(api::CreateNamedRegionArgs args) const
{
    return m_calls.createNamedRegion(std::move(args));
}

QCoro::Task<std::optional<Asset>> SemanticMediaRepository::assetById(QString assetId) const
{
    return m_calls.getAssetById(std::move(assetId));
}

QCoro::Task<SpatialSelection> SemanticMediaRepository::updateNamedRegion(api::UpdateNamedRegionArgs args) const
{
    return m_calls.updateNamedRegion(std::move(args));
}

// Fetches the assets one after another in the order of the listing and groups them by selection,
// in the order each selection first yields an asset. Backings r1, r2 and r3 on selections s1, s2
// and s1 give s1 with r1 and r3, then s2 with r2.
QCoro::Task<RegionAssetsBySelection> SemanticMediaRepository::regionAssetsBySelection(QString sourceAssetId) const
{
    // Copied into the coroutine frame because the repository may be destroyed while a call is
    // pending; nothing after this line touches a member.
    const SemanticMediaCalls calls = m_calls;
    auto listing = calls.listDerivedAssetBackingsForSource(std::move(sourceAssetId));
    const QList<DerivedAssetBacking> backings = co_await listing;
    RegionAssetsBySelection out;
    for (const DerivedAssetBacking &backing : backings) {
        // Null for a backing cut from another kind of selection, such as a temporal one, which has
        // no place in this result. The pointer stays usable across the co_await below because
        // `backings` lives in the frame and is not modified.
        const auto *spatial = backing.selection.as<DerivedSelectionReference_Spatial>();
        if (!spatial)
            continue;
        auto fetch = calls.getAssetById(backing.id);
        const std::optional<Asset> asset = co_await fetch;
        // A backing whose asset is not found is left out, so a selection with no asset found gets
        // no entry at all, not an empty list.
        if (!asset)
            continue;
        // The linear search keeps the entries in order of first appearance, at the cost of one
        // pass over the selections found so far for each asset.
        auto at = std::find_if(out.begin(), out.end(), [&](const auto &entry) { return entry.first == spatial->selectionId; });
        if (at == out.end())
            out.emplace_back(spatial->selectionId, QList<Asset>{*asset});
        else
            at->second.append(*asset);
    }
    co_return out;
}

// The calls have to run in sequence, since the selection's id is known only from the backing. The
// result has no empty state, so a missing link is reported by throwing SemanticMediaStateError.
QCoro::Task<SpatialSelection> SemanticMediaRepository::selectionForRegion(QString regionAssetId) const
{
    // The same frame copy as in regionAssetsBySelection(), needed here for the second call after
    // the first suspension.
    const SemanticMediaCalls calls = m_calls;
    auto fetchBacking = calls.getDerivedAssetBacking(std::move(regionAssetId));
    const std::optional<DerivedAssetBacking> backing = co_await fetchBacking;
    // Null both when there is no backing and when the backing is not spatial, so the two cases end
    // in the same error.
    const auto *spatial = backing ? backing->selection.as<DerivedSelectionReference_Spatial>() : nullptr;
    if (!spatial)
        throw SemanticMediaStateError("Region backing is missing");
    auto fetchSelection = calls.getSpatialSelection(spatial->selectionId);
    const std::optional<SpatialSelection> selection = co_await fetchSelection;
    if (!selection)
        throw SemanticMediaStateError("Region selection is missing");
    co_return *selection;
}

QCoro::Task<QString> SemanticMediaRepository::promoteTemporalSelectionToAsset(QString selectionId, QString sourceAssetId) const
{
    // Both ids are plain strings, so only the field names keep them from being swapped. The
    // selection is wrapped as a temporal reference, the kind that regionAssetsBySelection() passes
    // over.
    return m_calls.promoteSelectionToAsset({.selection = DerivedSelectionReference::temporal(std::move(selectionId)),
                                            .sourceAssetId = std::move(sourceAssetId)});
}
