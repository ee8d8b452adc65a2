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
    Q_PROPERTY(QString error READ error NOTIFY statusChanged)

public:
    MoveFolderPickerModel(AppScope &scope, QString folderId, QString folderName, QObject *parent = nullptr);

    MoveDestinationRows *destinations() const { return m_rows; }
    QString folderName() const { return m_folderName; }
    QString status() const { return m_status; }
    QString error() const { return m_error; }
    Q_INVOKABLE void setSearch(const QString &text);

signals:
    void statusChanged();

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
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)

public:
    using Load = std::function<QCoro::Task<qint64>()>;
    explicit FolderAssetCount(Load load, QObject *parent = nullptr);

    QString status() const { return m_status; }
    int count() const { return m_count; }
    QString error() const { return m_error; }
    Q_INVOKABLE void reload();

signals:
    void changed();

private:
    QCoro::Task<void> run(quint64 generation);
    Load m_load;
    QString m_status = QStringLiteral("loading");
    int m_count = 0;
    QString m_error;
    quint64 m_generation = 0;
};

enum class FolderDeletionStrategy { deleteFolderOnly, moveAssetsToTrash, deleteAssetsPermanently };

namespace FolderDeleteAction {
// Asks ("DeleteFolderDialog") what becomes of the folder's assets, then deletes the folder (and
// its subfolders) and carries the answer out. False when cancelled; engine failures reach the
// caller with nothing further done.
QCoro::Task<bool> confirmAndDeleteFolder(QPointer<AppScope> scope, DialogHost *dialogs, QString folderId);
} // namespace FolderDeleteAction
