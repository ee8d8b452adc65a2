// The Security page's state: which card shows (setup, status or the password form in set or
// change mode), the page's one busy flag, and the set, change and disable flows with their
// checks and toasts. The typed passwords stay in the page's fields; they pass through here
// only to be sent.
#pragma once

#include "core/utils/property_notifier.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <memory>

#include "settings_context.h"

class LibrarySecurity;

class AppLocalizations;

class SecurityPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SettingsContext *context READ context WRITE setContext NOTIFY contextChanged)
    // "loading", "error", "setup", "setForm", "changeForm" or "status".
    Q_PROPERTY(QString view READ view NOTIFY viewChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit SecurityPageState(QObject *parent = nullptr);
    ~SecurityPageState() override;

    SettingsContext *context() const { return m_context; }
    void setContext(SettingsContext *context);
    QString view() const;
    QString errorText() const;
    bool busy() const { return m_busy; }

    Q_INVOKABLE void startSetup();
    Q_INVOKABLE void startChange();
    // Closes either form; the page empties its three fields.
    Q_INVOKABLE void cancelForm();
    Q_INVOKABLE void submitSet(const QString &password, const QString &confirmation);
    Q_INVOKABLE void submitChange(const QString &current, const QString &password, const QString &confirmation);
    // The unlock prompt, then the destructive confirmation, then the removal.
    Q_INVOKABLE void disable();

signals:
    void contextChanged();
    void viewChanged();
    void errorTextChanged();
    void busyChanged();
    void toast(const QString &message);
    // A dialog of the page closed: Qt hands the keyboard focus to the window's root, so the page
    // takes it back (Escape closes the settings window again).
    void dialogClosed();
    // After a success or Cancel: the page empties the new and confirmation fields, and the
    // current one too when `current`.
    void clearFields(bool current);

public:
    // What a refused change says: the current password's own line for a wrong one, otherwise
    // the change's failure with the engine's reason in the user's words.
    static QString changeFailureText(const AppLocalizations &texts, const std::exception &e);

private:
    void changed();
    void setBusy(bool busy);
    QString reason(const std::exception &e) const;
    static QString reasonText(const AppLocalizations &texts, const std::exception &e);

    QPointer<SettingsContext> m_context;
    std::shared_ptr<LibrarySecurity> m_security;
    QMetaObject::Connection m_follow;
    bool m_settingUp = false;
    bool m_changing = false;
    bool m_busy = false;
    PropertyNotifier m_notifier;
};
