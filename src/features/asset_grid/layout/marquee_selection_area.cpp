/*
 * Watches the mouse over the grid's content and drives a MarqueeSelectionController with it.
 * Events of child items come through childMouseEventFilter(), presses no child takes come through
 * the item's own handlers, and both paths meet in observe(). The controller reaches the scroll
 * view, the coordinates and the selection signal through lambdas. The rectangle's state lives in
 * m_notifier, which stays when the controller is replaced.
 */
#include "features/asset_grid/layout/marquee_selection_area.h"

#include "features/asset_grid/layout/flickable_scroll.h"

#include <QLoggingCategory>
#include <QMouseEvent>

Q_DECLARE_LOGGING_CATEGORY(lcGridLayout)

MarqueeSelectionArea::MarqueeSelectionArea(QQuickItem *parent) : QQuickItem(parent)
{
    // Without this flag Qt never calls childMouseEventFilter(), and drags starting over the
    // content would go unnoticed.
    setFiltersChildMouseEvents(true);
    setAcceptedMouseButtons(Qt::AllButtons);
    makeController();
    connect(&m_notifier, &MarqueeSelectionNotifier::activeChanged, this, &MarqueeSelectionArea::activeChanged);
    connect(&m_notifier, &MarqueeSelectionNotifier::selectionRectChanged, this, &MarqueeSelectionArea::selectionRectChanged);
}

void MarqueeSelectionArea::makeController()
{
    delete m_controller;
    // The registry pointer is fixed here, so a new registry needs a new controller; the flickable
    // is looked up on each call and does not. No tick functions are given, so the controller uses
    // its own timer.
    m_controller = new MarqueeSelectionController(
        {
            .registry = m_registry ? m_registry.data() : &m_noCards,
            .notifier = &m_notifier,
            .scrollPosition = [this]() -> std::optional<MarqueeSelectionController::ScrollPosition> {
                if (!m_flickable)
                    return std::nullopt;
                const FlickableScroll scroll = flickableScroll(*m_flickable);
                return MarqueeSelectionController::ScrollPosition{scroll.offset, scroll.maxExtent};
            },
            .jumpTo = [this](double offset) {
                if (m_flickable)
                    setFlickableOffset(*m_flickable, offset);
            },
            .overlaySize = [this] { return size(); },
            .toLocal = [this](QPointF scenePoint) { return mapFromScene(scenePoint); },
            .selectMultiple = [this](const QStringList &ids) { emit selectionChanged(ids); },
        },
        this);
}

void MarqueeSelectionArea::setFlickable(QQuickItem *flickable)
{
    if (m_flickable == flickable)
        return;
    m_flickable = flickable;
    emit flickableChanged();
}

void MarqueeSelectionArea::setRegistry(AssetItemRegistry *registry)
{
    if (m_registry == registry)
        return;
    if (m_registry)
        disconnect(m_registry, nullptr, this, nullptr);
    m_registry = registry;
    // The new controller starts with no drag and would never end this one, so the rectangle has to
    // be closed here.
    if (m_notifier.isActive())
        m_notifier.end();
    makeController();
    emit registryChanged();
}

QRectF MarqueeSelectionArea::selectionRect() const
{
    const auto rect = m_notifier.state().selectionRect();
    if (!rect)
        return {};
    return QRectF(mapFromScene(rect->topLeft()), mapFromScene(rect->bottomRight()));
}

QString MarqueeSelectionArea::statusText() const
{
    const auto rect = m_notifier.state().selectionRect();
    if (!rect)
        return {};
    const AssetItemRegistry *registry = m_registry ? m_registry.data() : &m_noCards;
    // Hits are counted against the rectangle as it is now, so they can be fewer than the selected
    // ids, which keep cards it has since left.
    return marqueeStatusText(registry->registeredCount(), int(registry->getIntersectingItems(*rect).size()), *rect);
}

void MarqueeSelectionArea::observe(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        m_primaryPress = static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
        m_controller->pointerDown(static_cast<QMouseEvent *>(event)->scenePosition());
        break;
    case QEvent::MouseMove:
        m_controller->pointerMove(static_cast<QMouseEvent *>(event)->scenePosition());
        break;
    case QEvent::MouseButtonRelease: {
        // The text must be made before pointerUp(), which ends the rectangle and would leave it
        // empty.
        if (m_notifier.isActive())
            qCDebug(lcGridLayout).noquote() << "[Marquee]" << statusText();
        const bool click = m_controller->pointerUp();
        // A background tap needs the left button on both press and release; the controller itself
        // does not tell buttons apart.
        if (click && m_primaryPress && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            emit backgroundTapped();
        break;
    }
    default:
        break;
    }
}

bool MarqueeSelectionArea::childMouseEventFilter(QQuickItem *, QEvent *event)
{
    // Watched only: the content gets every event as if this layer were not there.
    observe(event);
    return false;
}

// Presses on space no child takes come here; keeping them lets their moves follow.
void MarqueeSelectionArea::mousePressEvent(QMouseEvent *event)
{
    // This press skips observe(), so it starts no drag. A right press on a child still reaches the
    // controller through the filter.
    if (event->button() == Qt::RightButton) {
        const AssetItemRegistry *registry = m_registry ? m_registry.data() : &m_noCards;
        const QPointF at = event->scenePosition();
        if (registry->getIntersectingItems(QRectF(at, QSizeF(1, 1))).isEmpty())
            emit backgroundMenuRequested(at);
        event->accept();
        return;
    }
    observe(event);
    event->accept();
}

void MarqueeSelectionArea::mouseMoveEvent(QMouseEvent *event) { observe(event); }

void MarqueeSelectionArea::mouseReleaseEvent(QMouseEvent *event) { observe(event); }

// When the grab is lost no release may follow, so the drag is closed here. The click result is
// dropped, and after a normal release this changes nothing.
void MarqueeSelectionArea::mouseUngrabEvent() { m_controller->pointerUp(); }
