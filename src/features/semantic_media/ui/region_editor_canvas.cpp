/*
 * Turns the pointer and keys over a picture into calls on RegionCanvasState, and draws regions as
 * flat triangles in scene graph nodes. rebuild() makes the state from the host's controller;
 * relayout() and readRegions() then feed it the sizes and the saved regions. Both end in
 * changed(), which asks for a frame and compares a snapshot of what the saved outlines depend on,
 * so that RegionSavedOutlines is told to redraw only on a difference. While painting, drawShape()
 * sorts one geometry into Mesh objects for fill, stroke, handles and rings, and these become the
 * nodes' vertices.
 */
#include "region_editor_canvas.h"

#include "core/providers/app_scope.h"
#include "core/selection/selection_scope.h"
#include "core/shortcuts/app_shortcuts.h"
#include "core/shortcuts/key_layer.h"
#include "features/semantic_media/logic/semantic_media_providers.h"
#include "features/semantic_media/spatial/region_editors.h"
#include "features/semantic_media/spatial/spatial_region_geometry.h"
#include "localization/localization.h"
#include "widgets/modal_layer.h"

#include <QCursor>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGFlatColorMaterial>
#include <QSGGeometryNode>
#include <QStyleHints>

#include <cmath>

namespace {

// The arrows, Space, Escape and Backspace share GoBackIntent merely to be claimed by this layer:
// RegionCanvasKeyAction accepts no intent but the delete one. A key added here with GoBackIntent
// is therefore declined too and ends up in keyPressEvent().
const ShortcutMap &canvasKeys()
{
    static const ShortcutMap map({
        {KeyActivator{Qt::Key_Escape, Qt::NoModifier}, GoBackIntent{}},
        {KeyActivator{Qt::Key_Backspace, Qt::NoModifier}, GoBackIntent{}},
        {KeyActivator{Qt::Key_Space, Qt::NoModifier}, GoBackIntent{}},
        {KeyActivator{Qt::Key_Left, Qt::NoModifier}, GoBackIntent{}},
        {KeyActivator{Qt::Key_Right, Qt::NoModifier}, GoBackIntent{}},
        {KeyActivator{Qt::Key_Left, Qt::ShiftModifier}, GoBackIntent{}},
        {KeyActivator{Qt::Key_Right, Qt::ShiftModifier}, GoBackIntent{}},
        {KeyActivator{Qt::Key_Delete, Qt::NoModifier}, DeleteSelectionIntent{}},
    });
    return map;
}

// Triangles, as the scene graph draws them, of one colour.
class Mesh {
public:
    void triangle(QPointF a, QPointF b, QPointF c) { m_points << a << b << c; }
    // The corners must follow one another around the shape, since it is split along the diagonal
    // from a to c.
    void quad(QPointF a, QPointF b, QPointF c, QPointF d)
    {
        triangle(a, b, c);
        triangle(a, c, d);
    }
    // A stroke of `width` along the segment.
    void segment(QPointF a, QPointF b, double width)
    {
        const QPointF d = b - a;
        const double length = std::hypot(d.x(), d.y());
        // Two equal points have no direction, and the next line would divide by zero.
        if (length <= 0)
            return;
        // The normal, half the width long. From (0,0) to (10,0) at width 2 it is (0,1), so the
        // quad runs through (0,1), (10,1), (10,-1) and (0,-1).
        const QPointF n(-d.y() / length * width / 2, d.x() / length * width / 2);
        quad(a + n, b + n, b - n, a - n);
    }
    void outline(const QList<QPointF> &points, double width, bool closed)
    {
        for (qsizetype i = 0; i + 1 < points.size(); ++i)
            segment(points[i], points[i + 1], width);
        // With two points the closing segment would run back over the one already drawn, so it
        // needs three.
        if (closed && points.size() > 2)
            segment(points.last(), points.first(), width);
    }
    void disc(QPointF centre, double radius)
    {
        // A fan of 16 triangles around the centre, 48 vertices a disc; enough at the few pixels a
        // handle measures.
        constexpr int kSides = 16;
        for (int i = 0; i < kSides; ++i) {
            const double a0 = 2 * M_PI * i / kSides, a1 = 2 * M_PI * (i + 1) / kSides;
            triangle(centre, centre + QPointF(std::cos(a0), std::sin(a0)) * radius, centre + QPointF(std::cos(a1), std::sin(a1)) * radius);
        }
    }
    void ring(QPointF centre, double radius, double width)
    {
        constexpr int kSides = 16;
        QList<QPointF> points;
        for (int i = 0; i < kSides; ++i)
            points << centre + QPointF(std::cos(2 * M_PI * i / kSides), std::sin(2 * M_PI * i / kSides)) * radius;
        // The stroke is centred on the radius: radius 4 and width 1 cover about 3.5 to 4.5.
        outline(points, width, true);
    }
    // The inside of a simple polygon, by cutting off one ear at a time.
    void fill(QList<QPointF> points)
    {
        // Twice the signed area, by the shoelace sum: the square (0,0), (1,0), (1,1), (0,1) gives
        // 2, and the same corners listed backwards give -2. A negative sum reverses the list,
        // which is this method's own copy, so that below a positive cross product means a corner
        // that points outwards.
        double area = 0;
        for (qsizetype i = 0; i < points.size(); ++i)
            area += points[i].x() * points[(i + 1) % points.size()].y() - points[(i + 1) % points.size()].x() * points[i].y();
        if (area < 0)
            std::reverse(points.begin(), points.end());
        const auto cross = [](QPointF o, QPointF a, QPointF b) {
            return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
        };
        qsizetype guard = points.size() * points.size();
        while (points.size() > 3 && guard-- > 0) {
            bool cut = false;
            for (qsizetype i = 0; i < points.size() && !cut; ++i) {
                const QPointF a = points[(i + points.size() - 1) % points.size()], b = points[i], c = points[(i + 1) % points.size()];
                // A reflex corner, or one in line with its neighbours, is no ear and stays for a
                // later pass.
                if (cross(a, b, c) <= 0)
                    continue;
                bool inside = false;
                for (const QPointF &p : points) {
                    // The ear's own corners lie on its edges and would count as inside. They are
                    // told by position, so another vertex at the same place is passed over as
                    // well.
                    if (p == a || p == b || p == c)
                        continue;
                    // A point on an edge counts as inside, which holds the ear back until that
                    // point has been cut.
                    if (cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0) {
                        inside = true;
                        break;
                    }
                }
                if (inside)
                    continue;
                triangle(a, b, c);
                points.removeAt(i);
                cut = true;
            }
            // No ear was found, as can happen when the outline crosses itself or has collapsed to
            // a line. More than three points are left then, so the final triangle is skipped and
            // the rest stays unfilled.
            if (!cut)
                break;
        }
        if (points.size() == 3)
            triangle(points[0], points[1], points[2]);
    }

    QSGGeometryNode *node(const QColor &color) const
    {
        auto *geometry = new QSGGeometry(QSGGeometry::defaultAttributes_Point2D(), 0);
        geometry->setDrawingMode(QSGGeometry::DrawTriangles);
        auto *node = new QSGGeometryNode;
        node->setGeometry(geometry);
        node->setMaterial(new QSGFlatColorMaterial);
        // The node frees its geometry and material with itself, so deleting a root node is enough
        // to clean up a whole drawing.
        node->setFlags(QSGNode::OwnsGeometry | QSGNode::OwnsMaterial);
        writeInto(node, color);
        return node;
    }
    // Refills a node made by node(): the node stays in the tree, so the scene graph re-sends
    // only its own vertices instead of sorting every node of the canvas into new batches.
    void writeInto(QSGGeometryNode *node, const QColor &color) const
    {
        QSGGeometry *geometry = node->geometry();
        // The old vertices are discarded and the count becomes that of this mesh; an empty mesh
        // thus clears what the layer showed in the frame before.
        geometry->allocate(int(m_points.size()));
        auto *vertices = geometry->vertexDataAsPoint2D();
        for (qsizetype i = 0; i < m_points.size(); ++i)
            vertices[i].set(float(m_points[i].x()), float(m_points[i].y()));
        // The vertices were written in place, which the renderer does not notice without this
        // mark.
        node->markDirty(QSGNode::DirtyGeometry);
        auto *material = static_cast<QSGFlatColorMaterial *>(node->material());
        if (material->color() != color) {
            material->setColor(color);
            node->markDirty(QSGNode::DirtyMaterial);
        }
    }
    bool isEmpty() const { return m_points.isEmpty(); }

private:
    // Three points in a row make a triangle. triangle() is the one place that appends, so the size
    // stays a multiple of three.
    QList<QPointF> m_points;
};

QColor withAlpha(QColor c, double alpha)
{
    c.setAlphaF(float(alpha));
    return c;
}

// Compares class names because Qt's text items have no public C++ header. inherits() also matches
// controls derived from them, and walking up the parents catches focus that sits on an item inside
// a text field.
bool textHasFocus(QQuickWindow *window)
{
    for (QQuickItem *item = window ? window->activeFocusItem() : nullptr; item; item = item->parentItem())
        if (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"))
            return true;
    return false;
}

} // namespace

RegionCanvasKeyAction::RegionCanvasKeyAction(IntentType type, RegionEditorCanvas *canvas)
    : ShortcutAction(canvas), m_type(type), m_canvas(canvas)
{
}

bool RegionCanvasKeyAction::accepts(const Intent &) const
{
    return m_type == ::intentType<DeleteSelectionIntent>() && m_canvas->deleteWanted();
}

void RegionCanvasKeyAction::invoke(const Intent &)
{
    // The host is held by a QPointer in the canvas and may have gone, hence the test.
    if (m_canvas->host())
        m_canvas->host()->deleteSelected();
}

RegionEditorCanvas::RegionEditorCanvas(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
    setFlag(ItemIsFocusScope, false);
    setActiveFocusOnTab(true);
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptHoverEvents(true);
    KeyLayer::of(this, true)->setShortcutMap(canvasKeys());
    // One action for each of the two intent types used in canvasKeys().
    new RegionCanvasKeyAction(::intentType<GoBackIntent>(), this);
    new RegionCanvasKeyAction(::intentType<DeleteSelectionIntent>(), this);
    m_clickWait.setSingleShot(true);
    // Fires when no second click came in time. The state is tested because rebuild() may have
    // dropped it while the click waited.
    connect(&m_clickWait, &QTimer::timeout, this, [this] {
        if (m_state)
            m_state->tap(m_clickAt);
        update();
    });
}

RegionEditorCanvas::~RegionEditorCanvas() = default;

void RegionEditorCanvas::setHost(RegionToolHost *host)
{
    if (m_host == host)
        return;
    if (m_host)
        disconnect(m_host, nullptr, this, nullptr);
    m_host = host;
    if (m_host) {
        connect(m_host, &RegionToolHost::controllerChanged, this, &RegionEditorCanvas::rebuild);
        connect(m_host, &RegionToolHost::sourceWidthChanged, this, &RegionEditorCanvas::relayout);
        connect(m_host, &RegionToolHost::sourceHeightChanged, this, &RegionEditorCanvas::relayout);
        connect(m_host, &RegionToolHost::canvasFocusRequested, this, [this] { forceActiveFocus(Qt::OtherFocusReason); });
    }
    // The rebuild comes before the signal, so a binding that reacts to the new host already reads
    // the new state. A null host is allowed and leaves the canvas without a state.
    rebuild();
    emit hostChanged();
}

void RegionEditorCanvas::setViewScale(double scale)
{
    if (qFuzzyCompare(m_viewScale, scale))
        return;
    m_viewScale = scale;
    relayout();
    emit viewScaleChanged();
}

void RegionEditorCanvas::setAccent(const QColor &color)
{
    if (m_accent == color)
        return;
    m_accent = color;
    // A plain frame is enough: the saved outlines are drawn in white and do not depend on the
    // accent.
    update();
    emit accentChanged();
}

// Starts over from the host's current controller. The old connections go first because the same
// editor or provider may come back, and its signals would then arrive twice. Without a controller
// or a scope the canvas stays stateless: the event handlers do nothing and both items drop their
// nodes.
void RegionEditorCanvas::rebuild()
{
    for (const auto &c : std::as_const(m_watches))
        disconnect(c);
    m_watches.clear();
    m_state.reset();
    m_selections.reset();
    m_regionAssets.reset();
    m_editor = m_host ? m_host->controller() : nullptr;
    if (!m_editor || !m_host->scope()) {
        changed();
        return;
    }
    AppScope &scope = *m_host->scope();
    // The callbacks below hold weak pointers, as each may be called after the canvas, the host or
    // the scope has gone.
    QPointer<RegionEditorCanvas> self(this);
    QPointer<RegionToolHost> host = m_host;
    QPointer<AppScope> scopeRef(&scope);
    m_state = std::make_unique<RegionCanvasState>(
        m_editor, RegionCanvasState::Dependencies{
                      .openChooser =
                          [self](const QList<RegionCandidate> &candidates, QPointF at) {
                              if (!self)
                                  return;
                              QStringList labels;
                              for (const auto &c : candidates)
                                  labels << c.label;
                              // `choosing` is read straight from the state, which has no signal of
                              // its own for it, so the canvas announces the change here and again
                              // in choose().
                              emit self->choosingChanged();
                              emit self->chooserRequested(labels, at.x(), at.y());
                          },
                      .requestMode = [host](int mode) { if (host) host->requestMode(mode); },
                      .closeTool = [host] { if (host) host->closeTool(); },
                      .panningChanged = [self](bool) { if (self) { emit self->panningChanged(); self->applyCursor(); } },
                      .inspectImage =
                          [scopeRef] {
                              if (scopeRef)
                                  SelectionScope::of(*scopeRef).contextualSelectionProvider()->select(AssetContextualSelection{});
                          },
                  });
    // Tests the start of the locale name, so "fr" and "fr_CA" both count as French.
    m_state->setFrench(Localization::textsFor(this).localeName().startsWith(QLatin1String("fr")));
    const QString assetId = m_editor->assetId();
    m_selections = SemanticMediaScope::of(scope).spatialSelectionsProvider().get(assetId);
    m_regionAssets = RegionEditors::of(scope).regionAssetsBySelectionProvider().get(assetId);
    m_watches << connect(m_selections.get(), &AsyncProviderBase::stateChanged, this, &RegionEditorCanvas::readRegions);
    m_watches << connect(m_regionAssets.get(), &AsyncProviderBase::stateChanged, this, &RegionEditorCanvas::readRegions);
    // The editor's selection decides which saved region is left out of the outlines, so its
    // changes pass through changed() and not just update().
    m_watches << connect(m_editor, &RegionEditorController::stateChanged, this, [this] {
        applyCursor();
        changed();
    });
    m_watches << connect(m_editor, &RegionEditorController::canvasFocusRequested, this,
                         [this] { forceActiveFocus(Qt::OtherFocusReason); });
    // The connections report later changes only; the first layout, regions and cursor have to be
    // read here.
    relayout();
    readRegions();
    applyCursor();
}

// Both providers are read whichever of them changed. Selections without a value become an empty
// list, while assets without a value are passed as nullopt, which keeps "not known yet" apart from
// "none".
void RegionEditorCanvas::readRegions()
{
    if (!m_state)
        return;
    const auto &selections = m_selections->state();
    const auto &assets = m_regionAssets->state();
    m_state->setRegions(selections.hasValue() ? selections.value() : QList<SpatialSelection>{},
                        assets.hasValue() ? std::optional(assets.value()) : std::nullopt);
    changed();
}

void RegionEditorCanvas::relayout()
{
    if (m_state && m_host)
        m_state->setLayout(m_host->sourceSize(), size(), m_viewScale);
    changed();
}

void RegionEditorCanvas::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    relayout();
}

// Without a state the plain arrow is set, so no tool cursor outlives the tool.
void RegionEditorCanvas::applyCursor()
{
    setCursor(QCursor(m_state ? m_state->cursor() : Qt::ArrowCursor));
}

void RegionEditorCanvas::choose(int index)
{
    if (!m_state)
        return;
    m_state->choose(index);
    emit choosingChanged();
    // The menu may have taken the keyboard focus; taking it back lets the next key reach the
    // canvas.
    forceActiveFocus(Qt::OtherFocusReason);
}

// Hands the state two facts it cannot see for itself: whether a text field has the focus and
// whether a modal layer owns the keys. Without a window both are false.
bool RegionEditorCanvas::deleteWanted() const
{
    return m_state && m_state->canDelete(textHasFocus(window()), window() && ModalLayer::keyOwner(window()));
}

void RegionEditorCanvas::mousePressEvent(QMouseEvent *event)
{
    forceActiveFocus(Qt::MouseFocusReason);
    if (!m_state) {
        // An ignored press goes on to the items beneath, as if the canvas were not there.
        event->ignore();
        return;
    }
    // Whether this is a click or a drag is still open; mouseMoveEvent() decides by the distance
    // from m_pressAt.
    m_dragging = false;
    m_pressAt = event->position();
    m_state->press(event->position());
    // The handlers of the views below the detail view (a grid card's drag) hear the press too:
    // none of them may take the drag from the canvas.
    setKeepMouseGrab(true);
    event->accept();
}

void RegionEditorCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_state)
        return;
    if (!m_dragging) {
        // With a start distance of 10 and a zoom of 4, moving 2 units is 8 pixels and still a
        // click, while 2.5 units are 10 and start the drag.
        const QPointF moved = event->position() - m_pressAt;
        // The distance counts on screen: the canvas lies in the zoomed content.
        if (std::hypot(moved.x(), moved.y()) * m_viewScale < QGuiApplication::styleHints()->startDragDistance())
            return;
        m_dragging = true;
        // An earlier click may still be waiting for its interval; its tap must not arrive in the
        // middle of the drag.
        m_clickWait.stop();
        m_state->dragStart(event->position());
    }
    m_state->dragUpdate(event->position());
    update();
}

void RegionEditorCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_state)
        return;
    // Given up on every release that has a state, so that the views below can take the next drag
    // again.
    setKeepMouseGrab(false);
    if (m_dragging) {
        m_dragging = false;
        m_state->dragEnd();
    } else if (m_state->doubleTapEnabled()) {
        // A click acts once the double-click interval passed without a second one.
        m_clickAt = event->position();
        m_clickWait.start(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    } else {
        m_state->tap(event->position());
    }
    update();
}

void RegionEditorCanvas::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!m_state)
        return;
    // The first click of the pair may still wait in the timer; stopping it drops its tap before
    // the double tap acts.
    m_clickWait.stop();
    m_state->doubleTap(event->position());
    event->accept();
    update();
}

// The pointer was taken away, so a running drag is cancelled, not ended. After an ordinary release
// m_dragging is already false, and the finished drag is left as it is.
void RegionEditorCanvas::mouseUngrabEvent()
{
    setKeepMouseGrab(false);
    if (m_state && m_dragging)
        m_state->dragCancel();
    m_dragging = false;
}

void RegionEditorCanvas::hoverMoveEvent(QHoverEvent *event)
{
    if (m_state && m_state->hover(event->position()))
        applyCursor();
}

void RegionEditorCanvas::keyPressEvent(QKeyEvent *event)
{
    if (m_state && m_state->key(event->key(), event->modifiers(), false)) {
        event->accept();
        update();
        return;
    }
    event->ignore();
}

void RegionEditorCanvas::keyReleaseEvent(QKeyEvent *event)
{
    // A held key repeats as pairs of release and press. Passing on the repeated release of Space
    // would end the panning while the key is still down.
    if (event->isAutoRepeat() && event->key() == Qt::Key_Space) {
        event->accept();
        return;
    }
    if (m_state && m_state->key(event->key(), event->modifiers(), true)) {
        event->accept();
        return;
    }
    event->ignore();
}

void RegionEditorCanvas::focusOutEvent(QFocusEvent *event)
{
    // Once the focus is elsewhere the release of a held key no longer comes here, so the state has
    // to be told.
    if (m_state)
        m_state->focusLost();
    QQuickItem::focusOutEvent(event);
}

namespace {

// One geometry in `fill` and `stroke` (and, active, its handles in `handles` and `rings`), in
// the canvas's coordinates through `projection`, at lengths divided by the zoom `s`.
void drawShape(const SpatialSelectionGeometry &g, bool active, const SpatialMediaProjection &projection, double s, Mesh &fill, Mesh &stroke,
               Mesh &handles, Mesh &rings)
{
    const SpatialSelectionGeometry clamped = spatialGeometryClampedToImage(g);
    QList<QPointF> outline;
    QList<QPointF> handleAt;
    if (auto rect = spatialRectangleRect(clamped)) {
        const PlainRect r = projection.normalizedRectToDisplay(*rect);
        // The corners go around the rectangle in order, as the fill and the closed outline need.
        outline = {QPointF(r.left, r.top), QPointF(r.right, r.top), QPointF(r.right, r.bottom), QPointF(r.left, r.bottom)};
        const double cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
        // Eight handles: the four corners and, between them, the middle of each side.
        handleAt = {QPointF(r.left, r.top), QPointF(cx, r.top), QPointF(r.right, r.top), QPointF(r.right, cy),
                    QPointF(r.right, r.bottom), QPointF(cx, r.bottom), QPointF(r.left, r.bottom), QPointF(r.left, cy)};
    } else if (auto points = spatialPolygonPoints(clamped)) {
        outline = projection.normalizedPolygonToDisplay(*points);
        handleAt = outline;
    } else if (const auto *point = clamped.as<SpatialSelectionGeometry_Point>()) {
        // A point has no area to fill and gets no handles; being active shows only in the thicker
        // ring.
        stroke.ring(projection.normalizedPointToDisplay(QPointF(point->x, point->y)), 4 / s, (active ? 2 : 1.2) / s);
        return;
    }
    if (outline.isEmpty())
        return;
    fill.fill(outline);
    // Divided by the zoom because the content is scaled afterwards: at a zoom of 4 an active
    // stroke is 0.5 units wide and appears as 2 pixels.
    stroke.outline(outline, (active ? 2 : 1.2) / s, true);
    if (active)
        for (const QPointF &h : handleAt) {
            handles.disc(h, 4 / s);
            rings.ring(h, 4 / s, 1 / s);
        }
}

} // namespace

std::optional<RegionEditorCanvas::SavedOutlines> RegionEditorCanvas::savedOutlines() const
{
    const auto projection = m_state && m_editor ? m_state->projection() : std::nullopt;
    if (!projection)
        return std::nullopt;
    const auto &selection = m_editor->state().selection;
    // A zoom of zero or less is replaced by 1, as the scale is used as a divisor.
    return SavedOutlines{m_state->selections(), selection ? selection->id : QString(), projection->contentRect(), m_viewScale > 0 ? m_viewScale : 1};
}

void RegionEditorCanvas::changed()
{
    update();
    auto saved = savedOutlines();
    // Compared by value. Dragging a handle changes the editor's state many times, but as long as
    // the regions, the excluded id, the box and the zoom are equal, the saved outlines are not
    // drawn again.
    if (saved == m_savedOutlines)
        return;
    // Stored before the signal, since drawSavedOutlines() reads the stored snapshot.
    m_savedOutlines = std::move(saved);
    emit savedOutlinesChanged();
}

QSGNode *RegionEditorCanvas::drawSavedOutlines(QSGNode *old) const
{
    const auto projection = m_state ? m_state->projection() : std::nullopt;
    if (!projection || !m_savedOutlines) {
        delete old;
        return nullptr;
    }
    // Built anew instead of refilled: this runs only when the outlines have to be redrawn, and the
    // number of child nodes varies from none to two.
    delete old;
    // `unused` stands in for both handles and rings; drawShape() leaves them empty for an inactive
    // region.
    Mesh fill, stroke, unused;
    for (const SpatialSelection &region : m_savedOutlines->selections)
        if (region.id != m_savedOutlines->excludedId)
            drawShape(region.geometry, false, *projection, m_savedOutlines->scale, fill, stroke, unused, unused);
    auto *root = new QSGNode;
    const QColor white(Qt::white);
    if (!fill.isEmpty())
        root->appendChildNode(fill.node(withAlpha(white, 0.03)));
    if (!stroke.isEmpty())
        root->appendChildNode(stroke.node(withAlpha(white, 0.8)));
    return root;
}

QSGNode *RegionEditorCanvas::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    const auto projection = m_state && m_editor ? m_state->projection() : std::nullopt;
    // Nothing can be placed without a projection. Returning null also makes the next call start
    // with no old node and create the layers again.
    if (!projection) {
        delete old;
        return nullptr;
    }
    const double s = m_viewScale > 0 ? m_viewScale : 1;
    Mesh activeFill, activeStroke, handles, rings;
    const auto &state = m_editor->state();
    // The edited region's four layers, refilled on every frame; the saved regions are drawn
    // beneath by RegionSavedOutlines, only when they change.
    QSGNode *root = old;
    if (!root) {
        // The four children are made once, empty, and must match the list of meshes below in
        // number and order.
        root = new QSGNode;
        for (int i = 0; i < 4; ++i)
            root->appendChildNode(Mesh().node(m_accent));
    }
    if (state.geometry)
        drawShape(*state.geometry, true, *projection, s, activeFill, activeStroke, handles, rings);
    // The polygon being placed: its line stays open, and each vertex set so far gets a handle.
    if (!state.vertices.isEmpty()) {
        const QList<QPointF> placed = projection->normalizedPolygonToDisplay(state.vertices);
        activeStroke.outline(placed, 1.7 / s, false);
        for (const QPointF &v : placed) {
            handles.disc(v, 4 / s);
            rings.ring(v, 4 / s, 1 / s);
        }
    }
    auto *layer = static_cast<QSGGeometryNode *>(root->firstChild());
    // The order is the drawing order, from the fill at the bottom to the white rings on top. Empty
    // meshes are written too, or a layer would keep the handles of a region no longer selected.
    for (const auto &[mesh, color] : {std::pair<const Mesh &, QColor>{activeFill, withAlpha(m_accent, 0.1)}, {activeStroke, m_accent},
                                      {handles, m_accent}, {rings, QColor(Qt::white)}}) {
        mesh.writeInto(layer, color);
        layer = static_cast<QSGGeometryNode *>(layer->nextSibling());
    }
    return root;
}

RegionSavedOutlines::RegionSavedOutlines(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

void RegionSavedOutlines::setCanvas(RegionEditorCanvas *canvas)
{
    if (m_canvas == canvas)
        return;
    if (m_canvas)
        disconnect(m_canvas, nullptr, this, nullptr);
    m_canvas = canvas;
    if (m_canvas)
        connect(m_canvas, &RegionEditorCanvas::savedOutlinesChanged, this, &QQuickItem::update);
    // The signal reports later changes only, so what the new canvas holds now is drawn at once;
    // with a null canvas this frame removes the outlines.
    update();
    emit canvasChanged();
}

QSGNode *RegionSavedOutlines::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    if (!m_canvas) {
        delete old;
        return nullptr;
    }
    // The node is in the canvas's coordinates, so this item has to share the canvas's position and
    // size for the outlines to meet the picture.
    return m_canvas->drawSavedOutlines(old);
}
