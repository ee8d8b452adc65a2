/*
 * Asks for a folder and reduces a picked database file to the folder that holds it.
 */
#include "widgets/library_picker_service.h"

#include "localization/localization.h"
#include "widgets/qml_dialog.h"

#include <QFileInfo>
#include <QQuickItem>

QString QuontaLibraryPickerService::libraryFolderOf(const QString &chosen)
{
    // For example "/data/Photos/quonta_library.db" gives "/data/Photos", while "/data/Photos"
    // comes back as it is.
    if (chosen.endsWith(QLatin1String("quonta_library.db")))
        return QFileInfo(chosen).path();
    return chosen;
}

QCoro::Task<std::optional<QString>> QuontaLibraryPickerService::pickExistingLibraryPath(DialogHost &dialogs, std::optional<QString> dialogTitle)
{
    const QString title = dialogTitle.value_or(Localization::textsFor(dialogs.overlay()).libraryPickExistingTitle());
    const std::optional<QString> chosen = co_await dialogs.pickFolder(title);
    if (!chosen)
        co_return std::nullopt;
    co_return libraryFolderOf(*chosen);
}
