/*
 * Keeps a region draft as one value: an operation builds the next RegionEditorState and hands it
 * to setState, which drops equal states and announces the rest. Operations that change the shape,
 * name or selection return early while a save or delete runs, except sessionEnded. Vertices placed
 * before a polygon is closed and the finished shape have separate undo stacks. Save and delete are
 * coroutines: they copy what they need, and check that the controller still exists before touching
 * members after a wait. Callers outside learn of results through the dependencies, which mark
 * regions and assets stale and move the details panel.
 */
#include "region_editor_controller.h"

#include "spatial_region_geometry.h"

#include <QPointer>
#include <QPolygonF>
#include <QRectF>
#include <QUuid>

#include <stdexcept>

QString regionLabel(const Asset &region)
{
    if (region.title && !region.title->isEmpty())
        return *region.title;
    return region.filename;
}

namespace {

QString labelOr(const std::optional<Asset> &region, const QString &fallback)
{
    return region ? regionLabel(*region) : fallback;
}

// Two opposite corners are enough for a rectangle, since the caller only takes the bounding box of
// these points.
QList<QPointF> boundsPoints(const SpatialSelectionGeometry &shape)
{
    if (auto rect = spatialRectangleRect(shape))
        return {QPointF(rect->left, rect->top), QPointF(rect->right, rect->bottom)};
    if (auto points = spatialPolygonPoints(shape))
        return *points;
    if (const auto *point = shape.as<SpatialSelectionGeometry_Point>())
        return {QPointF(point->x, point->y)};
    return {};
}

} // namespace

RegionEditorController::RegionEditorController(QString assetId, Dependencies deps, QObject *parent)
    : QObject(parent), m_assetId(std::move(assetId)), m_deps(std::move(deps))
{
    m_notifier.prime(*this);
}

QRectF RegionEditorController::shapeBounds() const
{
    if (!m_state.geometry)
        return {};
    return QPolygonF(boundsPoints(*m_state.geometry)).boundingRect();
}

// The new state is stored before anything is announced, so a handler that reads the controller
// sees the new values. An equal state returns without a signal, so calling an operation that
// changes nothing causes no repaint.
void RegionEditorController::setState(RegionEditorState next)
{
    if (next == m_state)
        return;
    m_state = std::move(next);
    m_notifier.publish(*this);
    emit stateChanged();
}

// Besides the undo stacks this drops the pending save values, so the next save counts as a new
// request. It must run when a draft starts or ends, but not between failed attempts of one draft,
// or a retry would lose the id that ties it to the first.
void RegionEditorController::resetHistory()
{
    m_geometryUndo.clear();
    m_geometryRedo.clear();
    m_vertexUndo.clear();
    m_vertexRedo.clear();
    m_pendingRequestId.reset();
    m_pendingRegionId.reset();
    m_pendingGeometry.reset();
    m_pendingName.reset();
}

void RegionEditorController::push(QList<SpatialSelectionGeometry> &stack, const SpatialSelectionGeometry &shape)
{
    stack.append(shape);
    // The 201st step pushes out the oldest, so a long edit keeps its latest 200.
    if (stack.size() > kHistoryLimit)
        stack.removeFirst();
}

void RegionEditorController::push(QList<QList<QPointF>> &stack, const QList<QPointF> &vertices)
{
    stack.append(vertices);
    if (stack.size() > kHistoryLimit)
        stack.removeFirst();
}

// Starting from a blank state also drops the selected region, its name and any error. The focus
// counter is carried over here and wherever a state is built afresh, because falling back to 0
// would look like a change to whoever watches it.
bool RegionEditorController::chooseMode(int mode)
{
    if (m_state.saving || m_state.hasDraft())
        return false;
    RegionEditorState next;
    next.mode = RegionEditorMode::Value(mode);
    next.nameFocusRequest = m_state.nameFocusRequest;
    setState(next);
    return true;
}

void RegionEditorController::beginRectangle(QPointF normalized, const QString &defaultName)
{
    if (m_state.saving || m_state.mode != RegionEditorMode::Rectangle || m_state.hasDraft())
        return;
    resetHistory();
    RegionEditorState next;
    next.mode = RegionEditorMode::Rectangle;
    // The rectangle starts with no size, both corners on the given point, and grows through
    // setGeometry. Setting editing makes it a draft at once, so a second beginRectangle is refused
    // until this one ends.
    next.geometry = spatialRectangleGeometryFromRect({normalized.x(), normalized.y(), normalized.x(), normalized.y()});
    next.name = defaultName;
    next.editing = true;
    next.nameFocusRequest = m_state.nameFocusRequest;
    setState(next);
}

// Records no undo step, so that a continuous drag does not fill the history. The caller runs
// checkpoint once before the first change to make the whole move one step.
void RegionEditorController::setGeometry(const SpatialSelectionGeometry &shape)
{
    if (m_state.saving || !m_state.editing)
        return;
    RegionEditorState next = m_state;
    next.geometry = shape;
    next.error.reset();
    setState(next);
}

void RegionEditorController::finishRectangle()
{
    if (m_state.saving || !m_state.editing)
        return;
    RegionEditorState next = m_state;
    // canSave requires select mode, so leaving rectangle mode here is what makes the drawn shape
    // savable. Raising the counter asks for the name field to take focus.
    next.mode = RegionEditorMode::Select;
    next.nameFocusRequest += 1;
    next.error.reset();
    setState(next);
}

void RegionEditorController::addVertex(QPointF normalized, const QString &defaultName)
{
    if (m_state.saving || m_state.mode != RegionEditorMode::Polygon || m_state.geometry)
        return;
    // The stack holds whole vertex lists as they were before the change, so undo only has to put
    // one back. A new vertex clears redo, since the undone steps no longer follow from the current
    // list.
    push(m_vertexUndo, m_state.vertices);
    m_vertexRedo.clear();
    RegionEditorState next;
    next.mode = RegionEditorMode::Polygon;
    next.vertices = m_state.vertices;
    next.vertices.append(normalized);
    // The default name is used only while the name is empty, so a name typed between two vertices
    // survives the next one.
    next.name = m_state.name.isEmpty() ? defaultName : m_state.name;
    next.nameFocusRequest = m_state.nameFocusRequest;
    setState(next);
}

void RegionEditorController::removeVertex()
{
    if (m_state.saving || m_state.vertices.isEmpty())
        return;
    push(m_vertexUndo, m_state.vertices);
    m_vertexRedo.clear();
    RegionEditorState next = m_state;
    next.vertices.removeLast();
    next.error.reset();
    setState(next);
}

// Turns the placed vertices into an editable shape. With fewer than three vertices or a geometry
// that fails validation it returns false and leaves the vertices in place, so drawing can go on.
bool RegionEditorController::closePolygon(QSizeF sourceSize)
{
    if (m_state.saving || m_state.vertices.size() < 3)
        return false;
    const SpatialSelectionGeometry polygon = spatialPolygonGeometryFromOffsets(m_state.vertices);
    if (!validRegionGeometry(polygon, sourceSize))
        return false;
    // The vertex history goes with the open polygon: from here undo works on the closed shape and
    // cannot reopen it.
    resetHistory();
    RegionEditorState next = m_state;
    next.mode = RegionEditorMode::Select;
    next.geometry = polygon;
    next.vertices.clear();
    next.editing = true;
    next.nameFocusRequest += 1;
    next.error.reset();
    setState(next);
    return true;
}

// Call before changing the shape, not after: it stores the current geometry as the one undo
// returns to.
void RegionEditorController::checkpoint()
{
    if (!m_state.geometry)
        return;
    push(m_geometryUndo, *m_state.geometry);
    m_geometryRedo.clear();
}

// Undo and redo are the same move with the stacks swapped: the current value goes to the target
// and the last of the source replaces it. With vertices A, B and an undo stack of [], [A], undo
// puts [A, B] on redo and leaves [A] on screen.
void RegionEditorController::undo(bool redo)
{
    if (m_state.saving)
        return;
    // Polygon mode without a geometry means the polygon is still open, so the steps are vertices
    // rather than shapes.
    if (m_state.mode == RegionEditorMode::Polygon && !m_state.geometry) {
        auto &source = redo ? m_vertexRedo : m_vertexUndo;
        auto &target = redo ? m_vertexUndo : m_vertexRedo;
        if (source.isEmpty())
            return;
        push(target, m_state.vertices);
        RegionEditorState next = m_state;
        next.vertices = source.takeLast();
        next.error.reset();
        setState(next);
        return;
    }
    if (!m_state.editing || !m_state.geometry)
        return;
    auto &source = redo ? m_geometryRedo : m_geometryUndo;
    auto &target = redo ? m_geometryUndo : m_geometryRedo;
    if (source.isEmpty())
        return;
    push(target, *m_state.geometry);
    RegionEditorState next = m_state;
    next.geometry = source.takeLast();
    next.error.reset();
    setState(next);
}

void RegionEditorController::setName(const QString &name)
{
    if (m_state.saving)
        return;
    RegionEditorState next = m_state;
    next.name = name;
    next.error.reset();
    setState(next);
}

// The state carries a counter rather than a flag, so that asking twice gives two different states
// and setState does not drop the second request.
void RegionEditorController::focusName()
{
    RegionEditorState next = m_state;
    next.nameFocusRequest += 1;
    setState(next);
}

// Refused while there is a draft, so picking another region cannot discard unsaved work. The shape
// is shown but not editable until edit is called.
void RegionEditorController::select(const SpatialSelection &selection, const std::optional<Asset> &region)
{
    if (m_state.saving || m_state.hasDraft())
        return;
    RegionEditorState next;
    next.geometry = selection.geometry;
    next.selection = selection;
    next.region = region;
    next.name = labelOr(region, QString());
    next.nameFocusRequest = m_state.nameFocusRequest;
    setState(next);
    if (m_deps.setContextual)
        m_deps.setContextual(ContextualSelection(SpatialSelectionContextualSelection{selection}));
}

void RegionEditorController::edit()
{
    if (m_state.saving || m_state.editing || !m_state.vertices.isEmpty() || !m_state.selection)
        return;
    // Clearing the history makes the saved shape the earliest point undo can reach.
    resetHistory();
    RegionEditorState next = m_state;
    if (next.region && m_deps.cachedAsset) {
        // The asset may have been renamed since it was selected, so the library's copy, when there
        // is one, replaces the region and the name the edit starts from.
        if (auto current = m_deps.cachedAsset(next.region->id)) {
            next.region = current;
            next.name = regionLabel(*current);
        }
    }
    next.editing = true;
    next.error.reset();
    setState(next);
}

void RegionEditorController::cancel()
{
    if (m_state.saving)
        return;
    resetHistory();
    if (!m_state.selection) {
        RegionEditorState next;
        next.nameFocusRequest = m_state.nameFocusRequest;
        setState(next);
        return;
    }
    RegionEditorState next;
    // The selection still holds the geometry as last saved, since edits only touch the state's own
    // geometry. Restoring from it undoes the edit but leaves the region selected.
    next.geometry = m_state.selection->geometry;
    next.selection = m_state.selection;
    next.region = m_state.region;
    next.name = labelOr(m_state.region, QString());
    next.nameFocusRequest = m_state.nameFocusRequest;
    setState(next);
}

void RegionEditorController::clearSelection()
{
    if (m_state.saving || m_state.editing || !m_state.vertices.isEmpty())
        return;
    RegionEditorState next;
    next.nameFocusRequest = m_state.nameFocusRequest;
    setState(next);
}

// Select mode is part of the test because a rectangle still being drawn is already editing, yet
// not finished. A name of blanks alone does not count as a name.
bool RegionEditorController::canSave(QSizeF sourceSize) const
{
    return m_state.editing && m_state.geometry && m_state.mode == RegionEditorMode::Select && !m_state.name.trimmed().isEmpty() &&
           !m_state.saving && validRegionGeometry(*m_state.geometry, sourceSize);
}

// The controller and size are passed as parameters, which the coroutine keeps for its whole run.
// Captures would live in the temporary lambda object and be gone after the first wait.
void RegionEditorController::saveAt(QSizeF sourceSize)
{
    // The outcome is in the state (its error on failure); nothing waits for it here.
    [](QPointer<RegionEditorController> self, QSizeF size) -> QCoro::Task<void> {
        if (self)
            co_await self->save(size);
    }(this, sourceSize);
}

// Returns nothing when the selection has no region asset, and throws when it has more than one, as
// there is no telling which is meant. No member is read after the wait, so the controller may go
// away meanwhile.
QCoro::Task<std::optional<Asset>> RegionEditorController::onlyRegionOf(QString selectionId, QString sharedMessage)
{
    auto listing = m_deps.repository().regionAssetsBySelection(m_assetId);
    const RegionAssetsBySelection all = co_await listing;
    for (const auto &[id, assets] : all) {
        if (id != selectionId)
            continue;
        if (assets.size() > 1)
            throw SemanticMediaStateError(sharedMessage.toStdString());
        if (assets.size() == 1)
            co_return assets.first();
    }
    co_return std::nullopt;
}

// Saves in one of two ways: a draft whose region asset is known or can be looked up is updated in
// place, otherwise a region is created and then updated if it differs from the draft. Returns true
// once the repository has the result, even if the controller has gone by then.
QCoro::Task<bool> RegionEditorController::save(QSizeF sourceSize)
{
    if (!canSave(sourceSize))
        co_return false;
    QPointer<RegionEditorController> self(this);
    const RegionEditorState draft = m_state;
    const QString trimmedName = draft.name.trimmed();
    // The id, geometry and name are fixed at the first attempt and sent unchanged on a retry, so
    // the same id never goes with different content. If "A" fails and the user types "B", the
    // retry still sends "A", and the comparison further down then updates it to "B".
    if (!m_pendingRequestId)
        m_pendingRequestId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // For a saved selection the create call gets its stored geometry; the edited shape follows
    // through the update below.
    if (!m_pendingGeometry)
        m_pendingGeometry = draft.selection ? draft.selection->geometry : *draft.geometry;
    if (!m_pendingName)
        m_pendingName = trimmedName;
    RegionEditorState busy = m_state;
    busy.saving = true;
    busy.error.reset();
    setState(busy);

    // Copies for use after the waits, when the controller may no longer exist.
    const QString assetId = m_assetId;
    const Dependencies deps = m_deps;
    try {
        std::optional<Asset> region = draft.region;
        if (!region && draft.selection) {
            auto only = onlyRegionOf(draft.selection->id, QStringLiteral("Choose a region asset before editing a shared selection"));
            region = co_await only;
        }
        std::optional<SpatialSelection> saved;
        std::optional<Asset> savedRegion;
        if (region) {
            auto update = deps.repository().updateNamedRegion(
                {.geometry = *draft.geometry, .regionAssetId = region->id, .sourceAssetId = assetId, .title = trimmedName});
            saved = co_await update;
            auto listing = deps.repository().regionAssetsBySelection(assetId);
            const RegionAssetsBySelection all = co_await listing;
            bool listed = false;
            // Several region assets can share one selection, so each of them is reported as
            // changed, not just the one edited.
            for (const auto &[id, assets] : all)
                if (id == saved->id) {
                    listed = true;
                    for (const Asset &a : assets)
                        if (deps.assetChanged)
                            deps.assetChanged(a.id);
                }
            if (!listed && deps.assetChanged)
                deps.assetChanged(region->id);
            auto fetch = deps.repository().assetById(region->id);
            savedRegion = co_await fetch;
        } else {
            // Unlike the update above, this branch reads the pending members, so it cannot go on
            // without the controller.
            if (!self)
                co_return false;
            QString regionId;
            // An earlier attempt created the region but failed at a later step, so creation is
            // skipped and the attempt resumes from there.
            if (m_pendingRegionId) {
                regionId = *m_pendingRegionId;
            } else {
                NewSpatialSelection request;
                request.assetId = assetId;
                request.coordinateSpace = SpatialCoordinateSpace::normalizedSource;
                request.geometry = *m_pendingGeometry;
                request.authority = SemanticAuthority::manual;
                request.provenance.origin = SemanticProvenanceOrigin::user;
                std::optional<QString> existing;
                if (draft.selection)
                    existing = draft.selection->id;
                auto create = deps.repository().createNamedRegion(
                    {.clientKey = *m_pendingRequestId, .existingSelectionId = existing, .selection = request, .title = *m_pendingName});
                regionId = co_await create;
                if (self)
                    m_pendingRegionId = regionId;
            }
            // Announced before the reads below, because the region now exists even if one of them
            // fails.
            if (deps.regionsChanged)
                deps.regionsChanged(assetId);
            auto selectionOf = deps.repository().selectionForRegion(regionId);
            saved = co_await selectionOf;
            auto fetch = deps.repository().assetById(regionId);
            savedRegion = co_await fetch;
            // Right after a first creation from a new shape this normally matches and no second
            // write is needed. It differs when the draft changed between attempts or when an
            // existing selection was edited.
            const bool same = saved->geometry == *draft.geometry && savedRegion && regionLabel(*savedRegion) == trimmedName;
            if (!same) {
                auto update = deps.repository().updateNamedRegion(
                    {.geometry = *draft.geometry, .regionAssetId = regionId, .sourceAssetId = assetId, .title = trimmedName});
                saved = co_await update;
                auto again = deps.repository().assetById(regionId);
                savedRegion = co_await again;
            }
        }
        if (!savedRegion)
            throw SemanticMediaStateError("Saved Region asset is unavailable");
        if (deps.regionsChanged)
            deps.regionsChanged(assetId);
        if (deps.assetChanged) {
            deps.assetChanged(savedRegion->id);
            deps.assetChanged(assetId);
        }
        // The listeners above have been told through the copied dependencies, so nothing is left
        // to do for a controller that is gone.
        if (!self)
            co_return true;
        RegionEditorState done;
        done.geometry = saved->geometry;
        done.selection = saved;
        done.region = savedRegion;
        done.name = savedRegion->title && !savedRegion->title->isEmpty() ? *savedRegion->title : trimmedName;
        // Read from the current state, not the draft copy, because focusName may raise the counter
        // while the save runs.
        done.nameFocusRequest = m_state.nameFocusRequest;
        setState(done);
        if (m_deps.setContextual)
            m_deps.setContextual(ContextualSelection(SpatialSelectionContextualSelection{*saved}));
        // Only success drops the pending request; the failure path below keeps it for the retry.
        resetHistory();
        co_return true;
    } catch (const std::exception &e) {
        if (!self)
            co_return false;
        // The draft stays as it is, still editing, with the error beside it, so the user can
        // correct it and save again.
        RegionEditorState failed = m_state;
        failed.saving = false;
        failed.error = QString::fromUtf8(e.what());
        setState(failed);
        co_return false;
    }
}

// With a region asset, the asset is deleted; a selection that has none is deleted itself. When no
// asset is given it is looked up first, and a shared selection fails instead of losing one of its
// regions by chance.
QCoro::Task<bool> RegionEditorController::deleteSelection(SpatialSelection selection, std::optional<Asset> region)
{
    if (m_state.saving || m_state.hasDraft())
        co_return false;
    QPointer<RegionEditorController> self(this);
    const RegionEditorState before = m_state;
    RegionEditorState busy = m_state;
    busy.saving = true;
    setState(busy);
    const QString assetId = m_assetId;
    const Dependencies deps = m_deps;
    try {
        if (!region) {
            auto only = onlyRegionOf(selection.id, QStringLiteral("Choose a region asset before deleting a shared selection"));
            region = co_await only;
        }
        if (!region) {
            auto remove = deps.repository().deleteSpatialSelection(selection.id);
            // A false answer is thrown so that it ends in the same recovery as a failed call.
            if (!co_await remove)
                throw SemanticMediaStateError("Region selection was not deleted");
        } else {
            auto remove = deps.deleteAsset(region->id);
            co_await remove;
        }
        // Read before the source's record is made stale below, which empties the cache of it.
        const bool sourceAtHand = deps.cachedAsset && deps.cachedAsset(assetId);
        if (deps.regionsChanged)
            deps.regionsChanged(assetId);
        if (deps.assetChanged) {
            deps.assetChanged(assetId);
            if (region)
                deps.assetChanged(region->id);
        }
        if (!self)
            co_return true;
        resetHistory();
        RegionEditorState cleared;
        cleared.nameFocusRequest = m_state.nameFocusRequest;
        setState(cleared);
        // The details leave the deleted region: for the image when its record is at hand, and
        // for nothing otherwise, never still for the region.
        if (m_deps.setContextual) {
            const auto current = m_deps.contextual ? m_deps.contextual() : std::nullopt;
            const auto *spatial = current ? std::get_if<SpatialSelectionContextualSelection>(&*current) : nullptr;
            if (sourceAtHand)
                m_deps.setContextual(ContextualSelection(AssetContextualSelection{}));
            else if (spatial && spatial->selection.id == selection.id)
                m_deps.setContextual(std::nullopt);
        }
        co_return true;
    } catch (const std::exception &) {
        // Puts back the state from before the delete, selection included. The failure is told by
        // the return value alone, without setting an error.
        if (self)
            setState(before);
        co_return false;
    }
}

void RegionEditorController::syncRegionMetadata(const Asset &region)
{
    if (m_state.saving || !m_state.region || m_state.region->id != region.id)
        return;
    const QString oldLabel = regionLabel(*m_state.region);
    const QString newLabel = regionLabel(region);
    if (oldLabel != newLabel && m_deps.regionsChanged)
        m_deps.regionsChanged(m_assetId);
    RegionEditorState next = m_state;
    next.region = region;
    // With the old label "Door", a draft name of "Gate" was typed by the user and is kept when the
    // asset becomes "Window"; a draft name still reading "Door" follows to "Window".
    const bool typed = m_state.hasDraft() && m_state.name != oldLabel;
    if (!typed)
        next.name = newLabel;
    setState(next);
}

// Does not wait for a save or delete in flight: the state is emptied at once, whatever it holds.
void RegionEditorController::sessionEnded()
{
    resetHistory();
    RegionEditorState next;
    next.nameFocusRequest = m_state.nameFocusRequest;
    setState(next);
    if (!m_deps.contextual || !m_deps.setContextual)
        return;
    const auto current = m_deps.contextual();
    const auto *spatial = current ? std::get_if<SpatialSelectionContextualSelection>(&*current) : nullptr;
    // A panel showing something else, or a region of another image, is left alone.
    if (!spatial || spatial->selection.assetId != m_assetId)
        return;
    if (m_deps.cachedAsset && m_deps.cachedAsset(m_assetId))
        m_deps.setContextual(ContextualSelection(AssetContextualSelection{}));
    else
        m_deps.setContextual(std::nullopt);
}
