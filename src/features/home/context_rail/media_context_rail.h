// The media context rail of one open asset: its stored links (Linked) and the engine's
// suggestions (Related), read from the loopback API for the engine's current library, sorted
// into categories and sections for the view, with the tab, the category filters and the
// relationship item menu (show in or hide from the main grid, unlink). A reply for an asset,
// library or load that is no longer current is dropped.
#pragma once

#include "core/utils/property_notifier.h"
#include "context_rail/logic/context_rail_entries.h"
#include "widgets/qml_dialog.h"
#include "widgets/quonta_snack_bar.h"
#include "widgets/thumbnails/asset_thumbnail_sources.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>

class AppScope;
Q_MOC_INCLUDE("core/providers/app_scope.h")

class QNetworkAccessManager;

class MediaContextRailState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(DialogHost *dialogs READ dialogs WRITE setDialogs NOTIFY dialogsChanged)
    Q_PROPERTY(QString assetId READ assetId WRITE setAssetId NOTIFY assetIdChanged)
    // "linked" or "related".
    Q_PROPERTY(QString tab READ tab NOTIFY tabChanged)
    Q_PROPERTY(int linkedCount READ linkedCount NOTIFY linkedCountChanged)
    Q_PROPERTY(bool linkedLoading READ linkedLoading NOTIFY linkedLoadingChanged)
    Q_PROPERTY(bool relatedLoading READ relatedLoading NOTIFY relatedLoadingChanged)
    Q_PROPERTY(bool linkedEmpty READ linkedEmpty NOTIFY linkedEmptyChanged)
    Q_PROPERTY(bool relatedEmpty READ relatedEmpty NOTIFY relatedEmptyChanged)
    // Chips [{key, labelMessage, color, selected}] after "All" (none at all below two categories).
    Q_PROPERTY(QVariantList linkedFilters READ linkedFilters NOTIFY linkedFiltersChanged)
    Q_PROPERTY(bool linkedAllSelected READ linkedAllSelected NOTIFY linkedAllSelectedChanged)
    Q_PROPERTY(QVariantList relatedFilters READ relatedFilters NOTIFY relatedFiltersChanged)
    Q_PROPERTY(bool relatedAllSelected READ relatedAllSelected NOTIFY relatedAllSelectedChanged)
    // [{titleMessage, preset, tiles: [tile]}], see tileMap for a tile.
    Q_PROPERTY(QVariantList linkedSections READ linkedSections NOTIFY linkedSectionsChanged)
    Q_PROPERTY(QVariantList relatedTiles READ relatedTiles NOTIFY relatedTilesChanged)
    // "masonry", "square" or "list".
    Q_PROPERTY(QString displayMode READ displayMode NOTIFY displayModeChanged)

public:
    struct Reply {
        int status = 0;
        QByteArray body;
    };
    // One request of the loopback API: fails on a refused request or a connection failure.
    using Fetch = std::function<QCoro::Task<Reply>(QByteArray method, QUrl url, QByteArray body)>;

    explicit MediaContextRailState(QObject *parent = nullptr);
    ~MediaContextRailState() override;

    AppScope *scope() const;
    void setScope(AppScope *scope);
    DialogHost *dialogs() const { return m_dialogs; }
    void setDialogs(DialogHost *dialogs);
    QString assetId() const { return m_assetId; }
    void setAssetId(const QString &assetId);
    void setFetch(Fetch fetch) { m_fetch = std::move(fetch); }
    void setToasts(QuontaSnackBar *toasts) { m_toasts = toasts; }

    QString tab() const;
    int linkedCount() const { return m_linkedCount; }
    bool linkedLoading() const { return !m_linked.has_value(); }
    bool relatedLoading() const { return !m_related.has_value(); }
    bool linkedEmpty() const { return m_linked && m_linked->isEmpty(); }
    bool relatedEmpty() const { return m_related && m_related->isEmpty(); }
    QVariantList linkedFilters() const;
    bool linkedAllSelected() const;
    QVariantList relatedFilters() const;
    bool relatedAllSelected() const;
    QVariantList linkedSections() const;
    QVariantList relatedTiles() const;
    QString displayMode() const;

    // The user's pick; remembered for the next asset opened in this process.
    Q_INVOKABLE void selectTab(const QString &tab);
    // A chip of the tab ("linked" or "related"); "" is All.
    Q_INVOKABLE void selectCategory(const QString &tab, const QString &key);
    // Opens the tile's asset in the detail view with a new history entry.
    Q_INVOKABLE void openAsset(const QString &assetId);
    // The relationship menu of a linked tile, at `position` (window coordinates).
    Q_INVOKABLE void showItemMenu(const QString &relationshipId, QPointF position);
    Q_INVOKABLE void showThumbnail(AssetThumbnailSources *sources, const QString &assetId) const;

    // The menu's two actions (the menu calls them; tests too). Complete after the reload.
    QCoro::Task<void> toggleGridVisibility(QString relationshipId);
    QCoro::Task<void> unlink(QString relationshipId);
    // The remembered tab of the process ("related" at start).
    static QString rememberedTab();
    static void setRememberedTab(const QString &tab);

signals:
    void linkedCountChanged();
    void linkedLoadingChanged();
    void relatedLoadingChanged();
    void linkedEmptyChanged();
    void relatedEmptyChanged();
    void linkedFiltersChanged();
    void linkedAllSelectedChanged();
    void relatedFiltersChanged();
    void relatedAllSelectedChanged();
    void linkedSectionsChanged();
    void relatedTilesChanged();
    void scopeChanged();
    void dialogsChanged();
    void assetIdChanged();
    void tabChanged();
    void displayModeChanged();

private:
    enum class Tab { linked, related };
    void follow();
    void reload(bool force);
    QCoro::Task<void> loadLinked(QString baseUrl, QString assetId, quint64 generation);
    QCoro::Task<void> loadRelated(QString baseUrl, QString assetId, quint64 generation);
    void bothLoaded(quint64 generation);
    QCoro::Task<Reply> request(QByteArray method, QUrl url, QByteArray body = {});
    QCoro::Task<void> menu(QString relationshipId, QPointF position);
    QCoro::Task<bool> change(QString relationshipId, bool unlinking);
    const context_rail::Entry *linkedEntry(const QString &relationshipId) const;
    QString baseUrl() const;
    QVariantMap tileMap(const context_rail::Entry &entry) const;
    void toast(const QString &message);
    QList<context_rail::Entry> shownLinked() const;

    QPointer<AppScope> m_scope;
    QPointer<DialogHost> m_dialogs;
    QPointer<QuontaSnackBar> m_toasts;
    QString m_assetId;
    Fetch m_fetch;
    QNetworkAccessManager *m_network = nullptr;
    Tab m_tab;
    int m_linkedCount = 0;
    std::optional<QList<context_rail::Entry>> m_linked;
    std::optional<QList<context_rail::Entry>> m_related;
    std::optional<context_rail::Category> m_linkedCategory;
    std::optional<context_rail::Category> m_relatedCategory;
    QString m_key;
    quint64 m_generation = 0;
    QList<QMetaObject::Connection> m_connections;
    PropertyNotifier m_notifier;
};
