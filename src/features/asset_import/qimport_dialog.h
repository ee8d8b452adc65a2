// The review of a manifest before its import: what it holds (counts, the folder tree), which
// kinds of entries to bring in, linking or copying its files, and the start. The dialog's view
// is QimportDialog.qml; this is its state, made by the flow that shows it and handed to the
// view, so it outlives the view and hands the reviewed import to the flow.
#pragma once

#include "core/library/qimport_review.h"
#include "qimport_folder_tree.h"
#include "qimport_import.h"

#include <QCoroTask>
#include <QObject>
#include <QTemporaryDir>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

class AppLocalizations;

// How the dialog is opened; all optional, the plain dialog sets none.
struct QimportDialogOptions {
    std::optional<QString> manifestPath; // read as soon as the dialog opens
    std::optional<QString> title;
    std::optional<QString> stepLabel;
    std::optional<QString> description;
    std::optional<QString> sourceLabel;
    std::optional<QString> sourcePath; // shown instead of the manifest's own path
    std::optional<QString> destinationLibraryPath; // a library the import will create
    std::optional<QString> startLabel;
    bool allowEditSetup = false; // "Edit" closes with editSetup
    bool dismissible = true;     // a click beside the dialog closes it
    // Awaited after the dialog closed with `started` and before the engine import starts.
    std::function<QCoro::Task<void>()> beforeImport;
    // Runs once the import has ended (or at once when none started).
    std::function<void()> onFinished;

    // The review step of an app import, in the user's language.
    static QimportDialogOptions forReview(QimportReview review, const AppLocalizations &texts);
};

class QimportDialogModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the manifest review")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString stepLabel READ stepLabel CONSTANT)
    Q_PROPERTY(QString description READ description CONSTANT)
    Q_PROPERTY(QString sourceLabel READ sourceLabel CONSTANT)
    Q_PROPERTY(bool hasSourcePath READ hasSourcePath CONSTANT)
    Q_PROPERTY(QString destinationLibraryPath READ destinationLibraryPath CONSTANT)
    Q_PROPERTY(QString startLabel READ startLabel CONSTANT)
    Q_PROPERTY(bool allowEditSetup READ allowEditSetup CONSTANT)
    Q_PROPERTY(bool dismissible READ dismissible CONSTANT)
    Q_PROPERTY(bool hasFile READ hasFile NOTIFY changed)
    Q_PROPERTY(QString shownPath READ shownPath NOTIFY changed)
    Q_PROPERTY(QString problem READ problem NOTIFY changed)
    Q_PROPERTY(bool countsKnown READ countsKnown NOTIFY changed)
    Q_PROPERTY(int folderCount READ folderCount NOTIFY changed)
    Q_PROPERTY(int tagCount READ tagCount NOTIFY changed)
    Q_PROPERTY(int assetCount READ assetCount NOTIFY changed)
    Q_PROPERTY(int smartFolderCount READ smartFolderCount NOTIFY changed)
    Q_PROPERTY(QString importMode READ importMode WRITE setImportMode NOTIFY changed)
    Q_PROPERTY(bool includeFolders READ includeFolders WRITE setIncludeFolders NOTIFY changed)
    Q_PROPERTY(bool includeTags READ includeTags WRITE setIncludeTags NOTIFY changed)
    Q_PROPERTY(bool includeAssets READ includeAssets WRITE setIncludeAssets NOTIFY changed)
    Q_PROPERTY(bool includeSmartFolders READ includeSmartFolders WRITE setIncludeSmartFolders NOTIFY changed)
    Q_PROPERTY(bool isImporting READ isImporting NOTIFY changed)
    Q_PROPERTY(bool canStart READ canStart NOTIFY changed)
    Q_PROPERTY(QimportFolderTreeModel *folderTree READ folderTree CONSTANT)

public:
    struct Dependencies {
        std::function<const AppLocalizations &()> texts;
        // The desktop file dialog for one ".qimport" file.
        std::function<QCoro::Task<std::optional<QString>>()> chooseFile;
        std::function<void(QString message)> toast;
        // Where a narrowed copy is written; empty: the system's temporary folder.
        QString temporaryRoot;
    };

    QimportDialogModel(Dependencies dependencies, QimportDialogOptions options, QObject *parent = nullptr);
    ~QimportDialogModel() override;

    QString title() const;
    QString stepLabel() const { return m_options.stepLabel.value_or(QString()); }
    QString description() const;
    QString sourceLabel() const { return m_options.sourceLabel.value_or(QString()); }
    bool hasSourcePath() const { return m_options.sourcePath.has_value(); }
    QString destinationLibraryPath() const { return m_options.destinationLibraryPath.value_or(QString()); }
    QString startLabel() const;
    bool allowEditSetup() const { return m_options.allowEditSetup; }
    bool dismissible() const { return m_options.dismissible; }
    bool hasFile() const { return m_filePath.has_value(); }
    QString shownPath() const;
    QString problem() const { return m_problem; }
    bool countsKnown() const { return m_loaded.has_value(); }
    int folderCount() const { return m_loaded ? m_loaded->folderCount : 0; }
    int tagCount() const { return m_loaded ? m_loaded->tagCount : 0; }
    int assetCount() const { return m_loaded ? m_loaded->assetCount : 0; }
    int smartFolderCount() const { return m_loaded ? m_loaded->smartFolderCount : 0; }
    QString importMode() const { return m_importMode; }
    void setImportMode(const QString &mode);
    bool includeFolders() const { return m_includeFolders; }
    void setIncludeFolders(bool on) { setFlag(m_includeFolders, on); }
    bool includeTags() const { return m_includeTags; }
    void setIncludeTags(bool on) { setFlag(m_includeTags, on); }
    bool includeAssets() const { return m_includeAssets; }
    void setIncludeAssets(bool on) { setFlag(m_includeAssets, on); }
    bool includeSmartFolders() const { return m_includeSmartFolders; }
    void setIncludeSmartFolders(bool on) { setFlag(m_includeSmartFolders, on); }
    bool isImporting() const { return m_isImporting; }
    bool canStart() const;
    QimportFolderTreeModel *folderTree() const { return m_tree; }

    // Reads the manifest at `path`; an unusable one is shown with its reason and cannot start.
    Q_INVOKABLE void load(const QString &path);
    Q_INVOKABLE void pickFile();
    Q_INVOKABLE void clearFile();
    // Settles what is imported (a narrowed copy in a private folder when only some folders
    // or no smart folders are wanted). False, with a toast, when that copy cannot be made.
    Q_INVOKABLE bool start();

    // After a successful start: the import to run and the private folder of its copy (none
    // when the chosen file itself is imported), which the run removes when it ends.
    const QimportImport::Request &request() const { return m_request; }
    std::unique_ptr<QTemporaryDir> takeTemporaryFolder() { return std::move(m_temporary); }
    const QimportDialogOptions &options() const { return m_options; }

signals:
    void changed();

private:
    void setFlag(bool &flag, bool on);
    const AppLocalizations &texts() const;

    Dependencies m_deps;
    QimportDialogOptions m_options;
    std::optional<QString> m_filePath;
    std::optional<QimportImport::Loaded> m_loaded; // set when the file was usable
    QString m_problem;
    QString m_importMode = QStringLiteral("referenced");
    bool m_includeFolders = true, m_includeTags = true, m_includeAssets = true, m_includeSmartFolders = true;
    bool m_isImporting = false;
    QimportFolderTreeModel *m_tree;
    QimportImport::Request m_request;
    std::unique_ptr<QTemporaryDir> m_temporary;
};
