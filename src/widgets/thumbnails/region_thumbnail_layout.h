// Where a region of a picture goes on screen: the region is fitted (contain) into the box and
// centred, the whole picture is drawn enlarged and shifted so that exactly the region's bounds
// cover the fitted box, and the region's outline cuts away the rest. Pure.
#pragma once

#include "engine_types_semantic_media.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

struct RegionThumbnailLayout {
    enum class Outcome {
        shown,
        nothing,          // a region that cannot be laid out: an empty box
        missingDimensions // the asset has no known pixel size: the hide-image icon
    };
    Outcome outcome = Outcome::nothing;
    // The region's box, centred in the available box.
    QRectF region;
    // The whole picture, relative to the region's box.
    QRectF picture;
    // The outline, relative to the region's box; a rectangle covers the whole box.
    QList<QPointF> clip;
};

RegionThumbnailLayout regionThumbnailLayout(const SpatialSelectionGeometry &geometry, int assetWidth, int assetHeight,
                                            QSizeF available);

// Splits a simple polygon (either winding, convex or not) into triangles, three points each, so
// the scene graph can fill exactly its inside.
QList<QPointF> triangulatePolygon(const QList<QPointF> &polygon);

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The layout above for a view: RegionThumbnail.qml binds the available size and draws from the
// outputs; the region's owner sets the geometry and the asset's pixel size.
class RegionThumbnailGeometry : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int assetWidth READ assetWidth WRITE setAssetWidth NOTIFY inputsChanged)
    Q_PROPERTY(int assetHeight READ assetHeight WRITE setAssetHeight NOTIFY inputsChanged)
    Q_PROPERTY(QSizeF available READ available WRITE setAvailable NOTIFY inputsChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY layoutChanged)
    Q_PROPERTY(bool missingDimensions READ missingDimensions NOTIFY layoutChanged)
    Q_PROPERTY(QRectF region READ region NOTIFY layoutChanged)
    Q_PROPERTY(QRectF picture READ picture NOTIFY layoutChanged)
    Q_PROPERTY(QList<QPointF> clip READ clip NOTIFY layoutChanged)

public:
    using QObject::QObject;
    int assetWidth() const { return m_assetWidth; }
    void setAssetWidth(int w);
    int assetHeight() const { return m_assetHeight; }
    void setAssetHeight(int h);
    QSizeF available() const { return m_available; }
    void setAvailable(QSizeF size);
    void setGeometry(const SpatialSelectionGeometry &geometry);

    bool shown() const { return m_layout.outcome == RegionThumbnailLayout::Outcome::shown; }
    bool missingDimensions() const { return m_layout.outcome == RegionThumbnailLayout::Outcome::missingDimensions; }
    QRectF region() const { return m_layout.region; }
    QRectF picture() const { return m_layout.picture; }
    QList<QPointF> clip() const { return m_layout.clip; }

signals:
    void inputsChanged();
    void layoutChanged();

private:
    void relayout();

    int m_assetWidth = 0;
    int m_assetHeight = 0;
    QSizeF m_available;
    SpatialSelectionGeometry m_geometry = SpatialSelectionGeometry::point(0, 0);
    RegionThumbnailLayout m_layout;
};
