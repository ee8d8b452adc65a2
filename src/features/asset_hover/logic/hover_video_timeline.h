// The hover video timeline's and controls' rules: the time text, where the pointer falls, the
// bubble's place, the track's thickness and the volume steps. Pure; the view hands in its width and the pointer.
#pragma once

#include <QString>

namespace HoverTimeline {

constexpr double kBubbleWidth = 54;

// "MM:SS" below an hour, "H:MM:SS" from one hour on (whole seconds, hours unpadded).
QString formatDuration(double seconds);
// The fraction under x on a timeline `width` wide: 0 without a width, else clamped to 0..1.
double progressAt(double x, double width);
// Whether a pointer now at `next` moved far enough from `current` to show (0.001 or more).
bool pointerMoved(double current, double next);
// The bubble's left edge, centred on `fraction` and kept inside the timeline.
double bubbleLeft(double fraction, double width);
// The track's thickness: thicker while hovered or dragged, the compact variant thinner.
double trackThickness(bool active, bool compact);
// The timeline's area height.
double areaHeight(bool compact);

// The volume (0..100) after a wheel step of `deltaY` over the video's volume control (up, a
// negative delta, raises it by a tenth of the delta).
double wheelVolume(double volume, double deltaY);
// The volume after a click on the speaker: 100 when muted, else 0.
double toggledVolume(double volume);
// The video row's time: "position / duration", both through `formatDuration`.
QString timeRow(double progress, double duration);

} // namespace HoverTimeline
