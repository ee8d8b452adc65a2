// The direct sub-folders of one folder, as the sub-folder section's cards show them: their
// names, colours, icons, counts and the picture of their latest asset. It follows the open
// library's folder tree, so a switch or a recount brings new rows.
#pragma once

#include "core/utils/connection_list.h"
#include "core/folders/folder_with_count.h"
#include "core/models/list_model.h"
#include "core/pictures/pictures_scope.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <memory>

class AppScope;
Q_MOC_INCLUDE("core/providers/app_scope.h")

struct SubfolderCard {
    FolderWithCount folder;
    QString countsText;
    QString picture; // a file URL, or empty for the folder icon
    bool operator==(const SubfolderCard &) const = default;
};

class SubfolderCardsModel : public ListModel<SubfolderCard> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(QString folderId READ folderId WRITE setFolderId NOTIFY folderIdChanged)
    // The number of sub-folders (the rows), typed for the views.
    Q_PROPERTY(int folderCount READ count NOTIFY countChanged)

public:
    explicit SubfolderCardsModel(QObject *parent = nullptr);
    ~SubfolderCardsModel() override;

    AppScope *scope() const;
    void setScope(AppScope *scope);
    QString folderId() const { return m_folderId; }
    void setFolderId(const QString &folderId);

    // The picture of a folder card: the preview of the latest asset t when it exists, else the
    // preview of the asset named by the second-to-last segment of t (a path of at least three
    // segments), else the file t inside the library; empty otherwise.
    static QString folderPicture(const std::optional<QString> &latest, const QString &libraryPath,
                                 const std::function<std::optional<QString>(const QString &assetId)> &previewPath);

signals:
    void scopeChanged();
    void folderIdChanged();

private:
    void follow();
    void rebuild();

    QPointer<AppScope> m_scope;
    QString m_folderId;
    ConnectionList m_connections;
    ConnectionList m_pathConnections;
    QList<std::shared_ptr<AssetPreviewPathProvider>> m_paths;
};
