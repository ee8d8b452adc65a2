/*
 * Builds the two selection holders as children of the scope object and registers a handler that
 * resets the selected asset on a library switch, leaving the contextual selection as it was.
 */
#include "core/selection/selection_scope.h"

#include "core/providers/app_scope.h"
#include "core/providers/scope_part.h"
#include "core/selection/selection_providers.h"

SelectionScope &SelectionScope::of(const AppScope &scope)
{
    return scopePart(scope.domains().selection);
}

SelectionScope::SelectionScope(AppScope &scope) : QObject(&scope)
{
    setObjectName(QStringLiteral("selection"));
    m_contextual = new ContextualSelectionNotifier(this);
    m_selectedAsset = new SelectedAsset(scope, this);
    // The selected asset belongs to the previous library.
    scope.onLibrarySwitch(this, [this] { m_selectedAsset->reset(); });
}
