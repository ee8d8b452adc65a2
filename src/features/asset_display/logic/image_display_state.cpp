/*
 * Builds changed copies of an image display state: each operation copies the current value, alters
 * one aspect and returns it, so the source object stays as it was.
 */
#include "image_display_state.h"

#include <cmath>

namespace {
// `std::fmod` keeps the sign of its input, so a left turn from 0 gives -90 here and the added 360
// makes it 270.
double wrapDegrees(double degrees)
{
    double wrapped = std::fmod(degrees, 360.0);
    if (wrapped < 0)
        wrapped += 360.0;
    return wrapped;
}
} // namespace

ImageDisplayState ImageDisplayState::rotatedLeft() const
{
    ImageDisplayState next = *this;
    next.rotation = wrapDegrees(rotation - 90.0);
    return next;
}

ImageDisplayState ImageDisplayState::rotatedRight() const
{
    ImageDisplayState next = *this;
    next.rotation = wrapDegrees(rotation + 90.0);
    return next;
}

ImageDisplayState ImageDisplayState::flippedX() const
{
    ImageDisplayState next = *this;
    next.flipX = !flipX;
    return next;
}

ImageDisplayState ImageDisplayState::flippedY() const
{
    ImageDisplayState next = *this;
    next.flipY = !flipY;
    return next;
}

ImageDisplayState ImageDisplayState::fitToggled() const
{
    ImageDisplayState next = *this;
    next.fitScreen = !fitScreen;
    return next;
}

ImageDisplayState ImageDisplayState::transformReset() const
{
    ImageDisplayState next;
    next.fitScreen = fitScreen;
    return next;
}

double startScaleFor(bool fitScreen)
{
    return fitScreen ? 0.93 : 1.0;
}

int quarterTurns(double rotationDegrees)
{
    const long turns = std::lround(rotationDegrees / 90.0);
    // The remainder of a negative number is negative in C++: -90 degrees is -1 turn, and (-1 + 4)
    // % 4 gives 3.
    return int(((turns % 4) + 4) % 4);
}
