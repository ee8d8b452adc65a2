// The small value kinds the design tokens are made of: a two-stop diagonal gradient, insets,
// a text style, an input outline and a box shadow. Each compares by value and interpolates
// the way a theme animation blends it.
#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QRgb>
#include <QString>
#include <QtQml/qqmlregistration.h>

// From the top-left corner to the bottom-right corner.
struct ThemeGradient {
    Q_GADGET
    QML_VALUE_TYPE(themeGradient)
    Q_PROPERTY(QColor start READ startColor)
    Q_PROPERTY(QColor end READ endColor)
public:
    QRgb start = 0;
    QRgb end = 0;

    QColor startColor() const { return QColor::fromRgba(start); }
    QColor endColor() const { return QColor::fromRgba(end); }
    static ThemeGradient lerp(const ThemeGradient &a, const ThemeGradient &b, double t);
    friend bool operator==(const ThemeGradient &, const ThemeGradient &) = default;
};

struct ThemeInsets {
    Q_GADGET
    QML_VALUE_TYPE(themeInsets)
    Q_PROPERTY(qreal left MEMBER left)
    Q_PROPERTY(qreal top MEMBER top)
    Q_PROPERTY(qreal right MEMBER right)
    Q_PROPERTY(qreal bottom MEMBER bottom)
public:
    qreal left = 0;
    qreal top = 0;
    qreal right = 0;
    qreal bottom = 0;

    static ThemeInsets all(qreal v) { return {v, v, v, v}; }
    static ThemeInsets symmetric(qreal horizontal, qreal vertical) { return {horizontal, vertical, horizontal, vertical}; }
    static ThemeInsets lerp(const ThemeInsets &a, const ThemeInsets &b, double t);
    friend bool operator==(const ThemeInsets &, const ThemeInsets &) = default;
};

struct ThemeTextStyle {
    Q_GADGET
    QML_VALUE_TYPE(themeTextStyle)
    Q_PROPERTY(QString family MEMBER family)
    Q_PROPERTY(qreal size MEMBER size)
    Q_PROPERTY(int weight MEMBER weight)
    Q_PROPERTY(QColor color READ qcolor)
    Q_PROPERTY(qreal lineHeight MEMBER lineHeight)
    Q_PROPERTY(qreal letterSpacing MEMBER letterSpacing)
    Q_PROPERTY(QFont font READ font)
public:
    QString family;
    qreal size = 0; // pixels
    int weight = 400; // 100..900
    QRgb color = 0;
    qreal lineHeight = 0; // a multiple of the size; 0 leaves the font's own
    qreal letterSpacing = 0;

    QColor qcolor() const { return QColor::fromRgba(color); }
    QFont font() const;
    static ThemeTextStyle lerp(const ThemeTextStyle &a, const ThemeTextStyle &b, double t);
    friend bool operator==(const ThemeTextStyle &, const ThemeTextStyle &) = default;
};

// An outline drawn around an input field.
struct ThemeInputBorder {
    Q_GADGET
    QML_VALUE_TYPE(themeInputBorder)
    Q_PROPERTY(qreal radius MEMBER radius)
    Q_PROPERTY(QColor color READ qcolor)
    Q_PROPERTY(qreal width MEMBER width)
public:
    qreal radius = 0;
    QRgb color = 0;
    qreal width = 1;

    QColor qcolor() const { return QColor::fromRgba(color); }
    friend bool operator==(const ThemeInputBorder &, const ThemeInputBorder &) = default;
};

struct ThemeShadow {
    Q_GADGET
    QML_VALUE_TYPE(themeShadow)
    Q_PROPERTY(QColor color READ qcolor)
    Q_PROPERTY(qreal offsetX MEMBER offsetX)
    Q_PROPERTY(qreal offsetY MEMBER offsetY)
    Q_PROPERTY(qreal blur MEMBER blur)
    Q_PROPERTY(qreal spread MEMBER spread)
public:
    QRgb color = 0;
    qreal offsetX = 0;
    qreal offsetY = 0;
    qreal blur = 0;
    qreal spread = 0;

    QColor qcolor() const { return QColor::fromRgba(color); }
    static ThemeShadow lerp(const ThemeShadow &a, const ThemeShadow &b, double t);
    friend bool operator==(const ThemeShadow &, const ThemeShadow &) = default;
};

// Linear interpolation of plain numbers, shared by the token blends.
inline double lerpNumber(double a, double b, double t)
{
    return a + (b - a) * t;
}

size_t qHash(const ThemeGradient &v, size_t seed = 0);
size_t qHash(const ThemeInsets &v, size_t seed = 0);
size_t qHash(const ThemeTextStyle &v, size_t seed = 0);
size_t qHash(const ThemeInputBorder &v, size_t seed = 0);
size_t qHash(const ThemeShadow &v, size_t seed = 0);
