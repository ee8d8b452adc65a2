/*
 * Fills lists of semantic records from one repository and keeps them in provider families held by
 * a scope object parented to the library. A list is read by its member's own coroutine, through
 * the repository current when that coroutine starts. Changes go the other way: an action makes one
 * repository call, waits for the answer, then invalidates the affected member or has the asset
 * grid reload. Reads and actions both hold a shared pointer to the repository across the wait, so
 * replacing it leaves running calls with the one they began with.
 */
#include "semantic_media_providers.h"

#include "core/grid/grid_scope.h"
#include "core/grid/grid_state.h"
#include "core/providers/app_scope.h"

#include <QPointer>

#include "features/semantic_media/timeline/temporal_event_mutation.h"

namespace {

// The keyText overloads give listFamily one way to print its three key types inside a provider's
// name; a plain string key prints as itself.
QString keyText(const QString &key)
{
    return key;
}
// All four fields go into the text, so windows differing just in maxSamples get different names:
// signal s1 from 0 to 5000 with 200 samples gives "s1:0-5000:200".
QString keyText(const TemporalSignalSampleWindow &w)
{
    return QStringLiteral("%1:%2-%3:%4").arg(w.signalId).arg(w.startUs).arg(w.endUs).arg(w.maxSamples);
}
QString keyText(const SemanticScopeRef &scope)
{
    return scope.toString();
}

// A family whose members each hold what one repository read answers for their key; every
// member reads the repository the scope holds when it builds.
template<class Key, class T, class Read>
std::unique_ptr<SemanticMediaScope::ListFamily<Key, T>> listFamily(const QString &name, QObject *owner,
                                                                   std::shared_ptr<const SemanticMediaRepository> *repository,
                                                                   Read read)
{
    using P = SemanticMediaScope::ListProvider<T>;
    // The builder captures a pointer to the scope's shared pointer, not a copy of it, which is how
    // a rebuilt member finds a replaced repository. That pointer must stay valid as long as the
    // family: m_repository is declared before the families in the scope, so it is destroyed after
    // them.
    return std::make_unique<SemanticMediaScope::ListFamily<Key, T>>(
        name,
        [name, repository, read](const Key &key) {
            return new P(QStringLiteral("%1(%2)").arg(name, keyText(key)), [repository, read, key]() -> QCoro::Task<QList<T>> {
                // The member keeps the repository it started with until its read settles.
                const std::shared_ptr<const SemanticMediaRepository> held = *repository;
                // Both the task and the repository it reads are locals of the coroutine, so they
                // last across the wait even if replaceRepository() swaps the shared pointer
                // meanwhile.
                auto reading = read(*held, key);
                co_return co_await reading;
            });
        },
        FamilyLifetime::Kept, owner);
}

} // namespace

// Finds the scope by type among the library's direct children, so repeated calls for one library
// return the same object. The library must exist: its pointer is used without a check. With empty
// dependencies, asset refreshes go to the window's grid.
SemanticMediaScope &SemanticMediaScope::of(AppScope &scope)
{
    QObject *library = scope.library();
    if (auto *existing = library->findChild<SemanticMediaScope *>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    // Not a leak: the constructor passes library on as the QObject parent, which deletes the scope
    // along with itself.
    return *new SemanticMediaScope(scope, SemanticMediaRepository(), {}, library);
}

SemanticMediaScope::SemanticMediaScope(AppScope &scope, SemanticMediaRepository repository, Dependencies deps, QObject *library)
    : QObject(library), m_scope(scope), m_deps(std::move(deps)),
      m_repository(std::make_shared<const SemanticMediaRepository>(std::move(repository)))
{
    setObjectName(QStringLiteral("semanticMedia"));
    // The address of the member, so the families follow later assignments to m_repository. Each
    // read lambda below ties one family to one repository method.
    auto *repo = &m_repository;
    m_events = listFamily<QString, TemporalEventAggregate>(
        QStringLiteral("temporalEventAggregatesProvider"), this, repo,
        [](const SemanticMediaRepository &r, const QString &id) { return r.eventAggregatesForAsset(id); });
    m_selections = listFamily<QString, TemporalSelection>(
        QStringLiteral("temporalSelectionsProvider"), this, repo,
        [](const SemanticMediaRepository &r, const QString &id) { return r.selectionsForAsset(id); });
    m_spatial = listFamily<QString, SpatialSelection>(
        QStringLiteral("spatialSelectionsProvider"), this, repo,
        [](const SemanticMediaRepository &r, const QString &id) { return r.spatialSelectionsForAsset(id); });
    m_signals = listFamily<QString, TemporalSignal>(
        QStringLiteral("temporalSignalsProvider"), this, repo,
        [](const SemanticMediaRepository &r, const QString &id) { return r.signalsForAsset(id); });
    m_samples = listFamily<TemporalSignalSampleWindow, TemporalSignalSample>(
        QStringLiteral("temporalSignalSamplesProvider"), this, repo,
        [](const SemanticMediaRepository &r, const TemporalSignalSampleWindow &w) { return r.signalSamples(w); });
    m_scopedTags = listFamily<SemanticScopeRef, ScopedTagAssignment>(
        QStringLiteral("scopedTagAssignmentsProvider"), this, repo,
        [](const SemanticMediaRepository &r, const SemanticScopeRef &s) { return r.scopedTagAssignmentsForScope(s); });
}

SemanticMediaScope::~SemanticMediaScope() = default;

void SemanticMediaScope::replaceRepository(SemanticMediaRepository repository)
{
    // The swap has to come before the invalidations: a member that rebuilt in between would read
    // the old repository again. A family added to this class needs its own invalidateAll() here,
    // or its members keep answers from the previous repository.
    m_repository = std::make_shared<const SemanticMediaRepository>(std::move(repository));
    m_events->invalidateAll();
    m_selections->invalidateAll();
    m_spatial->invalidateAll();
    m_signals->invalidateAll();
    m_samples->invalidateAll();
    m_scopedTags->invalidateAll();
}

// An injected callback replaces the grid reload entirely rather than adding to it. Without a
// callback and without a grid provider, nothing happens.
void SemanticMediaScope::refreshAssets()
{
    if (m_deps.refreshAssets) {
        m_deps.refreshAssets();
        return;
    }
    if (auto *grid = GridScope::of(m_scope).assetGridProvider())
        grid->refreshAssets();
}

// ---- actions: the repository is read once, before the call, and not watched.

// One repository call, then `after` with its answer, unless the scope went with its library
// while the call ran (a reply after a switch changes nothing).
template<class T, class Call, class After>
QCoro::Task<T> SemanticMediaActions::act(Call call, After after)
{
    // Taken before the wait because m_scope is a plain reference that may dangle afterwards. The
    // QPointer turns null when the scope is destroyed, and nothing past the co_await touches a
    // member of this object.
    const QPointer<SemanticMediaScope> scope(&m_scope);
    const std::shared_ptr<const SemanticMediaRepository> repository = m_scope.m_repository;
    auto pending = call(*repository);
    // If the call fails, the exception leaves from here, so `after` is skipped and no member is
    // invalidated.
    T result = co_await pending;
    if (scope)
        after(*scope, result);
    // The caller gets the answer even when the scope is gone; just the follow-up is dropped.
    co_return result;
}

// Like the other actions, this is no coroutine itself: it hands back the task of act(). The
// lambdas capture by value because they run, or are still needed, after this function has
// returned. assetId is the key of the list to invalidate, so it must name the asset whose events
// change.
QCoro::Task<TemporalEventAggregate> SemanticMediaActions::createEventBundle(QString assetId, NewTemporalEventBundle bundle)
{
    return act<TemporalEventAggregate>([bundle](const auto &r) { return r.createTemporalEventBundle(bundle); },
                                       [assetId](SemanticMediaScope &s, const auto &) { s.m_events->invalidate(assetId); });
}

QCoro::Task<TemporalEvent> SemanticMediaActions::updateEvent(QString assetId, TemporalEventUpdate update)
{
    return act<TemporalEvent>([update](const auto &r) { return r.updateTemporalEvent(update); },
                              [assetId](SemanticMediaScope &s, const auto &) { s.m_events->invalidate(assetId); });
}

// The two ids have separate jobs: eventId goes to the repository, assetId just picks the list to
// reread. A wrong assetId would still delete the event but leave the list that shows it stale.
QCoro::Task<bool> SemanticMediaActions::deleteEvent(QString assetId, QString eventId)
{
    return act<bool>([eventId](const auto &r) { return r.deleteTemporalEvent(eventId); },
                     [assetId](SemanticMediaScope &s, bool deleted) {
                         if (deleted)
                             s.m_events->invalidate(assetId);
                     });
}

// Landmarks have no family of their own here, so a landmark change invalidates the asset's event
// aggregates.
QCoro::Task<TemporalLandmark> SemanticMediaActions::addLandmark(QString assetId, NewTemporalLandmark landmark)
{
    return act<TemporalLandmark>([landmark](const auto &r) { return r.addTemporalLandmark(landmark); },
                                 [assetId](SemanticMediaScope &s, const auto &) { s.m_events->invalidate(assetId); });
}

QCoro::Task<TemporalLandmark> SemanticMediaActions::updateLandmark(QString assetId, TemporalLandmarkUpdate update)
{
    return act<TemporalLandmark>([update](const auto &r) { return r.updateTemporalLandmark(update); },
                                 [assetId](SemanticMediaScope &s, const auto &) { s.m_events->invalidate(assetId); });
}

QCoro::Task<bool> SemanticMediaActions::deleteLandmark(QString assetId, QString landmarkId)
{
    return act<bool>([landmarkId](const auto &r) { return r.deleteTemporalLandmark(landmarkId); },
                     [assetId](SemanticMediaScope &s, bool deleted) {
                         if (deleted)
                             s.m_events->invalidate(assetId);
                     });
}

// An absent landmarkId is passed to the repository as it is.
QCoro::Task<TemporalEvent> SemanticMediaActions::setPreferredLandmark(QString assetId, QString eventId,
                                                                      std::optional<QString> landmarkId)
{
    return act<TemporalEvent>([eventId, landmarkId](const auto &r) { return r.setPreferredSyncLandmark(eventId, landmarkId); },
                              [assetId](SemanticMediaScope &s, const auto &) { s.m_events->invalidate(assetId); });
}

// Touches the spatial list alone; the event, tag and sample members stay, and the grid is not
// reloaded.
QCoro::Task<bool> SemanticMediaActions::deleteSpatialSelection(QString assetId, QString selectionId)
{
    return act<bool>([selectionId](const auto &r) { return r.deleteSpatialSelection(selectionId); },
                     [assetId](SemanticMediaScope &s, bool deleted) {
                         if (deleted)
                             s.m_spatial->invalidate(assetId);
                     });
}

QCoro::Task<ScopedTagAssignment> SemanticMediaActions::addScopedTag(QString assetId, SemanticScopeRef scopeRef, QString tagId)
{
    NewScopedTagAssignment assignment;
    // assetId is moved away here, which is fine because the follow-up is keyed by scope. scopeRef
    // is copied instead, as the lambda below still needs it as the key to invalidate.
    assignment.assetId = std::move(assetId);
    assignment.tagId = std::move(tagId);
    assignment.scope = scopeRef;
    assignment.authority = SemanticAuthority::manual;
    assignment.provenance = userProvenance();
    return act<ScopedTagAssignment>([assignment](const auto &r) { return r.createScopedTagAssignment(assignment); },
                                    [scopeRef](SemanticMediaScope &s, const auto &) { s.m_scopedTags->invalidate(scopeRef); });
}

// scopeRef never reaches the repository; it selects the tag list to reread once the delete answers
// true.
QCoro::Task<bool> SemanticMediaActions::removeScopedTag(QString assignmentId, SemanticScopeRef scopeRef)
{
    return act<bool>([assignmentId](const auto &r) { return r.deleteScopedTagAssignment(assignmentId); },
                     [scopeRef](SemanticMediaScope &s, bool deleted) {
                         if (deleted)
                             s.m_scopedTags->invalidate(scopeRef);
                     });
}

// No family is invalidated, as the result is a new asset and not a semantic record; the follow-up
// goes through refreshAssets() of the scope.
QCoro::Task<QString> SemanticMediaActions::promoteTemporalSelectionToAsset(QString selectionId, QString sourceAssetId)
{
    return act<QString>([selectionId, sourceAssetId](const auto &r) {
        return r.promoteTemporalSelectionToAsset(selectionId, sourceAssetId);
    }, [](SemanticMediaScope &s, const auto &) { s.refreshAssets(); });
}
