// The open library's folders: the tree with counts and thumbnails, the plain tree and the folder
// passwords entered in this window. Library data, a child of the LibraryScope: a switch builds a
// new one, and the retired one forgets its passwords at once.
#pragma once

#include "core/folders/folder_with_count.h"
#include "core/providers/provider.h"

#include <QObject>

class AppScope;
class FolderUnlockState;

class FoldersScope : public QObject {
    Q_OBJECT

public:
    // The open library's folders.
    static FoldersScope &of(const AppScope &scope);
    FoldersScope(AppScope &scope, QObject *library);

    FolderUnlockState *folderUnlockStateProvider() const { return m_unlockState; }
    AsyncProvider<QList<FolderWithCount>> *foldersWithCountsProvider() const { return m_foldersWithCounts; }
    AsyncProvider<QList<Folder>> *foldersProvider() const { return m_folders; }

private:
    FolderUnlockState *m_unlockState = nullptr;
    AsyncProvider<QList<FolderWithCount>> *m_foldersWithCounts = nullptr;
    AsyncProvider<QList<Folder>> *m_folders = nullptr;
};
