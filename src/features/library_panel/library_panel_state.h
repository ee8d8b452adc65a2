// The library sidebar as one list: the main filters, the folders header, the folder search and
// lifecycle chips, and the visible folder rows, each a row of one model so that a ListView
// makes delegates only for the rows in view. The state keeps the sections' open flags, follows
// what the rows show and rebuilds them in place (same keys, same delegates) when it changes, and
// carries out the rows' actions; the rows themselves are library_panel_rows.h, the folders
// section's rows FolderSectionRows.
#pragma once

#include "folder_section_rows.h"
#include "library_panel_rows.h"
#include "core/models/list_model.h"
#include "engine_types_smart_folders.h"
#include "engine_types_tags.h"
#include "localization/app_localizations.h"
#include "logic/folder_tree_logic.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include "widgets/qml_dialog.h"
#include "widgets/quonta_snack_bar.h"

class AppScope;
Q_MOC_INCLUDE("core/providers/app_scope.h")

class FolderTreeNotifier;

class LibraryPanelState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(DialogHost *dialogs READ dialogs WRITE setDialogs NOTIFY dialogsChanged)
    Q_PROPERTY(QuontaSnackBar *toasts READ toasts WRITE setToasts NOTIFY toastsChanged)
    Q_PROPERTY(LibraryPanelRows *rows READ rows CONSTANT)
    // "loading", "error" or "data": the panel settings.
    // Each told only when it changed: every row's delegate reads the icon size, and a search
    // keystroke rebuilds the rows with none of these but the query different.
    Q_PROPERTY(QString settingsStatus READ settingsStatus NOTIFY settingsStatusChanged)
    Q_PROPERTY(QString settingsError READ settingsError NOTIFY settingsErrorChanged)
    Q_PROPERTY(double iconSize READ iconSize NOTIFY iconSizeChanged)
    Q_PROPERTY(bool showFolderCounts READ showFolderCounts NOTIFY showFolderCountsChanged)
    Q_PROPERTY(QString searchQuery READ searchQuery NOTIFY searchQueryChanged)
    Q_PROPERTY(QString lifecycleFilter READ lifecycleFilter NOTIFY lifecycleFilterChanged)
    Q_PROPERTY(bool foldersExpanded READ foldersExpanded NOTIFY foldersExpandedChanged)

public:
    explicit LibraryPanelState(QObject *parent = nullptr);
    ~LibraryPanelState() override;

    AppScope *scope() const;
    void setScope(AppScope *scope);
    DialogHost *dialogs() const { return m_dialogs; }
    void setDialogs(DialogHost *dialogs);
    QuontaSnackBar *toasts() const { return m_toasts; }
    void setToasts(QuontaSnackBar *toasts);
    LibraryPanelRows *rows() const { return m_rows; }
    QString settingsStatus() const { return m_settingsStatus; }
    QString settingsError() const { return m_settingsError; }
    double iconSize() const { return m_settings.libraryIconSize; }
    bool showFolderCounts() const { return m_settings.showAssetCountOnFolders; }
    QString searchQuery() const;
    QString lifecycleFilter() const;
    bool foldersExpanded() const { return m_foldersExpanded; }

    // Builds the rows again (the language changed).
    Q_INVOKABLE void refresh() { rebuild(); }
    // A main filter row's click.
    Q_INVOKABLE void activateFilter(int filterIndex);
    // The menu a main filter row offers on a secondary click: "trash", "recent" (recently
    // viewed), or "" for none.
    Q_INVOKABLE QString filterMenuEntry(int filterIndex) const;
    Q_INVOKABLE void toggleFoldersSection();
    // A section header's tap and add button ("pinned", "superTags", "smart" or "folders"); the
    // super tags' add is the view's (`createTagGroupRequested`).
    Q_INVOKABLE void toggleSection(const QString &section);
    Q_INVOKABLE void addInSection(const QString &section);
    // A super tag row's click: the grid shows that tag group's view.
    Q_INVOKABLE void openTagGroup(const QString &groupId);
    // A smart folder row's click: the grid shows its results; the filter and history stay.
    Q_INVOKABLE void openSmartFolder(const QString &smartFolderId);
    Q_INVOKABLE void openFolder(const QString &folderId);
    Q_INVOKABLE void toggleFolder(const QString &folderId);
    Q_INVOKABLE void startRename(const QString &folderId);
    // The rename field's text: trimmed; empty or unchanged closes the field without a call.
    Q_INVOKABLE void submitRename(const QString &folderId, const QString &text);
    Q_INVOKABLE void cancelRename();
    Q_INVOKABLE void createRootFolder();
    Q_INVOKABLE void createSubfolder(const QString &folderId);
    Q_INVOKABLE void moveFolder(const QString &folderId);
    Q_INVOKABLE void deleteFolder(const QString &folderId);
    // The folder menu's rows the tree carries out itself: "new_folder", "new_subfolder",
    // "rename", "move_folder", "expand_collapse" and the "sort_" orders.
    Q_INVOKABLE void folderMenuAction(const QString &id, const QString &folderId);
    Q_INVOKABLE void setSearchQuery(const QString &query);
    Q_INVOKABLE void setLifecycleFilter(const QString &key);
    Q_INVOKABLE void retryFolders();
    // The app's own asset drag dropped on Trash (its text: "asset_ids:" and the ids).
    Q_INVOKABLE void dropOnTrash(const QString &text);
    // A folder made elsewhere (Ctrl+N): its ancestors open and it is shown in the grid.
    Q_INVOKABLE void revealFolder(const QString &folderId);
    // The row index of a folder, -1 when it is not visible (for scrolling to it).
    Q_INVOKABLE int rowOfFolder(const QString &folderId) const;

    void classBegin() override {}
    void componentComplete() override;

    // The rows as they would be built now (tests).
    QList<LibraryPanelRow> buildRows();

signals:
    void scopeChanged();
    void dialogsChanged();
    void toastsChanged();
    // The rows were built again.
    void changed();
    void settingsStatusChanged();
    void settingsErrorChanged();
    void iconSizeChanged();
    void showFolderCountsChanged();
    void searchQueryChanged();
    void lifecycleFilterChanged();
    void foldersExpandedChanged();
    // The Super Tags header's add button: the view opens the tag group editor.
    void createTagGroupRequested();
    // A row to bring into view (a new or revealed folder).
    void folderRevealRequested(const QString &folderId);
    // A lock or unlock is about to drop the folder rows (the view keeps its scroll position),
    // and the tree is shown again after it (the view goes back there, within the new content).
    void folderRowsDropping();
    void folderRowsRestored();

private:
    void connectScope();
    void scheduleRebuild();
    void rebuild();
    void showToast(const QString &message);
    QCoro::Task<void> runMove(QString folderId, QString folderName);
    QCoro::Task<void> runDelete(QString folderId);
    QCoro::Task<void> runTrashDrop(QStringList ids);
    FolderTreeNotifier *tree() const;
    void appendSmartSections(QList<LibraryPanelRow> &rows, const AppLocalizations &texts);
    // The Super Tags section (super_tags_section.cpp): its header and one row per tag group.
    void appendSuperTagsSection(QList<LibraryPanelRow> &rows, const AppLocalizations &texts);
    void followSuperTags();
    bool m_superTagsExpanded = true;
    // The tag lists of the groups shown, for their counts.
    QHash<QString, std::shared_ptr<AsyncProvider<QList<Tag>>>> m_superTagLists;
    QList<SmartFolder> m_smartFolders;
    bool m_pinnedExpanded = true;
    bool m_smartExpanded = true;
    // The counts of the smart folder rows shown, kept while they are shown.
    QHash<QString, std::shared_ptr<AsyncProvider<qint64>>> m_smartCounts;

    QPointer<AppScope> m_scope;
    QPointer<DialogHost> m_dialogs;
    QPointer<QuontaSnackBar> m_toasts;
    LibraryPanelRows *m_rows;
    QList<FilterWithCount> m_filters; // as listed, index = filterIndex
    // The folders section; a switch, a failure and any lock or unlock drop its folders, so no
    // folder of a locked one is shown from before the lock.
    FolderSectionRows m_folderSection;
    // The values of the properties as last told to the view; nothing before the first rebuild.
    struct Shown {
        std::optional<QString> settingsStatus, settingsError, searchQuery, lifecycleFilter;
        std::optional<double> iconSize;
        std::optional<bool> showFolderCounts, foldersExpanded;
    } m_shown;
    PerForest<QList<FolderWithCount>> m_pinnedFolders;
    LibraryPanelSettingsState m_settings;
    QString m_settingsStatus = QStringLiteral("loading");
    QString m_settingsError;
    bool m_foldersExpanded = true;
    bool m_rebuildPending = false;
    // Between a lock's drop of the folder rows and their return.
    bool m_scrollHeld = false;
    bool m_completed = false;
    std::optional<QString> m_lastError;
    QList<QMetaObject::Connection> m_connections;
    QList<QMetaObject::Connection> m_libraryConnections;
};
