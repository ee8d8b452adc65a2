// Whether the open library has a master password, the four master-password commands, and the
// password the user entered during this run (kept in memory only).
#pragma once

#include "core/providers/provider.h"

#include <QObject>

struct LibrarySecurityState {
    bool hasMasterPassword = false;
    bool useMasterPassword = false;
    bool operator==(const LibrarySecurityState &) const = default;
};

// Each command reaches the engine first and rebuilds the state only after it succeeded; a
// failure reaches the caller with the engine's text and changes nothing.
class LibrarySecurity : public AsyncProvider<LibrarySecurityState> {
public:
    explicit LibrarySecurity(QObject *parent = nullptr);

    QCoro::Task<void> setMasterPassword(QString password);
    QCoro::Task<void> changeMasterPassword(QString currentPassword, QString newPassword);
    QCoro::Task<void> disableMasterPassword(QString currentPassword);
    QCoro::Task<bool> verifyPassword(QString password);
};

class MasterPasswordSession : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    const std::optional<QString> &state() const { return m_password; }
    void setState(std::optional<QString> password);

signals:
    void stateChanged();

private:
    std::optional<QString> m_password;
};
