/*
 * Turns the rows of a model into delegate items placed inside this item, keeping live just those
 * near the viewport. Setters and model signals compute no geometry themselves: they call polish(),
 * so several changes before a frame cost one pass through updatePolish(). That pass recomputes the
 * tile boxes if an input to them changed, then matches the live cells to the boxes in range; a
 * scroll needs just the matching. A cell sits either in m_cells under its tile's index or hidden
 * in m_pool, ready for reuse.
 */
#include "features/asset_grid/layout/asset_grid_layout_item.h"

#include "delegate_item.h"
#include "justified_layout.h"
#include "masonry_layout.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSet>
#include <algorithm>

Q_LOGGING_CATEGORY(lcGridLayout, "quonta.grid.layout")

AssetGridLayout::AssetGridLayout(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents, false);
}

AssetGridLayout::~AssetGridLayout()
{
    // A cell is never left in both containers, so these two deletions cannot meet the same item
    // twice.
    for (QQuickItem *cell : std::as_const(m_cells))
        delete cell;
    qDeleteAll(m_pool);
}

void AssetGridLayout::setMode(Mode mode)
{
    if (m_mode == mode)
        return;
    m_mode = mode;
    // A new mode lays out afresh: no cell keeps the place it had in the old one.
    releaseAll();
    emit modeChanged();
    geometryInputsChanged();
}

void AssetGridLayout::setTileExtent(double extent)
{
    if (qFuzzyCompare(m_tileExtent, extent))
        return;
    m_tileExtent = extent;
    emit tileExtentChanged();
    geometryInputsChanged();
}

void AssetGridLayout::setModel(QAbstractItemModel *model)
{
    if (m_model == model)
        return;
    // Dropped first, so that the previous model can no longer mark this grid's sizes dirty.
    m_modelConnections.disconnectAll();
    m_model = model;
    if (model) {
        // Any structural change rereads the sizes of the whole list, once per polish however many
        // signals arrive. When the model is destroyed, m_model has already become null, so the
        // next relayout finds no rows and the cells are released.
        const auto changed = [this] { sizesChanged(); };
        m_modelConnections = {
            connect(model, &QAbstractItemModel::modelReset, this, changed),
            connect(model, &QAbstractItemModel::rowsInserted, this, changed),
            connect(model, &QAbstractItemModel::rowsRemoved, this, changed),
            connect(model, &QAbstractItemModel::rowsMoved, this, changed),
            connect(model, &QAbstractItemModel::layoutChanged, this, changed),
            // An edit of anything but the pixel size (a rating, a name) moves no tile.
            connect(model, &QAbstractItemModel::dataChanged, this,
                    [this](const QModelIndex &, const QModelIndex &, const QList<int> &roles) {
                        // An empty role list means that any role may have changed.
                        if (!m_model || roles.isEmpty())
                            return sizesChanged();
                        const QHash<int, QByteArray> names = m_model->roleNames();
                        for (int role : roles)
                            if (names.value(role) == m_widthRole.toUtf8() || names.value(role) == m_heightRole.toUtf8())
                                return sizesChanged();
                    }),
            connect(model, &QObject::destroyed, this, changed),
        };
    }
    emit modelChanged();
    sizesChanged();
}

void AssetGridLayout::setWidthRole(const QString &role)
{
    if (m_widthRole == role)
        return;
    m_widthRole = role;
    emit widthRoleChanged();
    sizesChanged();
}

void AssetGridLayout::setHeightRole(const QString &role)
{
    if (m_heightRole == role)
        return;
    m_heightRole = role;
    emit heightRoleChanged();
    sizesChanged();
}

void AssetGridLayout::setDelegate(QQmlComponent *delegate)
{
    if (m_delegate == delegate)
        return;
    // The order matters: the live cells join the pool first, so the deletion below also takes
    // them. Items made by the old delegate must not be handed out for the new one. The tile boxes
    // do not depend on the delegate, so a polish without a relayout is enough.
    releaseAll();
    qDeleteAll(std::exchange(m_pool, {}));
    m_delegate = delegate;
    emit delegateChanged();
    polish();
}

void AssetGridLayout::setViewportY(double y)
{
    if (m_viewportY == y)
        return;
    m_viewportY = y;
    emit viewportYChanged();
    // The layout stays valid while scrolling; only the choice of live cells is made again.
    polish();
}

void AssetGridLayout::setViewportHeight(double height)
{
    if (m_viewportHeight == height)
        return;
    m_viewportHeight = height;
    emit viewportHeightChanged();
    polish();
}

void AssetGridLayout::setCacheExtent(double extent)
{
    if (m_cacheExtent == extent)
        return;
    m_cacheExtent = extent;
    emit cacheExtentChanged();
    polish();
}

void AssetGridLayout::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Height is no input to the layout. relayout() sets the implicit height, which can change the
    // height, so reacting to that here would ask for a second, identical layout.
    if (newGeometry.width() != oldGeometry.width())
        geometryInputsChanged();
}

void AssetGridLayout::sizesChanged()
{
    // Both flags are needed: relayout() is the one place that reads the sizes, and it runs only
    // when m_layoutDirty is set.
    m_sizesDirty = true;
    geometryInputsChanged();
}

void AssetGridLayout::geometryInputsChanged()
{
    m_layoutDirty = true;
    polish();
}

void AssetGridLayout::forceLayout()
{
    updatePolish();
}

double AssetGridLayout::layoutRowsAddedAbove(int count)
{
    // The viewport may start above this item (the headers show) or in a gap between tiles.
    const double top = std::max(0.0, m_viewportY);
    // Taken before forceLayout(), while m_layout still describes the rows as they were. If the
    // first visible tile was index 3 at top 100 and 2 rows came in front, it is index 5
    // afterwards; at top 400 the answer is 300.
    const QList<TileGeometry> before = m_layout.visibleTiles(top, top + std::max(1.0, m_viewportHeight));
    forceLayout();
    if (before.isEmpty() || count <= 0)
        return 0;
    const int moved = before.constFirst().index + count;
    const QList<TileGeometry> &tiles = m_layout.tiles();
    return moved < tiles.size() ? tiles.at(moved).top - before.constFirst().top : 0;
}

void AssetGridLayout::updatePolish()
{
    if (m_layoutDirty)
        relayout();
    placeCells();
}

void AssetGridLayout::relayout()
{
    // The sizes are kept between layouts, so a change of width, mode or tile extent does not read
    // the model again.
    if (m_sizesDirty) {
        m_sizesDirty = false;
        m_sizes.clear();
        if (m_model) {
            const QHash<int, QByteArray> names = m_model->roleNames();
            const int widthRole = names.key(m_widthRole.toUtf8(), -1);
            const int heightRole = names.key(m_heightRole.toUtf8(), -1);
            const int rows = m_model->rowCount();
            m_sizes.reserve(rows);
            // A missing, null or non-numeric value becomes an unknown side, not a length of 0.
            const auto side = [](const QVariant &v) -> std::optional<qint32> {
                bool ok = false;
                const int value = v.toInt(&ok);
                return v.isValid() && !v.isNull() && ok ? std::optional<qint32>(value) : std::nullopt;
            };
            for (int row = 0; row < rows; ++row) {
                const QModelIndex index = m_model->index(row, 0);
                m_sizes.append({widthRole < 0 ? std::nullopt : side(index.data(widthRole)),
                                heightRole < 0 ? std::nullopt : side(index.data(heightRole))});
            }
        }
    }
    // Cleared before the implicit height is set below: bindings that react to the height may
    // change the width, and the flag raised by that must survive for another pass.
    m_layoutDirty = false;
    const double w = width();
    switch (m_mode) {
    case Mode::List:
        m_layout = computePrecomputedListLayout(int(m_sizes.size()), w, m_tileExtent);
        break;
    case Mode::Grid:
        m_layout = computeUniformGridLayout(int(m_sizes.size()), w, m_tileExtent);
        break;
    case Mode::Masonry:
        m_layout = computePrecomputedMasonryLayout(m_sizes, w, m_tileExtent);
        break;
    case Mode::Justified:
        m_layout = computeJustifiedLayout(m_sizes, w, m_tileExtent);
        break;
    }
    // Covers the whole list, not just the live cells, so the surrounding content can scroll
    // through all of it.
    setImplicitHeight(m_layout.totalHeight());
}

void AssetGridLayout::placeCells()
{
    // With the viewport at 1000, 800 high, and a cache extent of 250, tiles meeting 750 to 2050
    // get a cell. Without a delegate no tile is wanted, and the loop below releases each live
    // cell.
    const double start = m_viewportY - m_cacheExtent;
    const double end = m_viewportY + m_viewportHeight + m_cacheExtent;
    const QList<TileGeometry> tiles = m_delegate ? m_layout.visibleTiles(start, end) : QList<TileGeometry>();
    QSet<int> wanted;
    for (const TileGeometry &tile : tiles)
        wanted.insert(tile.index);
    const int before = int(m_cells.size());
    // Releasing comes before taking, so cells that left at one edge can serve the tiles entering
    // at the other in the same pass.
    for (auto it = m_cells.begin(); it != m_cells.end();) {
        if (wanted.contains(it.key())) {
            ++it;
            continue;
        }
        releaseCell(it.value());
        it = m_cells.erase(it);
    }
    bool changed = before != m_cells.size();
    // Cells on screen come first: while this pass makes new ones, the cells of the cache band
    // above and below that would have to be made (none pooled) wait for the next frame, so a
    // first page or a jump shows a frame's worth of work sooner.
    const double shownFrom = m_viewportY;
    const double shownTo = m_viewportY + m_viewportHeight;
    const auto onScreen = [&](const TileGeometry &tile) { return tile.top < shownTo && tile.top + tile.height > shownFrom; };
    const bool makingOnScreen = std::any_of(tiles.cbegin(), tiles.cend(),
                                            [&](const TileGeometry &tile) { return !m_cells.contains(tile.index) && onScreen(tile); });
    bool deferred = false;
    for (const TileGeometry &tile : tiles) {
        QQuickItem *cell = m_cells.value(tile.index);
        const bool fresh = !cell;
        // A pooled cell may still go to the cache band, as reusing one costs no creation. With an
        // empty pool and 12 new tiles, 8 of them on screen, this pass makes 8 and leaves 4.
        if (fresh && makingOnScreen && m_pool.isEmpty() && !onScreen(tile)) {
            deferred = true;
            continue;
        }
        if (fresh) {
            cell = takeCell(tile);
            if (!cell)
                return;
            m_cells.insert(tile.index, cell);
            changed = true;
        }
        // Only what changed is written, so a cell that stays in range is left alone.
        if (fresh || cell->property("index").toInt() != tile.index)
            cell->setProperty("index", tile.index);
        // A kept cell can still need a new box, since a change of width or tile extent releases no
        // cells.
        if (fresh || cell->property("tileWidth").toDouble() != tile.width)
            cell->setProperty("tileWidth", tile.width);
        if (fresh || cell->property("tileHeight").toDouble() != tile.height)
            cell->setProperty("tileHeight", tile.height);
        cell->setPosition({tile.left, tile.top});
        cell->setSize({tile.width, tile.height});
        cell->setVisible(true);
    }
    // Emitted after the loop, when the cells of this pass have their places.
    if (changed)
        emit cellsChanged();
    if (deferred)
        placeCacheBandAfterFrame();
}

void AssetGridLayout::placeCacheBandAfterFrame()
{
    // One request at a time; further passes before it fires rely on the one already waiting.
    if (m_cacheBandPending)
        return;
    m_cacheBandPending = true;
    QPointer<AssetGridLayout> self(this);
    const auto again = [self] {
        if (!self)
            return;
        // frameSwapped repeats with each frame, so the connection is cut after its first use. The
        // next pass finds the on-screen cells in place and may then create those of the band.
        QObject::disconnect(self->m_cacheBandFrame);
        self->m_cacheBandPending = false;
        self->polish();
    };
    // Queued because frameSwapped can be emitted on the render thread, while polish() belongs on
    // the item's own. A window that is not exposed may swap no frame, so there the event loop
    // triggers the next pass instead.
    if (QQuickWindow *shown = window(); shown && shown->isExposed())
        m_cacheBandFrame = connect(shown, &QQuickWindow::frameSwapped, this, again, Qt::QueuedConnection);
    else
        QMetaObject::invokeMethod(this, again, Qt::QueuedConnection);
}

QQuickItem *AssetGridLayout::takeCell(const TileGeometry &tile)
{
    // A pooled cell comes back hidden, with index -1 and its former size; placeCells() treats it
    // as fresh and writes the new values. The tile's values are passed here only when a new item
    // is made.
    if (!m_pool.isEmpty())
        return m_pool.takeLast();
    return makeDelegateItem(m_delegate, this,
                            {{QStringLiteral("index"), tile.index},
                             {QStringLiteral("tileWidth"), tile.width},
                             {QStringLiteral("tileHeight"), tile.height}},
                            lcGridLayout());
}

void AssetGridLayout::releaseCell(QQuickItem *cell)
{
    // Does not touch m_cells: the caller must remove the entry, or the cell could be handed out
    // again while still listed under its old index.
    cell->setVisible(false);
    cell->setProperty("index", -1);
    m_pool.append(cell);
}

void AssetGridLayout::releaseAll()
{
    for (QQuickItem *cell : std::as_const(m_cells))
        releaseCell(cell);
    const bool had = !m_cells.isEmpty();
    m_cells.clear();
    if (had)
        emit cellsChanged();
}
