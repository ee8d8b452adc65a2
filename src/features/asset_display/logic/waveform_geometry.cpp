/*
 * Lays out the audio scrubber for a given area and play position, and turns pointer positions and
 * seconds back into fractions and clock text, without keeping any state.
 */
#include "waveform_geometry.h"

#include <algorithm>
#include <cmath>

WaveformGeometry waveformGeometry(const QByteArray &bytes, double width, double height, double progress, bool withKnob)
{
    using namespace WaveformStyle;
    WaveformGeometry g;
    const double mid = height / 2;
    g.track = QRectF(QPointF(0, mid - kTrackHalfHeight), QPointF(width, mid + kTrackHalfHeight));
    const int n = int(bytes.size());
    // Returning here also keeps the division by n below from dividing by zero.
    if (n == 0) {
        const double played = progress * width;
        if (played > 0)
            g.playedTrack = QRectF(QPointF(0, mid - kTrackHalfHeight), QPointF(played, mid + kTrackHalfHeight));
        return g;
    }
    const double slot = width / n;
    // The stroke takes 60% of a bar's slot: 100 bars over 300 pixels give slots of 3 and strokes
    // of 1.8.
    g.strokeWidth = std::clamp(0.6 * slot, 1.5, 4.0);
    g.bars.reserve(n);
    // The limits of a bar's height stay ordered even on an area too low for them.
    const double highest = std::max(3.0, height - 4);
    for (int i = 0; i < n; ++i) {
        // Read as unsigned, since a plain char may be signed and bytes above 127 would turn
        // negative.
        const double v = double(quint8(bytes.at(i)));
        const double barHeight = std::clamp(v / 255.0 * (height - 6), 3.0, highest);
        const double x = i * slot + slot / 2;
        const double top = (height - barHeight) / 2;
        g.bars.append({QLineF(x, top, x, top + barHeight), double(i) / n <= progress});
    }
    if (withKnob)
        g.knob = QPointF(std::clamp(progress * width, 0.0, std::max(0.0, width)), mid);
    return g;
}

double waveformFraction(double x, double width)
{
    // Written as a negation so that a NaN width also gives 0.
    if (!(width > 0))
        return 0;
    return std::clamp(x / width, 0.0, 1.0);
}

QString waveformTimeText(double seconds)
{
    // Negative and NaN times fail the comparison and show as "00:00".
    const qint64 whole = seconds > 0 ? qint64(std::floor(seconds)) : 0;
    return QStringLiteral("%1:%2").arg((whole / 60) % 60, 2, 10, QLatin1Char('0')).arg(whole % 60, 2, 10, QLatin1Char('0'));
}
