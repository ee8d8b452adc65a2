// Shared timing for animated views, and the desktop's wish for reduced motion.
#pragma once

#include "core/utils/qml_facade.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <chrono>

class DesktopSettingsPortal;
class QJSEngine;
class QQmlEngine;


// Whether the desktop asks applications to drop their animations. Read from the desktop
// settings portal (GNOME's "enable-animations", KDE's animation speed factor) and followed
// live once watchDesktop is called; stays false where no desktop exposes it.
class MotionPreferences : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool animationsDisabled READ animationsDisabled WRITE setAnimationsDisabled NOTIFY animationsDisabledChanged)
public:
    explicit MotionPreferences(QObject *parent = nullptr);

    bool animationsDisabled() const { return m_disabled; }
    void setAnimationsDisabled(bool disabled);

    // Starts reading and watching the desktop's setting through `portal`; nothing comes without
    // a session bus.
    void watchDesktop(DesktopSettingsPortal &portal);

signals:
    void animationsDisabledChanged();

private:
    void apply(const QString &group, const QString &key, const QVariant &value);

    bool m_disabled = false;
};

// The QML face of a window's motion preferences (the composition root makes it over them and
// hands it to QML with quonta::provideToQml).
class QuontaMotion : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool animationsDisabled READ animationsDisabled NOTIFY animationsDisabledChanged)
public:
    // Without preferences, animations always run.
    explicit QuontaMotion(MotionPreferences *preferences, QObject *parent = nullptr);
    static QuontaMotion *create(QQmlEngine *, QJSEngine *engine) { return quonta::qmlFacade<QuontaMotion>(engine); }

    // Zero while `preferences` asks for no animations; the duration itself when there are no
    // preferences to ask.
    static std::chrono::milliseconds durationOf(const MotionPreferences *preferences, std::chrono::milliseconds duration);
    // The closing duration that goes with an opening one: three quarters, to the nearest ms.
    static std::chrono::milliseconds exit(std::chrono::microseconds duration);

    bool animationsDisabled() const;
    // Milliseconds, for QML.
    Q_INVOKABLE int durationOf(int milliseconds) const;
    Q_INVOKABLE int exit(int milliseconds) const;

signals:
    void animationsDisabledChanged();

private:
    QPointer<MotionPreferences> m_preferences;
};
