/*
 * Blends and hashes the design token values and turns a text style into a QFont. The blends take
 * each field on its own, packed colours through ThemeColor::lerp and numbers through lerpNumber.
 * Only fields with a limit or no meaningful midpoint get special handling.
 */
#include "theme/theme_values.h"

#include "theme/color_rules.h"

#include <QHashFunctions>
#include <algorithm>
#include <cmath>

ThemeGradient ThemeGradient::lerp(const ThemeGradient &a, const ThemeGradient &b, double t)
{
    return {ThemeColor::lerp(a.start, b.start, t), ThemeColor::lerp(a.end, b.end, t)};
}

ThemeInsets ThemeInsets::lerp(const ThemeInsets &a, const ThemeInsets &b, double t)
{
    return {lerpNumber(a.left, b.left, t), lerpNumber(a.top, b.top, t), lerpNumber(a.right, b.right, t),
            lerpNumber(a.bottom, b.bottom, t)};
}

QFont ThemeTextStyle::font() const
{
    QFont f(family);
    // QFont rejects a pixel size of 0 or less, so a size of 0.4, which rounds to 0, becomes 1.
    f.setPixelSize(std::max(1, int(std::lround(size))));
    f.setWeight(QFont::Weight(weight));
    if (letterSpacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return f;
}

// Halfway from weight 400 to 700 the number is 550, which rounds to 600.
ThemeTextStyle ThemeTextStyle::lerp(const ThemeTextStyle &a, const ThemeTextStyle &b, double t)
{
    ThemeTextStyle out;
    // Families and missing line heights cannot blend; they switch half way.
    out.family = t < 0.5 ? a.family : b.family;
    out.size = lerpNumber(a.size, b.size, t);
    // Weights only exist in steps of 100.
    out.weight = std::clamp(int(std::lround(lerpNumber(a.weight, b.weight, t) / 100.0)) * 100, 100, 900);
    out.color = ThemeColor::lerp(a.color, b.color, t);
    // A line height of 0 stands for the font's own, so blending 0 with 1.5 would pass through a
    // squashed 0.75.
    if (a.lineHeight > 0 && b.lineHeight > 0)
        out.lineHeight = lerpNumber(a.lineHeight, b.lineHeight, t);
    else
        out.lineHeight = t < 0.5 ? a.lineHeight : b.lineHeight;
    out.letterSpacing = lerpNumber(a.letterSpacing, b.letterSpacing, t);
    return out;
}

ThemeShadow ThemeShadow::lerp(const ThemeShadow &a, const ThemeShadow &b, double t)
{
    // With t beyond 1 a blur going from 10 to 0 turns negative (-1 at t = 1.1), hence the floor.
    // Offsets and spread may be negative and stay as computed.
    return {ThemeColor::lerp(a.color, b.color, t), lerpNumber(a.offsetX, b.offsetX, t),
            lerpNumber(a.offsetY, b.offsetY, t), std::max(0.0, lerpNumber(a.blur, b.blur, t)),
            lerpNumber(a.spread, b.spread, t)};
}

// Like the hashes below, takes in the same fields the defaulted operator== compares, so equal
// values hash alike.
size_t qHash(const ThemeGradient &v, size_t seed)
{
    return qHashMulti(seed, v.start, v.end);
}

size_t qHash(const ThemeInsets &v, size_t seed)
{
    return qHashMulti(seed, v.left, v.top, v.right, v.bottom);
}

size_t qHash(const ThemeTextStyle &v, size_t seed)
{
    return qHashMulti(seed, v.family, v.size, v.weight, v.color, v.lineHeight, v.letterSpacing);
}

size_t qHash(const ThemeInputBorder &v, size_t seed)
{
    return qHashMulti(seed, v.radius, v.color, v.width);
}

size_t qHash(const ThemeShadow &v, size_t seed)
{
    return qHashMulti(seed, v.color, v.offsetX, v.offsetY, v.blur, v.spread);
}
