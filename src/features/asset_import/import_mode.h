// Settling how files are imported: managed (copied into the library) or referenced (linked
// where they are), and whether a folder import makes a library folder. The library's stored
// defaults answer without asking; an encrypted destination always imports managed.
#pragma once

#include "engine_types_folders.h"

#include <QCoroTask>
#include <QList>
#include <functional>
#include <optional>

class DialogHost;
class QVariant;
class Settings;

struct ImportModeDialogResult {
    ImportMode mode = ImportMode::managed;
    bool rememberChoice = false;
    bool createFolder = true;
    bool operator==(const ImportModeDialogResult &) const = default;
};

class ImportModeHelper {
public:
    struct Dependencies {
        // The library's cached settings (defaults read and stored through it).
        Settings *settings = nullptr;
        // The whole folder tree; the engine's when unset.
        std::function<QCoro::Task<QList<Folder>>()> folderTree;
        // The import mode dialog: nothing when cancelled.
        std::function<QCoro::Task<std::optional<ImportModeDialogResult>>(bool initialCreateFolder, bool isFolderImport)> showDialog;
        // Whether the view that asked still exists; always when unset.
        std::function<bool()> mounted;
    };

    // Nothing when the user cancelled or the asking view is gone. Throws when the folder tree
    // cannot be read or a default cannot be stored.
    static QCoro::Task<std::optional<ImportModeDialogResult>> resolveImportMode(Dependencies deps,
                                                                               std::optional<QString> destinationFolderId,
                                                                               bool isFolderImport = false);
    // Whether the folder with `folderId` stores its files encrypted ("fast_header",
    // "full_encryption"); "ui_only", "none", no level and an unknown id are not.
    static bool _isEncryptedDestination(const QList<Folder> &folders, const QString &folderId);
};

// The import mode dialog in the window of `dialogs`; nothing on Cancel.
QCoro::Task<std::optional<ImportModeDialogResult>> showImportModeDialog(DialogHost &dialogs, bool initialCreateFolder,
                                                                        bool isFolderImport);
// The dialog's answer: a map with "mode" ("managed" or "referenced"), "rememberChoice" and
// "createFolder"; anything else is a cancel.
std::optional<ImportModeDialogResult> importModeFromAnswer(const QVariant &answer);
