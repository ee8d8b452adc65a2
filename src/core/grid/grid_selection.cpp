#include "core/grid/grid_selection.h"

void GridSelectionNotifier::setSelection(QSet<QString> ids)
{
    if (ids == m_selected)
        return;
    m_selected = std::move(ids);
    emit stateChanged();
}
