// The counters whose change makes relationship views read again: one for all of them and one
// per asset, raised by whatever may change relationships (a link made or undone, an asset
// trashed or deleted, a pack imported). Their values mean nothing; a watcher reloads when one
// it watches moves. A window domain, made on first use under the window's scope.
#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>
#include <optional>

class AppScope;

class RelationshipRefresh : public QObject {
    Q_OBJECT

public:
    static RelationshipRefresh &of(AppScope &scope);
    explicit RelationshipRefresh(AppScope &scope);

    quint64 assetCounter(const QString &assetId) const { return m_perAsset.value(assetId); }
    quint64 globalCounter() const { return m_global; }
    // The global counter once, then each named asset's once, in order; empty and repeated ids
    // are passed over. One `bumped` for the whole call.
    void bumpAssetRelationshipRefresh(const QList<std::optional<QString>> &ids);
    void bumpAssetRelationshipRefresh(const QStringList &ids);
    void bumpAsset(const QString &assetId);
    void bumpAll();

signals:
    void bumped();

private:
    QHash<QString, quint64> m_perAsset;
    quint64 m_global = 0;
};
