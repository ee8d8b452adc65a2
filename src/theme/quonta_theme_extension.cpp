/*
 * Expands a theme's inputs into the full set of tokens views use, and blends two such sets during
 * a theme change. build derives colours through the ThemeColor rules and fills in the fixed sizes.
 * lerp walks the same fields to make an in-between set, and qHash folds them into one number.
 * AmbientLightingTheme picks the two glow colours, taking the theme's own glows where the user has
 * set none. A field added to the extension needs a place in build, lerp and qHash alike.
 */
#include "theme/quonta_theme_extension.h"

#include "theme/color_rules.h"

#include <QHashFunctions>
#include <cmath>

using namespace ThemeColor;

namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;

QColor rgb(QRgb c)
{
    // Keeps the alpha byte, which many of the tokens below depend on.
    return QColor::fromRgba(c);
}

QColor lerpColor(const QColor &a, const QColor &b, double t)
{
    // Both ends are reduced to 8-bit ARGB first, so a blended token is always an RGB colour with
    // whole channel steps.
    return rgb(ThemeColor::lerp(a.rgba(), b.rgba(), t));
}

ThemeTextStyle interStyle(qreal size, int weight, QRgb color, qreal lineHeight = 0)
{
    ThemeTextStyle s;
    s.family = QStringLiteral("Inter");
    s.size = size;
    s.weight = weight;
    s.color = color;
    s.lineHeight = lineHeight;
    return s;
}

} // namespace

QuontaThemeExtension QuontaThemeExtension::build(const AppThemeInputs &in)
{
    // Everything below comes from `in` and constants, so equal inputs give equal extensions.
    // AppThemeData relies on this when it compares inputs only.
    const bool dark = in.isDark;
    const double o = in.glassOpacity;
    QuontaThemeExtension x;

    x.backgroundGradient = {in.gradientStart, in.gradientEnd};
    // Kept as raw values because the divider and the default glass border are mixed over them
    // further down.
    const QRgb glass = ThemeColor::glassSurface(in.sidebarColor, dark, o);
    const QRgb canvas = ThemeColor::canvasSurface(in.canvasColor, dark, o);
    x.glassSurface = rgb(glass);
    x.canvasSurface = rgb(canvas);
    x.detailsSurface = rgb(ThemeColor::detailsSurface(in.canvasColor, dark, o));
    // The canvas is made opaque before blending, so the divider comes out as a solid colour. Over
    // the translucent canvas it would stay translucent and change with whatever lies behind the
    // panel.
    x.dividerColor = rgb(dark ? alphaBlend(withOpacity(kWhite, 0.045), opaque(canvas))
                              : alphaBlend(withOpacity(kBlack, 0.06), opaque(canvas)));
    // The alpha of the accent itself is replaced: 0.16 becomes 41 of 255. Light themes use a
    // weaker glow.
    x.accentGlow = rgb(withOpacity(in.accentColor, dark ? 0.16 : 0.1));
    x.companionGlow = rgb(withOpacity(ambientCompanionAccent(in.accentColor, dark), dark ? 0.13 : 0.08));
    x.blurSigma = in.glassBlurSigma;
    x.labelStyle = interStyle(11, 500, in.secondaryTextColor);
    x.bodyStyle = interStyle(13, 500, in.primaryTextColor);
    x.inputPadding = ThemeInsets::symmetric(12, 8);
    // Filled by position, so the order of the figures has to follow the fields of the border type.
    // Focus swaps the faint neutral colour for the accent and doubles the last figure from 0.5 to
    // 1.
    x.inputBorder = {4, withOpacity(dark ? kWhite : kBlack, 0.15), 0.5};
    x.focusedInputBorder = {4, in.accentColor, 1};
    x.subtleOverlay = rgb(withOpacity(dark ? kWhite : kBlack, 0.03));
    x.listItemRadius = 0;
    x.listItemPadding = ThemeInsets::symmetric(4, 0);
    // A border colour set by the theme is used exactly as given, alpha included.
    if (in.glassBorderColor)
        x.glassBorderColor = rgb(*in.glassBorderColor);
    else
        x.glassBorderColor = rgb(dark ? alphaBlend(withOpacity(kWhite, 0.08), opaque(glass)) : withOpacity(kBlack, 0.09));
    x.selectionColor = rgb(ThemeColor::selectionColor(in.accentColor, dark));
    // Selection is a thin tint of the accent, so text on it is white in dark themes and takes the
    // accent itself in light ones.
    x.selectedForeground = rgb(dark ? kWhite : in.accentColor);
    // Must be set before panelShadow below, which copies this colour. Light themes tint the shadow
    // with their own shadow colour, while dark ones use plain black.
    x.panelShadowColor = rgb(dark ? withOpacity(kBlack, 0.18) : withOpacity(in.shadowColor, 0.1));
    x.inputIdleColor = rgb(in.inputIdleColor);
    x.inputHoverColor = rgb(in.inputHoverColor);
    x.inputFocusColor = rgb(in.inputFocusColor);
    x.paddingLarge = ThemeInsets::all(16);
    x.panelRadius = 0;
    x.panelShadow = {x.panelShadowColor.rgba(), 0, 4, dark ? 14.0 : 12.0, -6};
    x.baseDuration = 0;
    x.sidebarItemHeight = 28;
    x.sidebarIconSize = 14;
    x.sidebarFontSize = 12;
    x.reservedSizeA = 32;
    x.reservedSizeB = 32;
    x.paddingSmall = ThemeInsets::all(8);
    x.paddingMedium = ThemeInsets::all(12);
    x.spacingSmall = 4;
    x.spacingMedium = 8;
    x.spacingLarge = 12;
    x.controlRadius = 4;
    x.fieldPadding = {8, 12, 8, 4};
    // The title greys depend on isDark alone. A theme with its own primary text colour does not
    // change them.
    x.titleStyle = interStyle(13, 600, dark ? 0xFFE0E0E0 : 0xFF333333);
    // The one style here that passes a line height; the others keep the default of 0.
    x.fieldLabelStyle = interStyle(11, 500, in.secondaryTextColor, 0.8);
    return x;
}

QuontaThemeExtension QuontaThemeExtension::lerp(const QuontaThemeExtension *other, double t) const
{
    // Without a target the result is an unchanged copy, whatever t is.
    if (!other)
        return *this;
    const QuontaThemeExtension &b = *other;
    // Starts from an empty extension, so a field forgotten below would keep its default for the
    // whole blend instead of moving from one theme to the other.
    QuontaThemeExtension x;
    x.backgroundGradient = ThemeGradient::lerp(backgroundGradient, b.backgroundGradient, t);
    x.glassSurface = lerpColor(glassSurface, b.glassSurface, t);
    x.canvasSurface = lerpColor(canvasSurface, b.canvasSurface, t);
    x.detailsSurface = lerpColor(detailsSurface, b.detailsSurface, t);
    x.dividerColor = lerpColor(dividerColor, b.dividerColor, t);
    x.accentGlow = lerpColor(accentGlow, b.accentGlow, t);
    x.companionGlow = lerpColor(companionGlow, b.companionGlow, t);
    x.blurSigma = lerpNumber(blurSigma, b.blurSigma, t);
    x.labelStyle = ThemeTextStyle::lerp(labelStyle, b.labelStyle, t);
    x.bodyStyle = ThemeTextStyle::lerp(bodyStyle, b.bodyStyle, t);
    x.inputPadding = ThemeInsets::lerp(inputPadding, b.inputPadding, t);
    // `t < 0.5` is false for NaN too, so an undefined t lands on the target's borders.
    x.inputBorder = t < 0.5 ? inputBorder : b.inputBorder;
    // Borders switch as a whole at the half-way point instead of blending, so both kinds have to
    // use the same test to change together.
    x.focusedInputBorder = t < 0.5 ? focusedInputBorder : b.focusedInputBorder;
    x.subtleOverlay = lerpColor(subtleOverlay, b.subtleOverlay, t);
    x.listItemRadius = lerpNumber(listItemRadius, b.listItemRadius, t);
    x.listItemPadding = ThemeInsets::lerp(listItemPadding, b.listItemPadding, t);
    x.glassBorderColor = lerpColor(glassBorderColor, b.glassBorderColor, t);
    x.selectionColor = lerpColor(selectionColor, b.selectionColor, t);
    x.selectedForeground = lerpColor(selectedForeground, b.selectedForeground, t);
    // panelShadow holds its own copy of this colour, so both are blended. Leaving one out would
    // make them disagree half way through.
    x.panelShadowColor = lerpColor(panelShadowColor, b.panelShadowColor, t);
    x.inputIdleColor = lerpColor(inputIdleColor, b.inputIdleColor, t);
    x.inputHoverColor = lerpColor(inputHoverColor, b.inputHoverColor, t);
    x.inputFocusColor = lerpColor(inputFocusColor, b.inputFocusColor, t);
    x.paddingLarge = ThemeInsets::lerp(paddingLarge, b.paddingLarge, t);
    x.panelRadius = lerpNumber(panelRadius, b.panelRadius, t);
    x.panelShadow = ThemeShadow::lerp(panelShadow, b.panelShadow, t);
    // build writes 0 as well, so there is nothing to interpolate.
    x.baseDuration = 0;
    x.sidebarItemHeight = lerpNumber(sidebarItemHeight, b.sidebarItemHeight, t);
    x.sidebarIconSize = lerpNumber(sidebarIconSize, b.sidebarIconSize, t);
    x.sidebarFontSize = lerpNumber(sidebarFontSize, b.sidebarFontSize, t);
    x.reservedSizeA = lerpNumber(reservedSizeA, b.reservedSizeA, t);
    x.reservedSizeB = lerpNumber(reservedSizeB, b.reservedSizeB, t);
    x.paddingSmall = ThemeInsets::lerp(paddingSmall, b.paddingSmall, t);
    x.paddingMedium = ThemeInsets::lerp(paddingMedium, b.paddingMedium, t);
    x.spacingSmall = lerpNumber(spacingSmall, b.spacingSmall, t);
    x.spacingMedium = lerpNumber(spacingMedium, b.spacingMedium, t);
    x.spacingLarge = lerpNumber(spacingLarge, b.spacingLarge, t);
    x.controlRadius = lerpNumber(controlRadius, b.controlRadius, t);
    x.fieldPadding = ThemeInsets::lerp(fieldPadding, b.fieldPadding, t);
    x.titleStyle = ThemeTextStyle::lerp(titleStyle, b.titleStyle, t);
    x.fieldLabelStyle = ThemeTextStyle::lerp(fieldLabelStyle, b.fieldLabelStyle, t);
    return x;
}

size_t qHash(const QuontaThemeExtension &x, size_t seed)
{
    // Colours enter as packed 32-bit values. Two that differ by less than one 8-bit step hash
    // alike, which a hash may do.
    seed = qHashMulti(seed, x.backgroundGradient, x.glassSurface.rgba(), x.canvasSurface.rgba(),
                      x.detailsSurface.rgba(), x.dividerColor.rgba(), x.accentGlow.rgba(), x.companionGlow.rgba(),
                      x.blurSigma, x.labelStyle, x.bodyStyle, x.inputPadding, x.inputBorder, x.focusedInputBorder,
                      x.subtleOverlay.rgba(), x.listItemRadius, x.listItemPadding, x.glassBorderColor.rgba(),
                      x.selectionColor.rgba(), x.selectedForeground.rgba(), x.panelShadowColor.rgba());
    // The first result seeds this second call, so the fields of both groups count. Starting from
    // the original seed again would lose the first group.
    return qHashMulti(seed, x.inputIdleColor.rgba(), x.inputHoverColor.rgba(), x.inputFocusColor.rgba(),
                      x.paddingLarge, x.panelRadius, x.panelShadow, x.baseDuration, x.sidebarItemHeight,
                      x.sidebarIconSize, x.sidebarFontSize, x.reservedSizeA, x.reservedSizeB, x.paddingSmall,
                      x.paddingMedium, x.spacingSmall, x.spacingMedium, x.spacingLarge, x.controlRadius,
                      x.fieldPadding, x.titleStyle, x.fieldLabelStyle);
}

// Chooses the glows once, so readers need not look at the preset again.
AmbientLightingTheme::AmbientLightingTheme(const AmbientLighting &lighting, const QColor &accentGlow,
                                           const QColor &companionGlow)
    : m_lighting(lighting)
{
    // Colours stored in the lighting count only under the custom preset. Under any other they are
    // ignored, even when set.
    const bool custom = lighting.preset() == AmbientLightingPreset::custom;
    // Each glow falls back on its own: a custom lighting with only a primary colour still gets the
    // theme's companion glow as its second light.
    m_primaryGlow = custom && lighting.primaryColor() ? QColor::fromRgba(*lighting.primaryColor()) : accentGlow;
    m_secondaryGlow = custom && lighting.secondaryColor() ? QColor::fromRgba(*lighting.secondaryColor()) : companionGlow;
}

AmbientLightingTheme AmbientLightingTheme::lerp(const AmbientLightingTheme *other, double t) const
{
    if (!other)
        return *this;
    // Lighting does not blend: at 0.49 the result is still this one, and from 0.5 it is the
    // target. A NaN t also gives the target, as with the borders above.
    return t < 0.5 ? *this : *other;
}
