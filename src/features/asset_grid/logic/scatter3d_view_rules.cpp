/*
 * Holds the gallery's placement arithmetic and the clock-driven selection animation. sync records
 * a changed selection and returns 0 until startPending is called for that id; after that, progress
 * follows the clock.
 */
#include "scatter3d_view_rules.h"

#include <algorithm>
#include <cmath>

double scatter3DHoverMargin(double width, double height, double blurSigma)
{
    return std::clamp(std::max(width, height) * 0.06 + blurSigma, 18.0, 42.0);
}

QPointF scatter3DControlsPanelPosition(const QRectF &button, QSizeF window)
{
    // max before min: a window below the minimum size still keeps the 12 px edge.
    const double left = std::max(12.0, std::min(button.left(), window.width() - 452));
    // The button's bottom plus a 10 px gap, unless the panel would run off: in a 1200 × 800
    // window, a button at left 1000 and bottom 300 gives (748, 260).
    const double top = std::max(12.0, std::min(button.bottom() + 10, window.height() - 540));
    return {left, top};
}

QPointF scatter3DLightCentre(QPointF hover, QSizeF window)
{
    if (hover.isNull() || window.width() <= 0 || window.height() <= 0)
        return {0, 0};
    return {std::clamp(hover.x() / window.width() * 2 - 1, -0.16, 0.16),
            std::clamp(hover.y() / window.height() * 2 - 1, -0.16, 0.16)};
}

Scatter3DSelectionAnimator::Scatter3DSelectionAnimator(Clock clock) : m_clock(std::move(clock)) {}

double Scatter3DSelectionAnimator::rawValue() const
{
    // A negative start means not running, so the clock must not return negative times.
    if (m_startedAt < 0)
        return m_stoppedAt;
    return std::clamp(double(m_clock() - m_startedAt) / kDurationMs, 0.0, 1.0);
}

double Scatter3DSelectionAnimator::sync(const std::optional<QString> &id)
{
    if (id == m_last) {
        if (!id)
            return 1;
        if (m_pending == id)
            return 0;
        const double t = rawValue();
        // Ease-out: halfway through the time, 180 ms, the progress is already 0.875.
        return 1 - std::pow(1 - t, 3);
    }
    m_last = id;
    m_stoppedAt = rawValue(); // a change stops the running animation where it is
    m_startedAt = -1;
    m_pending.reset();
    if (!id)
        return 1;
    m_pending = id;
    return 0;
}

void Scatter3DSelectionAnimator::startPending(const QString &id)
{
    // Late calls for a replaced selection are ignored, and a repeated call finds nothing pending,
    // so it can't restart the animation.
    if (!m_pending || *m_pending != id || m_last != m_pending)
        return;
    m_pending.reset();
    m_startedAt = m_clock();
}
