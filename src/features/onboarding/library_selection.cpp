/*
 * Each call resets the state and emits stateChanged, even when nothing differs.
 */
#include "library_selection.h"

void LibrarySelection::setPath(const QString &path)
{
    Q_UNUSED(path)
    m_state = LibrarySelectionState{};
    emit stateChanged();
}
