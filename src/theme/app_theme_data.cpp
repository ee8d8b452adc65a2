/*
 * Turns a theme's plain inputs into what is drawn with: colour scheme, background gradient,
 * extension and ambient glow. The constructor does the deriving, and copyWith goes back through
 * it, so a changed copy gets derived values that match its inputs. The flat preset swaps colours
 * only in a temporary copy, which leaves the stored inputs, and with them toJson and the hash,
 * unaffected by the swap.
 */
#include "theme/app_theme_data.h"

#include "theme/color_rules.h"

#include <QHashFunctions>
#include <QJsonValue>

using namespace ThemeColor;

namespace {

QColor rgb(QRgb c)
{
    // fromRgba keeps the alpha byte, which the QColor(QRgb) constructor would ignore; the
    // translucent outlines depend on it.
    return QColor::fromRgba(c);
}

QColor lerpColor(const QColor &a, const QColor &b, double t)
{
    return rgb(ThemeColor::lerp(a.rgba(), b.rgba(), t));
}

// Under the flat preset every backdrop colour becomes one solid colour; the stored inputs stay.
AppThemeInputs derivationInputs(const AppThemeInputs &in)
{
    if (in.ambientLighting.preset() != AmbientLightingPreset::flat)
        return in;
    AppThemeInputs primed = in;
    // In a dark theme the sidebar, the canvas and both gradient ends become 0xFF1C1C1C, so the
    // gradient runs between two equal colours and looks solid. Accent and text colours are
    // untouched.
    const QRgb flat = in.isDark ? 0xFF1C1C1C : 0xFFF5F5F5;
    primed.sidebarColor = primed.canvasColor = primed.gradientStart = primed.gradientEnd = flat;
    return primed;
}

QJsonValue argb(QRgb c)
{
    // An opaque colour does not fit an int: 0xFFF5F5F5 is stored as 4294309365, not as -657931.
    return QJsonValue(qint64(c));
}

} // namespace

// Expects inputs already passed through derivationInputs, as the constructor does; given raw ones,
// it does not apply the flat preset.
ThemeColorScheme buildColorScheme(const AppThemeInputs &in)
{
    const bool dark = in.isDark;
    ThemeColorScheme s;
    s.isDark = dark;
    s.primary = rgb(in.accentColor);
    // Black or white by which reads better on the accent: a light theme's mid-tone accent can
    // hold white under 4.5:1.
    s.onPrimary = rgb(readableOn(opaque(in.accentColor)));
    s.secondary = s.tertiary = rgb(companionAccent(in.accentColor, dark));
    s.onSecondary = rgb(0xFF000000);
    s.error = rgb(dark ? 0xFFCF6679 : 0xFFB00020);
    s.onError = rgb(dark ? 0xFF000000 : 0xFFFFFFFF);
    // Surfaces come from the sidebar colour and the higher containers from the canvas colour, so
    // the flat preset reaches both through the primed inputs.
    s.surface = s.surfaceContainer = rgb(opaque(glassSurface(in.sidebarColor, dark, in.glassOpacity)));
    s.surfaceContainerHigh = s.surfaceContainerHighest = rgb(opaque(elevatedSurface(in.canvasColor, dark)));
    s.onSurface = rgb(in.primaryTextColor);
    s.onSurfaceVariant = rgb(in.secondaryTextColor);
    s.outline = rgb(dark ? withOpacity(0xFFFFFFFF, 0.16) : withOpacity(0xFF000000, 0.13));
    s.outlineVariant = rgb(dark ? withOpacity(0xFFFFFFFF, 0.1) : withOpacity(0xFF000000, 0.08));
    s.background = rgb(dark ? 0xFF121212 : 0xFFFFFFFF);
    s.onBackground = rgb(dark ? 0xFFFFFFFF : 0xFF000000);
    return s;
}

ThemeColorScheme ThemeColorScheme::lerp(const ThemeColorScheme &o, double t) const
{
    ThemeColorScheme s;
    // A flag cannot be blended, so it flips at the midpoint: t = 0.49 gives this scheme's value,
    // 0.5 the other's. The colours are mixed one by one, and a field added to the scheme needs its
    // own line here or it keeps its default.
    s.isDark = t < 0.5 ? isDark : o.isDark;
    s.primary = lerpColor(primary, o.primary, t);
    s.onPrimary = lerpColor(onPrimary, o.onPrimary, t);
    s.secondary = lerpColor(secondary, o.secondary, t);
    s.onSecondary = lerpColor(onSecondary, o.onSecondary, t);
    s.tertiary = lerpColor(tertiary, o.tertiary, t);
    s.error = lerpColor(error, o.error, t);
    s.onError = lerpColor(onError, o.onError, t);
    s.surface = lerpColor(surface, o.surface, t);
    s.surfaceContainer = lerpColor(surfaceContainer, o.surfaceContainer, t);
    s.surfaceContainerHigh = lerpColor(surfaceContainerHigh, o.surfaceContainerHigh, t);
    s.surfaceContainerHighest = lerpColor(surfaceContainerHighest, o.surfaceContainerHighest, t);
    s.onSurface = lerpColor(onSurface, o.onSurface, t);
    s.onSurfaceVariant = lerpColor(onSurfaceVariant, o.onSurfaceVariant, t);
    s.outline = lerpColor(outline, o.outline, t);
    s.outlineVariant = lerpColor(outlineVariant, o.outlineVariant, t);
    s.background = lerpColor(background, o.background, t);
    s.onBackground = lerpColor(onBackground, o.onBackground, t);
    return s;
}

// Delegates so that a default theme has its derived parts filled in too.
AppThemeData::AppThemeData()
    : AppThemeData(AppThemeInputs{})
{
}

AppThemeData::AppThemeData(AppThemeInputs inputs)
    : m_in(std::move(inputs))
{
    const AppThemeInputs primed = derivationInputs(m_in);
    m_colorScheme = buildColorScheme(primed);
    m_backgroundGradient = {primed.gradientStart, primed.gradientEnd};
    m_extension = QuontaThemeExtension::build(primed);
    // The extension must be built first, as its glows feed the ambient theme. The lighting is the
    // same in m_in and primed, since only backdrop colours are swapped.
    m_ambient = AmbientLightingTheme(m_in.ambientLighting, m_extension.accentGlow, m_extension.companionGlow);
}

AppThemeData AppThemeData::copyWith(const AppThemeChanges &c) const
{
    // Starts from the stored inputs, not the primed ones: moving from flat to subtle brings the
    // theme's own gradient back. Inputs not assigned below, such as id, carry over.
    AppThemeInputs in = m_in;
    in.accentColor = c.accentColor.value_or(in.accentColor);
    in.ambientLighting = c.ambientLighting.value_or(in.ambientLighting);
    in.canvasColor = c.canvasColor.value_or(in.canvasColor);
    in.gradientEnd = c.gradientEnd.value_or(in.gradientEnd);
    in.gradientStart = c.gradientStart.value_or(in.gradientStart);
    in.sidebarColor = c.sidebarColor.value_or(in.sidebarColor);
    return AppThemeData(std::move(in));
}

QJsonObject AppThemeData::toJson() const
{
    // glassBorderColor is null when unset, since 0 would be a real colour, transparent black.
    return QJsonObject{
        {QStringLiteral("id"), m_in.id},
        {QStringLiteral("name"), m_in.name},
        {QStringLiteral("isDark"), m_in.isDark},
        {QStringLiteral("gradientStart"), argb(m_in.gradientStart)},
        {QStringLiteral("gradientEnd"), argb(m_in.gradientEnd)},
        {QStringLiteral("sidebarColor"), argb(m_in.sidebarColor)},
        {QStringLiteral("canvasColor"), argb(m_in.canvasColor)},
        {QStringLiteral("accentColor"), argb(m_in.accentColor)},
        {QStringLiteral("primaryTextColor"), argb(m_in.primaryTextColor)},
        {QStringLiteral("secondaryTextColor"), argb(m_in.secondaryTextColor)},
        {QStringLiteral("shadowColor"), argb(m_in.shadowColor)},
        {QStringLiteral("inputIdleColor"), argb(m_in.inputIdleColor)},
        {QStringLiteral("inputHoverColor"), argb(m_in.inputHoverColor)},
        {QStringLiteral("inputFocusColor"), argb(m_in.inputFocusColor)},
        {QStringLiteral("glassBlurSigma"), m_in.glassBlurSigma},
        {QStringLiteral("glassOpacity"), m_in.glassOpacity},
        {QStringLiteral("glassBorderColor"),
         m_in.glassBorderColor ? argb(*m_in.glassBorderColor) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("fontFamily"), fontFamily()},
        {QStringLiteral("baseFontSize"), baseFontSize()},
        {QStringLiteral("labelFontSize"), labelFontSize()},
        {QStringLiteral("ambientLighting"), m_in.ambientLighting.toJson()},
    };
}

size_t qHash(const AppThemeData &t, size_t seed)
{
    const AppThemeInputs &in = t.inputs();
    seed = qHashMulti(seed, in.id, in.name, in.isDark, in.gradientStart, in.gradientEnd, in.sidebarColor,
                      in.canvasColor, in.accentColor, in.primaryTextColor, in.secondaryTextColor, in.shadowColor);
    // The first hash is the seed of the second, so both groups of fields count. The border's
    // has_value separates an unset border from a set colour of 0.
    return qHashMulti(seed, in.inputIdleColor, in.inputHoverColor, in.inputFocusColor, in.glassBlurSigma,
                      in.glassOpacity, in.glassBorderColor.value_or(0), in.glassBorderColor.has_value(),
                      in.ambientLighting, t.fontFamily());
}
