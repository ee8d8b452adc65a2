/*
 * Holds at most one attached field through a guarded pointer and passes focus requests on to it as
 * a signal.
 */
#include "core/navigation/search_focus_node.h"

void SearchFocusNode::attach(QObject *field)
{
    if (m_target == field)
        return;
    if (m_target)
        disconnect(m_target, &QObject::destroyed, this, nullptr);
    m_target = field;
    // The guarded pointer already reads null when destroyed is emitted, so only the announcement
    // is left to do.
    if (field)
        connect(field, &QObject::destroyed, this, [this] { emit targetChanged(); });
    emit targetChanged();
}

void SearchFocusNode::detach(QObject *field)
{
    if (!field || m_target != field)
        return;
    disconnect(field, &QObject::destroyed, this, nullptr);
    m_target = nullptr;
    emit targetChanged();
}

bool SearchFocusNode::requestFocus()
{
    if (!m_target)
        return false;
    emit focusRequested();
    return true;
}
