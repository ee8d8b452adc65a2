// Choosing an existing library folder on disk.
#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

class DialogHost;

class QuontaLibraryPickerService {
public:
    // The window's folder chooser (`dialogs`), titled `dialogTitle` (absent: "Open Existing
    // Quonta Library" in the window's language). Picking the database file "quonta_library.db"
    // gives its folder; any other choice comes back as it is, unchecked. Nothing when cancelled.
    static QCoro::Task<std::optional<QString>> pickExistingLibraryPath(DialogHost &dialogs, std::optional<QString> dialogTitle = std::nullopt);

    // The library folder a chosen path stands for.
    static QString libraryFolderOf(const QString &chosen);
};
