// The open library's semantic records as providers, one member per asset, scope or sample window,
// kept until an action invalidates it; and the actions every semantic-media change goes through.
// A child of the library's scope, made on first use, so a library switch drops every member.
#pragma once

#include "core/providers/provider.h"
#include "features/semantic_media/data/semantic_media_repository.h"

#include <QCoroTask>
#include <QObject>

#include <memory>

class AppScope;
class SemanticMediaScope;

// One engine call each, then the invalidation of exactly the members that show what changed; a
// delete the engine answers false invalidates nothing. Failures reach the caller unchanged.
class SemanticMediaActions {
public:
    explicit SemanticMediaActions(SemanticMediaScope &scope) : m_scope(scope) {}

    QCoro::Task<TemporalEventAggregate> createEventBundle(QString assetId, NewTemporalEventBundle bundle);
    QCoro::Task<TemporalEvent> updateEvent(QString assetId, TemporalEventUpdate update);
    QCoro::Task<bool> deleteEvent(QString assetId, QString eventId);
    QCoro::Task<TemporalLandmark> addLandmark(QString assetId, NewTemporalLandmark landmark);
    QCoro::Task<TemporalLandmark> updateLandmark(QString assetId, TemporalLandmarkUpdate update);
    QCoro::Task<bool> deleteLandmark(QString assetId, QString landmarkId);
    QCoro::Task<TemporalEvent> setPreferredLandmark(QString assetId, QString eventId, std::optional<QString> landmarkId);
    QCoro::Task<bool> deleteSpatialSelection(QString assetId, QString selectionId);
    // Always authority manual and origin user, whoever asks.
    QCoro::Task<ScopedTagAssignment> addScopedTag(QString assetId, SemanticScopeRef scope, QString tagId);
    QCoro::Task<bool> removeScopedTag(QString assignmentId, SemanticScopeRef scope);
    // The grid reloads once the clip is an asset.
    QCoro::Task<QString> promoteTemporalSelectionToAsset(QString selectionId, QString sourceAssetId);

private:
    template<class T, class Call, class After> QCoro::Task<T> act(Call call, After after);

    SemanticMediaScope &m_scope;
};

class SemanticMediaScope : public QObject {
    Q_OBJECT

public:
    struct Dependencies {
        // The grid's reload after a clip became an asset; empty: the window's grid.
        std::function<void()> refreshAssets;
    };

    static SemanticMediaScope &of(AppScope &scope);
    SemanticMediaScope(AppScope &scope, SemanticMediaRepository repository, Dependencies deps, QObject *library);
    ~SemanticMediaScope() override;

    template<class T> using ListProvider = AsyncProvider<QList<T>>;
    template<class Key, class T> using ListFamily = ProviderFamily<Key, ListProvider<T>>;

    // The repository every member reads; a different one recomputes every member.
    const SemanticMediaRepository &semanticMediaRepositoryProvider() const { return *m_repository; }
    void replaceRepository(SemanticMediaRepository repository);
    SemanticMediaActions &semanticMediaActionsProvider() { return m_actions; }

    ListFamily<QString, TemporalEventAggregate> &temporalEventAggregatesProvider() { return *m_events; }
    ListFamily<QString, TemporalSelection> &temporalSelectionsProvider() { return *m_selections; }
    ListFamily<QString, SpatialSelection> &spatialSelectionsProvider() { return *m_spatial; }
    ListFamily<QString, TemporalSignal> &temporalSignalsProvider() { return *m_signals; }
    ListFamily<TemporalSignalSampleWindow, TemporalSignalSample> &temporalSignalSamplesProvider() { return *m_samples; }
    ListFamily<SemanticScopeRef, ScopedTagAssignment> &scopedTagAssignmentsProvider() { return *m_scopedTags; }

private:
    friend class SemanticMediaActions;
    void refreshAssets();

    AppScope &m_scope;
    Dependencies m_deps;
    std::shared_ptr<const SemanticMediaRepository> m_repository;
    SemanticMediaActions m_actions{*this};
    std::unique_ptr<ListFamily<QString, TemporalEventAggregate>> m_events;
    std::unique_ptr<ListFamily<QString, TemporalSelection>> m_selections;
    std::unique_ptr<ListFamily<QString, SpatialSelection>> m_spatial;
    std::unique_ptr<ListFamily<QString, TemporalSignal>> m_signals;
    std::unique_ptr<ListFamily<TemporalSignalSampleWindow, TemporalSignalSample>> m_samples;
    std::unique_ptr<ListFamily<SemanticScopeRef, ScopedTagAssignment>> m_scopedTags;
};
