/*
 * Turns a failure into a translated message for the user and leaves the technical detail to the
 * log. userErrorKeyOf() maps an engine code to a text key; userErrorKey() tries that first, then
 * the flow failure, then "other". userErrorMessage() logs the exception and looks up the text for
 * its key, while userErrorReason() does the lookup for a bare code and logs nothing.
 */
#include "core/utils/user_errors.h"

#include "core/utils/app_exception.h"
#include "localization/localization.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcUserErrors, "quonta.errors")

QString userErrorKeyOf(EngineErrorCode code)
{
    // There is no default case, so a compiler that checks enum switches can point out a new code
    // that has no key. The keys are what the text lookup receives and often differ from the
    // enumerator, as with handoffBusy and "heldElsewhere", so renaming one here also concerns the
    // texts.
    switch (code) {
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
    case EngineErrorCode::pathNotFound:
        return QStringLiteral("pathMissing");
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
    case EngineErrorCode::folderLocked:
        return QStringLiteral("folderLocked");
    case EngineErrorCode::wrongPassword:
        return QStringLiteral("wrongPassword");
    case EngineErrorCode::tooManyAttempts:
        return QStringLiteral("tooManyAttempts");
    case EngineErrorCode::unreadableFile:
        return QStringLiteral("unreadableFile");
    case EngineErrorCode::unsupportedFileType:
        return QStringLiteral("unsupportedFileType");
    case EngineErrorCode::invalidEntry:
        return QStringLiteral("invalidEntry");
    case EngineErrorCode::encryptedFileEnding:
        return QStringLiteral("encryptedFileEnding");
    case EngineErrorCode::fileNameTaken:
        return QStringLiteral("fileNameTaken");
    case EngineErrorCode::folderTooDeep:
        return QStringLiteral("folderTooDeep");
    case EngineErrorCode::masterPasswordBusy:
        return QStringLiteral("masterPasswordBusy");
    // These codes have no text of their own. The empty result tells callers to look further or use
    // "other".
    case EngineErrorCode::unspecified:
    case EngineErrorCode::noLibraryConfigured:
    case EngineErrorCode::libraryNotReady:
        break;
    }
    return QString();
}

QString userErrorKey(const std::exception &error)
{
    // The kind of failure decides; its words (paths, English engine texts) only go to the log.
    if (const QString key = userErrorKeyOf(failureCode(error)); !key.isEmpty())
        return key;
    // Reached only when the engine code gave no key. A full disk thus returns "diskFull" above
    // without the flow being asked, while a window that was not ready in time arrives here and
    // gives "windowTimeout".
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

// With only a code at hand there is no flow failure to consult, so a code without a key goes
// straight to "other".
QString userErrorReason(const AppLocalizations &texts, EngineErrorCode code)
{
    const QString key = userErrorKeyOf(code);
    return texts.select(QStringLiteral("userError"), key.isEmpty() ? QStringLiteral("other") : key);
}

QString userErrorMessage(const AppLocalizations &texts, const std::exception &error, const char *context)
{
    // The original error text is recorded here because the returned message is chosen by key alone
    // and does not contain it.
    qCWarning(lcUserErrors).noquote() << context << ':' << errorText(error);
    return texts.select(QStringLiteral("userError"), userErrorKey(error));
}
