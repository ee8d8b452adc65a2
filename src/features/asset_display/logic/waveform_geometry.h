// The audio scrubber's drawing, as plain geometry: one rounded bar per waveform byte, coloured
// up to the play position, over a thin track; without bars, the track and its played part.
// Also the scrubber's pointer rules (the fraction under x, the hover label).
#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <optional>

struct WaveformBar {
    QLineF line; // vertical, from the top of the bar down by its height
    bool played = false;
    bool operator==(const WaveformBar &) const = default;
};

struct WaveformGeometry {
    QRectF track;                   // radius 2, kTrackColour
    std::optional<QRectF> playedTrack; // without bars: the played part of the track
    double strokeWidth = 0;         // of every bar, with round ends
    QList<WaveformBar> bars;
    std::optional<QPointF> knob;    // radius 5, white: only over bars
};

namespace WaveformStyle {
inline constexpr double kTrackHalfHeight = 1.5;
inline constexpr double kTrackRadius = 2;
inline constexpr double kKnobRadius = 5;
inline const QColor kTrack = QColor::fromRgba(0x33FFFFFF);
inline const QColor kPlayed = QColor::fromRgba(0xFF80DEEA);
inline const QColor kUnplayed = QColor::fromRgba(0x88FFFFFF);
} // namespace WaveformStyle

// `bytes`: one amplitude (0 to 255) per bar, in time order; empty draws the plain track.
// `withKnob` false leaves the play-position knob out (the bars' colours alone show it).
WaveformGeometry waveformGeometry(const QByteArray &bytes, double width, double height, double progress, bool withKnob = true);

// The fraction of the area under local x, clamped to 0 to 1 (0 for an area without width).
double waveformFraction(double x, double width);
// Minutes within the hour and seconds within the minute, two digits each: 1 h 2 min 3 s is "02:03".
QString waveformTimeText(double seconds);
