/*
 * Builds the card's matrix and turns an image source into a URL, and passes the panel's place and
 * the light's centre on to the view rules with the window's width and height joined into one size.
 * Nothing here keeps state.
 */
#include "scatter3d_rules.h"

#include "scatter3d_background_video.h"
#include "scatter3d_view_rules.h"

#include <QtMath>

QMatrix4x4 scatter3DCardTransform(QSizeF box, double tiltX, double tiltY, double scale)
{
    QMatrix4x4 perspective;
    // Row 3, column 2 feeds z into w: a point turned to z = 100 gets w = 1.12 and is drawn about
    // 11% closer to the centre.
    perspective(3, 2) = 0.0012f;
    QMatrix4x4 m;
    // Each call multiplies on the right, so a point meets these steps from the last to the first:
    // centre to the origin, scale, both tilts, perspective, and back.
    m.translate(float(box.width() / 2), float(box.height() / 2));
    m *= perspective;
    m.rotate(float(qRadiansToDegrees(tiltX)), 1, 0, 0);
    m.rotate(float(qRadiansToDegrees(tiltY)), 0, 1, 0);
    m.scale(float(scale));
    m.translate(float(-box.width() / 2), float(-box.height() / 2));
    return m;
}

QPointF Scatter3DRules::panelPosition(const QRectF &button, double windowWidth, double windowHeight) const
{
    return scatter3DControlsPanelPosition(button, {windowWidth, windowHeight});
}

QPointF Scatter3DRules::lightCentre(QPointF hover, double windowWidth, double windowHeight) const
{
    return scatter3DLightCentre(hover, {windowWidth, windowHeight});
}

QUrl Scatter3DRules::imageUrl(const QString &source, const QString &libraryPath) const
{
    if (source.trimmed().isEmpty())
        return {};
    const QString location = Scatter3DBackgroundVideo::resolvedSource(source, libraryPath);
    if (location.startsWith(QLatin1String("http://")) || location.startsWith(QLatin1String("https://")))
        return QUrl(location);
    return QUrl::fromLocalFile(location);
}
