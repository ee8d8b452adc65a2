// Stored colours of tags and tag groups: a fixed colour, or a role of the current theme that
// follows the theme when the user switches it.
#pragma once

#include <QColor>
#include <QString>
#include <optional>

// The theme colours a stored role can name; the theme fills it from its current scheme. The
// optional entries fall back as the scheme does when it does not define them.
struct ThemeColorRoles {
    QColor primary;
    QColor secondary;
    std::optional<QColor> tertiary;
    QColor error;
    std::optional<QColor> primaryContainer;
    std::optional<QColor> secondaryContainer;
    QColor surface;
    QColor onSurface;
    QColor onBackground;
    std::optional<QColor> inverseSurface;
    std::optional<QColor> outline;
    std::optional<QColor> surfaceContainerHighest;
    QColor canvasColor;
    QColor cardColor;
    QColor dividerColor;
    // The design-token extension's canvas and glass (sidebar) surfaces, when the theme has one.
    std::optional<QColor> extensionCanvas;
    std::optional<QColor> extensionGlass;
};

class ColorResolver {
public:
    static inline const QString kThemePrefix = QStringLiteral("@theme:");
    static constexpr QRgb kDefaultFallback = 0xFF2196F3;

    // Never fails: text that is not a colour gives `fallback`.
    static QColor resolve(const std::optional<QString> &text, const ThemeColorRoles &theme,
                          const QColor &fallback = QColor::fromRgba(kDefaultFallback));
    static QColor roleColor(const QString &role, const ThemeColorRoles &theme);
    // A role wins over the colour; a colour is stored opaque as "#rrggbb".
    static std::optional<QString> toStorageString(const std::optional<QColor> &color, const std::optional<QString> &role);
};
