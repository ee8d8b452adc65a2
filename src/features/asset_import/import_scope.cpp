/*
 * Gives each AppScope one ImportScope, kept as its direct child, and wires the import queue to the
 * duplicate questions it raises.
 */
#include "import_scope.h"

#include "core/providers/app_scope.h"
#include "import_pack_service.h"

ImportScope &ImportScope::of(AppScope &scope)
{
    if (auto *existing = scope.findChild<ImportScope *>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new ImportScope(scope);
}

ImportScope::ImportScope(AppScope &scope)
    : QObject(&scope), m_duplicates(new DuplicateResolverNotifier(this)), m_packProgress(new PackImportProgressNotifier(this))
{
    // The queue takes m_duplicates through its dependencies, so the resolver has to exist first;
    // the initializer list makes it.
    ImportQueueNotifier::Dependencies deps;
    deps.scope = &scope;
    deps.duplicates = m_duplicates;
    m_queue = new ImportQueueNotifier(std::move(deps), this);
    scope.onLibrarySwitch(this, [this] {
        m_queue->resetForLibrarySwitch();
        m_duplicates->cancelOpen();
    });
}

QCoro::Task<std::optional<QimportDialogResult>> ImportScope::reviewManifest(QimportDialogOptions options) const
{
    if (!m_manifestReviewer) {
        // No import will follow, so the end is reported here; otherwise a caller waiting for
        // onFinished would wait forever.
        if (options.onFinished)
            options.onFinished();
        co_return std::nullopt;
    }
    auto reviewing = m_manifestReviewer(std::move(options));
    co_return co_await reviewing;
}
