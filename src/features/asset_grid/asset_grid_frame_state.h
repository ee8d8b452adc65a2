// What the grid view's frame shows around its rows: which body (progress, error, locked folder,
// empty state or the assets), the headers above the assets, the key the scroll memory files the
// offset under, and the actions of its buttons and keys. It feeds the rows (`model`) from the
// grid notifier's result in the controls' order. Every property has its own change signal.
#pragma once

#include "core/center_panel/center_control.h"
#include "core/utils/connection_list.h"
#include "core/utils/property_notifier.h"
#include "engine_types_tags.h"
#include "asset_grid_frame.h"
#include "asset_grid_model.h"
#include "widgets/qml_dialog.h"

#include <QColor>
#include <QCoroTask>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <optional>

class AppScope;
Q_MOC_INCLUDE("core/providers/app_scope.h")

class AssetGridNotifier;
class GridKeyActions;

class AssetGridFrameState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    // The window's dialogs: the Trash asks there before deleting for good.
    Q_PROPERTY(DialogHost *dialogs READ dialogs WRITE setDialogs NOTIFY dialogsChanged)
    // Whether Ctrl+V in the grid asks for the library's paste (`pasteRequested`).
    Q_PROPERTY(bool pastes READ pastes WRITE setPastes NOTIFY pastesChanged)
    // The assets shown, in display order.
    Q_PROPERTY(AssetGridModel *model READ model CONSTANT)
    // Names the view on screen (smart folder, tag group page, or filter view with its sort): the
    // scroll memory keeps each view's offset under it.
    Q_PROPERTY(QString viewKey READ viewKey NOTIFY viewKeyChanged)
    // The open library's grid controls (zoom, layout) and the zoom-interaction flag.
    Q_PROPERTY(CenterControl *centerControl READ centerControl NOTIFY centerControlChanged)
    Q_PROPERTY(GridZoomInteraction *zoomInteraction READ zoomInteraction NOTIFY zoomInteractionChanged)
    // The folder of a folder view (empty elsewhere): its sub-folder section, its empty and
    // locked states. The security level names the lock of a locked folder.
    Q_PROPERTY(QString folderId READ folderId NOTIFY folderIdChanged)
    Q_PROPERTY(QString folderSecurityLevel READ folderSecurityLevel NOTIFY folderSecurityLevelChanged)
    // The tag of a one-tag view (empty id elsewhere, and while the tag list has no such tag).
    Q_PROPERTY(QString headerTagId READ headerTagId NOTIFY headerTagIdChanged)
    Q_PROPERTY(QString headerTagName READ headerTagName NOTIFY headerTagNameChanged)
    Q_PROPERTY(int headerTagAssetCount READ headerTagAssetCount NOTIFY headerTagAssetCountChanged)
    Q_PROPERTY(bool headerTagStarred READ headerTagStarred NOTIFY headerTagStarredChanged)
    Q_PROPERTY(QColor headerTagColor READ headerTagColor NOTIFY headerTagColorChanged)
    // The assets header: the whole result's count (a paged result's total) and its buttons.
    Q_PROPERTY(int totalCount READ totalCount NOTIFY totalCountChanged)
    Q_PROPERTY(bool showClearHistory READ showClearHistory NOTIFY showClearHistoryChanged)
    Q_PROPERTY(bool showReshuffle READ showReshuffle NOTIFY showReshuffleChanged)
    // Last, as the signals go out in this order: the body changes once the rows, the key and the
    // headers it shows are in place.
    Q_PROPERTY(Body body READ body NOTIFY bodyChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY loadingMoreChanged)

public:
    enum Body { Progress = int(AssetGridBody::Progress), Error = int(AssetGridBody::Error),
                Locked = int(AssetGridBody::Locked), Empty = int(AssetGridBody::Empty),
                Content = int(AssetGridBody::Content) };
    Q_ENUM(Body)

    explicit AssetGridFrameState(QObject *parent = nullptr);

    AppScope *scope() const;
    void setScope(AppScope *scope);
    DialogHost *dialogs() const { return m_dialogs; }
    void setDialogs(DialogHost *dialogs);
    bool pastes() const { return m_pastes; }
    void setPastes(bool pastes);
    AssetGridModel *model() const { return m_model; }
    Body body() const { return Body(m_body); }
    QString errorText() const { return m_error; }
    bool loadingMore() const { return m_loadingMore; }
    QString viewKey() const { return m_viewKey; }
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

    // The frame and the rows again from the notifier's state (the notifier, the navigation and
    // the controls call it).
    void refresh();

signals:
    void scopeChanged();
    void dialogsChanged();
    void pastesChanged();
    void pasteRequested();
    void bodyChanged();
    void errorTextChanged();
    void loadingMoreChanged();
    void viewKeyChanged();
    void centerControlChanged();
    void zoomInteractionChanged();
    void folderIdChanged();
    void folderSecurityLevelChanged();
    void headerTagIdChanged();
    void headerTagNameChanged();
    void headerTagAssetCountChanged();
    void headerTagStarredChanged();
    void headerTagColorChanged();
    void totalCountChanged();
    void showClearHistoryChanged();
    void showReshuffleChanged();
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
    };
    void followControl();
    void followLibrary();
    void unlockMapChanged();
    QCoro::Task<void> clearHistoryNow();
    AssetGridNotifier *notifier() const;
    void rebuildKeyActions();

    AssetGridModel *m_model = nullptr;
    PropertyNotifier m_notifier;
    QPointer<AppScope> m_scope;
    QPointer<DialogHost> m_dialogs;
    QPointer<CenterControl> m_control;
    // The grid item holding the key actions, and the actions made for the present scope and
    // dialogs.
    QPointer<QQuickItem> m_keyGrid;
    QPointer<GridKeyActions> m_keyActions;
    ConnectionList m_connections;
    ConnectionList m_controlConnections;
    ConnectionList m_libraryConnections;
    Headers m_headers;
    // The shown folder as the folder tree last told it: while the tree is read again (after
    // any write's change set) the view keeps it, so a locked folder's screen does not give way
    // to the grid for the length of the read.
    struct KnownFolder {
        QString id;
        bool locked = false;
        bool hasSubfolders = false;
        QString securityLevel;
    };
    KnownFolder m_knownFolder;
    QStringList m_unlocked;
    AssetGridBody m_body = AssetGridBody::Progress;
    QString m_error;
    bool m_loadingMore = false;
    QString m_viewKey;
    bool m_pastes = false;
};

// Empties the grid at once, then has the engine forget what was viewed. A failure reloads what
// is still there, and so does a success in any view but the recently viewed one (the recent
// imports' view shows assets the history never held). Answers the engine's error text, if any.
// The grid header's button and the sidebar entry's menu both clear through this.
QCoro::Task<std::optional<QString>> clearRecentlyViewedHistory(QPointer<AppScope> scope);
