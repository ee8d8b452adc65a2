/*
 * Ties one AssetGraphController to the repository the scope's provider currently gives, and turns
 * its projection into the boxes, edges and inspector rows on display. Changes of scope, asset or
 * provider lead to sync, which replaces the controller when the repository differs. The
 * controller's listener and a new selection lead to rebuild, which recomputes the rows and
 * publishes them. Explorations that follow from such changes are posted through later and dropped
 * if their controller is no longer the current one; edits carry a context with the same test.
 */
#include "asset_graph_view_state.h"

#include "core/providers/app_scope.h"
#include "core/services/relationship_refresh.h"
#include "features/asset_display/asset_display_scope.h"
#include "features/asset_relationships/logic/relationship_labels.h"
#include "features/asset_relationships/relationship_repository_provider.h"
#include "localization/app_localizations.h"
#include "localization/localization.h"
#include "widgets/qml_dialog.h"

#include <QSet>
#include <QTimer>

namespace {

// Only an empty title falls back to the file name; one made of spaces is kept.
QString nameOf(const Asset &asset)
{
    return asset.title && !asset.title->isEmpty() ? *asset.title : asset.filename;
}

} // namespace

AssetGraphViewState::AssetGraphViewState(QObject *parent) : QObject(parent)
{
    m_notifier.prime(*this);
}

AssetGraphViewState::~AssetGraphViewState()
{
    // Running edits share ownership of the controller, so it can outlive this object; disposing it
    // makes isCurrent refuse it from now on.
    if (m_controller)
        m_controller->dispose();
}

AppScope *AssetGraphViewState::scope() const
{
    return m_scope.data();
}

DialogHost *AssetGraphViewState::dialogs() const
{
    return m_dialogs.data();
}

void AssetGraphViewState::setScope(AppScope *scope)
{
    if (m_scope == scope)
        return;
    if (m_scope)
        disconnect(m_scope, nullptr, this, nullptr);
    m_scope = scope;
    emit scopeChanged();
    if (m_scope) {
        // The repository provider belongs to the library: a switch brings another one.
        connect(m_scope, &AppScope::librarySwitched, this, &AssetGraphViewState::follow);
        connect(&RelationshipRefresh::of(*m_scope), &RelationshipRefresh::bumped, this, &AssetGraphViewState::onRefresh);
    }
    // Also run for a null scope: follow then clears the provider, and sync disposes the controller
    // and empties the lists.
    follow();
}

void AssetGraphViewState::setDialogs(DialogHost *dialogs)
{
    if (m_dialogs == dialogs)
        return;
    m_dialogs = dialogs;
    emit dialogsChanged();
}

void AssetGraphViewState::setAssetId(const QString &assetId)
{
    if (m_assetId == assetId)
        return;
    m_assetId = assetId;
    emit assetIdChanged();
    // Only a controller that already explores an asset is restarted here; one without an asset
    // gets its first from sync. An empty id leaves the shown graph in place.
    if (m_controller && m_controller->assetId() && !assetId.isEmpty()) {
        // Another asset: a fresh canvas.
        m_slots = {};
        m_selectedId.reset();
        ++m_canvasGeneration;
        later([assetId](const auto &controller) { controller->explore(assetId); });
    }
    // After the branch above the controller still has its old asset, so sync queues no second
    // exploration and only rebuilds with the emptied slots.
    sync();
}

void AssetGraphViewState::follow()
{
    // The old provider is cut off before the pointer moves on, so its later changes no longer
    // reach sync.
    if (m_provider)
        disconnect(m_provider, nullptr, this, nullptr);
    m_provider = nullptr;
    if (m_scope) {
        auto &provider = RelationshipRepositoryProvider::of(*m_scope);
        m_provider = &provider;
        connect(&provider, &LibraryRepositorySource::repositoryChanged, this, &AssetGraphViewState::sync);
    }
    sync();
}

bool AssetGraphViewState::isCurrent(const std::shared_ptr<AssetGraphController> &controller) const
{
    if (!controller || controller != m_controller || controller->disposed() || !m_scope)
        return false;
    // follow assigns m_provider only from a RelationshipRepositoryProvider, which is what makes
    // this cast valid here and in the other methods.
    auto *provider = static_cast<RelationshipRepositoryProvider *>(m_provider.data());
    // Catches the gap in which the provider already has another repository but sync has not yet
    // replaced the controller.
    return provider && provider->repository() == controller->repository();
}

// Posts `fn` to the next turn of the event loop, so the setter or signal handler under way
// finishes first. The controller is the one current at posting, and it is tested again when the
// timer fires.
void AssetGraphViewState::later(std::function<void(const std::shared_ptr<AssetGraphController> &)> fn)
{
    QPointer<AssetGraphViewState> self(this);
    // Held weakly so a queued call does not keep a replaced controller alive; a failed lock yields
    // null, which isCurrent refuses.
    const std::weak_ptr<AssetGraphController> weak = m_controller;
    QTimer::singleShot(0, this, [self, weak, fn = std::move(fn)] {
        const auto controller = weak.lock();
        if (self && self->isCurrent(controller))
            fn(controller);
    });
}

void AssetGraphViewState::sync()
{
    auto *provider = static_cast<RelationshipRepositoryProvider *>(m_provider.data());
    std::shared_ptr<RelationshipRepository> repository = provider ? provider->repository() : nullptr;
    if (repository != m_repository) {
        // Disposed before the reset, because an edit in progress may hold the last reference and
        // would otherwise go on with a live controller.
        if (m_controller)
            m_controller->dispose();
        m_controller.reset();
        m_repository = repository;
        m_selectedId.reset();
        m_slots = {};
        ++m_canvasGeneration;
        // The new controller starts from the counter as it stands, so bumps raised before it
        // existed do not make it explore again.
        if (m_scope)
            m_seenRefresh = RelationshipRefresh::of(*m_scope).globalCounter();
        if (m_repository) {
            m_controller = AssetGraphController::make(m_repository);
            // The controller can outlive this object, so the listener must not hold a plain
            // `this`.
            QPointer<AssetGraphViewState> self(this);
            m_controller->setListener([self] {
                if (self)
                    self->rebuild();
            });
        }
    }
    if (m_controller && !m_controller->assetId() && !m_assetId.isEmpty()) {
        const QString id = m_assetId;
        later([id](const auto &controller) {
            // Several syncs in one turn can each queue this call; the test drops those that run
            // once an asset is set.
            if (!controller->assetId())
                controller->explore(id);
        });
    }
    rebuild();
}

void AssetGraphViewState::onRefresh()
{
    if (!m_scope || !m_controller || !m_controller->assetId())
        return;
    // With 4 seen and the counter at 5, the first signal stores 5 and goes on; another signal at 5
    // returns here.
    const quint64 counter = RelationshipRefresh::of(*m_scope).globalCounter();
    if (counter == m_seenRefresh)
        return;
    // Stored before the test for a running edit, so that edit's own bump counts as seen and is not
    // picked up by a later signal.
    m_seenRefresh = counter;
    // An edit of this screen reloads by itself; its own bump must not walk twice.
    if (m_controller->mutating())
        return;
    later([](const auto &controller) { controller->explore(*controller->assetId()); });
}

// The result points into the controller's projection and holds only until that changes, so callers
// copy what they need before anything asynchronous.
const Asset *AssetGraphViewState::selectedAsset() const
{
    if (!m_controller)
        return nullptr;
    // Without a selection the explored asset stands in. A selected id that the projection lacks
    // gives null, not that fallback.
    const std::optional<QString> wanted = m_selectedId ? m_selectedId : m_controller->assetId();
    if (!wanted)
        return nullptr;
    for (const Asset &asset : m_controller->projection().assets)
        if (asset.id == *wanted)
            return &asset;
    return nullptr;
}

const AssetRelation *AssetGraphViewState::relationById(const QString &id) const
{
    if (!m_controller)
        return nullptr;
    for (const AssetRelation &relation : m_controller->projection().relations)
        if (relation.id == id)
            return &relation;
    return nullptr;
}

QString AssetGraphViewState::selectedAssetId() const
{
    const Asset *asset = selectedAsset();
    return asset ? asset->id : QString();
}

QString AssetGraphViewState::inspectorTitle() const
{
    const Asset *asset = selectedAsset();
    return asset ? nameOf(*asset) : QString();
}

void AssetGraphViewState::rebuild()
{
    // Cleared first, so without a controller the empty lists are what gets published.
    m_boxes.clear();
    m_edges.clear();
    m_inspectorRows.clear();
    if (m_controller) {
        const AssetGraphProjection &projection = m_controller->projection();
        QStringList ids;
        for (const Asset &asset : projection.assets)
            ids.append(asset.id);
        // Must come before the loop below, which dereferences the position of each asset in the
        // projection.
        m_slots.place(ids);
        for (const Asset &asset : projection.assets) {
            const QPointF at = *m_slots.position(asset.id);
            m_boxes.append({asset.id, nameOf(asset), at.x(), at.y()});
        }
        for (const AssetRelation &relation : projection.relations) {
            const auto from = m_slots.position(relation.sourceAssetId), to = m_slots.position(relation.targetAssetId);
            // A relation with an end that has no slot draws no edge, though it can still appear in
            // the inspector.
            if (from && to)
                m_edges.append({*from, *to, relation.relationshipType});
        }
        if (const Asset *asset = selectedAsset()) {
            const AppLocalizations &texts = Localization::textsFor(this);
            QHash<QString, QString> names;
            for (const Asset &a : projection.assets)
                names.insert(a.id, a.filename);
            for (const AssetRelation &relation : inspectedRelations(projection.relations, asset->id)) {
                const QString far = relation.other(asset->id);
                // The far end goes by its file name, not its title, and by its bare id when the
                // projection does not hold it.
                m_inspectorRows.append({relation.id, relationDirectionLabel(texts, relation, asset->id) + QStringLiteral(" · ") +
                                                         relationRoleLabel(texts, relation) + QStringLiteral(" · ") + names.value(far, far)});
            }
        }
    }
    m_notifier.publish(*this);
}

void AssetGraphViewState::select(const QString &assetId)
{
    m_selectedId = assetId;
    // The inspector rows depend on the selection, so a new one needs a full rebuild and not just a
    // changed id.
    rebuild();
}

void AssetGraphViewState::retry()
{
    // Ignored while a load is running, so repeated presses do not start the walk over.
    if (m_controller && m_controller->assetId() && !m_controller->loading())
        m_controller->explore(*m_controller->assetId());
}

void AssetGraphViewState::retryRepository()
{
    if (auto *provider = static_cast<RelationshipRepositoryProvider *>(m_provider.data()))
        provider->refresh();
}

double AssetGraphViewState::fitScale(double width, double height) const
{
    QList<QPointF> positions;
    if (m_controller)
        for (const Asset &asset : m_controller->projection().assets)
            positions.append(*m_slots.position(asset.id));
    // 0 tells the caller that there is no scale to apply.
    return GraphGeometry::fitScale(QSizeF(width, height), positions).value_or(0);
}

GraphActionContext AssetGraphViewState::actionContext() const
{
    // The callback holds this object and the controller weakly: an open dialog prolongs neither
    // through it, and the test turns false once either is gone.
    QPointer<const AssetGraphViewState> self(this);
    const std::weak_ptr<AssetGraphController> weak = m_controller;
    return {m_scope, m_dialogs, [self, weak] { return self && self->isCurrent(weak.lock()); }};
}

void AssetGraphViewState::openSelected()
{
    const Asset *asset = selectedAsset();
    if (!asset || !m_controller)
        return;
    const GraphActionContext context = actionContext();
    QPointer<AssetGraphViewState> self(this);
    m_controller->openMedia(asset->id, [context, self](Asset opened) -> QCoro::Task<void> {
        // Tested again because the callback gets its asset after openMedia has started; it also
        // has to come before the scope is dereferenced.
        if (!context.live())
            co_return;
        auto opening = syncDetailNavigation(*context.scope, self.data(), opened.id, opened, {.pushHistory = true});
        co_await opening;
    });
}

void AssetGraphViewState::exploreSelected()
{
    const Asset *asset = selectedAsset();
    if (asset && m_controller)
        m_controller->explore(asset->id);
}

void AssetGraphViewState::attach(const QString &direction)
{
    const Asset *asset = selectedAsset();
    if (!asset || !m_controller)
        return;
    // Any text other than "parent" or "child" counts as a peer.
    const RelationDirection d = direction == QLatin1String("parent") ? RelationDirection::parent
                                : direction == QLatin1String("child") ? RelationDirection::child
                                                                      : RelationDirection::peer;
    attachGraphRelation(actionContext(), m_controller, *asset, d);
}

void AssetGraphViewState::detach(const QString &relationId)
{
    const AssetRelation *relation = relationById(relationId);
    if (!relation || !m_controller || !m_scope)
        return;
    QPointer<AppScope> scope = m_scope;
    // Copied before the call, since `relation` points into the projection and may be gone when the
    // success callback runs.
    const QStringList ends{relation->sourceAssetId, relation->targetAssetId};
    m_controller->detach(*relation, [scope, ends] {
        if (scope)
            refreshGraphRelationships(*scope, ends);
    });
}

void AssetGraphViewState::editRole(const QString &relationId)
{
    const AssetRelation *relation = relationById(relationId);
    // An id no longer in the projection does nothing; otherwise the relation is copied into the
    // coroutine before the role dialog suspends it.
    if (relation && m_controller)
        editGraphRelationRole(actionContext(), m_controller, *relation);
}
