// The zoom viewer's maths over a 4 x 4 matrix of a 2D view: content point p shows at
// matrix * p. Scales are uniform; panning is unbounded.
#pragma once

#include <QMatrix4x4>
#include <QPointF>
#include <QSizeF>

struct ZoomLimits {
    double minScale = 0.1;
    double maxScale = 20.0;
};

namespace ZoomMath {

// A plain scale of `scale` about the centre of a view of `viewSize`, so a fitted picture
// stays centred.
QMatrix4x4 centredScale(double scale, QSizeF viewSize);
// The largest scale the matrix applies along x or y.
double largestScale(const QMatrix4x4 &matrix);
// Scales by `factor` about the view point `focal` (it stays under the pointer), the result's
// scale kept within the limits.
QMatrix4x4 zoomAbout(const QMatrix4x4 &matrix, QPointF focal, double factor, ZoomLimits limits);
// Moves the view by `delta` view pixels.
QMatrix4x4 panned(const QMatrix4x4 &matrix, QPointF delta);
// A double tap at the view point `tap`: above scale 1.1 back to the identity (scale 1.0), else
// 3x about the tapped point.
QMatrix4x4 doubleTapped(const QMatrix4x4 &matrix, QPointF tap);
// The wheel's factor for an angle delta (one notch, 120, zooms by 1.2).
double wheelFactor(double angleDeltaY);
// The matrix moved (not scaled) the least so that the view shows nothing beyond `margin` past
// the content's edges; a content with its margins smaller than the view is centred on that axis.
QMatrix4x4 bounded(const QMatrix4x4 &matrix, QSizeF viewSize, QSizeF contentSize, double margin);

} // namespace ZoomMath
