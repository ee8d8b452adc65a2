/*
 * Collects one set of role colours from the theme's blended scheme and tokens and from the current
 * theme itself.
 */
#include "theme/theme_color_roles.h"

#include "theme/theme.h"

ThemeColorRoles themeColorRoles(const Theme *theme)
{
    ThemeColorRoles roles;
    if (!theme)
        return roles;
    const ThemeColorScheme &scheme = theme->colorScheme();
    const QuontaThemeExtension &tokens = theme->tokens();
    roles.primary = scheme.primary;
    roles.secondary = scheme.secondary;
    roles.tertiary = scheme.tertiary;
    roles.error = scheme.error;
    roles.surface = scheme.surface;
    roles.onSurface = scheme.onSurface;
    roles.onBackground = scheme.onBackground;
    roles.outline = scheme.outline;
    roles.surfaceContainerHighest = scheme.surfaceContainerHighest;
    // Read from the target theme, so it changes at once while the other roles blend. `fromRgba`
    // keeps the alpha, which QColor's plain QRgb constructor would drop.
    roles.canvasColor = QColor::fromRgba(theme->current().canvasColor());
    roles.cardColor = scheme.surfaceContainer;
    roles.dividerColor = tokens.dividerColor;
    roles.extensionCanvas = tokens.canvasSurface;
    roles.extensionGlass = tokens.glassSurface;
    return roles;
}
