// Rotation, mirroring and fit of the image the detail viewer shows. A plain value: every
// operation gives a new one, and the viewer's settings publish each of them.
#pragma once

struct ImageDisplayState {
    double rotation = 0.0; // clockwise degrees, in [0, 360) after any rotation
    bool flipX = false;
    bool flipY = false;
    bool fitScreen = true; // on: fitted with a margin (scale 0.93); off: edge to edge (1.0)

    ImageDisplayState rotatedLeft() const;
    ImageDisplayState rotatedRight() const;
    ImageDisplayState flippedX() const;
    ImageDisplayState flippedY() const;
    ImageDisplayState fitToggled() const;
    // Rotation and mirroring back to none; the fit is kept.
    ImageDisplayState transformReset() const;
    bool operator==(const ImageDisplayState &) const = default;
};

// The viewer's starting scale for a fit: 0.93 while fitted with a margin, else 1.0.
double startScaleFor(bool fitScreen);

// A rotation taken as whole quarter turns clockwise, in 0..3 (450 is one, -90 is three).
int quarterTurns(double rotationDegrees);
