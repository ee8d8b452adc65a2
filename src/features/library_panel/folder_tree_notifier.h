// The folder tree's state for the window (expansion, rename field, order, search, lifecycle
// filter, busy flag, last error) and the one path through which the sidebar and its neighbours
// create, rename, restyle and move folders. Each edit goes to the engine, then the folder lists
// are read again. A library switch starts it afresh for the new library.
#pragma once

#include "logic/folder_tree_logic.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class AppLocalizations;
class AppScope;
class SettingsStore;

inline const QString kFolderLifecycleSettingKey = QStringLiteral("library.folder_lifecycle_filter");

class FolderTreeNotifier : public QObject {
    Q_OBJECT

public:
    using Texts = std::function<const AppLocalizations &()>;
    FolderTreeNotifier(AppScope &scope, std::shared_ptr<SettingsStore> store, QObject *parent = nullptr);

    const FolderTree::State &state() const { return m_state; }
    // The language of the error texts (English until a view hands its own).
    void setTexts(Texts texts) { m_texts = std::move(texts); }

    void toggleExpansion(const QString &folderId);
    // Once per library: opens the first `maxDepth` levels of `roots`.
    void applyInitialExpansion(const QList<FolderWithCount> &roots, int maxDepth);
    // Opens every ancestor of `folderId` in the loaded tree, so its row is in view.
    void revealFolder(const QString &folderId);
    void startEditing(const QString &folderId);
    void cancelEditing();
    void setSortOrder(const QString &sortKey);
    // Opens (or closes) the folder and every folder below it that has children.
    void setSubtreeExpansion(const QString &folderId, bool expanded);
    void setSearchQuery(const QString &query);
    void setLifecycleFilter(const QString &key);
    void clearError();

    // Each answers whether the engine took the edit; a failure is the state's error.
    QCoro::Task<bool> updateFolder(QString folderId, QString newName);
    QCoro::Task<bool> setFolderStyle(QString folderId, std::optional<QString> icon, std::optional<qint64> color);
    // The new folder's id; it opens for renaming 50 ms after the engine answered.
    QCoro::Task<std::optional<QString>> createRootFolder();
    QCoro::Task<std::optional<QString>> createSubfolder(QString parentId);
    // `newParentId` absent: the top level. A folder missing from the loaded tree, or a parent
    // that is the folder itself or below it, is refused before any engine call.
    QCoro::Task<bool> moveFolder(QString folderId, std::optional<QString> newParentId);

    // The initial state, then the stored lifecycle filter of the library now open.
    void restart();

signals:
    void stateChanged();

private:
    using Message = QString (AppLocalizations::*)() const;
    // Busy while `call` runs; its failure is the state's error under `failed`.
    QCoro::Task<bool> runEdit(std::function<QCoro::Task<void>()> call, Message failed);
    void publish(const FolderTree::State::Change &change);
    void publishState(FolderTree::State state);
    QCoro::Task<void> loadLifecycle(quint64 generation);
    QCoro::Task<std::optional<QString>> create(std::optional<QString> parentId);
    void fail(const QString &message);
    void refreshFolderLists();
    const AppLocalizations &texts() const;

    AppScope &m_scope;
    std::shared_ptr<SettingsStore> m_store;
    FolderTree::State m_state;
    Texts m_texts;
    quint64 m_generation = 0;
};

// The window's folder tree state, made on first use.
class FolderTreeScope : public QObject {
    Q_OBJECT

public:
    static FolderTreeScope &of(AppScope &scope);
    explicit FolderTreeScope(AppScope &scope);

    FolderTreeNotifier *folderTreeProvider() const { return m_tree; }

private:
    FolderTreeNotifier *m_tree = nullptr;
};
