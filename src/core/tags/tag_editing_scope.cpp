/*
 * Gives the window one TagOperations, held by a QObject child of the AppScope that `of` looks up
 * through the scope's domains.
 */
#include "core/tags/tag_editing_scope.h"

#include "core/providers/app_scope.h"
#include "core/providers/scope_part.h"
#include "core/services/tag_operations.h"

TagEditingScope &TagEditingScope::of(const AppScope &scope)
{
    return scopePart(scope.domains().tagEditing);
}

TagEditingScope::TagEditingScope(AppScope &scope) : QObject(&scope), m_operations(std::make_unique<TagOperations>(scope))
{
    setObjectName(QStringLiteral("tagEditing"));
}

// Defaulted here because the unique_ptr needs the complete TagOperations.
TagEditingScope::~TagEditingScope() = default;
