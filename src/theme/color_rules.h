// Colour arithmetic shared by the theme: HSL in doubles (so results are exact and repeatable),
// alpha replacement, source-over blending and channel interpolation, plus the surface and
// accent rules every theme derives its tokens from. Colours are 32-bit ARGB values.
#pragma once

#include <QRgb>

namespace ThemeColor {

struct Hsl {
    double alpha = 1; // 0..1
    double hue = 0; // degrees, 0 <= hue < 360
    double saturation = 0; // 0..1
    double lightness = 0; // 0..1
};

Hsl toHsl(QRgb color);
QRgb fromHsl(const Hsl &hsl);

// The colour with its alpha replaced by round(opacity × 255), opacity limited to 0..1.
QRgb withOpacity(QRgb color, double opacity);
QRgb opaque(QRgb color);
// `foreground` drawn over `background` (source over), in whole 8-bit channels.
QRgb alphaBlend(QRgb foreground, QRgb background);
// Each channel moved from a towards b by t and rounded to the nearest step.
QRgb lerp(QRgb a, QRgb b, double t);

// The relative luminance of an opaque colour (0 black .. 1 white), from its sRGB channels.
double relativeLuminance(QRgb color);
// How far apart two opaque colours read, from 1 (the same) to 21 (black on white).
double contrastRatio(QRgb a, QRgb b);
// Black or white, whichever reads better on `background` (text and marks on an accent).
QRgb readableOn(QRgb background);

// Surfaces keep the hue of `color` and bring saturation, lightness and alpha into the band
// that reads well as a translucent panel on a dark or a light backdrop.
QRgb glassSurface(QRgb color, bool isDark, double glassOpacity);
QRgb canvasSurface(QRgb color, bool isDark, double glassOpacity);
QRgb detailsSurface(QRgb color, bool isDark, double glassOpacity);
QRgb elevatedSurface(QRgb color, bool isDark);

// A second accent that sits near the first on the colour wheel.
QRgb companionAccent(QRgb accent, bool isDark);
// The accent of the secondary ambient glow: far enough from the accent to read as a second light.
QRgb ambientCompanionAccent(QRgb accent, bool isDark);
QRgb selectionColor(QRgb accent, bool isDark);

} // namespace ThemeColor
