// A soft shadow around a rounded box, computed rather than blurred: the falloff of a gaussian
// blur of the box (its signed distance through erfc) is written once into a small nine-patch
// texture and stretched to the item's size. Every scene graph draws it, the software one
// included, and a change of size or opacity never computes it again. The item is the shadow's
// whole extent: the box sits `blur` plus two pixels inside each edge.
#pragma once

#include "core/utils/property_notifier.h"

#include <QColor>
#include <QQuickItem>

class CardGlow : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(qreal blur READ blur WRITE setBlur NOTIFY blurChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    // How far the box lies inside the item's edges: blur plus two pixels.
    Q_PROPERTY(qreal margin READ margin NOTIFY marginChanged)

public:
    explicit CardGlow(QQuickItem *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    qreal blur() const { return m_blur; }
    void setBlur(qreal blur);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    qreal margin() const;

    // The nine-patch picture: a rounded box of size 2·radius+1 with its falloff around it.
    static QImage glowImage(const QColor &color, qreal blur, qreal radius);

signals:
    void colorChanged();
    void blurChanged();
    void radiusChanged();
    void marginChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;

private:
    // Emits the NOTIFY of each property whose value changed since the last publish.
    void publish() { m_notifier.publish(*this); }
    QColor m_color = QColor(0, 0, 0, 64);
    qreal m_blur = 12;
    qreal m_radius = 12;
    bool m_imageDirty = true;
    PropertyNotifier m_notifier;
};
