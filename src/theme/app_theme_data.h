// One value that describes the whole look of a window. Equality over the inputs decides when
// the window re-themes; the colour scheme, gradient, tokens and glows are derived once here.
#pragma once

#include "theme/quonta_theme_extension.h"
#include "theme/theme_inputs.h"

#include <QColor>
#include <QJsonObject>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The role colours views paint with: accent, surfaces, text on them, outlines, errors.
class ThemeColorScheme {
    // Each MEMBER property reads and writes its field directly. A gadget cannot emit change
    // signals, so a view sees new colours when the whole scheme value is replaced, not when one
    // field of a copy is edited.
    Q_GADGET
    QML_VALUE_TYPE(themeColorScheme)
    Q_PROPERTY(bool isDark MEMBER isDark)
    Q_PROPERTY(QColor primary MEMBER primary)
    Q_PROPERTY(QColor onPrimary MEMBER onPrimary)
    Q_PROPERTY(QColor secondary MEMBER secondary)
    Q_PROPERTY(QColor onSecondary MEMBER onSecondary)
    Q_PROPERTY(QColor tertiary MEMBER tertiary)
    Q_PROPERTY(QColor error MEMBER error)
    Q_PROPERTY(QColor onError MEMBER onError)
    Q_PROPERTY(QColor surface MEMBER surface)
    Q_PROPERTY(QColor surfaceContainer MEMBER surfaceContainer)
    Q_PROPERTY(QColor surfaceContainerHigh MEMBER surfaceContainerHigh)
    Q_PROPERTY(QColor surfaceContainerHighest MEMBER surfaceContainerHighest)
    Q_PROPERTY(QColor onSurface MEMBER onSurface)
    Q_PROPERTY(QColor onSurfaceVariant MEMBER onSurfaceVariant)
    Q_PROPERTY(QColor outline MEMBER outline)
    Q_PROPERTY(QColor outlineVariant MEMBER outlineVariant)
    Q_PROPERTY(QColor background MEMBER background)
    Q_PROPERTY(QColor onBackground MEMBER onBackground)
public:
    // A scheme that has not been filled in counts as dark, so code that reads isDark before a
    // theme arrives takes the dark branch.
    bool isDark = true;
    // A default-built QColor is invalid, not black. Check isValid() before painting with a scheme
    // that did not come from a theme.
    QColor primary, onPrimary, secondary, onSecondary, tertiary, error, onError;
    QColor surface, surfaceContainer, surfaceContainerHigh, surfaceContainerHighest;
    QColor onSurface, onSurfaceVariant, outline, outlineVariant, background, onBackground;

    // Colours blend; brightness switches half way.
    ThemeColorScheme lerp(const ThemeColorScheme &other, double t) const;
    // QColor equality also compares the colour model a value is stored in, so the same shade held
    // once as RGB and once as HSL makes two schemes differ.
    friend bool operator==(const ThemeColorScheme &, const ThemeColorScheme &) = default;
};

// The inputs that copyWith can replace. An empty optional means "keep the current value", which is
// why plain QRgb fields would not do: 0 is a valid colour (fully transparent black) and could not
// stand for "no change". Inputs without a field here, such as isDark or glassOpacity, need a new
// AppThemeData built from edited inputs.
struct AppThemeChanges {
    std::optional<QRgb> accentColor;
    std::optional<AmbientLighting> ambientLighting;
    std::optional<QRgb> canvasColor;
    std::optional<QRgb> gradientEnd;
    std::optional<QRgb> gradientStart;
    std::optional<QRgb> sidebarColor;
};

// There are no setters: a theme changes by assigning a whole new value over it. That is what lets
// the properties be CONSTANT, and it keeps the derived members from drifting away from the inputs
// they came from.
class AppThemeData {
    Q_GADGET
    QML_VALUE_TYPE(appThemeData)
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(bool isDark READ isDark CONSTANT)
    Q_PROPERTY(QColor gradientStart READ gradientStartColor CONSTANT)
    Q_PROPERTY(QColor gradientEnd READ gradientEndColor CONSTANT)
    Q_PROPERTY(QColor sidebarColor READ sidebarColorValue CONSTANT)
    Q_PROPERTY(QColor canvasColor READ canvasColorValue CONSTANT)
    Q_PROPERTY(QColor accentColor READ accentColorValue CONSTANT)
    Q_PROPERTY(QColor primaryTextColor READ primaryTextColorValue CONSTANT)
    Q_PROPERTY(QColor secondaryTextColor READ secondaryTextColorValue CONSTANT)
    Q_PROPERTY(QColor shadowColor READ shadowColorValue CONSTANT)
    Q_PROPERTY(AmbientLighting ambientLighting READ ambientLighting CONSTANT)
    Q_PROPERTY(double glassBlurSigma READ glassBlurSigma CONSTANT)
    Q_PROPERTY(double glassOpacity READ glassOpacity CONSTANT)
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
    Q_PROPERTY(double baseFontSize READ baseFontSize CONSTANT)
    Q_PROPERTY(double labelFontSize READ labelFontSize CONSTANT)
    Q_PROPERTY(ThemeColorScheme colorScheme READ colorScheme CONSTANT)
    Q_PROPERTY(ThemeGradient backgroundGradient READ backgroundGradient CONSTANT)
    Q_PROPERTY(QuontaThemeExtension themeExtension READ themeExtension CONSTANT)
    Q_PROPERTY(AmbientLightingTheme ambientLightingTheme READ ambientLightingTheme CONSTANT)
public:
    AppThemeData(); // an empty theme, only for value containers; use the presets
    // Explicit, so a bare AppThemeInputs never turns into a theme unnoticed, with the cost of
    // deriving everything hidden in a function call.
    explicit AppThemeData(AppThemeInputs inputs);

    // The reference points into this object. Bound to a temporary, as in `const auto &in =
    // theme.copyWith(changes).inputs()`, it dangles once the statement ends, so copy the inputs in
    // that case. The same holds for the other getters that return references.
    const AppThemeInputs &inputs() const { return m_in; }
    const QString &id() const { return m_in.id; }
    const QString &name() const { return m_in.name; }
    bool isDark() const { return m_in.isDark; }
    // The QRgb getters serve C++ colour arithmetic. QRgb is a plain unsigned int and would reach
    // QML as a number, so the properties go through the private QColor twins further down.
    QRgb gradientStart() const { return m_in.gradientStart; }
    QRgb gradientEnd() const { return m_in.gradientEnd; }
    QRgb sidebarColor() const { return m_in.sidebarColor; }
    QRgb canvasColor() const { return m_in.canvasColor; }
    QRgb accentColor() const { return m_in.accentColor; }
    QRgb primaryTextColor() const { return m_in.primaryTextColor; }
    QRgb secondaryTextColor() const { return m_in.secondaryTextColor; }
    QRgb shadowColor() const { return m_in.shadowColor; }
    // The three input field colours have no property of their own. QuontaThemeExtension::build
    // copies them into the extension, and views read them there.
    QRgb inputIdleColor() const { return m_in.inputIdleColor; }
    QRgb inputHoverColor() const { return m_in.inputHoverColor; }
    QRgb inputFocusColor() const { return m_in.inputFocusColor; }
    const AmbientLighting &ambientLighting() const { return m_in.ambientLighting; }
    double glassBlurSigma() const { return m_in.glassBlurSigma; }
    double glassOpacity() const { return m_in.glassOpacity; }
    // Empty when the theme sets no border. QuontaThemeExtension::build then derives one from the
    // glass surface.
    std::optional<QRgb> glassBorderColor() const { return m_in.glassBorderColor; }
    // The family and the sizes 13 and 11 are written again as literals in the extension's
    // bodyStyle and labelStyle. A change here has to be made there too, or text styled from the
    // theme and text styled from the extension will no longer match.
    QString fontFamily() const { return QStringLiteral("Inter"); }
    double baseFontSize() const { return 13; }
    double labelFontSize() const { return 11; }

    const ThemeColorScheme &colorScheme() const { return m_colorScheme; }
    const ThemeGradient &backgroundGradient() const { return m_backgroundGradient; }
    const QuontaThemeExtension &themeExtension() const { return m_extension; }
    const AmbientLightingTheme &ambientLightingTheme() const { return m_ambient; }

    // A new theme (every derived member computed again) with the given inputs replaced.
    AppThemeData copyWith(const AppThemeChanges &changes) const;
    QJsonObject toJson() const;

    // Over the inputs only: the derived members follow from them.
    friend bool operator==(const AppThemeData &a, const AppThemeData &b) { return a.m_in == b.m_in; }

private:
    // fromRgba keeps the alpha byte, whereas the QColor(QRgb) constructor ignores it and would
    // make translucent inputs opaque.
    QColor gradientStartColor() const { return QColor::fromRgba(m_in.gradientStart); }
    QColor gradientEndColor() const { return QColor::fromRgba(m_in.gradientEnd); }
    QColor sidebarColorValue() const { return QColor::fromRgba(m_in.sidebarColor); }
    QColor canvasColorValue() const { return QColor::fromRgba(m_in.canvasColor); }
    QColor accentColorValue() const { return QColor::fromRgba(m_in.accentColor); }
    QColor primaryTextColorValue() const { return QColor::fromRgba(m_in.primaryTextColor); }
    QColor secondaryTextColorValue() const { return QColor::fromRgba(m_in.secondaryTextColor); }
    QColor shadowColorValue() const { return QColor::fromRgba(m_in.shadowColor); }

    // The single source of truth: equality looks at nothing else. It is declared first because
    // members are initialised in declaration order, so the initialisers of the derived members
    // below may read it.
    AppThemeInputs m_in;
    // The members from here on must stay pure functions of m_in. Anything set from elsewhere would
    // be invisible to operator==, and a window would not re-theme when it changed.
    ThemeColorScheme m_colorScheme;
    ThemeGradient m_backgroundGradient;
    QuontaThemeExtension m_extension;
    AmbientLightingTheme m_ambient;
};

// Equal themes must hash alike, and equality covers the inputs only, so nothing that could differ
// between two themes with equal inputs may enter the hash.
size_t qHash(const AppThemeData &theme, size_t seed = 0);

// The colour scheme of a theme from its (flat-substituted) inputs.
ThemeColorScheme buildColorScheme(const AppThemeInputs &inputs);
