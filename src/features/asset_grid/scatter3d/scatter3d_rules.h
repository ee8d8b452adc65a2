// The 3D gallery's view rules: the card's transform (for the card item), and for its QML the
// panel's place, the light's centre and the backdrop image's location.
#pragma once

#include <QMatrix4x4>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// About the card's centre: the perspective (w = 1 + 0.0012 z), then the tilt about the
// horizontal and the vertical axis and the uniform scale.
QMatrix4x4 scatter3DCardTransform(QSizeF box, double tiltX, double tiltY, double scale);

class Scatter3DRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE QPointF panelPosition(const QRectF &button, double windowWidth, double windowHeight) const;
    Q_INVOKABLE QPointF lightCentre(QPointF hover, double windowWidth, double windowHeight) const;
    // An http(s) address as it is; a path as a file URL, relative ones inside the library.
    Q_INVOKABLE QUrl imageUrl(const QString &source, const QString &libraryPath) const;
};
