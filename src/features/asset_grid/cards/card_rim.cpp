/*
 * Draws the rim by one of two paths, which updatePaintNode picks from the graphics API: the mesh
 * from meshTriangles, or a painted image for the software renderer. Both read the same clear share
 * and opacities, so a change to those constants reaches both. A new tint or size only calls
 * update(), and the node's content is rebuilt in the next updatePaintNode.
 */
#include "card_rim.h"

#include "widgets/scene_graph_nodes.h"

#include <QPainter>
#include <QRadialGradient>
#include <QSGRendererInterface>
#include <cmath>

namespace {

constexpr qreal kClearShare = 0.7;
constexpr qreal kGlowAlpha = 0.15;
constexpr qreal kLineAlpha = 0.35;
// Cells of about this size: the glow is smooth enough that a straight ramp across one is
// indistinguishable from the gradient.
constexpr qreal kCell = 24;

// Opaque red at kLineAlpha gives a = 0.35, and 0.35 * 255 = 89.25 is rounded to 89 for both red
// and alpha. An opacity under about 0.002 rounds to an alpha of 0, which glowTriangle takes as
// clear.
QSGGeometry::ColoredPoint2D vertex(QPointF p, const QColor &tint, qreal alpha)
{
    // The vertex colour material takes premultiplied colours.
    const qreal a = tint.alphaF() * alpha;
    QSGGeometry::ColoredPoint2D v;
    v.set(float(p.x()), float(p.y()), uchar(std::lround(tint.redF() * a * 255)), uchar(std::lround(tint.greenF() * a * 255)),
          uchar(std::lround(tint.blueF() * a * 255)), uchar(std::lround(a * 255)));
    return v;
}

void quad(QList<QSGGeometry::ColoredPoint2D> &out, const QSGGeometry::ColoredPoint2D &a, const QSGGeometry::ColoredPoint2D &b,
          const QSGGeometry::ColoredPoint2D &c, const QSGGeometry::ColoredPoint2D &d)
{
    // The corners must come in order around the quad, because it is split along the diagonal from
    // a to c.
    out << a << b << c << a << c << d;
}

// A triangle whose three corners are clear lies in the clear disc whole (a disc is convex):
// drawing it would fill pixels that show nothing.
void glowTriangle(QList<QSGGeometry::ColoredPoint2D> &out, const QSGGeometry::ColoredPoint2D &a,
                  const QSGGeometry::ColoredPoint2D &b, const QSGGeometry::ColoredPoint2D &c)
{
    if (a.a > 0 || b.a > 0 || c.a > 0)
        out << a << b << c;
}

} // namespace

CardRim::CardRim(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
    m_notifier.prime(*this);
}

void CardRim::setTint(const QColor &tint)
{
    if (tint == m_tint)
        return;
    m_tint = tint;
    update();
    publish();
}

void CardRim::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // The drawing is in the item's own coordinates, so a move alone needs no repaint.
    if (newGeometry.size() != oldGeometry.size())
        update();
}

qreal CardRim::glowAlphaAt(QSizeF size, QPointF point)
{
    // A 200 by 100 box has a radius of 1.2 * 200 / 2 = 120. The middle of its right edge is 100
    // from the centre, so r = 0.833 and the opacity is 0.15 * 0.133 / 0.3 = 0.067. The middle of
    // its top edge is at r = 0.417 and stays clear.
    const qreal radius = 1.2 * std::max(size.width(), size.height()) / 2;
    if (radius <= 0)
        return 0;
    const qreal r = std::hypot(point.x() - size.width() / 2, point.y() - size.height() / 2) / radius;
    return kGlowAlpha * std::clamp((r - kClearShare) / (1 - kClearShare), 0.0, 1.0);
}

QList<QSGGeometry::ColoredPoint2D> CardRim::meshTriangles(QSizeF size, const QColor &tint)
{
    QList<QSGGeometry::ColoredPoint2D> out;
    const qreal w = size.width(), h = size.height();
    if (w <= 0 || h <= 0 || tint.alpha() == 0)
        return out;
    // The line first: the glow lies over it, as the gradient lay over the border.
    const qreal t = std::min<qreal>(1, std::min(w, h) / 2);
    const auto line = [&](QRectF r) {
        quad(out, vertex(r.topLeft(), tint, kLineAlpha), vertex(r.topRight(), tint, kLineAlpha),
             vertex(r.bottomRight(), tint, kLineAlpha), vertex(r.bottomLeft(), tint, kLineAlpha));
    };
    line(QRectF(0, 0, w, t));
    line(QRectF(0, h - t, w, t));
    // The side strips leave out the rows of the top and bottom ones: overlapping strips would
    // blend twice and darken the corners.
    line(QRectF(0, t, t, h - 2 * t));
    line(QRectF(w - t, t, t, h - 2 * t));

    // A 200 by 100 box gets 9 columns and 5 rows. With a single cell the only vertices would be
    // the box's corners, and their glow would spread over the middle, hence at least two each way.
    const int cols = std::max(2, int(std::ceil(w / kCell)));
    const int rows = std::max(2, int(std::ceil(h / kCell)));
    const auto at = [&](int col, int row) {
        const QPointF p(w * col / cols, h * row / rows);
        return vertex(p, tint, glowAlphaAt(size, p));
    };
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col) {
            const auto a = at(col, row), b = at(col + 1, row), c = at(col + 1, row + 1), d = at(col, row + 1);
            glowTriangle(out, a, b, c);
            glowTriangle(out, a, c, d);
        }
    return out;
}

QSGNode *CardRim::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    if (width() < 1 || height() < 1 || m_tint.alpha() == 0) {
        // The scene graph does not delete the old node when null is returned, so it is deleted
        // here.
        delete old;
        return nullptr;
    }
    if (window()->rendererInterface()->graphicsApi() == QSGRendererInterface::Software) {
        // The software renderer draws no custom geometry: the same rim, painted.
        QSGImageNode *node = scene_graph_nodes::softwareImage(window(), old);
        QImage image(size().toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        QColor line = m_tint;
        line.setAlphaF(m_tint.alphaF() * kLineAlpha);
        p.setPen(QPen(line, 1));
        // Half a pixel inside, so that the one-pixel pen covers the outermost pixels whole.
        p.drawRect(QRectF(0.5, 0.5, width() - 1, height() - 1));
        // The factor 1.2 is also written in glowAlphaAt; the two must change together for both
        // paths to match.
        QRadialGradient glow(QPointF(width() / 2, height() / 2), 1.2 * std::max(width(), height()) / 2);
        QColor edge = m_tint;
        edge.setAlphaF(m_tint.alphaF() * kGlowAlpha);
        glow.setColorAt(kClearShare, Qt::transparent);
        glow.setColorAt(1, edge);
        p.fillRect(QRectF(0, 0, width(), height()), glow);
        p.end();
        node->setTexture(window()->createTextureFromImage(image));
        node->setRect(boundingRect());
        return node;
    }
    const QList<QSGGeometry::ColoredPoint2D> triangles = meshTriangles(size(), m_tint);
    QSGGeometryNode *node = scene_graph_nodes::colouredTriangles(old);
    QSGGeometry *geometry = node->geometry();
    // The number of triangles varies with size and tint, so the vertices are allocated and filled
    // anew, then marked dirty for the renderer to pick them up.
    geometry->allocate(int(triangles.size()));
    std::copy(triangles.cbegin(), triangles.cend(), geometry->vertexDataAsColoredPoint2D());
    node->markDirty(QSGNode::DirtyGeometry);
    return node;
}
