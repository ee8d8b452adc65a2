// The one object through which every view reads the theme. It follows the theme notifier and,
// when the theme changes, blends tokens and colours from what is on screen to the new theme
// over 200 ms; the ambient glows switch at the midpoint.
#pragma once

#include "core/utils/qml_facade.h"
#include "theme/app_theme_data.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;
class QVariantAnimation;
#include "theme/theme_notifier.h"

class Theme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The theme being shown (the target while a change animates).
    Q_PROPERTY(AppThemeData current READ current NOTIFY currentChanged)
    Q_PROPERTY(bool isDark READ isDark NOTIFY currentChanged)
    // What to draw with right now.
    Q_PROPERTY(QuontaThemeExtension tokens READ tokens NOTIFY tokensChanged)
    Q_PROPERTY(ThemeColorScheme colorScheme READ colorScheme NOTIFY tokensChanged)
    Q_PROPERTY(AmbientLightingTheme ambient READ ambient NOTIFY tokensChanged)
    Q_PROPERTY(QVariantList presets READ presets CONSTANT)
    Q_PROPERTY(ThemeNotifier *notifier READ notifier NOTIFY notifierChanged)
public:
    static constexpr int kAnimationMs = 200;

    // One per window, made by its composition root and handed to QML with quonta::provideToQml.
    // `notifier` is the state shown (start-up hands in the scope's, see installThemeProvider);
    // without one the default theme stands.
    explicit Theme(ThemeNotifier *notifier, QObject *parent = nullptr);
    ~Theme() override;

    static Theme *create(QQmlEngine *, QJSEngine *engine) { return quonta::qmlFacade<Theme>(engine); }

    ThemeNotifier *notifier() const { return m_notifier; }
    void setNotifier(ThemeNotifier *notifier);

    const AppThemeData &current() const { return m_current; }
    bool isDark() const { return m_current.isDark(); }
    const QuontaThemeExtension &tokens() const { return m_tokens; }
    const ThemeColorScheme &colorScheme() const { return m_scheme; }
    const AmbientLightingTheme &ambient() const { return m_ambient; }
    QVariantList presets() const;

    Q_INVOKABLE void setTheme(const QString &id);

signals:
    void currentChanged();
    void tokensChanged();
    void notifierChanged();

private:
    void follow(const AppThemeData &theme);
    void step(double t);

    QPointer<ThemeNotifier> m_notifier;
    AppThemeData m_current;
    QuontaThemeExtension m_tokens;
    ThemeColorScheme m_scheme;
    AmbientLightingTheme m_ambient;
    // Where the running blend started from.
    QuontaThemeExtension m_fromTokens;
    ThemeColorScheme m_fromScheme;
    AmbientLightingTheme m_fromAmbient;
    QVariantAnimation *m_animation = nullptr;
};
