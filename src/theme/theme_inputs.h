// The values a theme is made from: identity, the dark flag, eleven colours, the glass settings
// and the user's ambient lighting. Everything else a theme carries is derived from these.
#pragma once

#include "theme/ambient_lighting.h"

#include <QRgb>
#include <QString>
#include <optional>

struct AppThemeInputs {
    QString id;
    QString name;
    bool isDark = true;
    QRgb gradientStart = 0;
    QRgb gradientEnd = 0;
    QRgb sidebarColor = 0;
    QRgb canvasColor = 0;
    QRgb accentColor = 0;
    QRgb primaryTextColor = 0;
    QRgb secondaryTextColor = 0;
    QRgb shadowColor = 0;
    QRgb inputIdleColor = 0;
    QRgb inputHoverColor = 0;
    QRgb inputFocusColor = 0;
    AmbientLighting ambientLighting;
    double glassBlurSigma = 15;
    double glassOpacity = 0.5;
    std::optional<QRgb> glassBorderColor;

    friend bool operator==(const AppThemeInputs &, const AppThemeInputs &) = default;
};
