// Reading and changing an asset's relationships through the engine's loopback API, bound to one
// library for the repository's whole life: once closed, or once the engine's current library is
// another, every call fails with "Relationship library binding expired", also a reply that
// arrives after the switch.
#pragma once

#include "core/services/library_bound_loopback.h"
#include "features/asset_relationships/logic/link_session.h"
#include "engine_types_assets.h"

#include <QJsonValue>
#include <QPointer>
#include <functional>
#include <optional>

class RelationshipRepository {
public:
    virtual ~RelationshipRepository() = default;
    virtual QCoro::Task<QList<AssetRelation>> relationships(QString assetId) = 0;
    // None when the engine has no such asset or it is in the Trash.
    virtual QCoro::Task<std::optional<Asset>> asset(QString assetId) = 0;
    virtual QCoro::Task<void> attach(QString sourceAssetId, QString targetAssetId, QString relationshipType, QString role) = 0;
    virtual QCoro::Task<void> detach(AssetRelation relation) = 0;
    virtual QCoro::Task<void> editRole(AssetRelation relation, QString role) = 0;
    virtual void close() = 0;
};

class CanonicalRelationshipRepository : public RelationshipRepository, public RelationshipLinkStore {
public:
    // The engine as the repository reaches it besides the loopback API; empty fields are the
    // engine's own (tests hand in theirs).
    struct Engine {
        CurrentLibraryIdSource currentLibraryId;
        LibraryHeadersSource headers;
        std::function<QCoro::Task<std::optional<Asset>>(QString id)> assetById;
    };

    CanonicalRelationshipRepository(QString baseUrl, QString libraryId, Engine engine = {});
    ~CanonicalRelationshipRepository() override;

    QCoro::Task<QList<AssetRelation>> relationships(QString assetId) override;
    QCoro::Task<std::optional<Asset>> asset(QString assetId) override;
    QCoro::Task<void> attach(QString sourceAssetId, QString targetAssetId, QString relationshipType, QString role) override;
    QCoro::Task<void> detach(AssetRelation relation) override;
    QCoro::Task<void> editRole(AssetRelation relation, QString role) override;
    QCoro::Task<AssetRelation> createLink(QString sourceAssetId, QString targetAssetId, QString relationshipType, QString role) override;
    void close() override;

    QString libraryId() const { return m_binding.libraryId(); }
    bool isClosed() const { return m_binding.isClosed(); }

    static constexpr qint64 kReadLimit = 4 * 1024 * 1024;

    // The decoded reply of a request to "api/assets/<segments…>" (with `query`, percent-encoded
    // by the caller); a write's reply has confirmed its success. Other readers of these routes
    // (the media context rail) send through it too.
    QCoro::Task<QJsonValue> request(QByteArray method, QStringList segments, QByteArray body = {}, QString query = {});

private:
    Engine m_engine;
    LibraryBoundLoopback m_binding;
};

// The body a link is made with, in the engine's key order.
QByteArray relationshipCreateBody(const QString &targetAssetId, const QString &relationshipType, const QString &role);
