// The rules of the Backup and Security pages, kept pure so they can be checked without a window:
// what their search shows, the interval choices, a recovery point's second line and the order
// in which the password forms check what was typed.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The four automatic intervals in the drop-down's order.
const QStringList &backupIntervalOptions();
// The drop-down's entry for a stored interval; -1 for one outside the four (no entry chosen).
int backupIntervalIndex(const QString &interval);

// The schedule card's fixed search words (its title and description are matched too).
inline constexpr auto kBackupScheduleKeywords = "automatic backup schedule schedule backups snapshtos snapshot";
inline constexpr auto kBackupAutomaticKeywords = "automatic backup";
inline constexpr auto kBackupRecoveryKeywords = "recovery points";
inline constexpr auto kSecurityHeaderKeywords = "library security password protection master key";
inline constexpr auto kSecuritySetupKeywords = "setup master password unified library password protection";
inline constexpr auto kSecurityStatusKeywords = "master protection active security password change disable";

// A point shown by a search: an empty query keeps all, otherwise its label or its description
// (when present), lower-cased, holds the query.
bool recoveryPointMatches(const QString &query, const QString &label, const std::optional<QString> &description);
// bytes / 1024 / 1024 with two decimals, then `unit` (" MB", " Mo").
QString recoveryPointSize(qint64 bytes, const QString &unit);
// The tile's line: the creation time in the locale's medium date and "Hms" time, in local time
// (`timeZone`: an IANA name, empty for the system's), " • ", the size. A creation time that is
// not ISO 8601 shows as it is stored.
QString recoveryPointSubtitle(const QString &createdAt, qint64 bytes, const QString &locale, const QString &unit,
                              const QString &timeZone = {});

// What a password form refuses, in the order the form checks; nothing when it may be sent.
// Lengths are UTF-16 code units and nothing is trimmed.
enum class PasswordFormProblem { needCurrent, tooShort, newTooShort, mismatch };
inline constexpr int kMinimumMasterPasswordLength = 8;
std::optional<PasswordFormProblem> checkSetPassword(const QString &password, const QString &confirmation);
std::optional<PasswordFormProblem> checkChangePassword(const QString &current, const QString &password,
                                                       const QString &confirmation);
// The message key of a problem ("securityTooShort", ...).
QString passwordProblemKey(PasswordFormProblem problem);
