// Links made for one anchor: one per chosen asset unless an equal one is there, remembered in
// the order they were made, and undone newest first, refusing one that changed meanwhile.
#pragma once

#include "asset_relation.h"

#include <QCoroTask>
#include <QList>
#include <QStringList>
#include <exception>
#include <memory>

// What a session reads, creates and deletes links through.
class RelationshipLinkStore {
public:
    virtual ~RelationshipLinkStore() = default;
    // Every link that has the asset at either end, each once.
    virtual QCoro::Task<QList<AssetRelation>> relationships(QString assetId) = 0;
    virtual QCoro::Task<void> detach(AssetRelation relation) = 0;
    // The link made, as it was asked for: not primary, its target shown in the grid.
    virtual QCoro::Task<AssetRelation> createLink(QString sourceAssetId, QString targetAssetId, QString relationshipType,
                                                   QString role) = 0;
};

struct RelationshipLinkOutcome {
    // The failure that stopped an add; none when every link was handled.
    std::exception_ptr error;
    QString errorText;
};

class RelationshipLinkSession {
public:
    // `store` stays its owner's; the session only uses it.
    explicit RelationshipLinkSession(RelationshipLinkStore *store) : m_store(store) {}

    // Fails only when an add or undo runs; every other failure is in the outcome.
    QCoro::Task<RelationshipLinkOutcome> add(QString anchorId, QStringList targetIds, bool reverse, QString role,
                                             QString relationshipType);
    // Fails with the first failure; what was undone before it stays undone.
    QCoro::Task<void> undo();
    QList<AssetRelation> created() const { return m_created; }
    bool busy() const { return m_busy; }

private:
    RelationshipLinkStore *m_store;
    QList<AssetRelation> m_created;
    bool m_busy = false;
};
