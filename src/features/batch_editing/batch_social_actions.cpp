/*
 * Applies a reaction or favorite change to a list of assets, one asset after another. The public
 * methods all go through `run`, which waits for the previous run by way of `m_last`, calls `one`
 * for each id, and counts failures instead of stopping at the first. Only after the last asset
 * does it throw one error with that count. The outside work goes through the functions in
 * `m_calls`, which `setCalls` can replace.
 */
#include "batch_social_actions.h"

#include "api/assets/read.h"
#include "api/assets/write.h"
#include "core/filters/filter_lists_scope.h"
#include "core/providers/app_scope.h"
#include "core/services/asset_actions.h"
#include "features/asset_grid/cards/asset_social_metadata.h"

#include <QCoroFuture>
#include <QPointer>
#include <QPromise>
#include <memory>
#include <stdexcept>

namespace {

// The error text in `one` spells out this number, so the two must change together.
constexpr int kMaxReactions = 3;

// For example "Failed to add reaction on 2 selected assets." The second `arg` scans the result of
// the first, so `what` must not contain a place marker such as %2.
QString failureText(const char *what, int failed)
{
    return QStringLiteral("Failed to %1 on %2 selected assets.").arg(QLatin1String(what)).arg(failed);
}

} // namespace

// Gives one instance per scope: the first call creates it as a direct child of the scope, later
// calls find it there, and it is destroyed with the scope. The queue in `m_last` relies on callers
// sharing that instance.
BatchSocialActions &BatchSocialActions::of(AppScope &scope)
{
    if (auto *existing = scope.findChild<BatchSocialActions *>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new BatchSocialActions(scope, &scope);
}

BatchSocialActions::BatchSocialActions(AppScope &scopeRef, QObject *parent)
    : QObject(parent)
{
    // A run keeps its own copy of these functions and may outlast the scope, so they hold a
    // guarded pointer and do nothing once the scope is gone.
    QPointer<AppScope> scope(&scopeRef);
    m_calls.read = [](QString id) { return api::getAssetSocialMetadata(id); };
    m_calls.addReaction = [](QString id, QString emoji) { return api::addAssetReaction({.assetId = id, .emoji = emoji}); };
    m_calls.removeReaction = [](QString id, QString emoji) { return api::removeAssetReaction({.assetId = id, .emoji = emoji}); };
    m_calls.setFavorite = [](QString id, bool favorite) { return api::setAssetFavorite({.assetId = id, .isFavorite = favorite}); };
    m_calls.refreshAsset = [scope](QString id) -> QCoro::Task<void> {
        if (!scope)
            co_return;
        auto refresh = AssetActions::refreshAsset(*scope, id);
        co_await refresh;
    };
    m_calls.invalidate = [scope](QString id) {
        if (scope)
            AssetSocialScope::of(*scope).invalidate(id);
    };
    m_calls.finished = [scope] {
        if (scope && scope->library())
            FilterListsScope::of(*scope).mainFiltersProvider()->invalidate();
    };
}

void BatchSocialActions::setCalls(Calls calls)
{
    // A run already started keeps the calls it copied; only later runs use the new ones.
    m_calls = std::move(calls);
}

QCoro::Task<void> BatchSocialActions::addReactionForAssets(QStringList assetIds, QString reaction)
{
    return run(Kind::add, std::move(assetIds), std::move(reaction), false);
}

QCoro::Task<void> BatchSocialActions::removeReactionForAssets(QStringList assetIds, QString reaction)
{
    return run(Kind::remove, std::move(assetIds), std::move(reaction), false);
}

QCoro::Task<void> BatchSocialActions::clearReactionsForAssets(QStringList assetIds)
{
    return run(Kind::clear, std::move(assetIds), QString(), false);
}

QCoro::Task<void> BatchSocialActions::setFavoriteForAssets(QStringList assetIds, bool favorite)
{
    return run(Kind::favorite, std::move(assetIds), QString(), favorite);
}

QCoro::Task<void> BatchSocialActions::run(Kind kind, QStringList assetIds, QString reaction, bool favorite)
{
    // The calls of this run are taken now: the window may go while it waits its turn.
    const Calls calls = m_calls;
    // The previous future must be read before `m_last` is replaced, with no wait in between. Runs
    // A, B and C then form a chain: B waits for A, and C waits for B.
    const QFuture<void> previous = m_last;
    auto turn = std::make_shared<QPromise<void>>();
    turn->start();
    m_last = turn->future();
    // A shared pointer runs its deleter even for a null pointer, so the turn ends on every way out
    // of this coroutine, including the throws below. Without it, a failed run would leave the next
    // one waiting forever.
    std::shared_ptr<void> ending(nullptr, [turn](void *) { turn->finish(); });
    if (previous.isValid() && !previous.isFinished())
        co_await previous;
    int failed = 0;
    for (const QString &id : std::as_const(assetIds)) {
        try {
            auto work = one(calls, kind, id, reaction, favorite);
            co_await work;
        } catch (const std::exception &) {
            // A failed asset doesn't stop the rest. With 5 assets and 2 failures, all 5 are tried
            // and the final error names 2.
            ++failed;
        }
        // Done for failed assets too, because clearing may have removed some reactions before it
        // failed.
        calls.invalidate(id);
    }
    // Runs before the throw, so a partly failed batch is still reported as finished.
    calls.finished();
    if (failed == 0)
        co_return;
    switch (kind) {
    case Kind::add:
        throw std::runtime_error(failureText("add reaction", failed).toStdString());
    case Kind::remove:
        throw std::runtime_error(failureText("remove reaction", failed).toStdString());
    case Kind::clear:
        throw std::runtime_error(failureText("clear reactions", failed).toStdString());
    case Kind::favorite:
        throw std::runtime_error(failureText("update favorite", failed).toStdString());
    }
}

// `calls` is a reference to the copy in `run`, which stays alive because `run` awaits this task. A
// favorite is written without a read or a refresh; the reaction kinds read the asset first and
// return early when there is nothing to change.
QCoro::Task<void> BatchSocialActions::one(const Calls &calls, Kind kind, QString assetId, QString reaction, bool favorite)
{
    if (kind == Kind::favorite) {
        auto write = calls.setFavorite(assetId, favorite);
        co_await write;
        co_return;
    }
    auto read = calls.read(assetId);
    const AssetSocialMetadata social = co_await read;
    if (kind == Kind::add) {
        // This comes before the limit check, so adding a reaction that a full asset already has
        // succeeds without a write.
        if (social.reactions.contains(reaction))
            co_return;
        if (social.reactions.size() >= kMaxReactions)
            throw std::runtime_error("An asset can have at most 3 reactions");
        auto write = calls.addReaction(assetId, reaction);
        co_await write;
    } else if (kind == Kind::remove) {
        if (!social.reactions.contains(reaction))
            co_return;
        auto write = calls.removeReaction(assetId, reaction);
        co_await write;
    } else {
        if (social.reactions.isEmpty())
            co_return;
        // The loop walks the list as it was read. Removals go one at a time, and a failing one
        // skips the rest along with the refresh below.
        for (const QString &emoji : social.reactions) {
            auto write = calls.removeReaction(assetId, emoji);
            co_await write;
        }
    }
    // Reached only after the writes succeeded.
    auto refresh = calls.refreshAsset(assetId);
    co_await refresh;
}
