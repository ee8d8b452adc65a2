/*
 * Turns one seed colour and a brightness into a set of interface colours, and tracks whether the
 * desktop wants dark windows. The seed goes through linear sRGB and XYZ to Lab; its hue then
 * drives a few palettes that vary in lightness and are converted back with chroma lowered until
 * sRGB can hold it. The palette object rebuilds its scheme before telling QML. The appearance
 * object starts from the window colour and lets the portal override it.
 */
#include "onboarding_palette.h"

#include "theme/desktop_settings_portal.h"

#include <QGuiApplication>
#include <QJSEngine>
#include <QPalette>
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// ---- CIELAB (D65) and sRGB

struct Lab {
    double l, a, b;
};

double toLinear(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double fromLinear(double c)
{
    return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}

// Each value is the sum of one row of toLab's matrix, so equal r, g and b give equal ratios and a
// grey lands on a = b = 0.
constexpr double kWhite[3] = {0.95047, 1.0, 1.08883};

// Both branches meet at 6/29, which is lightness 8, so there is no jump near black.
double labF(double t)
{
    return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16) / 116;
}

// Picks the branch by the cube against the same limit as labF; change one without the other and
// the round trip breaks.
double labInverse(double f)
{
    const double cube = f * f * f;
    return cube > 216.0 / 24389.0 ? cube : (116 * f - 16) / (24389.0 / 27.0);
}

Lab toLab(const QColor &color)
{
    const double r = toLinear(color.redF()), g = toLinear(color.greenF()), b = toLinear(color.blueF());
    const double x = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = 0.0193339 * r + 0.1191920 * g + 0.9503041 * b;
    const double fx = labF(x / kWhite[0]), fy = labF(y / kWhite[1]), fz = labF(z / kWhite[2]);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

// Linear sRGB of a Lab colour; channels may fall outside 0..1.
void toLinearRgb(const Lab &lab, double rgb[3])
{
    const double fy = (lab.l + 16) / 116, fx = fy + lab.a / 500, fz = fy - lab.b / 200;
    const double x = labInverse(fx) * kWhite[0], y = labInverse(fy) * kWhite[1], z = labInverse(fz) * kWhite[2];
    rgb[0] = 3.2404542 * x - 1.5371385 * y - 0.4985314 * z;
    rgb[1] = -0.9692660 * x + 1.8760108 * y + 0.0415560 * z;
    rgb[2] = 0.0556434 * x - 0.2040259 * y + 1.0572252 * z;
}

bool inGamut(const double rgb[3])
{
    return std::all_of(rgb, rgb + 3, [](double c) { return c >= -1e-9 && c <= 1 + 1e-9; });
}

// The colour of lightness `tone` at `hue` (radians) with as much of `chroma` as sRGB holds.
QColor toneOf(double hue, double chroma, double tone)
{
    // Bisects for the largest chroma that fits: lo rises on a fit, hi drops on a miss. From 90, 24
    // halvings leave a gap of about 0.000005.
    double lo = 0, hi = chroma, rgb[3];
    for (int i = 0; i < 24; ++i) {
        const double mid = (lo + hi) / 2;
        toLinearRgb({tone, mid * std::cos(hue), mid * std::sin(hue)}, rgb);
        (inGamut(rgb) ? lo : hi) = mid;
    }
    // The last probe may have been out of range, so rgb is computed again from lo.
    toLinearRgb({tone, lo * std::cos(hue), lo * std::sin(hue)}, rgb);
    auto channel = [](double c) { return std::clamp(fromLinear(std::clamp(c, 0.0, 1.0)), 0.0, 1.0); };
    return QColor::fromRgbF(float(channel(rgb[0])), float(channel(rgb[1])), float(channel(rgb[2])));
}

struct Palette {
    double hue, chroma;
    QColor tone(double t) const { return toneOf(hue, chroma, t); }
};

} // namespace

OnboardingColorScheme OnboardingColorScheme::fromSeed(QColor seed, bool dark)
{
    const Lab lab = toLab(seed);
    const double hue = std::atan2(lab.b, lab.a);
    const double chroma = std::hypot(lab.a, lab.b);
    // A seed of chroma 12 is raised to 40 and one of 110 is cut to 90.
    const Palette primary{hue, std::clamp(chroma, 40.0, 90.0)};
    const Palette secondary{hue, 20};
    // Turned by 60 degrees; the angle needs no wrapping because only its sine and cosine are used.
    const Palette tertiary{hue + std::numbers::pi / 3, 30};
    const Palette neutral{hue, 5};
    const Palette neutralVariant{hue, 10};

    OnboardingColorScheme s;
    s.isDark = dark;
    s.shadow = s.scrim = QColor(Qt::black);
    if (dark) {
        // Text keeps its distance from what it lies on: tone 20 on 80 here, white on 40 in the
        // light scheme.
        s.primary = primary.tone(80);
        s.onPrimary = primary.tone(20);
        s.primaryContainer = primary.tone(30);
        s.secondary = secondary.tone(80);
        s.tertiary = tertiary.tone(80);
        s.surface = neutral.tone(6);
        // Containers step away from the surface towards the text: 6, 17, 22 here, and 98, 92, 90
        // when light.
        s.surfaceContainerHigh = neutral.tone(17);
        s.surfaceContainerHighest = neutral.tone(22);
        s.onSurface = neutral.tone(90);
        s.onSurfaceVariant = neutralVariant.tone(80);
        s.outline = neutralVariant.tone(60);
        s.outlineVariant = neutralVariant.tone(30);
        // The error colours are fixed and do not follow the seed.
        s.error = QColor(0xFFF2B8B5);
        s.errorContainer = QColor(0xFF8C1D18);
        s.onErrorContainer = QColor(0xFFF9DEDC);
    } else {
        s.primary = primary.tone(40);
        s.onPrimary = QColor(Qt::white);
        s.primaryContainer = primary.tone(90);
        s.secondary = secondary.tone(40);
        s.tertiary = tertiary.tone(40);
        s.surface = neutral.tone(98);
        s.surfaceContainerHigh = neutral.tone(92);
        s.surfaceContainerHighest = neutral.tone(90);
        s.onSurface = neutral.tone(10);
        s.onSurfaceVariant = neutralVariant.tone(30);
        s.outline = neutralVariant.tone(50);
        s.outlineVariant = neutralVariant.tone(80);
        s.error = QColor(0xFFB3261E);
        s.errorContainer = QColor(0xFFF9DEDC);
        s.onErrorContainer = QColor(0xFF410E0B);
    }
    return s;
}

// ---- OnboardingPalette

OnboardingPalette::OnboardingPalette(QObject *parent)
    : QObject(parent)
    , m_scheme(OnboardingColorScheme::fromSeed(m_seed, m_dark))
{
}

void OnboardingPalette::setSeed(const QColor &seed)
{
    if (seed == m_seed)
        return;
    m_seed = seed;
    // Rebuilt before publishing, so a listener that reads the scheme gets the one for the new
    // seed.
    m_scheme = OnboardingColorScheme::fromSeed(m_seed, m_dark);
    m_notifier.publish(*this);
}

void OnboardingPalette::setDark(bool dark)
{
    if (dark == m_dark)
        return;
    m_dark = dark;
    m_scheme = OnboardingColorScheme::fromSeed(m_seed, m_dark);
    m_notifier.publish(*this);
}

// ---- PlatformAppearance

namespace {
const QString kAppearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString kColorSchemeKey = QStringLiteral("color-scheme");

} // namespace

PlatformAppearance::PlatformAppearance(DesktopSettingsPortal *portal, QObject *parent)
    : QObject(parent)
{
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    // A first answer that stands until the portal reports a preference; a window of #202020 has
    // lightness 0.125 and counts as dark.
    m_dark = window.lightnessF() < 0.5;
    if (portal)
        watchDesktop(*portal);
}

void PlatformAppearance::setDark(bool dark)
{
    if (m_dark == dark)
        return;
    m_dark = dark;
    emit darkChanged();
}

void PlatformAppearance::watchDesktop(DesktopSettingsPortal &portal)
{
    // Connected before watch is called, so a value reported during that call is not missed.
    connect(&portal, &DesktopSettingsPortal::settingChanged, this, [this](const QString &group, const QString &key, const QVariant &value) {
        if (group == kAppearanceGroup && key == kColorSchemeKey)
            apply(value);
    });
    portal.watch(kAppearanceGroup, kColorSchemeKey);
}

// A value that does not convert, or a number other than 1 and 2, leaves m_dark as it is.
void PlatformAppearance::apply(const QVariant &value)
{
    // 1: prefers dark, 2: prefers light, 0: no preference (the window colour stands).
    bool ok = false;
    const uint preference = value.toUInt(&ok);
    if (ok && preference == 1)
        setDark(true);
    else if (ok && preference == 2)
        setDark(false);
}
