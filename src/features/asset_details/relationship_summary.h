// The "Linked assets" box: an asset's relationships counted by kind, read from the engine's
// loopback API for the engine's current library. Nothing is asked before the API's address is
// known, and an answer that comes back for another asset or another library is dropped.
#pragma once

#include "core/services/relationship_refresh.h"
#include "core/utils/property_notifier.h"
#include "engine_types_assets.h"
#include "widgets/thumbnails/asset_thumbnail_sources.h"
#include "features/asset_details/logic/details_rules.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>

class AppScope;
Q_MOC_INCLUDE("core/providers/app_scope.h")

class QNetworkAccessManager;

class RelationshipSummaryState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(QString assetId READ assetId WRITE setAssetId NOTIFY assetIdChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
    Q_PROPERTY(int sources READ sources NOTIFY sourcesChanged)
    Q_PROPERTY(int derived READ derived NOTIFY derivedChanged)
    Q_PROPERTY(int references READ references NOTIFY referencesChanged)
    Q_PROPERTY(int archives READ archives NOTIFY archivesChanged)
    Q_PROPERTY(QStringList previewIds READ previewIds NOTIFY previewIdsChanged)
    Q_PROPERTY(int hiddenPreviewCount READ hiddenPreviewCount NOTIFY hiddenPreviewCountChanged)
    // The preview tiles' tooltips (title, else file name), "" for an asset not read yet.
    Q_PROPERTY(QStringList previewTitles READ previewTitles NOTIFY previewsChanged)

public:
    // One GET of the loopback API, answering the body of a 2xx reply and failing otherwise.
    using Fetch = std::function<QCoro::Task<QByteArray>(QUrl url)>;

    explicit RelationshipSummaryState(QObject *parent = nullptr);
    ~RelationshipSummaryState() override;

    AppScope *scope() const;
    void setScope(AppScope *scope);
    QString assetId() const { return m_assetId; }
    void setAssetId(const QString &assetId);
    void setFetch(Fetch fetch) { m_fetch = std::move(fetch); }

    bool shown() const { return m_summary.total() > 0; }
    int sources() const { return m_summary.sources; }
    int derived() const { return m_summary.derived; }
    int references() const { return m_summary.references; }
    int archives() const { return m_summary.archives; }
    QStringList previewIds() const { return m_summary.previewIds; }
    int hiddenPreviewCount() const { return m_summary.hiddenPreviewCount(); }
    const asset_details::RelationshipSummary &summary() const { return m_summary; }
    QStringList previewTitles() const;
    // Shows preview `index`'s picture in `sources` (nothing until its record is read).
    Q_INVOKABLE void showPreview(AssetThumbnailSources *sources, int index);
    // How many summaries were asked of the API (tests).
    int requestCount() const { return m_requests; }
    // Loads of any summary not yet ended, also those of summaries already gone (tests).
    static int loadsUnderWay();

signals:
    void shownChanged();
    void sourcesChanged();
    void derivedChanged();
    void referencesChanged();
    void archivesChanged();
    void previewIdsChanged();
    void hiddenPreviewCountChanged();
    void scopeChanged();
    void assetIdChanged();
    void previewsChanged();

private:
    void follow();
    void refetch();
    QCoro::Task<void> load(QString baseUrl, QString assetId, quint64 generation);
    QCoro::Task<QByteArray> get(QUrl url);
    QCoro::Task<void> readPreviews(QStringList ids, quint64 generation);

    QPointer<AppScope> m_scope;
    QString m_assetId;
    Fetch m_fetch;
    QNetworkAccessManager *m_network = nullptr;
    asset_details::RelationshipSummary m_summary;
    QString m_key;
    quint64 m_generation = 0;
    int m_requests = 0;
    QHash<QString, Asset> m_previews;
    QList<QMetaObject::Connection> m_connections;
    PropertyNotifier m_notifier;
};
