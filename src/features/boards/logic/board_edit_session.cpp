/*
 * Runs the saves of one board strictly one at a time. A save appends a job to the shared state's
 * queue, has the event loop start a runner if none is active, and waits for the job's outcome. The
 * runner takes jobs from the front, stamps each with the latest revision and settles its outcome;
 * after a failure it refuses the jobs that follow.
 */
#include "logic/board_edit_session.h"

#include "data/one_shot_outcome.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <deque>
#include <stdexcept>

namespace {
struct Job {
    Board board;
    std::optional<Board> saved;
    std::shared_ptr<OneShotOutcome> outcome = std::make_shared<OneShotOutcome>();
};
} // namespace

struct BoardEditSession::State {
    std::shared_ptr<BoardRepository> repository;
    qint64 revision = 0;
    std::exception_ptr failure;
    std::deque<std::shared_ptr<Job>> queue;
    bool running = false;
    std::shared_ptr<OneShotOutcome> idle; // settled while nothing is queued or running
};

BoardEditSession::BoardEditSession(std::shared_ptr<BoardRepository> repository, qint64 revision, QObject *parent)
    : QObject(parent), m_state(std::make_shared<State>())
{
    m_state->repository = std::move(repository);
    m_state->revision = revision;
    m_state->idle = std::make_shared<OneShotOutcome>();
    m_state->idle->succeed();
}

BoardEditSession::~BoardEditSession() = default;

bool BoardEditSession::failed() const
{
    return bool(m_state->failure);
}

qint64 BoardEditSession::revision() const
{
    return m_state->revision;
}

QCoro::Task<Board> BoardEditSession::save(Board board)
{
    auto state = m_state;
    auto job = std::make_shared<Job>(Job{std::move(board), std::nullopt});
    state->queue.push_back(job);
    // An outcome settles only once, so the first save after an idle time needs a new one for
    // pending() to wait on.
    if (state->idle->isSettled())
        state->idle = std::make_shared<OneShotOutcome>();
    if (!state->running) {
        // Set here, not in the runner, so that further saves before the event loop turns only add
        // jobs and start no second runner.
        state->running = true;
        // Never within the call that asked: the queue runs from the event loop.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [state] { runQueue(state); }, Qt::QueuedConnection);
    }
    co_await OneShotOutcome::wait(job->outcome);
    co_return *job->saved;
}

QCoro::Task<void> BoardEditSession::pending()
{
    auto idle = m_state->idle;
    co_await OneShotOutcome::wait(idle, true);
}

QCoro::Task<void> BoardEditSession::runQueue(std::shared_ptr<State> state)
{
    while (!state->queue.empty()) {
        auto job = state->queue.front();
        state->queue.pop_front();
        if (state->failure) {
            job->outcome->fail(std::make_exception_ptr(std::runtime_error("Reload Board after failed save")));
            continue;
        }
        try {
            // Starting from revision 5, if the first save returns 6, the next job goes out with 6,
            // whatever revision its board held.
            auto call = state->repository->saveBoard(job->board.withRevision(state->revision));
            Board saved = co_await call;
            state->revision = saved.revision();
            job->saved = std::move(saved);
            job->outcome->succeed();
        } catch (...) {
            state->failure = std::current_exception();
            job->outcome->fail(std::current_exception());
        }
    }
    // Cleared before idle settles, so a waiter that saves again on waking can start a new runner.
    state->running = false;
    state->idle->succeed();
}
