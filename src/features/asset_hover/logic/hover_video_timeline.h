// The hover video timeline's rules: the time text, where the pointer falls, the bubble's place
// and the track's thickness. Pure; the view hands in its width and the pointer.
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

} // namespace HoverTimeline
