/*
 * Keeps one running-drag flag per AppScope; activeChanged fires only when the flag flips.
 */
#include "drag_state.h"

#include "core/providers/app_scope.h"

DragState &DragState::of(AppScope &scope)
{
    if (auto *existing = scope.findChild<DragState *>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    // The scope becomes the QObject parent and owns the object, so nothing here deletes it.
    return *new DragState(scope);
}

DragState::DragState(AppScope &scope) : QObject(&scope), m_scope(scope) {}

void DragState::startDrag()
{
    emit starting();
    if (m_active)
        return;
    m_active = true;
    emit activeChanged();
}

void DragState::endDrag()
{
    if (!m_active)
        return;
    m_active = false;
    emit activeChanged();
}
