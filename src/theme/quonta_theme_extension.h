// The design tokens: every colour, size, spacing and text style a view reads from the theme,
// computed once per theme. Views never derive colours themselves; they read these.
#pragma once

#include "theme/theme_inputs.h"
#include "theme/theme_values.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// Carries the derived look of one theme as plain values: `build` fills a set from the inputs,
// `lerp` mixes two sets during a theme change, and equality compares them field by field.
// AmbientLightingTheme travels beside it with the lighting settings and two glow colours. `Theme`
// holds a current and a starting copy of both and replaces whole objects as it animates. Neither
// type has signals, so a binding in QML refreshes through the notify signal of the object that
// owns the value.
class QuontaThemeExtension {
    Q_GADGET
    QML_VALUE_TYPE(quontaThemeExtension)
    Q_PROPERTY(ThemeGradient backgroundGradient MEMBER backgroundGradient)
    Q_PROPERTY(QColor glassSurface MEMBER glassSurface)
    Q_PROPERTY(QColor canvasSurface MEMBER canvasSurface)
    Q_PROPERTY(QColor detailsSurface MEMBER detailsSurface)
    Q_PROPERTY(QColor dividerColor MEMBER dividerColor)
    Q_PROPERTY(QColor accentGlow MEMBER accentGlow)
    Q_PROPERTY(QColor companionGlow MEMBER companionGlow)
    Q_PROPERTY(qreal blurSigma MEMBER blurSigma)
    Q_PROPERTY(ThemeTextStyle labelStyle MEMBER labelStyle)
    Q_PROPERTY(ThemeTextStyle bodyStyle MEMBER bodyStyle)
    Q_PROPERTY(ThemeInsets inputPadding MEMBER inputPadding)
    Q_PROPERTY(ThemeInputBorder inputBorder MEMBER inputBorder)
    Q_PROPERTY(ThemeInputBorder focusedInputBorder MEMBER focusedInputBorder)
    Q_PROPERTY(QColor subtleOverlay MEMBER subtleOverlay)
    Q_PROPERTY(qreal listItemRadius MEMBER listItemRadius)
    Q_PROPERTY(ThemeInsets listItemPadding MEMBER listItemPadding)
    Q_PROPERTY(QColor glassBorderColor MEMBER glassBorderColor)
    Q_PROPERTY(QColor selectionColor MEMBER selectionColor)
    Q_PROPERTY(QColor selectedForeground MEMBER selectedForeground)
    Q_PROPERTY(QColor panelShadowColor MEMBER panelShadowColor)
    Q_PROPERTY(QColor inputIdleColor MEMBER inputIdleColor)
    Q_PROPERTY(QColor inputHoverColor MEMBER inputHoverColor)
    Q_PROPERTY(QColor inputFocusColor MEMBER inputFocusColor)
    Q_PROPERTY(ThemeInsets paddingLarge MEMBER paddingLarge)
    Q_PROPERTY(qreal panelRadius MEMBER panelRadius)
    Q_PROPERTY(ThemeShadow panelShadow MEMBER panelShadow)
    Q_PROPERTY(int baseDuration MEMBER baseDuration)
    Q_PROPERTY(qreal sidebarItemHeight MEMBER sidebarItemHeight)
    Q_PROPERTY(qreal sidebarIconSize MEMBER sidebarIconSize)
    Q_PROPERTY(qreal sidebarFontSize MEMBER sidebarFontSize)
    Q_PROPERTY(qreal reservedSizeA MEMBER reservedSizeA)
    Q_PROPERTY(qreal reservedSizeB MEMBER reservedSizeB)
    Q_PROPERTY(ThemeInsets paddingSmall MEMBER paddingSmall)
    Q_PROPERTY(ThemeInsets paddingMedium MEMBER paddingMedium)
    Q_PROPERTY(qreal spacingSmall MEMBER spacingSmall)
    Q_PROPERTY(qreal spacingMedium MEMBER spacingMedium)
    Q_PROPERTY(qreal spacingLarge MEMBER spacingLarge)
    Q_PROPERTY(qreal controlRadius MEMBER controlRadius)
    Q_PROPERTY(ThemeInsets fieldPadding MEMBER fieldPadding)
    Q_PROPERTY(ThemeTextStyle titleStyle MEMBER titleStyle)
    Q_PROPERTY(ThemeTextStyle fieldLabelStyle MEMBER fieldLabelStyle)
public:
    // Each field must keep the name that its MEMBER entry above gives, or the generated property
    // code no longer compiles. A field added here without such an entry still takes part in
    // equality but stays invisible to QML.
    ThemeGradient backgroundGradient;
    QColor glassSurface;
    QColor canvasSurface;
    QColor detailsSurface;
    QColor dividerColor;
    QColor accentGlow;
    QColor companionGlow;
    // The plain numbers need these initialisers: without them a default-constructed set would hold
    // indeterminate values, and comparing or blending it would have no defined result. Colours
    // need none, since a default QColor is simply invalid.
    qreal blurSigma = 0;
    ThemeTextStyle labelStyle;
    ThemeTextStyle bodyStyle;
    ThemeInsets inputPadding;
    ThemeInputBorder inputBorder;
    ThemeInputBorder focusedInputBorder;
    QColor subtleOverlay;
    qreal listItemRadius = 0;
    ThemeInsets listItemPadding;
    QColor glassBorderColor;
    QColor selectionColor;
    QColor selectedForeground;
    QColor panelShadowColor;
    QColor inputIdleColor;
    QColor inputHoverColor;
    QColor inputFocusColor;
    ThemeInsets paddingLarge;
    qreal panelRadius = 0; // the same on every corner
    ThemeShadow panelShadow;
    int baseDuration = 0; // milliseconds
    qreal sidebarItemHeight = 0;
    qreal sidebarIconSize = 0;
    qreal sidebarFontSize = 0;
    qreal reservedSizeA = 0;
    qreal reservedSizeB = 0;
    ThemeInsets paddingSmall;
    ThemeInsets paddingMedium;
    qreal spacingSmall = 0;
    qreal spacingMedium = 0;
    qreal spacingLarge = 0;
    qreal controlRadius = 0; // the same on every corner
    ThemeInsets fieldPadding;
    ThemeTextStyle titleStyle;
    ThemeTextStyle fieldLabelStyle;

    // `inputs` carries the colours a theme really derives from (solid colours under the flat
    // lighting preset in place of the stored ones).
    static QuontaThemeExtension build(const AppThemeInputs &inputs);

    // Blends towards `other`; input borders cannot blend and switch at the midpoint.
    QuontaThemeExtension lerp(const QuontaThemeExtension *other, double t) const;
    // Forwards the address of a real object, so the pointer passed on from here is never null and
    // both overloads share one blend.
    QuontaThemeExtension lerp(const QuontaThemeExtension &other, double t) const { return lerp(&other, t); }

    // Compares every member, so a new field counts without further work as long as its type has an
    // equality operator of its own.
    friend bool operator==(const QuontaThemeExtension &, const QuontaThemeExtension &) = default;
};

// Sets that compare equal must hash equal for the same seed, so a change to equality has to be
// matched here.
size_t qHash(const QuontaThemeExtension &tokens, size_t seed = 0);

// The resolved glow colours of the ambient lighting. It does not blend: a theme animation
// switches glows and preset half way.
class AmbientLightingTheme {
    Q_GADGET
    QML_VALUE_TYPE(ambientLightingTheme)
    Q_PROPERTY(AmbientLighting ambientLighting READ ambientLighting)
    Q_PROPERTY(QColor primaryGlow READ primaryGlow)
    Q_PROPERTY(QColor secondaryGlow READ secondaryGlow)
public:
    // Gives invalid glow colours. `Theme` relies on this constructor for its starting copy, which
    // is filled only when a theme change begins.
    AmbientLightingTheme() = default;
    // Both glows have the same type, so swapped arguments would compile unnoticed: the accent
    // comes first, the companion second.
    AmbientLightingTheme(const AmbientLighting &lighting, const QColor &accentGlow, const QColor &companionGlow);

    // Returns a reference into this object, so copy it if it must outlast the object or a
    // reassignment. The glows are returned as copies.
    const AmbientLighting &ambientLighting() const { return m_lighting; }
    QColor primaryGlow() const { return m_primaryGlow; }
    QColor secondaryGlow() const { return m_secondaryGlow; }

    // `Theme::step` calls this on the copy saved when the change began, not on the last step's
    // result, so `t` measures the whole way.
    AmbientLightingTheme lerp(const AmbientLightingTheme *other, double t) const;

private:
    // There are no setters: lighting and glows change only when the whole object is assigned,
    // which keeps them a matching set.
    AmbientLighting m_lighting;
    QColor m_primaryGlow;
    QColor m_secondaryGlow;
};
