// Which empty state a grid view shows for its main filter, and the folder's name for the
// empty-folder texts (none while the folder tree loads or when the folder is not in it). A view
// narrowed by a search text or a filter chip that leaves nothing says so instead: inviting an
// import there would tell the user the library is empty.
#pragma once

#include "core/utils/property_notifier.h"
#include "core/utils/connection_list.h"
#include "core/folders/folder_with_count.h"
#include "engine_types_filters.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class AppScope;
Q_MOC_INCLUDE("core/providers/app_scope.h")

class GridEmptyState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(Kind kind READ kind NOTIFY kindChanged)
    Q_PROPERTY(QString folderId READ folderId NOTIFY folderIdChanged)
    Q_PROPERTY(QString folderName READ folderName NOTIFY folderNameChanged)

public:
    enum class Kind { Library, Uncategorized, Untagged, Trash, Folder, NoResults };
    Q_ENUM(Kind)

    explicit GridEmptyState(QObject *parent = nullptr);
    ~GridEmptyState() override;

    AppScope *scope() const;
    void setScope(AppScope *scope);
    Kind kind() const { return m_kind; }
    QString folderId() const { return m_folderId; }
    QString folderName() const { return m_folderName; }

    // `narrowed`: a search text or a filter chip is active.
    static Kind kindOf(const AssetFilter &filter, bool narrowed = false);
    // Depth first, each folder before its children, in stored order: the first match's name.
    static std::optional<QString> findFolderName(const QList<FolderWithCount> &folders, const QString &id);

signals:
    void scopeChanged();
    void kindChanged();
    void folderIdChanged();
    void folderNameChanged();

private:
    // Emits the NOTIFY of each property whose value changed since the last publish.
    void publish() { m_notifier.publish(*this); }
    void follow();
    void read();

    QPointer<AppScope> m_scope;
    Kind m_kind = Kind::Library;
    QString m_folderId;
    QString m_folderName;
    ConnectionList m_connections;
    PropertyNotifier m_notifier;
};
