// The folders chosen last in the folder pickers, newest first, kept per library in the setting
// "quonta_recent_folders_ids", and the same list resolved into folders with their paths. The
// pickers record a choice with addRecentFolder. A library switch reads the new library's list
// before any later choice is recorded, so one library's ids are never written under another.
#pragma once

#include "core/providers/provider.h"
#include "logic/folder_tree_logic.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <memory>

class AppScope;
class SettingsStore;

inline const QString kRecentFoldersSettingKey = QStringLiteral("quonta_recent_folders_ids");

class RecentFoldersNotifier : public QObject {
    Q_OBJECT

public:
    // The window's list, made (and read from the open library) on first use.
    static RecentFoldersNotifier &of(AppScope &scope);
    RecentFoldersNotifier(AppScope &scope, std::shared_ptr<SettingsStore> store, QObject *parent = nullptr);

    const QStringList &state() const { return m_ids; }
    // Records a choice; callers need not wait. Completes once the list is stored (a failed
    // write is ignored; the list in memory stays).
    QCoro::Task<void> addRecentFolder(QString folderId);
    // Resolved in the order of the ids; folders no longer in the tree drop out. Empty while the
    // folder tree has no value.
    AsyncProvider<QList<FolderTree::RecentFolder>> *recentFoldersObjectsProvider() const { return m_objects; }

signals:
    void stateChanged();

private:
    QCoro::Task<void> load(quint64 generation);
    void followFolderTree();

    AppScope &m_scope;
    std::shared_ptr<SettingsStore> m_store;
    QStringList m_ids;
    quint64 m_generation = 0;
    bool m_loading = false;
    AsyncProvider<QList<FolderTree::RecentFolder>> *m_objects = nullptr;
};
