/*
 * Holds the window's zoom flag for its own lifetime and fetches the controls through the open
 * library.
 */
#include "core/center_panel/center_panel_scope.h"

#include "core/center_panel/center_control.h"
#include "core/providers/app_scope.h"
#include "core/providers/scope_part.h"

CenterPanelScope &CenterPanelScope::of(AppScope &scope)
{
    return scopePart(scope.domains().centerPanel);
}

CenterPanelScope::CenterPanelScope(AppScope &scope)
    : QObject(&scope), m_scope(scope), m_zoomInteraction(new GridZoomInteraction(this))
{
    setObjectName(QStringLiteral("centerPanel"));
}

CenterControl *CenterPanelScope::centerControlProvider()
{
    // Not cached here: a library switch replaces the controls, so callers must ask again.
    return m_scope.library()->centerControl();
}
