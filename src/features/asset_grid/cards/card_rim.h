// A card's colour rim: a one-pixel line in the tint at 35 % and a glow towards the edges, clear
// within 70 % of a radius of 1.2 half sides (the longer side) and the tint at 15 % from that
// radius out. Drawn as one mesh of coloured vertices over the ring where the glow shows, so a
// screen of cards costs a few small triangles each and batches with its neighbours, instead of
// a gradient shape filled over every card's whole box.
#pragma once

#include "core/utils/property_notifier.h"

#include <QColor>
#include <QQuickItem>
#include <QSGGeometry>

class CardRim : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor tint READ tint WRITE setTint NOTIFY tintChanged)

public:
    explicit CardRim(QQuickItem *parent = nullptr);

    QColor tint() const { return m_tint; }
    void setTint(const QColor &tint);

    // The glow's opacity at `point` of a box of `size` (0 inside the clear disc, 0.15 at the
    // radius and beyond), as the mesh's vertices take it.
    static qreal glowAlphaAt(QSizeF size, QPointF point);
    // The triangles for a box of `size` in `tint`: the line's (the first 24 vertices), then the
    // glow's, none of them wholly inside the clear disc.
    static QList<QSGGeometry::ColoredPoint2D> meshTriangles(QSizeF size, const QColor &tint);

signals:
    void tintChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void publish() { m_notifier.publish(*this); }
    QColor m_tint = Qt::transparent;
    PropertyNotifier m_notifier;
};
