// Colour rules, tokens, presets and motion against values worked out by hand.
#include "theme/app_theme_data.h"
#include "theme/color_rules.h"
#include "theme/quonta_motion.h"
#include "theme/theme_repository.h"

#include <QJsonDocument>
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using namespace std::chrono_literals;

namespace {

// Checks theme values as plain data, with no store and no event loop. Presets come from the
// repository, AppThemeData derives a colour scheme, surface tokens and ambient glows from their
// inputs, and the tests compare these with fixed numbers or with the colour rules called directly.
// Copies with changed inputs show which derived values follow an input and which stay. JSON
// reading, blending between themes and the motion rules are covered in the same way.
QString hex(QRgb c)
{
    // Eight digits padded with zeros, alpha first, so that a low alpha keeps its place: 0x0A000000
    // gives "0A000000".
    return QStringLiteral("%1").arg(c, 8, 16, QLatin1Char('0')).toUpper();
}
// QColor holds more than 8 bits per channel; going through rgba() compares colours at the
// precision of the expected values.
QString hex(const QColor &c)
{
    return hex(c.rgba());
}

// Leaves the intensity, spread, softness and colours at their defaults.
AmbientLighting lightingWith(AmbientLightingPreset preset)
{
    return AmbientLighting().copyWith({.preset = preset});
}

} // namespace

// Expected values computed by hand from the HSL rules (hue kept, saturation, lightness and
// alpha clamped into their bands), rounded to 8-bit channels.
struct PresetExpectation {
    // The table rows fill these fields by position, so a field added or moved here has to be added
    // or moved in each row as well.
    const char *id;
    QRgb glassSurface, canvasSurface, detailsSurface, dividerColor, accentGlow, companionGlow;
    QRgb glassBorderColor, selectionColor, selectedForeground, panelShadowColor;
    QRgb secondary, surface, surfaceContainerHigh, onPrimary, outline, titleColor;
    double blurSigma, panelShadowBlur;
};

// Every text or mark the theme draws on one of its own colours reads at 4.5:1 or more, in every
// preset: the accent's buttons, checks and badges, the error's, and the panels' text.
TEST(ThemeTokens, TextReadsOnItsBackgroundInEveryPreset)
{
    struct Pair {
        const char *name;
        // Pointers to members name a role in the scheme, not a colour, so one list of pairs serves
        // all the presets.
        QColor ThemeColorScheme::*text;
        QColor ThemeColorScheme::*background;
    };
    const Pair pairs[] = {
        {"on the accent", &ThemeColorScheme::onPrimary, &ThemeColorScheme::primary},
        {"on the error colour", &ThemeColorScheme::onError, &ThemeColorScheme::error},
        {"text on a panel", &ThemeColorScheme::onSurface, &ThemeColorScheme::surface},
        {"secondary text on a panel", &ThemeColorScheme::onSurfaceVariant, &ThemeColorScheme::surface},
        {"text on a raised panel", &ThemeColorScheme::onSurface, &ThemeColorScheme::surfaceContainerHigh},
        {"secondary text on a raised panel", &ThemeColorScheme::onSurfaceVariant, &ThemeColorScheme::surfaceContainerHigh},
        {"text on the background", &ThemeColorScheme::onBackground, &ThemeColorScheme::background},
    };
    // Black on white and a colour on itself bound the ratio.
    EXPECT_NEAR(ThemeColor::contrastRatio(0xFF000000, 0xFFFFFFFF), 21.0, 1e-9);
    EXPECT_NEAR(ThemeColor::contrastRatio(0xFF0288D1, 0xFF0288D1), 1.0, 1e-9);
    // White on this blue falls short of 4.5. It is the accent of clean_light, which is why that
    // preset's onPrimary is expected to be black.
    EXPECT_NEAR(ThemeColor::contrastRatio(0xFFFFFFFF, 0xFF0288D1), 3.86, 0.01);
    for (const AppThemeData &theme : ThemeRepository::presets()) {
        const ThemeColorScheme &scheme = theme.colorScheme();
        for (const Pair &pair : pairs) {
            SCOPED_TRACE(theme.id().toStdString() + ", " + pair.name);
            // Contrast is measured on the colours as they end up on screen. The background is made
            // opaque first, because a translucent text colour has to be blended over a solid one
            // before its luminance means anything.
            const QRgb background = ThemeColor::opaque((scheme.*pair.background).rgba());
            const QRgb text = ThemeColor::alphaBlend((scheme.*pair.text).rgba(), background);
            EXPECT_GE(ThemeColor::contrastRatio(text, background), 4.5) << hex(text).toStdString() << " on " << hex(background).toStdString();
        }
    }
}

// Covers one dark and one light preset. Values that merely repeat an input, such as the primary
// colour, are compared with the theme's own getters instead of a table entry.
TEST(ThemeTokens, PresetTokensMatchTheColourRules)
{
    const PresetExpectation table[] = {
        {"quonta_dark", 0xB3242832, 0xA31A1E27, 0xBF252B38, 0xFF232730, 0x2938BDF8, 0x218136C9, 0x1FFFFFFF,
         0x3338BDF8, 0xFFFFFFFF, 0x2E000000, 0xFF4066E7, 0xFF242832, 0xFF212632, 0xFF000000, 0x29FFFFFF,
         0xFFE0E0E0, 22, 14},
        {"clean_light", 0xC7FAFAFA, 0xC2F9FAFB, 0xD1F6F7F9, 0xFFEAEBEC, 0x1A0288D1, 0x148233C1, 0x17000000,
         0x1F0288D1, 0xFF0288D1, 0x1A000000, 0xFF1836BF, 0xFFFAFAFA, 0xFFF3F4F7, 0xFF000000, 0x21000000,
         0xFF333333, 15, 12},
    };
    for (const auto &e : table) {
        SCOPED_TRACE(e.id);
        const AppThemeData &theme = ThemeRepository::getTheme(QString::fromLatin1(e.id));
        // An unknown id silently yields the first preset, so a misspelt row would be checked
        // against the wrong theme. The assertion stops the test there.
        ASSERT_EQ(theme.id(), QString::fromLatin1(e.id));
        const QuontaThemeExtension &x = theme.themeExtension();
        EXPECT_EQ(hex(x.glassSurface), hex(e.glassSurface));
        EXPECT_EQ(hex(x.canvasSurface), hex(e.canvasSurface));
        EXPECT_EQ(hex(x.detailsSurface), hex(e.detailsSurface));
        EXPECT_EQ(hex(x.dividerColor), hex(e.dividerColor));
        EXPECT_EQ(hex(x.accentGlow), hex(e.accentGlow));
        EXPECT_EQ(hex(x.companionGlow), hex(e.companionGlow));
        EXPECT_EQ(hex(x.glassBorderColor), hex(e.glassBorderColor));
        // Selection and accent glow share the accent's red, green and blue and differ in alpha. In
        // the dark row 0x33 is 51 of 255, or 20%, against 0x29, 41 of 255, or about 16%.
        EXPECT_EQ(hex(x.selectionColor), hex(e.selectionColor));
        EXPECT_EQ(hex(x.selectedForeground), hex(e.selectedForeground));
        EXPECT_EQ(hex(x.panelShadowColor), hex(e.panelShadowColor));
        // The shadow colour is held twice, as a token and inside the shadow itself, and the two
        // have to agree.
        EXPECT_EQ(hex(x.panelShadow.color), hex(e.panelShadowColor));
        EXPECT_EQ(x.panelShadow.blur, e.panelShadowBlur);
        EXPECT_EQ(x.blurSigma, e.blurSigma);
        EXPECT_EQ(hex(x.titleStyle.color), hex(e.titleColor));
        EXPECT_EQ(hex(x.focusedInputBorder.color), hex(theme.accentColor()));
        EXPECT_EQ(hex(x.fieldLabelStyle.color), hex(theme.secondaryTextColor()));
        EXPECT_EQ(x.fieldLabelStyle.lineHeight, 0.8);

        const ThemeColorScheme &s = theme.colorScheme();
        EXPECT_EQ(hex(s.primary), hex(theme.accentColor()));
        EXPECT_EQ(hex(s.secondary), hex(e.secondary));
        EXPECT_EQ(hex(s.tertiary), hex(e.secondary));
        EXPECT_EQ(hex(s.surface), hex(e.surface));
        EXPECT_EQ(hex(s.surfaceContainerHigh), hex(e.surfaceContainerHigh));
        EXPECT_EQ(hex(s.onPrimary), hex(e.onPrimary));
        EXPECT_EQ(hex(s.outline), hex(e.outline));
        // Holds for presets whose lighting is not flat; flat lighting replaces both ends with one
        // solid colour.
        EXPECT_EQ(hex(theme.backgroundGradient().start), hex(theme.gradientStart()));
    }
}

TEST(ThemeTokens, AmbientCompanionAccentHueBands)
{
    // Colours whose hue is exactly the band edge.
    const struct {
        // The hues of the four inputs are 235, 315, 234 and 169 degrees. For 0xFF0014F0 blue is
        // the largest channel, so the hue is 60 * (4 + (0 - 20) / 240) = 235.
        QRgb color;
        // The expected shifts are -52, -52, +72 and +112 degrees. Inputs of 234 and 235 degrees
        // land on opposite sides of a band edge: 234 + 72 = 306, but 235 - 52 = 183.
        double hue;
    } table[] = {{0xFF0014F0, 183}, {0xFFCC0099, 263}, {0xFF0019FA, 306}, {0xFF00F0C4, 281}};
    for (const auto &row : table) {
        SCOPED_TRACE(hex(row.color).toStdString());
        const double hue = ThemeColor::toHsl(ThemeColor::ambientCompanionAccent(row.color, true)).hue;
        // The companion is rounded to 8-bit channels before its hue is taken again, which moves it
        // by a fraction of a degree.
        EXPECT_NEAR(hue, row.hue, 0.5);
    }
}

TEST(ThemeTokens, SelectedForegroundAndDefaultBorderFollowBrightness)
{
    for (const AppThemeData &theme : ThemeRepository::presets()) {
        SCOPED_TRACE(theme.id().toStdString());
        EXPECT_EQ(hex(theme.themeExtension().selectedForeground), hex(theme.isDark() ? 0xFFFFFFFF : theme.accentColor()));
    }
    // A dark theme without its own border colour: an opaque colour a little lighter than glass.
    AppThemeInputs in = ThemeRepository::getTheme(QStringLiteral("quonta_dark")).inputs();
    // Changes a copy of the inputs, so the shared preset keeps its border. With the optional
    // empty, the theme has to derive one.
    in.glassBorderColor.reset();
    const QuontaThemeExtension x = AppThemeData(in).themeExtension();
    EXPECT_EQ(hex(x.glassBorderColor), QStringLiteral("FF353842"));
    // By the numbers: 0x353842 has a lightness of (66 + 53) / 2 / 255, about 0.23, and the
    // preset's glass 0x242832 has (50 + 36) / 2 / 255, about 0.17.
    EXPECT_GT(ThemeColor::toHsl(x.glassBorderColor.rgba()).lightness,
              ThemeColor::toHsl(x.glassSurface.rgba()).lightness);
}

TEST(ThemeData, FlatLightingDerivesFromOneSolidColourButKeepsTheInputs)
{
    const AppThemeData &ivory = ThemeRepository::getTheme(QStringLiteral("warm_ivory"));
    EXPECT_EQ(ivory.id(), QStringLiteral("warm_ivory"));
    // The lookup goes by theme equality, and index 5 is the last of the six presets.
    EXPECT_EQ(ThemeRepository::presets().indexOf(ivory), 5);
    const AppThemeData flat = ivory.copyWith({.ambientLighting = lightingWith(AmbientLightingPreset::flat)});

    const QRgb solid = 0xFFF5F5F5;
    EXPECT_EQ(hex(flat.backgroundGradient().start), hex(solid));
    EXPECT_EQ(hex(flat.backgroundGradient().end), hex(solid));
    // The expected surfaces come from feeding the solid colour to the same rules, so the check
    // fails if the derivation still starts from the preset's own colours.
    EXPECT_EQ(hex(flat.themeExtension().glassSurface), hex(ThemeColor::glassSurface(solid, false, 0.5)));
    EXPECT_EQ(hex(flat.themeExtension().canvasSurface), hex(ThemeColor::canvasSurface(solid, false, 0.5)));
    EXPECT_EQ(hex(flat.colorScheme().surfaceContainerHigh), hex(ThemeColor::elevatedSurface(solid, false)));
    // What is stored, compared and written out stays the preset's own colours.
    EXPECT_EQ(flat.sidebarColor(), ivory.sidebarColor());
    // gradientStart() returns the input, while backgroundGradient() returns the derived value that
    // flat lighting changed above.
    EXPECT_EQ(flat.gradientStart(), ivory.gradientStart());
    // Read as a 64-bit integer, because a colour with full alpha is above the range of a signed
    // 32-bit one.
    EXPECT_EQ(flat.toJson().value(QStringLiteral("canvasColor")).toInteger(), qint64(ivory.canvasColor()));
    EXPECT_EQ(flat.toJson().value(QStringLiteral("ambientLighting")).toObject().value(QStringLiteral("preset")).toString(),
              QStringLiteral("flat"));
}

TEST(ThemeData, EqualityHashAndCopyWith)
{
    const AppThemeData &dark = ThemeRepository::getTheme(QStringLiteral("quonta_dark"));
    // Built anew from the same inputs, so the comparisons below pass only if equality and hashing
    // go by value.
    const AppThemeData again(dark.inputs());
    EXPECT_TRUE(again == dark);
    EXPECT_EQ(qHash(again), qHash(dark));
    EXPECT_TRUE(again.themeExtension() == dark.themeExtension());
    EXPECT_EQ(qHash(again.themeExtension()), qHash(dark.themeExtension()));

    const AppThemeData subtle = dark.copyWith({.ambientLighting = lightingWith(AmbientLightingPreset::subtle)});
    // The lighting counts towards equality even though the id and the colours are the same.
    EXPECT_FALSE(subtle == dark);

    // copyWith changes the named input and derives the tokens again. Those based on the accent
    // have to differ, while the glass surface, which does not depend on it, stays equal.
    const AppThemeData recoloured = dark.copyWith({.accentColor = 0xFFEA580C});
    EXPECT_EQ(recoloured.id(), dark.id());
    EXPECT_EQ(recoloured.name(), dark.name());
    EXPECT_EQ(recoloured.glassOpacity(), dark.glassOpacity());
    EXPECT_EQ(recoloured.glassBlurSigma(), dark.glassBlurSigma());
    EXPECT_EQ(recoloured.glassBorderColor(), dark.glassBorderColor());
    EXPECT_EQ(hex(recoloured.colorScheme().primary), QStringLiteral("FFEA580C"));
    const QuontaThemeExtension &a = dark.themeExtension();
    const QuontaThemeExtension &b = recoloured.themeExtension();
    EXPECT_NE(a.accentGlow, b.accentGlow);
    EXPECT_NE(a.companionGlow, b.companionGlow);
    EXPECT_NE(a.selectionColor, b.selectionColor);
    EXPECT_NE(a.focusedInputBorder, b.focusedInputBorder);
    EXPECT_EQ(a.glassSurface, b.glassSurface);
}

TEST(ThemeTokens, LerpBlendsAndSwitchesInputBordersAtTheMidpoint)
{
    const QuontaThemeExtension &dark = ThemeRepository::getTheme(QStringLiteral("quonta_dark")).themeExtension();
    const QuontaThemeExtension &light = ThemeRepository::getTheme(QStringLiteral("clean_light")).themeExtension();

    // The ends have to be exact, with no rounding drift, since whole extensions are compared.
    EXPECT_TRUE(dark.lerp(light, 0) == dark);
    EXPECT_TRUE(dark.lerp(light, 1) == light);
    // Without a target the blend returns its own side, whatever the position.
    EXPECT_TRUE(dark.lerp(nullptr, 0.7) == dark);

    // Each channel is averaged and rounded. For the glass, alpha goes from 0xB3 and 0xC7 to (179 +
    // 199) / 2 = 189, or 0xBD, and red from 0x24 and 0xFA to 143, or 0x8F. For the glow's alpha,
    // (41 + 26) / 2 = 33.5 rounds up to 34, or 0x22.
    const QuontaThemeExtension half = dark.lerp(light, 0.5);
    EXPECT_EQ(hex(half.glassSurface), QStringLiteral("BD8F9196"));
    EXPECT_EQ(hex(half.accentGlow), QStringLiteral("221DA3E5"));
    EXPECT_EQ(half.blurSigma, 18.5);
    EXPECT_EQ(half.panelShadow.blur, 13);
    EXPECT_EQ(half.baseDuration, 0);
    // Input borders are not blended but taken whole from one side; exactly 0.5 already belongs to
    // the target.
    EXPECT_EQ(half.inputBorder, light.inputBorder);
    EXPECT_EQ(half.focusedInputBorder, light.focusedInputBorder);

    const QuontaThemeExtension early = dark.lerp(light, 0.49);
    EXPECT_EQ(early.inputBorder, dark.inputBorder);
    EXPECT_EQ(early.focusedInputBorder, dark.focusedInputBorder);
    // Comparisons with NaN are false, so it ends up on the same side as positions from 0.5
    // upwards.
    const QuontaThemeExtension undefinedT = dark.lerp(light, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(undefinedT.inputBorder, light.inputBorder);
}

TEST(ThemeTokens, AmbientGlowsAndTheirSwitch)
{
    const AppThemeData &dark = ThemeRepository::getTheme(QStringLiteral("quonta_dark"));
    const QuontaThemeExtension &x = dark.themeExtension();

    // Only one custom colour is given. The other glow falls back to the companion derived from the
    // accent.
    const AppThemeData customOne = dark.copyWith({.ambientLighting = AmbientLighting().copyWith(
                                                      {.preset = AmbientLightingPreset::custom, .primaryColor = 0xFF112233})});
    EXPECT_EQ(hex(customOne.ambientLightingTheme().primaryGlow()), QStringLiteral("FF112233"));
    EXPECT_EQ(customOne.ambientLightingTheme().secondaryGlow(), x.companionGlow);

    // Custom colours may be present under another preset, but they take effect only with the
    // custom one.
    const AppThemeData subtle = dark.copyWith({.ambientLighting = AmbientLighting().copyWith(
                                                   {.preset = AmbientLightingPreset::subtle,
                                                    .primaryColor = 0xFF112233,
                                                    .secondaryColor = 0xFF445566})});
    EXPECT_EQ(subtle.ambientLightingTheme().primaryGlow(), x.accentGlow);
    EXPECT_EQ(subtle.ambientLightingTheme().secondaryGlow(), x.companionGlow);

    const AmbientLightingTheme &from = customOne.ambientLightingTheme();
    const AmbientLightingTheme &to = subtle.ambientLightingTheme();
    // The lighting settings switch as a whole at the midpoint, like the input borders: 0.49 still
    // has the old ones, 0.5 the new.
    EXPECT_EQ(from.lerp(&to, 0.49).ambientLighting(), customOne.ambientLighting());
    EXPECT_EQ(from.lerp(&to, 0.5).ambientLighting(), subtle.ambientLighting());
    EXPECT_EQ(from.lerp(nullptr, 0.9).primaryGlow(), from.primaryGlow());
}

TEST(ThemeData, AmbientLightingFromJson)
{
    const struct {
        const char *json;
        AmbientLighting expected;
    } table[] = {
        {"{}", AmbientLighting()},
        {R"({"intensity": 3, "spread": 0.1, "softness": 0})", AmbientLighting(AmbientLightingPreset::original, 1.5, 0.5, 0.35)},
        {R"({"preset": "sunset", "intensity": null})", AmbientLighting()},
        {R"({"preset": "flat", "intensity": 0.4})", AmbientLighting(AmbientLightingPreset::flat, 0.4, 1.0, 1.0)},
        {R"({"preset": "custom", "primaryColor": "4278190335", "secondaryColor": 4278190335})",
         AmbientLighting(AmbientLightingPreset::custom, 1, 1, 1, std::nullopt, 0xFF0000FF)},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.json);
        const QJsonObject json = QJsonDocument::fromJson(row.json).object();
        // Numbers out of range are clamped: intensity 3 becomes 1.5, spread 0.1 becomes 0.5 and
        // softness 0 becomes 0.35. An unknown preset name and a null fall back to the defaults. A
        // colour counts only as a JSON number, so the same value given as text leaves the primary
        // colour unset without an error.
        EXPECT_EQ(AmbientLighting::fromJson(json), row.expected);
    }
    // Unlike a colour given as text, a text in a numeric field is an error. The notifier's load
    // relies on this to abandon unreadable lighting.
    EXPECT_THROW(AmbientLighting::fromJson(QJsonDocument::fromJson(R"({"spread": "wide"})").object()), ThemeFormatError);

    // What is written reads back the same.
    const AmbientLighting custom(AmbientLightingPreset::custom, 0.8, 1.2, 0.5, 0xFF102030, std::nullopt);
    // One colour is set and the other empty, so the round trip also covers a missing colour.
    EXPECT_EQ(AmbientLighting::fromJson(custom.toJson()), custom);
    // toString gives the qualified name, whereas the JSON holds the bare one, such as "flat"; the
    // two are not interchangeable.
    EXPECT_EQ(toString(AmbientLightingPreset::subtle), QStringLiteral("AmbientLightingPreset.subtle"));
}

TEST(ThemeRepository, GetThemeFallsBackToTheFirstPreset)
{
    // Asserted first, since the fallback needs a first preset to return.
    ASSERT_EQ(ThemeRepository::presets().size(), 6);
    EXPECT_EQ(ThemeRepository::getTheme(QString()).id(), QStringLiteral("quonta_dark"));
    // Ids are matched with case, so this spelling counts as unknown.
    EXPECT_EQ(ThemeRepository::getTheme(QStringLiteral("Warm_Ivory")).id(), QStringLiteral("quonta_dark"));
    EXPECT_EQ(ThemeRepository::getTheme(QStringLiteral("midnight_purple")).name(), QStringLiteral("Midnight Purple"));
}

TEST(ThemeMotion, ExitRoundsThreeQuartersOfWholeMilliseconds)
{
    const struct {
        std::chrono::microseconds in;
        std::chrono::milliseconds out;
    } table[] = {{200ms, 150ms}, {250ms, 188ms}, {1ms, 1ms}, {999us, 0ms}, {2ms, 2ms}, {0ms, 0ms}};
    // The input is cut to whole milliseconds before the three quarters are taken and rounded: 250
    // gives 187.5 and so 188, 2 gives 1.5 and so 2. 999 microseconds are cut to 0 first; scaled
    // directly they would have rounded to 1.
    for (const auto &row : table)
        EXPECT_EQ(QuontaMotion::exit(row.in), row.out) << row.in.count() << " us";
}

TEST(ThemeMotion, DurationOfFollowsTheDesktop)
{
    MotionPreferences prefs;
    EXPECT_EQ(QuontaMotion::durationOf(&prefs, 300ms), 300ms);
    prefs.setAnimationsDisabled(true);
    // With animations off each duration becomes zero, however long it was.
    for (auto d : {0ms, 1ms, 200ms, 5000ms})
        EXPECT_EQ(QuontaMotion::durationOf(&prefs, d), 0ms);
    // No preferences object means no restriction, so the duration passes through unchanged.
    EXPECT_EQ(QuontaMotion::durationOf(nullptr, 300ms), 300ms);
}

// Mesa's software rasterisers draw OpenGL on the processor: the decorative animations that
// repaint the whole window hold still there, as they do on Qt's own software scene graph.
TEST(ThemeMotion, SoftwareRasterizersAreRecognised)
{
    const struct {
        // The renderer text as OpenGL reports it. "LLVM" alone is no sign of software drawing, as
        // a hardware driver in the table names it too, and an empty text counts as hardware.
        const char *renderer;
        bool software;
    } table[] = {{"llvmpipe (LLVM 15.0.6, 256 bits)", true}, {"softpipe", true},  {"Software Rasterizer (swrast)", true},
                 {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false}, {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6)", false},
                 {"", false}};
    for (const auto &row : table)
        EXPECT_EQ(MotionPreferences::isSoftwareRasterizer(row.renderer), row.software) << row.renderer;
    MotionPreferences prefs;
    // Holds a pointer to the preferences, which are declared first and so outlive it. The flag is
    // changed after construction to show that the value is not fixed when the object is built.
    QuontaMotion motion(&prefs);
    EXPECT_FALSE(motion.drawsInSoftware());
    prefs.setDrawsInSoftware(true);
    EXPECT_TRUE(motion.drawsInSoftware());
}
