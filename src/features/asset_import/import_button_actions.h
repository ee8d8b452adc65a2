// What the import button and the import menu's entries start: another application's library,
// a pack, a manifest, chosen files or a chosen folder. Each way in is a dependency, so an import
// whose feature is not built yet is simply absent.
#pragma once

#include "import_mode.h"

#include <QCoroTask>
#include <QStringList>
#include <functional>
#include <optional>

class ImportQueueNotifier;

class ImportButtonActions {
public:
    struct Dependencies {
        ImportQueueNotifier *queue = nullptr;
        // Another application's library ("eagle"): its set-up flow.
        std::function<QCoro::Task<void>(QString appId)> importFromApp;
        std::function<QCoro::Task<void>()> importQuontaPack;
        // Opens the manifest dialog; not awaited.
        std::function<void()> openQimportDialog;
        // The desktop file dialog for several files of kFileExtensions; empty when cancelled.
        std::function<QCoro::Task<QStringList>()> pickFiles;
        std::function<QCoro::Task<std::optional<QString>>()> pickFolder;
        std::function<QCoro::Task<std::optional<ImportModeDialogResult>>(std::optional<QString> destination, bool isFolderImport)>
            resolveImportMode;
        std::function<QCoro::Task<void>(bool createFolder, QString folderPath, ImportMode mode, std::optional<QString> destination)>
            queueFolderImport;
        // Whether the view that asked still exists; always when unset.
        std::function<bool()> mounted;
    };

    // The file picker's types, in the order it lists them.
    static const QStringList kFileExtensions;
    // What the picker offers: those, then every other kind the engine imports (vector
    // pictures, newer picture formats, Ogg and AIFF sounds, fonts, models, notes).
    static QStringList pickerExtensions();

    // A pick of the import menu: "import_" and an application id imports from that
    // application, anything else goes to handleMenuSelection.
    static QCoro::Task<void> handleMenuPick(Dependencies deps, QString id, std::optional<QString> destination);
    static QCoro::Task<void> handleMenuSelection(Dependencies deps, QString id, std::optional<QString> destination);
    // All the files as one job, once the import mode is settled.
    static QCoro::Task<void> _queueImport(Dependencies deps, QStringList files, std::optional<QString> destination);
};
