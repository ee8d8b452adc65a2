// Where a region of a picture goes on screen: the region is fitted (contain) into the box and
// centred, the whole picture is drawn enlarged and shifted so that exactly the region's bounds
// cover the fitted box, and the region's outline cuts away the rest. Pure.
#pragma once

#include "core/utils/property_notifier.h"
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
    Q_PROPERTY(int assetWidth READ assetWidth WRITE setAssetWidth NOTIFY assetWidthChanged)
    Q_PROPERTY(int assetHeight READ assetHeight WRITE setAssetHeight NOTIFY assetHeightChanged)
    Q_PROPERTY(QSizeF available READ available WRITE setAvailable NOTIFY availableChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
    Q_PROPERTY(bool missingDimensions READ missingDimensions NOTIFY missingDimensionsChanged)
    Q_PROPERTY(QRectF region READ region NOTIFY regionChanged)
    Q_PROPERTY(QRectF picture READ picture NOTIFY pictureChanged)
    Q_PROPERTY(QList<QPointF> clip READ clip NOTIFY clipChanged)

public:
    explicit RegionThumbnailGeometry(QObject *parent = nullptr) : QObject(parent) { m_notifier.prime(*this); }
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
    void assetWidthChanged();
    void assetHeightChanged();
    void availableChanged();
    void shownChanged();
    void missingDimensionsChanged();
    void regionChanged();
    void pictureChanged();
    void clipChanged();

private:
    // Emits the NOTIFY of each property whose value changed since the last publish.
    void publish() { m_notifier.publish(*this); }
    void relayout();

    int m_assetWidth = 0;
    int m_assetHeight = 0;
    QSizeF m_available;
    SpatialSelectionGeometry m_geometry = SpatialSelectionGeometry::point(0, 0);
    RegionThumbnailLayout m_layout;
    PropertyNotifier m_notifier;
};
