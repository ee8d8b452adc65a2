// The six built-in themes.
#pragma once

#include "theme/app_theme_data.h"

#include <QList>

class ThemeRepository {
public:
    // In display order; built once, on first use.
    static const QList<AppThemeData> &presets();
    // The preset with exactly this id, else the first preset.
    static const AppThemeData &getTheme(const QString &id);
};
