/*
 * Turns taps, drags, hovering and keys over a picture into calls on a region editor, which holds
 * the mode, draft and geometry. Positions arrive in display coordinates and are converted through
 * a projection built from the last setLayout(). A drag runs press(), dragStart(), dragUpdate() and
 * then dragEnd() or dragCancel(); the recorded press and the geometry at the start carry it, and
 * clearDrag() drops both. A tap that finds several regions parks its candidates until choose() is
 * called. The editor is held weakly, so its absence is checked before use.
 */
#include "region_canvas_state.h"

#include "region_editor_controller.h"
#include "spatial_region_geometry.h"

#include <cmath>

RegionCanvasState::RegionCanvasState(QPointer<RegionEditorController> editor, Dependencies deps)
    : m_editor(std::move(editor)), m_deps(std::move(deps))
{
}

void RegionCanvasState::setLayout(QSizeF sourceSize, QSizeF viewportSize, double scale)
{
    m_sourceSize = sourceSize;
    m_viewportSize = viewportSize;
    // Zero, negative, infinite and NaN scales all become 1; NaN already fails the comparison with
    // 0.
    m_scale = scale > 0 && std::isfinite(scale) ? scale : 1;
}

// An absent regionAssets differs from an empty one. While it is absent, taps in Select mode, drags
// without a draft and nudges that would open a selection do nothing, since it is unknown which
// assets a selection has.
void RegionCanvasState::setRegions(QList<SpatialSelection> selections, std::optional<RegionAssetsBySelection> regionAssets)
{
    m_selections = std::move(selections);
    m_regionAssets = std::move(regionAssets);
}

QString RegionCanvasState::defaultName(bool french) const
{
    // The number is the count of current selections plus one: with two of them the name is "Region
    // 3".
    const QString number = QString::number(m_selections.size() + 1);
    return (french ? QStringLiteral("Région ") : QStringLiteral("Region ")) + number;
}

// Gives nothing until both sizes are usable, with at least one source pixel each way. Hit tests
// then report a miss.
std::optional<SpatialMediaProjection> RegionCanvasState::projection() const
{
    if (m_sourceSize.width() < 1 || m_sourceSize.height() < 1 || m_viewportSize.width() <= 0 || m_viewportSize.height() <= 0)
        return std::nullopt;
    return SpatialMediaProjection::forView(m_sourceSize, m_viewportSize);
}

std::optional<QPointF> RegionCanvasState::normalized(QPointF position) const
{
    const auto p = projection();
    if (!p)
        return std::nullopt;
    return p->displayPointToNormalized(position);
}

// Without a projection every position becomes (0, 0), so in dragUpdate() start and end coincide
// and the delta is zero.
QPointF RegionCanvasState::normalizedClamped(QPointF position) const
{
    const auto p = projection();
    return p ? p->displayPointToNormalizedClamped(position) : QPointF();
}

std::optional<int> RegionCanvasState::hitVertex(QPointF position, const QList<QPointF> &points) const
{
    const auto p = projection();
    if (!p)
        return std::nullopt;
    // Vertices are compared in display space, where the tolerance applies. When several lie within
    // reach, the first in list order wins.
    for (int i = 0; i < points.size(); ++i)
        if (hitTestPointProximity(position, p->normalizedPointToDisplay(points[i]), tolerance()))
            return i;
    return std::nullopt;
}

bool RegionCanvasState::hitGeometry(QPointF position, const SpatialSelectionGeometry &shape) const
{
    const auto p = projection();
    if (!p)
        return false;
    if (auto points = spatialPolygonPoints(shape)) {
        // Asks whether an index was found, not whether it is nonzero, so vertex 0 counts. Testing
        // vertices first lets a press slightly outside the outline still grab a corner.
        if (hitVertex(position, *points))
            return true;
        const auto n = normalized(position);
        return n && hitTestPolygonBody(*n, *points);
    }
    // Edges and corners count as hits along with the body; hover() and dragStart() repeat this
    // test to learn which part was meant.
    if (auto rect = spatialRectangleRect(shape))
        return hitTestRectRegion(position, p->normalizedRectToDisplay(*rect), tolerance(), tolerance()) != RectHitRegion::none;
    return false;
}

// An empty list means either that assets are not loaded or that the selection has none. Callers
// that must tell these apart check m_regionAssets first.
QList<Asset> RegionCanvasState::regionAssetsOf(const QString &selectionId) const
{
    if (!m_regionAssets)
        return {};
    for (const auto &[id, assets] : *m_regionAssets)
        if (id == selectionId)
            return assets;
    return {};
}

bool RegionCanvasState::doubleTapEnabled() const
{
    if (!m_editor || m_editor->saving())
        return false;
    const auto &s = m_editor->state();
    return s.mode == RegionEditorMode::Polygon || (s.mode == RegionEditorMode::Select && !s.hasDraft() && !m_selections.isEmpty());
}

// Kept because dragStart() ignores its own position and works from this point; without a press,
// drags are refused.
void RegionCanvasState::press(QPointF position)
{
    m_press = position;
}

void RegionCanvasState::tap(QPointF position, bool edit)
{
    if (!m_editor || m_choosing || m_panning || m_editor->saving())
        return;
    const auto at = normalized(position);
    if (!at)
        return;
    const auto &s = m_editor->state();
    const QString name = defaultName(m_french);
    if (s.mode == RegionEditorMode::Polygon) {
        // Closing takes three vertices. With two, a tap on the first one adds a third vertex
        // instead.
        if (s.vertices.size() >= 3 && hitVertex(position, {s.vertices.first()}))
            m_editor->closePolygon(m_sourceSize);
        else
            m_editor->addVertex(*at, name);
        return;
    }
    if (s.mode != RegionEditorMode::Select || s.hasDraft() || !m_regionAssets)
        return;
    const QList<SpatialSelection> hits = hitTestAllSpatialSelections(*at, m_selections);
    if (hits.isEmpty()) {
        m_editor->clearSelection();
        if (m_deps.inspectImage)
            m_deps.inspectImage();
        return;
    }
    // One candidate per region asset, or a single one without an asset for a selection that has
    // none. A hit with no assets plus a hit with two gives three candidates, so the chooser opens.
    QList<RegionCandidate> candidates;
    for (const SpatialSelection &hit : hits) {
        const QList<Asset> assets = regionAssetsOf(hit.id);
        if (assets.isEmpty())
            candidates.append({hit, std::nullopt, name});
        for (const Asset &a : assets)
            candidates.append({hit, a, regionLabel(a).isEmpty() ? name : regionLabel(a)});
    }
    // Both fields must be set before choose(0), which reads them instead of taking arguments.
    m_candidates = candidates;
    m_chooserEdits = edit;
    if (candidates.size() == 1) {
        choose(0);
        return;
    }
    // Blocks further taps until choose() runs, so a dismissed chooser has to report back too; an
    // index out of range such as -1 does that without selecting.
    m_choosing = true;
    if (m_deps.openChooser)
        m_deps.openChooser(candidates, position);
}

void RegionCanvasState::choose(int index)
{
    m_choosing = false;
    // Takes the list out of the member, so a second call finds no candidates and selects nothing.
    const QList<RegionCandidate> candidates = std::exchange(m_candidates, {});
    // A draft begun in the meantime wins over the late choice.
    if (!m_editor || index < 0 || index >= candidates.size() || m_editor->hasDraft())
        return;
    const RegionCandidate &picked = candidates[index];
    m_editor->select(picked.selection, picked.region);
    if (m_chooserEdits) {
        m_editor->edit();
        m_editor->focusName();
    }
}

// In Polygon mode this closes the outline or, below three vertices, does nothing. In Select mode
// it is a tap that also opens the picked region for editing, directly or after the chooser.
void RegionCanvasState::doubleTap(QPointF position)
{
    if (!doubleTapEnabled())
        return;
    const auto &s = m_editor->state();
    if (s.mode == RegionEditorMode::Polygon) {
        if (s.vertices.size() >= 3)
            m_editor->closePolygon(m_sourceSize);
        return;
    }
    tap(position, true);
}

void RegionCanvasState::dragStart(QPointF)
{
    if (!m_editor || m_panning || m_editor->saving() || !m_press)
        return;
    const QPointF pressed = *m_press;
    const auto at = normalized(pressed);
    {
        const auto &s = m_editor->state();
        // In Rectangle mode a drag without a draft draws a new one. It returns even when the press
        // has no normalized point, so such a drag never moves an existing region.
        if (s.mode == RegionEditorMode::Rectangle && !s.hasDraft()) {
            if (at) {
                m_editor->beginRectangle(*at, defaultName(m_french));
                m_drawingRectangle = true;
            }
            return;
        }
        if (s.mode != RegionEditorMode::Select)
            return;
        if (!s.hasDraft() && !m_regionAssets)
            return;
        // The press missed the current geometry. An open draft is left alone, and several
        // overlapping selections are too ambiguous to drag; otherwise the tap picks what lies
        // there, or clears the selection if nothing does.
        if (!s.geometry || !hitGeometry(pressed, *s.geometry)) {
            if (s.hasDraft() || !at || hitTestAllSpatialSelections(*at, m_selections).size() > 1)
                return;
            tap(pressed);
            if (m_editor->state().selection)
                m_editor->edit();
        } else if (!s.editing) {
            m_editor->edit();
        }
    }
    // Read again, as the tap and edit above may have changed the state.
    const auto &s = m_editor->state();
    // Several assets share this selection and none was picked, so it is unclear which one the edit
    // would belong to.
    if (s.selection && !s.region && regionAssetsOf(s.selection->id).size() > 1) {
        m_editor->cancel();
        return;
    }
    if (s.selection && !s.region && s.name.isEmpty())
        m_editor->setName(defaultName(m_french));
    if (!s.geometry || !s.editing)
        return;
    // dragUpdate() applies the whole movement to this snapshot rather than to the last result, so
    // steps don't accumulate, and dragCancel() puts it back.
    m_dragStartGeometry = s.geometry;
    m_dragHandle = RectHitRegion::none;
    m_dragVertex.reset();
    const auto p = projection();
    if (auto rect = spatialRectangleRect(*s.geometry); rect && p)
        m_dragHandle = hitTestRectRegion(pressed, p->normalizedRectToDisplay(*rect), tolerance(), tolerance());
    // If neither a rectangle handle nor a vertex is found, the drag moves the whole shape.
    if (auto points = spatialPolygonPoints(*s.geometry))
        m_dragVertex = hitVertex(pressed, *points);
    // One checkpoint per drag, taken before the first update changes the geometry.
    m_editor->checkpoint();
}

void RegionCanvasState::dragUpdate(QPointF position)
{
    if (!m_editor || m_panning || m_editor->saving() || !m_press)
        return;
    const QPointF a = normalizedClamped(*m_press);
    const QPointF b = normalizedClamped(position);
    if (m_drawingRectangle) {
        // Sorting the corners lets the drag go in any direction: from (0.5, 0.5) to (0.7, 0.4)
        // gives left 0.5, top 0.4, right 0.7, bottom 0.5.
        m_editor->setGeometry(spatialRectangleGeometryFromRect(
            {std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()), std::max(a.y(), b.y())}));
        return;
    }
    // No snapshot means dragStart() declined this drag.
    if (!m_dragStartGeometry)
        return;
    const SpatialSelectionGeometry &g = *m_dragStartGeometry;
    const QPointF delta = b - a;
    const auto rect = spatialRectangleRect(g);
    // Body is excluded here so that it falls through to the move at the end.
    if (rect && m_dragHandle != RectHitRegion::none && m_dragHandle != RectHitRegion::body) {
        m_editor->setGeometry(spatialRectangleGeometryFromRect(resizeRegionRectangle(*rect, m_dragHandle, delta, m_sourceSize)));
        return;
    }
    if (auto points = spatialPolygonPoints(g); points && m_dragVertex) {
        QList<QPointF> moved = *points;
        // The vertex jumps to the pointer itself instead of adding the delta, so a grab slightly
        // off the corner does not keep that offset.
        moved[*m_dragVertex] = b;
        m_editor->setGeometry(spatialPolygonGeometryFromOffsets(moved));
        return;
    }
    m_editor->setGeometry(moveRegionGeometry(g, delta));
}

// Moves and resizes need no finishing, as dragUpdate() already passed them to the editor.
void RegionCanvasState::dragEnd()
{
    if (m_editor && m_drawingRectangle)
        m_editor->finishRectangle();
    clearDrag();
}

void RegionCanvasState::dragCancel()
{
    if (m_editor) {
        if (m_dragStartGeometry)
            m_editor->setGeometry(*m_dragStartGeometry);
        if (m_drawingRectangle)
            m_editor->cancel();
    }
    clearDrag();
}

void RegionCanvasState::clearDrag()
{
    // Without a press, later dragUpdate() calls are ignored, which is how Escape stops a drag
    // while the button is still down.
    m_press.reset();
    m_dragStartGeometry.reset();
    m_dragHandle = RectHitRegion::none;
    m_dragVertex.reset();
    m_drawingRectangle = false;
}

// Panning comes first, then the crosshair of the drawing modes; the shape found by hover() shows
// in Select mode alone.
Qt::CursorShape RegionCanvasState::cursor() const
{
    if (m_panning)
        return Qt::ClosedHandCursor;
    if (m_editor && m_editor->state().mode != RegionEditorMode::Select)
        return Qt::CrossCursor;
    return m_hoverCursor;
}

// Returns true just when the stored shape changed, so the caller knows when to apply a new cursor.
bool RegionCanvasState::hover(QPointF position)
{
    Qt::CursorShape next = Qt::ArrowCursor;
    const auto p = projection();
    if (m_editor && p && m_editor->state().geometry && hitGeometry(position, *m_editor->state().geometry)) {
        next = Qt::SizeAllCursor;
        if (auto rect = spatialRectangleRect(*m_editor->state().geometry)) {
            switch (hitTestRectRegion(position, p->normalizedRectToDisplay(*rect), tolerance(), tolerance())) {
            case RectHitRegion::topEdge:
            case RectHitRegion::bottomEdge:
                next = Qt::SizeVerCursor;
                break;
            case RectHitRegion::leftEdge:
            case RectHitRegion::rightEdge:
                next = Qt::SizeHorCursor;
                break;
            case RectHitRegion::topLeftCorner:
            case RectHitRegion::bottomRightCorner:
                next = Qt::SizeFDiagCursor;
                break;
            case RectHitRegion::topRightCorner:
            case RectHitRegion::bottomLeftCorner:
                next = Qt::SizeBDiagCursor;
                break;
            // The body keeps the move cursor set above, as does a polygon.
            default:
                break;
            }
        }
    }
    if (next == m_hoverCursor)
        return false;
    m_hoverCursor = next;
    return true;
}

// Space may be released while another widget has the focus, and that release would not arrive here
// to end the panning.
void RegionCanvasState::focusLost()
{
    if (m_panning) {
        m_panning = false;
        if (m_deps.panningChanged)
            m_deps.panningChanged(false);
    }
}

void RegionCanvasState::nudge(QPointF direction, bool large)
{
    if (!m_editor || m_sourceSize.isEmpty())
        return;
    const auto &s = m_editor->state();
    // A selected region not yet being edited is opened first, under the conditions a drag has:
    // assets loaded, and one picked if several share the selection.
    if (s.selection && !s.editing) {
        if (!m_regionAssets)
            return;
        const QList<Asset> assets = regionAssetsOf(s.selection->id);
        if (assets.size() > 1 && !s.region)
            return;
        const std::optional<Asset> region = s.region ? s.region : (assets.isEmpty() ? std::nullopt : std::optional(assets.first()));
        // A copy, so the argument does not depend on the state that select() may replace.
        const SpatialSelection selection = *s.selection;
        m_editor->select(selection, region);
        m_editor->edit();
        if (assets.isEmpty())
            m_editor->setName(defaultName(m_french));
    }
    const auto &now = m_editor->state();
    if (!now.geometry)
        return;
    const double step = large ? 10 : 1;
    m_editor->checkpoint();
    // The step is one source pixel, or ten when large, whatever the zoom. On a picture 1000 pixels
    // wide, Right adds 0.001 and Shift+Right 0.01. The size check at the top keeps these divisions
    // from dividing by zero.
    m_editor->setGeometry(moveRegionGeometry(
        *now.geometry, QPointF(direction.x() * step / m_sourceSize.width(), direction.y() * step / m_sourceSize.height())));
}

// Returns whether the key was used up; false leaves it to the caller.
bool RegionCanvasState::key(int key, Qt::KeyboardModifiers modifiers, bool release)
{
    if (key == Qt::Key_Space) {
        // Auto-repeat sends more presses while Space is held; they change nothing, so the callback
        // runs once per real change. This comes before the editor check, so panning works without
        // an editor.
        if (m_panning != !release) {
            m_panning = !release;
            if (m_deps.panningChanged)
                m_deps.panningChanged(m_panning);
        }
        return true;
    }
    if (release || !m_editor)
        return false;
    // Swallows the remaining keys during a save, so none of them changes the draft or triggers
    // something else.
    if (m_editor->saving())
        return true;
    const auto &s = m_editor->state();
    const bool command = modifiers & (Qt::ControlModifier | Qt::MetaModifier);
    switch (key) {
    // Backs out one level per press: first the draft, then the drawing mode, and last the tool
    // itself.
    case Qt::Key_Escape:
        if (s.hasDraft())
            m_editor->cancel();
        else if (s.mode == RegionEditorMode::Select) {
            if (m_deps.closeTool)
                m_deps.closeTool();
        } else
            m_editor->chooseMode(RegionEditorMode::Select);
        clearDrag();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The order decides: a save with Ctrl or Meta comes before closing an outline, and that
        // before moving to the name field. The key is used up even if none applies.
        if (command)
            m_editor->saveAt(m_sourceSize);
        else if (!s.vertices.isEmpty())
            m_editor->closePolygon(m_sourceSize);
        else if (s.editing && s.geometry && s.mode == RegionEditorMode::Select)
            m_editor->focusName();
        return true;
    case Qt::Key_Z:
        if (!command)
            return false;
        // With Shift this makes the same call as Ctrl+Y below, undo(true).
        m_editor->undo(modifiers & Qt::ShiftModifier);
        return true;
    case Qt::Key_Y:
        if (!command)
            return false;
        m_editor->undo(true);
        return true;
    case Qt::Key_Backspace:
        if (!s.vertices.isEmpty())
            m_editor->removeVertex();
        return true;
    case Qt::Key_V:
    case Qt::Key_R:
    case Qt::Key_P: {
        // Leaves combinations such as Ctrl+V to the caller, since the bare letter alone switches
        // mode.
        if (command || (modifiers & Qt::ShiftModifier))
            return false;
        const int mode = key == Qt::Key_V ? RegionEditorMode::Select
                         : key == Qt::Key_R ? RegionEditorMode::Rectangle
                                            : RegionEditorMode::Polygon;
        // Asks the owner for the mode instead of setting it on the editor, so the owner decides
        // whether the switch happens.
        if (m_deps.requestMode)
            m_deps.requestMode(mode);
        return true;
    }
    case Qt::Key_Left:
        nudge({-1, 0}, modifiers & Qt::ShiftModifier);
        return true;
    case Qt::Key_Right:
        nudge({1, 0}, modifiers & Qt::ShiftModifier);
        return true;
    case Qt::Key_Up:
        nudge({0, -1}, modifiers & Qt::ShiftModifier);
        return true;
    case Qt::Key_Down:
        nudge({0, 1}, modifiers & Qt::ShiftModifier);
        return true;
    default:
        return false;
    }
}

// Deleting needs a selection without a draft. While text has the focus the key belongs to the
// text, and an open modal or a running save also rules it out.
bool RegionCanvasState::canDelete(bool textFocused, bool modalOpen) const
{
    if (textFocused || modalOpen || !m_editor || m_editor->saving())
        return false;
    return m_editor->state().selection && !m_editor->state().hasDraft();
}
