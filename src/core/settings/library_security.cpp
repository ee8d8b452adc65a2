/*
 * Reads two stored settings into the security state and hands the master-password commands to the
 * engine. The three commands that change something wait for it and then invalidate the provider,
 * so the state is read again; verifying leaves it alone. The session object separately holds the
 * entered password.
 */
#include "core/settings/library_security.h"

#include "api/settings.h"

namespace {
constexpr auto kHashKey = "library.security.master_password_hash";
constexpr auto kUseKey = "library.security.use_master_password";

QCoro::Task<LibrarySecurityState> readSecurity()
{
    // Only whether the hash exists matters; its value is never used here.
    const auto hash = co_await api::getSetting(QLatin1String(kHashKey));
    // An absent key compares unequal to "true", so it counts as off, as does any other text.
    const auto use = co_await api::getSetting(QLatin1String(kUseKey));
    co_return LibrarySecurityState{hash.has_value(), use == QStringLiteral("true")};
}
} // namespace

LibrarySecurity::LibrarySecurity(QObject *parent)
    : AsyncProvider<LibrarySecurityState>(QStringLiteral("librarySecurityProvider"), readSecurity, parent)
{
}

QCoro::Task<void> LibrarySecurity::setMasterPassword(QString password)
{
    // The provider may be destroyed during the wait. If the call throws, the invalidation is
    // skipped.
    QPointer<LibrarySecurity> self(this);
    co_await api::setMasterPassword(password);
    if (self)
        self->invalidate();
}

QCoro::Task<void> LibrarySecurity::changeMasterPassword(QString currentPassword, QString newPassword)
{
    QPointer<LibrarySecurity> self(this);
    auto call = api::changeMasterPassword({.currentPassword = currentPassword, .newPassword = newPassword});
    co_await call;
    if (self)
        self->invalidate();
}

QCoro::Task<void> LibrarySecurity::disableMasterPassword(QString currentPassword)
{
    QPointer<LibrarySecurity> self(this);
    co_await api::disableMasterPassword(currentPassword);
    if (self)
        self->invalidate();
}

QCoro::Task<bool> LibrarySecurity::verifyPassword(QString password)
{
    return api::verifyMasterPassword(std::move(password));
}

void MasterPasswordSession::setState(std::optional<QString> password)
{
    // No password and an empty string are different values here.
    if (password == m_password)
        return;
    m_password = std::move(password);
    emit stateChanged();
}
