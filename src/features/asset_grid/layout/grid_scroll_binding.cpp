/*
 * Connects a Flickable to the scroll memory, which itself knows only callbacks. Position changes
 * and movement signals go in as plain scrolls or as user-caused notifications, while jumps,
 * deferred work and page requests come back out through the lambdas given at construction. The
 * Flickable is held by a guarded pointer, so with none attached, or one outside a window, the
 * memory sees no position and saves nothing.
 */
#include "features/asset_grid/layout/grid_scroll_binding.h"

#include "features/asset_grid/layout/flickable_scroll.h"

#include <QQuickWindow>

AssetGridScrollMemory::AssetGridScrollMemory(QObject *parent)
    : QObject(parent),
      m_memory(new GridScrollMemory(
          {
              .position = [this] { return position(); },
              .jumpTo = [this](double offset) {
                  if (m_flickable)
                      setFlickableOffset(*m_flickable, offset);
              },
              .afterFrame = [this](std::function<void()> work) { afterFrame(std::move(work)); },
              .loadMore = [this] { emit nextPageWanted(); },
              .loadPrevious = [this](double pixelsAbove) { emit scrolled(pixelsAbove); },
          },
          this))
{
    connect(m_memory, &GridScrollMemory::restoringChanged, this, &AssetGridScrollMemory::restoringChanged);
    connect(m_memory, &GridScrollMemory::hasUserScrolledChanged, this, &AssetGridScrollMemory::hasUserScrolledChanged);
}

void AssetGridScrollMemory::setFlickable(QQuickItem *flickable)
{
    if (m_flickable == flickable)
        return;
    // Without this the previous Flickable would keep reporting its moves, and they would be
    // handled as moves of the new one.
    if (m_flickable)
        disconnect(m_flickable, nullptr, this, nullptr);
    m_flickable = flickable;
    if (flickable) {
        // A Flickable's own signals, by name: its class is not public API.
        connect(flickable, SIGNAL(contentYChanged()), this, SLOT(contentYChanged()));
        connect(flickable, SIGNAL(movementStarted()), this, SLOT(userScrollStarted()));
        // This signal fires at the end of a drag as well as at its start; the slot reads the
        // current state to tell whether the user is still moving the view.
        connect(flickable, SIGNAL(draggingChanged()), this, SLOT(userScrollStarted()));
    }
    emit flickableChanged();
}

void AssetGridScrollMemory::setViewKey(const QString &key)
{
    if (m_viewKey == key)
        return;
    m_viewKey = key;
    emit viewKeyChanged();
    m_memory->syncScrollKey(key);
}

std::optional<GridScrollMemory::ScrollPosition> AssetGridScrollMemory::position() const
{
    if (!m_flickable || !m_flickable->window())
        return std::nullopt;
    const FlickableScroll scroll = flickableScroll(*m_flickable);
    return GridScrollMemory::ScrollPosition{scroll.offset, scroll.maxExtent, scroll.extentAfter};
}

void AssetGridScrollMemory::contentYChanged()
{
    // While the user drags, each move is the user's.
    if (m_flickable && m_flickable->property("dragging").toBool())
        m_memory->handleScrollNotification(GridScrollMemory::ScrollCause::drag, position() ? position()->offset : 0);
    // This comes after the drag notification because an offset above 0 is saved only for a view
    // already marked as scrolled by the user.
    m_memory->handleScroll();
}

void AssetGridScrollMemory::userScrollStarted()
{
    if (m_flickable && (m_flickable->property("dragging").toBool() || m_flickable->property("flicking").toBool()))
        if (const auto p = position())
            m_memory->handleScrollNotification(GridScrollMemory::ScrollCause::userDirection, p->offset);
}

void AssetGridScrollMemory::afterFrame(std::function<void()> work)
{
    QQuickWindow *window = m_flickable ? m_flickable->window() : nullptr;
    // No window means no frame to wait for. Running the work at once keeps a pending restore from
    // staying unfinished.
    if (!window) {
        work();
        return;
    }
    // frameSwapped comes from the render thread where there is one: run the work back here.
    auto connection = std::make_shared<QMetaObject::Connection>();
    // The handler must cut its own connection, which exists only once connect has returned, so
    // both it and the flag live in shared storage.
    auto done = std::make_shared<bool>(false);
    *connection = connect(window, &QQuickWindow::frameSwapped, this, [connection, done, work = std::move(work)] {
        QObject::disconnect(*connection);
        if (!std::exchange(*done, true)) // a second frame may already be queued
            work();
    }, Qt::QueuedConnection);
    // An idle window draws nothing by itself; this requests the frame whose swap triggers the
    // work.
    window->update();
}
