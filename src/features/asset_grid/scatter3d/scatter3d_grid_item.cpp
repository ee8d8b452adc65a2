/*
 * Places the cards of a 3D gallery inside a scrolling view. Changes to the scene's inputs are
 * stored in members and answered with polish(), and updatePolish() later builds the scene from
 * those members and puts one card on each of its entries. Assets are copied from the model, and
 * settings and selection come from the scope's providers. A card lives either in m_cards, under
 * its asset id, or in m_pool, while m_cellOf ties it to its cell in both. Steps that have to wait
 * for the current frame, such as starting a pending selection or clearing the hover, go through
 * afterFrame().
 */
#include "scatter3d_grid_item.h"

#include "features/asset_grid/layout/delegate_item.h"
#include "core/grid/grid_scope.h"
#include "core/grid/grid_selection.h"
#include "core/settings/settings_scope.h"
#include "features/asset_grid/cards/asset_hover_provider.h"
#include "core/providers/app_scope.h"

#include <QLoggingCategory>
#include <QQuickWindow>

Q_LOGGING_CATEGORY(lcScatter3D, "quonta.grid.scatter3d")

SliverPrecomputedScatter3DGrid::SliverPrecomputedScatter3DGrid(QQuickItem *parent)
    : QQuickItem(parent), m_animator([this] { return m_time.elapsed(); })
{
    // The animator reads its time from this clock, and elapsed() is undefined on a timer that was
    // never started.
    m_time.start();
    setFlag(ItemHasContents, false);
    // Cards lean out of the box and the backdrop follows the viewport: nothing is clipped.
    setClip(false);
}

SliverPrecomputedScatter3DGrid::~SliverPrecomputedScatter3DGrid()
{
    // QObject drops connections only in its own destructor, after this class's members are gone,
    // and these handlers use those members.
    QObject::disconnect(m_frameConnection);
    m_scopeConnections.disconnectAll();
    m_modelConnections.disconnectAll();
}

void SliverPrecomputedScatter3DGrid::setScope(AppScope *scope)
{
    if (scope == m_scope)
        return;
    m_scopeConnections.disconnectAll();
    m_scope = scope;
    if (scope) {
        Gallery3DSettingsController *settings = SettingsScope::of(*scope).gallery3DSettingsControllerProvider();
        m_scopeConnections << connect(settings, &AsyncProviderBase::stateChanged, this, [this] { readSettings(); });
        GridSelectionNotifier *selection = GridScope::of(*scope).gridSelectionProvider();
        m_scopeConnections << connect(selection, &GridSelectionNotifier::selectedIdsChanged, this, [this] { readSelection(); });
    }
    // The connections report only later changes, so the current state is read at once. Without a
    // scope these two calls fall back to default settings and no selection.
    readSettings();
    readSelection();
    emit scopeChanged();
}

void SliverPrecomputedScatter3DGrid::setModel(QAbstractItemModel *model)
{
    if (model == m_model)
        return;
    m_modelConnections.disconnectAll();
    m_model = model;
    if (model) {
        // One handler serves every kind of change: the whole list is read again, so no row
        // arithmetic has to be kept right.
        const auto read = [this] { readAssets(); };
        m_modelConnections << connect(model, &QAbstractItemModel::modelReset, this, read)
                           << connect(model, &QAbstractItemModel::rowsInserted, this, read)
                           << connect(model, &QAbstractItemModel::rowsRemoved, this, read)
                           << connect(model, &QAbstractItemModel::rowsMoved, this, read)
                           << connect(model, &QAbstractItemModel::dataChanged, this, read);
    }
    readAssets();
    emit modelChanged();
}

void SliverPrecomputedScatter3DGrid::setZoomLevel(double zoom)
{
    if (zoom == m_zoomLevel)
        return;
    m_zoomLevel = zoom;
    // polish() only schedules a pass, so several setters called in a row lead to one rebuild. Zoom
    // leaves the height alone, which depends on the asset count, the depth spacing and the
    // viewport.
    polish();
    emit zoomLevelChanged();
}

void SliverPrecomputedScatter3DGrid::setSquareCards(bool square)
{
    if (square == m_squareCards)
        return;
    m_squareCards = square;
    polish();
    emit squareCardsChanged();
}

// Deletes the shown and the pooled cards alike, since both were made from the delegates being
// replaced. m_cellOf is keyed by card pointer and has to be emptied with them.
void SliverPrecomputedScatter3DGrid::dropCards()
{
    for (Scatter3DPositionedCard *card : std::as_const(m_cards))
        delete card;
    m_cards.clear();
    qDeleteAll(m_pool);
    m_pool.clear();
    m_cellOf.clear();
}

void SliverPrecomputedScatter3DGrid::setDelegate(QQmlComponent *delegate)
{
    if (delegate == m_delegate)
        return;
    dropCards();
    m_delegate = delegate;
    polish();
    emit delegateChanged();
}

void SliverPrecomputedScatter3DGrid::setCellDelegate(QQmlComponent *delegate)
{
    if (delegate == m_cellDelegate)
        return;
    // A cell is made only when its card is made, so a pooled card would bring back a cell of the
    // old delegate.
    dropCards();
    m_cellDelegate = delegate;
    polish();
    emit cellDelegateChanged();
}

void SliverPrecomputedScatter3DGrid::setScrollOffset(double offset)
{
    if (offset == m_scrollOffset)
        return;
    m_scrollOffset = offset;
    // While scrolling the scene leans towards where the pointer is (or last was).
    if (!m_hoverPosition.isNull() && m_pointerAnchor != m_hoverPosition) {
        // Only scrolling moves the anchor: a pointer crossing a still gallery changes
        // hoverPosition but not the scene. Once the pointer has left, the position is null and the
        // old anchor stays.
        m_pointerAnchor = m_hoverPosition;
        emit pointerAnchorChanged();
    }
    polish();
    emit scrollOffsetChanged();
}

void SliverPrecomputedScatter3DGrid::setViewportTop(double top)
{
    if (top == m_viewportTop)
        return;
    m_viewportTop = top;
    polish();
    emit viewportTopChanged();
}

void SliverPrecomputedScatter3DGrid::setViewportHeight(double height)
{
    if (height == m_viewportHeight)
        return;
    m_viewportHeight = height;
    updateHeight();
    polish();
    emit viewportHeightChanged();
}

void SliverPrecomputedScatter3DGrid::setHoverPosition(QPointF position)
{
    // Under a pixel of travel nothing is rebuilt. Leaving, (0, 0), always counts.
    const QPointF d = position - m_hoverPosition;
    // The distance is taken from the last accepted position, so slow movement adds up: from (10,
    // 10), a move to (10.5, 10) is dropped, but the next one to (11, 10) gives 1 and counts.
    if (!position.isNull() && d.x() * d.x() + d.y() * d.y() < 1)
        return;
    // Still needed for (0, 0), which skips the distance test: a second leave must not signal
    // again.
    if (position == m_hoverPosition)
        return;
    m_hoverPosition = position;
    emit hoverPositionChanged();
}

QString SliverPrecomputedScatter3DGrid::backgroundType() const
{
    switch (m_settings.background.type) {
    case Gallery3DBackgroundType::image:
        return QStringLiteral("image");
    case Gallery3DBackgroundType::video:
        return QStringLiteral("video");
    case Gallery3DBackgroundType::color:
        break;
    }
    return QStringLiteral("color");
}

void SliverPrecomputedScatter3DGrid::readAssets()
{
    m_assets.clear();
    if (m_model) {
        const QHash<int, QByteArray> names = m_model->roleNames();
        // Roles are found by name, so the model may number them freely. The id's role is called
        // assetId, and a name the model lacks gives -1.
        const int idRole = names.key("assetId", -1);
        const int widthRole = names.key("pixelWidth", -1);
        const int heightRole = names.key("pixelHeight", -1);
        const int rows = m_model->rowCount();
        m_assets.reserve(rows);
        for (int row = 0; row < rows; ++row) {
            const QModelIndex index = m_model->index(row, 0);
            m_assets.append({index.data(idRole).toString(), index.data(widthRole).toInt(), index.data(heightRole).toInt()});
        }
    }
    updateHeight();
    polish();
}

void SliverPrecomputedScatter3DGrid::readSettings()
{
    Gallery3DSettings read;
    if (m_scope) {
        const auto &state = SettingsScope::of(*m_scope).gallery3DSettingsControllerProvider()->state();
        if (state.hasValue())
            read = state.value();
    }
    // What the scene reads, also for the height: a stored spacing of 0 would give no range.
    const Gallery3DSettings clamped = clampedScatter3DSettings(read);
    // Compared after clamping, so a stored change that lands on the same limit rebuilds nothing.
    if (clamped == m_settings)
        return;
    // The getters read m_settings, so the old values are taken before it is replaced. The signals
    // go out only after the whole set is in place, and a handler that reads several properties
    // sees them agree.
    const double depthBefore = depthSpacing();
    const QString typeBefore = backgroundType();
    const QColor colorBefore = backgroundColor();
    const QString sourceBefore = backgroundSource();
    const double overlayBefore = overlayOpacity();
    m_settings = clamped;
    updateHeight();
    polish();
    if (depthSpacing() != depthBefore)
        emit depthSpacingChanged();
    if (backgroundType() != typeBefore)
        emit backgroundTypeChanged();
    if (backgroundColor() != colorBefore)
        emit backgroundColorChanged();
    if (backgroundSource() != sourceBefore)
        emit backgroundSourceChanged();
    if (overlayOpacity() != overlayBefore)
        emit overlayOpacityChanged();
}

void SliverPrecomputedScatter3DGrid::readSelection()
{
    // Only a single selected asset counts: none or several leave this empty.
    std::optional<QString> id;
    if (m_scope) {
        const QStringList ids = GridScope::of(*m_scope).gridSelectionProvider()->selectedIds();
        if (ids.size() == 1)
            id = ids.first();
    }
    if (id == m_selectedId)
        return;
    m_selectedId = id;
    polish();
}

void SliverPrecomputedScatter3DGrid::updateHeight()
{
    const double viewport = m_viewportHeight > 0 ? m_viewportHeight : (window() ? window()->height() : 0);
    // With 100 assets, a spacing of 50 and a viewport of 800 this gives 5800, which is 5000 more
    // than one viewport: one spacing per asset. An empty gallery takes no height at all.
    setImplicitHeight(m_assets.isEmpty() ? 0 : m_assets.size() * m_settings.depthSpacing + viewport);
}

void SliverPrecomputedScatter3DGrid::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Height is left out because the scene is built from the viewport's height, not from this
    // item's own.
    if (newGeometry.width() != oldGeometry.width())
        polish();
}

void SliverPrecomputedScatter3DGrid::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    // The window's height stands in for a viewport height not yet set, so a change of window can
    // change both the range and the scene.
    if (change == ItemSceneChange) {
        updateHeight();
        polish();
    }
}

void SliverPrecomputedScatter3DGrid::afterFrame(std::function<void()> step)
{
    QPointer<SliverPrecomputedScatter3DGrid> self(this);
    auto run = [self, step = std::move(step)] {
        if (self)
            step();
    };
    // An unexposed window may swap no frame, so the step then goes through the event loop instead.
    // With threaded rendering frameSwapped comes from the render thread, and the queued connection
    // brings the step back to this item's thread.
    if (QQuickWindow *shown = window(); shown && shown->isExposed()) {
        // The handler has to disconnect itself, but the handle exists only once connect() has
        // returned. Sharing it lets the handler see the value assigned afterwards.
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = connect(shown, &QQuickWindow::frameSwapped, this, [connection, run] {
            QObject::disconnect(*connection);
            run();
        }, Qt::QueuedConnection);
    } else {
        QMetaObject::invokeMethod(this, run, Qt::QueuedConnection);
    }
}

void SliverPrecomputedScatter3DGrid::updatePolish()
{
    const double progress = m_animator.sync(m_selectedId);
    if (m_animator.pendingSelectedId()) {
        // The id is copied into the step, as the selection may change before the step runs.
        const QString pending = *m_animator.pendingSelectedId();
        afterFrame([this, pending] {
            m_animator.startPending(pending);
            polish();
        });
    }
    const bool progressMoved = progress != m_progress;
    // Stored before placeCards(), which passes it to the scene. Its signal waits until the cards
    // stand at their new places.
    m_progress = progress;
    placeCards();
    if (progressMoved)
        emit selectionProgressChanged();
    // While the fly-in moves, every frame is built again, up to the one that reaches 1 (read from
    // this frame's progress: the clock may pass the end between two reads).
    if (m_selectedId && !m_animator.pendingSelectedId() && progress < 1) {
        if (QQuickWindow *shown = window(); shown && shown->isExposed()) {
            // Several passes can run before the signal comes, for instance while scrolling.
            // Dropping the earlier connection keeps a single one waiting.
            QObject::disconnect(m_frameConnection);
            m_frameConnection = connect(shown, &QQuickWindow::afterAnimating, this, [this] {
                QObject::disconnect(m_frameConnection);
                polish();
            });
            // Asks for the next frame, without which an idle window would not emit afterAnimating.
            shown->update();
        } else {
            QMetaObject::invokeMethod(this, [this] { polish(); }, Qt::QueuedConnection);
        }
    }
}

void SliverPrecomputedScatter3DGrid::placeCards()
{
    const int countBefore = cardCount();
    const double viewportHeight = m_viewportHeight > 0 ? m_viewportHeight : (window() ? window()->height() : 0);
    Scatter3DSceneInput input;
    input.assets = &m_assets;
    input.squareCards = m_squareCards;
    input.pointerAnchor = m_pointerAnchor;
    input.selectedAssetId = m_selectedId;
    input.settings = m_settings;
    input.viewportSize = QSizeF(width(), viewportHeight);
    input.scrollOffset = m_scrollOffset;
    input.selectionProgress = m_progress;
    input.zoomLevel = m_zoomLevel;
    // Without a delegate the scene is empty, so the code below releases every card.
    m_scene = m_delegate ? buildScatter3DScene(input) : QList<Scatter3DSceneEntry>();

    // Cards still in the scene move from m_cards to kept, and what remains is released. With cards
    // a, b, c and a scene of b, c, d, the first two are reused and a is left over. It reaches the
    // pool only after the loop, so d needs a card pooled earlier or a new one.
    QHash<QString, Scatter3DPositionedCard *> kept;
    kept.reserve(m_scene.size());
    for (int order = 0; order < m_scene.size(); ++order) {
        const Scatter3DSceneEntry &e = m_scene.at(order);
        Scatter3DPositionedCard *card = m_cards.take(e.assetId);
        const bool fresh = !card;
        if (fresh) {
            // A null card ends the loop, since the same delegate would most likely fail for each
            // further entry too. Cards not reached by then are released below.
            card = takeCard(e);
            if (!card)
                break;
        }
        kept.insert(e.assetId, card);
        // A card leaving the interactive zone drops its lift (the card) and the hover (here).
        if (!fresh && !e.isInteractive && card->interactive())
            clearHoverIfCurrent(e.assetId);
        // The card is laid out at its size before projection and scaled to the projected one:
        // its cell's layout, its picture's decode size and its layer's texture stay the same
        // from frame to frame.
        const QSizeF base = scatter3DCardSize(m_assets.at(e.index), m_squareCards, m_zoomLevel);
        // Read before place(), which overwrites the card's index. An asset kept under its id still
        // changes index when rows are inserted before it.
        const bool moved = card->index() != e.index;
        card->place(e, base, m_viewportTop);
        if (QQuickItem *cell = m_cellOf.value(card)) {
            if (fresh || moved)
                cell->setProperty("index", e.index);
            // A new cell starts with a tile of 0 by 0 and gets its real size here on its first
            // pass.
            if (cell->size() != base) {
                cell->setProperty("tileWidth", base.width());
                cell->setProperty("tileHeight", base.height());
                cell->setSize(base);
            }
        }
        // Farthest first: each card stacks above the ones before it.
        card->setZ(order);
    }
    // Those that left the window.
    for (auto it = m_cards.cbegin(); it != m_cards.cend(); ++it)
        releaseCard(it.key(), it.value());
    m_cards = kept;
    if (cardCount() != countBefore)
        emit cardCountChanged();
}

Scatter3DPositionedCard *SliverPrecomputedScatter3DGrid::takeCard(const Scatter3DSceneEntry &entry)
{
    // A pooled card comes back hidden, with its cell's index at -1. The caller counts it as fresh,
    // so both are set again.
    if (!m_pool.isEmpty())
        return m_pool.takeLast();
    QQuickItem *made = makeDelegateItem(m_delegate, this, {{QStringLiteral("index"), entry.index}, {QStringLiteral("assetId"), entry.assetId}},
                                        lcScatter3D());
    auto *card = qobject_cast<Scatter3DPositionedCard *>(made);
    if (!card) {
        if (made)
            qCWarning(lcScatter3D) << "the gallery's delegate is not a Scatter3DPositionedCard";
        delete made;
        return nullptr;
    }
    // A delegate without this property gives null here, and its card then works without a cell.
    auto *holder = card->property("cellHolder").value<QQuickItem *>();
    if (holder && m_cellDelegate) {
        QQuickItem *cell = makeDelegateItem(m_cellDelegate, holder,
                                            {{QStringLiteral("index"), entry.index},
                                             {QStringLiteral("tileWidth"), 0.0},
                                             {QStringLiteral("tileHeight"), 0.0}},
                                            lcScatter3D());
        if (cell)
            m_cellOf.insert(card, cell);
    }
    return card;
}

void SliverPrecomputedScatter3DGrid::releaseCard(const QString &assetId, Scatter3DPositionedCard *card)
{
    card->release();
    // The cell stays in the pooled card, and -1 tells it that it stands for no row.
    if (QQuickItem *cell = m_cellOf.value(card))
        cell->setProperty("index", -1);
    clearHoverIfCurrent(assetId);
    m_pool.append(card);
}

void SliverPrecomputedScatter3DGrid::clearHoverIfCurrent(const QString &assetId)
{
    // After the frame: the card that held the hover is no longer under the pointer's control.
    afterFrame([this, assetId] {
        // Checked when the step runs, since the scope may have gone or the gallery been hidden
        // since it was queued.
        if (!m_scope || !isVisible())
            return;
        AssetHover *hover = AssetHoverScope::of(*m_scope).assetHoverProvider();
        // The pointer may have reached another card by now, and that card's hover must stay.
        if (hover->assetId() == assetId)
            hover->clear();
    });
}

// Defined here because the header only forward-declares AppScope, and converting the QPointer
// needs the full type.
AppScope *SliverPrecomputedScatter3DGrid::scope() const { return m_scope; }
