// One explorer window's state: the anchor, its relationships, the ranked neighbours of the view
// (at most 120) and the results paged in (24 a page, six reads at a time), the anchors to go back
// to, and failures. A newer selection or `dispose` raises the generation; every late step drops
// its result. Plain C++ with one listener; made shared, so running reads keep it alive.
#pragma once

#include "explorer_model.h"

#include <QCoroTask>
#include <functional>
#include <memory>
#include <optional>

// The explorer's reads; the loopback API's implementation is CanonicalExplorerRepository.
class ExplorerRepository {
public:
    virtual ~ExplorerRepository() = default;
    // None when the asset does not exist or is in the Trash.
    virtual QCoro::Task<std::optional<Asset>> asset(QString assetId) = 0;
    // Every relationship with the asset at either end, each once.
    virtual QCoro::Task<QList<ExplorerRelationship>> relationships(QString assetId) = 0;
    virtual void close() = 0;
};

class ExplorerController : public std::enable_shared_from_this<ExplorerController> {
public:
    static constexpr int kMaxNeighbors = 120;
    static constexpr int kPageSize = 24;
    static constexpr int kBatchSize = 6;

    static std::shared_ptr<ExplorerController> make(std::shared_ptr<ExplorerRepository> repository);

    const std::shared_ptr<ExplorerRepository> &repository() const { return m_repository; }
    const std::optional<Asset> &anchor() const { return m_anchor; }
    const std::optional<QString> &anchorId() const { return m_anchorId; }
    ExplorerView selectedView() const { return m_view; }
    const QList<ExplorerResult> &results() const { return m_results; }
    const QList<ExplorerRelationship> &relationships() const { return m_relationships; }
    const QList<ExplorerNeighbor> &neighbors() const { return m_neighbors; }
    int loadedCount() const { return m_loadedCount; }
    bool canGoBack() const { return !m_history.isEmpty(); }
    bool isLoading() const { return m_loading; }
    bool isLoadingMore() const { return m_loadingMore; }
    bool isTruncated() const { return m_truncated; }
    const std::optional<QString> &error() const { return m_error; }
    const std::optional<QString> &pageError() const { return m_pageError; }
    bool disposed() const { return m_disposed; }

    void setListener(std::function<void()> listener) { m_listener = std::move(listener); }

    QCoro::Task<void> select(QString assetId, bool clearHistory = true, std::optional<ExplorerView> view = std::nullopt);
    QCoro::Task<void> follow(QString assetId);
    QCoro::Task<void> goBack();
    QCoro::Task<void> changeView(ExplorerView view);
    QCoro::Task<void> retry();
    QCoro::Task<void> loadMore();
    void recordFailure(QString failure);
    void dispose();

private:
    explicit ExplorerController(std::shared_ptr<ExplorerRepository> repository) : m_repository(std::move(repository)) {}
    bool current(quint64 generation) const { return !m_disposed && m_generation == generation; }
    void notify();
    // The next page's results, or nothing when overtaken; throws the first failed read.
    QCoro::Task<bool> loadPage(quint64 generation);

    std::shared_ptr<ExplorerRepository> m_repository;
    std::optional<Asset> m_anchor;
    std::optional<QString> m_anchorId;
    ExplorerView m_view = ExplorerView::children;
    QList<ExplorerResult> m_results;
    QList<ExplorerRelationship> m_relationships;
    QList<ExplorerNeighbor> m_neighbors;
    QStringList m_history;
    int m_loadedCount = 0;
    quint64 m_generation = 0;
    bool m_disposed = false;
    bool m_loading = false;
    bool m_loadingMore = false;
    bool m_truncated = false;
    std::optional<QString> m_error;
    std::optional<QString> m_pageError;
    std::function<void()> m_listener;
};
