#include "theme/quonta_motion.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QLoggingCategory>
#include <cmath>

Q_LOGGING_CATEGORY(lcMotion, "quonta.theme.motion")

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kPortalSettings = QStringLiteral("org.freedesktop.portal.Settings");
const QString kGnomeGroup = QStringLiteral("org.gnome.desktop.interface");
const QString kGnomeKey = QStringLiteral("enable-animations");
const QString kKdeGroup = QStringLiteral("org.kde.kdeglobals.KDE");
const QString kKdeKey = QStringLiteral("AnimationDurationFactor");

// The portal wraps values in one or two variants depending on its version.
QVariant unwrap(QVariant value)
{
    for (int i = 0; i < 3; ++i) {
        if (value.canConvert<QDBusVariant>() && value.metaType() == QMetaType::fromType<QDBusVariant>())
            value = qvariant_cast<QDBusVariant>(value).variant();
        else if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
            QDBusVariant inner;
            qvariant_cast<QDBusArgument>(value) >> inner;
            value = inner.variant();
        } else
            break;
    }
    return value;
}

} // namespace

MotionPreferences::MotionPreferences(QObject *parent)
    : QObject(parent)
{
}

MotionPreferences *MotionPreferences::instance()
{
    static MotionPreferences *shared = [] {
        auto *p = new MotionPreferences;
        p->watchDesktop();
        return p;
    }();
    return shared;
}

void MotionPreferences::setAnimationsDisabled(bool disabled)
{
    if (m_disabled == disabled)
        return;
    m_disabled = disabled;
    emit animationsDisabledChanged();
}

void MotionPreferences::watchDesktop()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    bus.connect(kPortalService, kPortalPath, kPortalSettings, QStringLiteral("SettingChanged"), this,
                SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    for (const auto &[group, key] : {std::pair{kGnomeGroup, kGnomeKey}, std::pair{kKdeGroup, kKdeKey}}) {
        QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kPortalSettings,
                                                           QStringLiteral("Read"));
        call << group << key;
        auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 2000), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, group, key](QDBusPendingCallWatcher *w) {
            w->deleteLater();
            const QDBusMessage reply = w->reply();
            // Desktops that do not expose the key answer with an error; the default stands.
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
                apply(group, key, unwrap(reply.arguments().first()));
        });
    }
}

void MotionPreferences::onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value)
{
    apply(group, key, unwrap(value.variant()));
}

void MotionPreferences::apply(const QString &group, const QString &key, const QVariant &value)
{
    if (group == kGnomeGroup && key == kGnomeKey && value.metaType() == QMetaType::fromType<bool>())
        setAnimationsDisabled(!value.toBool());
    else if (group == kKdeGroup && key == kKdeKey && value.canConvert<double>())
        setAnimationsDisabled(value.toDouble() <= 0.0);
    else
        return;
    qCDebug(lcMotion) << "desktop animations" << (m_disabled ? "off" : "on");
}

QuontaMotion::QuontaMotion(QObject *parent)
    : QObject(parent)
{
    connect(MotionPreferences::instance(), &MotionPreferences::animationsDisabledChanged, this,
            &QuontaMotion::animationsDisabledChanged);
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
    const auto wholeMs = std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
    return std::chrono::milliseconds(std::llround(double(wholeMs) * 0.75));
}

bool QuontaMotion::animationsDisabled() const
{
    return MotionPreferences::instance()->animationsDisabled();
}

int QuontaMotion::durationOf(int milliseconds) const
{
    return int(durationOf(MotionPreferences::instance(), std::chrono::milliseconds(milliseconds)).count());
}

int QuontaMotion::exit(int milliseconds) const
{
    return int(exit(std::chrono::microseconds(qint64(milliseconds) * 1000)).count());
}
