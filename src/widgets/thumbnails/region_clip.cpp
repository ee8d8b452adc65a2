#include "widgets/thumbnails/region_clip.h"

#include "widgets/thumbnails/region_thumbnail_layout.h"

#include <QSGGeometryNode>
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

QSGNode *RegionClip::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    QSGTextureProvider *provider = m_source && m_source->isTextureProvider() ? m_source->textureProvider() : nullptr;
    QSGTexture *texture = provider ? provider->texture() : nullptr;
    if (provider && !m_textureConnection)
        m_textureConnection = connect(provider, &QSGTextureProvider::textureChanged, this, &QQuickItem::update, Qt::QueuedConnection);
    if (!texture || m_triangles.isEmpty() || m_pictureRect.width() <= 0 || m_pictureRect.height() <= 0) {
        delete old;
        return nullptr;
    }
    auto *node = static_cast<QSGGeometryNode *>(old);
    if (!node) {
        node = new QSGGeometryNode;
        auto *geometry = new QSGGeometry(QSGGeometry::defaultAttributes_TexturedPoint2D(), 0);
        geometry->setDrawingMode(QSGGeometry::DrawTriangles);
        node->setGeometry(geometry);
        node->setFlag(QSGNode::OwnsGeometry);
        node->setMaterial(new QSGTextureMaterial);
        node->setFlag(QSGNode::OwnsMaterial);
    }
    auto *material = static_cast<QSGTextureMaterial *>(node->material());
    material->setTexture(texture);
    material->setFiltering(QSGTexture::Linear);
    QSGGeometry *geometry = node->geometry();
    geometry->allocate(int(m_triangles.size()));
    const QRectF sub = texture->normalizedTextureSubRect();
    QSGGeometry::TexturedPoint2D *v = geometry->vertexDataAsTexturedPoint2D();
    for (qsizetype i = 0; i < m_triangles.size(); ++i) {
        const QPointF &p = m_triangles[i];
        const double tx = (p.x() - m_pictureRect.x()) / m_pictureRect.width();
        const double ty = (p.y() - m_pictureRect.y()) / m_pictureRect.height();
        v[i].set(float(p.x()), float(p.y()), float(sub.x() + tx * sub.width()), float(sub.y() + ty * sub.height()));
    }
    node->markDirty(QSGNode::DirtyGeometry | QSGNode::DirtyMaterial);
    return node;
}
