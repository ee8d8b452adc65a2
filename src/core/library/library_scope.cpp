#include "core/library/library_scope.h"

#include "core/assets/assets_scope.h"
#include "core/filters/filter_lists_scope.h"
#include "core/folders/folder_unlock_state.h"
#include "core/folders/folders_scope.h"
#include "core/pictures/pictures_scope.h"
#include "core/providers/scope_part.h"
#include "core/tags/tags_scope.h"

LibraryScope::LibraryScope(AppScope &scope) : QObject(nullptr), m_scope(scope)
{
    setObjectName(QStringLiteral("libraryScope"));
}

LibraryScope::~LibraryScope() = default;

void LibraryScope::build()
{
    auto *folders = new FoldersScope(m_scope, this);
    new FilterListsScope(folders->folderUnlockStateProvider(), this);
    new TagsScope(m_scope, this);
    new AssetsScope(this);
    new PicturesScope(m_scope, this);
}

QList<ProviderFamilyBase *> LibraryScope::families() const
{
    QList<ProviderFamilyBase *> out;
    for (const ProviderFamilyAnchor *anchor : findChildren<ProviderFamilyAnchor *>())
        out.append(&anchor->family());
    return out;
}

void LibraryScope::retire()
{
    // The passwords of the previous library must not wait for the deferred delete.
    // Builds still running settle into the retired providers, which no accessor reaches any more.
    FolderUnlockState *unlock = scopePart<FoldersScope>(*this).folderUnlockStateProvider();
    unlock->blockSignals(true);
    unlock->forgetAll();
    deleteLater();
}
