// The saves of one open board, one after another, each carrying the revision the previous one
// returned. After a failed save every later save fails at once ("Reload Board after failed
// save") until the board is opened again with a new session.
#pragma once

#include "data/board_repository.h"

#include <QObject>
#include <memory>

class OneShotOutcome;

class BoardEditSession : public QObject {
    Q_OBJECT

public:
    BoardEditSession(std::shared_ptr<BoardRepository> repository, qint64 revision, QObject *parent = nullptr);
    ~BoardEditSession() override;

    // Queues a save of the board (its own revision is replaced by the session's) and answers the
    // stored board. Nothing is sent within the call, not even when the queue is empty.
    QCoro::Task<Board> save(Board board);
    // Completes when every save asked for so far has ended; never fails.
    QCoro::Task<void> pending();
    bool failed() const;
    qint64 revision() const;

private:
    // What the queue needs; the running queue holds it too, so saves already asked for run to
    // their end when the session goes.
    struct State;
    static QCoro::Task<void> runQueue(std::shared_ptr<State> state);

    std::shared_ptr<State> m_state;
};
