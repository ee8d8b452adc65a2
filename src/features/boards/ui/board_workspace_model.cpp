/*
 * Keeps the editing state of one board and turns user actions into new Board values. Discrete
 * edits go through commit, which stamps the time, shows the result and saves it through the
 * session; moves and resizes change only the shown board until finishItemTransform commits it.
 * m_editGeneration counts edits, so a finished save replaces the shown board only when nothing
 * newer was done. The current view lives in m_view, apart from the board's own viewport, until
 * persistViewport copies it over.
 */
#include "ui/board_workspace_model.h"

#include "core/assets/assets_scope.h"
#include "core/providers/app_scope.h"
#include "core/selection/selection_providers.h"
#include "core/selection/selection_scope.h"
#include "logic/board_edit_session.h"
#include "logic/board_view_math.h"

#include <QUuid>

BoardItemRow BoardItemRow::of(const AssetBoardItem &i)
{
    return {i.id(), i.assetId(), i.position().x, i.position().y, i.size().width, i.size().height};
}

BoardItemRows::BoardItemRows(QObject *parent)
    : ListModel<BoardItemRow>({{"itemId", [](const BoardItemRow &i) { return QVariant(i.itemId); }},
                               {"assetId", [](const BoardItemRow &i) { return QVariant(i.assetId); }},
                               {"itemX", [](const BoardItemRow &i) { return QVariant(i.x); }},
                               {"itemY", [](const BoardItemRow &i) { return QVariant(i.y); }},
                               {"itemWidth", [](const BoardItemRow &i) { return QVariant(i.width); }},
                               {"itemHeight", [](const BoardItemRow &i) { return QVariant(i.height); }}},
                              [](const BoardItemRow &i) { return i.itemId; }, parent)
{
}

void BoardItemRows::show(const QList<AssetBoardItem> &items)
{
    QList<BoardItemRow> rows;
    rows.reserve(items.size());
    for (const auto &i : items)
        rows.append(BoardItemRow::of(i));
    setItems(std::move(rows));
}

BoardWorkspaceModel::BoardWorkspaceModel(Dependencies dependencies, Board board, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies)), m_board(std::move(board))
{
    if (!m_deps.makeItemId)
        m_deps.makeItemId = [] { return QStringLiteral("board-item-") + QUuid::createUuid().toString(QUuid::WithoutBraces); };
    // The default callbacks hold a guarded pointer, so a call made after the scope is destroyed
    // does nothing.
    QPointer<AppScope> scope = m_deps.scope;
    if (!m_deps.selectAsset)
        m_deps.selectAsset = [scope](const QString &assetId) {
            if (!scope)
                return;
            auto *selected = SelectionScope::of(*scope).selectedAssetProvider();
            // The asset the card has loaded; none while it loads or after a failed load.
            const auto entry = AssetsScope::of(*scope).assetByIdProvider().get(assetId);
            // Two things can be missing: the value, and the asset inside a value that did load.
            // Either one clears the selection, so the window does not go on showing the previous
            // item's asset.
            const auto *asset = entry->peek().valueOrNull();
            if (asset && *asset)
                selected->selectAsset(**asset);
            else
                selected->clearSelection();
        };
    if (!m_deps.clearSelectedAsset)
        m_deps.clearSelectedAsset = [scope] {
            if (scope)
                SelectionScope::of(*scope).selectedAssetProvider()->clearSelection();
        };
    m_session = new BoardEditSession(m_deps.repository, m_board.revision(), this);
    m_view = m_board.viewport();
    m_items = new BoardItemRows(this);
    m_items->show(m_board.items());
    m_notifier.prime(*this);
}

BoardWorkspaceModel::~BoardWorkspaceModel() = default;

AppScope *BoardWorkspaceModel::scope() const
{
    return m_deps.scope;
}

BoardInstant BoardWorkspaceModel::now() const
{
    return m_deps.now ? m_deps.now() : boardNow();
}

// rebuildRows is false when the caller has already updated the affected row, as updateItem does.
void BoardWorkspaceModel::show(Board board, bool rebuildRows)
{
    m_board = std::move(board);
    if (rebuildRows)
        m_items->show(m_board.items());
    m_notifier.publish(*this);
    emit boardChanged();
}

// QCoro tasks start at once, so the board is on screen before this returns. The task handle is
// dropped, which is why commitTask has to catch save errors itself.
void BoardWorkspaceModel::commit(Board board)
{
    commitTask(std::move(board));
}

QCoro::Task<void> BoardWorkspaceModel::commitTask(Board board)
{
    // If this edit is number 5 and a drag makes the counter 6 while the save runs, 5 no longer
    // matches and the saved board is not shown over the drag.
    const quint64 generation = ++m_editGeneration;
    const Board shown = board.withUpdatedAt(now());
    show(shown, true);
    // The model can be destroyed while the save is awaited, so after the co_await members are
    // reached only through this pointer once it has been checked.
    QPointer<BoardWorkspaceModel> self(this);
    try {
        auto saving = m_session->save(shown);
        Board saved = co_await saving;
        if (!self)
            co_return;
        // Only when nothing changed since: a newer edit on screen stays.
        if (self->m_editGeneration == generation)
            self->show(std::move(saved), true);
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        // The unsaved edit stays on screen. Only a successful reload resets this error, and until
        // then closeTask refuses to close.
        self->m_saveError = QString::fromUtf8(e.what());
        self->m_notifier.publish(*self);
    }
}

void BoardWorkspaceModel::updateItem(const QString &itemId, const std::function<AssetBoardItem(const AssetBoardItem &)> &change)
{
    const AssetBoardItem *current = m_board.item(itemId);
    if (!current)
        return;
    // Counted although nothing is saved here: a save that finishes in the middle of a drag would
    // otherwise put the item back where it was.
    ++m_editGeneration;
    const AssetBoardItem changed = change(*current);
    QList<AssetBoardItem> items = m_board.items();
    for (auto &i : items)
        if (i.id() == itemId)
            i = changed;
    // Only this item's row is touched, so show is told not to rebuild the list.
    m_items->upsert(BoardItemRow::of(changed));
    show(m_board.withItems(std::move(items)), false);
}

void BoardWorkspaceModel::moveItem(const QString &itemId, double dx, double dy)
{
    const double scale = m_view.scale;
    updateItem(itemId, [&](const AssetBoardItem &i) { return board_view::movedBy(i, dx, dy, scale); });
}

void BoardWorkspaceModel::resizeItem(const QString &itemId, double dx, double dy)
{
    const double scale = m_view.scale;
    updateItem(itemId, [&](const AssetBoardItem &i) { return board_view::resizedBy(i, dx, dy, scale); });
}

void BoardWorkspaceModel::finishItemTransform()
{
    commit(m_board);
}

// An unknown id leaves the previous selection in place.
void BoardWorkspaceModel::selectItem(const QString &itemId)
{
    const AssetBoardItem *item = m_board.item(itemId);
    if (!item)
        return;
    m_selectedItemId = itemId;
    m_notifier.publish(*this);
    m_deps.selectAsset(item->assetId());
}

void BoardWorkspaceModel::clearSelection()
{
    m_selectedItemId.reset();
    m_notifier.publish(*this);
    m_deps.clearSelectedAsset();
}

void BoardWorkspaceModel::removeSelected()
{
    if (!m_selectedItemId)
        return;
    QList<AssetBoardItem> items = m_board.items();
    const QString gone = *m_selectedItemId;
    items.removeIf([&](const AssetBoardItem &i) { return i.id() == gone; });
    // Cleared before the commit so that selectedItemId does not name an item the shown board has
    // already lost.
    clearSelection();
    commit(m_board.withItems(std::move(items)));
}

// The trimmed text is compared with the current title, so "  Plan " on a board called "Plan" saves
// nothing. closeTask relies on this to close an unedited title without an extra save.
void BoardWorkspaceModel::rename(const QString &text)
{
    QString title = text.trimmed();
    if (title.isEmpty())
        title = m_untitled;
    if (title != m_board.title())
        commit(m_board.withTitle(title));
}

void BoardWorkspaceModel::setUntitledTitle(const QString &title)
{
    m_untitled = title;
}

// replaced tells the viewer to take over this view. It is false when the view came from the
// viewer, which already shows it.
void BoardWorkspaceModel::setView(BoardViewportState view, bool replaced)
{
    m_view = view;
    m_notifier.publish(*this);
    if (replaced)
        emit viewReplaced();
}

void BoardWorkspaceModel::zoomBy(double factor)
{
    setView(board_view::zoomBy(m_view, factor), true);
    persistViewport();
}

void BoardWorkspaceModel::zoomIn()
{
    zoomBy(board_view::kZoomStep);
}

void BoardWorkspaceModel::zoomOut()
{
    zoomBy(1 / board_view::kZoomStep);
}

void BoardWorkspaceModel::fitView()
{
    // Fits to the size last given to setViewportSize, so that call has to come first.
    setView(board_view::fitView(m_board.items(), m_viewportSize), true);
    persistViewport();
}

void BoardWorkspaceModel::resetView()
{
    setView(board_view::resetView(), true);
    persistViewport();
}

void BoardWorkspaceModel::setViewportSize(double width, double height)
{
    m_viewportSize = QSizeF(width, height);
}

void BoardWorkspaceModel::followViewer(double x, double y, double scale)
{
    setView({x, y, scale}, false);
}

// Goes through commit like any other edit, so it raises the generation and also saves item changes
// that were only shown so far.
void BoardWorkspaceModel::persistViewport()
{
    commit(m_board.withViewport(m_view));
}

// Without a selection the key is reported as unused, which leaves it free for other handlers.
bool BoardWorkspaceModel::handleKey(int key)
{
    switch (key) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        if (!m_selectedItemId)
            return false;
        removeSelected();
        return true;
    case Qt::Key_Escape:
        if (!m_selectedItemId)
            return false;
        clearSelection();
        return true;
    default:
        return false;
    }
}

QCoro::QmlTask BoardWorkspaceModel::addAssets()
{
    return addAssetsTask();
}

QCoro::Task<void> BoardWorkspaceModel::addAssetsTask()
{
    if (!m_deps.pickAssets)
        co_return;
    QPointer<BoardWorkspaceModel> self(this);
    auto picking = m_deps.pickAssets();
    const std::optional<QStringList> picked = co_await picking;
    // A destroyed workspace, a cancelled picker and an empty choice all end here without an edit.
    if (!self || !picked || picked->isEmpty())
        co_return;
    co_await self->addAssetIds(*picked);
}

QCoro::Task<void> BoardWorkspaceModel::addAssetIds(QStringList assetIds)
{
    const auto added = board_view::placeNewAssets(m_board.items(), assetIds, m_deps.makeItemId);
    if (added.isEmpty())
        co_return;
    // The save is not awaited: this task is done once the new items are shown, and a failed save
    // appears in saveError.
    commit(m_board.withItems(m_board.items() + added));
}

QCoro::QmlTask BoardWorkspaceModel::reload()
{
    return reloadTask();
}

QCoro::Task<void> BoardWorkspaceModel::reloadTask()
{
    QPointer<BoardWorkspaceModel> self(this);
    // Copied, like the id, because the model may be gone after the first co_await while the load
    // still needs both.
    auto repository = m_deps.repository;
    const QString id = m_board.id();
    try {
        // Waiting for the running saves first lets the load see their result and keeps the session
        // from being deleted while they run.
        auto waiting = m_session->pending();
        co_await waiting;
        auto loading = repository->getBoard(id);
        const std::optional<Board> loaded = co_await loading;
        if (!self)
            co_return;
        // Caught below, so a missing board is reported through saveError while the shown board and
        // the old session stay.
        if (!loaded)
            throw std::runtime_error("Board not found");
        // The new session starts from the loaded revision, and the old one is dropped together
        // with its failed state.
        delete self->m_session;
        self->m_session = new BoardEditSession(repository, loaded->revision(), self);
        self->m_saveError.reset();
        // Makes the generation of every earlier commit outdated, so none of them can replace the
        // reloaded board.
        ++self->m_editGeneration;
        // Set before show, whose publish then announces the new board and the new view together.
        self->m_view = loaded->viewport();
        self->show(*loaded, true);
        emit self->viewReplaced();
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        self->m_saveError = QString::fromUtf8(e.what());
        self->m_notifier.publish(*self);
    }
}

QCoro::QmlTask BoardWorkspaceModel::close(const QString &titleText)
{
    return closeTask(titleText);
}

QCoro::Task<void> BoardWorkspaceModel::closeTask(QString titleText)
{
    QPointer<BoardWorkspaceModel> self(this);
    // The rename comes before pending is asked for, so a save it starts is among those waited for.
    rename(titleText);
    auto waiting = m_session->pending();
    co_await waiting;
    // Any failure, including an earlier one not yet reloaded, keeps the board open with its
    // unsaved changes.
    if (!self || self->m_session->failed() || self->m_saveError)
        co_return;
    self->m_deps.clearSelectedAsset();
    emit self->closed();
}
