// The state of one graph screen: the walk it shows, the one edit that may run (an edit reloads
// the graph while it still counts as running), and a generation that a newer walk or the
// screen's end raises, so a late result is dropped. Plain C++: the screen's QObject listens and
// publishes. Made shared, so a coroutine still running keeps it alive after the screen let go.
#pragma once

#include "graph_projection.h"

#include <QCoroTask>
#include <functional>
#include <memory>
#include <optional>

class AssetGraphController : public std::enable_shared_from_this<AssetGraphController> {
public:
    using Action = std::function<QCoro::Task<void>()>;
    using OnOpen = std::function<QCoro::Task<void>(Asset asset)>;

    static std::shared_ptr<AssetGraphController> make(std::shared_ptr<RelationshipRepository> repository);

    const std::shared_ptr<RelationshipRepository> &repository() const { return m_repository; }
    const AssetGraphProjection &projection() const { return m_projection; }
    const std::optional<QString> &assetId() const { return m_assetId; }
    const std::optional<QString> &error() const { return m_error; }
    bool loading() const { return m_loading; }
    bool mutating() const { return m_mutating; }
    bool disposed() const { return m_disposed; }

    // Called at every change the screen shows; released by `dispose`.
    void setListener(std::function<void()> listener) { m_listener = std::move(listener); }

    QCoro::Task<void> explore(QString assetId);
    // True when the action succeeded while still current; false at once while one runs.
    QCoro::Task<bool> mutate(Action action, std::function<void()> onSuccess);
    QCoro::Task<bool> detach(AssetRelation relation, std::function<void()> onSuccess);
    QCoro::Task<void> openMedia(QString assetId, OnOpen onOpen);
    void dispose();

private:
    explicit AssetGraphController(std::shared_ptr<RelationshipRepository> repository) : m_repository(std::move(repository)) {}
    void notify();
    bool current(quint64 generation) const { return !m_disposed && m_generation == generation; }

    std::shared_ptr<RelationshipRepository> m_repository;
    AssetGraphProjection m_projection;
    std::optional<QString> m_assetId;
    std::optional<QString> m_error;
    bool m_loading = false;
    bool m_mutating = false;
    bool m_disposed = false;
    quint64 m_generation = 0;
    std::function<void()> m_listener;
};

// The text of a failure as the user reads it after "Action failed: ".
QString graphFailureText(const std::exception &e);
