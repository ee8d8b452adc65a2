/*
 * Holds the board's view state as one matrix and draws the dotted background through the scene
 * graph. Pans, zooms and wheel steps ask board_view for a new state and hand it to apply, which
 * drops an unchanged state and otherwise emits matrixChanged, then viewMoved when the move came
 * from the viewer. The dot grid works separately: a change of size or colour marks it dirty, and
 * the next paint rebuilds its triangles.
 */
#include "ui/board_canvas_view.h"

#include "logic/board_view_math.h"

#include <QSGFlatColorMaterial>
#include <QSGGeometryNode>
#include <cmath>

BoardCanvasView::BoardCanvasView(QQuickItem *parent) : QQuickItem(parent) {}

QMatrix4x4 BoardCanvasView::matrix() const
{
    // QMatrix4x4 multiplies on the right, so a point is scaled first and moved second: with scale
    // 2 and x 10, canvas x 5 lands at 5 * 2 + 10 = 20. Swapping the two calls would scale the
    // offset as well.
    QMatrix4x4 m;
    m.translate(float(m_view.x), float(m_view.y));
    m.scale(float(m_view.scale));
    return m;
}

double BoardCanvasView::canvasWidth() const
{
    return board_view::kCanvasWidth;
}

double BoardCanvasView::canvasHeight() const
{
    return board_view::kCanvasHeight;
}

void BoardCanvasView::apply(BoardViewportState view, bool report)
{
    // An equal state ends here, so a host that answers viewMoved by passing the same numbers to
    // setView starts no loop of signals.
    if (view.x == m_view.x && view.y == m_view.y && view.scale == m_view.scale)
        return;
    m_view = view;
    emit matrixChanged();
    if (report)
        emit viewMoved(m_view.x, m_view.y, m_view.scale);
}

void BoardCanvasView::setView(double x, double y, double scale)
{
    apply({x, y, scale > 0 ? scale : 1}, false);
}

void BoardCanvasView::panBy(double dx, double dy)
{
    apply(board_view::panBy(m_view, dx, dy, size()), true);
}

void BoardCanvasView::zoomAt(double factor, double x, double y)
{
    apply(board_view::zoomAround(m_view, factor, x, y, size()), true);
}

void BoardCanvasView::wheelAt(double angleDeltaY, double x, double y)
{
    if (angleDeltaY == 0)
        return;
    // A full notch of 120 asks for one kZoomStep, -120 for its inverse and 60 for its square root,
    // so two half steps multiply to one whole step.
    zoomAt(std::pow(board_view::kZoomStep, angleDeltaY / 120.0), x, y);
    endGesture();
}

void BoardCanvasView::endGesture()
{
    emit gestureEnded();
}

BoardDotGrid::BoardDotGrid(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
}

void BoardDotGrid::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    m_dirty = true;
    update();
    emit colorChanged();
}

QSize BoardDotGrid::dotCounts(QSizeF area)
{
    // The extra one is the dot at 0: a width of 100 gives 3 + 1 = 4 dots (0, 32, 64, 96), and 64
    // gives 3, the last on the edge.
    return {int(std::floor(area.width() / 32)) + 1, int(std::floor(area.height() / 32)) + 1};
}

void BoardDotGrid::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        m_dirty = true;
        update();
    }
}

QSGNode *BoardDotGrid::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<QSGGeometryNode *>(old);
    if (width() <= 0 || height() <= 0) {
        delete node;
        return nullptr;
    }
    if (node && !m_dirty)
        return node;
    m_dirty = false;
    if (!node) {
        node = new QSGGeometryNode;
        // With this flag setGeometry deletes the geometry it replaces, so the rebuild below can
        // hand over a new one each time.
        node->setFlag(QSGNode::OwnsGeometry);
        node->setFlag(QSGNode::OwnsMaterial);
        node->setMaterial(new QSGFlatColorMaterial);
    }
    const QSize counts = dotCounts(size());
    const int dots = counts.width() * counts.height();
    // Each dot is a small diamond of two triangles, radius 0.75.
    auto *geometry = new QSGGeometry(QSGGeometry::defaultAttributes_Point2D(), dots * 6);
    geometry->setDrawingMode(QSGGeometry::DrawTriangles);
    auto *v = geometry->vertexDataAsPoint2D();
    const float r = 0.75f;
    for (int row = 0; row < counts.height(); ++row) {
        for (int col = 0; col < counts.width(); ++col) {
            const float x = float(col * 32), y = float(row * 32);
            // The upper and lower triangle share the horizontal diagonal from x - r to x + r.
            v[0].set(x - r, y);
            v[1].set(x, y - r);
            v[2].set(x + r, y);
            v[3].set(x - r, y);
            v[4].set(x + r, y);
            v[5].set(x, y + r);
            v += 6;
        }
    }
    node->setGeometry(geometry);
    static_cast<QSGFlatColorMaterial *>(node->material())->setColor(m_color);
    // A new colour on the existing material does not reach the renderer by itself; the material
    // must be marked dirty.
    node->markDirty(QSGNode::DirtyGeometry | QSGNode::DirtyMaterial);
    return node;
}
