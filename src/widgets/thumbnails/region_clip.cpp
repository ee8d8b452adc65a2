/*
 * Turns an outline into triangles when it is set, and on each repaint gives every triangle corner
 * its place in the source item's texture. The setters share one path: an equal value returns
 * early, a new one is stored, signalled and followed by update(), which leads to updatePaintNode.
 * There the node of the last pass is reused and its vertices are rewritten from m_triangles and
 * m_pictureRect.
 */
#include "widgets/thumbnails/region_clip.h"

#include "widgets/thumbnails/region_thumbnail_layout.h"

#include <QSGGeometryNode>
#include <QSGTextureMaterial>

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
    // Split once for each new outline, so repaints for a new texture or picture rect reuse the
    // triangles.
    m_triangles = triangulatePolygon(outline);
    emit outlineChanged();
    update();
}

QSGNode *RegionClip::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    QSGTextureProvider *provider = m_source && m_source->isTextureProvider() ? m_source->textureProvider() : nullptr;
    QSGTexture *texture = provider ? provider->texture() : nullptr;
    if (provider && !m_textureConnection)
        m_textureConnection = connect(provider, &QSGTextureProvider::textureChanged, this, &QQuickItem::update, Qt::QueuedConnection);
    // The rect's sides are divisors below, so a side of 0 must stop here. Returning null after the
    // delete leaves the item drawing nothing.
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
        // With the rect at x -100 and 400 wide, a point at x 100 gives tx 0.5. If the texture sits
        // in an atlas at 0.25 with width 0.5, it samples at 0.25 + 0.5 * 0.5 = 0.5.
        const double tx = (p.x() - m_pictureRect.x()) / m_pictureRect.width();
        const double ty = (p.y() - m_pictureRect.y()) / m_pictureRect.height();
        v[i].set(float(p.x()), float(p.y()), float(sub.x() + tx * sub.width()), float(sub.y() + ty * sub.height()));
    }
    node->markDirty(QSGNode::DirtyGeometry | QSGNode::DirtyMaterial);
    return node;
}
