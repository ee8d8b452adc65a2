/*
 * Names the library scope and gathers the provider families of its domains from the object tree.
 */
#include "core/library/library_scope.h"

// Its domains are built by the composition (core/composition/scope_composition.cpp).
LibraryScope::LibraryScope(AppScope &scope, Stores stores) : QObject(nullptr), m_scope(scope), m_stores(std::move(stores))
{
    setObjectName(QStringLiteral("libraryScope"));
}

LibraryScope::~LibraryScope() = default;

QList<ProviderFamilyBase *> LibraryScope::families() const
{
    QList<ProviderFamilyBase *> out;
    // The search is recursive, so anchors nested below a domain are found too.
    for (const ProviderFamilyAnchor *anchor : findChildren<ProviderFamilyAnchor *>())
        out.append(&anchor->family());
    return out;
}
