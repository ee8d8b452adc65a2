// The grid's assets as the view lists them: the grid notifier's result in display order, one
// row per asset with the card value and the pixel size the layouts place it by, plus what the
// frame decides from the result (which body shows, the count, whether a page is loading).
#pragma once

#include "core/utils/connection_list.h"
#include "cards/card_asset.h"
#include "core/center_panel/center_control.h"
#include "core/providers/app_scope.h"
#include "features/asset_grid/logic/asset_grid_frame.h"

#include <QAbstractListModel>
#include <QColor>
#include <QCoroTask>
#include <QQuickItem>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class AssetGridNotifier;
class GridKeyActions;

class AssetGridModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    // The window's dialogs: the Trash asks there before deleting for good.
    Q_PROPERTY(QObject *dialogs READ dialogs WRITE setDialogs NOTIFY dialogsChanged)
    // AssetGridBody: 0 progress, 1 error, 2 locked folder, 3 empty, 4 content.
    Q_PROPERTY(int body READ body NOTIFY bodyChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY bodyChanged)
    Q_PROPERTY(QStringList orderedIds READ orderedIds NOTIFY orderedIdsChanged)
    Q_PROPERTY(int count READ count NOTIFY orderedIdsChanged)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY bodyChanged)
    // Rises with every new result: cells read their asset again (an edit keeps the rows).
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
    // Names the view on screen (smart folder, tag group page, or filter view with its sort): the
    // scroll memory keeps each view's offset under it.
    Q_PROPERTY(QString viewKey READ viewKey NOTIFY viewKeyChanged)
    // The open library's grid controls (zoom, layout) and the zoom-interaction flag.
    Q_PROPERTY(CenterControl *centerControl READ centerControl NOTIFY controlChanged)
    Q_PROPERTY(GridZoomInteraction *zoomInteraction READ zoomInteraction NOTIFY scopeChanged)
    // The folder of a folder view (empty elsewhere): its sub-folder section, its empty and
    // locked states. The security level names the lock of a locked folder.
    Q_PROPERTY(QString folderId READ folderId NOTIFY headersChanged)
    Q_PROPERTY(QString folderSecurityLevel READ folderSecurityLevel NOTIFY headersChanged)
    // The tag of a one-tag view (empty id elsewhere, and while the tag list has no such tag).
    Q_PROPERTY(QString headerTagId READ headerTagId NOTIFY headersChanged)
    Q_PROPERTY(QString headerTagName READ headerTagName NOTIFY headersChanged)
    Q_PROPERTY(int headerTagAssetCount READ headerTagAssetCount NOTIFY headersChanged)
    Q_PROPERTY(bool headerTagStarred READ headerTagStarred NOTIFY headersChanged)
    Q_PROPERTY(QColor headerTagColor READ headerTagColor NOTIFY headersChanged)
    // The assets header: the whole result's count (a paged result's total) and its buttons.
    Q_PROPERTY(int totalCount READ totalCount NOTIFY headersChanged)
    Q_PROPERTY(bool showClearHistory READ showClearHistory NOTIFY headersChanged)
    Q_PROPERTY(bool showReshuffle READ showReshuffle NOTIFY headersChanged)

public:
    enum Body { Progress = int(AssetGridBody::Progress), Error = int(AssetGridBody::Error),
                Locked = int(AssetGridBody::Locked), Empty = int(AssetGridBody::Empty),
                Content = int(AssetGridBody::Content) };
    Q_ENUM(Body)

    explicit AssetGridModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    AppScope *scope() const { return m_scope; }
    QObject *dialogs() const { return m_dialogs; }
    void setDialogs(QObject *dialogs);
    void setScope(AppScope *scope);
    int body() const { return int(m_body); }
    QString errorText() const { return m_error; }
    QStringList orderedIds() const { return m_ids; }
    int count() const { return int(m_assets.size()); }
    bool loadingMore() const { return m_loadingMore; }
    CenterControl *centerControl() const { return m_control; }
    GridZoomInteraction *zoomInteraction() const;

    QString folderId() const { return m_headers.folderId; }
    QString folderSecurityLevel() const { return m_headers.folderSecurityLevel; }
    QString headerTagId() const { return m_headers.tag ? m_headers.tag->id : QString(); }
    QString headerTagName() const { return m_headers.tag ? m_headers.tag->name : QString(); }
    int headerTagAssetCount() const { return m_headers.tag ? m_headers.tag->assetCount : 0; }
    bool headerTagStarred() const { return m_headers.tag && m_headers.tag->isStarred; }
    QColor headerTagColor() const;
    int totalCount() const { return int(m_headers.totalCount); }
    bool showClearHistory() const { return m_headers.buttons.clearHistory; }
    bool showReshuffle() const { return m_headers.buttons.reshuffle; }

    int revision() const { return m_revision; }
    QString viewKey() const { return m_viewKey; }
    Q_INVOKABLE CardAsset assetAt(int index) const;
    // The layout's tile extent for a zoom level: the row height in the list layout, the widest
    // cell (or the justified rows' height) elsewhere.
    Q_INVOKABLE double tileExtentFor(double zoom, bool list) const;
    // Retry after a failed load: the notifier derives its load again.
    Q_INVOKABLE void retry();
    // The view is near its end (less than the trigger extent below it): the next page.
    Q_INVOKABLE void loadMore();
    // The view is near the top of a window that starts after the result's first asset (the
    // detail view jumped into it): the page before it.
    Q_INVOKABLE void loadPreviousWhenDue(double pixelsAbove);
    // After the layout's frame: how many tiles a page must hold. A masonry tile is as high as
    // the first assets' proportions make it on average, every other tile as high as it is wide.
    Q_INVOKABLE void publishPageCapacity(double tileWidth, bool masonry, double mainAxisExtent, double crossAxisExtent);
    // The rubber band's ids replace the grid selection.
    Q_INVOKABLE void selectMultiple(const QStringList &ids);
    // The assets header's buttons: the recently viewed history emptied (the grid shows an empty
    // result at once and reloads when the engine refuses), and a new random order.
    Q_INVOKABLE void clearHistory();
    Q_INVOKABLE void reshuffle();
    // A tap on the grid's empty area: nothing selected, nothing inspected.
    Q_INVOKABLE void clearSelection();
    // The grid's keys on `grid`: Delete, Ctrl/Meta+A over every page, Enter, Escape and back.
    Q_INVOKABLE void installKeyActions(QQuickItem *grid);

    // The rows again from the notifier's state (the notifier and the controls call it).
    void refresh();

signals:
    void scopeChanged();
    void dialogsChanged();
    void bodyChanged();
    void orderedIdsChanged();
    void controlChanged();
    void revisionChanged();
    void viewKeyChanged();
    void headersChanged();
    // After a reset: `count` assets now stand in front of the ones shown before, which follow
    // them in the same order.
    void rowsAddedAbove(int count);
    // The unlock map changed while a locked folder, neither unlocked before nor now, is shown:
    // the view asks for its password.
    void unlockWanted(const QString &folderId);

private:
    struct Headers {
        QString folderId;
        QString folderSecurityLevel;
        std::optional<Tag> tag;
        qint64 totalCount = 0;
        AssetsHeaderButtons buttons;
        bool operator==(const Headers &) const = default;
    };
    void followControl();
    void followLibrary();
    void unlockMapChanged();
    QCoro::Task<void> clearHistoryNow();
    AssetGridNotifier *notifier() const;
    void rebuildKeyActions();

    QPointer<AppScope> m_scope;
    QPointer<QObject> m_dialogs;
    QPointer<CenterControl> m_control;
    // The grid item holding the key actions, and the actions made for the present scope and
    // dialogs.
    QPointer<QQuickItem> m_keyGrid;
    QPointer<GridKeyActions> m_keyActions;
    ConnectionList m_connections;
    ConnectionList m_controlConnections;
    ConnectionList m_libraryConnections;
    Headers m_headers;
    QStringList m_unlocked;
    QList<Asset> m_assets;
    QStringList m_ids;
    AssetGridBody m_body = AssetGridBody::Progress;
    QString m_error;
    bool m_loadingMore = false;
    int m_revision = 0;
    QString m_viewKey;
};
