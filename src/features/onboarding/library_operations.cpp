/*
 * Runs the creating and opening of a library as coroutines that complete once their steps have
 * succeeded. A std::exception on the way is rethrown as an AppException that names the failed
 * operation and keeps the failure code taken from the original.
 */
#include "library_operations.h"

#include "core/library/library_utils.h"
#include "core/library/library_controller.h"
#include "core/app_settings/settings_repository.h"
#include "core/services/security_scoped_access.h"
#include "core/utils/app_exception.h"
#include "theme/theme_notifier.h"

QString onboardingErrorText(const std::exception &error)
{
    if (auto *app = dynamic_cast<const AppException *>(&error))
        return QStringLiteral("Exception: ") + app->message();
    return errorTextForm(error);
}

QString LibraryOperations::libraryFolderName(const QString &name)
{
    return LibraryUtils::withLibraryExtension(name);
}

// The arguments are taken by value so that they live in the coroutine's frame across its
// suspensions.
QCoro::Task<QString> LibraryOperations::createNewLibrary(QString themeId, QString name, QString parentDir)
{
    const QString folderName = libraryFolderName(name);
    try {
        const QString path = co_await GlobalSettingsRepository::createLibrary(parentDir, folderName);
        co_await SecurityScopedAccessService::ensureAccess(path);
        // The engine now has the new library open; the theme is read from it when it opens.
        co_await SettingsRepository().setSetting(QString::fromLatin1(ThemeSettingKeys::currentThemeId), themeId);
        co_return path;
    } catch (const std::exception &e) {
        throw AppException(QStringLiteral("Failed to create library: ") + onboardingErrorText(e), failureCode(e));
    }
}

QCoro::Task<void> LibraryOperations::loadExistingLibrary(QPointer<LibraryController> libraries, QString path)
{
    try {
        co_await SecurityScopedAccessService::ensureAccess(path);
        // Checked after the wait, since the controller may be destroyed while this is suspended.
        // The throw lands in the catch below and gets its prefix too.
        if (!libraries)
            throw AppException(QStringLiteral("No library controller"));
        co_await libraries->switchLibrary(path);
    } catch (const std::exception &e) {
        throw AppException(QStringLiteral("Failed to load library: ") + onboardingErrorText(e), failureCode(e));
    }
}
