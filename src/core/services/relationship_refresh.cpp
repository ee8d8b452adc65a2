/*
 * Keeps one set of refresh counters per scope and raises them before emitting `bumped`, so a
 * directly connected listener already reads the new values.
 */
#include "core/services/relationship_refresh.h"

#include "core/providers/app_scope.h"

#include <QSet>

RelationshipRefresh &RelationshipRefresh::of(AppScope &scope)
{
    if (auto *existing = scope.findChild<RelationshipRefresh *>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    // The constructor makes the scope its parent, so the next call finds it as a direct child and
    // the scope deletes it.
    return *new RelationshipRefresh(scope);
}

RelationshipRefresh::RelationshipRefresh(AppScope &scope) : QObject(&scope) {}

void RelationshipRefresh::bumpAssetRelationshipRefresh(const QList<std::optional<QString>> &ids)
{
    ++m_global;
    QSet<QString> handled;
    for (const auto &id : ids) {
        if (!id || id->isEmpty() || handled.contains(*id))
            continue;
        handled.insert(*id);
        ++m_perAsset[*id];
    }
    emit bumped();
}

void RelationshipRefresh::bumpAssetRelationshipRefresh(const QStringList &ids)
{
    QList<std::optional<QString>> named;
    for (const QString &id : ids)
        named.append(id);
    bumpAssetRelationshipRefresh(named);
}

void RelationshipRefresh::bumpAsset(const QString &assetId)
{
    // The global counter stays as it is.
    ++m_perAsset[assetId];
    emit bumped();
}

void RelationshipRefresh::bumpAll()
{
    ++m_global;
    emit bumped();
}
