// The explorer's reads through the engine's loopback API, bound to one library for the
// repository's whole life: once closed, or once the engine's current library is another, a read
// fails with "Explorer library binding expired", also one whose reply arrives after a switch.
// One per open library (`ExplorerRepositoryProvider`), rebuilt like the relationship one.
#pragma once

#include "core/services/library_bound_loopback.h"
#include "features/asset_explorer/logic/explorer_controller.h"
#include "features/asset_relationships/relationship_repository_provider.h"

#include <QJsonValue>
#include <functional>
#include <memory>
#include <optional>

class CanonicalExplorerRepository : public ExplorerRepository {
public:
    // The engine besides the loopback API; empty fields are the engine's own.
    struct Engine {
        CurrentLibraryIdSource currentLibraryId;
        LibraryHeadersSource headers;
        std::function<QCoro::Task<std::optional<Asset>>(QString id)> assetById;
    };

    CanonicalExplorerRepository(QString baseUrl, QString libraryId, Engine engine = {});
    ~CanonicalExplorerRepository() override;

    QCoro::Task<std::optional<Asset>> asset(QString assetId) override;
    QCoro::Task<QList<ExplorerRelationship>> relationships(QString assetId) override;
    void close() override;

    static constexpr qint64 kReadLimit = 4 * 1024 * 1024;

private:
    // The decoded reply of "api/assets/<id>/<path…>"; none for a 404 of the asset itself.
    QCoro::Task<std::optional<QJsonValue>> get(QString assetId, QString path = {});

    Engine m_engine;
    LibraryBoundLoopback m_binding;
};

class ExplorerRepositoryProvider final : public LibraryRepositoryHolder<ExplorerRepository, CanonicalExplorerRepository> {
public:
    static ExplorerRepositoryProvider &of(AppScope &scope) { return in<ExplorerRepositoryProvider>(scope, QStringLiteral("explorerRepositoryProvider")); }
    ExplorerRepositoryProvider(AppScope &scope, QObject *library)
        : LibraryRepositoryHolder(scope, library, QStringLiteral("explorerRepositoryProvider"))
    {
    }
};
