#include "widgets/thumbnails/region_clip.h"

#include "widgets/thumbnails/region_thumbnail_layout.h"

#include <QSGGeometryNode>
#include <QSGFlatColorMaterial>
#include <QSGTextureMaterial>

#include <algorithm>
#include <cmath>
#include <numbers>

RegionClip::RegionClip(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
}

void RegionClip::setSource(QQuickItem *source)
{
    if (source == m_source)
        return;
    m_source = source;
    emit sourceChanged();
    update();
}

void RegionClip::setPictureRect(const QRectF &rect)
{
    if (rect == m_pictureRect)
        return;
    m_pictureRect = rect;
    emit pictureRectChanged();
    update();
}

void RegionClip::setOutline(const QList<QPointF> &outline)
{
    if (outline == m_outline)
        return;
    m_outline = outline;
    m_triangles = triangulatePolygon(outline);
    if (outline.isEmpty())
        shapeBox();
    emit outlineChanged();
    update();
}

void RegionClip::setCornerRadius(double radius)
{
    radius = std::isfinite(radius) ? std::max(0.0, radius) : 0.0;
    if (radius == m_cornerRadius)
        return;
    m_cornerRadius = radius;
    shapeBox();
    emit cornerRadiusChanged();
    update();
}

void RegionClip::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size() && m_outline.isEmpty()) {
        shapeBox();
        update();
    }
}

void RegionClip::shapeBox()
{
    if (!m_outline.isEmpty())
        return;
    m_triangles.clear();
    const double w = width();
    const double h = height();
    if (w <= 0 || h <= 0)
        return;
    // A fan from the centre over the rounded outline: the box is convex. Eight steps a corner
    // keep the curve smooth at card sizes.
    const double r = std::min({m_cornerRadius, w / 2, h / 2});
    constexpr int kSteps = 8;
    QList<QPointF> rim;
    const QPointF centres[4] = {{w - r, r}, {w - r, h - r}, {r, h - r}, {r, r}};
    for (int corner = 0; corner < 4; ++corner) {
        const double from = -std::numbers::pi / 2 + corner * std::numbers::pi / 2;
        for (int i = 0; i <= (r > 0 ? kSteps : 0); ++i) {
            const double a = from + (std::numbers::pi / 2) * i / kSteps;
            rim << centres[corner] + QPointF(r * std::cos(a), r * std::sin(a));
        }
    }
    const QPointF middle(w / 2, h / 2);
    for (qsizetype i = 0; i < rim.size(); ++i)
        m_triangles << middle << rim[i] << rim[(i + 1) % rim.size()];
}

namespace {

// The picture's texture is read again just before each frame is drawn: the source item may
// replace it (a new file, a thumbnail made again) in the same sync as this node, after this
// node was updated, and the old texture is gone by the time the frame is drawn.
class ClipNode : public QSGGeometryNode {
public:
    ClipNode()
    {
        auto *geometry = new QSGGeometry(QSGGeometry::defaultAttributes_TexturedPoint2D(), 0);
        geometry->setDrawingMode(QSGGeometry::DrawTriangles);
        setGeometry(geometry);
        setFlag(QSGNode::OwnsGeometry);
        m_picture.setFiltering(QSGTexture::Linear);
        m_none.setColor(Qt::transparent);
        // Until a texture is there the node draws nothing, with a material that reads none:
        // the renderer compares materials by their textures.
        setMaterial(&m_none);
        setFlag(QSGNode::UsePreprocess);
    }
    QPointer<QSGTextureProvider> provider;
    QList<QPointF> triangles;
    QRectF pictureRect;

    void preprocess() override
    {
        QSGTexture *texture = provider ? provider->texture() : nullptr;
        const QRectF sub = texture ? texture->normalizedTextureSubRect() : QRectF();
        if (!m_stale && texture == m_texture && sub == m_sub)
            return;
        m_stale = false;
        m_texture = texture;
        m_sub = sub;
        m_picture.setTexture(texture);
        setMaterial(texture ? static_cast<QSGMaterial *>(&m_picture) : &m_none);
        QSGGeometry *g = geometry();
        g->allocate(texture ? int(triangles.size()) : 0);
        QSGGeometry::TexturedPoint2D *v = g->vertexDataAsTexturedPoint2D();
        for (int i = 0; i < g->vertexCount(); ++i) {
            const QPointF &p = triangles[i];
            const double tx = (p.x() - pictureRect.x()) / pictureRect.width();
            const double ty = (p.y() - pictureRect.y()) / pictureRect.height();
            v[i].set(float(p.x()), float(p.y()), float(sub.x() + tx * sub.width()), float(sub.y() + ty * sub.height()));
        }
        markDirty(QSGNode::DirtyGeometry | QSGNode::DirtyMaterial);
    }

    // The outline or the picture's box changed: the vertices are made again before the next frame.
    void reshape() { m_stale = true; }

private:
    QSGTextureMaterial m_picture;
    QSGFlatColorMaterial m_none;
    QSGTexture *m_texture = nullptr; // compared only, never read: it may be gone
    QRectF m_sub;
    bool m_stale = true;
};

} // namespace

QSGNode *RegionClip::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    QSGTextureProvider *provider = m_source && m_source->isTextureProvider() ? m_source->textureProvider() : nullptr;
    if (provider && !m_textureConnection)
        m_textureConnection = connect(provider, &QSGTextureProvider::textureChanged, this, &QQuickItem::update, Qt::QueuedConnection);
    if (!provider || m_triangles.isEmpty() || m_pictureRect.width() <= 0 || m_pictureRect.height() <= 0) {
        delete old;
        return nullptr;
    }
    auto *node = static_cast<ClipNode *>(old);
    if (!node)
        node = new ClipNode;
    if (node->provider != provider || node->triangles != m_triangles || node->pictureRect != m_pictureRect) {
        node->provider = provider;
        node->triangles = m_triangles;
        node->pictureRect = m_pictureRect;
        node->reshape();
    }
    return node;
}
