/*
 * Keeps the sizes of the current pane areas and lays three pane items out from them in one row. A
 * size change emits areasChanged, which asks the row for a polish; updatePolish then computes
 * widths, moves the items and queues a laidOut signal. A divider drag closes the loop, since it
 * turns the distance moved into a new area size on the controller.
 */
#include "home_panes.h"

using namespace HomeLayout;

HomeSplitController::HomeSplitController(QList<PaneArea> areas, QObject *parent) : QObject(parent), m_areas(std::move(areas)) {}

int HomeSplitController::indexOf(PaneSlot slot) const
{
    for (qsizetype i = 0; i < m_areas.size(); ++i)
        if (m_areas[i].slot == slot)
            return int(i);
    return -1;
}

void HomeSplitController::setSize(int index, double size)
{
    if (index < 0 || index >= m_areas.size() || m_areas[index].flexible)
        return;
    // The limit is applied before the comparison, so dragging on past a limit emits nothing.
    const double clamped = clampToArea(m_areas[index], size);
    if (clamped == m_areas[index].size)
        return;
    m_areas[index].size = clamped;
    emit areasChanged();
}

HomePaneRow::HomePaneRow(QQuickItem *parent) : QQuickItem(parent) {}

void HomePaneRow::setController(HomeSplitController *controller)
{
    if (controller == m_controller)
        return;
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
    m_controller = controller;
    if (m_controller)
        connect(m_controller, &HomeSplitController::areasChanged, this, &QQuickItem::polish);
    // Widths recorded from the old pane set would not fit the new one; with the list empty,
    // dragDivider ignores the rest of a drag until the next beginDividerDrag.
    m_dragStart.clear();
    emit controllerChanged();
    polish();
}

void HomePaneRow::setPane(int slot, QQuickItem *item)
{
    if (m_panes[slot] == item)
        return;
    m_panes[slot] = item;
    switch (slot) {
    case 0: emit primarySidebarPaneChanged(); break;
    case 1: emit centerPaneChanged(); break;
    default: emit detailsPaneChanged(); break;
    }
    polish();
}

void HomePaneRow::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        polish();
}

void HomePaneRow::updatePolish()
{
    const QList<PaneArea> areas = m_controller ? m_controller->areas() : QList<PaneArea>{};
    const QList<double> widths = layoutRow(areas, width());
    bool present[3] = {false, false, false};
    QList<qreal> dividers;
    QList<PaneGeometry> geometry;
    double x = 0;
    for (qsizetype i = 0; i < areas.size(); ++i) {
        const int slot = int(areas[i].slot);
        present[slot] = true;
        geometry.append({areas[i].slot, x, widths[i], areas[i].flexible ? widths[i] : areas[i].size});
        if (QQuickItem *pane = m_panes[slot]) {
            pane->setPosition(QPointF(x, 0));
            pane->setSize(QSizeF(widths[i], height()));
            pane->setVisible(widths[i] > 0);
        }
        // With 1 px dividers, widths 200, 800 and 300 put the panes at 0, 201 and 1002 and the
        // dividers at 200 and 1001.
        x += widths[i];
        if (i + 1 < areas.size()) {
            dividers.append(x);
            x += kDividerThickness;
        }
    }
    for (int slot = 0; slot < 3; ++slot)
        if (!present[slot] && m_panes[slot])
            m_panes[slot]->setVisible(false);
    m_geometry = geometry;
    if (dividers != m_dividers) {
        m_dividers = dividers;
        emit dividersChanged();
    }
    // Readers of the geometry run once the panes have taken it, not inside the polish pass.
    if (!m_announcePending) {
        // Several polish passes before the event loop runs share one laidOut, and its readers then
        // see the geometry of the last pass.
        m_announcePending = true;
        QMetaObject::invokeMethod(this, [this] {
            m_announcePending = false;
            emit laidOut();
        }, Qt::QueuedConnection);
    }
}

void HomePaneRow::beginDividerDrag(int)
{
    m_dragStart.clear();
    for (const PaneGeometry &pane : m_geometry)
        m_dragStart.append(pane.width);
}

void HomePaneRow::dragDivider(int index, double delta)
{
    if (!m_controller || m_dragStart.size() != m_controller->areas().size())
        return;
    // Each move is worked out from the widths at the drag's start, so the steps of a drag do not
    // add up.
    if (const auto move = HomeLayout::dragDivider(m_controller->areas(), m_dragStart, index, delta))
        m_controller->setSize(move->area, move->size);
}
