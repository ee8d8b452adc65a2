// The media context rail of one open asset: its stored links (Linked) and the engine's
// suggestions (Related), read from the loopback API for the engine's current library through
// the relationship repository's request code, sorted into categories and sections for the
// view, with the tab, the category filters, the link menu and picker, and the relationship
// item menu (show in or hide from the main grid, unlink). Nothing is sent before the engine
// reports its API's address. A failed read shows its failure with Retry; a direction that was
// read keeps its entries. A reply for an asset, library or load that is no longer current is
// dropped.
#pragma once

#include "core/utils/property_notifier.h"
#include "context_rail/context_rail_values.h"
#include "context_rail/logic/context_rail_entries.h"
#include "features/asset_relationships/data/relationship_repository.h"
#include "features/asset_relationships/logic/link_intent.h"
#include "widgets/qml_dialog.h"
#include "widgets/quonta_snack_bar.h"
#include "widgets/thumbnails/asset_thumbnail_sources.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

class AppScope;
Q_MOC_INCLUDE("core/providers/app_scope.h")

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
    // What a failed read says, in the window's language; empty when the tab's reads succeeded.
    Q_PROPERTY(QString linkedError READ linkedError NOTIFY linkedErrorChanged)
    Q_PROPERTY(QString relatedError READ relatedError NOTIFY relatedErrorChanged)
    // The capture of a web link the viewer shows in place of the live page; empty for none.
    Q_PROPERTY(QString selectedCaptureId READ selectedCaptureId NOTIFY selectedCaptureIdChanged)
    // The chips after "All" (none at all below two categories).
    Q_PROPERTY(QList<ContextRailChip> linkedFilters READ linkedFilters NOTIFY linkedFiltersChanged)
    Q_PROPERTY(bool linkedAllSelected READ linkedAllSelected NOTIFY linkedAllSelectedChanged)
    Q_PROPERTY(QList<ContextRailChip> relatedFilters READ relatedFilters NOTIFY relatedFiltersChanged)
    Q_PROPERTY(bool relatedAllSelected READ relatedAllSelected NOTIFY relatedAllSelectedChanged)
    Q_PROPERTY(QList<ContextRailSection> linkedSections READ linkedSections NOTIFY linkedSectionsChanged)
    Q_PROPERTY(QList<ContextRailItem> relatedTiles READ relatedTiles NOTIFY relatedTilesChanged)
    // "masonry", "square" or "list".
    Q_PROPERTY(QString displayMode READ displayMode NOTIFY displayModeChanged)
    // 0: the context (the tabs), 1: the media tools; set once the tools rail's switch allowed it.
    Q_PROPERTY(int railMode READ railMode WRITE setRailMode NOTIFY railModeChanged)

public:
    explicit MediaContextRailState(QObject *parent = nullptr);
    ~MediaContextRailState() override;

    AppScope *scope() const;
    void setScope(AppScope *scope);
    DialogHost *dialogs() const { return m_dialogs; }
    void setDialogs(DialogHost *dialogs);
    QString assetId() const { return m_assetId; }
    void setAssetId(const QString &assetId);
    // The engine as the requests reach it besides the loopback API (tests hand in theirs).
    void setEngine(CanonicalRelationshipRepository::Engine engine) { m_engine = std::move(engine); }
    void setToasts(QuontaSnackBar *toasts) { m_toasts = toasts; }

    QString tab() const;
    int railMode() const { return m_railMode; }
    void setRailMode(int mode);
    int linkedCount() const { return m_linkedCount; }
    bool linkedLoading() const { return !m_linked.has_value(); }
    bool relatedLoading() const { return !m_related.has_value(); }
    bool linkedEmpty() const { return m_linked && m_linked->isEmpty() && m_linkedError.isEmpty(); }
    bool relatedEmpty() const { return m_related && m_related->isEmpty() && m_relatedError.isEmpty(); }
    QString linkedError() const { return m_linkedError; }
    QString relatedError() const { return m_relatedError; }
    QString selectedCaptureId() const;
    QList<ContextRailChip> linkedFilters() const;
    bool linkedAllSelected() const;
    QList<ContextRailChip> relatedFilters() const;
    bool relatedAllSelected() const;
    QList<ContextRailSection> linkedSections() const;
    QList<ContextRailItem> relatedTiles() const;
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
    // Reads both tabs again, showing them as loading.
    Q_INVOKABLE void retry();
    // The link menu for the open asset at `position` (window coordinates): one row per way
    // of linking it; the row picked opens the link picker.
    Q_INVOKABLE void showLinkMenu(QPointF position);
    // The picker of a Linked section's add button: `preset` is the section's key ("clip",
    // "reference", "archive").
    Q_INVOKABLE void addToSection(const QString &preset);

    // The menu's two actions (the menu calls them; tests too). Complete after the reload.
    QCoro::Task<void> toggleGridVisibility(QString relationshipId);
    QCoro::Task<void> unlink(QString relationshipId);
    // The menu and the picker (tests await them). True when links were made and read again.
    QCoro::Task<bool> linkFromMenu(QPointF position);
    QCoro::Task<bool> openLinkPicker(RelationshipLinkIntent intent);
    // The remembered tab of the process ("related" at start).
    static QString rememberedTab();
    static void setRememberedTab(const QString &tab);

signals:
    void linkedCountChanged();
    void linkedLoadingChanged();
    void relatedLoadingChanged();
    void linkedEmptyChanged();
    void relatedEmptyChanged();
    void linkedErrorChanged();
    void relatedErrorChanged();
    void selectedCaptureIdChanged();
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
    void railModeChanged();
    void displayModeChanged();

private:
    enum class Tab { linked, related };
    void follow();
    void reload(bool force);
    QCoro::Task<void> loadLinked(std::shared_ptr<CanonicalRelationshipRepository> repo, QString assetId, quint64 generation);
    QCoro::Task<void> loadRelated(std::shared_ptr<CanonicalRelationshipRepository> repo, QString assetId, quint64 generation);
    void bothLoaded(quint64 generation);
    // The repository of the engine's current library at this address, made again after a switch.
    std::shared_ptr<CanonicalRelationshipRepository> repository(const QString &baseUrl);
    // The open asset's record: the selected asset when it is that one, else the engine's.
    QCoro::Task<std::optional<Asset>> anchor();
    QCoro::Task<void> menu(QString relationshipId, QPointF position);
    QCoro::Task<bool> change(QString relationshipId, bool unlinking);
    const context_rail::Entry *linkedEntry(const QString &relationshipId) const;
    QString baseUrl() const;
    ContextRailItem tileOf(const context_rail::Entry &entry) const;
    void toast(const QString &message, SnackBarOptions options = {});
    QList<context_rail::Entry> shownLinked() const;

    QPointer<AppScope> m_scope;
    QPointer<DialogHost> m_dialogs;
    QPointer<QuontaSnackBar> m_toasts;
    QString m_assetId;
    CanonicalRelationshipRepository::Engine m_engine;
    std::shared_ptr<CanonicalRelationshipRepository> m_repository;
    QString m_repositoryBase;
    QString m_linkedError;
    QString m_relatedError;
    Tab m_tab;
    int m_railMode = 0;
    int m_linkedCount = 0;
    std::optional<QList<context_rail::Entry>> m_linked;
    std::optional<QList<context_rail::Entry>> m_related;
    std::optional<context_rail::Category> m_linkedCategory;
    std::optional<context_rail::Category> m_relatedCategory;
    QString m_key;
    quint64 m_generation = 0;
    // The user picked a tab since the current loads began.
    bool m_tabPicked = false;
    QList<QMetaObject::Connection> m_connections;
    PropertyNotifier m_notifier;
};
