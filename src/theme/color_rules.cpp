/*
 * Derives theme shades from 32-bit ARGB colours. The surface and accent rules share one path:
 * toHsl splits the colour, a rule clamps or shifts the parts, and fromHsl packs them into bytes
 * again. Blending, interpolation and opacity skip HSL and work on the channel bytes directly. The
 * contrast functions build on each other, from luminance to ratio to the choice of black or white.
 * Nothing here keeps state, so the functions can be called in any order.
 */
#include "theme/color_rules.h"

#include <algorithm>
#include <cmath>

namespace ThemeColor {
namespace {

// Rounds to the nearest step, so 0.5 gives 127.5 and then 128. The clamp absorbs results that
// floating-point error pushes just outside 0..1.
int toByte(double unit)
{
    return std::clamp(int(std::lround(unit * 255.0)), 0, 255);
}

double positiveMod(double value, double modulus)
{
    // fmod keeps the sign of its first argument: -30 with modulus 360 stays -30, and adding the
    // modulus gives 330.
    const double r = std::fmod(value, modulus);
    return r < 0 ? r + modulus : r;
}

// The colour's hue and alpha with new saturation and lightness.
QRgb reshape(QRgb color, double saturation, double lightness, double alpha)
{
    // A grey has hue 0, so a rule that raises its saturation tints it slightly red.
    Hsl hsl = toHsl(color);
    hsl.saturation = saturation;
    hsl.lightness = lightness;
    hsl.alpha = alpha;
    return fromHsl(hsl);
}

} // namespace

Hsl toHsl(QRgb color)
{
    const double r = qRed(color) / 255.0;
    const double g = qGreen(color) / 255.0;
    const double b = qBlue(color) / 255.0;
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    const double delta = max - min;

    Hsl hsl;
    hsl.alpha = qAlpha(color) / 255.0;
    // Greys have no hue. Skipping them leaves it at 0 and avoids dividing by zero.
    if (delta > 0) {
        // With red largest, g - b can be negative. Magenta (255, 0, 255) gives -1, which wraps to
        // 5 and so to 300 degrees.
        if (max == r)
            hsl.hue = 60.0 * positiveMod((g - b) / delta, 6.0);
        else if (max == g)
            hsl.hue = 60.0 * ((b - r) / delta + 2.0);
        else
            hsl.hue = 60.0 * ((r - g) / delta + 4.0);
    }
    hsl.lightness = (max + min) / 2.0;
    // White would make the divisor zero, so it is answered directly.
    hsl.saturation = hsl.lightness >= 1.0 ? 0.0
                                          : std::clamp(delta / (1.0 - std::abs(2.0 * hsl.lightness - 1.0)), 0.0, 1.0);
    // Black still reaches the division as 0/0. The NaN passes through the clamp and is turned into
    // 0 here.
    if (!std::isfinite(hsl.saturation))
        hsl.saturation = 0;
    return hsl;
}

QRgb fromHsl(const Hsl &hsl)
{
    // Any angle is accepted and wrapped, so callers may add to a hue freely.
    const double hue = positiveMod(hsl.hue, 360.0);
    const double chroma = (1.0 - std::abs(2.0 * hsl.lightness - 1.0)) * hsl.saturation;
    // The weaker of the two channels that carry the hue. Orange at hue 30, saturation 1 and
    // lightness 0.5 has chroma 1, secondary 0.5 and match 0, which gives (255, 128, 0).
    const double secondary = chroma * (1.0 - std::abs(positiveMod(hue / 60.0, 2.0) - 1.0));
    // Added to all three channels at the end, to bring the colour to the requested lightness.
    const double match = hsl.lightness - chroma / 2.0;

    double r = 0, g = 0, b = 0;
    // One branch per 60-degree sector, and the channel left out stays at 0.
    if (hue < 60) {
        r = chroma, g = secondary;
    } else if (hue < 120) {
        r = secondary, g = chroma;
    } else if (hue < 180) {
        g = chroma, b = secondary;
    } else if (hue < 240) {
        g = secondary, b = chroma;
    } else if (hue < 300) {
        r = secondary, b = chroma;
    } else {
        r = chroma, b = secondary;
    }
    return qRgba(toByte(r + match), toByte(g + match), toByte(b + match), toByte(hsl.alpha));
}

QRgb withOpacity(QRgb color, double opacity)
{
    // The old alpha is dropped, not multiplied in. The cast comes before the shift because 255 <<
    // 24 does not fit a signed int.
    return (color & 0x00FFFFFFu) | (QRgb(toByte(std::clamp(opacity, 0.0, 1.0))) << 24);
}

QRgb opaque(QRgb color)
{
    return color | 0xFF000000u;
}

QRgb alphaBlend(QRgb foreground, QRgb background)
{
    const int alpha = qAlpha(foreground);
    // Besides saving work, this keeps outAlpha below at 1 or more, so the divisions cannot be by
    // zero.
    if (alpha == 0)
        return background;
    const int inverse = 255 - alpha;
    int backAlpha = qAlpha(background);
    if (backAlpha == 255) {
        // Integer division truncates. White at alpha 11 over a channel of 40 gives (2805 + 9760) /
        // 255 = 49.
        return qRgba((alpha * qRed(foreground) + inverse * qRed(background)) / 255,
                     (alpha * qGreen(foreground) + inverse * qGreen(background)) / 255,
                     (alpha * qBlue(foreground) + inverse * qBlue(background)) / 255, 255);
    }
    // What still shows of the background through the foreground. With both alphas at 128 it is 128
    // * 127 / 255 = 63, and the result has alpha 191.
    backAlpha = (backAlpha * inverse) / 255;
    const int outAlpha = alpha + backAlpha;
    return qRgba((qRed(foreground) * alpha + qRed(background) * backAlpha) / outAlpha,
                 (qGreen(foreground) * alpha + qGreen(background) * backAlpha) / outAlpha,
                 (qBlue(foreground) * alpha + qBlue(background) * backAlpha) / outAlpha, outAlpha);
}

QRgb lerp(QRgb a, QRgb b, double t)
{
    const auto channel = [t](int from, int to) {
        // A t outside 0..1 extrapolates and is then cut at the channel limits. From 10 to 20 at
        // 0.25 gives 12.5, rounded to 13.
        return std::clamp(int(std::lround(from + (to - from) * t)), 0, 255);
    };
    return qRgba(channel(qRed(a), qRed(b)), channel(qGreen(a), qGreen(b)), channel(qBlue(a), qBlue(b)),
                 channel(qAlpha(a), qAlpha(b)));
}

QRgb glassSurface(QRgb color, bool isDark, double o)
{
    // The alpha of the input colour has no effect here; the result's alpha comes from o alone. At
    // o = 0.7 a dark panel gets 0.7 and a light one 0.9.
    const Hsl hsl = toHsl(color);
    if (isDark)
        return reshape(color, std::clamp(hsl.saturation, 0.1, 0.36), std::clamp(hsl.lightness, 0.12, 0.2),
                       std::clamp(o, 0.66, 0.84));
    return reshape(color, std::clamp(hsl.saturation, 0.03, 0.18), std::clamp(hsl.lightness, 0.92, 0.98),
                   std::clamp(o + 0.2, 0.78, 0.92));
}

QRgb canvasSurface(QRgb color, bool isDark, double o)
{
    // For the same o the alpha ends 0.06 below glassSurface in dark themes and 0.02 below it in
    // light ones. The bounds move with the offset, so this holds at the limits too.
    const Hsl hsl = toHsl(color);
    if (isDark)
        return reshape(color, std::clamp(hsl.saturation, 0.1, 0.34), std::clamp(hsl.lightness, 0.11, 0.19),
                       std::clamp(o - 0.06, 0.6, 0.78));
    return reshape(color, std::clamp(hsl.saturation, 0.03, 0.18), std::clamp(hsl.lightness, 0.92, 0.98),
                   std::clamp(o + 0.18, 0.76, 0.9));
}

QRgb detailsSurface(QRgb color, bool isDark, double o)
{
    // Given the same colour, this stands out from canvasSurface by being lighter in dark themes
    // and slightly darker in light ones.
    const Hsl hsl = toHsl(color);
    if (isDark)
        return reshape(color, std::clamp(hsl.saturation, 0.1, 0.32), std::clamp(hsl.lightness + 0.055, 0.17, 0.25),
                       std::clamp(o + 0.05, 0.7, 0.86));
    return reshape(color, std::clamp(hsl.saturation, 0.04, 0.16), std::clamp(hsl.lightness - 0.005, 0.9, 0.97),
                   std::clamp(o + 0.16, 0.82, 0.94));
}

QRgb elevatedSurface(QRgb color, bool isDark)
{
    // The one surface rule with a fixed alpha of 1, so it needs no glass opacity.
    const Hsl hsl = toHsl(color);
    if (isDark)
        return reshape(color, std::clamp(hsl.saturation, 0.1, 0.34), std::clamp(hsl.lightness + 0.035, 0.16, 0.24), 1.0);
    return reshape(color, std::clamp(hsl.saturation, 0.04, 0.18), std::clamp(hsl.lightness - 0.015, 0.88, 0.96), 1.0);
}

QRgb companionAccent(QRgb accent, bool isDark)
{
    Hsl hsl = toHsl(accent);
    // The sum can pass a full turn: 340 becomes 368 and wraps to 8.
    hsl.hue = positiveMod(hsl.hue + 28.0, 360.0);
    hsl.saturation = std::clamp(hsl.saturation, 0.55, 0.78);
    // Lightness is set outright, so a very pale or very dark accent still gets a mid-tone
    // companion.
    hsl.lightness = isDark ? 0.58 : 0.42;
    return fromHsl(hsl);
}

QRgb ambientCompanionAccent(QRgb accent, bool isDark)
{
    Hsl hsl = toHsl(accent);
    double hue = hsl.hue;
    // The shift depends on where the accent lies: 260 goes back to 208, 210 goes on to 282, and
    // 330 goes to 442, which wraps to 82.
    if (hue >= 235.0 && hue <= 315.0)
        hue = hue - 52.0 + 360.0;
    else if (hue >= 170.0 && hue < 235.0)
        hue = hue + 72.0;
    else
        hue = hue + 112.0;
    hsl.hue = positiveMod(hue, 360.0);
    hsl.saturation = std::clamp(hsl.saturation * 0.72, 0.42, 0.58);
    hsl.lightness = isDark ? 0.5 : 0.48;
    return fromHsl(hsl);
}

QRgb selectionColor(QRgb accent, bool isDark)
{
    return withOpacity(accent, isDark ? 0.2 : 0.12);
}

double relativeLuminance(QRgb color)
{
    // Undoes the sRGB transfer curve, since the weights below apply to linear light. Channel 128
    // is half the byte range but only about 0.216 in linear light.
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(color)) + 0.7152 * linear(qGreen(color)) + 0.0722 * linear(qBlue(color));
}

double contrastRatio(QRgb a, QRgb b)
{
    // The lighter colour goes on top of the fraction, so the order of the arguments does not
    // matter.
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QRgb readableOn(QRgb background)
{
    constexpr QRgb black = 0xFF000000, white = 0xFFFFFFFF;
    // White wins ties, and is chosen up to a background luminance of about 0.179. Mid grey (128,
    // 128, 128) at about 0.216 therefore gets black.
    return contrastRatio(white, background) >= contrastRatio(black, background) ? white : black;
}

} // namespace ThemeColor
