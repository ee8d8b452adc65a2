/*
 * Creates the folder unlock state and two providers that read the folder tree, one with counts and
 * thumbnails and one plain. Both watch the unlock state, so a successful unlock or lock, or
 * forgetting held passwords, makes them read again. The unlock state therefore has to be created
 * before them.
 */
#include "core/folders/folders_scope.h"

#include "api/folders.h"
#include "core/folders/folder_unlock_state.h"
#include "core/library/library_scope.h"
#include "core/providers/app_scope.h"
#include "core/providers/scope_part.h"
#include "core/runtime/runtime_scope.h"
#include "core/services/library_scoped_request.h"

namespace {

// Copies an engine map into the QHash that FolderWithCount looks ids up in.
template<class V>
QHash<QString, V> toHash(const EngineMap<QString, V> &map)
{
    QHash<QString, V> out;
    for (const auto &[k, v] : map)
        out.insert(k, v);
    return out;
}

} // namespace

FoldersScope &FoldersScope::of(const AppScope &scope)
{
    return scopePart(scope.library()->domains().folders);
}

FoldersScope::FoldersScope(AppScope &scope, QObject *library) : QObject(library)
{
    setObjectName(QStringLiteral("folders"));
    m_unlockState = new FolderUnlockState(scope, this);
    // The session the unlock receives also lets players open this library's encrypted files.
    m_unlockState->setLibraryHeadersSource(RuntimeScope::of(scope).desktopSessions()->headersSource());
    // Every read shows protected folders as the unlock state allows.
    m_foldersWithCounts = new AsyncProvider<QList<FolderWithCount>>(
        QStringLiteral("foldersWithCountsProvider"),
        []() -> QCoro::Task<QList<FolderWithCount>> {
            // The three answers are fetched one after another and may reflect slightly different
            // moments. The tree decides which folders appear: a count for an id outside it is
            // ignored, and a folder without a count shows 0.
            const QList<Folder> tree = co_await api::getFolderTree();
            const auto counts = co_await api::getFolderAssetCounts();
            const auto thumbnails = co_await api::getFolderLatestThumbnails();
            co_return FolderWithCount::buildTree(tree, toHash(counts), toHash(thumbnails));
        },
        this);
    m_foldersWithCounts->watch(m_unlockState, &FolderUnlockState::stateChanged);
    m_folders = new AsyncProvider<QList<Folder>>(QStringLiteral("foldersProvider"), []() { return api::getFolderTree(); }, this);
    m_folders->watch(m_unlockState, &FolderUnlockState::stateChanged);
}
