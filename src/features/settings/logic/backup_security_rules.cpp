/*
 * Pure helpers behind the backup and security pages: they map a stored interval to its place in
 * the choices, match and format recovery points, and check typed passwords. The two check
 * functions return the first problem found, which passwordProblemKey turns into a message key.
 * Nothing is kept between calls except the constant option list.
 */
#include "backup_security_rules.h"

#include "features/asset_details/logic/date_format.h"

const QStringList &backupIntervalOptions()
{
    static const QStringList options{QStringLiteral("off"), QStringLiteral("hourly"), QStringLiteral("daily"),
                                     QStringLiteral("on_close")};
    return options;
}

int backupIntervalIndex(const QString &interval)
{
    // The match is exact and case-sensitive: "off" gives 0, "on_close" gives 3, and "Daily" gives
    // -1.
    return int(backupIntervalOptions().indexOf(interval));
}

bool recoveryPointMatches(const QString &query, const QString &label, const std::optional<QString> &description)
{
    if (query.isEmpty())
        return true;
    // Only the stored texts are lowered here, so the caller must pass a lower-case query; one
    // holding a capital letter finds nothing.
    return label.toLower().contains(query) || (description && description->toLower().contains(query));
}

QString recoveryPointSize(qint64 bytes, const QString &unit)
{
    // The division is done in double to keep the fraction: 1572864 bytes with " MB" gives "1.50
    // MB". QString::number writes a decimal point whatever the locale.
    return QString::number(double(bytes) / 1024.0 / 1024.0, 'f', 2) + unit;
}

QString recoveryPointSubtitle(const QString &createdAt, qint64 bytes, const QString &locale, const QString &unit,
                              const QString &timeZone)
{
    // An empty stored time shows empty, not the details panel's "-".
    const QString date = createdAt.trimmed().isEmpty() ? createdAt
                                                       : asset_details::formatDate(createdAt, locale, timeZone, "Hms");
    return date + QStringLiteral(" • ") + recoveryPointSize(bytes, unit);
}

std::optional<PasswordFormProblem> checkSetPassword(const QString &password, const QString &confirmation)
{
    // Length comes before equality, so a short password with a different confirmation reports
    // tooShort, not mismatch.
    if (password.size() < kMinimumMasterPasswordLength)
        return PasswordFormProblem::tooShort;
    if (password != confirmation)
        return PasswordFormProblem::mismatch;
    return std::nullopt;
}

std::optional<PasswordFormProblem> checkChangePassword(const QString &current, const QString &password,
                                                       const QString &confirmation)
{
    if (current.isEmpty())
        return PasswordFormProblem::needCurrent;
    // The length rule applies to the new password alone; the current one just has to be non-empty,
    // so an older, shorter one can still be entered.
    if (password.size() < kMinimumMasterPasswordLength)
        return PasswordFormProblem::newTooShort;
    if (password != confirmation)
        return PasswordFormProblem::mismatch;
    return std::nullopt;
}

QString passwordProblemKey(PasswordFormProblem problem)
{
    switch (problem) {
    case PasswordFormProblem::needCurrent:
        return QStringLiteral("securityNeedCurrent");
    case PasswordFormProblem::tooShort:
        return QStringLiteral("securityTooShort");
    case PasswordFormProblem::newTooShort:
        return QStringLiteral("securityNewTooShort");
    case PasswordFormProblem::mismatch:
        return QStringLiteral("securityMismatch");
    }
    // Reached only by a value outside the enum. The switch has no default, so the compiler can
    // warn when a new problem lacks a key.
    return {};
}
