// The picture of a tag's menu header: the tag icon when the tag names no cover asset, else that
// asset looked up by id and handed to its thumbnail; an outlined icon while it is looked up and
// when no asset comes back or the lookup fails.
#pragma once

#include "core/providers/app_scope.h"

#include <QObject>
#include <QPointer>
#include <QCoroTask>
#include <QtQml/qqmlregistration.h>

class AssetThumbnailSources;

class TagHeaderPicture : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY inputsChanged)
    Q_PROPERTY(QString assetId READ assetId WRITE setAssetId NOTIFY inputsChanged)
    Q_PROPERTY(AssetThumbnailSources *thumbnail READ thumbnail WRITE setThumbnail NOTIFY inputsChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)

public:
    enum class Status {
        TagIcon,  // no cover asset
        Loading,  // the cover asset is being looked up
        Missing,  // no asset came back, or the lookup failed
        Picture   // the thumbnail shows the asset
    };
    Q_ENUM(Status)

    explicit TagHeaderPicture(QObject *parent = nullptr) : QObject(parent) {}

    AppScope *scope() const { return m_scope; }
    void setScope(AppScope *scope);
    QString assetId() const { return m_assetId; }
    void setAssetId(const QString &id);
    AssetThumbnailSources *thumbnail() const { return m_thumbnail; }
    void setThumbnail(AssetThumbnailSources *thumbnail);
    Status status() const { return m_status; }

signals:
    void inputsChanged();
    void statusChanged();

private:
    void restart();
    QCoro::Task<void> lookUp(quint64 generation, QString id);
    void setStatus(Status status);

    QPointer<AppScope> m_scope;
    QString m_assetId;
    QPointer<AssetThumbnailSources> m_thumbnail;
    Status m_status = Status::TagIcon;
    // Bumped by every change of input: a lookup answers only while it still has its value.
    quint64 m_generation = 0;
};
