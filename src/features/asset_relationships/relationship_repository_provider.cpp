/*
 * Works out whether a repository for the open library can be made now, and has it rebuilt when the
 * conditions change. Three signals lead to refresh, which reads the inputs afresh and hands them,
 * or nullopt, to the subclass's rebuild. repositoryChanged follows the rebuild, so listeners
 * already find the new repository or none.
 */
#include "relationship_repository_provider.h"

#include "core/library/library_scope.h"
#include "core/providers/app_scope.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"

std::optional<LibraryRepositorySource::Inputs> LibraryRepositorySource::inputs(AppScope &scope)
{
    const RuntimeScope &runtime = RuntimeScope::of(scope);
    if (!runtime.bridgeInitializationProvider()->state() || scope.libraryPath().isEmpty())
        return std::nullopt;
    const QString baseUrl = runtime.localServerStateProvider()->baseUrlText();
    if (baseUrl.isEmpty())
        return std::nullopt;
    QString libraryId;
    try {
        libraryId = engineCurrentLibraryId();
    } catch (const std::exception &) {
        return std::nullopt; // the engine is not running
    }
    if (libraryId.trimmed().isEmpty())
        return std::nullopt;
    return Inputs{baseUrl, libraryId};
}

// Only connects the signals: rebuild is pure virtual here and cannot be dispatched to a subclass
// during this constructor, so LibraryRepositoryHolder's constructor makes the first build.
LibraryRepositorySource::LibraryRepositorySource(AppScope &scope, QObject *parent) : QObject(parent), m_scope(scope)
{
    const RuntimeScope &runtime = RuntimeScope::of(scope);
    connect(runtime.bridgeInitializationProvider(), &BridgeInitialization::stateChanged, this, &LibraryRepositorySource::refresh);
    connect(runtime.localServerStateProvider(), &LocalServerState::stateChanged, this, &LibraryRepositorySource::refresh);
    connect(&scope, &AppScope::libraryPathChanged, this, &LibraryRepositorySource::refresh);
}

void LibraryRepositorySource::refresh()
{
    rebuild(inputs(m_scope));
    emit repositoryChanged();
}

QObject *LibraryRepositorySource::libraryOf(AppScope &scope)
{
    return scope.library();
}
