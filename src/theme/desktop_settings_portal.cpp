/*
 * Reads desktop settings over the D-Bus session bus and reports them through one signal. The
 * constructor subscribes to the portal's change signal; watch then remembers a key and asks for
 * its current value without blocking. First answers and later changes both pass through unwrap
 * before settingChanged is emitted.
 */
#include "theme/desktop_settings_portal.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>

namespace {
const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kPortalSettings = QStringLiteral("org.freedesktop.portal.Settings");

// The portal wraps values in one or two variants depending on its version.
QVariant unwrap(QVariant value)
{
    // Peels one layer per pass and stops at the first plain value. The limit keeps the loop finite
    // whatever arrives.
    for (int i = 0; i < 3; ++i) {
        if (value.metaType() == QMetaType::fromType<QDBusVariant>())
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

DesktopSettingsPortal::DesktopSettingsPortal(QObject *parent)
    : QObject(parent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Subscribing before any key is read means a change made while a Read is under way still
    // arrives.
    m_connected = bus.isConnected()
                  && bus.connect(kPortalService, kPortalPath, kPortalSettings, QStringLiteral("SettingChanged"), this,
                                 SLOT(onSettingChanged(QString, QString, QDBusVariant)));
}

void DesktopSettingsPortal::watch(const QString &group, const QString &key)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // The newline keeps pairs apart: without a separator, "ab" + "c" and "a" + "bc" would be the
    // same entry.
    m_watched.insert(group + u'\n' + key);
    QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kPortalSettings, QStringLiteral("Read"));
    call << group << key;
    // The call gives up after 2000 ms and then finishes with an error, which sends nothing.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, group, key](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusMessage reply = w->reply();
        // Desktops that do not expose the key answer with an error; the default stands.
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            emit settingChanged(group, key, unwrap(reply.arguments().first()));
    });
}

void DesktopSettingsPortal::onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value)
{
    // The portal's signal covers settings nobody here asked for, so those are dropped.
    if (m_watched.contains(group + u'\n' + key))
        emit settingChanged(group, key, unwrap(value.variant()));
}
