/*
 * Decides whether and for how long animations run. MotionPreferences holds two flags: one follows
 * the desktop's settings, which arrive from the portal in apply, and the other is raised when a
 * window's OpenGL renderer turns out to be a software one. QuontaMotion passes both change signals
 * on and turns durations into what views should use. watchRenderer has to be called before the
 * window's scene graph starts, because it acts on that signal and does not look at a graph already
 * running.
 */
#include "theme/quonta_motion.h"

#include "theme/desktop_settings_portal.h"

#include <QLoggingCategory>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPointer>
#include <QQuickWindow>
#include <cmath>

Q_LOGGING_CATEGORY(lcMotion, "quonta.theme.motion")

namespace {

const QString kGnomeGroup = QStringLiteral("org.gnome.desktop.interface");
const QString kGnomeKey = QStringLiteral("enable-animations");
const QString kKdeGroup = QStringLiteral("org.kde.kdeglobals.KDE");
const QString kKdeKey = QStringLiteral("AnimationDurationFactor");

} // namespace

MotionPreferences::MotionPreferences(QObject *parent)
    : QObject(parent)
{
}

void MotionPreferences::setAnimationsDisabled(bool disabled)
{
    // Signals go out on a real change only, so repeated reports from the desktop do not make
    // bindings run again.
    if (m_disabled == disabled)
        return;
    m_disabled = disabled;
    emit animationsDisabledChanged();
}

void MotionPreferences::setDrawsInSoftware(bool software)
{
    if (m_software == software)
        return;
    m_software = software;
    emit drawsInSoftwareChanged();
}

bool MotionPreferences::isSoftwareRasterizer(const QByteArray &renderer)
{
    // Lower-cased first, so the comparison does not depend on how the driver spells its name.
    const QByteArray name = renderer.toLower();
    return name.startsWith("llvmpipe") || name.startsWith("softpipe") || name.contains("swrast");
}

void MotionPreferences::watchRenderer(QQuickWindow *window)
{
    // The connection belongs to the window, which may outlive these preferences, so the lambda
    // holds a guarded pointer instead of `this`.
    QPointer<MotionPreferences> self(this);
    // Emitted on the render thread with its context current; the answer goes back to this thread.
    connect(
        window, &QQuickWindow::sceneGraphInitialized, window,
        [self] {
            // Null when the scene graph does not draw with OpenGL. The flag then keeps its value.
            QOpenGLContext *context = QOpenGLContext::currentContext();
            if (!context)
                return;
            // glGetString may return null, which becomes an empty name below and matches no
            // rasteriser.
            const auto *renderer = reinterpret_cast<const char *>(context->functions()->glGetString(GL_RENDERER));
            const QByteArray name(renderer ? renderer : "");
            // A hardware renderer leaves the flag alone, so with several watched windows one
            // software renderer is enough to keep it set.
            if (!isSoftwareRasterizer(name))
                return;
            // The flag and its signal belong to the preferences' thread, so the change is posted
            // there. The name is captured by value because the lambda may run after this callback
            // has returned.
            QMetaObject::invokeMethod(self, [self, name] {
                if (!self)
                    return;
                qCInfo(lcMotion).noquote() << "The window is drawn in software (" + QString::fromLatin1(name)
                                                  + "): large decorative animations hold still";
                self->setDrawsInSoftware(true);
            });
        },
        Qt::DirectConnection);
}

void MotionPreferences::watchDesktop(DesktopSettingsPortal &portal)
{
    // Connected before the keys are requested, so no answer can be missed. Calling this twice
    // would connect twice.
    connect(&portal, &DesktopSettingsPortal::settingChanged, this, &MotionPreferences::apply);
    portal.watch(kGnomeGroup, kGnomeKey);
    portal.watch(kKdeGroup, kKdeKey);
}

void MotionPreferences::apply(const QString &group, const QString &key, const QVariant &value)
{
    // The GNOME key says whether animations are on, hence the negation. The KDE key is a factor on
    // durations: 0 turns animations off, while 0.5 leaves them on.
    if (group == kGnomeGroup && key == kGnomeKey && value.metaType() == QMetaType::fromType<bool>())
        setAnimationsDisabled(!value.toBool());
    else if (group == kKdeGroup && key == kKdeKey && value.canConvert<double>())
        setAnimationsDisabled(value.toDouble() <= 0.0);
    else
        return;
    // Reached only when one of the two keys was applied; other settings from a shared portal
    // return above.
    qCDebug(lcMotion) << "desktop animations" << (m_disabled ? "off" : "on");
}

QuontaMotion::QuontaMotion(MotionPreferences *preferences, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
{
    // Without preferences there is nothing to forward, and the getters fall back to "animations
    // run".
    if (preferences) {
        connect(preferences, &MotionPreferences::animationsDisabledChanged, this, &QuontaMotion::animationsDisabledChanged);
        connect(preferences, &MotionPreferences::drawsInSoftwareChanged, this, &QuontaMotion::drawsInSoftwareChanged);
    }
}

std::chrono::milliseconds QuontaMotion::durationOf(const MotionPreferences *preferences,
                                                   std::chrono::milliseconds duration)
{
    if (preferences && preferences->animationsDisabled())
        return std::chrono::milliseconds(0);
    return duration;
}

std::chrono::milliseconds QuontaMotion::exit(std::chrono::microseconds duration)
{
    // Fractions of a millisecond are cut before scaling, and the result is then rounded: 250 ms
    // gives 187.5 and so 188.
    const auto wholeMs = std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
    return std::chrono::milliseconds(std::llround(double(wholeMs) * 0.75));
}

bool QuontaMotion::animationsDisabled() const
{
    // The guarded pointer turns null if the preferences are destroyed first, and animations then
    // count as enabled.
    return m_preferences && m_preferences->animationsDisabled();
}

int QuontaMotion::durationOf(int milliseconds) const
{
    // The chrono argument selects the static overload, so QML and C++ follow the same rule.
    return int(durationOf(m_preferences.data(), std::chrono::milliseconds(milliseconds)).count());
}

int QuontaMotion::exit(int milliseconds) const
{
    // Widened to 64 bits before multiplying, since an int of microseconds would overflow beyond
    // about 35 minutes. 200 ms gives 150.
    return int(exit(std::chrono::microseconds(qint64(milliseconds) * 1000)).count());
}
