// The folder dialogs of the sidebar and the window's trash questions: the move picker (a
// searchable list of destinations), the folder deletion with its question, and the trash
// flows' questions with the restore-conflict question added.
#pragma once

#include "core/models/list_model.h"
#include "core/services/asset_actions.h"
#include "logic/folder_tree_logic.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <optional>

class AppScope;
class DialogHost;

// The window's trash questions, the restore conflict ("DuplicateAlertDialog" in its
// restore-conflict mode) included.
TrashContext windowTrashContextWithConflicts(DialogHost *dialogs, QPointer<AppScope> scope, QObject *view);

class MoveDestinationRows : public ListModel<FolderTree::Destination> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the move picker")
public:
    explicit MoveDestinationRows(QObject *parent);
};

// The picker's list: the folder tree less the folder being moved, narrowed by the search text.
class MoveFolderPickerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the move picker")
    Q_PROPERTY(MoveDestinationRows *destinations READ destinations CONSTANT)
    Q_PROPERTY(QString folderName READ folderName CONSTANT)
    // "loading", "error" or "data"
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    MoveFolderPickerModel(AppScope &scope, QString folderId, QString folderName, QObject *parent = nullptr);

    MoveDestinationRows *destinations() const { return m_rows; }
    QString folderName() const { return m_folderName; }
    QString status() const { return m_status; }
    QString error() const { return m_error; }
    Q_INVOKABLE void setSearch(const QString &text);

signals:
    void statusChanged();
    void errorChanged();

private:
    void refresh();

    QPointer<AppScope> m_scope;
    QString m_folderId;
    QString m_folderName;
    QString m_lowerQuery;
    QString m_status = QStringLiteral("loading");
    QString m_error;
    MoveDestinationRows *m_rows;
};

namespace MoveFolderPicker {
// The chosen parent's id, "__root__" for the top level, nothing when closed without a choice.
QCoro::Task<std::optional<QString>> show(DialogHost *dialogs, QPointer<AppScope> scope, QString folderId, QString folderName);
} // namespace MoveFolderPicker

// The deletion question's count of the folder's assets, its subfolders' included.
class FolderAssetCount : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the folder deletion")
    // "loading", "error" or "data"
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    using Load = std::function<QCoro::Task<qint64>()>;
    explicit FolderAssetCount(Load load, QObject *parent = nullptr);

    QString status() const { return m_status; }
    int count() const { return m_count; }
    QString error() const { return m_error; }
    Q_INVOKABLE void reload();

signals:
    void statusChanged();
    void countChanged();
    void errorChanged();

private:
    // Each value told when it changed.
    void show(const QString &status, int count, const QString &error);
    QCoro::Task<void> run(quint64 generation);
    Load m_load;
    QString m_status = QStringLiteral("loading");
    int m_count = 0;
    QString m_error;
    quint64 m_generation = 0;
};

enum class FolderDeletionStrategy { deleteFolderOnly, moveAssetsToTrash, deleteAssetsPermanently };

// The asset ids of a folder and its subtree, depth first (a folder's own before its children's),
// each id once at its first place; none for no folder.
QCoro::Task<QStringList> getRecursiveAssetIds(const FolderWithCount *node,
                                               std::function<QCoro::Task<QList<Asset>>(QString folderId)> assetsInFolder);
QCoro::Task<QStringList> getRecursiveAssetIds(const FolderWithCount *node);

// The protected folders of a subtree, a node before its children, in tree order.
QStringList protectedSubtreeIds(const FolderWithCount &node);
// Unlocks every protected folder of the subtree with the one master password, in tree order;
// the first failure stops it (those before stay unlocked) and reaches the caller.
QCoro::Task<void> unlockProtectedSubtree(std::function<QCoro::Task<void>(QString folderId, QString password)> unlock,
                                         FolderWithCount node, QString password);
QCoro::Task<void> unlockProtectedSubtree(AppScope &scope, FolderWithCount node, QString password);

namespace FolderDeleteAction {

// Why the master password is asked: to delete a protected folder, to decrypt its files before
// they go to the Trash, or before they stay in the library.
enum class PasswordReason { deletion, trash, keep };

// Everything the deletion asks and changes, so that the order of its steps can be followed.
struct Calls {
    // The folder forest as it stands; `fresh` reads it again first.
    std::function<QCoro::Task<QList<FolderWithCount>>(bool fresh)> forest;
    // The verified master password, or nothing when cancelled.
    std::function<QCoro::Task<std::optional<QString>>(PasswordReason reason, QString name, QString level)> askPassword;
    std::function<QCoro::Task<void>(QString folderId, QString password)> unlock;
    // "DeleteFolderDialog"'s answer, nothing when dismissed.
    std::function<QCoro::Task<std::optional<FolderDeletionStrategy>>(QString folderId, QString name, bool encrypted)> askStrategy;
    std::function<QCoro::Task<QList<Asset>>(QString folderId)> assetsInFolder;
    std::function<QCoro::Task<void>(QStringList assetIds)> deletePermanently;
    // The protection level of one folder: dropped, set again.
    std::function<QCoro::Task<void>(QString folderId)> removeLevel;
    std::function<QCoro::Task<void>(QString folderId, QString level)> setLevel;
    std::function<QCoro::Task<void>(QString folderId, QString password)> decrypt;
    std::function<QCoro::Task<void>(QString folderId, QString password, QString level)> encrypt;
    std::function<QCoro::Task<void>(QString folderId)> trashRecursive;
    std::function<QCoro::Task<void>(QString folderId)> deleteFolder;
    // After the folder went: the views' refresh.
    std::function<void(QString folderId, FolderDeletionStrategy strategy)> deleted;
};
// The calls of a window: its dialogs, the engine and the folder providers.
Calls windowCalls(QPointer<AppScope> scope, DialogHost *dialogs);

// Asks what becomes of the folder's assets ("DeleteFolderDialog"; before it, the master
// password when the folder or one below it is protected), then carries the answer out and
// deletes the folder with its subfolders. Files that stay (in the library or the Trash) are
// decrypted first, those of every encrypting folder of the subtree; when a later step fails they
// are encrypted again before the failure reaches the caller. False when a question was
// cancelled.
QCoro::Task<bool> confirmAndDeleteFolder(Calls calls, QString folderId);
QCoro::Task<bool> confirmAndDeleteFolder(QPointer<AppScope> scope, DialogHost *dialogs, QString folderId);

} // namespace FolderDeleteAction
