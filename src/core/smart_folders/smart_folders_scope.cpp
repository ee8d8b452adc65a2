/*
 * Creates the refresh counter and the active smart folder as its own QObject children, so both
 * live exactly as long as this scope, which AppScope owns.
 */
#include "core/smart_folders/smart_folders_scope.h"

#include "core/providers/app_scope.h"
#include "core/providers/scope_part.h"
#include "core/smart_folders/smart_folder_state.h"

SmartFoldersScope &SmartFoldersScope::of(const AppScope &scope)
{
    return scopePart(scope.domains().smartFolders);
}

SmartFoldersScope::SmartFoldersScope(AppScope &scope) : QObject(&scope)
{
    setObjectName(QStringLiteral("smartFolders"));
    m_refresh = new SmartFolderRefreshTrigger(this);
    m_active = new ActiveSmartFolder(this);
}
