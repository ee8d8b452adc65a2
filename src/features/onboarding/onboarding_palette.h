// The colours of onboarding: a scheme grown from one seed colour (the current theme's accent)
// in the desktop's brightness, with tonal roles for surfaces, containers and text, so the
// first screens look at home whatever theme the library later picks.
#pragma once

#include "core/utils/property_notifier.h"
#include "core/utils/qml_facade.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class DesktopSettingsPortal;
class QJSEngine;
class QQmlEngine;

class OnboardingColorScheme {
    Q_GADGET
    QML_VALUE_TYPE(onboardingColorScheme)
    Q_PROPERTY(bool isDark MEMBER isDark)
    Q_PROPERTY(QColor primary MEMBER primary)
    Q_PROPERTY(QColor onPrimary MEMBER onPrimary)
    Q_PROPERTY(QColor primaryContainer MEMBER primaryContainer)
    Q_PROPERTY(QColor secondary MEMBER secondary)
    Q_PROPERTY(QColor tertiary MEMBER tertiary)
    Q_PROPERTY(QColor surface MEMBER surface)
    Q_PROPERTY(QColor surfaceContainerHigh MEMBER surfaceContainerHigh)
    Q_PROPERTY(QColor surfaceContainerHighest MEMBER surfaceContainerHighest)
    Q_PROPERTY(QColor onSurface MEMBER onSurface)
    Q_PROPERTY(QColor onSurfaceVariant MEMBER onSurfaceVariant)
    Q_PROPERTY(QColor outline MEMBER outline)
    Q_PROPERTY(QColor outlineVariant MEMBER outlineVariant)
    Q_PROPERTY(QColor error MEMBER error)
    Q_PROPERTY(QColor errorContainer MEMBER errorContainer)
    Q_PROPERTY(QColor onErrorContainer MEMBER onErrorContainer)
    Q_PROPERTY(QColor shadow MEMBER shadow)
    Q_PROPERTY(QColor scrim MEMBER scrim)
public:
    bool isDark = true;
    QColor primary, onPrimary, primaryContainer, secondary, tertiary;
    QColor surface, surfaceContainerHigh, surfaceContainerHighest, onSurface, onSurfaceVariant;
    QColor outline, outlineVariant, error, errorContainer, onErrorContainer, shadow, scrim;

    // Tones are CIELAB lightness at the seed's hue; chroma is cut to what sRGB can show.
    static OnboardingColorScheme fromSeed(QColor seed, bool dark);
    friend bool operator==(const OnboardingColorScheme &, const OnboardingColorScheme &) = default;
};

// The scheme for a seed and a brightness, for QML.
class OnboardingPalette : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor seed READ seed WRITE setSeed NOTIFY seedChanged)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
    Q_PROPERTY(OnboardingColorScheme scheme READ scheme NOTIFY schemeChanged)
public:
    explicit OnboardingPalette(QObject *parent = nullptr);
    QColor seed() const { return m_seed; }
    void setSeed(const QColor &seed);
    bool dark() const { return m_dark; }
    void setDark(bool dark);
    const OnboardingColorScheme &scheme() const { return m_scheme; }

signals:
    void seedChanged();
    void darkChanged();
    void schemeChanged();

private:
    QColor m_seed = QColor(0xFF8CA7FF);
    bool m_dark = true;
    OnboardingColorScheme m_scheme;
    PropertyNotifier m_notifier;
};

// Whether the desktop prefers dark windows: the settings portal's "color-scheme" (GNOME, KDE,
// …), followed live; without one, the brightness of the platform's window colour. The window's
// composition root makes it and hands it to QML with quonta::provideToQml.
class PlatformAppearance : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
public:
    // Follows `portal` when there is one; otherwise only the platform's window colour counts.
    explicit PlatformAppearance(DesktopSettingsPortal *portal, QObject *parent = nullptr);
    static PlatformAppearance *create(QQmlEngine *, QJSEngine *engine) { return quonta::qmlFacade<PlatformAppearance>(engine); }

    bool dark() const { return m_dark; }
    void setDark(bool dark);

signals:
    void darkChanged();

private:
    void watchDesktop(DesktopSettingsPortal &portal);
    void apply(const QVariant &value);

    bool m_dark = false;
};
