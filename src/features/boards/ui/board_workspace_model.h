// The editor of one open board: what the workspace shows (the board with its unsaved changes,
// the selection, the view) and every change the user makes, shown at once and saved in the
// background through the board's edit session. A failed save stops saving until a reload.
// The host (the create page, the detail view) makes it for one board and drops it when the
// board closes.
#pragma once

#include "core/models/list_model.h"
#include "core/utils/property_notifier.h"
#include "data/board_repository.h"
#include "domain/board.h"

#include <QCoroQmlTask>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

class AppScope;
class BoardEditSession;
Q_MOC_INCLUDE("core/providers/app_scope.h")

// One item as the canvas draws it (the document's items have no value equality; rows do, so
// the list keeps the rows whose item did not change).
struct BoardItemRow {
    QString itemId;
    QString assetId;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    static BoardItemRow of(const AssetBoardItem &item);
    bool operator==(const BoardItemRow &) const = default;
};

// The board's items as the canvas draws them, in drawing order.
class BoardItemRows : public ListModel<BoardItemRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the board workspace")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    explicit BoardItemRows(QObject *parent);
    void show(const QList<AssetBoardItem> &items);
};

class BoardWorkspaceModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the board's host")
    Q_PROPERTY(AppScope *scope READ scope CONSTANT)
    Q_PROPERTY(QString boardId READ boardId CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(int itemCount READ itemCount NOTIFY itemCountChanged)
    Q_PROPERTY(QString selectedItemId READ selectedItemId NOTIFY selectedItemIdChanged)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY hasSelectionChanged)
    Q_PROPERTY(bool saveFailed READ saveFailed NOTIFY saveFailedChanged)
    Q_PROPERTY(double viewX READ viewX NOTIFY viewXChanged)
    Q_PROPERTY(double viewY READ viewY NOTIFY viewYChanged)
    Q_PROPERTY(double viewScale READ viewScale NOTIFY viewScaleChanged)
    Q_PROPERTY(BoardItemRows *items READ items CONSTANT)

public:
    struct Dependencies {
        AppScope *scope = nullptr;
        std::shared_ptr<BoardRepository> repository;
        // The assets to place, in the order they were ticked; absent when the picker was
        // cancelled. Empty: nothing to pick from (the control is not shown).
        std::function<QCoro::Task<std::optional<QStringList>>()> pickAssets;
        // The selected asset of the window: shown for the selected item, cleared with it.
        // Empty: the window's SelectedAsset.
        std::function<void(const QString &assetId)> selectAsset;
        std::function<void()> clearSelectedAsset;
        // Ids of new items. Empty: "board-item-" and a new UUID.
        std::function<QString()> makeItemId;
        // The time a change is made at. Empty: now.
        std::function<BoardInstant()> now;
    };

    BoardWorkspaceModel(Dependencies dependencies, Board board, QObject *parent = nullptr);
    ~BoardWorkspaceModel() override;

    AppScope *scope() const;
    QString boardId() const { return m_board.id(); }
    QString title() const { return m_board.title(); }
    int itemCount() const { return int(m_board.items().size()); }
    QString selectedItemId() const { return m_selectedItemId.value_or(QString()); }
    bool hasSelection() const { return m_selectedItemId && m_board.item(*m_selectedItemId); }
    bool saveFailed() const { return m_saveError.has_value(); }
    double viewX() const { return m_view.x; }
    double viewY() const { return m_view.y; }
    double viewScale() const { return m_view.scale; }
    BoardItemRows *items() const { return m_items; }
    const Board &board() const { return m_board; }
    std::optional<QString> saveError() const { return m_saveError; }
    BoardEditSession &session() const { return *m_session; }

    Q_INVOKABLE void moveItem(const QString &itemId, double dx, double dy);
    Q_INVOKABLE void resizeItem(const QString &itemId, double dx, double dy);
    // The end or cancellation of a move or resize drag: the board as shown is saved.
    Q_INVOKABLE void finishItemTransform();
    Q_INVOKABLE void selectItem(const QString &itemId);
    Q_INVOKABLE void clearSelection();
    Q_INVOKABLE void removeSelected();
    Q_INVOKABLE void rename(const QString &text);
    Q_INVOKABLE void zoomBy(double factor);
    Q_INVOKABLE void zoomIn();
    Q_INVOKABLE void zoomOut();
    Q_INVOKABLE void fitView();
    Q_INVOKABLE void resetView();
    Q_INVOKABLE void setViewportSize(double width, double height);
    // The viewer's own pan and zoom while a gesture runs (nothing saved) and at its end (saved).
    Q_INVOKABLE void followViewer(double x, double y, double scale);
    Q_INVOKABLE void persistViewport();
    // Delete, Backspace and Escape; true when the key was used.
    Q_INVOKABLE bool handleKey(int key);
    Q_INVOKABLE QCoro::QmlTask addAssets();
    QCoro::Task<void> addAssetIds(QStringList assetIds);
    Q_INVOKABLE QCoro::QmlTask reload();
    // Renames with the title field's text, waits for every save and, when none failed, closes.
    Q_INVOKABLE QCoro::QmlTask close(const QString &titleText);
    QCoro::Task<void> reloadTask();
    QCoro::Task<void> closeTask(QString titleText);
    bool canPickAssets() const { return bool(m_deps.pickAssets); }
    // The title a blank rename gives, in the window's language.
    void setUntitledTitle(const QString &title);

signals:
    void titleChanged();
    void itemCountChanged();
    void selectedItemIdChanged();
    void hasSelectionChanged();
    void saveFailedChanged();
    void viewXChanged();
    void viewYChanged();
    void viewScaleChanged();
    // The shown board changed (every edit, an adopted save, a reload).
    void boardChanged();
    // The user left the board and every save succeeded.
    void closed();
    // The view moved by a button, a fit or a reload (not by the viewer itself).
    void viewReplaced();

private:
    void show(Board board, bool rebuildRows);
    void commit(Board board);
    QCoro::Task<void> commitTask(Board board);
    void updateItem(const QString &itemId, const std::function<AssetBoardItem(const AssetBoardItem &)> &change);
    void setView(BoardViewportState view, bool replaced);
    QCoro::Task<void> addAssetsTask();
    BoardInstant now() const;

    Dependencies m_deps;
    Board m_board;
    BoardEditSession *m_session = nullptr;
    std::optional<QString> m_selectedItemId;
    std::optional<QString> m_saveError;
    BoardViewportState m_view;
    QSizeF m_viewportSize;
    quint64 m_editGeneration = 0;
    QString m_untitled = QStringLiteral("Untitled Board");
    BoardItemRows *m_items = nullptr;
    PropertyNotifier m_notifier;
};
