// The current theme's colours that a stored "@theme:" role names (tag colours, the icon
// picker's theme chips), read from the theme every time they are needed.
#pragma once

#include "core/utils/color_resolver.h"

class Theme;

// Empty roles (all invalid colours) without a theme.
ThemeColorRoles themeColorRoles(const Theme *theme);
