// The sound box's pointer rules: where hover scrubbing reaches in the box, when a sweep starts
// scrubbing, the fraction under the pointer and the wheel volume. Pure; the view hands in its
// size and the pointer.
#pragma once

#include <QPointF>
#include <optional>

namespace HoverAudio {

// The part of the scrub band no later layer covers, above the waveform: distances from the box's
// bottom edge. The band starts 40 px up and is a third of the box high; the waveform and the row
// cover it up to 92 px.
struct ScrubStrip {
    double fromBottom = 0;
    double toBottom = 0;
    bool operator==(const ScrubStrip &) const = default;
};
inline constexpr double kBandBottom = 40;
inline constexpr double kWaveformTop = 92; // 44 + 48
std::optional<ScrubStrip> scrubStrip(double boxHeight);

// A sweep over the band: the first pointer event only records where it started, and scrubbing
// begins once the pointer is more than 5 px from there; it never stops while the box lives.
class ScrubGate {
public:
    static constexpr double kThreshold = 5;
    // Whether this event (window position) seeks.
    bool admit(QPointF position);
    bool scrubbing() const { return m_scrubbing; }

private:
    std::optional<QPointF> m_origin;
    bool m_scrubbing = false;
};

// The fraction of the box's width under x, clamped to 0..1 (0 for a box without width).
double bandFraction(double x, double boxWidth);

// The volume (0..100) after a wheel step of `deltaY` anywhere over the box: a scroll up (a
// negative delta) raises it by a 25th of the delta.
double wheelVolume(double volume, double deltaY);

} // namespace HoverAudio
