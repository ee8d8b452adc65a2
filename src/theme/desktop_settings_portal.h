// The desktop's settings portal (GNOME, KDE, …): reads the keys asked for once and follows their
// changes. Every value arrives through settingChanged, unwrapped; desktops without the portal or
// the key send nothing, so callers keep their defaults. The composition root makes one and hands
// it to whatever follows the desktop; another one (a test's) simply watches the bus again.
#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>

class QDBusVariant;

class DesktopSettingsPortal : public QObject {
    Q_OBJECT
public:
    explicit DesktopSettingsPortal(QObject *parent = nullptr);

    // Reads the key now (the answer comes as a settingChanged) and reports its later changes.
    void watch(const QString &group, const QString &key);

signals:
    void settingChanged(const QString &group, const QString &key, const QVariant &value);

private slots:
    void onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    bool m_connected = false;
    QSet<QString> m_watched;
};
