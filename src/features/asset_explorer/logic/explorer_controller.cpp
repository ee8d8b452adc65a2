/*
 * Keeps one anchor asset with its neighbours and loads the neighbours' assets page by page.
 * Following, going back, changing the view and retrying all end in a new selection, which resets
 * the state and raises a generation number. Each coroutine remembers the generation it works for
 * and gives up after a wait if that is no longer current, so a late reply cannot overwrite a newer
 * selection. Failures are kept as text, apart for the selection and for a further page.
 */
#include "explorer_controller.h"

#include "core/utils/app_exception.h"

#include <vector>

namespace {

QString failureText(const std::exception &e)
{
    if (const auto *app = dynamic_cast<const AppException *>(&e))
        return app->message();
    return QString::fromUtf8(e.what());
}

} // namespace

// The coroutines call shared_from_this, which needs a shared owner, so a controller is made here
// and handed out as a shared pointer.
std::shared_ptr<ExplorerController> ExplorerController::make(std::shared_ptr<ExplorerRepository> repository)
{
    return std::shared_ptr<ExplorerController>(new ExplorerController(std::move(repository)));
}

void ExplorerController::notify()
{
    if (m_disposed || !m_listener)
        return;
    // Calls a copy, since the listener may lead to dispose, which clears m_listener while the call
    // is still running.
    const auto listener = m_listener;
    listener();
}

QCoro::Task<void> ExplorerController::select(QString assetId, bool clearHistory, std::optional<ExplorerView> view)
{
    // Keeps the controller alive over the waits even if its owner lets go of it.
    const auto self = shared_from_this();
    if (clearHistory)
        m_history.clear();
    // From here on, selections and pages still in flight are stale. Everything they could have
    // left half done, the loading flags included, is reset below, so they can simply return.
    const quint64 generation = ++m_generation;
    m_anchorId = assetId;
    if (view)
        m_view = *view;
    m_anchor.reset();
    m_results.clear();
    m_relationships.clear();
    m_neighbors.clear();
    m_loadedCount = 0;
    m_truncated = false;
    m_loading = true;
    m_loadingMore = false;
    m_pageError.reset();
    m_error.reset();
    notify();
    std::optional<QString> failure;
    try {
        auto reading = m_repository->asset(assetId);
        const std::optional<Asset> anchor = co_await reading;
        if (!current(generation))
            co_return;
        if (!anchor)
            throw AppException(QStringLiteral("Anchor is no longer available"));
        // Set before the relationships are read, so if that read fails the anchor stays along with
        // the error.
        m_anchor = anchor;
        auto listing = m_repository->relationships(assetId);
        QList<ExplorerRelationship> relationships = co_await listing;
        if (!current(generation))
            co_return;
        m_relationships = std::move(relationships);
        QList<ExplorerNeighbor> neighbors = explorerNeighbors(assetId, m_view, m_relationships);
        // Noted before the cut: a list of exactly kMaxNeighbors is not truncated, one with a
        // single neighbour more is.
        m_truncated = neighbors.size() > kMaxNeighbors;
        m_neighbors = neighbors.mid(0, kMaxNeighbors);
        auto paging = loadPage(generation);
        co_await paging;
    } catch (const std::exception &e) {
        failure = failureText(e);
    }
    if (!current(generation))
        co_return;
    if (failure)
        m_error = failure;
    m_loading = false;
    notify();
}

// Reads the next page in batches and adds it only when the whole page has succeeded. After a
// failure neither the results nor the count have moved, so the next loadMore tries the same page
// again. False means that the generation became stale.
QCoro::Task<bool> ExplorerController::loadPage(quint64 generation)
{
    const auto self = shared_from_this();
    const int end = std::min<int>(m_loadedCount + kPageSize, int(m_neighbors.size()));
    const QList<ExplorerNeighbor> page = m_neighbors.mid(m_loadedCount, end - m_loadedCount);
    QList<ExplorerResult> found;
    for (qsizetype start = 0; start < page.size(); start += kBatchSize) {
        if (!current(generation))
            co_return false;
        const QList<ExplorerNeighbor> batch = page.mid(start, kBatchSize);
        // The batch's reads at once; the first failure fails the page once all have settled.
        std::vector<QCoro::Task<std::optional<Asset>>> reads;
        for (const ExplorerNeighbor &neighbor : batch)
            reads.push_back(m_repository->asset(neighbor.assetId));
        QList<std::optional<Asset>> assets;
        std::optional<QString> failure;
        for (auto &read : reads) {
            try {
                assets.append(co_await read);
            } catch (const std::exception &e) {
                if (!failure)
                    failure = failureText(e);
                assets.append(std::nullopt);
            }
        }
        if (!current(generation))
            co_return false;
        if (failure)
            throw AppException(*failure);
        for (qsizetype i = 0; i < batch.size(); ++i)
            if (assets.at(i) && !assets.at(i)->deletedAt)
                found.append({*assets.at(i), batch.at(i)});
    }
    if (!current(generation))
        co_return false;
    m_results += found;
    // Counts neighbours handled, not results shown: of three neighbours with one deleted, two are
    // added but the count goes up by three, so the deleted one is not read again by the next page.
    m_loadedCount = end;
    co_return true;
}

QCoro::Task<void> ExplorerController::loadMore()
{
    if (m_loading || m_loadingMore || m_loadedCount >= m_neighbors.size())
        co_return;
    const auto self = shared_from_this();
    // Takes the current generation without raising it: a page belongs to the selection it extends
    // and goes stale with it.
    const quint64 generation = m_generation;
    m_loadingMore = true;
    m_pageError.reset();
    notify();
    std::optional<QString> failure;
    try {
        auto paging = loadPage(generation);
        co_await paging;
    } catch (const std::exception &e) {
        failure = failureText(e);
    }
    if (!current(generation))
        co_return;
    // Kept apart from m_error, so the results already loaded do not count as failed.
    if (failure)
        m_pageError = failure;
    m_loadingMore = false;
    notify();
}

QCoro::Task<void> ExplorerController::follow(QString assetId)
{
    if (m_anchorId == assetId)
        co_return;
    // Going from A to B to C leaves A, B in the history; goBack then takes B and leaves A.
    if (m_anchorId)
        m_history.append(*m_anchorId);
    auto selecting = select(assetId, false);
    co_await selecting;
}

QCoro::Task<void> ExplorerController::goBack()
{
    if (m_history.isEmpty())
        co_return;
    const QString previous = m_history.takeLast();
    // The anchor being left is not put into the history, so there is no way forward again.
    auto selecting = select(previous, false);
    co_await selecting;
}

QCoro::Task<void> ExplorerController::changeView(ExplorerView view)
{
    if (!m_anchorId)
        co_return;
    auto selecting = select(*m_anchorId, false, view);
    co_await selecting;
}

QCoro::Task<void> ExplorerController::retry()
{
    if (!m_anchorId)
        co_return;
    auto selecting = select(*m_anchorId, false);
    co_await selecting;
}

// Leaves the results and the generation alone, so a page in flight still arrives. The error stays
// until the next selection clears it.
void ExplorerController::recordFailure(QString failure)
{
    if (m_disposed)
        return;
    m_error = std::move(failure);
    notify();
}

void ExplorerController::dispose()
{
    m_disposed = true;
    // Reads still in flight find their generation stale after their wait and end without touching
    // the state.
    ++m_generation;
    m_listener = nullptr;
}
