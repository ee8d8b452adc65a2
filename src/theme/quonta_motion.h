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
class QQuickWindow;


// Whether the desktop asks applications to drop their animations. Read from the desktop
// settings portal (GNOME's "enable-animations", KDE's animation speed factor) and followed
// live once watchDesktop is called; stays false where no desktop exposes it.
class MotionPreferences : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool animationsDisabled READ animationsDisabled WRITE setAnimationsDisabled NOTIFY animationsDisabledChanged)
    Q_PROPERTY(bool drawsInSoftware READ drawsInSoftware WRITE setDrawsInSoftware NOTIFY drawsInSoftwareChanged)
public:
    explicit MotionPreferences(QObject *parent = nullptr);

    bool animationsDisabled() const { return m_disabled; }
    void setAnimationsDisabled(bool disabled);

    // Whether the window's pictures are drawn by the processor (a software OpenGL rasteriser):
    // an animation over the whole window then costs whole cores for as long as it runs.
    bool drawsInSoftware() const { return m_software; }
    void setDrawsInSoftware(bool software);
    // Learns that from `window`'s OpenGL renderer once its scene graph starts.
    void watchRenderer(QQuickWindow *window);
    // Whether an OpenGL renderer name is one of Mesa's software rasterisers ("llvmpipe (LLVM
    // 15.0.6, 256 bits)", "softpipe", "swrast").
    static bool isSoftwareRasterizer(const QByteArray &renderer);

    // Starts reading and watching the desktop's setting through `portal`; nothing comes without
    // a session bus.
    void watchDesktop(DesktopSettingsPortal &portal);

signals:
    void animationsDisabledChanged();
    void drawsInSoftwareChanged();

private:
    void apply(const QString &group, const QString &key, const QVariant &value);

    bool m_disabled = false;
    bool m_software = false;
};

// The QML face of a window's motion preferences (the composition root makes it over them and
// hands it to QML with quonta::provideToQml).
class QuontaMotion : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool animationsDisabled READ animationsDisabled NOTIFY animationsDisabledChanged)
    // Large decorative animations hold still while this is true.
    Q_PROPERTY(bool drawsInSoftware READ drawsInSoftware NOTIFY drawsInSoftwareChanged)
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
    bool drawsInSoftware() const { return m_preferences && m_preferences->drawsInSoftware(); }
    // Milliseconds, for QML.
    Q_INVOKABLE int durationOf(int milliseconds) const;
    Q_INVOKABLE int exit(int milliseconds) const;

signals:
    void animationsDisabledChanged();
    void drawsInSoftwareChanged();

private:
    QPointer<MotionPreferences> m_preferences;
};
