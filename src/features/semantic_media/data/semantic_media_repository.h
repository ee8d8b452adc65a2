// Every engine call of semantic media goes through here: one forward per engine function, and
// the three composites the region and clip views need. The calls are a set of functions, the
// engine's unless a test scripts its own.
#pragma once

#include "api/semantic_media/aggregates.h"
#include "api/semantic_media/derived_backings.h"
#include "api/semantic_media/landmarks.h"
#include "engine_types_assets.h"
#include "engine_types_semantic_media.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

// The key of a window of one signal's samples.
struct TemporalSignalSampleWindow {
    QString signalId;
    qint64 startUs = 0;
    qint64 endUs = 0;
    quint32 maxSamples = 0;
    bool operator==(const TemporalSignalSampleWindow &) const = default;
};
size_t qHash(const TemporalSignalSampleWindow &window, size_t seed = 0);

// A region asset whose backing or selection is gone.
class SemanticMediaStateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Region assets by the spatial selection they are cut from, keys in the order of their first
// backing (a shared selection lists several).
using RegionAssetsBySelection = std::vector<std::pair<QString, QList<Asset>>>;

struct SemanticMediaCalls {
    template<class T> using Call = std::function<QCoro::Task<T>(QString)>;

    Call<QList<TemporalEventAggregate>> listTemporalEventAggregatesForAsset;
    Call<std::optional<TemporalEventAggregate>> getTemporalEventAggregate;
    Call<QList<TemporalSelection>> listTemporalSelectionsForAsset;
    Call<QList<SpatialSelection>> listSpatialSelectionsForAsset;
    Call<QList<TemporalSignal>> listTemporalSignalsForAsset;
    std::function<QCoro::Task<QList<TemporalSignalSample>>(TemporalSignalSampleWindow)> listTemporalSignalSamples;
    std::function<QCoro::Task<QList<ScopedTagAssignment>>(SemanticScopeRef)> listScopedTagAssignmentsForScope;

    std::function<QCoro::Task<TemporalEventAggregate>(NewTemporalEventBundle)> createTemporalEventBundle;
    std::function<QCoro::Task<TemporalEvent>(TemporalEventUpdate)> updateTemporalEvent;
    Call<bool> deleteTemporalEvent;
    std::function<QCoro::Task<TemporalLandmark>(NewTemporalLandmark)> addTemporalLandmark;
    std::function<QCoro::Task<TemporalLandmark>(TemporalLandmarkUpdate)> updateTemporalLandmark;
    Call<bool> deleteTemporalLandmark;
    std::function<QCoro::Task<TemporalEvent>(api::SetPreferredSyncLandmarkArgs)> setPreferredSyncLandmark;
    Call<bool> deleteSpatialSelection;
    std::function<QCoro::Task<ScopedTagAssignment>(NewScopedTagAssignment)> createScopedTagAssignment;
    Call<bool> deleteScopedTagAssignment;
    std::function<QCoro::Task<QString>(api::CreateNamedRegionArgs)> createNamedRegion;
    std::function<QCoro::Task<SpatialSelection>(api::UpdateNamedRegionArgs)> updateNamedRegion;

    Call<QList<DerivedAssetBacking>> listDerivedAssetBackingsForSource;
    Call<std::optional<DerivedAssetBacking>> getDerivedAssetBacking;
    Call<std::optional<SpatialSelection>> getSpatialSelection;
    Call<std::optional<Asset>> getAssetById;
    std::function<QCoro::Task<QString>(api::PromoteSelectionToAssetArgs)> promoteSelectionToAsset;

    // Every call through the engine.
    static SemanticMediaCalls engine();
};

class SemanticMediaRepository {
public:
    explicit SemanticMediaRepository(SemanticMediaCalls calls = SemanticMediaCalls::engine()) : m_calls(std::move(calls)) {}

    QCoro::Task<QList<TemporalEventAggregate>> eventAggregatesForAsset(QString assetId) const;
    QCoro::Task<std::optional<TemporalEventAggregate>> eventAggregate(QString eventId) const;
    QCoro::Task<QList<TemporalSelection>> selectionsForAsset(QString assetId) const;
    QCoro::Task<QList<SpatialSelection>> spatialSelectionsForAsset(QString assetId) const;
    QCoro::Task<QList<TemporalSignal>> signalsForAsset(QString assetId) const;
    QCoro::Task<QList<TemporalSignalSample>> signalSamples(TemporalSignalSampleWindow window) const;
    QCoro::Task<QList<ScopedTagAssignment>> scopedTagAssignmentsForScope(SemanticScopeRef scope) const;

    QCoro::Task<TemporalEventAggregate> createTemporalEventBundle(NewTemporalEventBundle bundle) const;
    QCoro::Task<TemporalEvent> updateTemporalEvent(TemporalEventUpdate update) const;
    QCoro::Task<bool> deleteTemporalEvent(QString eventId) const;
    QCoro::Task<TemporalLandmark> addTemporalLandmark(NewTemporalLandmark landmark) const;
    QCoro::Task<TemporalLandmark> updateTemporalLandmark(TemporalLandmarkUpdate update) const;
    QCoro::Task<bool> deleteTemporalLandmark(QString landmarkId) const;
    QCoro::Task<TemporalEvent> setPreferredSyncLandmark(QString eventId, std::optional<QString> landmarkId) const;
    QCoro::Task<bool> deleteSpatialSelection(QString selectionId) const;
    QCoro::Task<ScopedTagAssignment> createScopedTagAssignment(NewScopedTagAssignment assignment) const;
    QCoro::Task<bool> deleteScopedTagAssignment(QString assignmentId) const;
    QCoro::Task<QString> createNamedRegion(api::CreateNamedRegionArgs args) const;
    QCoro::Task<SpatialSelection> updateNamedRegion(api::UpdateNamedRegionArgs args) const;
    // The asset as stored now (absent when gone or hidden): what a save of a region reads back.
    QCoro::Task<std::optional<Asset>> assetById(QString assetId) const;

    // One asset fetched at a time; a backing whose asset is gone, or that is not a region's, is skipped.
    QCoro::Task<RegionAssetsBySelection> regionAssetsBySelection(QString sourceAssetId) const;
    // Fails "Region backing is missing" or "Region selection is missing".
    QCoro::Task<SpatialSelection> selectionForRegion(QString regionAssetId) const;
    // The id of the new clip asset.
    QCoro::Task<QString> promoteTemporalSelectionToAsset(QString selectionId, QString sourceAssetId) const;

private:
    SemanticMediaCalls m_calls;
};
