/*
 * Supplies the built-in themes as one fixed list, built on first use, and finds entries by id. A
 * lookup always yields a theme, because an id without a match gets the first entry. Callers may
 * therefore pass a stored id without checking it.
 */
#include "theme/theme_repository.h"

namespace {

// The named fields must stay in the order in which AppThemeInputs declares them, or the
// initialisers do not compile. A field left out keeps its default from there.
QList<AppThemeData> makePresets()
{
    QList<AppThemeData> list;
    // Keep this entry first: it is what `getTheme` falls back to, and
    // `ThemeNotifier::defaultTheme` asks for it by id. Colours are written as 0xAARRGGBB, so the
    // sidebar's 0xCC is 204 of 255, or 80% opaque, and the canvas's 0xB8 about 72%.
    list.append(AppThemeData({
        .id = QStringLiteral("quonta_dark"), .name = QStringLiteral("Quonta Dark"), .isDark = true,
        .gradientStart = 0xFF20232B, .gradientEnd = 0xFF12151C, .sidebarColor = 0xCC242832,
        .canvasColor = 0xB81A1E27, .accentColor = 0xFF38BDF8, .primaryTextColor = 0xFFFFFFFF,
        .secondaryTextColor = 0xFFB0B3B8, .shadowColor = 0x52000000, .inputIdleColor = 0xFF20242D,
        .inputHoverColor = 0xFF2B303B, .inputFocusColor = 0xFF333A47,
        .glassBlurSigma = 22, .glassOpacity = 0.7, .glassBorderColor = 0x1FFFFFFF,
    }));
    list.append(AppThemeData({
        .id = QStringLiteral("deep_blue"), .name = QStringLiteral("Deep Blue"), .isDark = true,
        .gradientStart = 0xFF16213A, .gradientEnd = 0xFF08101F, .sidebarColor = 0xCC101B2F,
        .canvasColor = 0xB80B1426, .accentColor = 0xFF60A5FA, .primaryTextColor = 0xFFFFFFFF,
        .secondaryTextColor = 0xFF94A3B8, .shadowColor = 0x52000000, .inputIdleColor = 0xFF111C30,
        .inputHoverColor = 0xFF1B2940, .inputFocusColor = 0xFF283A57,
        .glassBlurSigma = 22, .glassOpacity = 0.7, .glassBorderColor = 0x1FFFFFFF,
    }));
    // The shadow alpha of 0x66 is 40%, against 32% for the 0x52 of the two dark themes above.
    list.append(AppThemeData({
        .id = QStringLiteral("midnight_purple"), .name = QStringLiteral("Midnight Purple"), .isDark = true,
        .gradientStart = 0xFF171420, .gradientEnd = 0xFF0B0A12, .sidebarColor = 0xCC14131B,
        .canvasColor = 0xB80E0E16, .accentColor = 0xFFC084FC, .primaryTextColor = 0xFFFFFFFF,
        .secondaryTextColor = 0xFF9D9AA8, .shadowColor = 0x66000000, .inputIdleColor = 0xFF171620,
        .inputHoverColor = 0xFF201D2C, .inputFocusColor = 0xFF29233D,
        .glassBlurSigma = 24, .glassOpacity = 0.66, .glassBorderColor = 0x1AFFFFFF,
    }));
    // The light themes name no glass fields, so they get a blur of 15, an opacity of 0.5 and no
    // border colour of their own.
    list.append(AppThemeData({
        .id = QStringLiteral("clean_light"), .name = QStringLiteral("Clean Light"), .isDark = false,
        .gradientStart = 0xFFF7FAFF, .gradientEnd = 0xFFEAF0F8, .sidebarColor = 0xD9FFFFFF,
        .canvasColor = 0xDFF8FAFF, .accentColor = 0xFF0288D1, .primaryTextColor = 0xDD000000,
        .secondaryTextColor = 0xFF616161, .shadowColor = 0x1A000000, .inputIdleColor = 0xFFF1F5F9,
        .inputHoverColor = 0xFFE2E8F0, .inputFocusColor = 0xFFCBD5E1,
    }));
    list.append(AppThemeData({
        .id = QStringLiteral("frost_blue"), .name = QStringLiteral("Frost Blue"), .isDark = false,
        .gradientStart = 0xFFF8FAFC, .gradientEnd = 0xFFE0E7FF, .sidebarColor = 0xD9FFFFFF,
        .canvasColor = 0xDFF8FAFF, .accentColor = 0xFF2563EB, .primaryTextColor = 0xFF0F172A,
        .secondaryTextColor = 0xFF475569, .shadowColor = 0x1A0F172A, .inputIdleColor = 0xFFF1F5F9,
        .inputHoverColor = 0xFFE2E8F0, .inputFocusColor = 0xFFCBD5E1,
    }));
    list.append(AppThemeData({
        .id = QStringLiteral("warm_ivory"), .name = QStringLiteral("Warm Ivory"), .isDark = false,
        .gradientStart = 0xFFFAF9F6, .gradientEnd = 0xFFF2EBE3, .sidebarColor = 0xD9FFFFFF,
        .canvasColor = 0xDFFDFBF8, .accentColor = 0xFFEA580C, .primaryTextColor = 0xFF1C1917,
        .secondaryTextColor = 0xFF57534E, .shadowColor = 0x1A44403C, .inputIdleColor = 0xFFF5F5F4,
        .inputHoverColor = 0xFFE7E5E4, .inputFocusColor = 0xFFD6D3D1,
    }));
    return list;
}

} // namespace

// The list is constant once built, so references to its entries stay valid.
const QList<AppThemeData> &ThemeRepository::presets()
{
    static const QList<AppThemeData> list = makePresets();
    return list;
}

// Ids are compared exactly, including case. The fallback needs a list that is not empty.
const AppThemeData &ThemeRepository::getTheme(const QString &id)
{
    for (const AppThemeData &theme : presets())
        if (theme.id() == id)
            return theme;
    return presets().first();
}
