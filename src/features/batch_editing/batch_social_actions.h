// The favourite flag and the reactions of a selection, set one asset after the other. A
// failure of one asset is counted and the next goes on; the caller gets one error with the
// count. The operations of one window run in the order they were started, each after the
// previous one's writes, so an add then a remove of one reaction ends without it.
#pragma once

#include "engine_types_assets.h"

#include <QCoroTask>
#include <QFuture>
#include <QObject>
#include <QStringList>
#include <functional>

class AppScope;

class BatchSocialActions : public QObject {
    Q_OBJECT

public:
    // The engine and the window's views; tests script every one of them.
    struct Calls {
        std::function<QCoro::Task<AssetSocialMetadata>(QString assetId)> read;
        std::function<QCoro::Task<void>(QString assetId, QString emoji)> addReaction;
        std::function<QCoro::Task<void>(QString assetId, QString emoji)> removeReaction;
        std::function<QCoro::Task<void>(QString assetId, bool favorite)> setFavorite;
        // The asset's record again, in the grid and the details panel; never fails.
        std::function<QCoro::Task<void>(QString assetId)> refreshAsset;
        // Every view of the asset's favourite and reactions reads them again.
        std::function<void(QString assetId)> invalidate;
        // After a run: the sidebar's counts of favourites and reactions.
        std::function<void()> finished;
    };

    static BatchSocialActions &of(AppScope &scope);
    BatchSocialActions(AppScope &scope, QObject *parent);
    void setCalls(Calls calls);

    QCoro::Task<void> addReactionForAssets(QStringList assetIds, QString reaction);
    QCoro::Task<void> removeReactionForAssets(QStringList assetIds, QString reaction);
    QCoro::Task<void> clearReactionsForAssets(QStringList assetIds);
    QCoro::Task<void> setFavoriteForAssets(QStringList assetIds, bool favorite);

private:
    enum class Kind { add, remove, clear, favorite };
    QCoro::Task<void> run(Kind kind, QStringList assetIds, QString reaction, bool favorite);
    QCoro::Task<void> one(const Calls &calls, Kind kind, QString assetId, QString reaction, bool favorite);

    Calls m_calls;
    QFuture<void> m_last;
};
