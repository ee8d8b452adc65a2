/*
 * Builds and limits the view matrices of the zoom viewer. Each function takes a matrix and returns
 * a new one, so the caller holds the state and may apply bounded() after a zoom or pan.
 */
#include "zoom_math.h"

#include <algorithm>
#include <cmath>

namespace ZoomMath {

QMatrix4x4 centredScale(double scale, QSizeF viewSize)
{
    const QPointF centre(viewSize.width() / 2, viewSize.height() / 2);
    QMatrix4x4 m;
    m.translate(float(centre.x()), float(centre.y()));
    m.scale(float(scale), float(scale));
    m.translate(float(-centre.x()), float(-centre.y()));
    return m;
}

double largestScale(const QMatrix4x4 &matrix)
{
    // Measuring the length of each column gives the scale even when the matrix also rotates.
    const double sx = std::hypot(matrix(0, 0), matrix(1, 0));
    const double sy = std::hypot(matrix(0, 1), matrix(1, 1));
    return std::max(sx, sy);
}

QMatrix4x4 zoomAbout(const QMatrix4x4 &matrix, QPointF focal, double factor, ZoomLimits limits)
{
    const double current = largestScale(matrix);
    if (current <= 0 || factor <= 0)
        return matrix;
    const double target = std::clamp(current * factor, limits.minScale, limits.maxScale);
    // The clamped target is turned back into a relative factor: at scale 15 with factor 2 and a
    // limit of 20, only 20 / 15 is applied.
    const double applied = target / current;
    QMatrix4x4 step;
    step.translate(float(focal.x()), float(focal.y()));
    step.scale(float(applied), float(applied));
    step.translate(float(-focal.x()), float(-focal.y()));
    // The step is multiplied from the left because the focal point is in view coordinates, after
    // the matrix has acted.
    return step * matrix;
}

QMatrix4x4 panned(const QMatrix4x4 &matrix, QPointF delta)
{
    QMatrix4x4 step;
    step.translate(float(delta.x()), float(delta.y()));
    return step * matrix;
}

QMatrix4x4 doubleTapped(const QMatrix4x4 &matrix, QPointF tap)
{
    if (largestScale(matrix) > 1.1)
        return QMatrix4x4();
    QMatrix4x4 m;
    m.translate(float(tap.x()), float(tap.y()));
    m.scale(3.0f, 3.0f);
    m.translate(float(-tap.x()), float(-tap.y()));
    return m;
}

double wheelFactor(double angleDeltaY)
{
    return std::pow(1.2, angleDeltaY / 120.0);
}

QMatrix4x4 bounded(const QMatrix4x4 &matrix, QSizeF viewSize, QSizeF contentSize, double margin)
{
    const double scale = largestScale(matrix);
    const auto axis = [scale, margin](double translation, double view, double content) {
        const double most = margin * scale;                      // the content's left edge less its margin at the view's left
        const double least = view - (content + margin) * scale;  // its right edge plus margin at the view's right
        // With a view of 400, content of 200, margin 50 and scale 1, least is 150 and most is 50.
        // Their mean, 100, centres the content, and std::clamp is never given reversed limits.
        if (least > most)
            return (least + most) / 2;
        return std::clamp(translation, least, most);
    };
    QMatrix4x4 m = matrix;
    m(0, 3) = float(axis(matrix(0, 3), viewSize.width(), contentSize.width()));
    m(1, 3) = float(axis(matrix(1, 3), viewSize.height(), contentSize.height()));
    return m;
}

} // namespace ZoomMath
