/*
 * Turns the graph's relations into coloured strokes and hands them to the Qt scene graph. A new
 * edge list or colour only schedules an update; the next updatePaintNode call derives the strokes
 * again from the current members, so no stroke list is kept between frames. Under the software
 * renderer the strokes are painted into an image shown as a texture, otherwise they become
 * triangles in a vertex buffer.
 */
#include "graph_edge_painter.h"

#include "widgets/scene_graph_nodes.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSGGeometryNode>
#include <QSGImageNode>
#include <QSGRendererInterface>
#include <QSGVertexColorMaterial>
#include <cmath>

GraphEdgePainter::GraphEdgePainter(QQuickItem *parent) : QQuickItem(parent)
{
    // Without this flag Qt never calls updatePaintNode for the item.
    setFlag(ItemHasContents);
    connect(this, &GraphEdgePainter::colorsChanged, this, &QQuickItem::update);
}

void GraphEdgePainter::setEdges(const QList<GraphEdge> &edges)
{
    if (edges == m_edges)
        return;
    m_edges = edges;
    emit edgesChanged();
    update();
}

QList<GraphEdgePainter::Stroke> GraphEdgePainter::strokes() const
{
    QList<Stroke> out;
    for (const GraphEdge &edge : m_edges) {
        const std::optional<GraphGeometry::EdgeStrokes> drawn = GraphGeometry::edgeStrokes(edge.source, edge.target, edge.relationshipType);
        // Boxes whose centres almost coincide give no direction to draw in, so their relation adds
        // no strokes.
        if (!drawn)
            continue;
        const bool derivation = drawn->style == GraphGeometry::EdgeStyle::derivation;
        const QColor color = derivation ? m_derivationColor : drawn->style == GraphGeometry::EdgeStyle::child ? m_childColor : m_relatedColor;
        // Dashes and arrowhead share their relation's colour and width; a child link gives three
        // strokes, its line and the two sides of the head.
        for (const QLineF &line : drawn->strokes)
            out.append({line, color, derivation ? 2.4 : 1.4});
    }
    return out;
}

QSGNode *GraphEdgePainter::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    const QList<Stroke> lines = strokes();
    if (window()->rendererInterface()->graphicsApi() == QSGRendererInterface::Software) {
        // The software renderer draws no custom geometry: the strokes go through a painter.
        QSGImageNode *node = scene_graph_nodes::softwareImage(window(), old);
        if (width() < 1 || height() < 1)
            return node;
        QImage image(size().toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        for (const Stroke &s : lines) {
            p.setPen(QPen(s.color, s.width, Qt::SolidLine, Qt::FlatCap));
            p.drawLine(s.line);
        }
        p.end();
        node->setTexture(window()->createTextureFromImage(image));
        node->setRect(boundingRect());
        return node;
    }
    QSGGeometryNode *node = scene_graph_nodes::colouredTriangles(old);
    // Each stroke a quad of two triangles, its colour premultiplied as the material wants.
    QSGGeometry *geometry = node->geometry();
    // Six vertices per stroke, exactly what the loop below writes. The vertex pointer is fetched
    // after this call because allocating may replace the buffer.
    geometry->allocate(int(lines.size()) * 6);
    QSGGeometry::ColoredPoint2D *v = geometry->vertexDataAsColoredPoint2D();
    for (const Stroke &s : lines) {
        const QPointF d = s.line.p2() - s.line.p1();
        const double length = std::hypot(d.x(), d.y());
        // Perpendicular to the stroke and half its width long: from (0,0) to (10,0) at width 2.4
        // it is (0,1.2), so the quad spans 1.2 to each side. A zero length gives a zero offset
        // instead of a division by zero.
        const QPointF n = length > 0 ? QPointF(-d.y(), d.x()) * (s.width / 2 / length) : QPointF();
        const QPointF a = s.line.p1() + n, b = s.line.p1() - n, c = s.line.p2() - n, e = s.line.p2() + n;
        const float alpha = float(s.color.alphaF());
        const auto channel = [alpha](double value) { return uchar(std::lround(value * alpha * 255)); };
        const uchar red = channel(s.color.redF()), green = channel(s.color.greenF()), blue = channel(s.color.blueF()), a8 = uchar(std::lround(alpha * 255));
        for (const QPointF &p : {a, b, c, a, c, e})
            (v++)->set(float(p.x()), float(p.y()), red, green, blue, a8);
    }
    // The renderer has to be told that the vertices changed, or it may go on drawing the old ones.
    node->markDirty(QSGNode::DirtyGeometry);
    return node;
}
