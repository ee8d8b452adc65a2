// Imports as the window's views start them: files and folders dropped from outside, the empty
// grid's import buttons, and the progress strip that shows the runs. One per window frame.
#pragma once

#include "browser_import.h"
#include "import_button_actions.h"
#include "import_mode.h"
#include "import_pack_service.h"
#include "qimport_dialog.h"
#include "qimport_import.h"
#include "widgets/qml_dialog.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class AppScope;
Q_MOC_INCLUDE("core/providers/app_scope.h")
class ImportProgressStrip;
class ImportQueueNotifier;
class ImportQueueStripSource;

// What is dropped from outside: web items go to the browser import, files and folders to the
// import queue, in the folder the drop aims at.
class AppDropHandler {
public:
    struct Dependencies {
        ImportQueueNotifier *queue = nullptr;
        std::function<QCoro::Task<std::optional<ImportModeDialogResult>>(std::optional<QString> destination, bool isFolderImport)>
            resolveImportMode;
        std::function<QCoro::Task<void>(bool createFolder, QString folderPath, ImportMode mode, std::optional<QString> destination)>
            queueFolderImport;
        // The engine's open library, read at the drop and before each step.
        std::function<QString()> currentLibraryId;
        // Whether the view that took the drop still exists; always when unset.
        std::function<bool()> mounted;
        // The web items of the drop, into the target folder (unnormalised).
        std::function<QCoro::Task<void>(QList<BrowserImportItem> items, QString libraryId, std::optional<QString> folder)> saveWebItems;
        // A `browserImportLabel` message by key.
        std::function<void(const QString &key)> message;
        // A dropped pack: its own import (confirmation, progress, duplicates).
        std::function<QCoro::Task<void>(QString path)> importPack;
    };

    // `drop`: { urls, text, html, webItem }. Packs have an import of their own.
    static QCoro::Task<void> handleExternalDrop(Dependencies deps, QVariantMap drop, std::optional<QString> targetFolder);
};

class WindowImports : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(DialogHost *dialogs READ dialogs WRITE setDialogs NOTIFY dialogsChanged)
    Q_PROPERTY(ImportProgressStrip *strip READ strip NOTIFY stripChanged)

public:
    explicit WindowImports(QObject *parent = nullptr);
    ~WindowImports() override;

    AppScope *scope() const;
    void setScope(AppScope *scope);
    DialogHost *dialogs() const { return m_dialogs; }
    void setDialogs(DialogHost *dialogs);
    ImportProgressStrip *strip() const { return m_strip; }

    // A drop on the center panel: { urls, text, html, formats }; the main filter's folder is
    // the destination.
    Q_INVOKABLE void handleDrop(const QVariantMap &drop);
    // The same on a folder row: into `folderId` whatever the view shows.
    Q_INVOKABLE void handleDropInto(const QVariantMap &drop, const QString &folderId);
    // "files" or "folder", into `folderId` (empty: none).
    Q_INVOKABLE void importFrom(const QString &kind, const QString &folderId);
    // The import menu at `windowPosition`; its pick imports into `folderId` (empty: none).
    Q_INVOKABLE void openImportMenu(QPointF windowPosition, const QString &folderId);
    // A pack at `path`: asked, then imported with its progress on the strip.
    Q_INVOKABLE void importPack(const QString &path);
    // What the pack import is handed; tests replace the engine's calls.
    ImportPackService::Dependencies packDependencies();
    QimportImport::Dependencies qimportDependencies();
    // The manifest review dialog, then the import it settled on the strip; its private copy
    // is removed and `onFinished` run once that import has ended.
    QCoro::Task<std::optional<QimportDialogResult>> reviewManifest(QimportDialogOptions options);
    QimportDialogModel::Dependencies qimportDialogDependencies();
    // The window's language changed.
    Q_INVOKABLE void refreshTexts();
    // The library's paste: files of the clipboard to the import queue, web items to the library.
    Q_INVOKABLE void paste();
    QCoro::Task<void> pasteNow();
    // What the browser import is handed; tests replace the clipboard.
    BrowserImportFlow::Dependencies browserDependencies();
    void setClipboard(std::function<const QMimeData *()> clipboard) { m_clipboard = std::move(clipboard); }

signals:
    // A new scope makes a new strip.
    void stripChanged();
    void scopeChanged();
    void dialogsChanged();
    // The import menu's conversion of another application's library (`appId`, e.g. "eagle"):
    // the window's library flows carry it out.
    void importFromAppRequested(const QString &appId);

private:
    static QCoro::Task<std::optional<QimportDialogResult>> reviewManifestOf(QPointer<WindowImports> self, QimportDialogOptions options);
    void runDrop(const QVariantMap &drop, std::optional<QString> target);
    ImportButtonActions::Dependencies buttonDependencies();
    QCoro::Task<std::optional<ImportModeDialogResult>> resolveMode(std::optional<QString> destination, bool isFolderImport);
    QCoro::Task<void> queueFolderImport(bool createFolder, QString folderPath, ImportMode mode, std::optional<QString> destination);

    QPointer<AppScope> m_scope;
    QPointer<DialogHost> m_dialogs;
    ImportProgressStrip *m_strip = nullptr;
    ImportQueueStripSource *m_queueSource = nullptr;
    PackImportStripSource *m_packSource = nullptr;
    // Manifest imports: their own progress, shown in the strip's manifest slot.
    PackImportProgressNotifier *m_qimportProgress = nullptr;
    PackImportStripSource *m_qimportSource = nullptr;
    std::function<const QMimeData *()> m_clipboard;
};
