// The picture of a cover asset named by id (a tag's menu header, a folder's details): the asset's
// record is followed while it is shown and handed to the thumbnail, so a newer record (a preview
// made again) redraws it. A library switch follows the id in the new library; a record still
// loading for the old one never reaches the thumbnail.
#pragma once

#include "core/utils/property_notifier.h"

#include <QObject>
#include <QPointer>
#include <memory>
#include <QtQml/qqmlregistration.h>

class AppScope;
Q_MOC_INCLUDE("core/providers/app_scope.h")
class AssetThumbnailSources;
class AsyncProviderBase;

class CoverAssetPicture : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(QString assetId READ assetId WRITE setAssetId NOTIFY assetIdChanged)
    Q_PROPERTY(AssetThumbnailSources *thumbnail READ thumbnail WRITE setThumbnail NOTIFY thumbnailChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)

public:
    enum class Status {
        None,     // no cover asset named
        Loading,  // its record is being read
        Missing,  // no asset came back, or the read failed
        Picture   // the thumbnail shows the asset
    };
    Q_ENUM(Status)

    explicit CoverAssetPicture(QObject *parent = nullptr);
    ~CoverAssetPicture() override;

    AppScope *scope() const;
    void setScope(AppScope *scope);
    QString assetId() const { return m_assetId; }
    void setAssetId(const QString &id);
    AssetThumbnailSources *thumbnail() const { return m_thumbnail; }
    void setThumbnail(AssetThumbnailSources *thumbnail);
    Status status() const { return m_status; }

signals:
    void scopeChanged();
    void assetIdChanged();
    void thumbnailChanged();
    void statusChanged();

private:
    // Emits the NOTIFY of each property whose value changed since the last publish.
    void publish() { m_notifier.publish(*this); }
    void follow();
    void update();

    QPointer<AppScope> m_scope;
    QString m_assetId;
    QPointer<AssetThumbnailSources> m_thumbnail;
    std::shared_ptr<AsyncProviderBase> m_record;
    QMetaObject::Connection m_recordConnection;
    QMetaObject::Connection m_switchConnection;
    Status m_status = Status::None;
    PropertyNotifier m_notifier;
};
