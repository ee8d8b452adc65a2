// What one board card shows of its asset: the asset looked up by id in the library's asset
// provider, and whether its file is missing. The card's picture comes from `sources`.
#pragma once

#include "engine_types_assets.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <memory>

class AppScope;
class AssetThumbnailSources;
template<class T> class AsyncProvider;
// The property types are only declared above; this gives moc's generated code their full
// definitions without including them here.
Q_MOC_INCLUDE("core/providers/app_scope.h")
Q_MOC_INCLUDE("widgets/thumbnails/asset_thumbnail_sources.h")

class BoardAssetCard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(QString assetId READ assetId WRITE setAssetId NOTIFY assetIdChanged)
    Q_PROPERTY(AssetThumbnailSources *sources READ sources WRITE setSources NOTIFY sourcesChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)

public:
    // Loading also covers a card with no scope, library or id. Unavailable means the lookup
    // succeeded but found no asset, or one whose file is missing.
    enum class Status { Loading, Failed, Unavailable, Ready };
    Q_ENUM(Status)

    explicit BoardAssetCard(QObject *parent = nullptr);
    ~BoardAssetCard() override;

    AppScope *scope() const;
    void setScope(AppScope *scope);
    QString assetId() const { return m_assetId; }
    void setAssetId(const QString &id);
    AssetThumbnailSources *sources() const;
    void setSources(AssetThumbnailSources *sources);
    Status status() const { return m_status; }

signals:
    void scopeChanged();
    void assetIdChanged();
    void sourcesChanged();
    void statusChanged();

private:
    void follow();
    void update();

    // Not owned; turns null by itself when the scope is destroyed.
    QPointer<AppScope> m_scope;
    QString m_assetId;
    QPointer<AssetThumbnailSources> m_sources;
    // Null while there is nothing to look up; replaced as a whole whenever the scope, id or
    // library changes.
    std::shared_ptr<AsyncProvider<std::optional<Asset>>> m_entry;
    // These two handles let follow() end the old entry's connections before making new ones, so
    // updates do not pile up.
    QMetaObject::Connection m_entryWatch;
    QMetaObject::Connection m_missingWatch;
    // Lasts across id changes and library switches; only setScope() replaces it.
    QMetaObject::Connection m_switchWatch;
    Status m_status = Status::Loading;
};
