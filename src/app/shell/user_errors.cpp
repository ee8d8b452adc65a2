#include "app/shell/user_errors.h"

#include "core/utils/app_exception.h"
#include "localization/localization.h"

#include <QLoggingCategory>
#include <array>
#include <utility>

Q_LOGGING_CATEGORY(lcUserErrors, "quonta.errors")

QString userErrorKey(const QString &raw)
{
    // Most specific first: "Library path does not exist" also holds "not exist".
    static const std::array<std::pair<const char *, const char *>, 22> table{{
        {"Invalid library name", "invalidName"},
        {"KnownLibrariesBusy", "listBusy"},
        {"Not implemented in this engine", "notAvailable"},
        {"LibraryNotFound", "libraryNotFound"},
        {"Not a Quonta library", "notALibrary"},
        {"Library path does not exist", "folderMissing"},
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
        {"Cannot open library database", "damaged"},
        {"file is not a database", "damaged"},
        {"database disk image is malformed", "damaged"},
        {"Database error", "damaged"},
    }};
    for (const auto &[needle, key] : table)
        if (raw.contains(QLatin1String(needle), Qt::CaseInsensitive))
            return QString::fromLatin1(key);
    return QStringLiteral("other");
}

QString userErrorMessage(const QString &raw, const char *context)
{
    qCWarning(lcUserErrors).noquote() << context << ':' << raw;
    return Localization::instance()->current().select(QStringLiteral("userError"), userErrorKey(raw));
}

QString userErrorMessage(const std::exception &error, const char *context)
{
    return userErrorMessage(errorText(error), context);
}
