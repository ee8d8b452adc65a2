/*
 * Decides from plain numbers where and when the pointer scrubs a sound box; only the gate keeps
 * state between calls.
 */
#include "hover_audio_rules.h"

#include <QLineF>
#include <algorithm>

namespace HoverAudio {

std::optional<ScrubStrip> scrubStrip(double boxHeight)
{
    // A 300 px box gives 40 + 100 = 140, so the strip is 92..140; at 156 px or lower none is left.
    const double top = kBandBottom + boxHeight / 3;
    if (top <= kWaveformTop)
        return std::nullopt;
    return ScrubStrip{kWaveformTop, top};
}

bool ScrubGate::admit(QPointF position)
{
    if (m_scrubbing)
        return true;
    if (!m_origin) {
        m_origin = position;
        return false;
    }
    if (QLineF(*m_origin, position).length() <= kThreshold)
        return false;
    m_scrubbing = true;
    return true;
}

double bandFraction(double x, double boxWidth)
{
    if (boxWidth <= 0)
        return 0;
    return std::clamp(x / boxWidth, 0.0, 1.0);
}

double wheelVolume(double volume, double deltaY)
{
    // A delta of -100 adds 4.
    return std::clamp(volume - deltaY / 25, 0.0, 100.0);
}

} // namespace HoverAudio
