/*
 * Keeps one provider per library scope and makes its repository on first use, taking the engine's
 * defaults where a dependency is empty.
 */
#include "logic/board_repository_provider.h"

#include "api/init.h"
#include "core/library/library_scope.h"
#include "core/providers/app_scope.h"
#include "data/canonical_board_repository.h"

BoardRepositoryProvider &BoardRepositoryProvider::of(AppScope &scope)
{
    QObject *library = scope.library();
    // Looks at direct children only, since the provider is parented to the library itself; that
    // parent also deletes it.
    if (auto *existing = library->findChild<BoardRepositoryProvider *>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new BoardRepositoryProvider({}, library);
}

BoardRepositoryProvider::BoardRepositoryProvider(Dependencies dependencies, QObject *library)
    : QObject(library), m_deps(std::move(dependencies))
{
    setObjectName(QStringLiteral("boardRepositoryProvider"));
    if (!m_deps.currentLibraryId)
        m_deps.currentLibraryId = [] { return api::getCurrentLibraryId(); };
    if (!m_deps.make)
        m_deps.make = [](QString id) -> std::shared_ptr<BoardRepository> { return CanonicalBoardRepository::make(std::move(id)); };
}

std::shared_ptr<BoardRepository> BoardRepositoryProvider::repository()
{
    // Assigned only once both calls have returned, so an exception leaves it empty and the next
    // read tries again.
    if (!m_repository)
        m_repository = m_deps.make(m_deps.currentLibraryId());
    return m_repository;
}
