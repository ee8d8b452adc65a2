// Fills a polygon with a picture that another item renders (a layered item or a
// ShaderEffectSource): the polygon clip of a region thumbnail, drawn in the scene graph as
// textured triangles, so nothing outside the outline is ever drawn.
#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QSGTextureProvider>

class RegionClip : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // The item whose texture fills the outline.
    Q_PROPERTY(QQuickItem *source READ source WRITE setSource NOTIFY sourceChanged)
    // Where the source's whole picture lies, in this item's coordinates.
    Q_PROPERTY(QRectF pictureRect READ pictureRect WRITE setPictureRect NOTIFY pictureRectChanged)
    // The outline, in this item's coordinates.
    Q_PROPERTY(QList<QPointF> outline READ outline WRITE setOutline NOTIFY outlineChanged)

public:
    explicit RegionClip(QQuickItem *parent = nullptr);

    QQuickItem *source() const { return m_source; }
    void setSource(QQuickItem *source);
    QRectF pictureRect() const { return m_pictureRect; }
    void setPictureRect(const QRectF &rect);
    QList<QPointF> outline() const { return m_outline; }
    void setOutline(const QList<QPointF> &outline);

signals:
    void sourceChanged();
    void pictureRectChanged();
    void outlineChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;

private:
    QPointer<QQuickItem> m_source;
    QRectF m_pictureRect;
    QList<QPointF> m_outline;
    QList<QPointF> m_triangles;
    QMetaObject::Connection m_textureConnection;
};
