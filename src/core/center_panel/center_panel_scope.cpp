#include "core/center_panel/center_panel_scope.h"

#include "core/center_panel/center_control.h"
#include "core/providers/app_scope.h"

CenterPanelScope &CenterPanelScope::of(AppScope &scope)
{
    if (auto *existing = scope.findChild<CenterPanelScope *>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new CenterPanelScope(scope, librarySettingsStore());
}

CenterPanelScope::CenterPanelScope(AppScope &scope, std::shared_ptr<SettingsStore> store)
    : QObject(&scope), m_scope(scope), m_store(std::move(store)), m_zoomInteraction(new GridZoomInteraction(this))
{
    setObjectName(QStringLiteral("centerPanel"));
}

CenterControl *CenterPanelScope::centerControlProvider()
{
    LibraryScope *library = m_scope.library();
    if (auto *existing = library->findChild<CenterControl *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new CenterControl(m_scope, m_store, library);
}
