#include "core/utils/user_errors.h"

#include "core/utils/app_exception.h"
#include "localization/localization.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcUserErrors, "quonta.errors")

QString userErrorKey(const std::exception &error)
{
    // The kind of failure decides; its words (paths, English engine texts) only go to the log.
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
    case EngineErrorCode::pathNotFound:
        return QStringLiteral("folderMissing");
    case EngineErrorCode::libraryExists:
        return QStringLiteral("alreadyExists");
    case EngineErrorCode::libraryDamaged:
        return QStringLiteral("damaged");
    case EngineErrorCode::handoffBusy:
        return QStringLiteral("heldElsewhere");
    case EngineErrorCode::notImplemented:
        return QStringLiteral("notAvailable");
    case EngineErrorCode::permissionDenied:
        return QStringLiteral("permission");
    case EngineErrorCode::diskFull:
        return QStringLiteral("diskFull");
    case EngineErrorCode::unspecified:
    case EngineErrorCode::noLibraryConfigured:
    case EngineErrorCode::libraryNotReady:
        break;
    }
    switch (flowFailure(error)) {
    case FlowFailure::identityUnavailable:
        return QStringLiteral("identity");
    case FlowFailure::windowLaunchFailed:
        return QStringLiteral("windowLaunch");
    case FlowFailure::windowNotReady:
        return QStringLiteral("windowTimeout");
    case FlowFailure::none:
        break;
    }
    return QStringLiteral("other");
}

QString userErrorMessage(const AppLocalizations &texts, const std::exception &error, const char *context)
{
    qCWarning(lcUserErrors).noquote() << context << ':' << errorText(error);
    return texts.select(QStringLiteral("userError"), userErrorKey(error));
}
