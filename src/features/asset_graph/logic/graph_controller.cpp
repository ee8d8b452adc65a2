/*
 * Runs the graph's walks and edits as coroutines and drops results that have been overtaken.
 * Starting a walk raises the generation; explore, mutate and openMedia remember the value they
 * began with and compare it after suspending, before they publish anything. A successful edit
 * walks again from the explored asset through explore, and state changes reach the screen through
 * notify.
 */
#include "graph_controller.h"

#include "core/utils/app_exception.h"
#include "features/asset_relationships/data/relationship_repository.h"

std::shared_ptr<AssetGraphController> AssetGraphController::make(std::shared_ptr<RelationshipRepository> repository)
{
    // The constructor is private, so std::make_shared could not call it.
    return std::shared_ptr<AssetGraphController>(new AssetGraphController(std::move(repository)));
}

QString graphFailureText(const std::exception &e)
{
    if (const auto *app = dynamic_cast<const AppException *>(&e))
        return app->message();
    return QString::fromUtf8(e.what());
}

void AssetGraphController::notify()
{
    if (m_disposed || !m_listener)
        return;
    // A copy: the listener may replace itself.
    const auto listener = m_listener;
    listener();
}

QCoro::Task<void> AssetGraphController::explore(QString assetId)
{
    // Held in the coroutine's frame, so the members stay valid after each suspension.
    const auto self = shared_from_this();
    const quint64 generation = ++m_generation;
    m_assetId = assetId;
    m_projection = AssetGraphProjection::empty();
    m_loading = true;
    m_error.reset();
    notify();
    auto walking = AssetGraphProjectionLoader::load(m_repository, assetId, [self, generation] { return self->current(generation); });
    AssetGraphProjection projection = co_await walking;
    // An overtaken walk leaves the loading flag alone, since it now belongs to the newer walk.
    if (!current(generation))
        co_return;
    m_projection = std::move(projection);
    m_loading = false;
    notify();
}

QCoro::Task<bool> AssetGraphController::mutate(Action action, std::function<void()> onSuccess)
{
    if (m_mutating || m_disposed)
        co_return false;
    const auto self = shared_from_this();
    // Read without raising it: an edit does not cancel a walk, but a walk begun during the action
    // makes the two values differ below.
    const quint64 generation = m_generation;
    m_mutating = true;
    m_error.reset();
    notify();
    std::optional<QString> failure;
    try {
        auto running = action();
        co_await running;
        if (m_disposed)
            co_return false;
        // The action has finished, but the screen has moved to another walk: onSuccess is skipped
        // and the result is false.
        if (m_generation != generation) {
            m_mutating = false;
            notify();
            co_return false;
        }
        if (onSuccess)
            onSuccess();
        // This walk raises the generation itself, so afterwards only disposal is checked. The
        // mutating flag stays set meanwhile, which keeps a second edit out until the reload ends.
        if (m_assetId) {
            auto reloading = explore(*m_assetId);
            co_await reloading;
        }
        if (m_disposed)
            co_return false;
        m_mutating = false;
        notify();
        co_return true;
    } catch (const std::exception &e) {
        failure = graphFailureText(e);
    }
    if (!m_disposed && m_generation == generation)
        m_error = failure;
    // The flag is released even when the error belongs to an overtaken generation and is dropped;
    // otherwise every later edit would be refused.
    if (!m_disposed) {
        m_mutating = false;
        notify();
    }
    co_return false;
}

QCoro::Task<bool> AssetGraphController::detach(AssetRelation relation, std::function<void()> onSuccess)
{
    // Captured by value, so the action needs nothing from the controller while it runs.
    const auto repository = m_repository;
    auto running = mutate([repository, relation]() { return repository->detach(relation); }, std::move(onSuccess));
    co_return co_await running;
}

QCoro::Task<void> AssetGraphController::openMedia(QString assetId, OnOpen onOpen)
{
    const auto self = shared_from_this();
    const quint64 generation = m_generation;
    std::optional<QString> failure;
    try {
        auto reading = m_repository->asset(assetId);
        const std::optional<Asset> asset = co_await reading;
        if (!current(generation))
            co_return;
        // Thrown so that a missing asset takes the same path to the error text as a failed read or
        // open.
        if (!asset)
            throw AppException(QStringLiteral("Asset is unavailable"));
        auto opening = onOpen(*asset);
        co_await opening;
        co_return;
    } catch (const std::exception &e) {
        failure = graphFailureText(e);
    }
    if (current(generation)) {
        m_error = failure;
        notify();
    }
}

void AssetGraphController::dispose()
{
    m_disposed = true;
    ++m_generation;
    // Frees whatever the listener captured; a call already running in notify works on its own
    // copy.
    m_listener = nullptr;
}
