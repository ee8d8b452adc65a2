// The explorer window's state over one ExplorerController: the anchor card's texts, the view's
// tiles, paging and failures, and whether the repository the window was opened with is still the
// open library's (else the window is the notice that asks to reopen it). It also moves the
// keyboard focus by arrow (Qt Quick has no directional focus) and says which asset to open.
#pragma once

#include "core/utils/property_notifier.h"
#include "features/asset_explorer/logic/explorer_controller.h"

#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>
#include <memory>

class AppScope;
class AssetMenus;
class AssetThumbnailSources;
class QQuickItem;
Q_MOC_INCLUDE("core/providers/app_scope.h")
Q_MOC_INCLUDE("widgets/thumbnails/asset_thumbnail_sources.h")
Q_MOC_INCLUDE("features/context_menu/asset_menus.h")

struct ExplorerTile {
    Q_GADGET
    QML_VALUE_TYPE(explorerTile)
    Q_PROPERTY(QString assetId MEMBER assetId)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString relationText MEMBER relationText)
    Q_PROPERTY(QString category MEMBER category)

public:
    QString assetId;
    QString name;         // the title when it has one (even empty), else the file name
    QString relationText; // the labels of its relationships, each once, joined with " · "
    QString category;     // "derivation", "related", "parent" or "child": the icon and colour
    bool operator==(const ExplorerTile &) const = default;
};

class AssetExplorerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(QString assetId READ assetId WRITE setAssetId NOTIFY assetIdChanged)
    // The repository the window was opened with is still the open library's.
    Q_PROPERTY(bool available READ available NOTIFY availableChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY loadingMoreChanged)
    Q_PROPERTY(bool hasAnchor READ hasAnchor NOTIFY hasAnchorChanged)
    Q_PROPERTY(QString anchorId READ anchorId NOTIFY anchorIdChanged)
    Q_PROPERTY(QString anchorName READ anchorName NOTIFY anchorNameChanged)
    Q_PROPERTY(QString mediaSummary READ mediaSummary NOTIFY mediaSummaryChanged)
    Q_PROPERTY(QStringList connections READ connections NOTIFY connectionsChanged)
    Q_PROPERTY(QString fileName READ fileName NOTIFY fileNameChanged)
    Q_PROPERTY(QString mimeType READ mimeType NOTIFY mimeTypeChanged)
    Q_PROPERTY(QString source READ source NOTIFY sourceChanged)
    Q_PROPERTY(QString tags READ tags NOTIFY tagsChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY canGoBackChanged)
    Q_PROPERTY(QString view READ view NOTIFY viewChanged) // "children", "family" or "related"
    Q_PROPERTY(QList<ExplorerTile> tiles READ tiles NOTIFY tilesChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY failedChanged)
    Q_PROPERTY(bool pageFailed READ pageFailed NOTIFY pageFailedChanged)
    Q_PROPERTY(bool truncated READ truncated NOTIFY truncatedChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY hasMoreChanged)
    Q_PROPERTY(bool opening READ opening NOTIFY openingChanged)

public:
    explicit AssetExplorerState(QObject *parent = nullptr);
    ~AssetExplorerState() override;

    AppScope *scope() const;
    void setScope(AppScope *scope);
    QString assetId() const { return m_assetId; }
    void setAssetId(const QString &assetId);

    bool available() const;
    bool loading() const { return m_controller && m_controller->isLoading(); }
    bool loadingMore() const { return m_controller && m_controller->isLoadingMore(); }
    bool hasAnchor() const { return m_controller && m_controller->anchor(); }
    QString anchorId() const { return m_controller ? m_controller->anchorId().value_or(QString()) : QString(); }
    QString anchorName() const;
    QString mediaSummary() const;
    QStringList connections() const;
    QString fileName() const { return hasAnchor() ? m_controller->anchor()->filename : QString(); }
    QString mimeType() const { return hasAnchor() ? m_controller->anchor()->mimeType : QString(); }
    QString source() const;
    QString tags() const;
    bool canGoBack() const { return m_controller && m_controller->canGoBack(); }
    QString view() const { return viewName(m_controller ? m_controller->selectedView() : ExplorerView::children); }
    QList<ExplorerTile> tiles() const { return m_tiles; }
    bool failed() const { return m_controller && m_controller->error(); }
    bool pageFailed() const { return m_controller && m_controller->pageError(); }
    bool truncated() const { return m_controller && m_controller->isTruncated(); }
    bool hasMore() const { return m_controller && m_controller->loadedCount() < m_controller->neighbors().size() && !m_controller->error(); }
    bool opening() const { return m_opening; }

    // The window's language changed: the texts made here are made again.
    Q_INVOKABLE void relabel() { rebuild(); }
    Q_INVOKABLE void follow(const QString &assetId);
    Q_INVOKABLE void goBack();
    Q_INVOKABLE void changeView(const QString &view);
    Q_INVOKABLE void retry();
    Q_INVOKABLE void loadMore();
    // Reads the asset (the anchor without an id), then `openRequested` with it; a failure while
    // the same anchor shows records "Open failed".
    Q_INVOKABLE void open(const QString &assetId = QString());
    // A tile's menu; once it closed (and its action ran) the explorer reads again.
    Q_INVOKABLE void showMenu(AssetMenus *menus, const QString &assetId, QPointF position);
    Q_INVOKABLE void showThumbnail(AssetThumbnailSources *sources, const QString &assetId) const;
    // The surface's size in a library window of this size.
    Q_INVOKABLE QSizeF surfaceSize(double width, double height, bool maximized) const;
    // The body's layout: "column", "row" or "scrolling", its anchor box and whether compact.
    Q_INVOKABLE QString bodyKind(double width, double height) const;
    Q_INVOKABLE double anchorExtent(double width, double height) const;
    Q_INVOKABLE bool compact(double width, double height) const;
    // Columns of the results grid for `results` tiles.
    Q_INVOKABLE int gridColumns(double width, int results) const;
    // Moves the focus from the focused item under `root` to the nearest focusable one in the
    // direction ("left", "right", "up", "down"); false when there is none.
    Q_INVOKABLE bool moveFocus(QQuickItem *root, const QString &direction) const;

    std::shared_ptr<ExplorerController> controller() const { return m_controller; }

signals:
    void scopeChanged();
    void assetIdChanged();
    void availableChanged();
    void loadingChanged();
    void loadingMoreChanged();
    void hasAnchorChanged();
    void anchorIdChanged();
    void anchorNameChanged();
    void mediaSummaryChanged();
    void connectionsChanged();
    void fileNameChanged();
    void mimeTypeChanged();
    void sourceChanged();
    void tagsChanged();
    void canGoBackChanged();
    void viewChanged();
    void tilesChanged();
    void failedChanged();
    void pageFailedChanged();
    void truncatedChanged();
    void hasMoreChanged();
    void openingChanged();
    // The asset to show in the media view; the window closes with it.
    void openRequested(const QString &assetId);

private:
    void start();
    void rebuild();

    QPointer<AppScope> m_scope;
    QString m_assetId;
    std::shared_ptr<ExplorerRepository> m_repository; // what the window was opened with
    std::shared_ptr<ExplorerController> m_controller;
    QList<ExplorerTile> m_tiles;
    bool m_opening = false;
    PropertyNotifier m_notifier;
};
