// Fills a polygon with a picture that another item renders (an Image, a layered item or a
// ShaderEffectSource): the polygon clip of a region thumbnail, or a picture with rounded
// corners, drawn in the scene graph as textured triangles, so nothing outside the outline is
// ever drawn and no layer of its own is needed.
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
    // Without an outline: this item's own box, its corners rounded by this radius (0 for square).
    Q_PROPERTY(double cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY cornerRadiusChanged)

public:
    explicit RegionClip(QQuickItem *parent = nullptr);

    QQuickItem *source() const { return m_source; }
    void setSource(QQuickItem *source);
    QRectF pictureRect() const { return m_pictureRect; }
    void setPictureRect(const QRectF &rect);
    QList<QPointF> outline() const { return m_outline; }
    void setOutline(const QList<QPointF> &outline);
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);

signals:
    void sourceChanged();
    void pictureRectChanged();
    void outlineChanged();
    void cornerRadiusChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    QPointer<QQuickItem> m_source;
    QRectF m_pictureRect;
    QList<QPointF> m_outline;
    double m_cornerRadius = 0;
    QList<QPointF> m_triangles;
    // The triangles of the rounded box, for the size they were made for.
    void shapeBox();
    QMetaObject::Connection m_textureConnection;
};
