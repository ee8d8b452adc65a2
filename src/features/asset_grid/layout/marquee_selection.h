// The rubber band: a rectangle dragged over empty grid space selects every card it touches.
// MarqueeSelectionNotifier holds the rectangle being dragged; MarqueeSelectionController turns
// the overlay's pointer events into that rectangle, scrolls the grid while the pointer is near
// its top or bottom edge, and hands the touched ids to the grid selection.
#pragma once

#include "core/utils/property_notifier.h"
#include "asset_item_registry.h"

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QStringList>
#include <functional>
#include <optional>

struct MarqueeSelectionState {
    bool isActive = false;
    std::optional<QPointF> startPosition; // window coordinates
    double startScrollOffset = 0;
    std::optional<QPointF> currentPosition;
    double currentScrollOffset = 0;

    // The rectangle from the current position to the start point moved with the content, so the
    // rectangle's origin stays on the content while the grid scrolls under it.
    std::optional<QRectF> selectionRect() const;
    MarqueeSelectionState copyWith(QPointF position, double scrollOffset) const;
};

class MarqueeSelectionNotifier : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool active READ isActive NOTIFY activeChanged)
    Q_PROPERTY(QRectF selectionRect READ selectionRectOrEmpty NOTIFY selectionRectChanged)

public:
    explicit MarqueeSelectionNotifier(QObject *parent = nullptr) : QObject(parent) { m_notifier.prime(*this); }
    const MarqueeSelectionState &state() const { return m_state; }
    bool isActive() const { return m_state.isActive; }
    QRectF selectionRectOrEmpty() const { return m_state.selectionRect().value_or(QRectF()); }

    void start(QPointF position, double scrollOffset);
    // Only while active.
    void update(QPointF position, double scrollOffset);
    void end();

signals:
    void activeChanged();
    void selectionRectChanged();

private:
    // Emits the NOTIFY of each property whose value changed since the last publish.
    void publish() { m_notifier.publish(*this); }
    MarqueeSelectionState m_state;
    PropertyNotifier m_notifier;
};

// The drag starts after this much travel from the press.
inline constexpr double kMarqueeStartDistance = 5;
// Presses this close to the overlay's right edge belong to the scroll bar.
inline constexpr double kMarqueeScrollbarStrip = 25;
// Edge scrolling: the zone along the top and bottom edges, and the speed on the edge itself in
// pixels per tick, growing linearly beyond it.
inline constexpr double kMarqueeEdgeZone = 90;
inline constexpr double kMarqueeEdgeSpeed = 42;
inline constexpr int kMarqueeTickMs = 16;

// Pixels per tick for a pointer at local height y over an overlay h high: negative scrolls up.
// When the two zones overlap (h below 180) the top one wins.
double marqueeEdgeScrollSpeed(double y, double h);
// "Reg: 12 | Hit: 3 | 240x120": what a finished drag writes to the debug log.
QString marqueeStatusText(int registered, int hits, const QRectF &rect);

class MarqueeSelectionController : public QObject {
    Q_OBJECT

public:
    struct ScrollPosition {
        double offset = 0;
        double maxExtent = 0;
    };
    struct Dependencies {
        AssetItemRegistry *registry = nullptr;
        MarqueeSelectionNotifier *notifier = nullptr;
        // The grid's scroll view; none while it has no position.
        std::function<std::optional<ScrollPosition>()> scrollPosition;
        std::function<void(double offset)> jumpTo;
        // The overlay: its size and a window point in its own coordinates.
        std::function<QSizeF()> overlaySize;
        std::function<QPointF(QPointF scenePoint)> toLocal;
        // Replaces the grid selection with these ids (and clears the selected folder).
        std::function<void(const QStringList &ids)> selectMultiple;
        // Edge-scrolling ticks: start calling tick() every 16 ms, and stop. Empty: a timer of
        // the controller's own.
        std::function<void()> startTicking;
        std::function<void()> stopTicking;
    };

    explicit MarqueeSelectionController(Dependencies dependencies, QObject *parent = nullptr);
    ~MarqueeSelectionController() override;

    // Every press, move and release over the overlay, any button, in window coordinates.
    void pointerDown(QPointF scenePoint);
    void pointerMove(QPointF scenePoint);
    // True when the press went down on empty space and never became a rectangle: a click
    // beside every card.
    bool pointerUp();
    // One edge-scrolling step.
    void tick();

    bool isSelecting() const { return m_selecting; }
    double autoScrollSpeed() const { return m_speed; }

private:
    double scrollOffset() const;
    void updateSelection(QPointF scenePoint, double offset);
    void handleAutoScroll(QPointF scenePoint);
    void stopAutoScroll();

    Dependencies m_deps;
    std::optional<QPointF> m_pointerDown;
    bool m_ignoringGesture = false;
    bool m_selecting = false;
    QStringList m_selectedIds;
    bool m_ticking = false;
    double m_speed = 0;
    std::optional<QPointF> m_lastPointer;
};
