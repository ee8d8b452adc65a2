// The 3D gallery's small view rules without a view: the free space around a card for its hover
// lift, the controls panel's place, the backdrop light's centre and the fly-in of a selection.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

// Room around a card for its 12 % hover growth and its blur: 18 to 42 px.
double scatter3DHoverMargin(double width, double height, double blurSigma);

// The panel's top-left for a button whose box on screen is `button`, in a window of `window`:
// under the button, kept 12 px inside the window for a 440 × 520 panel.
QPointF scatter3DControlsPanelPosition(const QRectF &button, QSizeF window);

// The light's centre in the area's relative coordinates (−1 … 1 per axis, 0 the centre): it
// leans towards the pointer by at most 0.16; (0, 0) is no pointer.
QPointF scatter3DLightCentre(QPointF hoverPosition, QSizeF window);

// The fly-in of a single selected card: 360 ms, ease-out cubic. `sync` gives the progress for
// the frame being built; a new selection reads 0 on its first frame and starts moving when
// `startPending` runs after that frame has been drawn.
class Scatter3DSelectionAnimator {
public:
    static constexpr int kDurationMs = 360;
    using Clock = std::function<qint64()>;

    explicit Scatter3DSelectionAnimator(Clock clock);

    double sync(const std::optional<QString> &selectedId);
    // After the frame in which the selection changed; nothing when `id` is no longer the one.
    void startPending(const QString &id);
    std::optional<QString> pendingSelectedId() const { return m_pending; }

private:
    double rawValue() const;

    Clock m_clock;
    std::optional<QString> m_last;
    std::optional<QString> m_pending;
    qint64 m_startedAt = -1;
    double m_stoppedAt = 0;
};
