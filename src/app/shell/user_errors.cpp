/*
 * Maps a failure to a short key and lets the localized "userError" message choose its sentence by
 * that key. An exception is judged by its failure code first and by its text second, while a raw
 * string has only the text search. Both message functions log the raw text under the caller's
 * context before they return the sentence.
 */
#include "app/shell/user_errors.h"

#include "core/utils/app_exception.h"
#include "localization/localization.h"

#include <QLoggingCategory>
#include <array>
#include <utility>

Q_LOGGING_CATEGORY(lcUserErrors, "quonta.errors")

QString userErrorKey(const QString &raw)
{
    // Order matters, because the first needle found wins: a text holding both "Permission denied"
    // and "Database error" gives "permission", not "damaged". The array size must match the number
    // of rows, since a spare entry would hold null pointers.
    static const std::array<std::pair<const char *, const char *>, 16> table{{
        {"Not implemented in this engine", "notAvailable"},
        {"No such file or directory", "folderMissing"},
        {"already exists", "alreadyExists"},
        {"is not empty", "alreadyExists"},
        {"Permission denied", "permission"},
        {"Read-only file system", "permission"},
        {"No space left", "diskFull"},
        {"LibraryOwnerHandoffFailed", "heldElsewhere"},
        {"owner_handoff_busy", "heldElsewhere"},
        {"library_locked", "heldElsewhere"},
        {"LibraryWindowLaunchFailed", "windowLaunch"},
        {"LibraryWindowReadinessTimeout", "windowTimeout"},
        {"LibraryIdentityNotAvailable", "identity"},
        {"file is not a database", "damaged"},
        {"database disk image is malformed", "damaged"},
        {"Database error", "damaged"},
    }};
    for (const auto &[needle, key] : table)
        if (raw.contains(QLatin1String(needle), Qt::CaseInsensitive))
            return QString::fromLatin1(key);
    return QStringLiteral("other");
}

QString userErrorKey(const std::exception &error)
{
    switch (failureCode(error)) {
    case EngineErrorCode::invalidLibraryName:
        return QStringLiteral("invalidName");
    case EngineErrorCode::knownLibrariesBusy:
        return QStringLiteral("listBusy");
    case EngineErrorCode::libraryNotFound:
        return QStringLiteral("libraryNotFound");
    case EngineErrorCode::notALibrary:
        return QStringLiteral("notALibrary");
    case EngineErrorCode::libraryFolderMissing:
        return QStringLiteral("folderMissing");
    case EngineErrorCode::libraryExists:
        return QStringLiteral("alreadyExists");
    case EngineErrorCode::libraryDamaged:
        return QStringLiteral("damaged");
    default:
        // Codes without a case above, `unspecified` among them, are judged by the error's text,
        // which gives "other" when no needle matches.
        return userErrorKey(errorText(error));
    }
}

QString userErrorMessage(const AppLocalizations &texts, const QString &raw, const char *context)
{
    qCWarning(lcUserErrors).noquote() << context << ':' << raw;
    return texts.select(QStringLiteral("userError"), userErrorKey(raw));
}

QString userErrorMessage(const AppLocalizations &texts, const std::exception &error, const char *context)
{
    qCWarning(lcUserErrors).noquote() << context << ':' << errorText(error);
    return texts.select(QStringLiteral("userError"), userErrorKey(error));
}
