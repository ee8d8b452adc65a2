/*
 * Builds the application's runtime values and keeps the library path current. The path provider
 * reads through readLibraryPath, which answers with an empty path until the bridge flag is set,
 * and it watches both that flag and the replacement of the library scope. A derived provider turns
 * its asynchronous state into a plain optional.
 */
#include "core/runtime/runtime_scope.h"

#include "api/import.h"
#include "core/providers/app_scope.h"
#include "core/providers/scope_part.h"
#include "core/runtime/runtime_context.h"
#include "core/services/library_scoped_request.h"
#include "core/services/preview_cache_service.h"
#include "core/utils/app_exception.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRuntime, "quonta.core.runtime")

namespace {

QCoro::Task<QString> readLibraryPath(bool bridgeReady)
{
    if (!bridgeReady)
        co_return QString();
    try {
        co_return co_await api::getLibraryPath();
    } catch (const std::exception &e) {
        const QString text = errorText(e);
        // This one engine error counts as an empty path, so the provider holds a value and not a
        // failure; other errors reach it as an AppException.
        if (engineErrorCode(e) == EngineErrorCode::libraryNotReady) {
            qCDebug(lcRuntime).noquote() << "[LibraryPathProvider] Bridge not yet ready, returning empty path.";
            co_return QString();
        }
        throw AppException(QStringLiteral("Failed to get library path: ") + text);
    }
}

} // namespace

RuntimeScope &RuntimeScope::of(const AppScope &scope)
{
    return scopePart(scope.domains().runtime);
}

RuntimeScope::RuntimeScope(AppScope &scope) : QObject(&scope)
{
    setObjectName(QStringLiteral("runtime"));
    m_localServer = new LocalServerState(this);
    m_layoutMetrics = new LayoutMetrics(this);
    // Must exist before the path provider, whose reader and first watch both use it.
    m_bridgeInitialization = new BridgeInitialization(this);
    m_libraryPath = new AsyncProvider<QString>(
        QStringLiteral("libraryPathProvider"),
        [this]() { return readLibraryPath(m_bridgeInitialization->state()); }, this);
    m_libraryPath->watch(m_bridgeInitialization, &BridgeInitialization::stateChanged);
    m_libraryPath->watch(&scope, &AppScope::libraryScopeReplaced);
    m_libraryPathSync = new DerivedProvider<std::optional<QString>>(
        QStringLiteral("libraryPathSyncProvider"),
        [this]() -> std::optional<QString> {
            const auto &path = m_libraryPath->state();
            return path.hasValue() ? std::optional<QString>(path.value()) : std::nullopt;
        },
        this);
    m_libraryPathSync->watch(m_libraryPath, &AsyncProviderBase::stateChanged);
    m_desktopSessions = new DesktopSessions(this);
    // Asks the desktop sessions for their headers source right here, so they have to be built
    // first.
    m_previewCache = new PreviewCacheService({.headers = m_desktopSessions->headersSource()}, this);
}
